#pragma once

#include "core/shell/IslandModels.h"

#include <string>
#include <vector>

namespace brimlet {

class FakeShellAgents final : public ShellAgents
{
public:
    std::vector<ApprovalWait> approvalWaits() const override { return waiting; }
    bool hasPendingRequests() const override { return pendingRequests > 0; }
    std::string answerNotSentNotice() const override { return notice; }
    bool hasFinishedSession() const override { return finished; }
    bool hasWorkingSession() const override { return working; }
    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    [[nodiscard]] Connection connectChange(std::function<void()> handler) override
    {
        return changed.connect(std::move(handler));
    }

    /// A session that asks for approval since \p since, with its request held for the island.
    void ask(std::string sessionId, Date since);
    /// Every request answered and no session waiting.
    void answerAll();
    void publish() { changed.emit(); }

    std::vector<ApprovalWait> waiting;
    int pendingRequests = 0;
    std::string notice;
    bool finished = false;
    bool working = false;
    std::vector<std::string> calls;
    Signal<> changed;
};

class FakeShellRack final : public ShellRack
{
public:
    bool isEditing() const override { return editing; }
    double islandWidth() const override { return width; }
    const WidgetLayout &layout() const override { return widgets; }
    void exitEditing() override
    {
        if (editing) {
            setEditing(false);
        }
    }
    void didOpen() override { ++openings; }
    [[nodiscard]] Connection connectEditingChange(std::function<void(bool)> handler) override
    {
        return editingChanged.connect(std::move(handler));
    }
    [[nodiscard]] Connection connectIslandWidthChange(std::function<void(double)> handler) override
    {
        return widthChanged.connect(std::move(handler));
    }

    /// Changes the edit state and reports it, as the rack does on every assignment.
    void setEditing(bool value);
    void setWidth(double value);

    bool editing = false;
    double width = 520;
    WidgetLayout widgets{std::vector<WidgetEntry>{{WidgetID::Clock, WidgetSize::Small}}};
    int openings = 0;
    Signal<bool> editingChanged;
    Signal<double> widthChanged;
};

} // namespace brimlet
