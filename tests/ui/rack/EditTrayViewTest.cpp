/*
 * Tests the edit tray's spacing and accent controls. The fixture builds a RackModel and an
 * EditTrayView over one settings store, then turns automatic spacing on with a stored spacing of
 * 100 and shows the tray at its size hint. The tests click the tray's keys, scroll over its
 * spacing value and press accent swatches, then read the results back from the model, the store
 * and the tray's own text, colours and tooltips.
 */
#include "ui/rack/EditTrayView.h"

#include "../rack/RackTestSupport.h"
#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/ScrollWheelCatcher.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace rack_test;

class EditTrayViewTest : public ::testing::Test
{
protected:
    EditTrayViewTest()
    {
        SettingsKeys::registerDefaults(m_settings);
        // These values are set after m_rack and m_tray are built, because members are constructed
        // before this body runs, so the tray must pick up later changes to the store.
        m_settings.set(SettingsKeys::widgetSpacingAutomatic, true);
        m_settings.set(SettingsKeys::widgetSpacing, 100.0);
        m_tray.resize(m_tray.sizeHint());
        m_tray.show();
    }

    MemorySettingsStore m_settings;
    FakeHapticFeedback m_haptic;
    RackModel m_rack{m_settings, m_haptic};
    EditTrayView m_tray{m_rack, m_settings};
};

TEST_F(EditTrayViewTest, AutomaticSpacingShowsTheClampedStoredValueDimmed)
{
    EXPECT_TRUE(m_tray.autoKey()->isSelected());
    EXPECT_EQ(m_tray.autoKey()->toolTip(), QStringLiteral("Automatic spacing is on"));
    // The stored 100 shows clamped to 80, in the dimmer secondary text colour while spacing is
    // automatic.
    EXPECT_EQ(m_tray.spacingText(), QStringLiteral("80 PT"));
    EXPECT_EQ(m_tray.spacingColor(), BrimletStyle::textSecondary());

    click(m_tray.closerKey()); // any step leaves automatic spacing
    // One step closer from the shown 80 gives 76, so a step is 4 points and starts from the
    // clamped value, not the stored 100.
    EXPECT_EQ(m_rack.customSpacing(), 76);
    EXPECT_FALSE(m_tray.autoKey()->isSelected());
    EXPECT_EQ(m_tray.spacingText(), QStringLiteral("76 PT"));
    EXPECT_EQ(m_tray.spacingColor(), BrimletStyle::textPrimary());
    click(m_tray.furtherKey());
    click(m_tray.furtherKey());
    // Two steps further from 76: the first reaches 80, and the second stays at 80 instead of
    // passing it.
    EXPECT_EQ(m_tray.spacingText(), QStringLiteral("80 PT")); // the keys clamp, never disable
}

TEST_F(EditTrayViewTest, AutoTogglesAndTwicePressedReturns)
{
    click(m_tray.autoKey());
    // customSpacing holds a value only while spacing is not automatic, so it tests true here and
    // false after the second press.
    EXPECT_TRUE(m_rack.customSpacing());
    EXPECT_EQ(m_tray.autoKey()->toolTip(), QStringLiteral("Use automatic spacing"));
    click(m_tray.autoKey());
    EXPECT_FALSE(m_rack.customSpacing());
}

TEST_F(EditTrayViewTest, ScrollingOverTheValueStepsTheSpacing)
{
    // Three downward notches from 40 give 28, which is 40 less three 4-point steps; they also
    // switch automatic spacing off.
    m_settings.set(SettingsKeys::widgetSpacing, 40.0);
    ScrollWheelCatcher *wheel = m_tray.spacingWheel();
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent event(QPointF(5, 5), wheel->mapToGlobal(QPointF(5, 5)), QPoint(),
            QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(wheel, &event);
    }
    EXPECT_EQ(m_rack.customSpacing(), 28);
}

TEST_F(EditTrayViewTest, SwatchesStoreTheAccent)
{
    click(static_cast<QAbstractButton *>(m_tray.swatch(Accent::Amber)));
    EXPECT_EQ(m_settings.textValue(SettingsKeys::accent), "amber");
    EXPECT_EQ(m_tray.swatch(Accent::Cyan)->toolTip(), QStringLiteral("Cyan"));
    EXPECT_EQ(m_tray.swatch(Accent::Cyan)->accessibleName(), QStringLiteral("Cyan accent"));
    // Only the circle takes clicks, not the corners of its square.
    QAbstractButton *white = m_tray.swatch(Accent::White);
    // The point (1, 1) lies in the square's corner, outside the circle, so the press and release
    // leave the accent at amber.
    sendMouse(white, QEvent::MouseButtonPress, QPointF(1, 1));
    sendMouse(white, QEvent::MouseButtonRelease, QPointF(1, 1));
    EXPECT_EQ(m_settings.textValue(SettingsKeys::accent), "amber");
}

} // namespace
} // namespace brimlet
