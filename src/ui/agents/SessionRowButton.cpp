/*
 * Paints one session row as a button: a lamp square, an optional mark, the name cut to fit, a
 * right-aligned status label and, when the row has an activity, a second line below it. nameRect
 * works out the name's span from the lamp, mark and label widths, and both shownName and
 * paintEvent use it, so the name reported and the name drawn agree. setRow skips equal rows and
 * asks for new geometry only when the activity line comes or goes, since sizeHint's height depends
 * on nothing else in the row. Colours come from the row's tones, mapped through the accent the
 * button stands in.
 */
#include "ui/agents/SessionRowButton.h"

#include "ui/agents/AgentMarkLabel.h"
#include "ui/controls/BrimletStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brimlet {
namespace {

constexpr double kLamp = 6;
constexpr double kLampRadius = 1.5;
constexpr double kMarkWidth = 14;
constexpr double kMinimumGap = 4;
constexpr double kActivityInset = 12;
constexpr double kLineSpacing = 2;

QFont markFont()
{
    return BrimletStyle::monospacedFont(10, QFont::Bold);
}

QFont nameFont(WidgetSize size)
{
    return BrimletStyle::monospacedFont(size == WidgetSize::Wide ? 12 : 11, QFont::DemiBold);
}

QFont activityFont()
{
    return BrimletStyle::monospacedFont(10, QFont::Medium);
}

// The first line is as tall as the taller of the name font and the caption font, rounded up to
// whole pixels, so the name and the label sharing the line both fit.
double lineHeight(WidgetSize size)
{
    return std::ceil(std::max(QFontMetricsF(nameFont(size)).height(),
        QFontMetricsF(BrimletStyle::captionFont()).height()));
}

} // namespace

SessionRowButton::SessionRowButton(WidgetSize size, QWidget *parent)
    : QAbstractButton(parent), m_size(size)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SessionRowButton::setRow(SessionsWidgetRow row)
{
    // An equal row leaves the tool tip, the geometry and the paint untouched.
    if (row == m_row) {
        return;
    }
    // Compared before the move, while m_row still holds the old row; only whether an activity
    // exists changes the height sizeHint gives.
    const bool reshaped = row.activity.has_value() != m_row.activity.has_value();
    m_row = std::move(row);
    setToolTip(QString::fromStdString(m_row.help));
    if (reshaped) {
        updateGeometry();
    }
    update();
}

double SessionRowButton::spacing() const
{
    return m_size == WidgetSize::Wide ? 6 : 4;
}

QColor SessionRowButton::toneColor(SessionTone tone) const
{
    const Accent accent = BrimletStyle::accentOf(this);
    switch (tone) {
    case SessionTone::Urgent:
        return BrimletStyle::urgentColor(accent);
    case SessionTone::Accent:
        return BrimletStyle::accentColor(accent);
    case SessionTone::Secondary:
        return BrimletStyle::textSecondary();
    case SessionTone::Unlit:
        return BrimletStyle::unlitTick();
    }
    // Reached only by a tone value outside the four cases.
    return BrimletStyle::textSecondary();
}

QColor SessionRowButton::lampColor() const
{
    return toneColor(m_row.lampTone);
}

QColor SessionRowButton::labelColor() const
{
    return toneColor(m_row.labelTone);
}

QRectF SessionRowButton::nameRect() const
{
    // The name starts after the lamp and its spacing, and after the mark and another spacing when
    // there is one: wide with a mark gives 6 + 6 + 14 + 6 = 32.
    double left = kLamp + spacing();
    if (m_row.mark) {
        left += kMarkWidth + spacing();
    }
    const QString label = QString::fromStdString(m_row.label);
    const double labelWidth =
        std::ceil(QFontMetricsF(BrimletStyle::captionFont()).horizontalAdvance(label));
    // The gap before the label is spacing() or kMinimumGap, whichever is larger: a 200-wide wide
    // row with a 40-wide label gives right = 200 - 40 - 6 = 154.
    const double right = width() - labelWidth - std::max(kMinimumGap, spacing());
    // Clamped at zero, so a label wider than the room leaves an empty name span instead of a
    // negative width.
    return {left, 0, std::max(0.0, right - left), lineHeight(m_size)};
}

QString SessionRowButton::shownName() const
{
    return QFontMetricsF(nameFont(m_size))
        .elidedText(QString::fromStdString(m_row.name), Qt::ElideRight, nameRect().width());
}

QSize SessionRowButton::sizeHint() const
{
    double height = lineHeight(m_size);
    if (m_row.activity) {
        height += kLineSpacing + std::ceil(QFontMetricsF(activityFont()).height());
    }
    // The width is only a preference; the fixed vertical size policy makes the height the binding
    // part.
    return {100, int(height)};
}

QSize SessionRowButton::minimumSizeHint() const
{
    // A zero minimum width lets the layout squeeze the row, the name eliding to whatever nameRect
    // leaves.
    return {0, sizeHint().height()};
}

void SessionRowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double line = lineHeight(m_size);

    // The lamp is centred on the first line, not on the whole row.
    QRectF lamp(0, (line - kLamp) / 2, kLamp, kLamp);
    QPainterPath lampShape;
    lampShape.addRoundedRect(lamp, kLampRadius, kLampRadius);
    painter.fillPath(lampShape, lampColor());

    double left = kLamp + spacing();
    // Steps through the same sums as nameRect, so the mark sits just before the name's span.
    if (m_row.mark) {
        AgentMarkLabel::paint(painter, *m_row.mark, QRectF(left, 0, kMarkWidth, line), markFont());
        left += kMarkWidth + spacing();
    }

    painter.setFont(nameFont(m_size));
    painter.setPen(BrimletStyle::textPrimary());
    painter.drawText(
        nameRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());

    painter.setFont(BrimletStyle::captionFont());
    painter.setPen(labelColor());
    // The label is right-aligned across the full width; nameRect already stops short of it.
    painter.drawText(QRectF(0, 0, width(), line), Qt::AlignRight | Qt::AlignVCenter,
        QString::fromStdString(m_row.label));

    if (m_row.activity) {
        painter.setFont(activityFont());
        painter.setPen(BrimletStyle::textSecondary());
        // The activity line is indented and takes the height below the first line; eliding in the
        // middle keeps both ends of the text.
        const QRectF area(kActivityInset, line + kLineSpacing, width() - kActivityInset,
            height() - line - kLineSpacing);
        const QString text =
            QFontMetricsF(activityFont())
                .elidedText(QString::fromStdString(*m_row.activity), Qt::ElideMiddle, area.width());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

} // namespace brimlet
