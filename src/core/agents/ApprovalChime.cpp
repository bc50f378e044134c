#include "core/agents/ApprovalChime.h"

#include "core/SoundPlaying.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>

namespace brimlet {

ApprovalChime::ApprovalChime(ShellAgents &agents, SettingsStore &settings, SoundPlaying &sound)
    : m_agents(agents), m_settings(settings), m_sound(sound)
{
    m_change = m_agents.connectChange([this] { playIfNew(); });
    playIfNew();
}

void ApprovalChime::playIfNew()
{
    // A wait is the same wait while its session and its start stay the same.
    auto waits = m_agents.approvalWaits();
    const bool fresh = std::any_of(waits.begin(), waits.end(), [this](const ApprovalWait &wait) {
        return std::find(m_sounded.begin(), m_sounded.end(), wait) == m_sounded.end();
    });
    m_sounded = std::move(waits);
    if (fresh && m_settings.boolValue(SettingsKeys::claudeApprovalSound)
        && m_settings.boolValue(SettingsKeys::claudeApprovalAlerts)) {
        m_sound.play(kApprovalSound);
    }
}

} // namespace brimlet
