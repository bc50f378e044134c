/*
 * Builds the metronome's rack tile and keeps it in step with the model. The constructor lays out
 * the signature key, label, tempo readout under a scroll catcher, pads and keys in one column that
 * differs for wide and narrow sizes. It wires clicks, scroll steps and key presses back to the
 * model. Model changes and timeline ticks both call redraw. Redraw computes a face from the model
 * and the beat phase, sets the next wake for the next beat, and pushes the face to the children
 * only when it differs from the last one shown.
 */
#include "ui/metronome/MetronomeWidget.h"

#include "core/metronome/MetronomeFace.h"
#include "core/metronome/MetronomeModel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/KeyRow.h"
#include "ui/controls/PlainButton.h"
#include "ui/controls/ScrollWheelCatcher.h"
#include "ui/controls/ViewTimeline.h"
#include "ui/metronome/PadRow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <optional>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr auto kFrame = 16ms; // at most 60 frames a second

// Only the beat within the bar is taken from the phase; without a known phase the face is built
// with no beat.
MetronomeWidgetFace faceOf(
    const MetronomeModel &metronome, std::optional<BeatPhase> phase, WidgetSize size)
{
    return MetronomeFace::widget(metronome.bpm(), metronome.signature(), metronome.isRunning(),
        phase ? std::optional<int>(phase->inBar) : std::nullopt, size);
}

MetronomeWidgetFace faceOf(const MetronomeModel &metronome, WidgetSize size)
{
    return faceOf(metronome, metronome.beatPhase(), size);
}

} // namespace

MetronomeWidget::MetronomeWidget(
    MetronomeModel &metronome, HapticFeedback &haptic, WidgetSize size, QWidget *parent)
    : QWidget(parent), m_metronome(metronome), m_haptic(haptic), m_size(size),
      m_signature(new PlainButton({}, this)),
      m_label(new BrimletLabel(QStringLiteral("Metronome"), BrimletStyle::textSecondary(), this)),
      m_tempo(new FittedText(
          BrimletStyle::monospacedFont(faceOf(metronome, size).tempoSize, QFont::DemiBold),
          BrimletStyle::textPrimary(), this)),
      m_unit(new BrimletLabel(QStringLiteral("BPM"), BrimletStyle::textSecondary(), this)),
      m_catcher(new ScrollWheelCatcher(this)),
      m_pads(new PadRow(faceOf(metronome, size).padSide, this)), m_keys(new KeyRow(this)),
      m_timeline(new ViewTimeline(
          *this, kFrame, [this] { redraw(); }, Qt::PreciseTimer)),
      m_accent(new AccentFollower(
          *this, [this] { m_signature->setColor(BrimletStyle::accentColor(m_accent->accent())); }))
{
    setFixedWidth(int(widget_id::width(WidgetID::Metronome, size)));
    const bool wide = size == WidgetSize::Wide;
    if (!faceOf(m_metronome, m_size).hasLabel) {
        m_label->hide();
    }
    // As wide as its text, and while a shorter tempo rolls in, as the longer one.
    m_tempo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_signature->setToolTip(QStringLiteral("Change the time signature"));
    m_catcher->setToolTip(QStringLiteral("Scroll to change the tempo"));

    // The tempo and its unit, with the catcher over both.
    auto *readout = new QWidget(this);
    auto *readoutRow = new QHBoxLayout;
    readoutRow->setContentsMargins(0, 0, 0, 0);
    readoutRow->setSpacing(6);
    readoutRow->addWidget(m_tempo, 0, Qt::AlignBaseline);
    readoutRow->addWidget(m_unit, 0, Qt::AlignBaseline);
    // With both in cell 0,0, the catcher is stacked over the tempo row, so scrolling anywhere over
    // the readout reaches it.
    auto *readoutCell = new QGridLayout(readout);
    readoutCell->setContentsMargins(0, 0, 0, 0);
    readoutCell->addLayout(readoutRow, 0, 0);
    readoutCell->addWidget(m_catcher, 0, 0);
    readout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (wide) {
        auto *top = new QVBoxLayout;
        top->setSpacing(5);
        auto *header = new QHBoxLayout;
        header->addWidget(m_label);
        header->addStretch(1);
        header->addWidget(m_signature);
        top->addLayout(header);
        top->addWidget(readout, 0, Qt::AlignLeft);
        top->addWidget(m_pads, 0, Qt::AlignLeft);
        column->addLayout(top);
        column->addStretch(1);
        column->addSpacing(4);
        column->addWidget(m_keys);
    } else {
        column->addWidget(m_signature, 0, Qt::AlignHCenter);
        column->addStretch(1);
        column->addSpacing(4);
        auto *middle = new QVBoxLayout;
        middle->setSpacing(8);
        middle->addWidget(readout, 0, Qt::AlignHCenter);
        middle->addWidget(m_pads, 0, Qt::AlignHCenter);
        column->addLayout(middle);
        column->addStretch(1);
        column->addSpacing(4);
        column->addWidget(m_keys, 0, Qt::AlignHCenter);
        // When narrow, the keys keep their own width, centred, instead of stretching across the
        // tile.
        m_keys->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    connect(m_signature, &PlainButton::clicked, this, [this] { m_metronome.cycleSignature(); });
    m_catcher->setOnSteps([this](int steps) { m_metronome.changeTempo(steps, m_haptic); });
    m_tempo->setRoll(MetronomeFace::kTempoRoll);
    // Presses are resolved against m_drawnKeys, the keys as last drawn, so a press acts on what
    // was shown.
    m_keys->setOnPressed<MetronomeAction>(m_drawnKeys,
        [this](const MetronomeKey &key) { MetronomeFace::perform(key, m_metronome, m_haptic); });
    m_modelConnection = m_metronome.onPropertyChange.connect([this] {
        m_timeline->setAllowed(m_metronome.isRunning());
        redraw();
    });
    // Set before the first redraw: the timeline starts only if the metronome already runs. The
    // first redraw fills every child because nothing has been shown yet.
    m_timeline->setAllowed(m_metronome.isRunning());
    redraw();
}

void MetronomeWidget::redraw()
{
    const std::optional<BeatPhase> phase = m_metronome.beatPhase();
    // The pads change only when the next beat is heard: sleep until then, never longer than a
    // frame apart while the beat is not known yet.
    const Seconds wait = phase ? MetronomeFace::untilNextBeat(*phase) : Seconds(kFrame);
    // Rounded up and kept at least 1 ms, so the timer never wakes before the beat and never runs
    // with a zero interval.
    m_timeline->setInterval(
        std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(wait)));
    const MetronomeWidgetFace face = faceOf(m_metronome, phase, m_size);
    // Most frames of the timeline find nothing new to draw.
    if (m_shown && *m_shown == face) {
        return;
    }
    m_shown = face;
    m_signature->setText(QString::fromStdString(face.signature));
    // The accent follower also sets this colour when the accent changes; here it is set again for
    // each new face.
    m_signature->setColor(BrimletStyle::accentColor(m_accent->accent()));
    m_tempo->setText(QString::fromStdString(face.tempo));
    m_pads->setPads(face.pads);
    // Stored alongside the rebuilt key row so that a press maps to exactly these keys.
    m_drawnKeys = face.keys;
    m_keys->setKeys(KeyRow::keysOf(face.keys));
}

} // namespace brimlet
