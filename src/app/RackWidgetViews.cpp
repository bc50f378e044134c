#include "RackWidgetViews.h"

#include "ui/rack/MetersWidget.h"
#include "ui/shell/ClockView.h"

namespace brimlet {

WidgetViewFactory rackWidgetViews(const RackWidgetModels &models)
{
    WidgetViewFactory views;
    // One entry per widget with a view.
    views.add(WidgetID::Clock, [&clock = models.clock](WidgetSize, QWidget *parent) -> QWidget * {
        return new ClockView(clock, parent);
    });
    views.add(WidgetID::Meters,
        [&sampler = models.sampler](WidgetSize size, QWidget *parent) -> QWidget * {
            return new MetersWidget(size, sampler, parent);
        });
    return views;
}

} // namespace brimlet
