#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QTimer>
#include <QWidget>

namespace brimlet {

/// One line of text that shrinks, down to a floor, rather than wrap or be cut when short of room.
class FittedText final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kSmallestScale = 0.6;
    static constexpr int kRollMilliseconds = 300;
    /// A roll is drawn at 30 frames a second: smooth enough for a digit, and half the work of 60
    /// for a text that may change every second for hours.
    static constexpr int kRollFrameMilliseconds = 33;

    /// How changed characters of a new text of the same length enter: rolling in from above for
    /// a value that counts down, from below for one that counts up, or at once.
    enum class Roll { None, Down, Up };

    /// \p font is the size the text takes when it fits.
    FittedText(QFont font, QColor color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    void setFont(const QFont &font);
    void setAlignment(Qt::Alignment alignment);
    void setRoll(Roll roll) { m_roll = roll; }
    /// A change is rolling in; only while the text shows.
    bool isRolling() const;
    /// The font the text is drawn in at the present width.
    QFont fittedFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_opacity = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Roll m_roll = Roll::None;
    QString m_previous;
    double m_progress = 1;
    QTimer m_rollFrames;
    QElapsedTimer m_rollClock;
};

} // namespace brimlet
