#include "ui/controls/AccentFollower.h"

#include "ui/controls/BrimletStyle.h"

#include <QEvent>
#include <QWidget>

namespace brimlet {

AccentFollower::AccentFollower(QWidget &view, std::function<void()> onChange)
    : QObject(&view), m_view(view), m_onChange(std::move(onChange)),
      m_given(BrimletStyle::accentOf(&view))
{
    m_view.installEventFilter(this);
}

Accent AccentFollower::accent() const
{
    m_given = BrimletStyle::accentOf(&m_view);
    return m_given;
}

bool AccentFollower::eventFilter(QObject *watched, QEvent *event)
{
    // Painting is the one moment every way of a new accent reaching the view passes through:
    // the island setting it, the view moving into another island, the view being shown again.
    if (watched == &m_view && event->type() == QEvent::Paint
        && BrimletStyle::accentOf(&m_view) != m_given) {
        accent();
        m_onChange();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace brimlet
