#include "platform/agents/AgentPaths.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace brimlet {
namespace {

TEST(AgentPathsTest, SupportDirectoryFollowsTheEnvironment)
{
    {
        ScopedEnvironment home("HOME", "/home/ann");
        ScopedEnvironment data("XDG_DATA_HOME", "/srv/ann data");
        EXPECT_EQ(AgentPaths::supportDirectory(), std::filesystem::path("/srv/ann data/Brimlet"));
    }
    {
        ScopedEnvironment home("HOME", "/home/ann");
        ScopedEnvironment data("XDG_DATA_HOME", "relative");
        EXPECT_EQ(AgentPaths::supportDirectory(),
            std::filesystem::path("/home/ann/.local/share/Brimlet"));
    }
    {
        // Without HOME the password database still knows the home folder.
        ScopedEnvironment home("HOME", nullptr);
        ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        const auto folder = AgentPaths::homeFolder();
        ASSERT_TRUE(folder);
        EXPECT_TRUE(folder->is_absolute());
        EXPECT_EQ(AgentPaths::supportDirectory(), *folder / ".local/share/Brimlet");
    }
}

TEST(AgentPathsTest, ExtractorIsLookedUpBesideTheRunningProgram)
{
    const auto tool = AgentPaths::jsonValueToolBesideExecutable();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->filename(), "brimlet-json-get");
    EXPECT_TRUE(tool->is_absolute());
}

} // namespace
} // namespace brimlet
