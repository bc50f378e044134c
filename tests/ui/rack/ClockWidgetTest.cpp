/*
 * Tests ClockWidget's locale-driven date and time text, its shrinking of a long time to fit narrow
 * widths between kTimeSize and its smallest scale, and that it ticks only while shown. The fixture
 * sets the process zone to UTC so the fake clock reads the same on every machine.
 */
#include "ui/rack/ClockWidget.h"

#include "support/FakeClock.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class ClockWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 2026-01-15 09:00 UTC, read in UTC whatever the machine's zone.
        setenv("TZ", "UTC", 1);
        // tzset makes the C library reread TZ after setenv; without it, local-time conversion
        // could keep the zone read earlier.
        tzset();
    }
    FakeClock m_clock;
};

TEST_F(ClockWidgetTest, FollowsTheLocaleForDateOrderAndTwelveHourTime)
{
    ClockWidget view(m_clock);
    const struct {
        const char *locale;
        const char *date;
        const char *time;
    } rows[] = {
        {"en_US", "THU JAN 15", "9:00\u202FAM"},
        {"en_GB", "THU 15 JAN", "09:00"},
        {"de_DE", "DO. 15 JAN.", "09:00"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.locale);
        // Setting the locale on one view in turn must update both texts each time.
        view.setLocale(QLocale(QString::fromLatin1(row.locale)));
        EXPECT_EQ(view.dateText(), QString::fromUtf8(row.date));
        // Some locale data writes a narrow space before the marker, some a plain one.
        EXPECT_EQ(view.timeText().replace(QChar(0x202F), QLatin1Char(' ')),
            QString::fromUtf8(row.time).replace(QChar(0x202F), QLatin1Char(' ')));
    }
}

TEST_F(ClockWidgetTest, ALongTwelveHourTimeShrinksInsteadOfWrapping)
{
    // 9:00 plus 3 h 59 min is 12:59 PM, the widest reading a 12-hour clock shows.
    m_clock.advance(3h + 59min); // 12:59 PM: the longest time of a 12-hour day
    ClockWidget view(m_clock);
    view.setLocale(QLocale(QStringLiteral("en_US")));
    view.resize(150, 112);
    // At 150 wide the size drops below kTimeSize but stays at or above the floor; 60 wide clamps
    // it to the floor, and 400 wide gives the full size again.
    const double size = view.timePointSize();
    EXPECT_LT(size, ClockWidget::kTimeSize);
    EXPECT_GE(size, ClockWidget::kTimeSize * ClockWidget::kSmallestTimeScale);
    view.resize(60, 112);
    EXPECT_DOUBLE_EQ(
        view.timePointSize(), ClockWidget::kTimeSize * ClockWidget::kSmallestTimeScale);
    view.resize(400, 112);
    EXPECT_DOUBLE_EQ(view.timePointSize(), ClockWidget::kTimeSize);

    // Painting at the last size still yields an image.
    EXPECT_FALSE(view.grab().isNull());
}

TEST_F(ClockWidgetTest, TicksOnlyWhileOnScreen)
{
    // The clock ticks only while shown: not before show, and not again after hide.
    ClockWidget view(m_clock);
    EXPECT_FALSE(view.isTicking());
    view.show();
    EXPECT_TRUE(view.isTicking());
    view.hide();
    EXPECT_FALSE(view.isTicking());
}

} // namespace
} // namespace brimlet
