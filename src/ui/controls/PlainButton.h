#pragma once

#include <QAbstractButton>
#include <QColor>

namespace brimlet {

/// A button that is only its text: small upper-case monospaced letters, the whole text frame
/// clickable.
class PlainButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PlainButton(const QString &text, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace brimlet
