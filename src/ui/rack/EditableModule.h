#pragma once

#include "core/rack/WidgetLayout.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

namespace brimlet {

class BlackVeil;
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
    /// Where the slot's motions stand: how far edit mode has come in (0...1), which brings in the
    /// chrome and dims the widget, and how much of the slot shows while it fades in or out.
    void setMotion(double editAmount, double presence);
    /// How strongly the chrome is drawn now, 0...1.
    double chromeOpacity() const { return m_chrome; }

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
    void applyMotion();
    WidgetSize storedSize() const;

    WidgetEntry m_entry;
    RackModel &m_model;
    QPointer<QWidget> m_content;
    BlackVeil *m_dimmer = nullptr;
    QAbstractButton *m_sizeKey = nullptr;
    QAbstractButton *m_ejectKey = nullptr;
    bool m_editing = false;
    bool m_faded = false;
    double m_editAmount = 0;
    double m_presence = 1;
    double m_chrome = 0;
    /// Whether the mask holds the chrome: in edit mode, and while the chrome fades out.
    bool m_maskHoldsChrome = false;
};

} // namespace brimlet
