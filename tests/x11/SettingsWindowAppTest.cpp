#include "X11TestSupport.h"

#include "core/shell/Accent.h"
#include "support/QtEventLoop.h"
#include "ui/controls/BrimletStyle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace brimlet {
namespace {

constexpr int kCentreX = 640;
constexpr int kClosedDepth = 24;
constexpr int kTabBarMargin = 6;

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

/// Where a window is on the screen, and whether it is shown.
struct WindowPlace {
    QRect frame;
    bool viewable = false;
};

std::optional<WindowPlace> windowPlace(const QString &id)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto number = [&](const QString &label) {
        const int at = info.indexOf(label);
        return at < 0
            ? -1
            : info.mid(at + label.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    if (!info.contains(QStringLiteral("Map State"))) {
        return std::nullopt;
    }
    return WindowPlace{QRect(number(QStringLiteral("Absolute upper-left X:")),
                           number(QStringLiteral("Absolute upper-left Y:")),
                           number(QStringLiteral("Width:")), number(QStringLiteral("Height:"))),
        info.contains(QStringLiteral("IsViewable"))};
}

bool isViewable(const QString &id)
{
    const auto place = windowPlace(id);
    return place && place->viewable;
}

QStringList brimletWindows()
{
    return run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
            QStringLiteral("brimlet")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/// Brimlet's icon once the tray has taken it in: its one small window inside the tray's.
std::optional<QRect> trayIcon()
{
    std::vector<QRect> trays;
    for (const QString &id : run(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                 QStringLiteral("trayer")})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const auto place = windowPlace(id); place && place->viewable) {
            trays.push_back(place->frame);
        }
    }
    for (const QString &id : brimletWindows()) {
        const auto place = windowPlace(id);
        if (!place || !place->viewable || place->frame.width() > 64) {
            continue;
        }
        for (const QRect &tray : trays) {
            if (tray.contains(place->frame)) {
                return place->frame;
            }
        }
    }
    return std::nullopt;
}

/// The tray icon's menu while it is open: a small window of ours that is neither the icon nor
/// the settings window.
std::optional<QRect> trayMenu()
{
    for (const QString &id : brimletWindows()) {
        const auto place = windowPlace(id);
        if (place && place->viewable && place->frame.height() > 40 && place->frame.height() < 160
            && place->frame.width() < 400) {
            return place->frame;
        }
    }
    return std::nullopt;
}

bool click(QPoint point)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
               QString::number(point.y())})
        && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool keys(const QStringList &names)
{
    return xdotool(
        QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")}
        + names);
}

/// The first pixel of exactly \p color inside \p area, scanning rows from the top.
std::optional<QPoint> findColor(const QImage &image, const QRect &area, const QColor &color)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

int countNear(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 24
                && std::abs(pixel.green() - color.green()) < 24
                && std::abs(pixel.blue() - color.blue()) < 24) {
                ++count;
            }
        }
    }
    return count;
}

