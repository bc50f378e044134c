#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/ClosedIslandActivity.h"
#include "core/shell/FullscreenMonitor.h"
#include "core/shell/HoverTracker.h"
#include "core/shell/IslandModels.h"
#include "core/shell/LiveActivityMetrics.h"
#include "core/shell/NotchViewModel.h"
#include "core/shell/Rect.h"
#include "core/shell/ScreenList.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace brimlet {

class IslandPanel;
class PointerDevice;
class SettingsStore;
class TextMeasure;
class WindowList;

/// The spine of the running island: places the panel on its screen, follows the pointer to open
/// and close the island, keeps the closed island's activity, the click-through area and the
/// panel's visibility in step with the models, the settings and full-screen windows.
class NotchWindowController
{
public:
    /// The system services the controller works through; all must outlive it.
    struct Services {
        Clock &clock;
        Scheduler &scheduler;
        SettingsStore &settings;
        IslandPanel &panel;
        PointerDevice &pointer;
        ScreenList &screens;
        WindowList &windows;
        const TextMeasure &textMeasure;
    };

    /// The models must outlive the controller; nothing happens until start().
    NotchWindowController(Services services, IslandModels models);
    ~NotchWindowController();
    NotchWindowController(const NotchWindowController &) = delete;
    NotchWindowController &operator=(const NotchWindowController &) = delete;

    /// Wires the models, lays the panel out and shows it, and starts following settings,
    /// full-screen windows, the pointer and the screens. The models are started elsewhere.
    void start();
    /// Undoes start(): ends edit mode, cancels every pending task, stops listening and hides the
    /// panel. The models are stopped elsewhere.
    void stop();

    /// The screen the island goes to for \p choice; none without screens.
    static std::optional<ScreenDescription> targetScreen(
        DisplayChoice choice, const std::vector<ScreenDescription> &screens);
    static ScreenMetrics metrics(const ScreenDescription &screen);

    const std::optional<HoverTracker> &tracker() const { return m_tracker; }
    /// Null before the first layout that found a screen.
    NotchViewModel *viewModel() const { return m_viewModel.get(); }
    bool isHidden() const { return m_isHidden; }
    std::optional<DisplayChoice> appliedDisplayChoice() const { return m_appliedDisplayChoice; }
    bool isFullscreen() const;

private:
    void layout();
    void presentationChanged();
    void musicChanged();
    void lookAgainWhenThePauseEnds();
    void editingChanged(bool editing);
    void islandWidthChanged(double width);
    void mouseMoved();
    void scheduleOpenDelayCheck(std::optional<Date> deadline);
    void updateClickThrough();
    void collapse();
    void applyVisibility();
    void settingsChanged();
    void lookAgainWhenAWaitShows(Date now);
    ClosedIslandActivity currentActivity() const;
    bool isShowingAnAlert() const;
    Seconds hoverDelay() const;
    bool inputRegionContains(Point point) const;

    Services m_services;
    IslandModels m_models;
    LiveActivityMetrics m_metrics;

    std::unique_ptr<NotchViewModel> m_viewModel;
    std::optional<HoverTracker> m_tracker;
    std::unique_ptr<FullscreenMonitor> m_fullscreenMonitor;
    std::optional<FullscreenScreen> m_screenInfo;
    std::optional<std::vector<Rect>> m_inputRegion;
    std::optional<DisplayChoice> m_appliedDisplayChoice;
    std::optional<Date> m_pendingDeadline;
    bool m_isHidden = false;

    Task m_graceTask;
    Task m_approvalWaitTask;
    Task m_openDelayTask;
    std::vector<Connection> m_modelConnections;
    Connection m_outsideClickConnection;
    Connection m_moveConnection;
    Connection m_screensConnection;
    Connection m_settingsConnection;
};

} // namespace brimlet
