#include "ui/agents/AgentActivityViews.h"

#include "AgentViewsTestSupport.h"

#include "core/agents/AgentSpinner.h"
#include "support/NotchedScreen.h"
#include "ui/controls/BrimletStyle.h"

#include <QImage>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr int kWing = 42;

class AgentActivityViewsTest : public ::testing::Test, protected AgentViewsHarness
{
protected:
    QImage render(QWidget &view)
    {
        view.resize(int(kNotch.width) + 2 * kWing, int(kNotch.height));
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view.render(&image);
        return image;
    }
    static int countColour(const QImage &image, int fromX, int toX, const QColor &colour)
    {
        int count = 0;
        for (int x = fromX; x < toX; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                count += image.pixelColor(x, y) == colour ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(AgentActivityViewsTest, WorkingShowsTheClaudeSpinnerWhenNothingWorks)
{
    ClaudeWorkingActivityView view(model, kNotch, clock);
    EXPECT_EQ(view.agent(), AgentKind::Claude);
    EXPECT_EQ(view.tickInterval(), 120);
    const auto frame = AgentSpinner::frame(AgentKind::Claude, clock.now());
    EXPECT_EQ(view.glyph(), QString::fromUtf8(frame.data(), qsizetype(frame.size())));

    const QImage image = render(view);
    const QColor orange = BrimletStyle::claudeOrange();
    EXPECT_GT(countColour(image, 12, kWing - 4, orange), 100) << "the mascot on the left";
    EXPECT_EQ(countColour(image, kWing, kWing + int(kNotch.width), orange), 0)
        << "nothing over the notch";
}

TEST_F(AgentActivityViewsTest, WorkingFollowsTheLongestWorkingAgentAndItsPeriod)
{
    ClaudeWorkingActivityView view(model, kNotch, clock);
    codexEvent("codex-s", "UserPromptSubmit", clock.now() - 10s);
    refreshBoth();
    EXPECT_EQ(view.agent(), AgentKind::Codex);
    EXPECT_EQ(view.tickInterval(), 100);
    const QString first = view.glyph();
    clock.advance(0.1s);
    EXPECT_NE(view.glyph(), first);
    clock.advance(0.9s);
    EXPECT_EQ(view.glyph(), first) << "a second is one whole Codex cycle";
}

TEST_F(AgentActivityViewsTest, FinishedShowsTheMarkOfTheAgentThatFinishedAndDone)
{
    ClaudeLiveActivityView view(model, kNotch);
    BrimletStyle::setAccent(&view, Accent::Cyan);
    EXPECT_EQ(view.agent(), AgentKind::Claude);

    codexEvent("codex-s", "UserPromptSubmit", clock.now() - 10s);
    codexEvent("codex-s", "Stop", clock.now() - 1s);
    refreshBoth();
    EXPECT_EQ(view.agent(), AgentKind::Codex);

    const QImage image = render(view);
    const QColor cyan = BrimletStyle::accentColor(Accent::Cyan);
    EXPECT_GT(countColour(image, kWing + int(kNotch.width), image.width(), cyan), 10)
        << "DONE in the accent on the right";
    EXPECT_EQ(countColour(image, 0, kWing, BrimletStyle::claudeOrange()), 0)
        << "no mascot for Codex";
}

} // namespace
} // namespace brimlet