QString settingsText()
{
    QFile file(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))
        + QStringLiteral("/Brimlet/settings.json"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class SettingsWindowAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (trayer.isEmpty()) {
            GTEST_SKIP() << "trayer is not installed: no tray to choose Settings… from";
        }
        // A delay far beyond the slider's range, stored before Brimlet starts, as by hand.
        const QString folder =
            QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/Brimlet");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/settings.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"hoverDelay\": 60}\n");
        file.close();

        // Not black, so the island can be told from the screen around it.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"),
                      {QStringLiteral("-solid"), QStringLiteral("#5a6e82")}),
            0);
        ASSERT_TRUE(movePointer(kCentreX, 600));
        m_tray.start(trayer,
            {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("100"), QStringLiteral("--height"),
                QStringLiteral("32")});
        ASSERT_TRUE(m_tray.waitForStarted());
        ASSERT_TRUE(waitFor([] {
            return !run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
                        .trimmed()
                        .isEmpty();
        }));
        m_brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(startBrimlet(m_brimlet));
        ASSERT_TRUE(waitFor([] { return islandDepth(kCentreX) == kClosedDepth; }));
        ASSERT_TRUE(waitFor([] { return trayIcon().has_value(); }))
            << "the tray did not take Brimlet's icon";
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_brimlet, &m_tray}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(kProgramDeadlineMs);
            }
        }
        // The other tests start Brimlet over the same folder.
        QFile::remove(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))
            + QStringLiteral("/Brimlet/settings.json"));
    }

    /// Clicks the tray icon and picks the menu's first item, "Settings…".
    void chooseSettingsFromTheTray()
    {
        const auto icon = trayIcon();
        ASSERT_TRUE(icon.has_value());
        ASSERT_FALSE(trayMenu().has_value());
        // On a loaded machine the tray may lose a click on its way to the icon: try again then.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            ASSERT_TRUE(click(icon->center()));
            opened = waitFor([] { return trayMenu().has_value(); }, 5000);
        }
        ASSERT_TRUE(opened) << "no menu opened";
        ASSERT_TRUE(keys({QStringLiteral("Down"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitFor([] { return !trayMenu().has_value(); }));
    }

    /// Chooses "Settings…" and waits for the window; \p id is its window id then.
    void openSettingsWindow(std::optional<QString> &id)
    {
        // As with the click above, a loaded machine may lose the keys on their way to a menu
        // just shown, and the menu closes without a choice: choose again then.
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            chooseSettingsFromTheTray();
            ASSERT_FALSE(HasFatalFailure());
            opened = waitFor([&] {
                id = windowNamed(QStringLiteral("Brimlet Settings"));
                return id && isViewable(*id);
            });
        }
        ASSERT_TRUE(opened) << "the settings window did not open";
    }

    QProcess m_tray;
    QProcess m_brimlet;
};

TEST_F(SettingsWindowAppTest, TheTraysSettingsItemOpensTheWindowWhoseControlsReachTheIsland)
{
    // The stored delay holds the island closed under a resting pointer.
    ASSERT_TRUE(movePointer(kCentreX, 5));
    settle(2000);
    EXPECT_EQ(islandDepth(kCentreX), kClosedDepth);
    ASSERT_TRUE(movePointer(kCentreX, 600));

    std::optional<QString> id;
    openSettingsWindow(id);
    ASSERT_FALSE(HasFatalFailure());
    const QRect general = windowPlace(*id)->frame;
    EXPECT_EQ(general.width(), 460);
    // The window manager is offered no Maximise for a window of fixed size: neither the action
    // nor its button.
    const QStringList motif = run(
        QStringLiteral("xprop"), {QStringLiteral("-id"), *id, QStringLiteral("_MOTIF_WM_HINTS")})
                                  .section(QLatin1Char('='), 1)
                                  .split(QLatin1Char(','));
    ASSERT_GE(motif.size(), 3) << motif.join(QLatin1Char(',')).toStdString();
    constexpr uint kMaximizeFunction = 0x10;
    constexpr uint kMaximizeButton = 0x40;
    EXPECT_EQ(motif[1].trimmed().toUInt(nullptr, 16) & kMaximizeFunction, 0u);
    EXPECT_EQ(motif[2].trimmed().toUInt(nullptr, 16) & kMaximizeButton, 0u);

    // The second tab, Island: the window grows to its height.
    const int tabWidth = (general.width() - 2 * kTabBarMargin) / 7;
    ASSERT_TRUE(
        click(QPoint(general.x() + kTabBarMargin + tabWidth + tabWidth / 2, general.y() + 20)));
    ASSERT_TRUE(waitFor([&] { return windowPlace(*id)->frame.height() > general.height() + 100; }));
    settle(300);
    const QRect island = windowPlace(*id)->frame;

    // The preview island wears the accent; pressing the cyan swatch recolours it.
    const QColor lime = BrimletStyle::accentColor(Accent::Lime);
    const QColor cyan = BrimletStyle::accentColor(Accent::Cyan);
    const QRect previewArea(island.x(), island.bottom() - 60, island.width(), 60);
    // A loaded machine may show the grown window a while before its new tab is painted.
    EXPECT_TRUE(waitFor([&] { return countNear(screenImage(), previewArea, lime) > 0; }));
    std::optional<QPoint> swatch;
    ASSERT_TRUE(
        waitFor([&] { return (swatch = findColor(screenImage(), island, cyan)).has_value(); }));
    ASSERT_TRUE(click(*swatch + QPoint(2, 4)));
    EXPECT_TRUE(
        waitFor([] { return settingsText().contains(QStringLiteral("\"accent\": \"cyan\"")); }));
    EXPECT_TRUE(waitFor([&] {
        const QImage image = screenImage();
        return countNear(image, previewArea, cyan) > 0 && countNear(image, previewArea, lime) == 0;
    }));

    // The swatches take the focus as one group: back from them past the display menu lies the
    // hover slider.
    ASSERT_TRUE(
        keys({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Home")}));
    ASSERT_TRUE(waitFor([] {
        return settingsText().contains(QStringLiteral("\"hoverDelay\": 0"));
    })) << settingsText().toStdString();
    ASSERT_TRUE(movePointer(kCentreX, 5));
    // Half the old delay: time enough for a loaded machine, and still far sooner than before.
    EXPECT_TRUE(waitFor([] { return islandDepth(kCentreX) > kClosedDepth; }, 30000))
        << "the island still waits as long as before";
    ASSERT_TRUE(movePointer(kCentreX, 600));

    // Escape closes the window.
    ASSERT_TRUE(click(island.center() + QPoint(0, -island.height() / 2 + 120)));
    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return !isViewable(*id); }));

    // And it opens again, as new, on the General tab.
    openSettingsWindow(id);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] {
        const auto place = windowPlace(*id);
        return place && place->frame.height() == general.height();
    }));
}

