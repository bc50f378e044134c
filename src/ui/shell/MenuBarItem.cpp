#include "ui/shell/MenuBarItem.h"

#include "core/updates/UpdaterModel.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <algorithm>

namespace brimlet {
namespace {

QIcon trayIcon()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(MenuBarItem::iconPicture(side));
    }
    return icon;
}

} // namespace

QPixmap MenuBarItem::iconPicture(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A screen with the island hanging from its top edge. Trays may be light or dark, so the
    // screen is dark with a light rim: one of the two always stands out.
    const qreal rim = std::max(1.0, side / 14.0);
    const QRectF screen =
        QRectF(pixmap.rect())
            .adjusted(rim / 2, side * 0.16 + rim / 2, -rim / 2, -side * 0.16 - rim / 2);
    painter.setPen(QPen(QColor(245, 245, 245), rim));
    painter.setBrush(QColor(24, 24, 24));
    painter.drawRoundedRect(screen, side * 0.12, side * 0.12);
    const QRectF island(screen.center().x() - screen.width() * 0.22, screen.top(),
        screen.width() * 0.44, screen.height() * 0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRoundedRect(island, island.height() / 2, island.height() / 2);
    painter.end();
    return pixmap;
}

MenuBarItem::MenuBarItem(UpdaterModel &updater, QObject *parent)
    : QObject(parent), m_updater(updater), m_menu(new QMenu)
{
    m_menu->setToolTipsVisible(true);
    m_settings = m_menu->addAction(tr("Settings…"));
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this, &MenuBarItem::settingsRequested);

    m_checkForUpdates = m_menu->addAction(tr("Check for Updates…"));
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updater.checkForUpdates(); });
    m_updaterConnection = m_updater.onChange.connect([this] { updateCheckForUpdates(); });
    updateCheckForUpdates();

    m_menu->addSeparator();
    m_quit = m_menu->addAction(tr("Quit Brimlet"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, &MenuBarItem::quitRequested);

    m_icon = new QSystemTrayIcon(trayIcon(), this);
    m_icon->setToolTip(QStringLiteral("Brimlet"));
    m_icon->setContextMenu(m_menu);
    // A left click opens the same menu, as a menu-bar item does.
    connect(m_icon, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                m_menu->popup(QCursor::pos());
            }
        });
}

MenuBarItem::~MenuBarItem()
{
    delete m_menu;
}

void MenuBarItem::show()
{
    m_icon->show();
}

bool MenuBarItem::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarItem::updateCheckForUpdates()
{
    const bool canCheck = m_updater.canCheckForUpdates();
    m_checkForUpdates->setEnabled(canCheck);
    // Linux programs are updated by whatever installed them; say so where the item is greyed out.
    m_checkForUpdates->setToolTip(canCheck
            ? QString()
            : tr("Brimlet is updated by the package manager or build "
                 "that installed it, not from here."));
}

} // namespace brimlet
