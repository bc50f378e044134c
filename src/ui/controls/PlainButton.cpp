/*
 * Paints a button that is nothing but its upper-cased text in a small monospaced font, darkened
 * while held down; sizeHint measures the same upper-cased text in the same font.
 */
#include "ui/controls/PlainButton.h"

#include "ui/controls/BrimletStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace brimlet {
namespace {

QFont plainFont()
{
    return BrimletStyle::monospacedFont(11, QFont::DemiBold);
}

} // namespace

PlainButton::PlainButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_color(BrimletStyle::textSecondary())
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setColor(const QColor &color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
}

QSize PlainButton::sizeHint() const
{
    const QFontMetricsF metrics(plainFont());
    // The text's advance is rounded up to whole pixels plus two, and the font's line height is
    // rounded up.
    return {int(std::ceil(metrics.horizontalAdvance(text().toUpper()))) + 2,
        int(std::ceil(metrics.height()))};
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(plainFont());
    // darker(130) divides the brightness by 1.3 while the button is held.
    painter.setPen(isDown() ? m_color.darker(130) : m_color);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text().toUpper());
}

} // namespace brimlet
