#pragma once

#include "core/Clock.h"
#include "core/music/MusicFace.h"
#include "core/shell/Spring.h"

#include <array>
#include <cstdint>
#include <random>

namespace brimlet {

/// The music activity's five level bars in motion: each follows its level on a spring, and while a
/// track plays every beat gives them new random levels. They are drawn in whole device pixels, so
/// the frames that would draw the same pixels again can be left out.
class MusicBars
{
public:
    /// A bar as drawn: its top edge and height in points, both on whole device pixels.
    struct Extent {
        double top = 0;
        double height = 0;

        friend bool operator==(const Extent &, const Extent &) = default;
    };
    using Drawn = std::array<Extent, MusicFace::kBarCount>;

    /// How tall the box is that the bars grow in, in points.
    static constexpr double kBoxHeight = 14;
    /// The furthest a plan looks ahead, in frames: a playing track is looked at again by then.
    static constexpr int kLookAhead = 30;

    /// \p seed starts the random levels: tests give a fixed one.
    MusicBars(const Spring &spring, std::uint32_t seed);

    /// Takes new random levels at once and then every beat. Already playing, the beat goes on.
    void play();
    /// Settles every bar to the resting level.
    void rest();
    bool isPlaying() const { return m_motion.playing; }
    /// Moves the bars on by \p elapsed, taking new levels at each beat within it.
    void advance(Seconds elapsed);
    /// Puts every bar on its target at once, as its spring would end.
    void settle();

    MusicFace::Levels shownLevels() const;
    MusicFace::Levels targetLevels() const { return m_motion.targets; }
    /// A track plays, or a bar still moves.
    bool isMoving() const;

    /// Where the bar at \p level is drawn around \p middle: its height rounded to whole device
    /// pixels so that both edges fall on pixel boundaries, within the bars' box.
    static Extent drawnBar(double level, double middle, double pixelRatio);
    Drawn drawn(double middle, double pixelRatio) const;

    /// How many frames of \p interval from now the drawn bars first differ from now: 1 when the
    /// next frame does. 0 when they never will again (the bars rest, or come to rest without a
    /// visible step). While a track plays at most to the second beat ahead and kLookAhead frames.
    int framesUntilChange(Seconds interval, double middle, double pixelRatio) const;

private:
    struct Motion {
        std::array<SpringValue, MusicFace::kBarCount> bars;
        MusicFace::Levels targets{};
        bool playing = false;
        Seconds untilBeat{0};

        void aim(const MusicFace::Levels &levels);
        bool isSettled() const;
        /// Spends \p elapsed, or the part of it up to the next beat; true when the beat is due.
        bool advanceToBeat(const Spring &spring, Seconds &elapsed);
        Drawn drawn(double middle, double pixelRatio) const;
    };

    void beat();

    Spring m_spring;
    std::mt19937 m_random;
    Motion m_motion;
    /// The levels of the coming beat, drawn ahead so that a plan can look past it.
    MusicFace::Levels m_nextLevels{};
};

} // namespace brimlet
