#include "support/FakeIslandModels.h"

namespace brimlet {

void FakeShellMusic::play()
{
    playing = true;
    paused.reset();
    changed.emit();
}

void FakeShellMusic::pause(Date since)
{
    playing = false;
    paused = since;
    changed.emit();
}

void FakeShellMetronome::stop()
{
    ++stopCalls;
    setRunning(false);
}

void FakeShellMetronome::setRunning(bool value)
{
    if (value == running) {
        return;
    }
    running = value;
    changed.emit();
}

void FakeShellAgents::ask(std::string sessionId, Date since)
{
    waiting.push_back({std::move(sessionId), since});
    ++pendingRequests;
    changed.emit();
}

void FakeShellAgents::answerAll()
{
    waiting.clear();
    pendingRequests = 0;
    changed.emit();
}

void FakeShellRack::setEditing(bool value)
{
    editing = value;
    editingChanged.emit(value);
}

void FakeShellRack::setWidth(double value)
{
    width = value;
    widthChanged.emit(value);
}

} // namespace brimlet
