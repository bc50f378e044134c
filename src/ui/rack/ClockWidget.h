#pragma once

#include <QLocale>
#include <QTimer>
#include <QWidget>

namespace brimlet {

class Clock;

/// The clock widget: the date above, the time below, in the locale's own words and order.
class ClockWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kTimeSize = 36;
    static constexpr double kSmallestTimeScale = 0.6;

    /// \p clock must outlive the view.
    explicit ClockWidget(const Clock &clock, QWidget *parent = nullptr);

    void setLocale(const QLocale &locale);
    QString dateText() const;
    QString timeText() const;
    /// The point size the time is drawn at in the current width.
    double timePointSize() const;
    /// Redrawing every second; only while on screen.
    bool isTicking() const { return m_ticks.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QDateTime now() const;

    const Clock &m_clock;
    QLocale m_locale = QLocale::system();
    QTimer m_ticks;
};

} // namespace brimlet
