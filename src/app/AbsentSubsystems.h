#pragma once

#include "core/shell/IslandModels.h"

namespace brimlet {

// The island reads the agents and rack subsystems through small interfaces. Until those subsystems
// are part of the program, these stand in for them: no agent runs, and the rack keeps its default
// layout at the default width, never entering edit mode.

class NoAgents final : public ShellAgents
{
public:
    std::vector<ApprovalWait> waitingForApproval() const override { return {}; }
    bool hasPendingRequests() const override { return false; }
    bool hasFinishedSession() const override { return false; }
    bool hasWorkingSession() const override { return false; }
    void start() override {}
    void stop() override {}
    Connection connectChange(std::function<void()> handler) override
    {
        return m_changed.connect(std::move(handler));
    }

private:
    Signal<> m_changed;
};

class DefaultRack final : public ShellRack
{
public:
    bool isEditing() const override { return false; }
    double islandWidth() const override { return 520; }
    const WidgetLayout &layout() const override { return m_layout; }
    void exitEditing() override {}
    void didOpen() override {}
    void settingsChanged() override {}
    Connection connectEditingChange(std::function<void(bool)> handler) override
    {
        return m_editing.connect(std::move(handler));
    }
    Connection connectIslandWidthChange(std::function<void(double)> handler) override
    {
        return m_width.connect(std::move(handler));
    }

private:
    WidgetLayout m_layout = WidgetLayout::defaultLayout();
    Signal<bool> m_editing;
    Signal<double> m_width;
};

} // namespace brimlet
