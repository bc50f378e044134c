/*
 * Draws the closed island's music activity: the cover in the left wing and a row of level bars in
 * the right wing, with the notch width between them. The model's onStateChange and show/hide
 * events feed followPlaying, which tells MusicBars to play or rest and starts a FrameLoop that
 * calls step. Each step asks MusicBars how many frames pass before the drawn pixels change, skips
 * that many, and stops the loop once nothing visible would move. Repaints from step cover only
 * barsBox, so the cover is painted only on full updates.
 */
#include "ui/music/MusicLiveActivityView.h"

#include "core/music/MusicModel.h"
#include "core/shell/LiveActivityMetrics.h"
#include "ui/controls/BrimletStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <random>

namespace brimlet {
namespace {

constexpr double kOuterInset = 12;
constexpr double kInnerInset = 4;
constexpr double kBarRadius = 1;
// Bars a few points tall, retargeted every 0.18 s, move smoothly enough at 30 frames a second.
constexpr std::chrono::milliseconds kFrameInterval{33};

} // namespace

MusicLiveActivityView::MusicLiveActivityView(MusicModel &music, QSizeF notchSize, QWidget *parent)
    : QWidget(parent), m_music(music), m_notchSize(notchSize),
      m_bars(BrimletStyle::motion, std::random_device{}()),
      m_frames(new FrameLoop(
          kFrameInterval, [this](Seconds elapsed) { step(elapsed); }, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
    // Seeds the last-painted bars, so a step repaints only when its bars differ from these.
    m_painted = drawnBars();
    // Each model change re-checks playing and repaints the whole view, since the cover and its
    // opacity may change too.
    m_musicConnection = m_music.onStateChange.connect([this] {
        followPlaying();
        update();
    });
}

QSize MusicLiveActivityView::sizeHint() const
{
    // The view spans the notch plus one music wing on each side. For example, a 180-point notch
    // gives 180 plus two wing widths.
    return QSizeF(m_notchSize.width() + 2 * LiveActivityMetrics::kMusicWing, m_notchSize.height())
        .toSize();
}

MusicFace::Levels MusicLiveActivityView::shownLevels() const
{
    return m_bars.shownLevels();
}

bool MusicLiveActivityView::isDancing() const
{
    return m_bars.isPlaying();
}

double MusicLiveActivityView::coverOpacity() const
{
    return MusicFace::activityCoverOpacity(m_music.track());
}

QRectF MusicLiveActivityView::coverRect() const
{
    // Centred in the left wing after its insets.
    const QRectF space(
        kOuterInset, 0, LiveActivityMetrics::kMusicWing - kOuterInset - kInnerInset, height());
    QRectF cover(0, 0, kCoverSide, kCoverSide);
    cover.moveCenter(space.center());
    return cover;
}

QRectF MusicLiveActivityView::barRect(std::size_t index) const
{
    // The wings sit at the ends of whatever width the island gives, the notch between them.
    const double wingStart = width() - LiveActivityMetrics::kMusicWing;
    // Mirrors coverRect: the right wing's space starts one inner inset past the notch and stops
    // one outer inset short of the edge.
    const QRectF space(wingStart + kInnerInset, 0,
        LiveActivityMetrics::kMusicWing - kInnerInset - kOuterInset, height());
    // The row holds kBarCount bars with one gap fewer than bars and is centred in that space. Each
    // index steps right by one bar width plus one gap.
    const double rowWidth =
        MusicFace::kBarCount * kBarWidth + (MusicFace::kBarCount - 1) * kBarSpacing;
    const double left = space.center().x() - rowWidth / 2 + index * (kBarWidth + kBarSpacing);
    // Only the horizontal placement is computed here; the top and height come from MusicBars'
    // extents for the current height and pixel ratio.
    const MusicBars::Extent extent = drawnBars()[index];
    return {left, extent.top, kBarWidth, extent.height};
}

MusicBars::Drawn MusicLiveActivityView::drawnBars() const
{
    // Passes half the view's height and the device pixel ratio, so MusicBars can place the bars in
    // whole pixels.
    return m_bars.drawn(height() / 2.0, devicePixelRatioF());
}

void MusicLiveActivityView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing may start the dance, because followPlaying never dances while hidden.
    followPlaying();
}

void MusicLiveActivityView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen nothing runs; showing again starts over from the model's state.
    m_bars.rest();
    m_frames->stop();
}

void MusicLiveActivityView::followPlaying()
{
    // Dancing needs both a playing track and a visible view.
    const bool dancing = isVisible() && MusicFace::isPlaying(m_music.track());
    const bool changed = dancing != m_bars.isPlaying();
    if (changed) {
        if (dancing) {
            m_bars.play();
        } else {
            m_bars.rest();
        }
    }
    // The loop runs whenever the bars still move, not only while dancing, so a switch to resting
    // is animated too.
    if (isVisible() && m_bars.isMoving()) {
        m_frames->start();
        if (changed) {
            // New levels make the frames planned for the old ones wrong.
            m_frames->skipFrames(0);
        }
    }
}

void MusicLiveActivityView::step(Seconds elapsed)
{
    m_bars.advance(elapsed);
    const double ratio = devicePixelRatioF();
    // Asks how many frame intervals pass before the bars' drawn pixels change at this height and
    // ratio.
    const int frames =
        m_bars.framesUntilChange(Seconds(m_frames->interval()), height() / 2.0, ratio);
    if (frames == 0) {
        // What motion is left would draw the same pixels.
        m_bars.settle();
        m_frames->stop();
    } else {
        // Skips the frames that would draw nothing new. For example, 3 frames until a change means
        // skipping 2 and waking on the third.
        m_frames->skipFrames(frames - 1);
    }
    const MusicBars::Drawn drawn = drawnBars();
    // Comparing drawn extents rather than levels avoids a repaint when sub-pixel motion rounds to
    // the same pixels.
    if (drawn != m_painted) {
        m_painted = drawn;
        // Only the bars move: the cover beside them is not drawn again.
        update(barsBox().toAlignedRect());
    }
}

QRectF MusicLiveActivityView::barsBox() const
{
    const QRectF first = barRect(0);
    const QRectF last = barRect(MusicFace::kBarCount - 1);
    // The full bar box, centred vertically and padded by one point on every side, so antialiased
    // edges are repainted too.
    return QRectF(first.left() - 1, (height() - MusicBars::kBoxHeight) / 2 - 1,
        last.right() - first.left() + 2, MusicBars::kBoxHeight + 2);
}

void MusicLiveActivityView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = BrimletStyle::accentColor(BrimletStyle::accentOf(this));
    // A partial update from step misses the cover, so the artwork lookup and cover drawing are
    // skipped then.
    if (event->rect().intersects(coverRect().toAlignedRect())) {
        drawCover(painter, coverRect(), m_art.image(m_music.artwork()), CoverLook{}, accent,
            coverOpacity());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // Every bar is drawn on each paint; Qt's clip to the dirty region limits what is rasterised.
    for (std::size_t index = 0; index < MusicFace::kBarCount; ++index) {
        painter.drawRoundedRect(barRect(index), kBarRadius, kBarRadius);
    }
}

} // namespace brimlet
