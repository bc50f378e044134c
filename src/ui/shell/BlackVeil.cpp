#include "ui/shell/BlackVeil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brimlet {

BlackVeil::BlackVeil(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BlackVeil::setShown(double shown)
{
    const double clamped = std::clamp(shown, 0.0, 1.0);
    const int alpha = alphaOf(clamped);
    const bool changed = alpha != alphaOf(m_shown);
    m_shown = clamped;
    if (isHidden() == (alpha == 0) && !changed) {
        return;
    }
    // A step that darkens no pixel differently draws nothing: everything beneath the veil would
    // be drawn again for it. The veil keeps its place among its siblings: raised above the
    // others, the veil of content on its way out would darken the content coming in.
    setVisible(alpha > 0);
    if (changed) {
        update();
    }
}

int BlackVeil::alphaOf(double shown)
{
    return int(std::lround(255 * (1 - shown)));
}

void BlackVeil::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, alphaOf(m_shown)));
}

} // namespace brimlet
