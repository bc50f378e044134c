#include "support/FakePointerDevice.h"

namespace brimlet {

void FakePointerDevice::moveTo(Point position)
{
    m_position = position;
    m_moved.emit();
}

void FakePointerDevice::clickAt(Point position)
{
    m_position = position;
    m_buttonDown = true;
    m_pressed.emit(position);
    m_buttonDown = false;
}

} // namespace brimlet
