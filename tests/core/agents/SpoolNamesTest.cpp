#include "core/agents/SpoolNames.h"
#include "core/agents/ClaudeDecision.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(ClaudeDecisionTest, AcceptsOnlyTheExactRawValues)
{
    for (const auto decision :
        {ClaudeDecision::Allow, ClaudeDecision::Deny, ClaudeDecision::Pass}) {
        EXPECT_EQ(claudeDecisionFromRawValue(rawValue(decision)), decision);
    }
    EXPECT_EQ(rawValue(ClaudeDecision::Deny), "deny");
    for (const std::string_view text : {"Allow", "allow\n", " deny", "", "PASS"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(claudeDecisionFromRawValue(text), std::nullopt);
    }
}

TEST(ClaudeSpoolNameTest, ClassifiesByPrefixAndRejectsUnsafeIds)
{
    using Kind = ClaudeSpoolName::Kind;
    const struct {
        std::string_view name;
        std::optional<ClaudeSpoolName> expected;
    } rows[] = {
        {"perm-aB3xQz.json", ClaudeSpoolName{Kind::Permission, "aB3xQz"}},
        {"tmp.aB3xQz.json", ClaudeSpoolName{Kind::Event, ""}},
        {"perm-a-b.json", ClaudeSpoolName{Kind::Permission, "a-b"}},
        {"perm-.json", ClaudeSpoolName{Kind::InvalidPermission, ""}},
        {"perm-..json", ClaudeSpoolName{Kind::InvalidPermission, ""}},
        {"perm-a b.json", ClaudeSpoolName{Kind::InvalidPermission, ""}},
        {"perm-ab_c.json", ClaudeSpoolName{Kind::InvalidPermission, ""}},
        {"perm-\xc3\xa9.json", ClaudeSpoolName{Kind::InvalidPermission, ""}},
        {"tmp.aB3xQz", std::nullopt},
        {"perm-aB3xQz.json.part", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClaudeSpoolName::parse(row.name), row.expected);
    }
}

TEST(CodexSpoolNameTest, ParsesPidAndSuffix)
{
    using Kind = CodexSpoolName::Kind;
    const struct {
        std::string_view name;
        std::optional<CodexSpoolName> expected;
    } rows[] = {
        {"perm-4182-aB3xQz.json", CodexSpoolName{Kind::Permission, 4182, "4182-aB3xQz"}},
        {"ev-0-k2Jd9s.json", CodexSpoolName{Kind::Event, std::nullopt, "0-k2Jd9s"}},
        {"ev-77-abc.json", CodexSpoolName{Kind::Event, 77, "77-abc"}},
        {"perm-77-ab-c.json", CodexSpoolName{Kind::Permission, 77, "77-ab-c"}},
        {"ev-+5-abc.json", CodexSpoolName{Kind::Event, 5, "+5-abc"}},
        {"ev--5-abc.json", CodexSpoolName{Kind::Event, 5, "-5-abc"}},
        {"ev-2147483647-a.json", CodexSpoolName{Kind::Event, 2147483647, "2147483647-a"}},
        {"ev-2147483648-a.json", std::nullopt},
        {"perm-1234567890123-abc.json", std::nullopt},
        {"perm-12-ab_c.json", std::nullopt},
        {"perm-x7-abc.json", std::nullopt},
        {"perm-77-.json", std::nullopt},
        {"perm-77-abc.txt", std::nullopt},
        {"ev-.json", std::nullopt},
        {"ev-123.json", std::nullopt},
        {"ev--x.json", std::nullopt},
        {"ev-++5-abc.json", std::nullopt},
        {"ev-+-abc.json", std::nullopt},
        {"tmp.abc123", std::nullopt},
        {"log-1-a.json", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CodexSpoolName::parse(row.name), row.expected);
    }
}

} // namespace
} // namespace brimlet
