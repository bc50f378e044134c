#pragma once

#include "core/rack/WidgetLayout.h"

#include <string>
#include <string_view>

namespace brimlet {

/// The words the rack shows about its widgets: titles, descriptions and the texts of the edit
/// chrome, the library and the edit tray.
namespace RackTexts {

/// "Clock", "Agents", "Agent Usage"...
std::string_view title(WidgetID id);
/// One line saying what the widget does, for the library.
std::string_view summary(WidgetID id);

/// The size a widget's size key offers after \p current: the next allowed size, cyclically.
WidgetSize nextSize(WidgetID id, WidgetSize current);
/// "1U" or "2U".
std::string unitsLabel(WidgetSize size);
/// "1 unit" or "2 units".
std::string unitsText(WidgetSize size);
/// "Switch to 2 units".
std::string sizeKeyHelp(WidgetSize next);
/// "Timer size 2 units".
std::string sizeKeyAccessibleName(WidgetID id, WidgetSize current);
/// "Remove Timer".
std::string removeKeyAccessibleName(WidgetID id);
/// "2 units wide".
std::string librarySizeHelp(WidgetSize size);
/// The spacing shown in the edit tray, truncated: "60 PT".
std::string spacingText(double points);

} // namespace RackTexts

} // namespace brimlet
