#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/shell/ClosedIslandActivity.h"
#include "core/shell/IslandModels.h"
#include "core/shell/LiveActivityMetrics.h"
#include "core/shell/NotchGeometry.h"
#include "core/shell/Rect.h"

#include <optional>

namespace brimlet {

class SettingsStore;

/// What the island draws.
enum class IslandState {
    Closed,
    LiveActivity, ///< the timer beside the notch
    MusicActivity,
    MetronomeActivity,
    ClaudeActivity, ///< an agent has finished
    ClaudeWorkingActivity,
    KeepAwakeActivity,
    Alert, ///< the timer-done alert
    ClaudeAlert, ///< the approval alert
    Expanded, ///< open, showing the rack
};

/// The one object the island view draws from: the island's sizes on its screen, whether it is
/// open, the models, and the moment at which the closed island's choice is made. Made anew at
/// every layout; its sizes stay fixed for its life.
class NotchViewModel
{
public:
    /// The models, \p settings and \p measure must outlive the view model. The clock is read once.
    NotchViewModel(const NotchGeometry &geometry, const IslandModels &models,
        SettingsStore &settings, const TextMeasure &measure, const Clock &clock);
    NotchViewModel(const NotchViewModel &) = delete;
    NotchViewModel &operator=(const NotchViewModel &) = delete;

    bool isExpanded() const { return m_isExpanded; }
    /// Reports a change only when the value changes.
    void setExpanded(bool expanded);
    Date clock() const { return m_clock; }
    /// Reports a change only when the value changes.
    void setClock(Date clock);

    Size notchSize() const { return m_geometry.notch().size(); }
    Size alertSize() const { return m_geometry.alert().size(); }
    Size expandedSize() const { return m_geometry.expanded().size(); }
    /// The open island as drawn: the rack's width clamped the same way as the hover area, with
    /// the edit tray while editing.
    Size openSize() const;
    /// The approval alert's size below the notch while it shows a held request, taller while it
    /// says why an answer to it was not sent; nothing while another alert or none shows (the
    /// default alert size then). The hover area and the drawing both take it from here.
    std::optional<Size> requestAlertSize() const;

    IslandState state() const;
    /// The closed island's activity at clock(), with its wing width.
    ClosedIslandActivity activity() const;

    const IslandModels &models() const { return m_models; }
    SettingsStore &settings() const { return m_settings; }
    const LiveActivityMetrics &metrics() const { return m_metrics; }

    /// After isExpanded or clock changed. The models report their own changes.
    Signal<> onChange;

private:
    NotchGeometry m_geometry;
    IslandModels m_models;
    SettingsStore &m_settings;
    const TextMeasure &m_measure;
    LiveActivityMetrics m_metrics;
    bool m_isExpanded = false;
    Date m_clock;
};

} // namespace brimlet
