#pragma once

#include "core/shell/ScreenList.h"

namespace brimlet {

/// Screens the test attaches and detaches by hand.
class FakeScreenList final : public ScreenList
{
public:
    std::vector<ScreenDescription> screens() const override { return m_screens; }
    [[nodiscard]] Connection onChange(std::function<void()> handler) override
    {
        return m_changed.connect(std::move(handler));
    }

    /// Replaces the screens and reports the change.
    void setScreens(std::vector<ScreenDescription> screens);
    bool hasHandlers() const { return m_changed.hasConnections(); }

    /// A screen without a notch: \p width by \p height at (x, 0), with a top panel strut.
    static ScreenDescription screen(
        std::string name, double x, double width, double height, double menuBarHeight = 24);

private:
    std::vector<ScreenDescription> m_screens;
    Signal<> m_changed;
};

} // namespace brimlet
