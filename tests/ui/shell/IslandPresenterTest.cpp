/*
 * Tests that IslandPresenter gives the NotchView a look (width, height, two numeric fields and an
 * outline flag) for each island state, derived from the notch and the fake models. It also checks
 * that the presenter animates between looks, builds content widgets only when the state changes,
 * and takes its accent from the settings. The fixture wires a fake clock, manual scheduler,
 * in-memory settings and test models into a NotchViewModel. present() builds a presenter over that
 * model and the view. settledImage() runs the animation to rest and grabs pixels, which blackRun()
 * and islandDepth() measure.
 */
#include "ui/shell/IslandPresenter.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtTextMeasure.h"
#include "support/IslandTestModels.h"
#include "support/NotchedScreen.h"
#include "support/RegisteredSettings.h"
#include "ui/controls/BrimletStyle.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Expected sizes below are written as offsets from these notch dimensions.
constexpr double kNotchWidth = kNotch.width;
constexpr double kNotchHeight = kNotch.height;
// The centre column, kViewWidth / 2 = 567, is where both pixel helpers start measuring.
constexpr int kViewWidth = 1134;

/// Width of the black run through the middle of row \p y.
int blackRun(const QImage &image, int y)
{
    // Returns 0 when the centre pixel is not exactly black, for example a transparent row below
    // the island.
    const int centre = image.width() / 2;
    if (image.pixelColor(centre, y) != QColor(Qt::black)) {
        return 0;
    }
    int left = centre;
    int right = centre;
    // Each side extends while pixels stay opaque with red under 40, so dark edge pixels that are
    // not pure black still count. The run is inclusive: left 10 and right 19 give 10.
    while (left > 0 && image.pixelColor(left - 1, y).alpha() == 255
        && image.pixelColor(left - 1, y).red() < 40) {
        --left;
    }
    while (right < image.width() - 1 && image.pixelColor(right + 1, y).alpha() == 255
        && image.pixelColor(right + 1, y).red() < 40) {
        ++right;
    }
    return right - left + 1;
}

/// Height of the island's column at the centre: rows whose centre pixel is opaque.
int islandDepth(const QImage &image)
{
    int y = 0;
    // Counts rows from the top down to the first non-opaque centre pixel, so it assumes the island
    // starts at row 0. A closed island gives kNotchHeight.
    while (y < image.height() && image.pixelColor(image.width() / 2, y).alpha() == 255) {
        ++y;
    }
    return y;
}

class IslandPresenterTest : public ::testing::Test
{
protected:
    IslandPresenterTest()
    {
        m_view.resize(kViewWidth, 300);
        m_models.music.startObservingSpotify();
    }

    // With the default empty contents no state has a content widget. The presenter is given
    // m_model and m_view, so the fixture must outlive it.
    std::unique_ptr<IslandPresenter> present(IslandContents contents = {})
    {
        return std::make_unique<IslandPresenter>(m_model, m_view, std::move(contents));
    }

