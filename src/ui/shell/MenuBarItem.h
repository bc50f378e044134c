#pragma once

#include "core/Signal.h"

#include <QObject>
#include <QPixmap>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace brimlet {

class UpdaterModel;

/// Brimlet's item in the desktop's tray, with its menu: Settings…, Check for Updates…, Quit.
class MenuBarItem final : public QObject
{
    Q_OBJECT

public:
    /// \p updater must outlive the item.
    explicit MenuBarItem(UpdaterModel &updater, QObject *parent = nullptr);
    ~MenuBarItem() override;

    void show();
    /// Whether the desktop has a tray to show the item in.
    static bool isTrayAvailable();
    /// The tray icon drawn \p side pixels square.
    static QPixmap iconPicture(int side);

    QMenu *menu() const { return m_menu; }
    QAction *settingsAction() const { return m_settings; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *quitAction() const { return m_quit; }

Q_SIGNALS:
    void settingsRequested();
    void quitRequested();

private:
    void updateCheckForUpdates();

    UpdaterModel &m_updater;
    QMenu *m_menu = nullptr;
    QSystemTrayIcon *m_icon = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_checkForUpdates = nullptr;
    QAction *m_quit = nullptr;
    Connection m_updaterConnection;
};

} // namespace brimlet
