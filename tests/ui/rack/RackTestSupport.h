#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace brimlet::rack_test {

/// Sends one mouse event to \p widget at \p local, as the window system would deliver it.
inline bool sendMouse(
    QWidget *widget, QEvent::Type type, QPointF local, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

/// Presses and releases the left button in the middle of \p button.
inline void click(QAbstractButton *button)
{
    const QPointF centre = QRectF(button->rect()).center();
    sendMouse(button, QEvent::MouseButtonPress, centre);
    sendMouse(button, QEvent::MouseButtonRelease, centre);
}

} // namespace brimlet::rack_test
