#include "ui/shell/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brimlet {

FittedText::FittedText(QFont font, QColor color, QWidget *parent)
    : QWidget(parent), m_font(std::move(font)), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedText::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    update();
}

void FittedText::setColor(const QColor &color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
}

void FittedText::setOpacity(double opacity)
{
    if (opacity == m_opacity) {
        return;
    }
    m_opacity = opacity;
    update();
}

void FittedText::setFont(const QFont &font)
{
    m_font = font;
    updateGeometry();
    update();
}

void FittedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QFont FittedText::fittedFont() const
{
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    if (natural <= width() || natural <= 0) {
        return m_font;
    }
    const double scale = std::max(kSmallestScale, width() / natural);
    QFont font = m_font;
    if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    } else {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
    }
    return font;
}

QSize FittedText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height()))};
}

QSize FittedText::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    return {int(std::ceil(natural.width() * kSmallestScale)), natural.height()};
}

void FittedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    painter.setFont(fittedFont());
    painter.setPen(m_color);
    painter.drawText(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, m_text);
}

} // namespace brimlet
