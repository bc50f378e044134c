#pragma once

#include "core/shell/KeyFace.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace brimlet {

class KeyButton;

/// A row of keycaps with flexible gaps where the keys ask for them. Rebuilds its keys only when
/// their arrangement changes, so a key keeps its press state across redraws.
class KeyRow final : public QWidget
{
    Q_OBJECT

public:
    struct Key {
        QString label;
        /// A symbol name drawn instead of the label.
        QString symbol;
        QString help;
        bool isPrimary = false;
        bool isSelected = false;
        bool afterGap = false;
        std::optional<QColor> tint;

        friend bool operator==(const Key &, const Key &) = default;
    };

    static constexpr int kSpacing = 6;

    explicit KeyRow(QWidget *parent = nullptr);

    /// \p trailingGap leaves a flexible gap after the last key.
    void setKeys(const std::vector<Key> &keys, bool trailingGap = false);
    /// Connects the keys to what they do: a click performs the face its key showed when it went
    /// down, even when another face has been drawn there since (a model that changed under a
    /// held key). \p drawn holds the faces last drawn and must outlive the row.
    template <typename Action>
    void setOnPressed(const std::vector<KeyFace<Action>> &drawn,
        std::function<void(const KeyFace<Action> &)> perform)
    {
        m_actionAt = [&drawn, perform = std::move(perform)](int index) -> std::function<void()> {
            const KeyFace<Action> *face = keyAt(drawn, index);
            if (!face) {
                return {};
            }
            return [perform, face = *face] { perform(face); };
        };
    }
    const std::vector<KeyButton *> &buttons() const { return m_buttons; }

    template <typename Action>
    static Key keyOf(const KeyFace<Action> &face, std::optional<QColor> tint = std::nullopt)
    {
        return {QString::fromStdString(face.label), QString::fromStdString(face.symbol),
            QString::fromStdString(face.help), face.isPrimary, face.isSelected, face.afterGap,
            tint};
    }

    /// Every key of a face, untinted.
    template <typename Action>
    static std::vector<Key> keysOf(const std::vector<KeyFace<Action>> &faces)
    {
        std::vector<Key> keys;
        keys.reserve(faces.size());
        for (const KeyFace<Action> &face : faces) {
            keys.push_back(keyOf(face));
        }
        return keys;
    }

private:
    void rebuild(const std::vector<Key> &keys, bool trailingGap);

    QHBoxLayout *m_layout;
    std::vector<KeyButton *> m_buttons;
    std::vector<bool> m_arrangement;
    std::vector<Key> m_shown;
    std::function<std::function<void()>(int)> m_actionAt;
    /// What the key that went down showed, done at its click.
    std::function<void()> m_pressedAction;
};

} // namespace brimlet