    QImage settledImage(IslandPresenter &presenter)
    {
        presenter.refresh();
        // Steps at 60 frames per second for at most 300 frames (5 seconds), stopping as soon as
        // the view is at rest. A longer animation would be grabbed mid-way.
        for (int frame = 0; frame < 300 && m_view.isAnimating(); ++frame) {
            m_view.advanceForTesting(Seconds(1.0 / 60));
        }
        // Converting to ARGB32 gives the helpers a fixed format for reading alpha and red.
        return m_view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Members are initialised in declaration order, and the later ones take the earlier ones as
    // arguments: the scheduler takes the clock, the models take the clock, scheduler and settings,
    // and the view model takes most of them. Reordering these lines would hand over unconstructed
    // objects.
    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    QtTextMeasure m_measure;
    IslandTestModels m_models{m_clock, m_scheduler, registered(m_settings)};
    FakeShellRack &m_rack = m_models.rack;
    FakeShellAgents &m_agents = m_models.agents;
    NotchGeometry m_geometry{kNotchedScreen};
    NotchViewModel m_model{m_geometry, m_models.models(), m_settings, m_measure, m_clock};
    NotchView m_view;
};

TEST_F(IslandPresenterTest, ClosedIslandIsTwelveWiderThanTheNotchWithoutOutline)
{
    const auto presenter = present();
    EXPECT_EQ(islandLook(IslandState::Closed, m_model),
        (IslandLook{kNotchWidth + 12, kNotchHeight, 6, 8, false}));
    // Checked before any frame is advanced, so the closed look must be applied immediately.
    EXPECT_EQ(m_view.shownLook().width, kNotchWidth + 12); // placed at once, not animated in
    const QImage image = settledImage(*presenter);
    EXPECT_EQ(islandDepth(image), kNotchHeight);
    // Below the flares the body is exactly the notch; the flares reach out to the full width.
    EXPECT_EQ(blackRun(image, 16), kNotchWidth);
    // The top row is more than 2 and at most 12 wider than the notch, since the flares add at most
    // the 12 of the closed width.
    EXPECT_GT(blackRun(image, 0), kNotchWidth + 2);
    EXPECT_LE(blackRun(image, 0), kNotchWidth + 12);
    // Three rows below the island the centre pixel is fully transparent.
    EXPECT_EQ(image.pixelColor(kViewWidth / 2, int(kNotchHeight) + 3).alpha(), 0); // no shadow
}

TEST_F(IslandPresenterTest, SizesEachStateFromTheNotchAndTheModels)
{
    const auto presenter = present();
    const Size alert = m_model.alertSize();
    const double metronomeWing = m_model.metrics().metronomeWing();
    m_models.playMusic();
    ASSERT_EQ(m_model.state(), IslandState::MusicActivity);
    // Music adds 74 to the notch width, 37 on each side.
    EXPECT_EQ(islandLook(IslandState::MusicActivity, m_model).width, kNotchWidth + 74);
    m_models.metronome.start();
    ASSERT_EQ(m_model.state(), IslandState::MetronomeActivity);
    // The metronome adds its wing on both sides of the notch.
    EXPECT_EQ(
        islandLook(IslandState::MetronomeActivity, m_model).width, kNotchWidth + 2 * metronomeWing);
    m_models.metronome.stop();

    // An approval alert with a held request is 520 wide and 104 deeper than the notch, whatever
    // the default alert size; sessions waiting without a request take the default size.
    m_agents.waiting = {{"s1", m_clock.now()}};
    EXPECT_EQ(islandLook(IslandState::ClaudeAlert, m_model),
        (IslandLook{alert.width, alert.height, 10, 14, true}));
    m_agents.pendingRequests = 1;
    EXPECT_EQ(islandLook(IslandState::ClaudeAlert, m_model),
        (IslandLook{520, kNotchHeight + 104, 10, 14, true}));

    // The expanded width is the rack's width, not a value taken from the notch.
    m_rack.width = 700;
    const IslandLook open = islandLook(IslandState::Expanded, m_model);
    EXPECT_EQ(open, (IslandLook{700, m_model.expandedSize().height, 12, 16, true}));
    m_rack.editing = true;
    // The edit tray adds exactly 44 to the expanded height.
    EXPECT_EQ(islandLook(IslandState::Expanded, m_model).height, open.height + 44);
}

TEST_F(IslandPresenterTest, DropsIntoTheApprovalAlertWithOutlineAndShadow)
{
    const auto presenter = present();
    m_agents.ask("s1", m_clock.now());
    m_model.setClock(m_clock.now() + 1s); // the controller stores the time after every change
    EXPECT_EQ(presenter->shownState(), IslandState::ClaudeAlert);
    EXPECT_TRUE(m_view.isAnimating());
    const QImage image = settledImage(*presenter);
    // Row 60 is 500 wide: the 520 alert less 10 on each side, the third look field.
    EXPECT_EQ(blackRun(image, 60), 520 - 2 * 10);
    EXPECT_EQ(islandDepth(image), kNotchHeight + 104);
    // Unlike the closed island, the alert leaves non-transparent pixels 3 rows below its bottom
    // edge.
    EXPECT_GT(image.pixelColor(kViewWidth / 2, int(kNotchHeight + 104 + 3)).alpha(), 0); // shadow
}

TEST_F(IslandPresenterTest, OpenIslandGrowsForTheEditTrayAndFollowsTheRackWidth)
{
    const auto presenter = present();
    m_model.setExpanded(true);
    QImage image = settledImage(*presenter);
    const int depth = islandDepth(image);
    EXPECT_EQ(depth, m_model.expandedSize().height);
    m_rack.setEditing(true);
    image = settledImage(*presenter);
    EXPECT_EQ(islandDepth(image), depth + 44);
    m_rack.setWidth(800);
    EXPECT_TRUE(m_view.isAnimating());
    image = settledImage(*presenter);
    // 800 less 12 on each side gives 776.
    EXPECT_EQ(blackRun(image, 80), 800 - 2 * 12);
}

TEST_F(IslandPresenterTest, ContentFollowsTheStateWithItsTransition)
{
    IslandContents contents;
    int built = 0;
    // Factories are indexed by the state cast to size_t. The counter shows how many widgets were
    // built.
    contents[static_cast<std::size_t>(IslandState::MusicActivity)] = [&](const NotchViewModel &) {
        ++built;
        return new QLabel(QStringLiteral("track"));
    };
    const auto presenter = present(contents);
    // The closed state has no factory, so the view starts with no content.
    EXPECT_EQ(m_view.content(), nullptr);
    m_models.playMusic();
    m_model.setClock(m_clock.now() + 1s);
    ASSERT_NE(m_view.content(), nullptr);
    QPointer<QWidget> music = m_view.content();
    // The content is laid out to the music look's width.
    EXPECT_EQ(music->geometry().width(), int(kNotchWidth + 74));
    m_model.setClock(m_clock.now() + 2s); // same state: the content stays
    EXPECT_EQ(built, 1);

    // Long after a pause the music activity gives way to the closed island.
    m_models.pauseMusic();
    // The scheduler is advanced 30 seconds, then the clock is set again so the model re-evaluates
    // the paused music.
    m_scheduler.advance(30s);
    m_model.setClock(m_clock.now() + 3s);
    EXPECT_EQ(presenter->shownState(), IslandState::Closed);
    EXPECT_FALSE(music.isNull()); // fading out while the island springs back
    settledImage(*presenter);
    // The QPointer becomes null once the faded-out widget is deleted.
    EXPECT_TRUE(music.isNull());
    EXPECT_EQ(m_view.shownLook().width, kNotchWidth + 12);
}

// The factory captures built by reference, so the caller's int must outlive the returned contents.
IslandContents labelled(IslandState state, int &built)
{
    IslandContents contents;
    contents[static_cast<std::size_t>(state)] = [&built](const NotchViewModel &) {
        ++built;
        return new QLabel(QStringLiteral("content"));
    };
    return contents;
}

TEST_F(IslandPresenterTest, ContentMovesWithTheIslandWhileTheStateStays)
{
    int built = 0;
    // Expanding before the presenter exists makes the presenter build the content at construction.
    m_model.setExpanded(true);
    const auto presenter = present(labelled(IslandState::Expanded, built));
    QPointer<QWidget> rack = m_view.content();
    ASSERT_NE(rack, nullptr);
    const QRect open = rack->geometry();
    EXPECT_EQ(open.height(), int(m_model.expandedSize().height));
    settledImage(*presenter); // the rack has slid in

    struct Step {
        const char *what;
        std::function<void()> change;
        QSize size;
    };
    // Expanded height plus the 44 of the edit tray.
    const double tall = m_model.expandedSize().height + 44;
    const std::vector<Step> steps{
        {"edit tray", [&] { m_rack.setEditing(true); }, QSize(open.width(), int(tall))},
        {"wider rack", [&] { m_rack.setWidth(800); }, QSize(800, int(tall))},
        {"tray gone", [&] { m_rack.setEditing(false); }, QSize(800, open.height())},
        {"narrower rack", [&] { m_rack.setWidth(600); }, QSize(600, open.height())},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_EQ(m_view.content(), rack.data()); // the same view, not a new one
        // In every frame the content's sides and bottom are the island's: laid out to the
        // island's size, it is neither cut by the outline nor left short of it while the island
        // springs.
        int frames = 0;
        int springing = 0;
        int worst = 0;
        do {
            const QRect island = m_view.islandRect().toRect();
            const QRect content = rack->geometry();
            // Tracks the largest mismatch of the left, right and bottom edges; the top edge is not
            // compared.
            worst = std::max({worst, std::abs(content.left() - island.left()),
                std::abs(content.left() + content.width() - island.left() - island.width()),
                std::abs(content.top() + content.height() - island.top() - island.height())});
            // Counts the frames in which the island had not yet reached the step's final size.
            if (island.size() != step.size) {
                ++springing;
            }
            m_view.advanceForTesting(Seconds(1.0 / 60));
        } while (m_view.isAnimating() && ++frames < 300);
        EXPECT_LE(worst, 1);
        EXPECT_GE(springing, 5); // the frames looked at were under way
        EXPECT_EQ(rack->geometry().size(), step.size);
        // For the 600 wide step the left edge is (1134 - 600) / 2 = 267.
        EXPECT_EQ(rack->geometry().left(), (kViewWidth - step.size.width()) / 2); // centred
    }
    EXPECT_EQ(built, 1);
}

TEST_F(IslandPresenterTest, WaitingCardGrowsIntoTheRequestWithTheSameContent)
{
    int built = 0;
    const auto presenter = present(labelled(IslandState::ClaudeAlert, built));
    m_agents.waiting = {{"s1", m_clock.now()}};
    m_model.setClock(m_clock.now() + 1s);
    ASSERT_EQ(presenter->shownState(), IslandState::ClaudeAlert);
    QPointer<QWidget> card = m_view.content();
    ASSERT_NE(card, nullptr);
    const QRect waiting = card->geometry();

    m_agents.pendingRequests = 1;
    m_model.setClock(m_clock.now() + 2s);
    EXPECT_EQ(m_view.content(), card.data());
    EXPECT_EQ(built, 1);
    // The card grows with the island, and ends inside the 520 x 104 below the notch, inset as
    // alerts are.
    EXPECT_EQ(card->geometry().size(), waiting.size());
    settledImage(*presenter);
    // 520 less 24 per side gives 472. 104 less 6 above and 12 below gives 86.
    EXPECT_EQ(card->geometry().size(), QSize(520 - 2 * 24, 104 - 6 - 12));
    // x is (1134 - 520) / 2 + 24 = 331, and y is 6 below the notch.
    EXPECT_EQ(card->geometry().topLeft(), QPoint((kViewWidth - 520) / 2 + 24, kNotchHeight + 6));
}

TEST_F(IslandPresenterTest, AccentComesFromTheSettingAndFollowsIt)
{
    m_settings.set(SettingsKeys::accent, "cyan");
    const auto presenter = present();
    // The accent is applied when the presenter is built. The later changes take effect without a
    // refresh call.
    EXPECT_EQ(BrimletStyle::accentOf(&m_view), Accent::Cyan);
    // Matching is case-sensitive, and an unknown name falls back to Lime.
    m_settings.set(SettingsKeys::accent, "Amber"); // not an accent: back to the default
    EXPECT_EQ(BrimletStyle::accentOf(&m_view), Accent::Lime);
    m_settings.set(SettingsKeys::accent, "amber");
    EXPECT_EQ(BrimletStyle::accentOf(&m_view), Accent::Amber);
}

} // namespace
} // namespace brimlet
