#pragma once

#include "core/shell/Accent.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace brimlet {

class SettingsStore;

/// Where a row of accent swatches sits, which sets how they look and take input.
enum class SwatchPlace {
    /// On the island's dark edit tray: small, only the circle takes clicks, the chosen one ringed
    /// in its own colour, never focused.
    Island,
    /// In the settings window: larger, with an edge that shows on a light window, ringed in the
    /// text colour and reachable by the keyboard.
    Window,
};

/// One round swatch of an accent; the chosen one (checked) wears a ring.
class AccentSwatch final : public QAbstractButton
{
    Q_OBJECT

public:
    AccentSwatch(Accent accent, SwatchPlace place, QWidget *parent = nullptr);
    Accent accent() const { return m_accent; }
    QSize sizeHint() const override;

protected:
    bool hitButton(const QPoint &position) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    Accent m_accent;
    SwatchPlace m_place;
};

/// A row of swatches, one per accent; pressing one stores it under "accent".
class AccentSwatches final : public QWidget
{
    Q_OBJECT

public:
    /// \p settings must outlive the row.
    AccentSwatches(SettingsStore &settings, SwatchPlace place, QWidget *parent = nullptr);

    const std::vector<AccentSwatch *> &swatches() const { return m_swatches; }
    /// Rings the stored accent's swatch.
    void refresh();

private:
    SettingsStore &m_settings;
    std::vector<AccentSwatch *> m_swatches;
};

} // namespace brimlet
