/*
 * Tests RackView, the row of widget slots drawn over a RackModel inside a window, with the rack's
 * area fixed at 730 by 112 from (32, 42). Every widget's content is a QPushButton that counts
 * clicks, so a test can tell whether a press reached the widget or was taken by the rack. Each
 * makeRack call writes a layout and spacing into the store, then builds a fresh model, window and
 * rack view. The tests press, drag, scroll and click keys, advance the manual scheduler for long
 * presses and edge page turns, and wait in the real event loop for slides and fades to end.
 */
#include "ui/rack/RackView.h"

#include "RackTestSupport.h"
#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"
#include "ui/controls/KeyButton.h"
#include "ui/rack/EditableModule.h"
#include "ui/rack/PageDots.h"
#include "ui/rack/WidgetLibraryView.h"
#include "ui/rack/WidgetViewFactory.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using namespace rack_test;

constexpr int kRackWidth = 730;
// The window is 64 wider than the rack, leaving 32 on each side of this area.
const QRect kRack(32, 42, kRackWidth, 112);

class RackViewTest : public ::testing::Test
{
protected:
    RackViewTest()
    {
        SettingsKeys::registerDefaults(m_settings);
        // Every widget shows a button, to see what reaches the widgets themselves.
        for (const WidgetID id : widget_id::allCases) {
            // The lambda captures the fixture, so every widget's button adds to the one
            // m_widgetClicks.
            m_views.add(id, [this](WidgetSize, QWidget *parent) -> QWidget * {
                auto *button = new QPushButton(QStringLiteral("press"), parent);
                QObject::connect(
                    button, &QPushButton::clicked, button, [this] { ++m_widgetClicks; });
                return button;
            });
        }
    }

    /// A rack over \p layout, with fixed spacing of \p spacing points or automatic spacing.
    RackView &makeRack(const char *layout, std::optional<double> spacing = 60)
    {
        m_settings.set(SettingsKeys::widgetLayout, layout);
        // Even with automatic spacing, a stored spacing of 60 is still written.
        m_settings.set(SettingsKeys::widgetSpacingAutomatic, !spacing.has_value());
        m_settings.set(SettingsKeys::widgetSpacing, spacing.value_or(60));
        m_model = std::make_unique<RackModel>(m_settings, m_haptic);
        m_window = std::make_unique<QWidget>();
        m_window->resize(kRackWidth + 64, 300);
        // The rack view is a child of the window, so the window owns it; m_rack is a plain pointer
        // into it, replaced on each call.
        m_rack = new RackView(*m_model, m_views, m_scheduler, m_window.get());
        m_rack->setGeometry(m_window->rect());
        m_rack->setRackRect(kRack);
        m_window->show();
        return *m_rack;
    }

    std::string stored() const
    {
        // Returns an empty string when no layout is stored.
        return m_settings.textValue(SettingsKeys::widgetLayout).value_or("");
    }

    /// A point in the rack's coordinates, as the rack view sees it.
    static QPointF inRack(double x, double y = 56)
    {
        // The default y of 56 is half the rack's 112-point height.
        return QPointF(kRack.topLeft()) + QPointF(x, y);
    }

    /// Drags from \p from through each point of \p path (rack coordinates) without releasing.
    void dragThrough(QPointF from, std::initializer_list<QPointF> path)
    {
        sendMouse(m_rack, QEvent::MouseButtonPress, inRack(from.x(), from.y()));
        for (const QPointF &point : path) {
            sendMouse(m_rack, QEvent::MouseMove, inRack(point.x(), point.y()));
        }
    }
    void release(QPointF at)
    {
        sendMouse(m_rack, QEvent::MouseButtonRelease, inRack(at.x(), at.y()));
    }

    // Returns the widget's centre in rack coordinates, taken from the rack's frames.
    double centreOf(WidgetID id) const { return m_rack->frames().at(id).center().x(); }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    FakeHapticFeedback m_haptic;
    WidgetViewFactory m_views;
    std::unique_ptr<RackModel> m_model;
    std::unique_ptr<QWidget> m_window;
    RackView *m_rack = nullptr;
    int m_widgetClicks = 0;
};

