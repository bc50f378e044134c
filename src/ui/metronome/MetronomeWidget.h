#pragma once

#include "core/Signal.h"
#include "core/metronome/MetronomeFace.h"
#include "core/rack/WidgetLayout.h"

#include <QWidget>

#include <vector>

#include <optional>

namespace brimlet {

class AccentFollower;
class BrimletLabel;
class FittedText;
class HapticFeedback;
class KeyRow;
class MetronomeModel;
class PadRow;
class PlainButton;
class ScrollWheelCatcher;
class ViewTimeline;

/// The metronome's rack tile: one pad per beat with the heard beat lit, the tempo to scroll, the
/// time signature key, and start/stop (with tap, slower and faster when wide). Redrawn up to 60
/// times a second, only while the metronome plays and the tile shows.
class MetronomeWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p metronome and \p haptic must outlive the view.
    MetronomeWidget(MetronomeModel &metronome, HapticFeedback &haptic, WidgetSize size,
        QWidget *parent = nullptr);

    void redraw();

    PlainButton *signatureKey() const { return m_signature; }
    BrimletLabel *label() const { return m_label; }
    FittedText *tempo() const { return m_tempo; }
    /// The "BPM" after the tempo.
    BrimletLabel *unit() const { return m_unit; }
    ScrollWheelCatcher *catcher() const { return m_catcher; }
    PadRow *pads() const { return m_pads; }
    KeyRow *keys() const { return m_keys; }
    ViewTimeline *timeline() const { return m_timeline; }

private:
    MetronomeModel &m_metronome;
    HapticFeedback &m_haptic;
    WidgetSize m_size;
    PlainButton *m_signature;
    BrimletLabel *m_label;
    FittedText *m_tempo;
    BrimletLabel *m_unit;
    ScrollWheelCatcher *m_catcher;
    PadRow *m_pads;
    KeyRow *m_keys;
    /// The keys as last drawn: a click does what its key showed.
    std::vector<MetronomeKey> m_drawnKeys;
    ViewTimeline *m_timeline;
    std::optional<MetronomeWidgetFace> m_shown;
    AccentFollower *m_accent;
    Connection m_modelConnection;
};

} // namespace brimlet
