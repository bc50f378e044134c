/*
 * Turns a UsageDetail into the usage widget's detail string; times go through shortTimeOfDay and
 * weekdays through the locale's short day names, each after the instant is placed in the given
 * zone.
 */
#include "ui/usage/UsageDetailText.h"

#include "ui/controls/ShortTime.h"

#include <QDateTime>

#include <chrono>

namespace brimlet {
namespace {

QDateTime inZone(Date date, const QTimeZone &zone)
{
    // Sub-millisecond parts of the Date are truncated so QDateTime can hold the instant.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, zone);
}

QString shortTime(Date date, const QLocale &locale, const QTimeZone &zone)
{
    return shortTimeOfDay(inZone(date, zone).time(), locale);
}

} // namespace

QString usageDetailText(const UsageDetail &detail, const QLocale &locale, const QTimeZone &zone)
{
    switch (detail.kind) {
    case UsageDetail::Kind::Empty:
        return {};
    case UsageDetail::Kind::Dash:
        // A lone em dash.
        return QStringLiteral("\u2014");
    case UsageDetail::Kind::NoPlanLimits:
        return QStringLiteral("No plan limits");
    case UsageDetail::Kind::AsOf:
        return QStringLiteral("as of ") + shortTime(detail.at, locale, zone);
    case UsageDetail::Kind::ResetsAtTime:
        return QStringLiteral("resets ") + shortTime(detail.at, locale, zone);
    case UsageDetail::Kind::ResetsOnWeekday:
        // QDate::dayOfWeek counts Monday as 1 through Sunday as 7, the same numbering
        // QLocale::dayName takes.
        return QStringLiteral("resets ")
            + locale.dayName(inZone(detail.at, zone).date().dayOfWeek(), QLocale::ShortFormat);
    case UsageDetail::Kind::Text:
        return QString::fromStdString(detail.text);
    }
    // Reached only for a kind outside the enumerators; gives an empty string.
    return {};
}

} // namespace brimlet
