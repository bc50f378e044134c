#pragma once

#include "core/Signal.h"
#include "core/shell/Rect.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// One attached screen as the window system reports it.
struct ScreenDescription {
    /// The output's name ("eDP-1", "HDMI-2"); internal panels start with eDP, LVDS or DSI.
    std::string name;
    /// Global points, y up.
    Rect frame;
    /// Height of the strip a top panel reserves on this screen (its strut); 0 without one.
    double menuBarHeight = 0;
    /// The camera-notch areas; no screen here has a notch, but a port may report one.
    double safeAreaTop = 0;
    std::optional<double> auxiliaryLeftWidth;
    std::optional<double> auxiliaryRightWidth;

    friend bool operator==(const ScreenDescription &, const ScreenDescription &) = default;
};

/// The attached screens.
class ScreenList
{
public:
    ScreenList() = default;
    ScreenList(const ScreenList &) = delete;
    ScreenList &operator=(const ScreenList &) = delete;
    virtual ~ScreenList() = default;

    /// Every attached screen, the primary one first; empty when none is attached.
    virtual std::vector<ScreenDescription> screens() const = 0;
    /// Called after screens are added, removed, moved or resized, or a top panel's strut changes.
    [[nodiscard]] virtual Connection onChange(std::function<void()> handler) = 0;
};

} // namespace brimlet
