#include "ui/shell/NotchPanel.h"

#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/ScreenCoordinates.h"
#include "platform/shell/X11PanelWindow.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/shell/NotchView.h"

#include <QEvent>
#include <QPolygon>

namespace brimlet {

NotchPanel::NotchPanel(EwmhWindowSystem &windows, IslandContents contents)
    : QWidget(nullptr,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus
            | Qt::NoDropShadowWindowHint),
      m_windows(windows), m_contents(std::move(contents))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    // Qt shows help texts only over the active window, and the panel is never active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Help texts and menus opened over the island look like the island, not the desktop.
    setStyleSheet(BrimletStyle::islandPopupStyle());
    setWindowTitle(QStringLiteral("Brimlet"));
    setFocusPolicy(Qt::NoFocus);
    m_compositorConnection = m_windows.onCompositorChange([this] { followCompositor(); });
}

NotchPanel::~NotchPanel()
{
    m_windows.keepAbove(0);
    // The presenter refers to the view: end it first.
    m_presenter.reset();
}

void NotchPanel::setContent(NotchViewModel &model)
{
    m_presenter.reset();
    delete m_view;
    m_view = new NotchView(this);
    m_view->setGeometry(rect());
    // Without a compositor a new cut reaches the screen at once, the frame drawn for it only
    // at the window's next update: cut at once, a growing island shows the last frame's edge
    // inside it (in the black the server fills the new room with) until then. The cut waits
    // for the frame.
    connect(m_view, &NotchView::shapeChanged, this, [this] { m_shapePending = true; });
    m_presenter = std::make_unique<IslandPresenter>(model, *m_view, m_contents);
    m_view->show();
    applyBoundingShape();
}

void NotchPanel::setFrame(const Rect &frame)
{
    const QRect geometry =
        ScreenCoordinates::toQt(frame, ScreenCoordinates::primaryBottom()).toAlignedRect();
    setGeometry(geometry);
    if (m_view) {
        m_view->setGeometry(rect());
        m_view->repaint();
    }
    applyInputRegion();
    applyBoundingShape();
}

void NotchPanel::show()
{
    m_cutToShape = !m_windows.hasCompositor();
    QWidget::show();
    X11PanelWindow::refuseCompositorShadow(static_cast<std::uint32_t>(winId()));
    if (!m_cutToShape) {
        X11PanelWindow::clearBoundingRegion(static_cast<std::uint32_t>(winId()));
    }
    applyInputRegion();
    applyBoundingShape();
    m_windows.keepAbove(static_cast<WindowId>(winId()));
}

void NotchPanel::followCompositor()
{
    // Without a compositor the see-through pixels would show as a black block, and with one the
    // cut would clip the island's shadow: switch at once, not at the next show.
    const bool cutToShape = !m_windows.hasCompositor();
    if (cutToShape == m_cutToShape) {
        return;
    }
    m_cutToShape = cutToShape;
    if (!testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    if (!m_cutToShape) {
        X11PanelWindow::clearBoundingRegion(static_cast<std::uint32_t>(winId()));
    }
    applyBoundingShape();
    if (m_view) {
        m_view->update();
    }
}

bool NotchPanel::event(QEvent *event)
{
    // An update request paints the window's changed parts and puts them on screen; the
    // outline they were drawn for is cut after them.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::UpdateRequest && m_shapePending) {
        applyBoundingShape();
    }
    return handled;
}

void NotchPanel::hide()
{
    QWidget::hide();
}

void NotchPanel::setInputRegion(const std::vector<Rect> &region)
{
    m_inputRegion = region;
    applyInputRegion();
}

void NotchPanel::applyInputRegion()
{
    const double bottom = ScreenCoordinates::primaryBottom();
    QRegion local;
    for (const Rect &rect : m_inputRegion) {
        local +=
            ScreenCoordinates::toQt(rect, bottom).toAlignedRect().translated(-geometry().topLeft());
    }
    m_localInputRegion = local;
    if (!testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const std::vector<QRect> rects(local.begin(), local.end());
    X11PanelWindow::setInputRegion(static_cast<std::uint32_t>(winId()), rects);
}

void NotchPanel::applyBoundingShape()
{
    m_shapePending = false;
    if (!m_cutToShape || !m_view || !testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    const QPolygon outline = m_view->islandPath().toFillPolygon().toPolygon();
    const QRegion shape = QRegion(outline).translated(m_view->pos());
    const std::vector<QRect> rects(shape.begin(), shape.end());
    X11PanelWindow::setBoundingRegion(static_cast<std::uint32_t>(winId()), rects);
}

} // namespace brimlet
