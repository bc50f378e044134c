#pragma once

#include "core/shell/KeyFace.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <optional>

class QVariantAnimation;

namespace brimlet {

/// A keycap button: upper-case monospaced label on a small rounded key that sinks when pressed.
class KeyButton final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr double kMinimumWidth = kKeyMinimumWidth;
    static constexpr double kHeight = kKeyHeight;
    static constexpr double kDisabledOpacity = 0.4;

    explicit KeyButton(const QString &text, QWidget *parent = nullptr);

    bool isPrimary() const { return m_primary; }
    void setPrimary(bool primary);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    /// A tint of its own instead of the accent.
    void setTintOverride(std::optional<QColor> tint);
    /// Draws the label as a symbol in \p font, as it stands; none goes back to the keycap font.
    void setSymbolFont(std::optional<QFont> font);

    /// The colour the key is tinted with: the override, else the accent's colour.
    QColor tint() const;
    QColor labelColor() const;
    QColor fillColor() const;
    QColor borderColor() const;
    /// How far the key has sunk, 0 at rest and 1 point when fully pressed.
    double pressOffset() const { return m_pressOffset; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString labelText() const;

    bool m_primary = false;
    bool m_selected = false;
    std::optional<QColor> m_tintOverride;
    std::optional<QFont> m_symbolFont;
    /// Made once: keys are measured and painted often, and a font is slow to look up.
    QFont m_labelFont;
    double m_pressOffset = 0;
    QVariantAnimation *m_pressAnimation = nullptr;
};

} // namespace brimlet
