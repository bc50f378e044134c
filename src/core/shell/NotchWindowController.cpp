/*
 * Drives the running island. start() wires model, settings, pointer, screen and full-screen
 * signals to handlers that all funnel into a few steps. layout() builds a fresh geometry, view
 * model and hover tracker for the chosen screen. presentationChanged() re-derives the closed
 * activity at one moment and pushes it to both tracker and view model. mouseMoved() lets the
 * tracker open or close the island. updateClickThrough() and applyVisibility() then sync the
 * panel's input region and visibility. Scheduled tasks re-run these steps at moments no model
 * reports.
 */
#include "core/shell/NotchWindowController.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/metronome/MetronomeModel.h"
#include "core/music/MusicModel.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/IslandPanel.h"
#include "core/shell/LiveActivityPicker.h"
#include "core/shell/PointerDevice.h"
#include "core/shell/WindowList.h"
#include "core/timer/TimerModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace brimlet {
namespace {

bool isInternalPanel(const std::string &name)
{
    // A screen whose name begins with one of these prefixes counts as built in.
    constexpr std::array<std::string_view, 3> kPrefixes{"eDP", "LVDS", "DSI"};
    return std::any_of(kPrefixes.begin(), kPrefixes.end(),
        [&](std::string_view prefix) { return name.starts_with(prefix); });
}

} // namespace

NotchWindowController::NotchWindowController(Services services, IslandModels models)
    : m_services(services), m_models(models), m_metrics(services.textMeasure)
{
}

NotchWindowController::~NotchWindowController() = default;

void NotchWindowController::start()
{
    // Model connections come first and layout() before show(), so the panel appears already
    // placed; layout() also sets m_screenInfo before the full-screen monitor, which reads it,
    // starts.
    m_modelConnections.push_back(
        m_models.timer.onPresentationChange.connect([this] { presentationChanged(); }));
    m_modelConnections.push_back(
        m_models.rack.connectEditingChange([this](bool editing) { editingChanged(editing); }));
    m_modelConnections.push_back(m_models.rack.connectIslandWidthChange(
        [this](double width) { islandWidthChanged(width); }));
    m_modelConnections.push_back(m_models.music.onChange.connect([this] { musicChanged(); }));
    m_modelConnections.push_back(
        m_models.metronome.onChange.connect([this] { presentationChanged(); }));
    if (m_models.agents) {
        m_modelConnections.push_back(
            m_models.agents->connectChange([this] { presentationChanged(); }));
    }
    if (m_models.keepAwake) {
        m_modelConnections.push_back(
            m_models.keepAwake->onChange.connect([this] { presentationChanged(); }));
    }

    layout();
    m_services.panel.show();

    m_settingsConnection =
        m_services.settings.onChange([this](const std::string &) { settingsChanged(); });
    m_fullscreenMonitor = std::make_unique<FullscreenMonitor>(
        m_services.windows, m_services.scheduler, [this](bool) { applyVisibility(); });
    m_fullscreenMonitor->start([this] { return m_screenInfo; });
    m_moveConnection = m_services.pointer.onMove([this] { mouseMoved(); });
    m_screensConnection = m_services.screens.onChange([this] { layout(); });
}

void NotchWindowController::stop()
{
    if (m_fullscreenMonitor) {
        m_fullscreenMonitor->stop();
    }
    // Tasks are cancelled and the deadline is cleared so no scheduled callback runs after stop,
    // and a later start reschedules from scratch.
    m_models.rack.exitEditing();
    m_graceTask.cancel();
    m_approvalWaitTask.cancel();
    m_openDelayTask.cancel();
    m_pendingDeadline.reset();
    m_moveConnection.disconnect();
    m_outsideClickConnection.disconnect();
    m_screensConnection.disconnect();
    m_settingsConnection.disconnect();
    // A model that changes after this must not bring the panel back.
    m_modelConnections.clear();
    m_services.panel.hide();
}

std::optional<ScreenDescription> NotchWindowController::targetScreen(
    DisplayChoice choice, const std::vector<ScreenDescription> &screens)
{
    if (screens.empty()) {
        return std::nullopt;
    }
    switch (choice) {
    case DisplayChoice::Main:
        // Main takes the first screen in the list; BuiltIn takes the first internal one and falls
        // back to the first.
        return screens.front();
    case DisplayChoice::BuiltIn: {
        const auto internal = std::find_if(screens.begin(), screens.end(),
            [](const auto &screen) { return isInternalPanel(screen.name); });
        return internal != screens.end() ? *internal : screens.front();
    }
    }
    return screens.front();
}

ScreenMetrics NotchWindowController::metrics(const ScreenDescription &screen)
{
    return {screen.frame, screen.safeAreaTop, screen.auxiliaryLeftWidth, screen.auxiliaryRightWidth,
        screen.menuBarHeight};
}

bool NotchWindowController::isFullscreen() const
{
    return m_fullscreenMonitor && m_fullscreenMonitor->isFullscreen();
}

Seconds NotchWindowController::hoverDelay() const
{
    const double seconds = m_services.settings.doubleValue(SettingsKeys::hoverDelay);
    // A hand-edited value that is not a usable delay counts as unreadable.
    return Seconds(std::isfinite(seconds) && seconds >= 0 ? seconds : 0);
}