TEST_F(SettingsWindowAppTest, EscapeOnAnOpenDropDownClosesItsListAndASecondOneTheWindow)
{
    std::optional<QString> id;
    openSettingsWindow(id);
    ASSERT_FALSE(HasFatalFailure());
    const QRect general = windowPlace(*id)->frame;
    const int tabWidth = (general.width() - 2 * kTabBarMargin) / 7;
    ASSERT_TRUE(
        click(QPoint(general.x() + kTabBarMargin + tabWidth + tabWidth / 2, general.y() + 20)));
    ASSERT_TRUE(waitFor([&] { return windowPlace(*id)->frame.height() > general.height() + 100; }));
    settle(300);

    // The display menu ("Show on") lies just before the swatches: open its list.
    std::optional<QPoint> swatch;
    ASSERT_TRUE(waitFor([&] {
        swatch = findColor(
            screenImage(), windowPlace(*id)->frame, BrimletStyle::accentColor(Accent::Cyan));
        return swatch.has_value();
    }));
    ASSERT_TRUE(click(*swatch + QPoint(2, 4)));
    const int shown = int(brimletWindows().size());
    ASSERT_TRUE(keys({QStringLiteral("shift+Tab"), QStringLiteral("alt+Down")}));
    ASSERT_TRUE(waitFor([&] { return int(brimletWindows().size()) == shown + 1; }))
        << "the list did not open";

    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return int(brimletWindows().size()) == shown; }))
        << "the list stayed open";
    settle(500);
    EXPECT_TRUE(isViewable(*id)) << "Escape closed the window under the list";

    ASSERT_TRUE(keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(waitFor([&] { return !isViewable(*id); }));
}

TEST_F(SettingsWindowAppTest, ChoosingSettingsAgainBringsTheOpenWindowToTheFront)
{
    std::optional<QString> id;
    openSettingsWindow(id);
    ASSERT_FALSE(HasFatalFailure());

    // Another program's window comes over it and takes the focus.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.setGeometry(windowPlace(*id)->frame.adjusted(-20, -20, 20, 20));
    other.show();
    ASSERT_TRUE(waitFor([&] { return other.windowHandle()->isExposed(); }));
    const QString otherId = QString::number(other.winId());
    // Asked again until it holds: on a loaded machine the window manager may not manage the
    // window yet when first asked, and then ignores the request.
    ASSERT_TRUE(waitFor(
        [&] {
            other.activateWindow();
            return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed()
                == otherId;
        },
        kProgramDeadlineMs));

    chooseSettingsFromTheTray();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] {
        return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == *id;
    })) << "the settings window stayed behind";

    // A minimized window comes back as well.
    ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), *id}));
    ASSERT_TRUE(waitFor([&] { return !isViewable(*id); }));
    chooseSettingsFromTheTray();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitFor([&] {
        return isViewable(*id)
            && run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed() == *id;
    })) << "the minimized settings window stayed hidden";

    // Ctrl+W closes it as well.
    ASSERT_TRUE(keys({QStringLiteral("ctrl+w")}));
    EXPECT_TRUE(waitFor([&] { return !isViewable(*id); }));
}

} // namespace
} // namespace brimlet
