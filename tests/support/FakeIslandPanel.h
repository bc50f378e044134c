#pragma once

#include "core/shell/IslandPanel.h"

#include <optional>
#include <vector>

namespace brimlet {

/// Records what the controller asked of the panel.
class FakeIslandPanel final : public IslandPanel
{
public:
    void setContent(NotchViewModel &model) override;
    void setFrame(const Rect &frame) override { m_frame = frame; }
    void show() override;
    void hide() override;
    void setInputRegion(const std::vector<Rect> &region) override { m_inputRegion = region; }

    NotchViewModel *content() const { return m_content; }
    int contentChanges() const { return m_contentChanges; }
    const std::optional<Rect> &frame() const { return m_frame; }
    bool isVisible() const { return m_visible; }
    int showCount() const { return m_showCount; }
    int hideCount() const { return m_hideCount; }
    const std::vector<Rect> &inputRegion() const { return m_inputRegion; }
    /// Whether a click at \p point would reach the panel.
    bool takesClick(Point point) const;

private:
    NotchViewModel *m_content = nullptr;
    int m_contentChanges = 0;
    std::optional<Rect> m_frame;
    bool m_visible = false;
    int m_showCount = 0;
    int m_hideCount = 0;
    std::vector<Rect> m_inputRegion;
};

} // namespace brimlet
