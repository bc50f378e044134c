#include "ui/controls/FittedText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

QString qText(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

} // namespace

FittedText::FittedText(QFont font, QColor color, QWidget *parent)
    : QWidget(parent), m_font(std::move(font)), m_color(std::move(color)),
      m_rollFrames(std::chrono::milliseconds(kRollFrameMilliseconds),
          [this](Seconds elapsed) { advanceRoll(elapsed); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedText::setRoll(std::optional<TextRoll> roll)
{
    m_roll = roll;
    if (!m_roll) {
        stopRoll();
        update();
    }
}

bool FittedText::isRolling() const
{
    return m_rollFrames.isRunning();
}

void FittedText::setText(const QString &text)
{
    if (text == m_text) {
        return;
    }
    const bool rolls = m_roll && isVisible() && !m_text.isEmpty();
    // A change during a roll starts the next roll from the text that was coming in.
    m_previous = m_text;
    m_text = text;
    stopRoll();
    if (rolls) {
        m_columns = rollColumns(m_previous.toStdString(), m_text.toStdString());
        const QFontMetricsF metrics(m_font);
        m_resizesAsItRolls =
            metrics.horizontalAdvance(m_previous) != metrics.horizontalAdvance(m_text);
        m_progress.reset(0);
        m_progress.setTarget(1);
        m_rollFrames.start();
    }
    updateGeometry();
    update();
}

void FittedText::advanceRoll(Seconds elapsed)
{
    if (!m_roll || m_progress.isSettled()) {
        stopRoll();
        return;
    }
    m_progress.advance(m_roll->spring, elapsed);
    if (m_progress.isSettled()) {
        stopRoll();
    } else if (m_resizesAsItRolls) {
        // A text changing length resizes as it rolls, and what stands beside it moves along.
        updateGeometry();
    }
    update();
}

void FittedText::stopRoll()
{
    if (!m_rollFrames.isRunning()) {
        return;
    }
    m_rollFrames.stop();
    m_progress.reset(1);
    updateGeometry();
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
    if (font == m_font) {
        return;
    }
    m_font = font;
    updateGeometry();
    update();
}

void FittedText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

double FittedText::naturalWidth(const QFont &font) const
{
    const QFontMetricsF metrics(font);
    const double now = metrics.horizontalAdvance(m_text);
    if (!isRolling() || !m_roll) {
        return now;
    }
    return rollShift(metrics.horizontalAdvance(m_previous), now, m_progress.value());
}

QFont FittedText::fittedFont() const
{
    const double natural = naturalWidth(m_font);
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

QRectF FittedText::rowRect() const
{
    const QFontMetricsF metrics(fittedFont());
    const QRectF line =
        metrics.boundingRect(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, m_text);
    const double baseline = line.top() + metrics.ascent();
    // The characters' own band, from the top of the capitals and digits (with room to spare for
    // accents) down to the baseline (and the hair round digits reach below it): rolling characters
    // leave and enter through its edges rather than sink into the space under the text, where the
    // next row of the view begins.
    const double top = baseline - metrics.capHeight() * 1.15;
    const double bottom = baseline + std::ceil(metrics.capHeight() * 0.04);
    return QRectF(0, top, width(), bottom - top).intersected(QRectF(rect()));
}

QSize FittedText::sizeHint() const
{
    // While a text of another length rolls in, its room grows or shrinks with the roll.
    const double width = naturalWidth(m_font);
    return {int(std::ceil(width)), int(std::ceil(QFontMetricsF(m_font).height()))};
}

QSize FittedText::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    return {int(std::ceil(natural.width() * kSmallestScale)), natural.height()};
}

void FittedText::hideEvent(QHideEvent *)
{
    // Nothing animates out of sight.
    stopRoll();
}

void FittedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(m_opacity);
    const QFont font = fittedFont();
    painter.setFont(font);
    painter.setPen(m_color);
    if (!isRolling() || !m_roll) {
        painter.drawText(QRectF(rect()), int(m_alignment) | Qt::TextSingleLine, m_text);
        return;
    }
    paintRoll(painter, font);
}

void FittedText::paintRoll(QPainter &painter, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const int flags = int(m_alignment) | Qt::TextSingleLine;
    const QRectF before = metrics.boundingRect(QRectF(rect()), flags, m_previous);
    const QRectF after = metrics.boundingRect(QRectF(rect()), flags, m_text);
    const double baseline = after.top() + metrics.ascent();
    const double lineHeight = metrics.height();
    // The characters leave and enter inside the line's own band, never over what lies around it.
    painter.setClipRect(rowRect());
    const double progress = m_progress.value();
    // Both texts are placed from their right ends, where their places line up.
    double oldRight = before.right();
    double newRight = after.right();
    for (auto column = m_columns.rbegin(); column != m_columns.rend(); ++column) {
        const QString leaving = qText(column->before);
        const QString entering = qText(column->after);
        oldRight -= metrics.horizontalAdvance(leaving.isEmpty() ? entering : leaving);
        newRight -= metrics.horizontalAdvance(entering.isEmpty() ? leaving : entering);
        // A text that changed length also shifts as a whole as it rolls.
        const double x = rollShift(oldRight, newRight, progress);
        if (!column->rolls()) {
            painter.setOpacity(m_opacity);
            painter.drawText(QPointF(x, baseline), entering);
            continue;
        }
        const RollGlyphs glyphs = rollGlyphs(m_roll->direction, progress);
        if (!leaving.isEmpty()) {
            painter.setOpacity(m_opacity * glyphs.leavingOpacity);
            painter.drawText(QPointF(x, baseline + glyphs.leavingOffset * lineHeight), leaving);
        }
        if (!entering.isEmpty()) {
            painter.setOpacity(m_opacity * glyphs.enteringOpacity);
            painter.drawText(QPointF(x, baseline + glyphs.enteringOffset * lineHeight), entering);
        }
    }
}

} // namespace brimlet
