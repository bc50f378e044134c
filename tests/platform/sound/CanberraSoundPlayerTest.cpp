#include "platform/sound/CanberraSoundPlayer.h"

#include "support/CapturedMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace brimlet {
namespace {

TEST(CanberraSoundPlayerTest, StoredNamesMapToThemeEventsAndOnlyPlainIdsPassThrough)
{
    const struct {
        const char *name;
        std::optional<std::string> event;
    } rows[] = {
        {"Glass", "complete"},
        {"Ping", "message-new-instant"},
        {"Hero", "alarm-clock-elapsed"},
        {"Submarine", "bell"},
        {"None", std::nullopt},
        {"dialog-warning", "dialog-warning"},
        {"bell2", "bell2"},
        // Anything that could steer the theme's file lookup is refused.
        {"../../etc/passwd", std::nullopt},
        {"complete/../bell", std::nullopt},
        {"Basso", std::nullopt},
        {"bell.oga", std::nullopt},
        {"bell ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CanberraSoundPlayer::themeEvent(row.name), row.event);
    }
}

TEST(CanberraSoundPlayerTest, PlayingWithoutASoundOutputIsSilent)
{
    // A driver that does not exist stands for a machine with no way to play sound, and keeps the
    // test from starting a sound server.
    const char *previous = std::getenv("CANBERRA_DRIVER");
    const std::string saved = previous ? previous : "";
    ::setenv("CANBERRA_DRIVER", "missing", 1);
    CapturedMessages messages;
    {
        CanberraSoundPlayer player;
        player.play("Glass");
        player.play("None");
        player.play("no-such-event");
    }
    // No sound output is no error: nothing is reported.
    EXPECT_EQ(messages.text(), "");
    if (previous) {
        ::setenv("CANBERRA_DRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("CANBERRA_DRIVER");
    }
}

} // namespace
} // namespace brimlet
