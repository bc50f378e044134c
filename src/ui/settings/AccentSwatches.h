#pragma once

#include "core/Signal.h"
#include "core/shell/Accent.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace brimlet {

class SettingsStore;

/// One round swatch of an accent; the chosen one wears a ring.
class AccentSwatch final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kDiameter = 18;
    static constexpr int kPadding = 3;
    static constexpr int kRingWidth = 2;

    AccentSwatch(Accent accent, QWidget *parent = nullptr);
    Accent accent() const { return m_accent; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Accent m_accent;
};

/// A row of swatches, one per accent; pressing one stores it under "accent".
class AccentSwatches final : public QWidget
{
    Q_OBJECT

public:
    /// \p settings must outlive the row.
    explicit AccentSwatches(SettingsStore &settings, QWidget *parent = nullptr);

    const std::vector<AccentSwatch *> &swatches() const { return m_swatches; }
    /// Rings the stored accent's swatch.
    void refresh();

private:
    SettingsStore &m_settings;
    std::vector<AccentSwatch *> m_swatches;
};

} // namespace brimlet
