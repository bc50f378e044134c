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

} // namespace
} // namespace brimlet
