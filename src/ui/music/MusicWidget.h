#pragma once

#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"
#include "ui/music/CoverArt.h"

#include <QWidget>

class QLabel;
class QTimer;

namespace brimlet {

class AccentFollower;
class Clock;
class ElidedLabel;
class KeyButton;
class MusicCover;
class MusicModel;
class SegmentedMeter;
class BrimletLabel;

/// The rack's music tile: the shown track's cover and title, in the wide size also its player,
/// artist, progress and time, with previous, play/pause and next keys; "Open Spotify" when
/// nothing plays.
class MusicWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p music and \p clock must outlive the widget.
    MusicWidget(WidgetSize size, MusicModel &music, const Clock &clock, QWidget *parent = nullptr);

    /// The rack slot's size for the widget's size.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildTrack();
    void buildNothingPlaying();
    QWidget *keys(QWidget *parent);
    void refresh();

    const WidgetSize m_size;
    MusicModel &m_music;
    const Clock &m_clock;
    CoverArt m_art;
    QTimer *m_timeline;
    AccentFollower *m_accent;
    Connection m_musicConnection;

    QWidget *m_trackPage = nullptr;
    QWidget *m_nothingPage = nullptr;
    MusicCover *m_cover = nullptr;
    MusicCover *m_placeholder = nullptr;
    ElidedLabel *m_title = nullptr;
    BrimletLabel *m_player = nullptr;
    ElidedLabel *m_artist = nullptr;
    SegmentedMeter *m_progress = nullptr;
    QLabel *m_time = nullptr;
    KeyButton *m_playPause = nullptr;
};

} // namespace brimlet
