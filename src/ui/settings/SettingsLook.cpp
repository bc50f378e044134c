#include "ui/settings/SettingsLook.h"

#include "ui/controls/BrimletStyle.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QPalette>

namespace brimlet::SettingsLook {
namespace {

void scaleFont(QWidget *widget, double factor)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    widget->setFont(font);
}

} // namespace

void makeCaption(QLabel *label)
{
    scaleFont(label, 0.85);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, colors.color(QPalette::PlaceholderText));
    label->setPalette(colors);
}

void makeFailure(QLabel *label)
{
    scaleFont(label, 0.93);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, QColor(215, 58, 50));
    label->setPalette(colors);
}

void makeMonospaced(QWidget *widget)
{
    widget->setFont(
        BrimletStyle::monospacedFont(QFontInfo(widget->font()).pixelSize(), QFont::Normal));
}

void makePage(QBoxLayout *layout)
{
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
}

} // namespace brimlet::SettingsLook
