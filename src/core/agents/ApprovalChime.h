#pragma once

#include "core/Signal.h"
#include "core/shell/IslandModels.h"

#include <string_view>
#include <vector>

namespace brimlet {

class SettingsStore;
class SoundPlaying;

/// Plays the approval sound once for each new wait of an agent session, while both the sound
/// and the approval alerts are switched on. Main thread only.
class ApprovalChime
{
public:
    static constexpr std::string_view kApprovalSound = "Glass";

    /// \p agents, \p settings and \p sound must outlive the chime.
    ApprovalChime(ShellAgents &agents, SettingsStore &settings, SoundPlaying &sound);
    ApprovalChime(const ApprovalChime &) = delete;
    ApprovalChime &operator=(const ApprovalChime &) = delete;

private:
    void playIfNew();

    ShellAgents &m_agents;
    SettingsStore &m_settings;
    SoundPlaying &m_sound;
    std::vector<ApprovalWait> m_sounded;
    Connection m_change;
};

} // namespace brimlet
