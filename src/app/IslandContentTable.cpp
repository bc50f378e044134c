#include "IslandContentTable.h"

#include <utility>

namespace brimlet {
namespace {

/// Fills the table one state at a time, so each view adds a single line.
class TableBuilder
{
public:
    void add(IslandState state, IslandContentFactory factory)
    {
        m_contents[static_cast<std::size_t>(state)] = std::move(factory);
    }
    IslandContents take() { return std::move(m_contents); }

private:
    IslandContents m_contents;
};

} // namespace

IslandContents islandContentTable(const IslandContentModels &models)
{
    TableBuilder table;
    // One entry per state with a view, for example:
    //   table.add(IslandState::LiveActivity, [models](const NotchViewModel &island) -> QWidget * {
    //       return new TimerActivityView(models.timer, island);
    //   });
    static_cast<void>(models);
    return table.take();
}

} // namespace brimlet
