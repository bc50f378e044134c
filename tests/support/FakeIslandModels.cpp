#include "support/FakeIslandModels.h"

namespace brimlet {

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
