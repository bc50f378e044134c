/*
 * Tests the sessions widget. A fixture built on the agent monitor harness writes Claude session
 * files and Codex hook events with set timestamps, refreshes both monitors, and lets an
 * AgentsModel over them feed each SessionsWidget under test. Tests check the widget's named
 * labels, its row buttons, pixels rendered from rows, and the window activations recorded after
 * clicks. A session only shows up as a row after its file is written and its monitor refreshed, so
 * every test writes first and refreshes before reading rows.
 */
#include "ui/agents/SessionsWidget.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "support/AgentMonitorHarness.h"
#include "support/QtEventLoop.h"
#include "ui/agents/SessionRowButton.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace brimlet {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class SessionsWidgetTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    // Writes one Claude session as JSON, with the status time in milliseconds since the epoch, to
    // .claude/sessions/<id>.json, giving the file the same time. It also registers the pid as a
    // child of process 1 so the session has a live process.
    void claudeSession(std::string_view id, std::string_view status, Date since, ProcessId pid)
    {
        const json file = {{"pid", pid}, {"sessionId", id}, {"cwd", "/home/ann/" + std::string(id)},
            {"status", status},
            {"statusUpdatedAt",
                std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch())
                    .count()}};
        processes.addChild(pid, 1);
        writeAt(home() / ".claude/sessions" / (std::string(id) + ".json"), file.dump(), since);
    }
    // Each call bumps m_events first, so the first event goes to ev-4242-e1x.json and the next to
    // ev-4242-e2x.json, and no event overwrites another.
    void codexEvent(std::string_view session, std::string_view event, Date time)
    {
        const json payload = {
            {"session_id", session}, {"cwd", "/home/ann/api"}, {"hook_event_name", event}};
        writeAt(support() / "codex-spool" / ("ev-4242-e" + std::to_string(++m_events) + "x.json"),
            payload.dump(), time);
    }
    /// Claude's web-shop working for 7 minutes (process 100), Codex's api for 30 seconds (4242).
    void oneSessionOfEachAgent()
    {
        // Process 4242 runs the codex binary in /home/ann/api, the same number and directory that
        // codexEvent writes into its spool names and payloads.
        processes.add(4242, {1, "/usr/local/bin/codex", "/home/ann/api"});
        claudeSession("web-shop", "busy", clock.now() - 7min, 100);
        codexEvent("api", "UserPromptSubmit", clock.now() - 30s);
        claude.refresh();
        codex.refresh();
    }
    // Gives an empty string both for a missing label and for one hidden inside the widget, so
    // tests can't tell those two cases apart.
    QString text(QWidget &widget, const char *name)
    {
        auto *label = widget.findChild<BrimletLabel *>(QString::fromLatin1(name));
        return label && label->isVisibleTo(&widget) ? label->text() : QString();
    }

    // Declared before the model, which takes both monitors and so needs them built first.
    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), {}), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), {}), services};
    AgentsModel model{claude, codex};
    int m_events = 0;
};

/// How much of a mark a row draws between its lamp and its name, measured against the colour
/// the mark is drawn in: rows of pixels it reaches, and pixels it covers more than half.
struct MarkInk {
    int height = 0;
    int solid = 0;
};

// Renders the row over black and measures columns 8 to 29 by the red channel as a share of the
// mark colour's red. A share above 0.3 widens the vertical extent and one above 0.6 counts as
// solid.
MarkInk markInk(SessionRowButton &row, const QColor &color)
{
    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    MarkInk ink;
    int top = image.height();
    int bottom = -1;
    // Past the 6-point lamp and short of the name, which starts 32 points in.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 8; x < 30; ++x) {
            const double cover = image.pixelColor(x, y).redF() / color.redF();
            if (cover > 0.3) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
            ink.solid += cover > 0.6 ? 1 : 0;
        }
    }
    // If no pixel passes 0.3, top stays at the image height and bottom at -1, so the height comes
    // out negative rather than zero. A mark spanning rows 40 to 51 gives 12.
    ink.height = bottom - top + 1;

    return ink;
}

// Each mark is measured against the colour it is drawn in. The solid test uses integer division,
// so 50 solid Codex pixels need at least 37 for Claude.
TEST_F(SessionsWidgetTest, ClaudesMarkIsDrawnAsLargeAndHeavyAsCodexs)
{
    oneSessionOfEachAgent();
    SessionsWidget widget(WidgetSize::Wide, model, clock);
    widget.resize(230, 112);
    widget.show();
    ASSERT_EQ(widget.rows().size(), 2u);
    std::map<AgentKind, MarkInk> inks;
    for (auto *row : widget.rows()) {
        ASSERT_TRUE(row->row().mark);
        const AgentKind agent = *row->row().mark;
        inks[agent] = markInk(*row,
            agent == AgentKind::Claude ? BrimletStyle::claudeOrange()
                                       : BrimletStyle::textPrimary());
    }
    const MarkInk claudeInk = inks[AgentKind::Claude];
    const MarkInk codexInk = inks[AgentKind::Codex];
    ASSERT_GT(codexInk.solid, 0);
    EXPECT_GE(claudeInk.height, codexInk.height);
    EXPECT_GE(claudeInk.solid, codexInk.solid * 3 / 4);
}

