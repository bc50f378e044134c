#include "core/agents/SupportDirectory.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(SupportDirectoryTest, LocatesUnderXdgDataHomeOnlyWhenItIsAbsolute)
{
    using Text = std::optional<std::string_view>;
    const struct {
        const char *name;
        Text xdgDataHome;
        Text home;
        std::optional<std::filesystem::path> expected;
    } rows[] = {
        {"absolute XDG", "/data/ann", "/home/ann", "/data/ann/Brimlet"},
        {"relative XDG", "data", "/home/ann", "/home/ann/.local/share/Brimlet"},
        {"empty XDG", "", "/home/ann", "/home/ann/.local/share/Brimlet"},
        {"no XDG", std::nullopt, "/home/ann", "/home/ann/.local/share/Brimlet"},
        {"relative home", std::nullopt, "ann", std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SupportDirectory::locate(row.xdgDataHome, row.home), row.expected);
    }
}

TEST(SupportDirectoryTest, CommandFormQuotesThePathAndEscapesQuotes)
{
    EXPECT_EQ(SupportDirectory::commandForm("/home/ann/.local/share/Brimlet/claude-hook.sh"),
        "'/home/ann/.local/share/Brimlet/claude-hook.sh'");
    EXPECT_EQ(
        SupportDirectory::commandForm("/tmp/ann's data/x.sh"), R"('/tmp/ann'\''s data/x.sh')");
    EXPECT_EQ(SupportDirectory::commandForm("/a''b/$(x) `y`"), R"('/a'\'''\''b/$(x) `y`')");
}

} // namespace
} // namespace brimlet
