#include "core/settings/AgentHooksStatus.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(AgentHooksStatusTest, TextStyleAndButtonsFollowTheTwoFlags)
{
    const struct {
        bool installed, outdated;
        AgentHooksStatus status;
    } rows[] = {
        {true, false, {"Installed", true, false, "Remove"}},
        {false, true, {"Needs update", false, true, "Remove"}},
        {false, false, {"Not installed", false, false, "Install"}},
        // Never published together; the rules still decide.
        {true, true, {"Installed", true, true, "Remove"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.installed) + std::to_string(row.outdated));
        EXPECT_EQ(AgentHooksStatus::from(row.installed, row.outdated), row.status);
    }
}

TEST(AgentHooksStatusTest, SetAsideStatusLinesAreNamedUntilTheyAreGone)
{
    EXPECT_EQ(AgentHooksStatus::setAsideText({}), "");
    const auto text = AgentHooksStatus::setAsideText(
        {"/home/ann/.local/share/Brimlet/statusline-original.json.set-aside-another-users",
            "/home/ann/.local/share/Brimlet/statusline-wrapped.set-aside-link"});
    EXPECT_NE(text.find("Brimlet/statusline-original.json.set-aside-another-users, "
                        "/home/ann/.local/share/Brimlet/statusline-wrapped.set-aside-link"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("Brimlet's own status line"), std::string::npos) << text;
}

} // namespace
} // namespace brimlet
