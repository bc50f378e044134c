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

/// Presses and releases the left button at \p at in \p window, on whatever lies on top there.
inline void clickAt(QWidget &window, QPointF at)
{
    QWidget *target = window.childAt(at.toPoint());
    if (!target) {
        target = &window;
    }
    const QPointF local = target->mapFrom(&window, at);
    sendMouse(target, QEvent::MouseButtonPress, local);
    sendMouse(target, QEvent::MouseButtonRelease, local);
}

} // namespace brimlet::rack_test
