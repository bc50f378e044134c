#include "core/rack/PageSwipe.h"

#include <cmath>

namespace brimlet {

PageSwipe::Outcome PageSwipe::handle(const ScrollSample &sample)
{
    // Equal magnitudes pass: only clearly horizontal motion turns pages.
    if (!(std::abs(sample.dy) < std::abs(sample.dx))) {
        return Outcome::PassOn;
    }
    // The coasting after the fingers lift is not the user's swipe, but it is still ours.
    if (sample.phase == ScrollSample::Phase::Momentum) {
        return Outcome::Consumed;
    }
    if (sample.isPrecise) {
        // X11 reports no gesture phases, so a pause between precise events stands in for the
        // fingers lifting: the next event begins a new gesture. Where phases exist they decide.
        const bool begins = sample.phase == ScrollSample::Phase::Begin
            || (sample.phase == ScrollSample::Phase::None
                && (!m_lastPreciseTime || sample.time - *m_lastPreciseTime > kGestureGap));
        if (begins) {
            m_steppedThisGesture = false;
        }
        m_lastPreciseTime = sample.time;
    }
    const double delta = sample.isInverted ? sample.dx : -sample.dx;
    const int steps = m_stepper.steps(delta, sample.isPrecise);
    if (steps == 0 || (sample.isPrecise && m_steppedThisGesture)) {
        return Outcome::Consumed;
    }
    m_steppedThisGesture = true;
    return steps >= 1 ? Outcome::NextPage : Outcome::PreviousPage;
}

} // namespace brimlet
