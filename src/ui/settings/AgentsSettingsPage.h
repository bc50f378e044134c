#pragma once

#include "core/Signal.h"
#include "core/agents/AgentKind.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brimlet {

class AgentsModel;
class SettingsStore;
class TextRoom;
struct AgentHooksStatus;

/// The settings page where the user installs, updates and removes the agents' hooks and turns
/// the island's agent behaviours on or off. All file work goes through the two monitors.
class AgentsSettingsPage final : public QWidget
{
    Q_OBJECT

public:
    /// One agent's row: its status, its buttons, and under them its failure line or footer.
    struct Row {
        QLabel *status = nullptr;
        QPushButton *update = nullptr;
        QPushButton *toggle = nullptr;
        QLabel *error = nullptr;
        QLabel *footer = nullptr;
    };

    /// How many lines of the support folder's line the tab keeps room for: with more, the tab
    /// would not fit a 768-point screen. A taller line scrolls in that room.
    static constexpr int kSupportFolderLines = 6;

    /// \p agents and \p settings must outlive the page.
    AgentsSettingsPage(AgentsModel &agents, SettingsStore &settings, QWidget *parent = nullptr);

    const Row &row(AgentKind agent) const;
    /// At the foot of the tab, shown while there is something to say about the support folder: why
    /// it is not used and what to do, what became of the user's saved status line, and what of
    /// other users' stands set aside in it.
    const QLabel *supportFolderLine() const;
    /// The behaviour switches, in the order shown.
    const std::array<QCheckBox *, 5> &switches() const { return m_switches; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    /// Makes the status as wide as its widest text and the keys as wide as their widest title,
    /// so that no key moves when a state changes.
    void keepPlaces();
    AgentHooksStatus status(AgentKind agent) const;
    void install(AgentKind agent);
    void toggle(AgentKind agent);
    void showStatus();
    void showSwitches();

    AgentsModel &m_agents;
    SettingsStore &m_settings;
    TextRoom *m_supportFolderRoom = nullptr;
    Row m_claude;
    Row m_codex;
    std::array<QCheckBox *, 5> m_switches{};
    std::array<QWidget *, 5> m_switchLabels{};
    Connection m_hooksChange;
    Connection m_settingsChange;
};

} // namespace brimlet
