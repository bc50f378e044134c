#include "ui/rack/WidgetViewFactory.h"

namespace brimlet {

void WidgetViewFactory::add(WidgetID id, WidgetViewBuilder builder)
{
    m_builders[id] = std::move(builder);
}

bool WidgetViewFactory::has(WidgetID id) const
{
    return m_builders.contains(id);
}

QWidget *WidgetViewFactory::build(WidgetID id, WidgetSize size, QWidget *parent) const
{
    const auto found = m_builders.find(id);
    if (found == m_builders.end() || !found->second) {
        return nullptr;
    }
    return found->second(size, parent);
}

} // namespace brimlet
