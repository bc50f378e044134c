#pragma once

#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/rack/PageSwipe.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/Spring.h"
#include "ui/controls/FrameLoop.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace brimlet {

class EditableModule;
class PageDots;
class RackModel;
class WidgetLibraryView;
class WidgetViewFactory;

/// The content of the open island: the widgets of the rack's current page side by side, page
/// dots, the library in its place while it is open, and, in edit mode, reordering by dragging
/// (with a ghost that follows the pointer and page flips at the rack's edges). A long press or
/// the context menu enters edit mode; horizontal swipes over the rack turn its pages.
///
/// The rack lies in rackRect(); the rest of the view leaves room for the chrome and the dots.
/// Positions in the rack ("rack coordinates") count from the rack's top-left corner.
class RackView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr Seconds kLongPress{0.5};
    static constexpr Seconds kEdgeFlipDelay{0.5};
    /// The page dots sit this far above the rack's top-right corner.
    static constexpr double kDotsRise = 32;

    /// \p model, \p views and \p scheduler must outlive the view.
    RackView(RackModel &model, const WidgetViewFactory &views, Scheduler &scheduler,
        QWidget *parent = nullptr);
    ~RackView() override;

    QRect rackRect() const { return m_rackRect; }
    void setRackRect(const QRect &rect);

    /// The slot of \p id when it is on screen.
    EditableModule *module(WidgetID id) const;
    /// The widgets on screen, left to right.
    std::vector<WidgetID> shownIds() const;
    /// Each widget on screen, in rack coordinates.
    std::map<WidgetID, QRectF> frames() const;
    PageDots *pageDots() const { return m_dots; }
    WidgetLibraryView *library() const { return m_library; }
    bool isShowingHint() const { return m_showingHint; }
    /// The ghost's centre in rack coordinates while a widget is dragged.
    std::optional<QPointF> ghostCentre() const { return m_ghostCentre; }
    QWidget *ghost() const { return m_ghost; }
    /// How far edit mode has come in, 0...1: the chrome, the dimming, and the edit header and
    /// tray beside the rack follow it.
    double editAmount() const { return m_editAmount.value(); }
    /// Whether slots are still sliding or fading.
    bool isMoving() const { return m_motionFrames.isRunning() || m_motionPending; }

    /// Stops the rack's own frames: from now on only advanceMotionForTesting moves its slots,
    /// so a test can step it with the island and look at every frame.
    void holdMotionForTesting();
    void advanceMotionForTesting(Seconds elapsed) { advanceMotion(elapsed); }

Q_SIGNALS:
    /// Every step of edit mode coming in or going out.
    void editAmountChanged(double amount);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// A slot on its way out: sliding off with its page, or fading where it was.
    struct Leaving {
        QPointer<EditableModule> slot;
        double y = 0;
        SpringValue x;
        SpringValue presence;
        /// Which way it slides off with its page: -1 left, +1 right, 0 fading in place.
        int direction = 0;
    };

    struct Press {
        WidgetID id;
        QPointF origin; ///< rack coordinates
        bool dragging = false;
    };

    /// How slots already on screen reach new places: sliding there, or carried along with their
    /// motion when the rack itself moved.
    enum class SlotMove { Slide, Carry };

    void relayout(SlotMove move = SlotMove::Slide);
    void placeDots(int pageCount);
    void advanceMotion(Seconds elapsed);
    void startMotion();
    void leave(WidgetID id, EditableModule *slot, int fromPage, int toPage);
    /// Keeps a slot sliding off with its page headed wholly beyond the view's side, however the
    /// view's width changed since it set off.
    void headOut(Leaving &leaving) const;
    /// Whether a leaving slot shows nothing more inside the view.
    bool isGone(const Leaving &leaving) const;
    QPointF toRack(const QPointF &point) const;
    bool isOurs(QObject *watched) const;
    bool handleWheel(QWheelEvent *event);
    void watchLongPress(QEvent *event);
    void dragChanged(WidgetID id, QPointF translation, QPointF location);
    void dragEnded();
    void clearDrag();
    void placeGhost();
    void flipAtEdge(int direction);

    RackModel &m_model;
    const WidgetViewFactory &m_views;
    Scheduler &m_scheduler;
    QRect m_rackRect;
    std::map<WidgetID, EditableModule *> m_modules;
    /// Where each slot goes (its top-left in the view), and its horizontal motion on the way.
    std::map<WidgetID, QPointF> m_slotTargets;
    std::map<WidgetID, SpringValue> m_slotMotion;
    std::map<WidgetID, SpringValue> m_slotPresence;
    std::vector<Leaving> m_leaving;
    SpringValue m_editAmount;
    /// The page on screen, once the rack has shown one; the slots shown before the library
    /// opened, which come back without a motion when it closes.
    std::optional<int> m_shownPage;
    std::vector<WidgetID> m_shownBeforeLibrary;
    FrameLoop m_motionFrames;
    bool m_motionHeld = false;
    /// Something moves while the frames are held.
    bool m_motionPending = false;
    std::vector<WidgetID> m_shown;
    PageDots *m_dots = nullptr;
    WidgetLibraryView *m_library = nullptr;
    QWidget *m_ghost = nullptr;
    QPixmap m_ghostPicture;
    bool m_showingHint = false;
    bool m_watching = false;

    std::optional<Press> m_press;
    std::map<WidgetID, QRectF> m_dragStartFrames;
    std::optional<QRectF> m_draggedStartFrame;
    std::optional<QPointF> m_ghostCentre;
    Task m_edgeFlip;

    Task m_longPress;
    QPointF m_longPressOrigin;
    PageSwipe m_swipe;
    Connection m_modelConnection;
};

} // namespace brimlet
