#include "ui/rack/ClockWidget.h"

#include "core/Clock.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/TextFit.h"
#include "ui/controls/BrimletStyle.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace brimlet {
namespace {

constexpr double kMinimumGap = 6;

QFont timeFont(double size)
{
    return BrimletStyle::monospacedFont(size, QFont::Medium);
}

/// The locale's short date pattern decides whether the day or the month comes first.
QString datePattern(const QLocale &locale)
{
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const auto day = shortFormat.indexOf(QLatin1Char('d'));
    const auto month = shortFormat.indexOf(QLatin1Char('M'));
    if (month >= 0 && day >= 0 && month < day) {
        return QStringLiteral("ddd MMM d");
    }
    return QStringLiteral("ddd d MMM");
}

/// The locale's short time: hours and minutes, with its AM/PM marker where it uses one.
QString timePattern(const QLocale &locale)
{
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    // A few locales put seconds or a zone into the short form; the clock shows neither.
    pattern.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    pattern.remove(QLatin1Char('t'));
    return pattern.trimmed();
}

} // namespace

ClockWidget::ClockWidget(const Clock &clock, QWidget *parent) : QWidget(parent), m_clock(clock)
{
    m_ticks.setInterval(1000);
    connect(&m_ticks, &QTimer::timeout, this, [this] { update(); });
}

void ClockWidget::showEvent(QShowEvent *)
{
    // The clock ticks only while it is on screen.
    update();
    m_ticks.start();
}

void ClockWidget::hideEvent(QHideEvent *)
{
    m_ticks.stop();
}

void ClockWidget::setLocale(const QLocale &locale)
{
    m_locale = locale;
    update();
}

QDateTime ClockWidget::now() const
{
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now().time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(since.count());
}

QString ClockWidget::dateText() const
{
    return m_locale.toString(now().date(), datePattern(m_locale)).toUpper();
}

QString ClockWidget::timeText() const
{
    return m_locale.toString(now().time(), timePattern(m_locale));
}

double ClockWidget::timePointSize() const
{
    const double natural = QFontMetricsF(timeFont(kTimeSize)).horizontalAdvance(timeText());
    return fittedPointSize(kTimeSize, natural, width(), kSmallestTimeScale);
}

QSize ClockWidget::sizeHint() const
{
    return {
        int(widget_id::width(WidgetID::Clock, WidgetSize::Small)), int(WidgetLayout::widgetHeight)};
}

void ClockWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont date = BrimletStyle::captionFont();
    const QFontMetricsF dateMetrics(date);
    painter.setFont(date);
    painter.setPen(BrimletStyle::textSecondary());
    painter.drawText(QPointF(0, dateMetrics.ascent()), dateText());

    const QFont time = timeFont(timePointSize());
    const QFontMetricsF timeMetrics(time);
    // The time sits in the middle of the room under the date, at least 6 points below it.
    const double room = height() - dateMetrics.height() - timeMetrics.height();
    const double gap = std::max(kMinimumGap, room / 2);
    painter.setFont(time);
    painter.setPen(BrimletStyle::textPrimary());
    painter.setClipRect(rect());
    painter.drawText(QPointF(0, dateMetrics.height() + gap + timeMetrics.ascent()), timeText());
}

} // namespace brimlet
