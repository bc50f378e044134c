/*
 * Lays keycaps out in a horizontal row and keeps them in step with a list of Key values. setKeys
 * compares a signature of gaps and symbol use with the last one. A change rebuilds every button
 * and stretch; otherwise the existing buttons are only restyled, or left alone if nothing changed.
 * Each button hands its index to m_actionAt on press and runs the action it got then on its click.
 */
#include "ui/controls/KeyRow.h"

#include "ui/controls/KeyButton.h"
#include "ui/controls/Symbols.h"

#include <QHBoxLayout>

#include <utility>

namespace brimlet {
namespace {

constexpr double kSymbolSize = 12;

} // namespace

KeyRow::KeyRow(QWidget *parent) : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KeyRow::setKeys(const std::vector<Key> &keys, bool trailingGap)
{
    // Two flags per key plus the trailing gap, so the vector's length also tells the key count:
    // three keys give seven entries.
    std::vector<bool> arrangement;
    for (const Key &key : keys) {
        arrangement.push_back(key.afterGap);
        arrangement.push_back(!key.symbol.isEmpty());
    }
    arrangement.push_back(trailingGap);
    if (arrangement != m_arrangement) {
        m_arrangement = arrangement;
        rebuild(keys, trailingGap);
    } else if (keys == m_shown) {
        // Views redraw on every frame of their timeline; keys that stay as they are stay unpainted.
        return;
    }
    m_shown = keys;
    for (std::size_t index = 0; index < keys.size(); ++index) {
        const Key &key = keys[index];
        KeyButton *button = m_buttons[index];
        const QString glyph = Symbols::glyph(key.symbol.toStdString());
        button->setText(key.symbol.isEmpty() ? key.label : glyph);
        button->setToolTip(key.help);
        button->setPrimary(key.isPrimary);
        button->setSelected(key.isSelected);
        button->setTintOverride(key.tint);
    }
}

void KeyRow::rebuild(const std::vector<Key> &keys, bool trailingGap)
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        // The key being pressed may be the one that asked for the new keys.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_buttons.clear();
    for (std::size_t index = 0; index < keys.size(); ++index) {
        if (keys[index].afterGap) {
            // Every gap is a stretch of factor 1, so the free width is shared evenly among the
            // gaps.
            m_layout->addStretch(1);
        }
        auto *button = new KeyButton(keys[index].label, this);
        if (!keys[index].symbol.isEmpty()) {
            QFont symbol = Symbols::font(kSymbolSize);
            symbol.setBold(true);
            button->setSymbolFont(symbol);
        }
        connect(button, &KeyButton::pressed, this, [this, index] {
            // The action is fixed when the key goes down, from the faces drawn then.
            m_pressedAction = m_actionAt ? m_actionAt(int(index)) : std::function<void()>();
        });
        connect(button, &KeyButton::clicked, this, [this] {
            // Taking the action out leaves none behind, so it runs at most once per press.
            if (const auto action = std::exchange(m_pressedAction, {})) {
                action();
            }
        });
        m_layout->addWidget(button);
        m_buttons.push_back(button);
    }
    if (trailingGap) {
        m_layout->addStretch(1);
    }
}

} // namespace brimlet
