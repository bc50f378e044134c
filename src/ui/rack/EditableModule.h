#pragma once

#include "core/rack/WidgetLayout.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace brimlet {

class RackModel;

/// One slot of the rack: the widget's view and, in edit mode, the chrome around it (an accent
/// frame with corner dots, a grip, and keys that resize and remove the widget). The view sits
/// kMargin in from every side, so the chrome never leaves the slot.
class EditableModule final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kMargin = 20;
    /// The frame lies this far outside the widget; drags may start anywhere inside it.
    static constexpr double kFrameOutset = 6;

    /// \p model must outlive the module; \p content (may be null) becomes its child.
    EditableModule(
        WidgetEntry entry, RackModel &model, QWidget *content, QWidget *parent = nullptr);

    const WidgetEntry &entry() const { return m_entry; }
    QWidget *content() const { return m_content; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    /// The dragged widget's own slot is drawn faint while its ghost follows the pointer.
    void setFaded(bool faded);
    bool isFaded() const { return m_faded; }

    /// The widget's rectangle in the module.
    QRectF contentRect() const;
    /// The frame: the widget's rectangle grown by kFrameOutset.
    QRectF frameRect() const
    {
        return contentRect().adjusted(-kFrameOutset, -kFrameOutset, kFrameOutset, kFrameOutset);
    }
    QAbstractButton *sizeKey() const { return m_sizeKey; }
    QAbstractButton *ejectKey() const { return m_ejectKey; }
    /// Repaints the keys and frame after the stored layout changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void placeKeys();
    void limitInputToWhatIsDrawn();
    WidgetSize storedSize() const;

    WidgetEntry m_entry;
    RackModel &m_model;
    QPointer<QWidget> m_content;
    QWidget *m_dimmer = nullptr;
    QAbstractButton *m_sizeKey = nullptr;
    QAbstractButton *m_ejectKey = nullptr;
    bool m_editing = false;
    bool m_faded = false;
};

} // namespace brimlet
