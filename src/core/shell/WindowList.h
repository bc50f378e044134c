#pragma once

#include "core/Signal.h"
#include "core/shell/FullscreenDetector.h"

#include <functional>
#include <vector>

namespace brimlet {

/// The window system's list of windows shown on screen, for the full-screen test.
class WindowList
{
public:
    WindowList() = default;
    WindowList(const WindowList &) = delete;
    WindowList &operator=(const WindowList &) = delete;
    virtual ~WindowList() = default;

    /// Mapped windows on the current desktop in stacking order, topmost first, desktop
    /// backgrounds left out; frames in global points, y up. Empty when the list cannot be read.
    virtual std::vector<WindowFrame> onScreenWindows() const = 0;
    /// Called when the current desktop or the active window changes: the moments a full-screen
    /// window may have come or gone.
    [[nodiscard]] virtual Connection onArrangementChange(std::function<void()> handler) = 0;
};

} // namespace brimlet
