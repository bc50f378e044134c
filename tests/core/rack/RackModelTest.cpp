/*
 * Exercises RackModel against an in-memory settings store and a fake haptic device. It covers
 * layout loading and saving, page state, island width, spacing, edit mode and drag previews. The
 * model takes its layout from the settings when built but follows spacing settings as they change.
 * Every layout change is written back, while onChange and the width and editing signals fire only
 * for real changes. Tests build models through makeModel so that both signals are recorded in
 * widths and editing.
 */
#include "core/rack/RackModel.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

struct RackModelTest : testing::Test {
    // Every model made by this fixture reads the defaults registered here.
    RackModelTest() { SettingsKeys::registerDefaults(settings); }

    std::unique_ptr<RackModel> makeModel()
    {
        auto model = std::make_unique<RackModel>(settings, haptic);
        // The connections live in the fixture, so a second makeModel replaces the earlier ones.
        widthConnection =
            model->connectIslandWidthChange([this](double w) { widths.push_back(w); });
        editingConnection = model->connectEditingChange([this](bool e) { editing.push_back(e); });
        return model;
    }
    std::string storedLayout() const
    {
        return settings.textValue(SettingsKeys::widgetLayout).value_or("<none>");
    }

    MemorySettingsStore settings;
    FakeHapticFeedback haptic;
    std::vector<double> widths;
    std::vector<bool> editing;
    Connection widthConnection;
    Connection editingConnection;
};

TEST_F(RackModelTest, StartsFromTheSettingsWithoutWritingOrReporting)
{
    auto model = makeModel();
    EXPECT_EQ(model->layout(), WidgetLayout::defaultLayout());
    EXPECT_EQ(model->page(), 0);
    EXPECT_EQ(model->customSpacing(), 60);
    // 794 belongs to the default layout's first page. Page 1 reports 904 through the width signal,
    // while construction reported nothing and wrote no layout.
    EXPECT_DOUBLE_EQ(model->islandWidth(), 794);
    model->setPage(1);
    EXPECT_DOUBLE_EQ(model->islandWidth(), 904);
    EXPECT_EQ(widths, std::vector<double>{904});
    EXPECT_FALSE(settings.storedValue(SettingsKeys::widgetLayout));
}

TEST_F(RackModelTest, HonoursTheStoredLayout)
{
    settings.set(SettingsKeys::widgetLayout, "clock,meters:2");
    auto model = makeModel();
    EXPECT_EQ(model->layout().storedValue(), "clock,meters:2");
    EXPECT_FALSE(model->layout().contains(WidgetID::Music));
    // This is clock 150, wide meters 230 and one gap of 60, plus the 64 that every island width in
    // these tests adds.
    EXPECT_DOUBLE_EQ(model->islandWidth(), 150 + 230 + 60 + 64);
}

TEST_F(RackModelTest, IslandWidth)
{
    // A lone music widget at spacing 8 gives 150 + 64 = 214, with no gap. Five widgets at 80 reach
    // 1134, and spacing 81 is clamped to that same width. An empty rack is 360 with fixed spacing
    // and 520 when automatic or editing.
    const struct {
        const char *name;
        const char *layout;
        std::optional<double> spacing; // none: automatic
        bool editing;
        double width;
    } rows[] = {
        {"empty, fixed spacing", "", 60, false, 360},
        {"empty, automatic", "", std::nullopt, false, 520},
        {"empty, editing", "", 60, true, 520},
        {"one small widget, fixed", "music", 8, false, 214},
        {"automatic spacing", "timer,music,metronome:2", std::nullopt, false, 714},
        {"five at 80 fill the screen", "music,metronome,claude,claudeUsage,keepAwake", 80, false,
            1134},
        {"wider is clamped", "music,metronome,claude,claudeUsage,keepAwake", 81, false, 1134},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        settings.set(SettingsKeys::widgetLayout, row.layout);
        settings.set(SettingsKeys::widgetSpacingAutomatic, !row.spacing.has_value());
        // The stored spacing matters only for fixed rows; automatic rows keep 60.
        settings.set(SettingsKeys::widgetSpacing, row.spacing.value_or(60));
        auto model = makeModel();
        if (row.editing) {
            model->enterEditing();
        }
        EXPECT_DOUBLE_EQ(model->islandWidth(), row.width);
    }
}

