/*
 * Lists the screens for the shell, primary first, each with its frame in global y-up coordinates
 * and the height of the top-panel strip the panels' struts reserve on it. One change signal fires
 * on a screen being added or removed, a new primary screen, a geometry change on any screen, and a
 * work-area change from the window system, so listeners re-read screens() for every case.
 */
#include "platform/shell/QtScreenList.h"

#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace brimlet {

QtScreenList::QtScreenList(EwmhWindowSystem &windows, QObject *parent)
    : QObject(parent), m_windows(windows)
{
    const auto changed = [this] { m_changed.emit(); };
    // A new screen is watched before the change is announced, so its later geometry changes also
    // reach listeners.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, changed](QScreen *screen) {
        watchScreen(screen);
        changed();
    });
    // Removed screens need no unwatching: Qt drops a connection when its sender is destroyed.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, changed);
    for (QScreen *screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    m_workAreaConnection = m_windows.onWorkAreaChange(changed);
}

void QtScreenList::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { m_changed.emit(); });
}

std::vector<ScreenDescription> QtScreenList::screens() const
{
    std::vector<ScreenDescription> result;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return result;
    }
    // The primary screen goes first, so the first description is always the primary one.
    std::vector<QScreen *> ordered = {const_cast<QScreen *>(primary)};
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary) {
            ordered.push_back(screen);
        }
    }
    const double bottom = ScreenCoordinates::primaryBottom();
    const auto struts = m_windows.topStruts();
    for (const QScreen *screen : ordered) {
        const QRect geometry = screen->geometry();
        double strip = 0;
        for (const auto &strut : struts) {
            // A strut is measured from the top of the whole desktop; it reserves room on this
            // screen when it reaches below the screen's top within the screen's columns.
            const bool overlaps = strut.startX <= geometry.right() && strut.endX >= geometry.left();
            // Example: a 32-pixel strut over a screen at top 0, height 1080 gives a strip of 32; a
            // screen below it at top 1080 gets nothing, since 32 is not beyond 1080; a 1200-pixel
            // strut on the first screen is capped at 1080. Of several struts, the tallest wins.
            if (overlaps && strut.height > geometry.top()) {
                strip = std::max(
                    strip, double(std::min(strut.height - geometry.top(), geometry.height())));
            }
        }
        ScreenDescription description;
        description.name = screen->name().toStdString();
        // Only the frame is flipped; the strip height needs no conversion.
        description.frame = ScreenCoordinates::toGlobal(QRectF(geometry), bottom);
        description.menuBarHeight = strip;
        result.push_back(std::move(description));
    }
    return result;
}

Connection QtScreenList::onChange(std::function<void()> handler)
{
    return m_changed.connect(std::move(handler));
}

} // namespace brimlet