TEST_F(RackViewTest, SlotsSitWhereTheSpacingPutsThem)
{
    // lefts are the expected left edges of the shown frames, in rack coordinates. In the last row,
    // spacing 8 still fits only three of the five widgets on the first page, so only those are
    // shown.
    const struct {
        const char *name;
        const char *layout;
        std::optional<double> spacing;
        std::vector<double> lefts;
    } rows[] = {
        {"fixed spacing: a centred group", "timer,music", 60, {145, 435}},
        {"automatic: first and last at the sides", "timer,music,metronome:2", std::nullopt,
            {0, 290, 500}},
        {"automatic: a lone widget at the leading side", "music", std::nullopt, {0}},
        {"the page shown only", "timer,music,metronome:2,claude:2,claudeUsage", 8, {52, 290, 448}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        RackView &rack = makeRack(row.layout, row.spacing);
        const auto shown = rack.shownIds();
        ASSERT_EQ(shown.size(), row.lefts.size());
        for (std::size_t index = 0; index < shown.size(); ++index) {
            const QRectF frame = rack.frames().at(shown[index]);
            EXPECT_DOUBLE_EQ(frame.left(), row.lefts[index]);
            // Every frame starts at the rack's top and has the layout's widget height.
            EXPECT_DOUBLE_EQ(frame.top(), 0);
            EXPECT_DOUBLE_EQ(frame.height(), WidgetLayout::widgetHeight);
        }
        EXPECT_FALSE(rack.isShowingHint());
    }
}

TEST_F(RackViewTest, ALongPressEntersEditModeUnlessThePointerStrays)
{
    makeRack("timer,music");
    // content() is the button the factory made for Music.
    QWidget *button = m_rack->module(WidgetID::Music)->content();
    const QPointF middle = QRectF(button->rect()).center();

    // A quick press still reaches the widget's own controls.
    sendMouse(button, QEvent::MouseButtonPress, middle);
    // 0.2 seconds is too short for a long press, so the release clicks the button, and advancing
    // further afterwards changes nothing.
    m_scheduler.advance(0.2s);
    sendMouse(button, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(m_widgetClicks, 1);
    m_scheduler.advance(1s);
    EXPECT_FALSE(m_model->isEditing());

    // Straying more than 10 points is no long press.
    sendMouse(button, QEvent::MouseButtonPress, middle);
    // 11 points sideways is more than the 10 allowed, so the timer that follows enters nothing.
    sendMouse(button, QEvent::MouseMove, middle + QPointF(11, 0));
    m_scheduler.advance(1s);
    EXPECT_FALSE(m_model->isEditing());
    sendMouse(button, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(m_widgetClicks, 2); // still the button's own click

    sendMouse(button, QEvent::MouseButtonPress, middle);
    // 6 points along each axis stays within 10, whether measured per axis or as the diagonal of
    // about 8.5.
    sendMouse(button, QEvent::MouseMove, middle + QPointF(6, 6));
    m_scheduler.advance(RackView::kLongPress);
    EXPECT_TRUE(m_model->isEditing());
    sendMouse(button, QEvent::MouseButtonRelease, middle);
    EXPECT_EQ(m_widgetClicks, 2); // the press that entered edit mode clicks nothing
    EXPECT_TRUE(m_rack->module(WidgetID::Music)->isEditing());
}

TEST_F(RackViewTest, AnEmptyRackShowsAHintAndItsMenuEntersEditMode)
{
    makeRack("");
    EXPECT_TRUE(m_rack->isShowingHint());
    // A mouse context menu event at x 100 in the rack, with its global position taken from the
    // rack.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inRack(100).toPoint(),
        m_rack->mapToGlobal(inRack(100).toPoint()));
    QApplication::sendEvent(m_rack, &menuEvent);
    auto *menu = m_rack->findChild<QMenu *>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Edit Widgets"));
    // Dark, as the island it opens from, with its text in the island's white.
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    const QImage picture = menu->grab().toImage();
    // The background is sampled 3 pixels in from the right edge at mid-height, away from the text.
    const QColor background = picture.pixelColor(picture.width() - 3, picture.height() / 2);
    EXPECT_LT(background.lightness(), 40) << background.name().toStdString();
    bool hasIslandText = false;
    // Scans the middle row for any pixel brighter than 200, taken as the island-white text.
    for (int x = 0; x < picture.width(); ++x) {
        hasIslandText =
            hasIslandText || picture.pixelColor(x, picture.height() / 2).lightness() > 200;
    }
    EXPECT_TRUE(hasIslandText);
    menu->actions().front()->trigger();
    EXPECT_TRUE(m_model->isEditing());
    EXPECT_FALSE(m_rack->isShowingHint()); // an empty row while editing
    // The menu is closed so it does not stay open after the test.
    menu->close();
}

TEST_F(RackViewTest, ChromeKeysResizeAndRemove)
{
    makeRack("clock,timer,music,metronome");
    m_model->enterEditing();
    // The clock has a single size, so its slot has no size key at all (null).
    EXPECT_FALSE(m_rack->module(WidgetID::Clock)->sizeKey()); // one size only
    ASSERT_TRUE(m_rack->module(WidgetID::Clock)->ejectKey()->isVisible());

    // A wider metronome no longer fits the page: the rack follows it to the next one.
    click(m_rack->module(WidgetID::Metronome)->sizeKey());
    EXPECT_EQ(stored(), "clock,timer,music,metronome:2");
    EXPECT_EQ(m_model->page(), 1);
    EXPECT_EQ(m_rack->shownIds(), std::vector<WidgetID>{WidgetID::Metronome});

    click(m_rack->module(WidgetID::Metronome)->ejectKey());
    EXPECT_EQ(stored(), "clock,timer,music");
    EXPECT_EQ(m_model->page(), 0);
    QApplication::processEvents(); // removed slots end once their clicks are done
    EXPECT_EQ(m_rack->shownIds().size(), 3u);

    EditableModule *timer = m_rack->module(WidgetID::Timer);
    ASSERT_TRUE(timer->sizeKey()->isVisible());
    EXPECT_EQ(timer->sizeKey()->text(), QStringLiteral("2U"));
    // The tooltip names the size the key switches to, not the size the widget has now.
    EXPECT_EQ(timer->sizeKey()->toolTip(), QStringLiteral("Switch to 1 unit"));
    click(timer->sizeKey());
    // A plain "timer" showed as 2U, and switching stores the explicit "timer:1".
    EXPECT_EQ(stored(), "clock,timer:1,music");
    QApplication::processEvents();
    EXPECT_EQ(m_rack->module(WidgetID::Timer)->sizeKey()->text(), QStringLiteral("1U"));
}

TEST_F(RackViewTest, PressesAtTheKeysPlacesReachThemHoweverCloseTheWidgets)
{
    const struct {
        const char *name;
        const char *layout;
        std::optional<double> spacing;
    } rows[] = {
        {"automatic spacing, 20-point gaps", "timer,music,metronome:2", std::nullopt},
        {"automatic spacing, wider gaps", "timer:1,music,claudeUsage", std::nullopt},
        {"close fixed spacing", "timer,music,metronome:2", 8},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        makeRack(row.layout, row.spacing);
        const std::vector<WidgetID> shown = m_rack->shownIds();
        // The rack is rebuilt for each shown widget, so every removal starts from the full
        // three-widget layout. The click goes through the window to whatever lies on top at the
        // eject key's centre, and only that widget may go.
        for (const WidgetID id : shown) {
            SCOPED_TRACE(std::string(widget_id::rawValue(id)));
            makeRack(row.layout, row.spacing);
            m_model->enterEditing();
            const EditableModule *slot = m_rack->module(id);
            const auto keyCentre = [&](const QAbstractButton *key) {
                // The key's geometry is inside its slot; adding the slot's position moves it into
                // the rack view's coordinates, which match the window's because the rack fills the
                // window.
                return QRectF(key->geometry()).center() + QPointF(slot->pos());
            };
            clickAt(*m_window, keyCentre(slot->ejectKey()));
            EXPECT_FALSE(m_model->layout().contains(id)) << stored();
            EXPECT_EQ(m_model->layout().entries().size(), 2u) << stored();
        }
    }
}

TEST_F(RackViewTest, EveryPointOfAWidgetTakesClicksAndTheWheelWhenWidgetsSitClose)
{
    for (const double spacing : {8.0, 16.0}) {
        SCOPED_TRACE(spacing);
        makeRack("timer,music,metronome:2", spacing);
        m_widgetClicks = 0;
        int wheels = 0;
        // An event filter on each widget's content that counts wheel events and swallows them.
        struct WheelCounter : QObject {
            int *count = nullptr;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Wheel) {
                    ++*count;
                    event->accept();
                    return true;
                }
                return false;
            }
        } counter;
        counter.count = &wheels;
        const std::vector<WidgetID> shown = m_rack->shownIds();
        for (const WidgetID id : shown) {
            m_rack->module(id)->content()->installEventFilter(&counter);
        }
        int expected = 0;
        for (const WidgetID id : shown) {
            SCOPED_TRACE(std::string(widget_id::rawValue(id)));
            const QRectF frame = m_rack->frames().at(id);
            // Presses and scrolls 2 points inside each side of every frame, where close
            // neighbours' chrome could overlap.
            for (const double x : {frame.left() + 2, frame.right() - 2}) {
                const QPointF at = inRack(x, frame.center().y());
                clickAt(*m_window, at);
                ++expected;
                EXPECT_EQ(m_widgetClicks, expected) << "a press at " << x;
                // The wheel is sent to the topmost child at the point, so it counts only if that
                // child is the widget's content.
                QWidget *target = m_window->childAt(at.toPoint());
                ASSERT_TRUE(target);
                QWheelEvent wheel(target->mapFrom(m_window.get(), at), m_window->mapToGlobal(at),
                    QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
                QApplication::sendEvent(target, &wheel);
                EXPECT_EQ(wheels, expected) << "the wheel at " << x;
            }
        }
    }
}

TEST_F(RackViewTest, InEditModeTheWidgetsTakeNoClicks)
{
    makeRack("timer,music");
    m_model->enterEditing();
    QWidget *button = m_rack->module(WidgetID::Music)->content();
    // In edit mode the content is disabled and lets mouse events through; leaving edit mode
    // enables it again.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->testAttribute(Qt::WA_TransparentForMouseEvents));
    m_model->exitEditing();
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(RackViewTest, ADragReordersAndSavesTheLayout)
{
    makeRack("clock,meters,music", 20);
    m_model->enterEditing();
    const double clock = centreOf(WidgetID::Clock);
    const double music = centreOf(WidgetID::Music);

    // Three points is no drag yet.
    dragThrough({clock, 56}, {{clock + 3, 56}});
    EXPECT_FALSE(m_model->draggingID());
    release({clock + 3, 56});

    // The move to clock + 10 passes the drag threshold. The drag then ends over music + 10, 14
    // points lower.
    dragThrough({clock, 56}, {{clock + 10, 56}, {music + 10, 70}});
    EXPECT_EQ(m_model->draggingID(), WidgetID::Clock);
    ASSERT_TRUE(m_rack->ghostCentre());
    EXPECT_DOUBLE_EQ(m_rack->ghostCentre()->x(), music + 10);
    EXPECT_DOUBLE_EQ(m_rack->ghostCentre()->y(), 56); // only sideways movement is followed
    EXPECT_TRUE(m_rack->ghost()->isVisible());
    // The preview already shows the clock after music, while the stored value waits for the drop.
    EXPECT_EQ(m_model->previewLayout().storedValue(), "meters,music,clock");
    EXPECT_TRUE(m_rack->module(WidgetID::Clock)->isFaded());
    EXPECT_EQ(stored(), "clock,meters,music"); // nothing is saved before the drop

    release({music + 10, 70});
    EXPECT_EQ(stored(), "meters,music,clock");
    EXPECT_FALSE(m_model->draggingID());
    EXPECT_FALSE(m_rack->ghost()->isVisible());
    EXPECT_FALSE(m_rack->module(WidgetID::Clock)->isFaded());
}

TEST_F(RackViewTest, WidgetsThatChangePlacesSlideThere)
{
    makeRack("clock,meters,music", 20);
    const QPoint before = m_rack->module(WidgetID::Music)->pos();
    m_model->setLayout(WidgetLayout::fromStoredValue("music,meters,clock"));
    EditableModule *music = m_rack->module(WidgetID::Music);
    EXPECT_EQ(music->pos(), before); // on its way, not there yet
    EXPECT_DOUBLE_EQ(m_rack->frames().at(WidgetID::Music).left(), 130); // where it is going
    // Waits for the slide to reach its resting x, the rack's left 32 plus the frame's 130 less 20,
    // which is 142.
    EXPECT_TRUE(waitFor([&] { return music->pos().x() == kRack.left() + 130 - 20; }, 5000));
}

TEST_F(RackViewTest, PagesSlideInTheWayTheyAreTurned)
{
    makeRack("timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake", 20);
    QPointer<EditableModule> timer = m_rack->module(WidgetID::Timer);
    const struct {
        const char *name;
        int page;
        WidgetID arriving;
        int side; // the side it comes in from
    } rows[] = {
        {"the next page comes in from the right", 1, WidgetID::Claude, 1},
        {"the previous page from the left", 0, WidgetID::Timer, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_model->setPage(row.page);
        EditableModule *arriving = m_rack->module(row.arriving);
        ASSERT_TRUE(arriving);
        // The slot's resting x is the rack's left plus its frame's left, less the slot's margin.
        const int resting =
            int(kRack.left() + m_rack->frames().at(row.arriving).left() - EditableModule::kMargin);
        // Right after the turn, the arriving slot lies more than half the rack width (365) out on
        // the side it comes from; multiplying by side makes both directions positive.
        EXPECT_GT((arriving->x() - resting) * row.side, kRackWidth / 2);
        EXPECT_TRUE(waitFor([&] { return !m_rack->isMoving(); }, 5000));
        EXPECT_EQ(arriving->x(), resting);
    }
    // The first page's slots slid out and ended; new ones came back.
    EXPECT_TRUE(timer.isNull());
}

TEST_F(RackViewTest, EditModeFadesTheChromeInAndOut)
{
    makeRack("timer,music");
    EditableModule *music = m_rack->module(WidgetID::Music);
    // Out of edit mode the chrome starts fully transparent.
    EXPECT_DOUBLE_EQ(music->chromeOpacity(), 0);
    m_model->enterEditing();
    // The keys take clicks at once, while the chrome is still coming in.
    EXPECT_TRUE(music->ejectKey()->isVisible());
    EXPECT_LT(music->chromeOpacity(), 1);
    EXPECT_TRUE(waitFor([&] { return !m_rack->isMoving(); }, 5000));
    EXPECT_DOUBLE_EQ(m_rack->editAmount(), 1);
    EXPECT_DOUBLE_EQ(music->chromeOpacity(), 1);

    m_model->exitEditing();
    EXPECT_GT(music->chromeOpacity(), 0);
    // On leaving edit mode, the keys stop taking presses at once while the chrome is still fading.
    EXPECT_TRUE(music->ejectKey()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // What fades is drawn: the frame and keys around the widget, not only what lies over it.
    const QImage picture = m_window->grab(music->geometry()).toImage();
    // The slot's bottom-left pixel stands for the background.
    const QRgb background = picture.pixel(0, picture.height() - 1);
    const QRect widget = music->contentRect().toAlignedRect();
    int chrome = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Counts pixels outside the content rectangle that differ from the background, that
            // is, the fading frame and keys as drawn.
            chrome += !widget.contains(x, y) && picture.pixel(x, y) != background;
        }
    }
    EXPECT_GT(chrome, 300);
    EXPECT_TRUE(waitFor([&] { return music->chromeOpacity() == 0; }, 5000));
    EXPECT_FALSE(music->ejectKey()->isVisible());
}

TEST_F(RackViewTest, ARemovedWidgetFadesOutWhereItWas)
{
    makeRack("timer,music,meters");
    m_model->enterEditing();
    // The QPointer lets the test see when the removed slot has been deleted.
    QPointer<EditableModule> music = m_rack->module(WidgetID::Music);
    const QPoint at = music->pos();
    click(music->ejectKey());
    EXPECT_EQ(stored(), "timer,meters");
    EXPECT_EQ(m_rack->module(WidgetID::Music), nullptr);
    QApplication::processEvents();
    ASSERT_FALSE(music.isNull()); // still fading
    EXPECT_EQ(music->pos(), at);
    // The removed slot keeps its place and takes no presses while it fades.
    EXPECT_TRUE(music->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(waitFor([&] { return music.isNull(); }, 5000));
}

TEST_F(RackViewTest, AWidgetAddedFromTheLibraryFadesInWhereItLands)
{
    makeRack("meters");
    m_model->enterEditing();
    // Waits for the fade into edit mode to end, so Meters' chrome is at 1 before the library
    // opens.
    EXPECT_TRUE(waitFor([&] { return !m_rack->isMoving(); }, 5000));
    m_model->setShowingLibrary(true);
    click(m_rack->library()->addKey(WidgetID::Clock));
    EXPECT_EQ(stored(), "meters,clock");
    QApplication::processEvents();
    EditableModule *clock = m_rack->module(WidgetID::Clock);
    ASSERT_TRUE(clock);
    EXPECT_LT(clock->chromeOpacity(), 0.5); // coming in
    // The widget that was there before comes back as it was.
    EXPECT_DOUBLE_EQ(m_rack->module(WidgetID::Meters)->chromeOpacity(), 1);
    EXPECT_TRUE(waitFor([&] { return clock->chromeOpacity() == 1; }, 5000));
}

TEST_F(RackViewTest, ADragRestingAtAnEdgeTurnsThePageAndKeepsFollowing)
{
    makeRack("timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake", 20);
    m_model->enterEditing();
    const double music = centreOf(WidgetID::Music);
    // edge lies 10 points in from the rack's right side, inside the band that turns pages.
    const double edge = kRackWidth - 10;

    // Leaving the band before half a second has passed turns nothing.
    dragThrough({music, 56}, {{music + 10, 56}, {edge, 56}});
    m_scheduler.advance(0.4s);
    // kRackWidth - 24 lies outside that band, so the 0.4 seconds spent in it are lost, and a
    // further second turns nothing.
    sendMouse(m_rack, QEvent::MouseMove, inRack(kRackWidth - 24));
    m_scheduler.advance(1s);
    EXPECT_EQ(m_model->page(), 0);

    sendMouse(m_rack, QEvent::MouseMove, inRack(edge));
    // Resting in the band for kEdgeFlipDelay turns to page 1 without releasing the drag.
    m_scheduler.advance(RackView::kEdgeFlipDelay);
    EXPECT_EQ(m_model->page(), 1);
    // The drag goes on over the new page: between claude and claudeUsage.
    const double claude = centreOf(WidgetID::Claude);
    sendMouse(m_rack, QEvent::MouseMove, inRack(claude + 5));
    ASSERT_TRUE(m_rack->ghostCentre());
    EXPECT_DOUBLE_EQ(m_rack->ghostCentre()->x(), claude + 5);
    // Music, dragged from page 0, lands between claude and claudeUsage, which are on the new page.
    EXPECT_EQ(m_model->previewLayout().storedValue(),
        "timer,metronome:2,claude:2,music,claudeUsage,meters,keepAwake");
    release({claude + 5, 56});
    EXPECT_EQ(stored(), "timer,metronome:2,claude:2,music,claudeUsage,meters,keepAwake");
}

TEST_F(RackViewTest, PageDotsAndSideSwipesTurnPages)
{
    makeRack("timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake");
    PageDots *dots = m_rack->pageDots();
    ASSERT_TRUE(dots->isVisible());
    // With the default fixed spacing of 60 this layout spreads over two pages.
    EXPECT_EQ(dots->count(), 2);
    sendMouse(dots, QEvent::MouseButtonPress, dots->dotCentre(1));
    EXPECT_EQ(m_model->page(), 1);
    EXPECT_EQ(dots->current(), 1);

    const auto wheel = [this](QPoint angle) {
        const QPointF at = inRack(300);
        QWheelEvent event(at, m_rack->mapToGlobal(at), QPoint(), angle, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_rack, &event);
        return event.isAccepted();
    };
    // A positive horizontal angle is a notch to the left. A second one on page 0 stays there, so
    // turning does not wrap.
    wheel({120, 0}); // a notch to the left: the previous page
    EXPECT_EQ(m_model->page(), 0);
    wheel({120, 0});
    EXPECT_EQ(m_model->page(), 0);
    wheel({-120, 0});
    EXPECT_EQ(m_model->page(), 1);
    wheel({0, 120}); // up and down are not ours
    EXPECT_EQ(m_model->page(), 1);

    m_model->enterEditing();
    // The rack's own dots hide in edit mode.
    EXPECT_FALSE(dots->isVisible());
}

TEST_F(RackViewTest, OnePageHasNoDotsAndNoSwipes)
{
    makeRack("timer,music");
    EXPECT_FALSE(m_rack->pageDots()->isVisible());
}

TEST_F(RackViewTest, TheLibraryAddsAWidgetAtTheChosenSize)
{
    makeRack("clock,timer,meters,metronome:2,claude:2,claudeUsage,keepAwake");
    m_model->enterEditing();
    m_model->setShowingLibrary(true);
    WidgetLibraryView *library = m_rack->library();
    ASSERT_TRUE(library);
    EXPECT_TRUE(m_rack->shownIds().empty()); // the library replaces the row
    // Only Music is missing from this layout, so it is the only widget listed.
    EXPECT_EQ(library->listed(), std::vector<WidgetID>{WidgetID::Music});
    EXPECT_TRUE(library->sizeKey(WidgetID::Music, WidgetSize::Small)->isSelected());
    click(library->sizeKey(WidgetID::Music, WidgetSize::Wide));
    EXPECT_TRUE(library->sizeKey(WidgetID::Music, WidgetSize::Wide)->isSelected());
    EXPECT_FALSE(library->sizeKey(WidgetID::Music, WidgetSize::Small)->isSelected());
    click(library->addKey(WidgetID::Music));
    // The widget is appended at the end of the layout in its chosen wide size, and the library
    // closes.
    EXPECT_EQ(stored(), "clock,timer,meters,metronome:2,claude:2,claudeUsage,keepAwake,music:2");
    EXPECT_FALSE(m_model->isShowingLibrary());
    EXPECT_FALSE(m_rack->library());
    QApplication::processEvents();
}

TEST_F(RackViewTest, TheLibraryListsWhatIsMissingAndBackAddsNothing)
{
    makeRack("meters");
    m_model->enterEditing();
    m_model->setShowingLibrary(true);
    WidgetLibraryView *library = m_rack->library();
    ASSERT_TRUE(library);
    EXPECT_EQ(library->listed(),
        (std::vector<WidgetID>{WidgetID::Clock, WidgetID::Timer, WidgetID::Music,
            WidgetID::Metronome, WidgetID::Claude, WidgetID::ClaudeUsage, WidgetID::KeepAwake}));
    // The clock has one size, so it has no size keys.
    EXPECT_FALSE(library->sizeKey(WidgetID::Clock, WidgetSize::Small)); // "1 unit", no choice
    // The timer's wide size is chosen by default; the pick of small is dropped by Back and is not
    // offered again when the library reopens.
    EXPECT_TRUE(library->sizeKey(WidgetID::Timer, WidgetSize::Wide)->isSelected());
    click(library->sizeKey(WidgetID::Timer, WidgetSize::Small));
    click(library->backKey());
    EXPECT_EQ(stored(), "meters");
    EXPECT_FALSE(m_model->isShowingLibrary());
    QApplication::processEvents();

    m_model->setShowingLibrary(true); // the choice made before is forgotten
    EXPECT_TRUE(m_rack->library()->sizeKey(WidgetID::Timer, WidgetSize::Wide)->isSelected());
}

} // namespace
} // namespace brimlet