TEST_F(RackModelTest, EveryLayoutChangeIsSavedAndKeepsThePageInRange)
{
    auto model = makeModel();
    model->setPage(1);
    for (const auto id : {WidgetID::Claude, WidgetID::ClaudeUsage, WidgetID::Meters}) {
        model->remove(id);
        // Page 1 still holds KeepAwake, so it stays shown.
        EXPECT_EQ(model->page(), 1);
    }
    model->remove(WidgetID::KeepAwake); // the last widget of the last page
    // Removing the last widget of page 1 empties that page, and the model falls back to page 0.
    EXPECT_EQ(model->page(), 0);
    EXPECT_EQ(storedLayout(), "timer,music,metronome:2");

    model->add(WidgetID::Music, WidgetSize::Wide); // already there: nothing changes but the save
    settings.remove(SettingsKeys::widgetLayout);
    // setLayout writes even an unchanged layout, so the removed key comes back.
    model->setLayout(model->layout());
    EXPECT_EQ(storedLayout(), "timer,music,metronome:2");

    for (const auto id : widget_id::allCases) {
        model->remove(id);
    }
    EXPECT_EQ(model->page(), 0);
    // An empty layout is stored as "", not left unset.
    EXPECT_EQ(storedLayout(), "");
    model->add(WidgetID::Clock, WidgetSize::Wide);
    EXPECT_EQ(storedLayout(), "clock");
}

TEST_F(RackModelTest, ResizingShowsThePageThatHoldsTheWidget)
{
    settings.set(SettingsKeys::widgetLayout, "timer,music,metronome,claude");
    auto model = makeModel();
    ASSERT_EQ(model->layout().pages().size(), 1u);
    model->setSize(WidgetID::Claude, WidgetSize::Wide);
    // A wide claude no longer fits on the first page, so the model shows page 1, where it went.
    EXPECT_EQ(model->page(), 1);
    EXPECT_EQ(storedLayout(), "timer,music,metronome,claude:2");
    model->setSize(WidgetID::Clock, WidgetSize::Wide); // not in the layout
    EXPECT_EQ(model->page(), 1);
}

TEST_F(RackModelTest, Spacing)
{
    // Spacing is held within 8 to 80, and one step is 4 points. The stored value is clamped before
    // stepping, so −5 becomes 8 and +1 gives 12, while 200 becomes 80 and stays there. Each step
    // also turns automatic spacing off.
    const struct {
        double stored;
        int step;
        double result;
    } rows[] = {{78, 1, 80}, {10, -1, 8}, {200, 1, 80}, {-5, 1, 12}, {60, -2, 52}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        settings.set(SettingsKeys::widgetSpacing, row.stored);
        settings.set(SettingsKeys::widgetSpacingAutomatic, true);
        auto model = makeModel();
        EXPECT_FALSE(model->customSpacing());
        model->stepSpacing(row.step);
        EXPECT_DOUBLE_EQ(settings.doubleValue(SettingsKeys::widgetSpacing), row.result);
        EXPECT_FALSE(settings.boolValue(SettingsKeys::widgetSpacingAutomatic));
        EXPECT_EQ(model->customSpacing(), row.result);
    }
    // A NaN spacing reads as the lowest value, 8.
    settings.set(SettingsKeys::widgetSpacing, std::numeric_limits<double>::quiet_NaN());
    auto model = makeModel();
    EXPECT_EQ(model->customSpacing(), 8);
    EXPECT_DOUBLE_EQ(model->spacingValue(), 8);
    model->setAutomaticSpacing(true);
    EXPECT_FALSE(model->customSpacing());
    // spacingValue keeps reporting the number while spacing is automatic; only customSpacing goes
    // empty.
    EXPECT_DOUBLE_EQ(model->spacingValue(), 8);
}

TEST_F(RackModelTest, SpacingWrittenElsewhereReachesTheWidth)
{
    settings.set(SettingsKeys::widgetLayout, "clock,meters");
    auto model = makeModel();
    // The settings window writes the spacing without telling the rack.
    settings.set(SettingsKeys::widgetSpacing, 40.0);
    EXPECT_EQ(model->customSpacing(), 40);
    settings.set(SettingsKeys::widgetSpacingAutomatic, true);
    EXPECT_FALSE(model->customSpacing());
    // Both outside writes reached the model. It reported 150 + 130 + 40 + 64 for fixed spacing and
    // 520 for automatic.
    EXPECT_EQ(widths, (std::vector<double>{150 + 130 + 40 + 64, 520}));
    model.reset();
    settings.set(SettingsKeys::widgetSpacingAutomatic, false); // a gone rack hears nothing
}

TEST_F(RackModelTest, EditModeReportsEachTransitionOnce)
{
    auto model = makeModel();
    model->exitEditing();
    // Leaving edit mode when not in it reports nothing.
    EXPECT_TRUE(editing.empty());
    model->enterEditing();
    model->enterEditing();
    EXPECT_EQ(editing, std::vector<bool>{true});
    // A repeated enterEditing reports once and triggers a single haptic alignment.
    EXPECT_EQ(haptic.alignments, 1);
    model->setShowingLibrary(true);
    model->drag(WidgetID::Music, 0);
    model->exitEditing();
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(model->isShowingLibrary());
    EXPECT_FALSE(model->draggingID());
    EXPECT_FALSE(model->previewIndex());
    // exitEditing drops the library, the drag and the preview together.
    EXPECT_EQ(model->layout(), WidgetLayout::defaultLayout()); // a drag cut short applies nothing
}