ClosedIslandActivity NotchWindowController::currentActivity() const
{
    return closedIslandActivity(m_models, m_services.settings, m_services.clock.now(), m_metrics);
}

bool NotchWindowController::isShowingAnAlert() const
{
    return currentActivity().isAlert();
}

void NotchWindowController::layout()
{
    const auto choice =
        display_choice::fromSetting(m_services.settings.textValue(SettingsKeys::displayChoice));
    // Recorded even when no screen is found, so settingsChanged does not retry the same choice;
    // without a screen the previous tracker and view model stay.
    m_appliedDisplayChoice = choice;
    const auto screen = targetScreen(choice, m_services.screens.screens());
    if (!screen) {
        return;
    }
    const NotchGeometry geometry(metrics(*screen));
    m_screenInfo = FullscreenScreen{
        screen->frame, std::max({screen->menuBarHeight, screen->safeAreaTop, 24.0})};

    auto viewModel = std::make_unique<NotchViewModel>(
        geometry, m_models, m_services.settings, m_services.textMeasure, m_services.clock);
    const auto activity = currentActivity();
    const bool editing = m_models.rack.isEditing();
    // A fresh tracker starts from the current activity, alert size and editing state; while
    // editing it is pinned open, and the view model matches it below.
    HoverTracker tracker(geometry, hoverDelay());
    tracker.setLiveActivityWingWidth(activity.wingWidth);
    tracker.setShowingAlert(activity.isAlert());
    tracker.setAlertSize(viewModel->requestAlertSize());
    tracker.setPinnedOpen(editing);
    tracker.setEditing(editing);
    tracker.setExpandedWidth(m_models.rack.islandWidth());
    m_tracker = tracker;

    // Set before the panel takes the view model, so the first drawing already shows the right open
    // state.
    viewModel->setExpanded(editing);
    // The panel lets go of the old view model only when it takes the new one.
    m_services.panel.setContent(*viewModel);
    m_viewModel = std::move(viewModel);
    m_services.panel.setFrame(geometry.windowFrame());
    updateClickThrough();
}

void NotchWindowController::presentationChanged()
{
    // One moment is used throughout, so the tracker's wing width and the view model's activity
    // come from the same choice.
    const Date now = m_services.clock.now();
    const auto activity = closedIslandActivity(m_models, m_services.settings, now, m_metrics);
    if (m_tracker) {
        m_tracker->setLiveActivityWingWidth(activity.wingWidth);
    }
    if (m_viewModel) {
        m_viewModel->setClock(now);
    }
    if (m_tracker) {
        m_tracker->setShowingAlert(activity.isAlert());
        // The view model draws the alert at this size too.
        m_tracker->setAlertSize(m_viewModel ? m_viewModel->requestAlertSize() : std::nullopt);
    }
    lookAgainWhenAWaitShows(now);
    updateClickThrough();
    applyVisibility();
}

void NotchWindowController::lookAgainWhenAWaitShows(Date now)
{
    // No model changes when a wait's moment for its request runs out, so the island looks
    // again by itself then.
    std::optional<Date> next;
    if (m_models.agents) {
        // Picks the earliest start among waits not yet shown, e.g. waits starting 3 s and 1 s from
        // now give a wake-up in 1 s; with none pending, the task is cancelled.
        for (const ApprovalWait &wait : m_models.agents->approvalWaits()) {
            if (!wait.isShownAt(now)) {
                next = std::min(next.value_or(wait.shownFrom()), wait.shownFrom());
            }
        }
    }
    if (!next) {
        m_approvalWaitTask.cancel();
        return;
    }
    m_approvalWaitTask =
        m_services.scheduler.after(Seconds(*next - now), [this] { presentationChanged(); });
}

void NotchWindowController::musicChanged()
{
    presentationChanged();
    lookAgainWhenThePauseEnds();
}

void NotchWindowController::lookAgainWhenThePauseEnds()
{
    // A paused track leaves the island when its grace runs out, with no model changing then.
    m_graceTask.cancel();
    const auto pausedSince = m_models.music.pausedSince();
    if (!pausedSince) {
        return;
    }
    const Date graceEnd = *pausedSince + toDateDuration(MusicLiveActivity::kPausedGrace);
    const Date now = m_services.clock.now();
    if (now >= graceEnd) {
        return;
    }
    // Looked at again if the wait ends a little early, so the track cannot stay for good.
    m_graceTask = m_services.scheduler.after(Seconds(graceEnd - now), [this] {
        presentationChanged();
        lookAgainWhenThePauseEnds();
    });
}

