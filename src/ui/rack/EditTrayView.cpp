/*
 * Builds the edit tray's row of spacing controls and accent swatches, each a thin front on
 * RackModel and SettingsStore. The keys and the scroll catcher send spacing steps or the automatic
 * toggle to the rack. The small SpacingValue widget reads its text and colour back from the tray
 * on each paint. refresh runs at construction, on every rack change and on settings changes to the
 * accent or spacing keys. It updates the Auto key, repaints the value and refreshes the swatches.
 */
#include "ui/rack/EditTrayView.h"

#include "core/rack/RackModel.h"
#include "core/rack/RackTexts.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "ui/controls/AccentSwatches.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/ScrollWheelCatcher.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace brimlet {
namespace {

/// The spacing value: truncated points, dim while automatic.
class SpacingValue final : public QWidget
{
public:
    // Holds no state of its own and paints what the tray reports, so a repaint is all it needs to
    // show a new spacing.
    explicit SpacingValue(const EditTrayView &tray, QWidget *parent) : QWidget(parent), m_tray(tray)
    {
        // Fixed at the keys' height, so it lines up with them in the row.
        setFixedSize(44, int(KeyButton::kHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(BrimletStyle::monospacedFont(11, QFont::DemiBold));
        painter.setPen(m_tray.spacingColor());
        painter.drawText(rect(), Qt::AlignCenter, m_tray.spacingText());
    }

private:
    const EditTrayView &m_tray;
};

} // namespace

EditTrayView::EditTrayView(RackModel &rack, SettingsStore &settings, QWidget *parent)
    : QWidget(parent), m_rack(rack), m_settings(settings)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(6);
    row->addWidget(
        new BrimletLabel(QStringLiteral("Spacing"), BrimletStyle::textSecondary(), this));
    row->addSpacing(4);
    m_auto = new KeyButton(QStringLiteral("Auto"), this);
    connect(m_auto, &QAbstractButton::clicked, this,
        [this] { m_rack.setAutomaticSpacing(m_rack.customSpacing().has_value()); });
    row->addWidget(m_auto);
    m_closer = new KeyButton(QStringLiteral("\u2212"), this);
    m_closer->setToolTip(QStringLiteral("Closer together"));
    connect(m_closer, &QAbstractButton::clicked, this, [this] { m_rack.stepSpacing(-1); });
    row->addWidget(m_closer);
    m_value = new SpacingValue(*this, this);
    m_value->setToolTip(QStringLiteral("Space between widgets; scroll to change"));
    // A child laid over the value widget, so wheel turns over the value become signed spacing
    // steps like the keys. Its geometry is set once, which holds because SpacingValue has a fixed
    // size.
    m_wheel = new ScrollWheelCatcher(m_value);
    m_wheel->setGeometry(m_value->rect());
    m_wheel->setOnSteps([this](int steps) { m_rack.stepSpacing(steps); });
    row->addWidget(m_value);
    m_further = new KeyButton(QStringLiteral("+"), this);
    m_further->setToolTip(QStringLiteral("Further apart"));
    connect(m_further, &QAbstractButton::clicked, this, [this] { m_rack.stepSpacing(1); });
    row->addWidget(m_further);
    row->addSpacing(8 - 6);
    auto *divider = new QWidget(this);
    divider->setFixedSize(1, 18);
    divider->setAutoFillBackground(true);
    QPalette dividerColors = divider->palette();
    dividerColors.setColor(QPalette::Window, BrimletStyle::hairline());
    divider->setPalette(dividerColors);
    row->addWidget(divider);
    row->addSpacing(8 - 6);
    row->addWidget(new BrimletLabel(QStringLiteral("Accent"), BrimletStyle::textSecondary(), this));
    row->addSpacing(4);
    m_swatches = new AccentSwatches(m_settings, SwatchPlace::Island, this);
    row->addWidget(m_swatches);
    m_rackConnection = m_rack.onChange.connect([this] { refresh(); });
    // Only the accent and spacing keys trigger a refresh; other settings changes are ignored.
    m_settingsConnection = m_settings.onChange([this](const std::string &key) {
        if (key == SettingsKeys::accent || key == SettingsKeys::widgetSpacing
            || key == SettingsKeys::widgetSpacingAutomatic) {
            refresh();
        }
    });
    refresh();
}

QAbstractButton *EditTrayView::swatch(Accent accent) const
{
    // Linear search over the swatches; returns null when none has this accent.
    for (AccentSwatch *swatch : m_swatches->swatches()) {
        if (swatch->accent() == accent) {
            return swatch;
        }
    }
    return nullptr;
}

QString EditTrayView::spacingText() const
{
    // While automatic, this shows the rack's current spacing value; a custom spacing is shown as
    // set.
    return QString::fromStdString(
        RackTexts::spacingText(m_rack.customSpacing().value_or(m_rack.spacingValue())));
}

QColor EditTrayView::spacingColor() const
{
    // Dim secondary text marks automatic spacing, and primary text marks a custom one.
    return m_rack.customSpacing() ? BrimletStyle::textPrimary() : BrimletStyle::textSecondary();
}

void EditTrayView::refresh()
{
    // No custom spacing means automatic, so the Auto key is selected and its tooltip says
    // automatic spacing is on.
    const bool automatic = !m_rack.customSpacing().has_value();
    m_auto->setSelected(automatic);
    m_auto->setToolTip(automatic ? QStringLiteral("Automatic spacing is on")
                                 : QStringLiteral("Use automatic spacing"));
    m_value->update();
    m_swatches->refresh();
    update();
}

void EditTrayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(BrimletStyle::hairline(), 1));
    painter.setBrush(BrimletStyle::traySurface());
    // Inset half a point so the 1-point hairline lands on whole pixels. With the 9.5 radius, the
    // stroke's outer edge rounds at about 10 points.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
}

} // namespace brimlet
