#pragma once

#include "core/shell/WindowList.h"

namespace brimlet {

/// A window list the test arranges by hand; counts how often it was read.
class FakeWindowList final : public WindowList
{
public:
    std::vector<WindowFrame> onScreenWindows() const override
    {
        ++m_reads;
        return m_windows;
    }
    [[nodiscard]] Connection onArrangementChange(std::function<void()> handler) override
    {
        return m_changed.connect(std::move(handler));
    }

    /// Replaces the windows without reporting it, as a window manager that is still settling.
    void setWindows(std::vector<WindowFrame> windows) { m_windows = std::move(windows); }
    /// Reports a desktop switch or an activation.
    void reportArrangementChange() { m_changed.emit(); }
    int reads() const { return m_reads; }
    bool hasHandlers() const { return m_changed.hasConnections(); }

private:
    std::vector<WindowFrame> m_windows;
    mutable int m_reads = 0;
    Signal<> m_changed;
};

} // namespace brimlet
