#pragma once

#include "core/usage/UsageWidgetFace.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace brimlet {

/// The usage widget's detail line in words, times and weekdays written as \p locale writes them
/// in \p zone: "resets 14:05", "resets Tue", "as of 9:30 AM".
QString usageDetailText(const UsageDetail &detail, const QLocale &locale = QLocale(),
    const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace brimlet
