/*
 * Animates five spring-driven bars whose targets jump to new random levels at each beat while
 * playing, and snaps their drawn extents to device pixels. Motion holds everything a frame depends
 * on. framesUntilChange copies it to simulate frames ahead without touching the real state, and
 * m_nextLevels is drawn one beat early so that simulation can see past the beat. advance and the
 * look-ahead both split time at beats through advanceToBeat.
 */
#include "core/music/MusicBars.h"

#include <algorithm>
#include <cmath>

namespace brimlet {

MusicBars::MusicBars(const Spring &spring, std::uint32_t seed) : m_spring(spring), m_random(seed)
{
    for (auto &bar : m_motion.bars) {
        bar.reset(MusicFace::kRestingLevel);
    }
    m_motion.targets = MusicFace::restingLevels();
}

void MusicBars::play()
{
    if (m_motion.playing) {
        return;
    }
    m_motion.playing = true;
    // Two draws are made: one is aimed now, and one is kept for the first beat, a full bar period
    // away.
    m_motion.aim(MusicFace::playingLevels(m_random));
    m_motion.untilBeat = MusicFace::kBarPeriod;
    m_nextLevels = MusicFace::playingLevels(m_random);
}

void MusicBars::rest()
{
    m_motion.playing = false;
    m_motion.aim(MusicFace::restingLevels());
}

void MusicBars::advance(Seconds elapsed)
{
    // Zero, negative and NaN steps change nothing.
    if (!(elapsed.count() > 0)) {
        return;
    }
    // Each pass stops at the next beat at most, so an elapsed time that crosses several beats
    // takes each beat's levels in turn. While resting, one pass spends all of it.
    do {
        if (m_motion.advanceToBeat(m_spring, elapsed)) {
            beat();
        }
    } while (elapsed.count() > 0);
}

void MusicBars::beat()
{
    m_motion.aim(m_nextLevels);
    m_motion.untilBeat = MusicFace::kBarPeriod;
    m_nextLevels = MusicFace::playingLevels(m_random);
}

void MusicBars::settle()
{
    for (std::size_t index = 0; index < m_motion.bars.size(); ++index) {
        m_motion.bars[index].reset(m_motion.targets[index]);
    }
}

MusicFace::Levels MusicBars::shownLevels() const
{
    MusicFace::Levels levels{};
    for (std::size_t index = 0; index < levels.size(); ++index) {
        levels[index] = m_motion.bars[index].value();
    }
    return levels;
}

bool MusicBars::isMoving() const
{
    return m_motion.playing || !m_motion.isSettled();
}

MusicBars::Extent MusicBars::drawnBar(double level, double middle, double pixelRatio)
{
    const double ratio = std::isfinite(pixelRatio) && pixelRatio > 0 ? pixelRatio : 1;
    double height = MusicFace::barHeight(level);
    height = std::isfinite(height) ? std::clamp(height, 0.0, kBoxHeight) : 0;
    // Both edges meet pixel boundaries only when the bar's pixel count is even around a middle
    // on a boundary, and odd around a middle inside a pixel.
    const double centre = std::isfinite(middle) ? std::round(middle * ratio * 2) / 2 : 0;
    // Example: middle 7.25 at ratio 2 gives centre 14.5 device pixels, so parity is 1. Level 0.2
    // gives 10.4 pixels, which rounds to 11. The bar is then top 4.5 and height 5.5 points, with
    // edges on pixels 9 and 20.
    const long parity = std::lround(centre * 2) % 2 == 0 ? 0 : 1;
    const long most = parity + 2 * long(std::floor((kBoxHeight * ratio - double(parity)) / 2));
    const long pixels = std::clamp(parity + 2 * std::lround((height * ratio - double(parity)) / 2),
        parity, std::max(parity, most));
    return {(centre - double(pixels) / 2) / ratio, double(pixels) / ratio};
}

MusicBars::Drawn MusicBars::drawn(double middle, double pixelRatio) const
{
    return m_motion.drawn(middle, pixelRatio);
}

int MusicBars::framesUntilChange(Seconds interval, double middle, double pixelRatio) const
{
    // There is nothing to plan for a non-positive interval or for bars that will not move.
    if (!(interval.count() > 0) || !isMoving()) {
        return 0;
    }
    const Drawn now = drawn(middle, pixelRatio);
    // A copy, so the look-ahead never disturbs the real motion or the random generator.
    Motion ahead = m_motion;
    bool beatTaken = false;
    for (int frame = 1; frame <= kLookAhead; ++frame) {
        Seconds left = interval;
        do {
            if (ahead.advanceToBeat(m_spring, left)) {
                // Past the coming beat the levels are not drawn yet: look again then.
                if (beatTaken) {
                    return frame;
                }
                // The first beat aims at the levels already drawn for it, which are exactly what
                // advance will take.
                ahead.aim(m_nextLevels);
                ahead.untilBeat = MusicFace::kBarPeriod;
                beatTaken = true;
            }
        } while (left.count() > 0);
        if (ahead.drawn(middle, pixelRatio) != now) {
            return frame;
        }
        // Resting and settled bars never change again.
        if (!ahead.playing && ahead.isSettled()) {
            return 0;
        }
    }
    // Unchanged for the whole look-ahead, so the bars are looked at again after kLookAhead frames.
    return kLookAhead;
}

void MusicBars::Motion::aim(const MusicFace::Levels &levels)
{
    targets = levels;
    for (std::size_t index = 0; index < levels.size(); ++index) {
        bars[index].setTarget(levels[index]);
    }
}

bool MusicBars::Motion::isSettled() const
{
    return std::all_of(
        bars.begin(), bars.end(), [](const SpringValue &bar) { return bar.isSettled(); });
}

bool MusicBars::Motion::advanceToBeat(const Spring &spring, Seconds &elapsed)
{
    // While playing, a step never passes the beat, so new targets take effect exactly at it.
    const Seconds step = playing ? std::min(elapsed, untilBeat) : elapsed;
    for (auto &bar : bars) {
        bar.advance(spring, step);
    }
    elapsed -= step;
    if (!playing) {
        return false;
    }
    untilBeat -= step;
    return untilBeat.count() <= 0;
}

MusicBars::Drawn MusicBars::Motion::drawn(double middle, double pixelRatio) const
{
    Drawn extents{};
    for (std::size_t index = 0; index < extents.size(); ++index) {
        extents[index] = drawnBar(bars[index].value(), middle, pixelRatio);
    }
    return extents;
}

} // namespace brimlet
