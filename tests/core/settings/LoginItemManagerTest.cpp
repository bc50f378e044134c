/*
 * Drives LoginItemManager over a scripted LoginItemService. After each setEnabled, the manager
 * must show what the service then reports rather than what was asked, and keep a thrown
 * LoginItemError's text as its error message. It must also fire onChange only when what it shows
 * changes. ScriptedLoginItems counts calls, can throw a set message, and can accept a request
 * without applying it.
 */
#include "core/settings/LoginItemManager.h"

#include "core/settings/LoginItemService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brimlet {
namespace {

/// A login-item service whose next answers the test decides.
class ScriptedLoginItems final : public LoginItemService
{
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override
    {
        ++calls;
        if (failure) {
            throw LoginItemError(*failure);
        }
        // With takesEffect false the call returns normally but the state stays as it was, so the
        // manager must read the state back instead of trusting the request.
        enabled = takesEffect ? on : enabled;
    }

    bool enabled = false;
    bool takesEffect = true;
    std::optional<std::string> failure;
    int calls = 0;
};

TEST(LoginItemManagerTest, ShowsWhatTheSystemHoldsAfterEveryAttempt)
{
    const struct {
        const char *name;
        bool before;
        bool takesEffect;
        std::optional<std::string> failure;
        bool asked;
        bool shown;
        std::optional<std::string> error;
    } rows[] = {
        {"turned on", false, true, std::nullopt, true, true, std::nullopt},
        {"turned off", true, true, std::nullopt, false, false, std::nullopt},
        // Accepted but not in force, as when the desktop ignores the entry: off, and no error.
        {"accepted but not enabled", false, false, std::nullopt, true, false, std::nullopt},
        {"refused", false, true, "Couldn't create /home/a/.config/autostart: Not a directory", true,
            false, "Couldn't create /home/a/.config/autostart: Not a directory"},
        {"refused while on", true, true, "Couldn't remove x: Permission denied", false, true,
            "Couldn't remove x: Permission denied"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedLoginItems service;
        service.enabled = row.before;
        service.takesEffect = row.takesEffect;
        service.failure = row.failure;
        // The service is primed before the manager is built, so the manager's first isEnabled must
        // match the state set before.
        LoginItemManager manager(service);
        EXPECT_EQ(manager.isEnabled(), row.before);
        manager.setEnabled(row.asked);
        // Exactly one call reaches the service per setEnabled, whether it throws or not.
        EXPECT_EQ(service.calls, 1);
        EXPECT_EQ(manager.isEnabled(), row.shown);
        EXPECT_EQ(manager.errorMessage(), row.error);
    }
}

TEST(LoginItemManagerTest, ASuccessClearsTheFailureLineAndChangesAreReportedOnce)
{
    ScriptedLoginItems service;
    LoginItemManager manager(service);
    int changes = 0;
    const Connection connection = manager.onChange.connect([&] { ++changes; });

    service.failure = "Couldn't write: No space left on device";
    manager.setEnabled(true);
    // The first failure sets an error message, which counts as a change even though the switch
    // stays off.
    EXPECT_EQ(changes, 1);
    manager.setEnabled(true); // the same failure again changes nothing shown
    EXPECT_EQ(changes, 1);

    service.failure.reset();
    manager.setEnabled(true);
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(manager.errorMessage(), std::nullopt);
    // Turning on and clearing the error happen in one call and are reported as a single change.
    EXPECT_EQ(changes, 2);
    manager.setEnabled(true);
    // Asking again for what already holds changes nothing shown, so nothing is reported.
    EXPECT_EQ(changes, 2);
}

} // namespace
} // namespace brimlet