TEST_F(RackModelTest, ADragPreviewsOnThePageShownAndCommitsOnTheDrop)
{
    auto model = makeModel();
    model->setPage(1);
    model->drag(WidgetID::KeepAwake, 0);
    EXPECT_EQ(model->draggingID(), WidgetID::KeepAwake);
    // Drop indices are relative to the page shown. Index 0 on page 1 is layout index 3, after the
    // three widgets of page 0.
    EXPECT_EQ(model->previewIndex(), 3); // the first index that still lies on page 1
    EXPECT_EQ(model->layout(), WidgetLayout::defaultLayout());
    EXPECT_EQ(model->previewLayout().storedValue(),
        "timer,music,metronome:2,keepAwake,claude:2,claudeUsage,meters");
    model->drag(WidgetID::KeepAwake, -7);
    // A negative index is held at the start of the shown page.
    EXPECT_EQ(model->previewIndex(), 3);
    model->endDrag();
    EXPECT_FALSE(model->draggingID());
    // endDrag commits the preview and saves it.
    EXPECT_EQ(storedLayout(), "timer,music,metronome:2,keepAwake,claude:2,claudeUsage,meters");

    model->beginDrag(WidgetID::Timer); // a drag without a preview moves nothing
    model->endDrag();
    EXPECT_EQ(storedLayout(), "timer,music,metronome:2,keepAwake,claude:2,claudeUsage,meters");
}

TEST_F(RackModelTest, FlipsWithinThePreviewPages)
{
    auto model = makeModel();
    // Flips stay within the pages, 0 and 1 for the default layout.
    model->flipPage(-1);
    EXPECT_EQ(model->page(), 0);
    model->flipPage(1);
    model->flipPage(1);
    EXPECT_EQ(model->page(), 1);
    model->setPage(5);
    model->didOpen();
    // didOpen pulls a page past the last back to the last page.
    EXPECT_EQ(model->page(), 1);
}

TEST_F(RackModelTest, PageStepsStayWithinThePagesTheyTurn)
{
    // Two stored pages, timer,music:2,clock | metronome:2,claude:2,meters. Dragging the clock
    // onto the second page pushes the meters onto a third page of the preview.
    enum class Step { Turn, Flip };
    const struct {
        const char *name;
        int page;
        bool draggingClockOntoTheSecondPage;
        Step step;
        int by;
        int pageAfter;
    } rows[] = {
        {"a swipe back from the first page", 0, false, Step::Turn, -1, 0},
        {"a swipe on", 0, false, Step::Turn, 1, 1},
        {"a swipe on from the last page", 1, false, Step::Turn, 1, 1},
        {"a swipe back from a stored page past the last", 5, false, Step::Turn, -1, 1},
        {"an edge flip on from the last page", 1, false, Step::Flip, 1, 1},
        {"a swipe counts the stored pages during a drag", 1, true, Step::Turn, 1, 1},
        {"an edge flip counts the preview's pages", 1, true, Step::Flip, 1, 2},
        {"an edge flip back", 1, true, Step::Flip, -1, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh model on the two-page layout.
        settings.set(SettingsKeys::widgetLayout, "timer,music:2,clock,metronome:2,claude:2,meters");
        auto model = makeModel();
        ASSERT_EQ(model->layout().pages().size(), 2U);
        model->setPage(row.page);
        // setPage keeps the page as given, but shownPage caps it.
        EXPECT_EQ(model->shownPage(), std::min(row.page, 1))
            << "a page past the last shows the last";
        if (row.draggingClockOntoTheSecondPage) {
            model->drag(WidgetID::Clock, 2);
            ASSERT_EQ(model->previewLayout().pages().size(), 3U);
        }
        if (row.step == Step::Turn) {
            // turnPage counts the stored pages and clamps its result, so 5 − 1 lands on 1.
            // flipPage uses the drag preview's three pages and can reach 2.
            model->turnPage(row.by);
        } else {
            model->flipPage(row.by);
        }
        EXPECT_EQ(model->page(), row.pageAfter);
    }
}

TEST_F(RackModelTest, AnotherWritersLayoutIsOverwrittenByTheNextChange)
{
    auto model = makeModel();
    settings.set(SettingsKeys::widgetLayout, "clock");
    // A layout written by someone else is not read back, unlike spacing.
    EXPECT_EQ(model->layout(), WidgetLayout::defaultLayout());
    model->remove(WidgetID::Timer);
    // The next change saves the model's own layout over the stored "clock".
    EXPECT_EQ(storedLayout(), "music,metronome:2,claude:2,claudeUsage,meters,keepAwake");
}

TEST_F(RackModelTest, NotifiesObserversOnlyOfRealChanges)
{
    auto model = makeModel();
    int changes = 0;
    const Connection connection = model->onChange.connect([&] { ++changes; });
    model->setPage(0);
    model->setLayout(model->layout());
    settings.set(SettingsKeys::hoverDelay, 0.5); // a setting the rack does not use
    // Setting an unchanged page or layout, or writing a setting the rack does not use, raises no
    // onChange.
    EXPECT_EQ(changes, 0);
    model->setPage(1);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace brimlet