void NotchWindowController::editingChanged(bool editing)
{
    if (m_tracker) {
        // Editing pins the island open so pointer movement cannot close it.
        m_tracker->setPinnedOpen(editing);
        m_tracker->setEditing(editing);
    }
    if (!editing) {
        // Leaving edit mode drops the outside-click listener and lets the tracker decide from the
        // pointer whether the island stays open.
        m_outsideClickConnection.disconnect();
        mouseMoved();
        return;
    }
    if (m_viewModel) {
        m_viewModel->setExpanded(true);
    }
    // The click region is refreshed before the listener is attached, so inputRegionContains tests
    // the region that includes the open island.
    updateClickThrough();
    // A press that does not land on the island ends edit mode.
    m_outsideClickConnection = m_services.pointer.onButtonPress([this](Point point) {
        if (!inputRegionContains(point)) {
            m_models.rack.exitEditing();
        }
    });
}

void NotchWindowController::islandWidthChanged(double width)
{
    if (m_tracker) {
        m_tracker->setExpandedWidth(width);
    }
    // The open island's width shapes the click region, so it is recomputed.
    updateClickThrough();
}

void NotchWindowController::mouseMoved()
{
    // Nothing happens while hidden or before the first layout that found a screen.
    if (m_isHidden || !m_tracker) {
        return;
    }
    const Point mouse = m_services.pointer.position();
    // On a change of open state, the view model follows, and the rack hears didOpen only on the
    // transition to open.
    if (m_tracker->update(mouse, m_services.clock.now())) {
        const bool expanded = m_tracker->isExpanded();
        if (m_viewModel) {
            m_viewModel->setExpanded(expanded);
        }
        if (expanded) {
            m_models.rack.didOpen();
        }
    }
    updateClickThrough();
    if (m_tracker) {
        // Runs on every move so a pending open delay gets a wake-up even if the pointer then
        // stops.
        scheduleOpenDelayCheck(m_tracker->pendingOpenDeadline());
    }
}

void NotchWindowController::scheduleOpenDelayCheck(std::optional<Date> deadline)
{
    // An unchanged deadline keeps the running timer, so repeated moves do not restart the open
    // delay.
    if (deadline == m_pendingDeadline) {
        return;
    }
    m_pendingDeadline = deadline;
    m_openDelayTask.cancel();
    if (!deadline) {
        return;
    }
    // A deadline already past gives a wait of 0.
    const Seconds wait = std::max(Seconds(*deadline - m_services.clock.now()), Seconds(0));
    m_openDelayTask = m_services.scheduler.after(wait, [this] {
        // Cleared before mouseMoved so that, if the tracker still reports this deadline, it is
        // scheduled again rather than skipped as unchanged.
        m_pendingDeadline.reset();
        mouseMoved();
    });
}

bool NotchWindowController::inputRegionContains(Point point) const
{
    // False until a region has been set.
    return m_inputRegion
        && std::any_of(m_inputRegion->begin(), m_inputRegion->end(),
            [point](const Rect &area) { return area.contains(point); });
}

void NotchWindowController::updateClickThrough()
{
    if (!m_tracker) {
        return;
    }
    // A press or drag that started on the island keeps going to the island.
    if (m_services.pointer.isAnyButtonDown() && m_inputRegion && !m_inputRegion->empty()) {
        return;
    }
    auto region = m_tracker->clickRegion();
    // The panel is told only when the region actually differs.
    if (m_inputRegion == region) {
        return;
    }
    m_services.panel.setInputRegion(region);
    m_inputRegion = std::move(region);
}

void NotchWindowController::collapse()
{
    if (!m_tracker || !m_tracker->isExpanded()) {
        return;
    }
    // A point at the lowest double lies outside every rectangle, so the tracker sees the pointer
    // gone; the view model then takes the tracker's answer rather than assuming closed.
    constexpr double kFar = std::numeric_limits<double>::lowest();
    m_tracker->update({kFar, kFar}, m_services.clock.now());
    if (m_viewModel) {
        m_viewModel->setExpanded(m_tracker->isExpanded());
    }
    updateClickThrough();
}

void NotchWindowController::applyVisibility()
{
    // Hiding needs a full-screen window, the setting on and no alert showing, so alerts still
    // appear over full-screen windows.
    const bool hide = isFullscreen()
        && m_services.settings.boolValue(SettingsKeys::hideInFullscreen) && !isShowingAnAlert();
    if (hide) {
        if (m_isHidden) {
            return;
        }
        m_isHidden = true;
        // Edit mode ends and the island collapses before hiding, so it comes back closed; repeated
        // calls while hidden do nothing.
        m_models.rack.exitEditing();
        collapse();
        m_services.panel.hide();
        return;
    }
    if (m_isHidden) {
        m_isHidden = false;
        m_services.panel.show();
    }
}

void NotchWindowController::settingsChanged()
{
    if (m_tracker) {
        // The hover delay is passed on at every settings change, whichever key changed.
        m_tracker->setOpenDelay(hoverDelay());
    }
    const auto choice =
        display_choice::fromSetting(m_services.settings.textValue(SettingsKeys::displayChoice));
    // A new display choice needs a new layout, and the full-screen check is redone because the
    // target screen may differ.
    if (m_appliedDisplayChoice != choice) {
        layout();
        if (m_fullscreenMonitor) {
            m_fullscreenMonitor->recheck();
        }
    }
    // Switches such as the activity toggles change the closed island without any model
    // reporting a change, so the presentation is brought up to date here.
    presentationChanged();
}

} // namespace brimlet
