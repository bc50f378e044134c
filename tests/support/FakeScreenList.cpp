#include "support/FakeScreenList.h"

namespace brimlet {

void FakeScreenList::setScreens(std::vector<ScreenDescription> screens)
{
    m_screens = std::move(screens);
    m_changed.emit();
}

ScreenDescription FakeScreenList::screen(
    std::string name, double x, double width, double height, double menuBarHeight)
{
    ScreenDescription description;
    description.name = std::move(name);
    description.frame = {x, 0, width, height};
    description.menuBarHeight = menuBarHeight;
    return description;
}

} // namespace brimlet
