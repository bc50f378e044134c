#include "support/FakeIslandPanel.h"

#include <algorithm>

namespace brimlet {

void FakeIslandPanel::setContent(NotchViewModel &model)
{
    m_content = &model;
    ++m_contentChanges;
}

void FakeIslandPanel::show()
{
    m_visible = true;
    ++m_showCount;
}

void FakeIslandPanel::hide()
{
    m_visible = false;
    ++m_hideCount;
}

bool FakeIslandPanel::takesClick(Point point) const
{
    return std::any_of(m_inputRegion.begin(), m_inputRegion.end(),
        [point](const Rect &area) { return area.contains(point); });
}

} // namespace brimlet
