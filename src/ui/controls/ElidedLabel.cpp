/*
 * Draws one line of text, keeping the full text and eliding it to the current width only when
 * painting or asked.
 */
#include "ui/controls/ElidedLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace brimlet {

ElidedLabel::ElidedLabel(
    const QFont &font, const QColor &color, Qt::TextElideMode mode, QWidget *parent)
    : QWidget(parent), m_color(color), m_mode(mode)
{
    setFont(font);
    // Fixed vertically, at the single font line that sizeHint reports.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QString ElidedLabel::shownText() const
{
    // Recomputed from the live width on each call, so a resize needs no bookkeeping.
    return QFontMetricsF(font()).elidedText(m_text, m_mode, width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The width is the text's advance, rounded up, plus one pixel.
    return {
        int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height()))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // A zero minimum width lets layouts squeeze the label; the text then elides.
    return {0, sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    painter.drawText(rect(), m_alignment | Qt::TextSingleLine, shownText());
}

} // namespace brimlet
