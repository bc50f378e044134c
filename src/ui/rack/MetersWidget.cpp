/*
 * Draws three rows of label, segmented bar and value under a "SYSTEM" caption, reading every row
 * from the shared sampler each time. The sampler's change signal runs refresh, which pushes
 * fractions into the bars and repaints. Show and hide events report the view's appearance to the
 * sampler; m_appeared pairs those reports, and the destructor sends any disappearance still due.
 * rowGeometry places the rows both for placeMeters, on resize, and for paintEvent, so bars and
 * text line up. The wide size adds a detail line per row, more segments and a wider value column.
 */
#include "ui/rack/MetersWidget.h"

#include "core/rack/SystemSampler.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/SegmentedMeter.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace brimlet {
namespace {

// The left column holds the row labels; bars start after it plus kItemSpacing.
constexpr double kLabelWidth = 26;
constexpr double kItemSpacing = 6;
constexpr double kMeterHeight = 8;
constexpr double kMinimumRowGap = 4;
constexpr double kDetailGap = 1;

QFont valueFont()
{
    return BrimletStyle::monospacedFont(12, QFont::DemiBold);
}

double valueWidth(WidgetSize size)
{
    return size == WidgetSize::Wide ? 36 : 24;
}

} // namespace

MetersWidget::MetersWidget(WidgetSize size, SystemSampler &sampler, QWidget *parent)
    : QWidget(parent), m_size(size), m_sampler(sampler)
{
    // All three start unreversed; refresh remakes the third once it reads a battery.
    for (std::size_t index = 0; index < m_meters.size(); ++index) {
        m_meters[index] = makeMeter(false);
    }
    m_samplerConnection = m_sampler.onChange.connect([this] { refresh(); });
    // Runs now so the bars hold values before the first change.
    refresh();
}

SegmentedMeter *MetersWidget::makeMeter(bool reversed)
{
    SegmentedMeter::Options options;
    // 16 segments for the wide size, 10 otherwise.
    options.segments = m_size == WidgetSize::Wide ? 16 : 10;
    options.height = kMeterHeight;
    options.spacing = 1.5;
    options.levelColors = true;
    // A full battery is good news, a full processor is not.
    options.reversedLevels = reversed;
    auto *meter = new SegmentedMeter(options, this);
    meter->show();
    return meter;
}

MetersWidget::~MetersWidget()
{
    // Matches any viewAppeared not yet balanced; does nothing if already reported gone.
    setAppeared(false);
}

void MetersWidget::setAppeared(bool appeared)
{
    // Repeated shows or hides send nothing, so each viewAppeared meets one viewDisappeared.
    if (appeared == m_appeared) {
        return;
    }
    m_appeared = appeared;
    if (appeared) {
        m_sampler.viewAppeared();
    } else {
        m_sampler.viewDisappeared();
    }
}

void MetersWidget::showEvent(QShowEvent *)
{
    setAppeared(true);
}

void MetersWidget::hideEvent(QHideEvent *)
{
    setAppeared(false);
}

std::array<MeterRow, 3> MetersWidget::rows() const
{
    return meterRows(m_sampler);
}

QString MetersWidget::valueText(int index) const
{
    // Rereads the rows from the sampler on every call; index must be 0...2.
    return QString::fromStdString(meterValueText(rows()[std::size_t(index)].reading, m_size));
}

QColor MetersWidget::valueColor(int index) const
{
    if (MeterMath::isUrgent(rows()[std::size_t(index)].reading)) {
        return BrimletStyle::urgentColor(BrimletStyle::accentOf(this));
    }
    return BrimletStyle::textPrimary();
}

QSize MetersWidget::sizeHint() const
{
    return {int(widget_id::width(WidgetID::Meters, m_size)), int(WidgetLayout::widgetHeight)};
}

