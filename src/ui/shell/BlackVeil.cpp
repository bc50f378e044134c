#include "ui/shell/BlackVeil.h"

#include <QPainter>

#include <algorithm>

namespace brimlet {

BlackVeil::BlackVeil(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void BlackVeil::setShown(double shown)
{
    const double clamped = std::clamp(shown, 0.0, 1.0);
    if (clamped == m_shown && isHidden() == (clamped >= 1)) {
        return;
    }
    m_shown = clamped;
    setVisible(m_shown < 1);
    raise();
    update();
}

void BlackVeil::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(1 - m_shown)));
}

} // namespace brimlet
