#include "ui/usage/UsageDetailText.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Tuesday 2026-03-03, 14:05 UTC.
const Date kAt =
    Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 3).time_since_epoch()) + 14h + 5min;

TEST(UsageDetailTextTest, WritesTimesAndWeekdaysAsTheLocaleDoes)
{
    using Kind = UsageDetail::Kind;
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone tokyo("Asia/Tokyo");
    const struct {
        const char *name;
        UsageDetail detail;
        QLocale locale;
        QTimeZone zone;
        QString text;
    } rows[] = {
        {"24-hour time", {Kind::ResetsAtTime, kAt, {}}, british, utc,
            QStringLiteral("resets 14:05")},
        {"12-hour time", {Kind::ResetsAtTime, kAt, {}}, american, utc,
            QStringLiteral("resets 2:05 PM")},
        {"no seconds in the C locale", {Kind::ResetsAtTime, kAt + 7s, {}}, QLocale::c(), utc,
            QStringLiteral("resets 14:05")},
        {"stale reading", {Kind::AsOf, kAt, {}}, german, utc, QStringLiteral("as of 14:05")},
        {"weekday", {Kind::ResetsOnWeekday, kAt, {}}, british, utc, QStringLiteral("resets Tue")},
        {"weekday in German", {Kind::ResetsOnWeekday, kAt, {}}, german, utc,
            QStringLiteral("resets Di.")},
        {"the day where the user is", {Kind::ResetsOnWeekday, kAt + 10h, {}}, british, tokyo,
            QStringLiteral("resets Wed")},
        {"dash", {Kind::Dash, {}, {}}, british, utc, QStringLiteral("\u2014")},
        {"no plan limits", {Kind::NoPlanLimits, {}, {}}, british, utc,
            QStringLiteral("No plan limits")},
        {"text", {Kind::Text, {}, "of 272K"}, german, utc, QStringLiteral("of 272K")},
        {"empty", {Kind::Empty, {}, {}}, british, utc, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(usageDetailText(row.detail, row.locale, row.zone).toStdString(),
            row.text.toStdString());
    }
}

} // namespace
} // namespace brimlet
