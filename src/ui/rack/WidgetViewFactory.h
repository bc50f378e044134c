#pragma once

#include "core/rack/WidgetLayout.h"

#include <functional>
#include <map>

class QWidget;

namespace brimlet {

/// Builds the view of one rack widget in \p size as a child of \p parent; may return null.
using WidgetViewBuilder = std::function<QWidget *(WidgetSize size, QWidget *parent)>;

/// The rack's one way to make a widget's view. Each widget's builder is added by the code that
/// owns that widget's view; a widget without a builder leaves its slot empty.
class WidgetViewFactory final
{
public:
    void add(WidgetID id, WidgetViewBuilder builder);
    bool has(WidgetID id) const;
    /// Null when no builder was added for \p id, or when the builder made nothing.
    QWidget *build(WidgetID id, WidgetSize size, QWidget *parent) const;

private:
    std::map<WidgetID, WidgetViewBuilder> m_builders;
};

} // namespace brimlet
