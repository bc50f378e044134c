#include "ui/settings/SettingsLook.h"

#include "ui/controls/BrimletStyle.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QWidget>

#include <algorithm>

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

void makeSection(QWidget *section, QBoxLayout *layout)
{
    // From the outer edge: a one-point frame and 9 points above and below, 10 at the sides. A
    // group box's frame leaves room for a title it does not have; this takes it back.
    const QMargins inset(10, 9, 10, 9);
    const QMargins frame = section->contentsMargins();
    layout->setContentsMargins(std::max(0, inset.left() - frame.left()),
        std::max(0, inset.top() - frame.top()), std::max(0, inset.right() - frame.right()),
        std::max(0, inset.bottom() - frame.bottom()));
}

} // namespace brimlet::SettingsLook
