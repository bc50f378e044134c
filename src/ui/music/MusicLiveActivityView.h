#pragma once

#include "core/Signal.h"
#include "core/music/MusicFace.h"
#include "core/shell/Spring.h"
#include "ui/controls/FrameLoop.h"
#include "ui/music/CoverArt.h"

#include <QSizeF>
#include <QWidget>

#include <array>
#include <random>

class QTimer;

namespace brimlet {

class MusicModel;

/// The closed island while music is its activity: the cover left of the notch and five level bars
/// right of it, dancing while the track plays and resting low otherwise.
class MusicLiveActivityView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kCoverSide = 18;
    static constexpr double kBarWidth = 2.5;
    static constexpr double kBarSpacing = 2;

    /// \p music must outlive the view.
    MusicLiveActivityView(MusicModel &music, QSizeF notchSize, QWidget *parent = nullptr);

    /// Where the bars are heading.
    const MusicFace::Levels &targetLevels() const { return m_targets; }
    /// Where the bars are drawn now.
    MusicFace::Levels shownLevels() const;
    /// New levels are being drawn: a track plays and the view is on screen.
    bool isDancing() const;
    /// The squares the cover and each bar take, in the view's coordinates.
    QRectF coverRect() const;
    QRectF barRect(std::size_t index) const;
    /// The box the bars move in, and all that a frame of their motion repaints.
    QRectF barsBox() const;
    double coverOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followPlaying();
    void setTargets(const MusicFace::Levels &levels);
    void step(Seconds elapsed);

    MusicModel &m_music;
    QSizeF m_notchSize;
    CoverArt m_art;
    std::array<SpringValue, MusicFace::kBarCount> m_bars;
    MusicFace::Levels m_targets = MusicFace::restingLevels();
    std::mt19937 m_random;
    bool m_dancing = false;
    QTimer *m_beat;
    FrameLoop *m_frames;
    Connection m_musicConnection;
};

} // namespace brimlet
