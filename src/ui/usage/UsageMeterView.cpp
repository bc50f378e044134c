/*
 * One usage meter: a label, a segmented bar and a right-aligned percentage in a row, with an
 * optional indented detail line beneath. setMeter stores the meter and writes every part,
 * formatting the detail with the default locale and the system time zone; that text is kept as
 * written and shown upper-cased. setDimmed fades any widget with a QGraphicsOpacityEffect and also
 * serves UsageWidget, while opacity reads the effect back.
 */
#include "ui/usage/UsageMeterView.h"

#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/controls/Symbols.h"
#include "ui/usage/UsageDetailText.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>

namespace brimlet {
namespace {

// Opacity of a dimmed widget: half.
constexpr double kDimmed = 0.5;
// Pixels the detail line is inset from the row's left edge.
constexpr int kDetailIndent = 40;

} // namespace

UsageMeterView::UsageMeterView(Shape shape, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_label = new BrimletLabel({}, BrimletStyle::textSecondary(), this);
    if (shape.labelWidth > 0) {
        m_label->setFixedWidth(shape.labelWidth);
    }
    // Level colours light the ticks by position; without them the accent would.
    m_bar = new SegmentedMeter({shape.segments, 8, 1.5, true, false, std::nullopt}, this);
    if (shape.meterWidth > 0) {
        m_bar->setFixedWidth(shape.meterWidth);
    } else {
        // With no fixed width the bar expands and, at 538, takes stretch 1, so it fills what the
        // label and percentage leave.
        m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    m_percent = new QLabel(this);
    m_percent->setFont(Symbols::textFont(12, QFont::DemiBold));
    m_percent->setFixedWidth(shape.percentWidth);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The palette sets the percentage's text colour to the primary text colour.
    QPalette colors = m_percent->palette();
    colors.setColor(QPalette::WindowText, BrimletStyle::textPrimary());
    m_percent->setPalette(colors);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addWidget(m_bar, shape.meterWidth > 0 ? 0 : 1, Qt::AlignVCenter);
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // Without a detail line m_detail stays null, which setMeter checks before writing it.
    if (shape.detail) {
        m_detail = new ElidedLabel(
            BrimletStyle::captionFont(), BrimletStyle::textSecondary(), Qt::ElideRight, this);
        auto *indented = new QHBoxLayout();
        indented->setContentsMargins(kDetailIndent, 0, 0, 0);
        indented->addWidget(m_detail);
        column->addLayout(indented);
    }
}

void UsageMeterView::setMeter(const UsageMeter &meter)
{
    m_meter = meter;
    m_label->setCaption(QString::fromStdString(meter.label));
    m_bar->setFraction(meter.fraction);
    m_percent->setText(QString::fromStdString(meter.percentText));
    // The text is formatted even without a detail label, so detailText still answers.
    m_detailText = usageDetailText(meter.detail);
    if (m_detail) {
        m_detail->setText(m_detailText.toUpper());
    }
    // Dims the whole view, label, bar and detail together.
    setDimmed(this, meter.dimmed);
}

QString UsageMeterView::detailText() const
{
    return m_detailText;
}

double UsageMeterView::opacity() const
{
    const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(graphicsEffect());
    // No opacity effect means the view is drawn as it is, so 1.0.
    return fade ? fade->opacity() : 1.0;
}

void setDimmed(QWidget *widget, bool dimmed)
{
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!dimmed) {
        // No effect at all when not dimmed: effects inside effects do not paint.
        if (fade) {
            widget->setGraphicsEffect(nullptr);
        }
        return;
    }
    // An existing opacity effect is reused, so repeated dimming does not stack; an effect of
    // another kind is replaced.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(fade);
    }
    fade->setOpacity(kDimmed);
}

} // namespace brimlet
