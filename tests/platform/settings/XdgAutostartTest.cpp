/*
 * Tests XdgAutostart, which turns starting at login on and off through a desktop entry in an
 * autostart folder, both alone and behind LoginItemManager. The tests cover writing and removing
 * the entry, and how an existing entry's Hidden and X-GNOME-Autostart-enabled keys decide whether
 * it is on. They also cover masking a system-wide entry from XDG_CONFIG_DIRS with a user entry,
 * and reporting filesystem errors. The last test checks whether gio's launcher can start the
 * written Exec line from paths with spaces, quotes and shell characters. Each test builds its
 * files in a fresh TemporaryFolder.
 */
#include "platform/settings/XdgAutostart.h"

#include "core/settings/LoginItemManager.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace brimlet {
namespace {

namespace fs = std::filesystem;

// Reads the whole file. A missing file gives an empty string, which the launcher test relies on
// while it waits for its marker.
std::string readText(const fs::path &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(XdgAutostartTest, WritesTheEntryAndRemovesIt)
{
    TemporaryFolder home;
    const fs::path entry = home / "config/autostart/brimlet.desktop";
    XdgAutostart autostart(entry, "/usr/bin/brimlet");
    EXPECT_FALSE(autostart.isEnabled());

    autostart.setEnabled(true);
    EXPECT_TRUE(autostart.isEnabled());
    EXPECT_NE(readText(entry).find("\nExec=/usr/bin/brimlet\n"), std::string::npos);
    // The entry is written as 0644: readable by all, writable only by the owner.
    EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
            | fs::perms::others_read);
    // Nothing is left beside it but the entry.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    autostart.setEnabled(true); // again: replaced, still one entry
    EXPECT_TRUE(autostart.isEnabled());

    autostart.setEnabled(false);
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_FALSE(fs::exists(entry));
    autostart.setEnabled(false); // already gone is no failure
}

TEST(XdgAutostartTest, AnEntryTheDesktopWillNotStartIsOff)
{
    const std::string head =
        "[Desktop Entry]\nType=Application\nName=Brimlet\nExec=/usr/bin/brimlet\n";
    // Only the [Desktop Entry] group counts, spaces around '=' are allowed and a line starting
    // with '#' is ignored. Hidden=true turns the entry off whatever X-GNOME-Autostart-enabled
    // says.
    const struct {
        const char *name;
        std::string text;
        bool enabled;
    } rows[] = {
        {"plain", head, true},
        {"hidden", head + "Hidden=true\n", false},
        {"hidden, spaced", head + "Hidden = true\n", false},
        {"switched off by the session", head + "X-GNOME-Autostart-enabled=false\n", false},
        {"switched off, spaced", head + "X-GNOME-Autostart-enabled = false\n", false},
        {"switched on", head + "X-GNOME-Autostart-enabled=true\nHidden=false\n", true},
        {"hidden, whatever the session says",
            head + "Hidden=true\nX-GNOME-Autostart-enabled=true\n", false},
        {"hidden in another group", head + "[Desktop Action x]\nHidden=true\n", true},
        {"a comment", head + "# Hidden=true\n", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryFolder home;
        const fs::path entry = home.write("autostart/brimlet.desktop", row.text);
        // XDG_CONFIG_DIRS points at a missing folder, so no system-wide entry on the machine
        // running the test can change the answer.
        const ScopedEnvironment noSystemEntries("XDG_CONFIG_DIRS", (home / "none").c_str());
        XdgAutostart autostart(entry, "/usr/bin/brimlet");
        LoginItemManager manager(autostart);
        EXPECT_EQ(manager.isEnabled(), row.enabled);
    }
}

TEST(XdgAutostartTest, ASystemWideEntryIsSeenAndMaskedWhenTurnedOff)
{
    TemporaryFolder home;
    const std::string systemText =
        "[Desktop Entry]\nType=Application\nName=Brimlet\nExec=/usr/bin/brimlet\n";
    const fs::path systemEntry = home.write("second/autostart/brimlet.desktop", systemText);
    // There are two system folders, with the entry only in the second; the user entry goes in
    // config/autostart under the test's home.
    const std::string folders = (home / "first").string() + ":" + (home / "second").string();
    const ScopedEnvironment configDirs("XDG_CONFIG_DIRS", folders.c_str());
    const fs::path entry = home / "config/autostart/brimlet.desktop";
    XdgAutostart autostart(entry, "/usr/bin/brimlet");
    LoginItemManager manager(autostart);
    EXPECT_TRUE(manager.isEnabled()) << "the desktop starts the system-wide entry";

    manager.setEnabled(false);
    EXPECT_EQ(manager.errorMessage(), std::nullopt);
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_EQ(readText(systemEntry), systemText) << "another's file is not ours to change";
    // Turning off writes a user entry with Hidden=true that masks the system one; turning on again
    // rewrites it without Hidden.
    EXPECT_NE(readText(entry).find("\nHidden=true\n"), std::string::npos);

    manager.setEnabled(true);
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(readText(entry).find("Hidden"), std::string::npos);

    // A system entry that is itself hidden needs no mask: turning off removes ours.
    home.write("first/autostart/brimlet.desktop", systemText + "Hidden=true\n");
    EXPECT_TRUE(manager.isEnabled()) << "ours overrides the system's";
    manager.setEnabled(false);
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(fs::exists(entry));
}

TEST(XdgAutostartTest, AFileWhereTheFolderShouldBeIsReportedAndTheSwitchStaysOff)
{
    TemporaryFolder home;
    home.write("config/autostart", "not a folder");
    const fs::path entry = home / "config/autostart/brimlet.desktop";
    XdgAutostart autostart(entry, "/usr/bin/brimlet");
    LoginItemManager manager(autostart);

    // The autostart path is a plain file, so making the folder fails. The manager keeps the switch
    // off and holds the error instead of letting it through.
    manager.setEnabled(true);
    EXPECT_FALSE(manager.isEnabled());
    ASSERT_TRUE(manager.errorMessage().has_value());
    // What failed and where, in the system's words.
    EXPECT_NE(
        manager.errorMessage()->find((home / "config/autostart").string()), std::string::npos);
    EXPECT_NE(manager.errorMessage()->find("Not a directory"), std::string::npos);
    EXPECT_EQ(readText(home / "config/autostart"), "not a folder");

    // Once the file is gone, the same call succeeds and the earlier error is cleared.
    fs::remove(home / "config/autostart");
    manager.setEnabled(true);
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(manager.errorMessage(), std::nullopt);
}

TEST(XdgAutostartTest, AFolderInThePlaceOfTheEntryCannotBeRemoved)
{
    TemporaryFolder home;
    const fs::path entry = home / "autostart/brimlet.desktop";
    // create_directories on the full path makes the entry itself a folder. Writing over it and
    // removing it both throw LoginItemError and leave it in place.
    fs::create_directories(entry);
    XdgAutostart autostart(entry, "/usr/bin/brimlet");
    EXPECT_THROW(autostart.setEnabled(true), LoginItemError);
    EXPECT_THROW(autostart.setEnabled(false), LoginItemError);
    EXPECT_TRUE(fs::is_directory(entry));
}

TEST(XdgAutostartTest, TheDesktopsOwnLauncherStartsTheProgramFromAnOddPath)
{
    // findExecutable searches PATH; without gio the test is skipped rather than failed.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) {
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    }
    const struct {
        const char *name;
        std::string_view folder;
    } rows[] = {
        {"spaces", "My Apps"},
        {"quotes", R"(it's "odd")"},
        // No "%": GLib looks for the program before it undoes the doubled "%%".
        {"shell characters", "$HOME `x` (y) & z; #1"},
        {"backslash", R"(back\slash)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryFolder home;
        const fs::path marker = home / "started";
        const fs::path program = home.write(std::string(row.folder) + "/brimlet",
            "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.string() + "'\n");
        fs::permissions(program, fs::perms::owner_all);
        const fs::path entry = home / "autostart/brimlet.desktop";
        // A temporary XdgAutostart writes the entry; the launcher is then given the entry file,
        // not the program.
        XdgAutostart(entry, program.string()).setEnabled(true);

        QProcess launcher;
        launcher.start(gio, {QStringLiteral("launch"), QString::fromStdString(entry.string())});
        // waitForFinished returns false after 20000 ms; on a failed launch, gio's standard error
        // is shown.
        ASSERT_TRUE(launcher.waitForFinished(20000));
        ASSERT_EQ(launcher.exitCode(), 0) << launcher.readAllStandardError().toStdString();
        // The launcher does not wait for the program it starts, and the shell creates the
        // marker before it writes to it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (readText(marker).empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(readText(marker), program.string());
    }
}

} // namespace
} // namespace brimlet
