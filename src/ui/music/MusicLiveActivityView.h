#pragma once

#include "core/Signal.h"
#include "core/music/MusicBars.h"
#include "core/music/MusicFace.h"
#include "ui/controls/FrameLoop.h"
#include "ui/music/CoverArt.h"

#include <QSizeF>
#include <QWidget>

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
    MusicFace::Levels targetLevels() const { return m_bars.targetLevels(); }
    /// Where the bars are drawn now.
    MusicFace::Levels shownLevels() const;
    /// New levels are being drawn: a track plays and the view is on screen.
    bool isDancing() const;
    /// The squares the cover and each bar take, in the view's coordinates; bars in whole pixels.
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
    void step(Seconds elapsed);
    MusicBars::Drawn drawnBars() const;

    MusicModel &m_music;
    QSizeF m_notchSize;
    CoverArt m_art;
    MusicBars m_bars;
    /// The bars as last asked to be painted: a frame that draws the same asks for nothing.
    MusicBars::Drawn m_painted{};
    FrameLoop *m_frames;
    Connection m_musicConnection;
};

} // namespace brimlet
