#pragma once

#include "core/agents/SessionsWidgetFace.h"
#include "core/rack/WidgetLayout.h"

#include <QAbstractButton>

namespace brimlet {

/// One session in the sessions widget: lamp, mark, name and status label, with the tool in use
/// below in the wide size. The whole row is the button.
class SessionRowButton final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SessionRowButton(WidgetSize size, QWidget *parent = nullptr);

    const SessionsWidgetRow &row() const { return m_row; }
    void setRow(SessionsWidgetRow row);
    /// The name as drawn in the current width.
    QString shownName() const;
    QColor lampColor() const;
    QColor labelColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor toneColor(SessionTone tone) const;
    double spacing() const;
    QRectF nameRect() const;

    const WidgetSize m_size;
    SessionsWidgetRow m_row;
};

} // namespace brimlet
