#include "platform/agents/AgentPaths.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

TEST(AgentPathsTest, TheSavedStatusLineRecordStaysWhereverTheEnvironmentPoints)
{
    // A start with another environment must find the record the last one kept.
    std::optional<std::filesystem::path> kept;
    {
        ScopedEnvironment home("HOME", nullptr);
        ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        kept = AgentPaths::savedStatusLineRecord();
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->is_absolute());
        EXPECT_EQ(kept->filename(), "saved-status-line.sha256");
    }
    ScopedEnvironment home("HOME", "/srv/elsewhere");
    ScopedEnvironment config("XDG_CONFIG_HOME", "/srv/another config");
    EXPECT_EQ(AgentPaths::savedStatusLineRecord(), kept);
}

TEST(AgentPathsTest, EarlierRecordsAreLookedForBesideTheSettings)
{
    const auto record = [](const std::string &config) {
        return std::filesystem::path(config) / "Brimlet/saved-status-line.sha256";
    };
    ScopedEnvironment home("HOME", "/srv/ann");
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/srv/ann config");
        EXPECT_EQ(AgentPaths::earlierSavedStatusLineRecords(),
            (std::vector<std::filesystem::path>{
                record("/srv/ann config"), record("/srv/ann/.config")}));
    }
    // Unset, empty or relative, XDG_CONFIG_HOME leaves the home's .config alone.
    for (const char *value : {static_cast<const char *>(nullptr), "", "relative"}) {
        SCOPED_TRACE(value ? value : "unset");
        ScopedEnvironment config("XDG_CONFIG_HOME", value);
        EXPECT_EQ(AgentPaths::earlierSavedStatusLineRecords(),
            std::vector<std::filesystem::path>{record("/srv/ann/.config")});
    }
    // Where this Brimlet keeps its own, it is read as its own.
    const auto own = AgentPaths::savedStatusLineRecord();
    ASSERT_TRUE(own);
    ScopedEnvironment config("XDG_CONFIG_HOME", own->parent_path().parent_path().c_str());
    ScopedEnvironment sameHome("HOME", own->parent_path().parent_path().parent_path().c_str());
    EXPECT_TRUE(AgentPaths::earlierSavedStatusLineRecords().empty());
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
