#pragma once

#include "core/shell/Rect.h"

#include <vector>

namespace brimlet {

class NotchViewModel;

/// The borderless, always-on-top, never-focused window that shows the island.
class IslandPanel
{
public:
    IslandPanel() = default;
    IslandPanel(const IslandPanel &) = delete;
    IslandPanel &operator=(const IslandPanel &) = delete;
    virtual ~IslandPanel() = default;

    /// Replaces the panel's content with a new island view drawn from \p model. \p model stays
    /// alive until the next setContent() or until the panel is destroyed.
    virtual void setContent(NotchViewModel &model) = 0;
    /// Moves and resizes the panel (global points, y up) and redraws it at once.
    virtual void setFrame(const Rect &frame) = 0;
    /// Shows the panel above other windows without taking focus.
    virtual void show() = 0;
    virtual void hide() = 0;
    /// Clicks inside the union of \p region (global points, y up) go to the panel; all others
    /// fall through to the windows underneath. An empty region lets every click through.
    virtual void setInputRegion(const std::vector<Rect> &region) = 0;
};

} // namespace brimlet
