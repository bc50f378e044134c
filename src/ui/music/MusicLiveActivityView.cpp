#include "ui/music/MusicLiveActivityView.h"

#include "core/music/MusicModel.h"
#include "core/shell/LiveActivityMetrics.h"
#include "ui/controls/BrimletStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace brimlet {
namespace {

constexpr double kOuterInset = 12;
constexpr double kInnerInset = 4;
constexpr double kBarBoxHeight = 14;
constexpr double kBarRadius = 1;
// Bars a few points tall, retargeted every 0.18 s, move smoothly enough at 30 frames a second.
constexpr std::chrono::milliseconds kFrameInterval{33};

} // namespace

MusicLiveActivityView::MusicLiveActivityView(MusicModel &music, QSizeF notchSize, QWidget *parent)
    : QWidget(parent), m_music(music), m_notchSize(notchSize), m_random(std::random_device{}()),
      m_beat(new QTimer(this)),
      m_frames(new FrameLoop(
          kFrameInterval, [this](Seconds elapsed) { step(elapsed); }, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
    for (auto &bar : m_bars) {
        bar.reset(MusicFace::kRestingLevel);
    }
    m_beat->setTimerType(Qt::PreciseTimer);
    m_beat->setInterval(
        std::chrono::duration_cast<std::chrono::milliseconds>(MusicFace::kBarPeriod));
    connect(
        m_beat, &QTimer::timeout, this, [this] { setTargets(MusicFace::playingLevels(m_random)); });
    m_musicConnection = m_music.onStateChange.connect([this] {
        followPlaying();
        update();
    });
}

QSize MusicLiveActivityView::sizeHint() const
{
    return QSizeF(m_notchSize.width() + 2 * LiveActivityMetrics::kMusicWing, m_notchSize.height())
        .toSize();
}

MusicFace::Levels MusicLiveActivityView::shownLevels() const
{
    MusicFace::Levels levels{};
    for (std::size_t index = 0; index < levels.size(); ++index) {
        levels[index] = m_bars[index].value();
    }
    return levels;
}

bool MusicLiveActivityView::isDancing() const
{
    return m_dancing;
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
    const QRectF space(wingStart + kInnerInset, 0,
        LiveActivityMetrics::kMusicWing - kInnerInset - kOuterInset, height());
    const double rowWidth =
        MusicFace::kBarCount * kBarWidth + (MusicFace::kBarCount - 1) * kBarSpacing;
    const double left = space.center().x() - rowWidth / 2 + index * (kBarWidth + kBarSpacing);
    // The spring may overshoot a little; the bar stays within its box.
    const double height =
        std::clamp(MusicFace::barHeight(m_bars[index].value()), 0.0, kBarBoxHeight);
    return {left, space.center().y() - height / 2, kBarWidth, height};
}

void MusicLiveActivityView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followPlaying();
}

void MusicLiveActivityView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off screen nothing runs; showing again starts over from the model's state.
    m_dancing = false;
    m_beat->stop();
    m_frames->stop();
}

void MusicLiveActivityView::followPlaying()
{
    const bool dancing = isVisible() && MusicFace::isPlaying(m_music.track());
    if (dancing == m_dancing) {
        return;
    }
    m_dancing = dancing;
    if (dancing) {
        setTargets(MusicFace::playingLevels(m_random));
        m_beat->start();
    } else {
        m_beat->stop();
        setTargets(MusicFace::restingLevels());
    }
}

void MusicLiveActivityView::setTargets(const MusicFace::Levels &levels)
{
    m_targets = levels;
    for (std::size_t index = 0; index < levels.size(); ++index) {
        m_bars[index].setTarget(levels[index]);
    }
    if (isVisible()) {
        m_frames->start();
    }
}

void MusicLiveActivityView::step(Seconds elapsed)
{
    bool settled = true;
    for (auto &bar : m_bars) {
        bar.advance(BrimletStyle::motion, elapsed);
        settled = settled && bar.isSettled();
    }
    if (settled) {
        m_frames->stop();
    }
    // Only the bars move: the cover beside them is not drawn again.
    update(barsBox().toAlignedRect());
}

QRectF MusicLiveActivityView::barsBox() const
{
    const QRectF first = barRect(0);
    const QRectF last = barRect(MusicFace::kBarCount - 1);
    return QRectF(first.left() - 1, (height() - kBarBoxHeight) / 2 - 1,
        last.right() - first.left() + 2, kBarBoxHeight + 2);
}

void MusicLiveActivityView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = BrimletStyle::accentColor(BrimletStyle::accentOf(this));
    if (event->rect().intersects(coverRect().toAlignedRect())) {
        drawCover(painter, coverRect(), m_art.image(m_music.artwork()), CoverLook{}, accent,
            coverOpacity());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    for (std::size_t index = 0; index < MusicFace::kBarCount; ++index) {
        painter.drawRoundedRect(barRect(index), kBarRadius, kBarRadius);
    }
}

} // namespace brimlet
