#include "ui/usage/UsageWidget.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "support/AgentMonitorHarness.h"
#include "ui/agents/AgentMarkLabel.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/usage/UsageMeterView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

std::string fixture(const char *name)
{
    std::ifstream file(std::string(BRIMLET_TEST_FIXTURES "/") + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Date at(int hour, int minute)
{
    return Date(std::chrono::sys_days(std::chrono::year(2026) / 12 / 14).time_since_epoch())
        + std::chrono::hours(hour) + std::chrono::minutes(minute);
}

class UsageWidgetTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    UsageWidgetTest() { clock.setNow(at(15, 0)); }

    /// The captured status line, transcript and rollout, where the agents write them.
    void writeCapturedFiles()
    {
        writeAt(
            support() / SupportDirectory::kStatusLine / "3992c35c-5c18-425e-a89b-cb0a7c068f2e.json",
            fixture("claude-code/StatusLine-with-limits.json"), at(14, 59));
        writeAt(
            home() / ".claude/projects/-home-ann-proj/3992c35c-5c18-425e-a89b-cb0a7c068f2e.jsonl",
            fixture("claude-code/transcript-assistant-lines.jsonl"), at(14, 43));
        writeAt(home() / ".codex/sessions/2026/12/14/rollout-2026-12-14T14-58-01a2.jsonl",
            fixture("codex-cli/rollout-usage-lines.jsonl"), at(14, 58));
    }
    void load()
    {
        claude.usage().loadToday();
        codex.usage().loadToday();
        scheduler.runPending();
        claude.usage().refresh();
        codex.usage().refresh();
    }
    QString caption(QWidget &widget, const char *name)
    {
        auto *label = widget.findChild<BrimletLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(&widget) ? label->text() : QString();
    }
    QString headerMark(QWidget &widget)
    {
        auto *mark = widget.findChild<AgentMarkLabel *>(QStringLiteral("mark"));
        return mark && mark->isVisibleTo(&widget) ? mark->text() : QString();
    }
    std::vector<std::string> percents(UsageWidget &widget)
    {
        std::vector<std::string> texts;
        for (auto *meter : widget.meters()) {
            texts.push_back(meter->meter().percentText);
        }
        return texts;
    }

    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), {}), services};
    AgentsModel model{claude, codex};
};

TEST_F(UsageWidgetTest, WithoutReadingsAsksForHooksAndStillCountsToday)
{
    for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
        UsageWidget widget(size, model, clock);
        widget.resize(size == WidgetSize::Small ? 150 : 230, 112);
        widget.show();
        EXPECT_EQ(caption(widget, "message"), QStringLiteral("INSTALL IN SETTINGS"));
        EXPECT_EQ(caption(widget, "today"), QStringLiteral("TODAY 0"));
        EXPECT_TRUE(headerMark(widget).isEmpty());
        EXPECT_TRUE(widget.meters().empty());
    }
}

TEST_F(UsageWidgetTest, ShowsWhatTheCapturedFilesHold)
{
    writeCapturedFiles();
    load();
    // Claude's status line is the newest reading; Codex's rollout has context but no limits.
    // Today: two Claude responses of 120 tokens, two Codex responses of 150.
    const struct {
        WidgetSize size;
        QSize slot;
        QString mark;
        std::vector<std::string> percents;
    } rows[] = {
        {WidgetSize::Small, {150, 112}, QStringLiteral("\u273B"), {"14%", "3%", "0%"}},
        {WidgetSize::Wide, {230, 112}, QString(), {"14%", "3%", "\u2014", "\u2014", "0%"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.size));
        UsageWidget widget(row.size, model, clock);
        widget.resize(row.slot);
        widget.show();
        EXPECT_EQ(caption(widget, "today"), QStringLiteral("TODAY 540"));
        EXPECT_EQ(headerMark(widget), row.mark);
        EXPECT_EQ(percents(widget), row.percents);
        for (auto *meter : widget.meters()) {
            EXPECT_EQ(meter->opacity(), 1.0);
            EXPECT_TRUE(
                widget.rect().contains(QRect(meter->mapTo(&widget, QPoint()), meter->size())))
                << meter->meter().label;
        }
    }

    UsageWidget wide(WidgetSize::Wide, model, clock);
    wide.resize(230, 112);
    wide.show();
    const auto &lines = wide.face().lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].agent, AgentKind::Claude);
    EXPECT_EQ(lines[1].agent, AgentKind::Codex);
}

TEST_F(UsageWidgetTest, RowsOfOneAgentDimOnceStale)
{
    writeAt(support() / SupportDirectory::kStatusLine / "3992c35c-5c18-425e-a89b-cb0a7c068f2e.json",
        fixture("claude-code/StatusLine-with-limits.json"), at(14, 59));
    load();
    UsageWidget widget(WidgetSize::Wide, model, clock);
    widget.resize(230, 112);
    widget.show();
    ASSERT_EQ(widget.meters().size(), 3u);
    EXPECT_TRUE(widget.meters()[0]->detailText().startsWith(QStringLiteral("resets ")));
    EXPECT_EQ(widget.meters()[2]->detailText(), QStringLiteral("Opus 5.5 \u00B7 of 1M"));
    EXPECT_EQ(widget.meters()[0]->opacity(), 1.0);

    // 900 seconds after the reading it is still fresh; one more and it is stale. The widget
    // looks again on its own every 30 seconds; here it is told by a monitor's change.
    clock.setNow(at(14, 59) + 901s);
    claude.usage().onChange();
    for (auto *meter : widget.meters()) {
        SCOPED_TRACE(meter->meter().label);
        EXPECT_EQ(meter->opacity(), 0.5);
        EXPECT_TRUE(meter->detailText().startsWith(QStringLiteral("as of ")));
    }
}

TEST_F(UsageWidgetTest, AContextSizeOfLessThanOneTokenIsNotShown)
{
    const struct {
        const char *name;
        nlohmann::json size;
        QString detail;
    } rows[] = {
        {"the captured size", 1000000, QStringLiteral("Opus 5.5 \u00B7 of 1M")},
        {"zero", 0, QStringLiteral("Opus 5.5")},
        {"negative", -200000, QStringLiteral("Opus 5.5")},
        {"a fraction", 0.5, QStringLiteral("Opus 5.5")},
    };
    int minute = 50;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto line = nlohmann::json::parse(fixture("claude-code/StatusLine-with-limits.json"));
        line["context_window"]["context_window_size"] = row.size;
        // Each a newer reading of the same session.
        writeAt(
            support() / SupportDirectory::kStatusLine / "3992c35c-5c18-425e-a89b-cb0a7c068f2e.json",
            line.dump(), at(14, ++minute));
        load();
        UsageWidget widget(WidgetSize::Wide, model, clock);
        widget.resize(230, 112);
        widget.show();
        ASSERT_EQ(widget.meters().size(), 3u);
        EXPECT_EQ(widget.meters()[2]->detailText(), row.detail);
    }
}

} // namespace
} // namespace brimlet
