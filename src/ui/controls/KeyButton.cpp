/*
 * Paints a rounded keycap whose fill, border and label colours follow its primary and selected
 * flags and its tint, and sinks it up to one point while pressed. The pressed and released signals
 * retarget one QVariantAnimation, whose values become m_pressOffset and trigger a repaint;
 * paintEvent shifts the whole key down by that offset. The label is upper-cased in the keycap
 * font, or drawn as it stands in a symbol font, and sizeHint measures that same text in that same
 * font.
 */
#include "ui/controls/KeyButton.h"

#include "ui/controls/BrimletStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace brimlet {
namespace {

constexpr double kLabelSize = 11;
constexpr double kTracking = 0.6;
constexpr double kCornerRadius = 6;
constexpr int kPressMilliseconds = 80;

QFont labelFont()
{
    QFont font = BrimletStyle::monospacedFont(kLabelSize, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kTracking);
    return font;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

KeyButton::KeyButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent), m_labelFont(labelFont()),
      m_pressAnimation(new QVariantAnimation(this))
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pressAnimation->setDuration(kPressMilliseconds);
    m_pressAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(
        m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_pressOffset = value.toDouble();
            update();
        });
    connect(this, &QAbstractButton::pressed, this, [this] {
        m_pressAnimation->stop();
        // Each press and release starts from the offset reached so far, so a release mid-sink
        // rises from where the key is rather than jumping.
        m_pressAnimation->setStartValue(m_pressOffset);
        m_pressAnimation->setEndValue(1.0);
        m_pressAnimation->start();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        m_pressAnimation->stop();
        m_pressAnimation->setStartValue(m_pressOffset);
        m_pressAnimation->setEndValue(0.0);
        m_pressAnimation->start();
    });
}

void KeyButton::setPrimary(bool primary)
{
    if (primary == m_primary) {
        return;
    }
    m_primary = primary;
    update();
}

void KeyButton::setSelected(bool selected)
{
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    update();
}

void KeyButton::setTintOverride(std::optional<QColor> tint)
{
    if (tint == m_tintOverride) {
        return;
    }
    m_tintOverride = std::move(tint);
    update();
}

void KeyButton::setSymbolFont(std::optional<QFont> font)
{
    m_symbolFont = std::move(font);
    // The symbol font changes the measured label width, and with it the size hint.
    updateGeometry();
    update();
}

QColor KeyButton::tint() const
{
    return m_tintOverride.value_or(BrimletStyle::accentColor(BrimletStyle::accentOf(this)));
}

QColor KeyButton::labelColor() const
{
    if (m_primary) {
        // Primary keys are filled with the tint itself, so their label is black.
        return Qt::black;
    }
    return m_selected ? tint() : BrimletStyle::textPrimary();
}

QColor KeyButton::fillColor() const
{
    if (m_primary) {
        return withAlpha(tint(), isDown() ? 0.8 : 1.0);
    }
    return isDown() ? BrimletStyle::keySurfacePressed() : BrimletStyle::keySurface();
}

QColor KeyButton::borderColor() const
{
    if (m_selected) {
        return withAlpha(tint(), 0.5);
    }
    // A primary key's border is fully transparent; a plain key gets a faint white edge.
    return withAlpha(Qt::white, m_primary ? 0.0 : 0.06);
}

QString KeyButton::labelText() const
{
    // Text drawn in a symbol font is left as set; keycap labels are upper-cased, here and when
    // measuring.
    return m_symbolFont ? text() : text().toUpper();
}

QSize KeyButton::sizeHint() const
{
    // The label is never truncated: the key grows to fit it.
    const QFontMetricsF metrics(m_symbolFont.value_or(m_labelFont));
    // keySize gets the label's advance in the font it is drawn in, and its result is truncated to
    // whole pixels.
    const KeySize size = keySize(metrics.horizontalAdvance(labelText()));
    return {int(size.width), int(size.height)};
}

void KeyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A key that cannot be pressed now is dimmed, not hidden, so the row keeps its shape.
    painter.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    // The offset, 0 to 1, moves fill, border and label together.
    painter.translate(0, m_pressOffset);
    // The fill covers the whole key, to its edge pixels; the border lies inside it, its one-point
    // line centred half a point in.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fillColor());
    QPainterPath border;
    // Shrinking the radius by the same half point keeps the border's curve parallel to the fill's.
    border.addRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(border);
    painter.setFont(m_symbolFont.value_or(m_labelFont));
    painter.setPen(labelColor());
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, labelText());
}

} // namespace brimlet
