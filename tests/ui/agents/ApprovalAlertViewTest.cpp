#include "ui/agents/ApprovalAlertView.h"

#include "AgentViewsTestSupport.h"

#include "platform/QtTextMeasure.h"
#include "ui/shell/BrimletStyle.h"
#include "ui/shell/Fuse.h"
#include "ui/shell/KeyButton.h"

#include <QImage>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class ApprovalAlertViewTest : public ::testing::Test, protected AgentViewsHarness
{
protected:
    ApprovalAlertViewTest()
    {
        view.resize(472, 86);
        BrimletStyle::setAccent(&view, Accent::Lime);
    }

    /// Moves the clock on and redraws, as the alert's own ticks would.
    void after(Seconds seconds)
    {
        clock.advance(seconds);
        view.refresh();
    }

    /// How much of the fuse is lit in the alert as painted now, 0...1.
    double litShareOfFuse()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect fuse = view.fuse()->geometry();

        int lit = 0;
        for (int x = fuse.left(); x <= fuse.right(); ++x) {
            // The lime accent, whatever lies behind the bar.
            const QColor pixel = image.pixelColor(x, fuse.center().y());
            lit += pixel.green() > 180 && pixel.blue() < 150 ? 1 : 0;
        }
        return double(lit) / fuse.width();
    }

    QtTextMeasure measure;
    ApprovalAlertView view{model, measure, clock};
};

TEST_F(ApprovalAlertViewTest, ShowsNothingWhenNobodyWaits)
{
    EXPECT_FALSE(view.request());
    EXPECT_FALSE(view.waitingCard());
    EXPECT_FALSE(view.allowButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.jumpButton()->isVisibleTo(&view));
}

TEST_F(ApprovalAlertViewTest, AnswersTheOldestRequestThenArmsTheNextAfresh)
{
    claudeSession("s1", "busy", clock.now() - 60s, 700);
    claudeRequest("r2", "s1", clock.now() - 1s);
    claudeRequest("r1", "s1", clock.now() - 2s);
    refreshBoth();
    ASSERT_TRUE(view.request());
    EXPECT_EQ(view.request()->requestId, "r1");
    EXPECT_EQ(view.request()->othersText, "+1 waiting");
    EXPECT_EQ(view.request()->project, "s1");
    EXPECT_FALSE(view.allowButton()->isEnabled());
    EXPECT_FALSE(view.denyButton()->isEnabled());
    EXPECT_TRUE(view.jumpButton()->isEnabled());

    // A click before the alert is armed answers nothing.
    view.allowButton()->click();
    EXPECT_FALSE(answer("answers", "r1"));

    after(0.6s);
    EXPECT_TRUE(view.allowButton()->isEnabled());
    view.allowButton()->click();
    EXPECT_EQ(answer("answers", "r1"), "allow");

    ASSERT_TRUE(view.request());
    EXPECT_EQ(view.request()->requestId, "r2");
    EXPECT_EQ(view.request()->othersText, "");
    EXPECT_FALSE(view.denyButton()->isEnabled()) << "the next request is armed afresh";
    after(0.6s);
    view.denyButton()->click();
    EXPECT_EQ(answer("answers", "r2"), "deny");
    EXPECT_FALSE(view.request());
}

TEST_F(ApprovalAlertViewTest, TheFuseShowsTheRequestsShareOfItsWaitFromTheFirstFrame)
{
    view.show();
    // Received 5 s before the island shows it: three quarters of the wait are left.
    claudeRequest("r1", "s1", clock.now() - 5s);
    refreshBoth();
    ASSERT_TRUE(view.request());
    EXPECT_NEAR(litShareOfFuse(), 0.75, 0.02);
    for (int tick = 0; tick < 20; ++tick) {
        after(0.1s);
    }
    EXPECT_NEAR(litShareOfFuse(), 0.65, 0.02);

    // The next request has waited less: its own share shows at once, not a slide from the last.
    claudeRequest("r2", "s1", clock.now() - 1s);
    refreshBoth();
    ASSERT_EQ(view.request()->requestId, "r1");
    view.allowButton()->click();
    ASSERT_EQ(view.request()->requestId, "r2");
    EXPECT_NEAR(litShareOfFuse(), 0.95, 0.02);
}

