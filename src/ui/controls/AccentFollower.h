#pragma once

#include "core/shell/Accent.h"

#include <QObject>

#include <functional>

class QWidget;

namespace brimlet {

/// Tells a view that keeps colours of the accent in its parts that the accent it stands in has
/// changed. It looks just before each paint of the view, so a view that was hidden while the
/// accent changed, or built before the island took it in, catches up on its first paint.
class AccentFollower final : public QObject
{
    Q_OBJECT

public:
    /// Watches \p view, which owns the follower. \p onChange runs before the first paint that
    /// finds another accent than accent() last gave.
    AccentFollower(QWidget &view, std::function<void()> onChange);

    /// The accent the view stands in now.
    Accent accent() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_view;
    std::function<void()> m_onChange;
    mutable Accent m_given;
};

} // namespace brimlet
