#pragma once

#include "core/shell/Spring.h"
#include "core/shell/TextRoll.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace brimlet {
namespace test {

/// Where a roll started by a change stands after \p frames frames of \p frame each, on
/// \p spring: the progress a rolling text reaches when it moves on that spring.
inline double rollProgressAfter(const Spring &spring, int frames, Seconds frame)
{
    SpringValue progress(0);
    progress.setTarget(1);
    for (int step = 0; step < frames; ++step) {
        progress.advance(spring, frame);
    }
    return progress.value();
}

/// Applies the layouts that changed sizes have asked for, without running timers (which would
/// move an animation on).
inline void applyLayouts()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

/// \p widget and what lies inside it, drawn on black as the island shows them.
inline QImage drawnOnBlack(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/// The top edge of what is drawn in the columns \p left to \p right (inclusive) of \p image,
/// light on black, to a fraction of a pixel: where the brightest pixel of each row first
/// reaches half the brightest of all, read between the rows around it. So a character drawn
/// fainter (fading in or out) has the same edge as at full strength. None when nothing is drawn.
inline std::optional<double> inkTop(const QImage &image, int left, int right)
{
    left = std::max(left, 0);
    right = std::min(right, image.width() - 1);
    std::vector<int> rows(std::size_t(image.height()), 0);
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x <= right; ++x) {
            rows[std::size_t(y)] = std::max(rows[std::size_t(y)], qGray(image.pixel(x, y)));
        }
        brightest = std::max(brightest, rows[std::size_t(y)]);
    }
    if (brightest < 24) {
        return std::nullopt;
    }
    const double half = brightest / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        const double here = rows[std::size_t(y)];
        if (here >= half) {
            const double above = y > 0 ? rows[std::size_t(y - 1)] : 0;
            // Each row's value stands at its middle.
            return y - 0.5 + (half - above) / std::max(here - above, 1.0);
        }
    }
    return std::nullopt;
}

} // namespace test
} // namespace brimlet
