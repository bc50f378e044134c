#pragma once

#include "core/Signal.h"
#include "core/awake/KeepAwakeFace.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/Accent.h"

#include <QWidget>

#include <vector>

#include <optional>

namespace brimlet {

class AccentFollower;
class BrimletLabel;
class FittedText;
class HapticFeedback;
class KeepAwakeModel;
class KeyRow;
class PlainButton;
class ScrollWheelCatcher;
class ViewTimeline;

/// The keep-awake rack tile: starts a preset hold, shows the time left or the hold's state,
/// moves the end in quarter hours, stops the hold and switches staying awake for agents.
/// Redrawn every second while it shows.
class KeepAwakeWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p keepAwake and \p haptic must outlive the view.
    KeepAwakeWidget(KeepAwakeModel &keepAwake, HapticFeedback &haptic, WidgetSize size,
        QWidget *parent = nullptr);

    void redraw();

    BrimletLabel *title() const { return m_title; }
    PlainButton *agentsKey() const { return m_agents; }
    FittedText *status() const { return m_status; }
    ScrollWheelCatcher *catcher() const { return m_catcher; }
    BrimletLabel *detail() const { return m_detail; }
    KeyRow *keys() const { return m_keys; }
    ViewTimeline *timeline() const { return m_timeline; }

private:
    KeepAwakeModel &m_keepAwake;
    HapticFeedback &m_haptic;
    WidgetSize m_size;
    BrimletLabel *m_title;
    PlainButton *m_agents;
    FittedText *m_status;
    ScrollWheelCatcher *m_catcher;
    BrimletLabel *m_detail;
    KeyRow *m_keys;
    /// The keys as last drawn: a click does what its key showed.
    std::vector<KeepAwakeKey> m_drawnKeys;
    ViewTimeline *m_timeline;
    std::optional<KeepAwakeWidgetFace> m_shown;
    Accent m_shownAccent = Accent::Lime;
    AccentFollower *m_accent;
    Connection m_modelConnection;
};

} // namespace brimlet
