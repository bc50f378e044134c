#pragma once

#include "core/Signal.h"
#include "core/agents/HostWindows.h"
#include "core/shell/WindowList.h"

#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace brimlet {

/// The window manager's view of the desktop, read from its EWMH properties on a connection of its
/// own: the managed windows and their stacking, the active window, the top panel's strut, and
/// activation. It also keeps one window of ours above every managed window.
///
/// Without a display (or with no window manager) every answer is empty and requests do nothing.
class EwmhWindowSystem final : public HostWindows, public WindowList
{
public:
    /// One reserved strip along the top of the desktop, in Qt's coordinates (y down).
    struct TopStrut {
        int height = 0;
        int startX = 0;
        int endX = 0;

        friend bool operator==(const TopStrut &, const TopStrut &) = default;
    };

    /// Connects to the display Qt uses ($DISPLAY); nothing when there is none.
    EwmhWindowSystem();
    ~EwmhWindowSystem() override;

    bool isConnected() const;

    // HostWindows
    std::optional<WindowId> windowOf(ProcessId pid) const override;
    std::optional<ProcessId> activeProcess() const override;
    void activate(WindowId window) override;

    // WindowList
    std::vector<WindowFrame> onScreenWindows() const override;
    Connection onArrangementChange(std::function<void()> handler) override;

    /// The top struts of every dock window (the top panels).
    std::vector<TopStrut> topStruts() const;
    /// Called when a panel's strut or the work area changes.
    Connection onWorkAreaChange(std::function<void()> handler);

    /// Whether a compositing manager runs, so that transparent pixels show what lies beneath.
    bool hasCompositor() const;
    /// Called when a compositing manager starts or ends.
    Connection onCompositorChange(std::function<void()> handler);

    /// Keeps \p window (one of ours, override-redirect) above every managed window: raised again
    /// whenever another window is mapped or restacked above it. 0 stops.
    void keepAbove(WindowId window);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace brimlet
