#include "core/agents/ClaudeStatusLineInstaller.h"

#include "core/agents/ClaudeHooksInstaller.h"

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
    EXPECT_EQ(installed.previous, R"({"command":"x","padding":2,"type":"command"})");
    EXPECT_EQ(json::parse(installed.text), json({{"model", "opus"}, {"statusLine", kOurs}}));
    EXPECT_TRUE(ClaudeStatusLineInstaller::isInstalled(installed.text, kCommand));

    // Installing over our own status line has nothing to save.
    EXPECT_EQ(
        ClaudeStatusLineInstaller::installing(installed.text, kCommand).previous, std::nullopt);

    const auto removed =
        ClaudeStatusLineInstaller::removing(installed.text, kCommand, installed.previous);
    EXPECT_EQ(json::parse(removed), json::parse(text));
}

TEST(ClaudeStatusLineInstallerTest, PreviousValuesOfAnyKindComeBack)
{
    const struct {
        const char *name;
        std::string statusLine;
        std::string previous;
    } rows[] = {
        {"bare text", R"("~/bin/line")", R"("~/bin/line")"},
        {"number", "7", "7"},
        {"other kind", R"({"type":"static","text":"a/b é"})",
            R"({"text":"a/b é","type":"static"})"},
        {"another command", R"({"command":["not","text"]})", R"({"command":["not","text"]})"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto text = R"({"statusLine": )" + row.statusLine + "}";
        const auto installed = ClaudeStatusLineInstaller::installing(text, kCommand);
        EXPECT_EQ(installed.previous, row.previous);
        EXPECT_EQ(json::parse(ClaudeStatusLineInstaller::removing(
                      installed.text, kCommand, installed.previous)),
            json::parse(text));
    }
}

TEST(ClaudeStatusLineInstallerTest, RemovalDeletesOursWithoutUsablePreviousAndLeavesOthers)
{
    const std::string ours = json({{"statusLine", kOurs}}).dump();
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
}

} // namespace
} // namespace brimlet