TEST_F(ApprovalAlertViewTest, AnExpiredRequestTakesNoClick)
{
    claudeRequest("r1", "s1", clock.now());
    refreshBoth();
    after(1s);
    EXPECT_TRUE(view.allowButton()->isEnabled());
    // The monitors have not dropped it yet; the alert already knows its script has given up.
    clock.advance(19.5s);
    view.allowButton()->click();
    view.jumpButton()->click();
    EXPECT_FALSE(answer("answers", "r1"));
    EXPECT_FALSE(view.allowButton()->isEnabled());
    EXPECT_FALSE(view.jumpButton()->isEnabled());
    EXPECT_EQ(view.fuse()->fraction(), 0.0);
}

TEST_F(ApprovalAlertViewTest, ATextTooLongKeepsAllowOffButDenyAndJumpWork)
{
    claudeSession("s1", "busy", clock.now() - 60s, 700);
    windows.setWindow(700, 0x500);
    claudeRequest("r1", "s1", clock.now(), std::string(200, 'x'));
    refreshBoth();
    after(2s);
    ASSERT_TRUE(view.request());
    EXPECT_TRUE(view.request()->isTooLong);
    EXPECT_FALSE(view.allowButton()->isEnabled());
    EXPECT_TRUE(view.denyButton()->isEnabled());
    EXPECT_NEAR(view.fuse()->fraction(), 0.9, 1e-9);

    view.jumpButton()->click();
    EXPECT_EQ(answer("answers", "r1"), "pass");
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x500});
}

TEST_F(ApprovalAlertViewTest, TheWaitingCardJumpsOrDismisses)
{
    claudeSession("s1", "waiting", clock.now() - 5s, 700, "permission prompt");
    claudeSession("s2", "waiting", clock.now() - 3s, 701, "permission prompt");
    windows.setWindow(700, 0x500);
    refreshBoth();
    ASSERT_TRUE(view.waitingCard());
    EXPECT_EQ(view.waitingCard()->sessionId, "s1");
    EXPECT_EQ(view.waitingCard()->othersText, "+1");
    EXPECT_TRUE(view.dismissButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.allowButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.jumpButton()->isPrimary());

    view.dismissButton()->click();
    ASSERT_TRUE(view.waitingCard());
    EXPECT_EQ(view.waitingCard()->sessionId, "s2");
    EXPECT_EQ(view.waitingCard()->othersText, "");

    windows.setWindow(701, 0x501);
    view.jumpButton()->click();
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x501});
    EXPECT_FALSE(view.waitingCard());
}

TEST_F(ApprovalAlertViewTest, PaintsTheTitleInTheUrgentColourAndTheAllowKeyInTheAccent)
{
    claudeRequest("r1", "s1", clock.now());
    refreshBoth();
    after(1s);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    bool titleSeen = false;
    for (int x = 0; x < 40 && !titleSeen; ++x) {
        for (int y = 0; y < 12 && !titleSeen; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            titleSeen = std::abs(pixel.red() - urgent.red()) < 8
                && std::abs(pixel.green() - urgent.green()) < 8
                && std::abs(pixel.blue() - urgent.blue()) < 8;
        }
    }
    EXPECT_TRUE(titleSeen);
    const QRect allow = view.allowButton()->geometry();
    EXPECT_EQ(allow.right(), view.width() - 1);
    EXPECT_EQ(allow.bottom(), view.height() - 1);
    EXPECT_EQ(image.pixelColor(allow.left() + 3, allow.top() + 3),
        BrimletStyle::accentColor(Accent::Lime));
}

} // namespace
} // namespace brimlet
