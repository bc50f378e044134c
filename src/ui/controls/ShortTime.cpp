#include "ui/controls/ShortTime.h"

#include <QRegularExpression>

namespace brimlet {

QString shortTimeOfDay(const QTime &time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The seconds with the separator before them ("HH:mm:ss" becomes "HH:mm").
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z']*s+"));
    format.remove(seconds);
    return locale.toString(time, format);
}

} // namespace brimlet
