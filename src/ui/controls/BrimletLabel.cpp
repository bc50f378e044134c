/*
 * Keeps a label's text upper-cased in the caption font, with its colour set through the palette's
 * window-text role.
 */
#include "ui/controls/BrimletLabel.h"

#include "ui/controls/BrimletStyle.h"

namespace brimlet {

BrimletLabel::BrimletLabel(const QString &text, const QColor &color, QWidget *parent)
    : QLabel(parent)
{
    setFont(BrimletStyle::captionFont());
    setColor(color);
    setCaption(text);
}

void BrimletLabel::setCaption(const QString &text)
{
    // Upper-cases on every set, so callers pass the caption in any case.
    setText(text.toUpper());
}

void BrimletLabel::setColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

} // namespace brimlet
