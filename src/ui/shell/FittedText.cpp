/*
 * Draws one line of text that shrinks its font to fit the widget's width, but no further than a
 * smallest scale. When a shown text is replaced by one of the same length, each changed character
 * rolls out and its replacement rolls in. setText sets m_progress to 0 and starts a clock and a
 * frame timer. The timer's handler eases that progress and repaints, and paintEvent reads it to
 * place and fade each character. Hiding the widget stops the roll with progress at 1.
 */
#include "ui/shell/FittedText.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brimlet {

FittedText::FittedText(QFont font, QColor color, QWidget *parent)
    : QWidget(parent), m_font(std::move(font)), m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rollFrames.setInterval(kRollFrameMilliseconds);
    m_rollFrames.setTimerType(Qt::PreciseTimer);
    connect(&m_rollFrames, &QTimer::timeout, this, [this] {
        // The fraction of the roll's duration that has passed. Once it reaches 1, the timer stops
        // and progress lands exactly on 1, so the last frame shows only the new text.
        const double elapsed = double(m_rollClock.elapsed()) / kRollMilliseconds;
        if (elapsed >= 1) {
            m_rollFrames.stop();
            m_progress = 1;
        } else {
            // OutCubic starts fast and slows down. Halfway through the time, progress is already 1
            // - 0.5³ = 0.875.
            m_progress = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(elapsed);
        }
        update();
    });
}

bool FittedText::isRolling() const
{
    return m_rollFrames.isActive();
}

void FittedText::setText(const QString &text)
{
    // Without this, setting the same text again would restart a roll already under way.
    if (text == m_text) {
        return;
    }
    // Only a text that keeps its shape rolls, so the rest of it stands still meanwhile.
    const bool rolls =
        m_roll != Roll::None && isVisible() && !m_text.isEmpty() && text.size() == m_text.size();
    m_previous = m_text;
    m_text = text;
    // A roll in progress ends at once, so a new roll starts from the text that was rolling in.
    m_rollFrames.stop();
    m_progress = 1;
    if (rolls) {
        m_progress = 0;
        m_rollClock.start();
        m_rollFrames.start();
    }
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
    // Text that fits, or empty text, keeps the font, and the scale below never divides by zero.
    if (natural <= width() || natural <= 0) {
        return m_font;
    }
    // Text 200 px wide in a 150 px widget gives a scale of 0.75, so a 20 px font becomes 15 px.
    const double scale = std::max(kSmallestScale, width() / natural);
    QFont font = m_font;
    // Pixel sizes are floored to whole pixels of at least 1, while point sizes keep their
    // fractions.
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
    // The width at which fittedFont reaches its smallest scale.
    return {int(std::ceil(natural.width() * kSmallestScale)), natural.height()};
}

void FittedText::hideEvent(QHideEvent *)
{
    // Nothing animates out of sight.
    m_rollFrames.stop();
    m_progress = 1;
}

void FittedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    const QFont font = fittedFont();
    painter.setFont(font);
    painter.setPen(m_color);
    // Indexing m_previous below needs it to be as long as m_text.
    const bool rolling = isRolling() && m_previous.size() == m_text.size();
    if (!rolling) {
        painter.drawText(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, m_text);
        return;
    }
    // Lay the text out as a whole, then draw it character by character from the same origin.
    const QFontMetricsF metrics(font);
    const QRectF whole =
        metrics.boundingRect(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, m_text);
    // Under Roll::Down, the old character sinks by 60% of the line height while the new one drops
    // in from above.
    const double travel = metrics.height() * 0.6;
    const double direction = m_roll == Roll::Down ? 1 : -1;
    const double baseline = whole.top() + metrics.ascent();
    painter.setClipRect(rect());
    // Each character advances by its own width from the left of the whole text's layout, so it
    // lands where the plain draw puts it.
    double x = whole.left();
    for (qsizetype index = 0; index < m_text.size(); ++index) {
        const QString now(m_text.at(index));
        const QString before(m_previous.at(index));
        if (now == before) {
            painter.setOpacity(m_opacity);
            painter.drawText(QPointF(x, baseline), now);
        } else {
            painter.setOpacity(m_opacity * (1 - m_progress));
            painter.drawText(QPointF(x, baseline + direction * travel * m_progress), before);
            painter.setOpacity(m_opacity * m_progress);
            painter.drawText(QPointF(x, baseline - direction * travel * (1 - m_progress)), now);
        }
        x += metrics.horizontalAdvance(now);
    }
}

} // namespace brimlet
