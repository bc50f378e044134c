/*
 * Holds one layout's fixed geometry, the open flag and a stored clock moment, and derives the
 * drawn sizes and the island state from them. Each activity-based answer is taken at the stored
 * moment rather than the current time, so state() and requestAlertSize() agree until setClock
 * moves it.
 */
#include "core/shell/NotchViewModel.h"

#include "core/agents/ApprovalAlert.h"

namespace brimlet {

NotchViewModel::NotchViewModel(const NotchGeometry &geometry, const IslandModels &models,
    SettingsStore &settings, const TextMeasure &measure, const Clock &clock)
    : m_geometry(geometry), m_models(models), m_settings(settings), m_measure(measure),
      m_metrics(measure), m_clock(clock.now())
{
}

void NotchViewModel::setExpanded(bool expanded)
{
    if (expanded == m_isExpanded) {
        return;
    }
    m_isExpanded = expanded;
    onChange.emit();
}

void NotchViewModel::setClock(Date clock)
{
    if (clock == m_clock) {
        return;
    }
    m_clock = clock;
    onChange.emit();
}

Size NotchViewModel::openSize() const
{
    const bool editing = m_models.rack.isEditing();
    return m_geometry
        .expanded(m_models.rack.islandWidth(), editing ? EditTray::Shown : EditTray::Hidden)
        .size();
}

std::optional<Size> NotchViewModel::requestAlertSize() const
{
    // Only an approval alert, with agents present and a request held, gets its own size; an empty
    // notice passes 0 for the notice part, otherwise the laid-out notice's size is passed.
    if (activity().kind == LiveActivityKind::ClaudeAlert && m_models.agents
        && m_models.agents->hasPendingRequests()) {
        const std::string notice = m_models.agents->answerNotSentNotice();
        return ApprovalAlert::requestAlertSize(
            notice.empty() ? 0 : ApprovalAlert::layoutNotice(notice, m_measure).size());
    }
    return std::nullopt;
}

ClosedIslandActivity NotchViewModel::activity() const
{
    return closedIslandActivity(m_models, m_settings, m_clock, m_metrics);
}

IslandState NotchViewModel::state() const
{
    // Being open wins over any activity, so even an alert then draws as Expanded.
    if (m_isExpanded) {
        return IslandState::Expanded;
    }
    switch (activity().kind) {
    case LiveActivityKind::TimerAlert:
        return IslandState::Alert;
    case LiveActivityKind::ClaudeAlert:
        return IslandState::ClaudeAlert;
    case LiveActivityKind::ClaudeFinished:
        return IslandState::ClaudeActivity;
    case LiveActivityKind::Metronome:
        return IslandState::MetronomeActivity;
    case LiveActivityKind::Timer:
        return IslandState::LiveActivity;
    case LiveActivityKind::Music:
        return IslandState::MusicActivity;
    case LiveActivityKind::ClaudeWorking:
        return IslandState::ClaudeWorkingActivity;
    case LiveActivityKind::KeepAwake:
        return IslandState::KeepAwakeActivity;
    case LiveActivityKind::None:
        return IslandState::Closed;
    }
    // Reached only for a kind outside the enum.
    return IslandState::Closed;
}

} // namespace brimlet
