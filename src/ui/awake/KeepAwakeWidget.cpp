/*
 * Builds the keep-awake rack tile: a header with the title and an Agents key, a large status with
 * a scroll-wheel catcher over it, a detail line and a key row. redraw turns the model's readings
 * into a KeepAwakeWidgetFace and applies it only when the face or the accent differs from what was
 * last drawn; it runs every second, on state changes and on accent changes. Key presses act on the
 * keys as last drawn, scrolling moves a hold only while time remains, and the Agents key flips
 * whileClaudeWorks.
 */
#include "ui/awake/KeepAwakeWidget.h"

#include "core/awake/KeepAwakeFace.h"
#include "core/awake/KeepAwakeModel.h"
#include "core/shell/TextRoll.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/PlainButton.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/controls/ShortTime.h"
#include "ui/controls/Symbols.h"
#include "ui/controls/ViewTimeline.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

/// A time of day in the short format of the user's locale.
std::string localTimeOfDay(Date date)
{
    // The date is cut to whole milliseconds; QDateTime then reads it in local time for the short
    // format.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return shortTimeOfDay(QDateTime::fromMSecsSinceEpoch(milliseconds).time()).toStdString();
}

QColor toneColor(TextTone tone, Accent accent)
{
    // Tones map to fixed style colours, only Accent depending on the island's accent.
    switch (tone) {
    case TextTone::Primary:
        return BrimletStyle::textPrimary();
    case TextTone::Secondary:
        return BrimletStyle::textSecondary();
    case TextTone::Accent:
        return BrimletStyle::accentColor(accent);
    }
    // Reached only by a tone value outside the three cases.
    return BrimletStyle::textPrimary();
}

} // namespace

KeepAwakeWidget::KeepAwakeWidget(
    KeepAwakeModel &keepAwake, HapticFeedback &haptic, WidgetSize size, QWidget *parent)
    : QWidget(parent), m_keepAwake(keepAwake), m_haptic(haptic), m_size(size),
      m_title(new BrimletLabel({}, BrimletStyle::textSecondary(), this)),
      m_agents(new PlainButton(QStringLiteral("Agents"), this)),
      m_status(new FittedText(
          BrimletStyle::monospacedFont(26, QFont::DemiBold), BrimletStyle::textSecondary(), this)),
      m_catcher(new ScrollWheelCatcher(this)),
      m_detail(new BrimletLabel({}, BrimletStyle::textSecondary(), this)), m_keys(new KeyRow(this)),
      m_timeline(new ViewTimeline(*this, 1s, [this] { redraw(); })),
      m_accent(new AccentFollower(*this, [this] { redraw(); }))
{
    // Only the width is fixed, from the widget table for this size; the height is left to the
    // layout.
    setFixedWidth(int(widget_id::width(WidgetID::KeepAwake, size)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addStretch(1);
    header->addSpacing(4);
    header->addWidget(m_agents);
    column->addLayout(header);
    // The catcher lies over the status, in the same cell.
    auto *statusCell = new QGridLayout;
    // Both widgets go into cell 0,0, the catcher added second so it lies above the status.
    statusCell->setContentsMargins(0, 0, 0, 0);
    statusCell->addWidget(m_status, 0, 0);
    statusCell->addWidget(m_catcher, 0, 0);
    column->addLayout(statusCell);
    column->addWidget(m_detail);
    column->addStretch(1);
    column->addSpacing(4);
    column->addWidget(m_keys);

    // The flag is read at click time, so each click flips whatever the model holds then.
    connect(m_agents, &PlainButton::clicked, this,
        [this] { m_keepAwake.setWhileClaudeWorks(!m_keepAwake.state().whileClaudeWorks); });
    m_catcher->setOnSteps([this](int steps) {
        // Scrolling over "Off" or "On" does nothing; the catcher is only there for a timed hold.
        if (m_keepAwake.remaining()) {
            m_keepAwake.step(steps, m_haptic);
        }
    });
    // A changed status rolls upward with the style's motion.
    m_status->setRoll(TextRoll{RollDirection::Up, BrimletStyle::motion});
    // The handler gets a key from m_drawnKeys, which redraw fills from the same face as the drawn
    // keys.
    m_keys->setOnPressed<KeepAwakeAction>(m_drawnKeys,
        [this](const KeepAwakeKey &key) { KeepAwakeFace::perform(key, m_keepAwake, m_haptic); });
    m_modelConnection = m_keepAwake.onStateChange.connect([this] { redraw(); });
    redraw();
}

void KeepAwakeWidget::redraw()
{
    const KeepAwakeWidgetFace face =
        KeepAwakeFace::widget(KeepAwakeReadings::of(m_keepAwake), m_size, localTimeOfDay);
    const Accent accent = m_accent->accent();
    // Most ticks of the timeline find nothing new to draw.
    if (m_shown == face && accent == m_shownAccent) {
        return;
    }
    // Stored before the widgets are updated, so the next tick compares against this face.
    m_shown = face;
    m_shownAccent = accent;
    m_title->setCaption(QString::fromStdString(face.title));
    // The Agents key shows the accent while staying awake for agents is on.
    m_agents->setColor(
        face.isAgentsKeyOn ? BrimletStyle::accentColor(accent) : BrimletStyle::textSecondary());
    m_agents->setToolTip(QString::fromStdString(face.agentsHelp));

    const double size = face.statusSize;
    if (face.isStatusInfinity) {
        // Infinity is drawn as a glyph at 80% of the status size, with its height fixed at 1.2
        // times that size rounded up: a 26 status gives a 20.8 glyph in a 32-high box.
        QFont symbol = Symbols::font(size * 0.8);
        symbol.setWeight(QFont::DemiBold);
        m_status->setFont(symbol);
        m_status->setText(Symbols::glyph("infinity"));
        m_status->setFixedHeight(int(std::ceil(size * 1.2)));
    } else {
        m_status->setFont(BrimletStyle::monospacedFont(size, QFont::DemiBold));
        m_status->setText(QString::fromStdString(face.status).toUpper());
        // Text keeps the height its font asks for, so a change between glyph and text resets it.
        m_status->setFixedHeight(m_status->sizeHint().height());
    }
    m_status->setColor(toneColor(face.statusTone, accent));
    // The catcher shows only when the face says the status can scroll; hidden, it takes no wheel
    // events.
    m_catcher->setVisible(face.isStatusScrollable);
    m_catcher->setToolTip(QString::fromStdString(face.statusHelp));
    m_detail->setCaption(QString::fromStdString(face.detail));

    // Updated before setKeys, so a press on the new keys resolves against the face they came from.
    m_drawnKeys = face.keys;
    m_keys->setKeys(KeyRow::keysOf(face.keys), face.endsWithGap);
}

} // namespace brimlet
