#pragma once

#include "core/Signal.h"
#include "core/shell/Accent.h"

#include <QWidget>

class QAbstractButton;

namespace brimlet {

class AccentSwatches;
class KeyButton;
class RackModel;
class ScrollWheelCatcher;
class SettingsStore;

/// The tray at the bottom of the island in edit mode: widget spacing (automatic, or stepped by
/// keys and scrolling) and the accent colour.
class EditTrayView final : public QWidget
{
    Q_OBJECT

public:
    /// \p rack and \p settings must outlive the tray.
    EditTrayView(RackModel &rack, SettingsStore &settings, QWidget *parent = nullptr);

    KeyButton *autoKey() const { return m_auto; }
    KeyButton *closerKey() const { return m_closer; }
    KeyButton *furtherKey() const { return m_further; }
    ScrollWheelCatcher *spacingWheel() const { return m_wheel; }
    QAbstractButton *swatch(Accent accent) const;
    /// "60 PT", as shown.
    QString spacingText() const;
    QColor spacingColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    RackModel &m_rack;
    SettingsStore &m_settings;
    KeyButton *m_auto = nullptr;
    KeyButton *m_closer = nullptr;
    KeyButton *m_further = nullptr;
    QWidget *m_value = nullptr;
    ScrollWheelCatcher *m_wheel = nullptr;
    AccentSwatches *m_swatches = nullptr;
    Connection m_rackConnection;
    Connection m_settingsConnection;
};

} // namespace brimlet
