#pragma once

#include "core/shell/Spring.h"
#include "core/shell/TextRoll.h"
#include "ui/controls/FrameLoop.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>
#include <vector>

namespace brimlet {

/// One line of text that shrinks, down to a floor, rather than wrap or be cut when short of room.
class FittedText final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kSmallestScale = 0.6;
    /// A roll is drawn at 30 frames a second: smooth enough for a digit, and half the work of 60
    /// for a text that may change every second for hours.
    static constexpr int kRollFrameMilliseconds = 33;

    /// \p font is the size the text takes when it fits.
    FittedText(QFont font, QColor color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    /// The same font again changes nothing, so a view may set it on every redraw.
    void setFont(const QFont &font);
    void setAlignment(Qt::Alignment alignment);
    /// How a changed text comes in: its changed characters roll, or (without a roll) it changes
    /// at once.
    void setRoll(std::optional<TextRoll> roll);
    /// A change is rolling in; only while the text shows.
    bool isRolling() const;
    /// The font the text is drawn in at the present width.
    QFont fittedFont() const;
    /// The band the characters take (baseline to capital height, and a little more), in this
    /// widget's coordinates; a roll stays inside it.
    QRectF rowRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Moves a roll forward as if \p elapsed had passed; for tests.
    void advanceRollForTesting(Seconds elapsed) { advanceRoll(elapsed); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void advanceRoll(Seconds elapsed);
    /// How wide the text stands in \p font: while a text of another length rolls in, between
    /// the old width and the new.
    double naturalWidth(const QFont &font) const;
    void stopRoll();
    void paintRoll(QPainter &painter, const QFont &font);

    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_opacity = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<TextRoll> m_roll;
    QString m_previous;
    std::vector<RollColumn> m_columns;
    /// The old and new texts differ in width: the text's room changes on every frame of the roll.
    bool m_resizesAsItRolls = false;
    SpringValue m_progress{1};
    FrameLoop m_rollFrames;
};

} // namespace brimlet
