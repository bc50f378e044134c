#include "BrimletApp.h"

#include "IslandContentTable.h"

#include "core/settings/AccentPreviewModels.h"
#include "core/settings/SettingsKeys.h"
#include "platform/agents/AgentPaths.h"
#include "ui/settings/AgentsSettingsPage.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace brimlet {
namespace {

FileSystem::Path settingsFile()
{
    // $XDG_CONFIG_HOME/Brimlet/settings.json, ~/.config when unset.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return FileSystem::Path(config.toStdString()) / "Brimlet" / "settings.json";
}

/// The now-playing adapter: beside our own executable when installed, else in the build's
/// folder of helper programs.
QString adapterPath()
{
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/brimlet-nowplaying");
    if (QFileInfo(beside).isExecutable()) {
        return beside;
    }
    return QStringLiteral(BRIMLET_HELPER_DIR "/brimlet-nowplaying");
}

std::optional<std::string> applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? std::nullopt : std::optional(version.toStdString());
}

/// Our JSON value extractor, which installing the Claude hooks copies beside the scripts. It is
/// built and installed beside the program.
std::filesystem::path jsonValueTool()
{
    return AgentPaths::jsonValueToolBesideExecutable().value_or(std::filesystem::path());
}

void sayOnStandardError(const std::string &message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace

BrimletApp::BrimletApp(const AgentFolders &folders)
    : m_settings(
        m_files, settingsFile(), m_scheduler, sayOnStandardError, SettingsKeys::defaults()),
      m_adapter(adapterPath()), m_heartbeat(m_files, folders.supportDirectory, m_clock),
      m_supportFolderMemory(m_clock, AgentPaths::savedStatusLineRecord(),
          AgentPaths::earlierSavedStatusLineRecords()),
      m_timer(&m_timerNotifier, m_settings, m_clock, m_scheduler, m_sound, m_haptic),
      m_rack(m_settings, m_haptic),
      m_music(m_settings, m_scripts, m_adapter, m_spotify, m_covers, m_clock, m_scheduler),
      m_metronome(m_settings, m_metronomeEngine, m_scheduler, m_clock, m_sleep),
      m_claude(ClaudeMonitor::Locations::standard(
                   folders.home, folders.supportDirectory, jsonValueTool()),
          m_agentServices),
      m_codex(CodexMonitor::Locations::standard(
                  folders.home, folders.supportDirectory, jsonValueTool()),
          m_agentServices),
      m_keepAwake(m_settings, m_power, m_clock, m_scheduler),
      m_lifecycle(m_models.island(), m_settings), m_panel(m_windows, islandContentTable(m_models)),
      m_controller({.clock = m_clock,
                       .scheduler = m_scheduler,
                       .settings = m_settings,
                       .panel = m_panel,
                       .pointer = m_pointer,
                       .screens = m_screens,
                       .windows = m_windows,
                       .textMeasure = m_textMeasure},
          m_models.island()),
      m_autostart(
          XdgAutostart::defaultEntryPath(), QCoreApplication::applicationFilePath().toStdString()),
      m_settingsServices{.settings = m_settings,
          .clock = m_clock,
          .scheduler = m_scheduler,
          .textMeasure = m_textMeasure,
          .sound = m_sound,
          .sleep = m_sleep,
          .metronomeOutput = [] { return std::make_unique<MetronomeEngine>(); },
          .updater = m_updaterModel,
          .loginItem = m_autostart,
          .spotify = m_spotifyPresence,
          .version = applicationVersion(),
          .previewContents =
              [](AccentPreviewModels &preview) {
                  return islandContentTable(preview.contentModels());
              },
          .agentsPage = [this](QWidget *parent) -> QWidget * {
              return new AgentsSettingsPage(m_agents, m_settings, parent);
          },
          .settingsFile = &m_settings}
{
    QObject::connect(&m_menuBarItem, &MenuBarItem::settingsRequested, &m_menuBarItem,
        [this] { showSettings(); });
    QObject::connect(&m_menuBarItem, &MenuBarItem::quitRequested, &m_menuBarItem,
        [] { QCoreApplication::quit(); });
}

BrimletApp::~BrimletApp()
{
    stop();
    // Reads still running in the background use ports that are about to go.
    m_scheduler.finishBackgroundWork();
}

void BrimletApp::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_controller.start();
    // Started after the island is wired to them, so it sees their first change.
    m_lifecycle.start();
    m_menuBarItem.show();
}

void BrimletApp::stop()
{
    if (!m_started || m_stopped) {
        return;
    }
    m_stopped = true;
    m_controller.stop();
    // Stopping the agent monitors deletes the heartbeat: the hook scripts step aside at once.
    m_lifecycle.stop();
    // What the models wrote last, as they stopped, too.
    m_settings.flush();
}

void BrimletApp::showSettings()
{
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>(m_settingsServices);
        // Built anew at every opening, as its views are: the preview's timer starts over, and
        // launch at login is read again in case it was changed elsewhere.
        QObject::connect(m_settingsWindow.get(), &SettingsWindow::closed, m_settingsWindow.get(),
            [this] { m_settingsWindow.release()->deleteLater(); });
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
    // Brimlet is rarely the active program when its menu is used; window managers refuse focus
    // requests from inactive programs but grant them when asked as a pager would ask.
    m_windows.activate(static_cast<WindowId>(m_settingsWindow->winId()));
}

} // namespace brimlet
