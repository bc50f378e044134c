#pragma once

#include "core/Signal.h"
#include "core/shell/IslandPanel.h"
#include "ui/shell/IslandPresenter.h"

#include <QRegion>
#include <QWidget>

#include <memory>

namespace brimlet {

class EwmhWindowSystem;
class NotchView;

/// The island's window: frameless, above every other window, never focused and never managed
/// by the window manager. Clicks reach it only inside the input region; without a compositor it
/// is also cut to the island's outline, since its transparent pixels would show black.
class NotchPanel final : public QWidget, public IslandPanel
{
    Q_OBJECT

public:
    /// \p windows must outlive the panel.
    NotchPanel(EwmhWindowSystem &windows, IslandContents contents);
    ~NotchPanel() override;

    void setContent(NotchViewModel &model) override;
    void setFrame(const Rect &frame) override;
    void show() override;
    void hide() override;
    void setInputRegion(const std::vector<Rect> &region) override;

    NotchView *view() const { return m_view; }
    /// Where clicks reach the panel, in its own coordinates.
    QRegion inputRegion() const { return m_localInputRegion; }

protected:
    /// Cuts the window to a new outline only once the frame drawn for it is on screen.
    bool event(QEvent *event) override;

private:
    void applyInputRegion();
    void applyBoundingShape();
    void followCompositor();

    EwmhWindowSystem &m_windows;
    IslandContents m_contents;
    NotchView *m_view = nullptr;
    std::unique_ptr<IslandPresenter> m_presenter;
    std::vector<Rect> m_inputRegion;
    QRegion m_localInputRegion;
    bool m_cutToShape = false;
    /// The island's outline moved since the window was last cut to it.
    bool m_shapePending = false;
    Connection m_compositorConnection;
};

} // namespace brimlet
