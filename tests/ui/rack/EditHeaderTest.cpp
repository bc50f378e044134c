/*
 * Tests the edit-mode header above the rack. Each test builds a fresh RackModel over a stored
 * widget layout and puts it in edit mode, then makes an EditHeader over it and shows it at 500 by
 * 32. The tests check when the header's page dots and Add key are visible, what pressing a dot,
 * Add or Done changes in the model, and that both keys are drawn at least a key's full height. A
 * last test drives PageDots alone, covering an out-of-range current page and how far from a dot a
 * press still selects it.
 */
#include "ui/rack/EditHeader.h"

#include "../rack/RackTestSupport.h"
#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/KeyButton.h"
#include "ui/rack/PageDots.h"

#include <QImage>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace rack_test;

class EditHeaderTest : public ::testing::Test
{
protected:
    EditHeaderTest() { SettingsKeys::registerDefaults(m_settings); }

    // Writes the layout under the widget layout key before building the model, because the model
    // is built from the store. Replacing m_model destroys any earlier model, so a header made over
    // the previous one must not be used after the next call. Returns the model already in edit
    // mode.
    RackModel &model(const char *layout)
    {
        m_settings.set(SettingsKeys::widgetLayout, layout);
        m_model = std::make_unique<RackModel>(m_settings, m_haptic);
        m_model->enterEditing();
        return *m_model;
    }

    MemorySettingsStore m_settings;
    FakeHapticFeedback m_haptic;
    std::unique_ptr<RackModel> m_model;
};

TEST_F(EditHeaderTest, DotsForSeveralPagesAndAddWhileSomethingIsMissing)
{
    // Each row pairs a layout with the expected visibility of the dots and of Add. Two widgets fit
    // on one page, so there are no dots, but Add shows because widgets are left out. The second
    // row spreads over several pages and still leaves the clock out. The third holds every widget
    // the library can list, so Add is hidden.
    const struct {
        const char *layout;
        bool dots;
        bool add;
    } rows[] = {
        {"clock,timer", false, true},
        {"timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake", true, true},
        {"clock,timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake", true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.layout);
        EditHeader header(model(row.layout));
        header.resize(500, 32);
        header.show();
        EXPECT_EQ(header.pageDots()->isVisible(), row.dots);
        EXPECT_EQ(header.addKey()->isVisible(), row.add);
        // Done is the primary key in every row, whatever the layout.
        EXPECT_TRUE(header.doneKey()->isPrimary());
    }
}

TEST_F(EditHeaderTest, KeysDriveTheRack)
{
    RackModel &rack = model("clock,timer:2,music:2,metronome:2,claude:2,claudeUsage,keepAwake:2");
    EditHeader header(rack);
    header.resize(500, 32);
    header.show();
    // This layout spreads over three pages, so there are three dots. A press at the third dot's
    // centre turns the model to page 2, lights that dot in the lime accent and leaves the first
    // dot unlit.
    ASSERT_EQ(header.pageDots()->count(), 3);
    sendMouse(header.pageDots(), QEvent::MouseButtonPress, header.pageDots()->dotCentre(2));
    EXPECT_EQ(rack.page(), 2);
    EXPECT_EQ(header.pageDots()->dotColor(2), BrimletStyle::accentColor(Accent::Lime));
    EXPECT_EQ(header.pageDots()->dotColor(0), BrimletStyle::unlitTick());

    click(header.addKey());
    EXPECT_TRUE(rack.isShowingLibrary());
    // Add hides as soon as the library opens; Done then leaves both the library and edit mode.
    EXPECT_FALSE(header.addKey()->isVisible()); // not while the library is open

    click(header.doneKey());
    EXPECT_FALSE(rack.isEditing());
    EXPECT_FALSE(rack.isShowingLibrary());
}

TEST_F(EditHeaderTest, AddAndDoneAreDrawnTheFullHeightOfAKey)
{
    EditHeader header(model("clock,timer"));
    header.resize(500, 32);
    header.show();
    // The header and its children are rendered onto black so that only what the keys draw is
    // lighter than the background.
    QImage picture(header.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    header.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const KeyButton *key : {header.addKey(), header.doneKey()}) {
        SCOPED_TRACE(key->text().toStdString());
        ASSERT_TRUE(key->isVisible());
        // Down a column clear of the rounded corners and of the label: every row of the key is
        // its fill (or its border, lighter still, over the fill).
        const QColor fill = key->fillColor();
        const int x = key->x() + 7;
        int rows = 0;
        for (int y = 0; y < picture.height(); ++y) {
            const QColor drawn = picture.pixelColor(x, y);
            // A row counts as filled when each channel is within 3 of the key's fill or brighter,
            // so the lighter border and slight anti-aliasing count while the black does not.
            const bool full = drawn.red() >= fill.red() - 3 && drawn.green() >= fill.green() - 3
                && drawn.blue() >= fill.blue() - 3;
            rows += full ? 1 : 0;
        }
        // At least kKeyHeight rows of the column must be filled, out of the header's 32.
        EXPECT_GE(rows, int(kKeyHeight));
    }
}

TEST(PageDotsTest, ACurrentPageOutOfRangeLightsNoDot)
{
    PageDots dots;
    // The current page 7 lies beyond the 3 pages, so every dot stays unlit and no index is lit by
    // mistake.
    dots.setPages(3, 7);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(dots.dotColor(index), BrimletStyle::unlitTick());
    }
    std::vector<int> chosen;
    dots.setOnSelect([&](int index) { chosen.push_back(index); });
    // Page 1 is now current; the press just after still reports 1, so a press on the current page
    // is not filtered out.
    dots.setPages(3, 1);
    dots.resize(dots.sizeHint());
    sendMouse(&dots, QEvent::MouseButtonPress, dots.dotCentre(1) + QPointF(5, 0)); // within 3
    sendMouse(&dots, QEvent::MouseButtonPress, dots.dotCentre(0) + QPointF(0, 5.6)); // too far
    EXPECT_EQ(chosen, std::vector<int>{1}); // the current page too is reported
    // The size hint for three dots is fixed at 31 by 11; the presses above were made after
    // resizing to it.
    EXPECT_EQ(dots.sizeHint(), QSize(31, 11));
}

} // namespace
} // namespace brimlet