std::array<MetersWidget::RowGeometry, 3> MetersWidget::rowGeometry() const
{
    const double title = QFontMetricsF(BrimletStyle::captionFont()).height();
    const double line = std::max(QFontMetricsF(valueFont()).height(), kMeterHeight);
    const double detail = m_size == WidgetSize::Wide ? kDetailGap + title : 0;
    const double rowHeight = line + detail;
    // The three gaps above the rows share what is left, each at least 4 points.
    const double gap = std::max(kMinimumRowGap, (height() - title - 3 * rowHeight) / 3);
    std::array<RowGeometry, 3> rows;
    double top = title;
    for (auto &row : rows) {
        top += gap;
        row = {top, line};
        top += rowHeight;
    }
    return rows;
}

void MetersWidget::resizeEvent(QResizeEvent *)
{
    placeMeters();
}

void MetersWidget::placeMeters()
{
    const auto geometry = rowGeometry();
    const double meterLeft = kLabelWidth + kItemSpacing;
    // The bar spans from the label column to the value column; at width 200, compact, it is 200 −
    // 32 − 6 − 24 = 138, and never negative.
    const double meterWidth =
        std::max(0.0, width() - meterLeft - kItemSpacing - valueWidth(m_size));
    for (std::size_t index = 0; index < m_meters.size(); ++index) {
        // The bar is centred vertically on its row's line.
        const double middle = geometry[index].top + geometry[index].lineHeight / 2;
        m_meters[index]->setGeometry(
            QRectF(meterLeft, middle - kMeterHeight / 2, meterWidth, kMeterHeight).toAlignedRect());
    }
}

void MetersWidget::refresh()
{
    const auto current = rows();
    const bool battery = current[2].reading.kind == MeterKind::Battery;
    if (battery != m_batteryMeter) {
        // The ramp's direction is fixed when a meter is made.
        m_batteryMeter = battery;
        delete m_meters[2];
        m_meters[2] = makeMeter(battery);
        // The new meter has no geometry yet, so it is placed at once.
        placeMeters();
    }
    for (std::size_t index = 0; index < m_meters.size(); ++index) {
        // A row with no fraction shows an empty bar.
        m_meters[index]->setFraction(current[index].reading.fraction.value_or(0));
    }
    update();
}

void MetersWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont label = BrimletStyle::captionFont();
    const QFontMetricsF labelMetrics(label);
    painter.setFont(label);
    painter.setPen(BrimletStyle::textSecondary());
    // The baseline at the ascent puts the caption's top at y = 0, inside the band rowGeometry
    // leaves above the rows.
    painter.drawText(QPointF(0, labelMetrics.ascent()), QStringLiteral("SYSTEM"));

    const auto current = rows();
    const auto geometry = rowGeometry();
    const QFont value = valueFont();
    for (std::size_t index = 0; index < current.size(); ++index) {
        const QRectF line(0, geometry[index].top, width(), geometry[index].lineHeight);
        painter.setFont(label);
        painter.setPen(BrimletStyle::textSecondary());
        painter.drawText(QRectF(line.left(), line.top(), kLabelWidth, line.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(current[index].label));
        painter.setFont(value);
        painter.setPen(valueColor(int(index)));
        painter.drawText(QRectF(line.right() - valueWidth(m_size), line.top(), valueWidth(m_size),
                             line.height()),
            Qt::AlignRight | Qt::AlignVCenter, valueText(int(index)));
        if (m_size == WidgetSize::Wide) {
            painter.setFont(label);
            painter.setPen(BrimletStyle::textSecondary());
            // The detail line runs under the row from the bar's left edge to the right edge, cut
            // with an ellipsis to fit.
            const QRectF detail(kLabelWidth + kItemSpacing, line.bottom() + kDetailGap,
                width() - kLabelWidth - kItemSpacing, labelMetrics.height());
            painter.drawText(detail, Qt::AlignLeft | Qt::AlignVCenter,
                labelMetrics.elidedText(
                    QString::fromStdString(current[index].detail), Qt::ElideRight, detail.width()));
        }
    }
}

} // namespace brimlet
