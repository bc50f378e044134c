#pragma once

#include <QColor>
#include <QLabel>

namespace brimlet {

/// A short caption: small, upper-case, letter-spaced monospaced text.
class BrimletLabel final : public QLabel
{
    Q_OBJECT

public:
    BrimletLabel(const QString &text, const QColor &color, QWidget *parent = nullptr);

    void setCaption(const QString &text);
    void setColor(const QColor &color);
};

} // namespace brimlet