// Nothing is written, so there are no rows, and the title stays CLAUDE. The wide slot shows the
// longer note and the small slot the shorter one.
TEST_F(SessionsWidgetTest, WithoutHooksOrSessionsSaysSo)
{
    const struct {
        WidgetSize size;
        QSize slot;
        const char *note;
    } rows[] = {
        {WidgetSize::Wide, {230, 112}, "NO HOOKS \u00B7 APPROVALS OFF"},
        {WidgetSize::Small, {150, 112}, "NO HOOKS"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.note);
        SessionsWidget widget(row.size, model, clock);
        widget.resize(row.slot);
        widget.show();
        EXPECT_EQ(text(widget, "title"), QStringLiteral("CLAUDE"));
        EXPECT_EQ(text(widget, "note"), QString::fromUtf8(row.note));
        EXPECT_EQ(text(widget, "noSessions"), QStringLiteral("NO SESSIONS"));
        EXPECT_TRUE(widget.rows().empty());
    }
}

// Shows that the row acts on the session it showed at the press. The release goes to the row that
// now shows alpha, yet beta's window is the one activated.
TEST_F(SessionsWidgetTest, AClickJumpsToTheSessionThatWasUnderThePress)
{
    windows.setWindow(100, 0x1000001);
    windows.setWindow(200, 0x2000001);
    claudeSession("alpha", "busy", clock.now() - 2min, 100);
    claudeSession("beta", "idle", clock.now() - 2min, 200);
    claude.refresh();
    SessionsWidget widget(WidgetSize::Wide, model, clock);
    widget.resize(230, 112);
    widget.show();
    ASSERT_EQ(widget.rows().size(), 2u);
    SessionRowButton *second = widget.rows()[1];
    ASSERT_EQ(second->row().name, "beta");

    // Between press and release the sessions trade places: the row now shows the other one.
    const QPointF centre = QRectF(second->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, second->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(second, &press);
    // After this refresh alpha is idle and beta busy, so the two swap places and row 1 now shows
    // alpha.
    claudeSession("alpha", "idle", clock.now() - 1min, 100);
    claudeSession("beta", "busy", clock.now() - 1min, 200);
    claude.refresh();
    ASSERT_EQ(widget.rows()[1]->row().name, "alpha");
    QMouseEvent release(QEvent::MouseButtonRelease, centre, second->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.rows()[1], &release);
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x2000001});
}

// Once a Codex session is listed, the title turns to AGENTS and every row carries a mark. Labels
// round elapsed time to minutes: 7 minutes gives 7M and 30 seconds gives <1M.
TEST_F(SessionsWidgetTest, ListsSessionsAndJumpsToTheClickedOnesWindow)
{
    windows.setWindow(100, 0x1000001);
    windows.setWindow(4242, 0x3000001);
    oneSessionOfEachAgent();

    SessionsWidget widget(WidgetSize::Wide, model, clock);
    widget.resize(230, 112);
    widget.show();
    EXPECT_EQ(text(widget, "title"), QStringLiteral("AGENTS"));
    ASSERT_EQ(widget.rows().size(), 2u);
    EXPECT_FALSE(widget.findChild<QWidget *>(QStringLiteral("noSessions"))->isVisibleTo(&widget));
    std::map<std::string, std::string> labels;
    for (auto *row : widget.rows()) {
        EXPECT_TRUE(row->row().mark.has_value()) << "marks show once Codex is listed";
        EXPECT_TRUE(widget.rect().contains(QRect(row->mapTo(&widget, QPoint()), row->size())));
        labels[row->row().name] = row->row().label;
    }
    EXPECT_EQ(labels, (std::map<std::string, std::string>{{"web-shop", "7M"}, {"api", "<1M"}}));

    std::vector<WindowId> expected;
    for (auto *row : widget.rows()) {
        // Clicks go in row order, so the expected windows follow the same order, each found
        // through its session's process.
        row->click();
        expected.push_back(row->row().name == "api" ? 0x3000001 : 0x1000001);
    }
    EXPECT_EQ(windows.activations(), expected);

    // The island shows through the list, whatever the application's palette.
    QWidget island;
    // The island paints black and the widget inside it gets a white palette. The pixel near the
    // bottom right must still be black, so the widget leaves its background unpainted there.
    island.setAutoFillBackground(true);
    QPalette black = island.palette();
    black.setColor(QPalette::Window, Qt::black);
    island.setPalette(black);
    island.resize(230, 112);
    auto *inside = new SessionsWidget(WidgetSize::Wide, model, clock, &island);
    inside->resize(230, 112);
    QPalette light = inside->palette();
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Base, Qt::white);
    inside->setPalette(light);
    island.show();
    ASSERT_EQ(inside->rows().size(), 2u);
    const QImage picture = island.grab().toImage();
    EXPECT_EQ(picture.pixelColor(200, 105), QColor(Qt::black));

    // The working labels move on with the clock.
    clock.advance(60s);
    ASSERT_TRUE(waitFor([&] {
        return std::any_of(widget.rows().begin(), widget.rows().end(),
            [](auto *row) { return row->row().label == "8M"; });
    }));
}

} // namespace
} // namespace brimlet
