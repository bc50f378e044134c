#include "core/agents/supportfolder/ClaudeStatusLineInstaller.h"

#include "core/agents/supportfolder/ClaudeHooksInstaller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace brimlet {
namespace {

using nlohmann::json;

const std::string kCommand = "'/home/ann/.local/share/Brimlet/claude-statusline.sh'";
const json kOurs = {{"type", "command"}, {"command", kCommand}, {"padding", 0}};

TEST(ClaudeStatusLineInstallerTest, SavesTheUserStatusLineAndRestoresItOnRemoval)
{
    const std::string text =
        R"({"model": "opus", "statusLine": {"type": "command", "command": "x", "padding": 2}})";
    const auto installed = ClaudeStatusLineInstaller::installing(text, kCommand);
    EXPECT_EQ(installed.previous, R"({"type": "command", "command": "x", "padding": 2})");
    EXPECT_EQ(json::parse(installed.text), json({{"model", "opus"}, {"statusLine", kOurs}}));
    EXPECT_TRUE(ClaudeStatusLineInstaller::isInstalled(installed.text, kCommand));

    // Installing over our own status line has nothing to save.
    EXPECT_EQ(
        ClaudeStatusLineInstaller::installing(installed.text, kCommand).previous, std::nullopt);

    EXPECT_EQ(
        ClaudeStatusLineInstaller::removing(installed.text, kCommand, installed.previous), text);
}

TEST(ClaudeStatusLineInstallerTest, PreviousValuesOfAnyKindComeBackAsWritten)
{
    const struct {
        const char *name;
        std::string statusLine;
    } rows[] = {
        {"bare text", R"("~/bin/line")"},
        {"number", "7.50"},
        {"other kind", R"({"type":"static","text":"a\/b \u00e9 é"})"},
        {"another command", "{\r\n\t\t\"command\": [\"not\", \"text\"]\r\n\t}"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto text = "{\r\n\t\"statusLine\": " + row.statusLine + "\r\n}\r\n";
        const auto installed = ClaudeStatusLineInstaller::installing(text, kCommand);
        EXPECT_EQ(installed.previous, row.statusLine);
        EXPECT_EQ(ClaudeStatusLineInstaller::removing(installed.text, kCommand, installed.previous),
            text);
    }
    // A value saved with white space around it, or by an earlier version, comes back as a value.
    const std::string ours =
        R"({"statusLine": {"type": "command", "command": ")" + kCommand + R"(", "padding": 0}})";
    EXPECT_EQ(ClaudeStatusLineInstaller::removing(ours, kCommand, "\n {\"command\":\"x\"}\n"),
        R"({"statusLine": {"command":"x"}})");
}

TEST(ClaudeStatusLineInstallerTest, RemovalDeletesOursWithoutUsablePreviousAndLeavesOthers)
{
    const std::string ours = json({{"statusLine", kOurs}}).dump(2) + "\n";
    EXPECT_EQ(ClaudeStatusLineInstaller::removing(ours, kCommand, std::nullopt), "{}\n");
    EXPECT_EQ(ClaudeStatusLineInstaller::removing(ours, kCommand, "{not json"), "{}\n");
    EXPECT_EQ(ClaudeStatusLineInstaller::removing(ours, kCommand, "\"\xff\""), "{}\n");

    const std::string someoneElses = R"({"statusLine": {"type": "command", "command": "mine"}})";
    EXPECT_EQ(json::parse(ClaudeStatusLineInstaller::removing(someoneElses, kCommand, R"("x")")),
        json::parse(someoneElses));
    EXPECT_FALSE(ClaudeStatusLineInstaller::isInstalled(someoneElses, kCommand));
    EXPECT_FALSE(ClaudeStatusLineInstaller::isInstalled("[]", kCommand));
    EXPECT_THROW(ClaudeStatusLineInstaller::installing("42", kCommand), InstallError);
    EXPECT_THROW(ClaudeStatusLineInstaller::removing("[]", kCommand, std::nullopt), InstallError);
    // Only the last of two status lines counts, so replacing it would bring the first one back.
    const std::string twice = R"({"statusLine": "a", "statusLine": "b"})";
    EXPECT_THROW(ClaudeStatusLineInstaller::installing(twice, kCommand), InstallError);
}

} // namespace
} // namespace brimlet
