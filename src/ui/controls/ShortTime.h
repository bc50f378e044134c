#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace brimlet {

/// \p time as \p locale writes a time of day in its short form, always without seconds: some
/// locales (the C locale among them) keep seconds there, and no time the island shows needs them.
QString shortTimeOfDay(const QTime &time, const QLocale &locale = QLocale());

} // namespace brimlet
