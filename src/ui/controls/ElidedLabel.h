#pragma once

#include <QColor>
#include <QWidget>

namespace brimlet {

/// One line of text that gives way to an ellipsis when its space runs short.
class ElidedLabel final : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QFont &font, const QColor &color, Qt::TextElideMode mode = Qt::ElideRight,
        QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);
    /// The text as drawn in the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_mode;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace brimlet
