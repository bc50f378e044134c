/*
 * Shows the rack's current page as a row of editable slots placed by RackGeometry and moved by
 * springs, and puts the widget library in the rack's place while the model shows it. Every model
 * change reaches relayout through onChange; relayout keeps or replaces slots by entry, sets spring
 * targets and starts the frame loop, and advanceMotion then steps each spring per frame, moves
 * slots, deletes finished leaving slots and stops the loop once all have settled. While shown, an
 * application-wide event filter watches wheel and mouse events over the view and its descendants
 * to turn pages and detect long presses without taking clicks. In edit mode a drag keeps the
 * frames as they were when it started, asks the model for a drop index from the ghost's centre,
 * and arms a delayed page flip near the rack's edges.
 */
#include "ui/rack/RackView.h"

#include "core/rack/RackGeometry.h"
#include "core/rack/RackModel.h"
#include "core/rack/RackMotion.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/WheelReading.h"
#include "ui/rack/EditableModule.h"
#include "ui/rack/PageDots.h"
#include "ui/rack/WidgetLibraryView.h"
#include "ui/rack/WidgetViewFactory.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// Ghost sizes in pixels: the card's corner radius, the total spread of the four shadow layers, how
// far the shadow sits below the card, and how far the ghost rides above the dragged slot's centre.
constexpr double kGhostCorner = 6;
constexpr double kGhostShadow = 8;
constexpr double kGhostShadowDrop = 4;
constexpr double kGhostLift = 2;
// 16 ms between motion frames, about 62 frames a second.
constexpr std::chrono::milliseconds kMotionFrameInterval{16};

/// The dragged widget's floating copy: a black card with a shadow under the slot's picture.
class RackGhost final : public QWidget
{
public:
    explicit RackGhost(QWidget *parent) : QWidget(parent)
    {
        // Moves and the release under the ghost go to what lies beneath it, so the rack view keeps
        // receiving the drag.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void setPicture(const QPixmap &picture, const QRectF &card)
    {
        m_picture = picture;
        m_card = card;
        // The pixmap is in device pixels: a 200×80 slot rendered at ratio 2 is 400×160, divided
        // back to 200×80; ratios below 1 are treated as 1.
        resize(picture.size() / std::max(picture.devicePixelRatio(), 1.0));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A soft shadow made of a few widening, fading layers below the card.
        for (int layer = 1; layer <= 4; ++layer) {
            // Spreads of 2, 4, 6 and 8 pixels; each layer has alpha 38, so the shadow is darkest
            // near the card, where all four overlap.
            const double spread = kGhostShadow * layer / 4;
            painter.setBrush(QColor(0, 0, 0, 38));
            painter.drawRoundedRect(
                m_card.translated(0, kGhostShadowDrop).adjusted(-spread, -spread, spread, spread),
                kGhostCorner + spread, kGhostCorner + spread);
        }
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(m_card, kGhostCorner, kGhostCorner);
        // Drawn at the origin because the ghost is sized to the picture, and the card rectangle is
        // the slot's frameRect in the same coordinates.
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    QRectF m_card;
};

// Any value outside the listed phases falls back to None.
ScrollSample::Phase phaseOf(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::NoScrollPhase:
        return ScrollSample::Phase::None;
    case Qt::ScrollBegin:
        return ScrollSample::Phase::Begin;
    case Qt::ScrollUpdate:
        return ScrollSample::Phase::Update;
    case Qt::ScrollEnd:
        return ScrollSample::Phase::End;
    case Qt::ScrollMomentum:
        return ScrollSample::Phase::Momentum;
    }
    return ScrollSample::Phase::None;
}

} // namespace

RackView::RackView(
    RackModel &model, const WidgetViewFactory &views, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_model(model), m_views(views), m_scheduler(scheduler),
      m_motionFrames(kMotionFrameInterval, [this](Seconds elapsed) { advanceMotion(elapsed); })
{
    m_dots = new PageDots(this);
    m_dots->setOnSelect([this](int index) { m_model.setPage(index); });
    m_ghost = new RackGhost(this);
    // The edit amount starts at its end value, so a view created during edit mode does not animate
    // into it.
    m_editAmount.reset(m_model.isEditing() ? 1 : 0);
    // The connection lives in m_modelConnection, so every model change relays out while the view
    // exists.
    m_modelConnection = m_model.onChange.connect([this] { relayout(); });
    relayout();
}

RackView::~RackView()
{
    // The filter may still be installed if the view is destroyed without being hidden first.
    if (m_watching) {
        qApp->removeEventFilter(this);
    }
}

void RackView::setRackRect(const QRect &rect)
{
    if (rect == m_rackRect) {
        return;
    }
    // The change of the rack's centre: old left 100 and width 400 against new left 80 and width
    // 440 gives -20 + 40/2 = 0, so a rack that grew evenly moves nothing; odd width changes round
    // toward zero.
    const int moved = rect.left() - m_rackRect.left() + (rect.width() - m_rackRect.width()) / 2;
    m_rackRect = rect;
    // The island changed size around the rack: slots keep their motion relative to where they
    // are going, so a slide under way goes on from where it is.
    for (Leaving &leaving : m_leaving) {
        leaving.x.shift(moved);
        headOut(leaving);
    }
    // Carry keeps each staying slot's spring offset from its target, so the rack's own move does
    // not become a slide.
    relayout(SlotMove::Carry);
}

EditableModule *RackView::module(WidgetID id) const
{
    const auto found = m_modules.find(id);
    // Null when the widget has no slot on the current page.
    return found == m_modules.end() ? nullptr : found->second;
}

std::vector<WidgetID> RackView::shownIds() const
{
    return m_shown;
}

std::map<WidgetID, QRectF> RackView::frames() const
{
    std::map<WidgetID, QRectF> frames;
    for (const auto &[id, module] : m_modules) {
        // Where the slot is going, not where its motion has got to.
        const auto target = m_slotTargets.find(id);
        // A slot with no recorded target falls back to its current widget position; subtracting
        // the rack's top-left turns view coordinates into rack coordinates.
        const QPointF at = target == m_slotTargets.end() ? QPointF(module->pos()) : target->second;
        frames[id] = module->contentRect().translated(at - QPointF(m_rackRect.topLeft()));
    }
    return frames;
}

QPointF RackView::toRack(const QPointF &point) const
{
    return point - QPointF(m_rackRect.topLeft());
}

void RackView::relayout(SlotMove move)
{
    const bool editing = m_model.isEditing();
    if (!editing && m_press) {
        // Edit mode ended under the pointer: the model has already dropped its drag.
        clearDrag();
    }
    // Once the target changes, the spring moves the edit amount toward 1 or 0 over later frames.
    m_editAmount.setTarget(editing ? 1 : 0);
    if (!m_editAmount.isSettled()) {
        startMotion();
    }
    if (editing && m_model.isShowingLibrary()) {
        if (!m_library) {
            // Remembered only on entering the library, so relayouts while it stays open do not
            // overwrite the list with the now-empty m_shown.
            m_shownBeforeLibrary = m_shown;
        }
        for (auto &[id, module] : m_modules) {
            module->hide();
            module->deleteLater();
        }
        for (Leaving &leaving : m_leaving) {
            // Leaving slots are deleted at once rather than left to finish their motion.
            delete leaving.slot.data();
        }
        m_leaving.clear();
        m_modules.clear();
        m_slotTargets.clear();
        m_slotMotion.clear();
        m_slotPresence.clear();
        m_shown.clear();
        if (!m_library) {
            m_library = new WidgetLibraryView(m_model, this);
            m_library->show();
        }
        // The library occupies exactly the rack's rectangle, with no dots or hint beside it.
        m_library->setGeometry(m_rackRect);
        m_dots->hide();
        m_showingHint = false;
        update();
        return;
    }
    std::vector<WidgetID> shownBefore = m_shown;
    if (m_library) {
        // Its own "Add" or "Back" key may be the one being clicked.
        m_library->hide();
        m_library->deleteLater();
        m_library = nullptr;
        // Slots that were on screen before the library opened count as already shown, so they
        // reappear without an entering motion.
        shownBefore = std::exchange(m_shownBeforeLibrary, {});
    }

    const auto pages = m_model.previewLayout().pages();
    const int pageCount = static_cast<int>(pages.size());
    std::vector<WidgetEntry> entries;
    const int page = m_model.shownPage();
    if (!pages.empty()) {
        entries = pages[static_cast<std::size_t>(page)];
    }
    // The hint appears only when there are no pages and edit mode is off.
    m_showingHint = pages.empty() && !editing;
    // The first page shown comes with the island's own motion; later changes move on their own.
    const std::optional<int> fromPage = std::exchange(m_shownPage, page);

    // Slots of widgets that left the page, or changed size, go: off with their page, or fading
    // where they were. Their views end with them.
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        // Matched by the whole entry rather than the id, so a widget whose size changed no longer
        // matches and its slot is replaced.
        const auto kept = std::find(entries.begin(), entries.end(), it->second->entry());
        if (kept != entries.end()) {
            ++it;
            continue;
        }
        if (fromPage) {
            // The slot passes to m_leaving, which deletes it once it is out of sight or has faded.
            leave(it->first, it->second, *fromPage, page);
        } else {
            it->second->hide();
            it->second->deleteLater();
        }
        // Its springs are dropped too, so a new slot for the same id starts from fresh values.
        m_slotTargets.erase(it->first);
        m_slotMotion.erase(it->first);
        m_slotPresence.erase(it->first);
        it = m_modules.erase(it);
    }
    std::vector<double> widths;
    for (const auto &entry : entries) {
        widths.push_back(entry.width());
    }
    // One horizontal offset inside the rack per entry, in entry order.
    const auto positions =
        RackGeometry::slotPositions(widths, m_rackRect.width(), m_model.customSpacing());
    // Centres the widgets vertically: a rack 120 high with a widgetHeight of 80 gives a top of 20.
    const double top = (m_rackRect.height() - WidgetLayout::widgetHeight) / 2;
    m_shown.clear();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const WidgetEntry &entry = entries[index];
        // The slot widget reaches kMargin beyond its content on the left and top, so its top-left
        // is set back by that much for the content to land on the computed position.
        const QPointF target(m_rackRect.left() + positions[index] - EditableModule::kMargin,
            m_rackRect.top() + top - EditableModule::kMargin);
        m_slotTargets[entry.id] = target;
        // operator[] creates springs for ids not yet seen; new slots reset them just below.
        SpringValue &motion = m_slotMotion[entry.id];
        SpringValue &presence = m_slotPresence[entry.id];
        EditableModule *slot = module(entry.id);
        if (!slot) {
            slot = new EditableModule(
                entry, m_model, m_views.build(entry.id, entry.size, nullptr), this);
            m_modules[entry.id] = slot;
            const bool wasShown =
                std::find(shownBefore.begin(), shownBefore.end(), entry.id) != shownBefore.end();
            // Only a slot new to the screen after a page change enters with a motion; a default
            // SlotMotion leaves it still at its target.
            const RackMotion::SlotMotion enter = fromPage && !wasShown
                ? RackMotion::slotMotion(RackMotion::SlotChange::Enters, *fromPage, page, width())
                : RackMotion::SlotMotion{};
            // The spring starts at the target plus the entering offset and slides from there
            // toward the target.
            motion.reset(target.x() + enter.fromOffset);
            presence.reset(enter.fromPresence);
            presence.setTarget(enter.toPresence);
        }
        // Widgets that change places slide there on the island's spring.
        if (move == SlotMove::Carry) {
            // With Carry the spring moves by as much as its target moved before the new target is
            // set, so the slot keeps its remaining distance instead of sliding across the whole
            // change.
            motion.shift(target.x() - motion.target());
        }
        motion.setTarget(target.x());
        // Horizontal position comes from the spring; the vertical position is set directly.
        slot->move(QPointF(motion.value(), target.y()).toPoint());
        if (!motion.isSettled() || !presence.isSettled()) {
            startMotion();
        }
        slot->setEditing(editing);
        // The slot being dragged is faded while the ghost stands in for it.
        slot->setFaded(m_model.draggingID() == entry.id);
        slot->setMotion(m_editAmount.value(), presence.value());
        slot->refresh();
        slot->show();
        m_shown.push_back(entry.id);
    }
    // Each slot's keys stand on its top-right corner, over the next slot's edge: earlier slots
    // lie on top.
    for (auto id = m_shown.rbegin(); id != m_shown.rend(); ++id) {
        // Raising from the last slot to the first leaves the first slot on top.
        module(*id)->raise();
    }
    placeDots(pageCount);
    m_dots->setVisible(!editing && pageCount > 1);
    // Raised after the slots so the ghost stays above all of them.
    m_ghost->raise();
    update();
}

void RackView::leave(WidgetID id, EditableModule *slot, int fromPage, int toPage)
{
    const RackMotion::SlotMotion motion =
        RackMotion::slotMotion(RackMotion::SlotChange::Leaves, fromPage, toPage, width());
    Leaving leaving;
    leaving.slot = slot;
    leaving.y = slot->y();
    const auto x = m_slotMotion.find(id);
    // Starts from the slot's current spring value, or from its widget position when it has no
    // spring, so the motion continues without a jump.
    leaving.x.reset(x == m_slotMotion.end() ? slot->x() : x->second.value());
    leaving.x.setTarget(leaving.x.value() + motion.toOffset);
    const auto presence = m_slotPresence.find(id);
    // A slot with no presence spring counts as fully present.
    leaving.presence.reset(presence == m_slotPresence.end() ? 1 : presence->second.value());
    leaving.presence.setTarget(motion.toPresence);
    // The direction follows the sign of the leaving offset: -300 gives -1, and 0 means it fades
    // where it is.
    leaving.direction = motion.toOffset < 0 ? -1 : motion.toOffset > 0 ? 1 : 0;
    headOut(leaving);
    // On its way out it takes no clicks, and is drawn behind the slots that stay.
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    slot->lower();
    m_leaving.push_back(std::move(leaving));
    startMotion();
}

void RackView::headOut(Leaving &leaving) const
{
    // The QPointer is null once the slot is deleted, and then there is nothing left to aim.
    if (leaving.slot) {
        leaving.x.setTarget(RackMotion::leavingTarget(
            leaving.direction, leaving.x.target(), leaving.slot->width(), width()));
    }
}

bool RackView::isGone(const Leaving &leaving) const
{
    if (!leaving.slot) {
        // A slot deleted elsewhere counts as gone.
        return true;
    }
    if (leaving.direction == 0) {
        // A fading slot is gone once both its springs have settled.
        return leaving.x.isSettled() && leaving.presence.isSettled();
    }
    const QRect shown = leaving.slot->geometry();
    // A sliding slot is gone as soon as its geometry is out of sight, even while its spring still
    // moves.
    return RackMotion::isOutOfSight(shown.left(), shown.width(), width());
}

void RackView::startMotion()
{
    if (m_motionHeld) {
        // While held, the request is only recorded, so isMoving still reports motion without the
        // loop running.
        m_motionPending = true;
        return;
    }
    m_motionFrames.start();
}

void RackView::holdMotionForTesting()
{
    m_motionHeld = true;
    // Motion already running becomes pending, so isMoving still reports it after the loop stops.
    m_motionPending = m_motionPending || m_motionFrames.isRunning();
    m_motionFrames.stop();
}

void RackView::advanceMotion(Seconds elapsed)
{
    // Stays true only if every spring stepped in this frame has settled.
    bool settled = true;
    const auto step = [&](SpringValue &value) {
        value.advance(BrimletStyle::motion, elapsed);
        settled = settled && value.isSettled();
    };
    step(m_editAmount);
    for (auto &[id, slot] : m_modules) {
        SpringValue &motion = m_slotMotion[id];
        SpringValue &presence = m_slotPresence[id];
        step(motion);
        step(presence);
        const auto target = m_slotTargets.find(id);
        if (target != m_slotTargets.end()) {
            // Slots without a recorded target keep their place and only update their motion.
            slot->move(QPointF(motion.value(), target->second.y()).toPoint());
        }
        slot->setMotion(m_editAmount.value(), presence.value());
    }
    for (Leaving &leaving : m_leaving) {
        step(leaving.x);
        step(leaving.presence);
        if (leaving.slot) {
            leaving.slot->move(QPointF(leaving.x.value(), leaving.y).toPoint());
            leaving.slot->setMotion(m_editAmount.value(), leaving.presence.value());
        }
    }
    // Deleting the slot nulls its QPointer, so the entry is dropped in the same pass, as is any
    // entry whose slot was deleted elsewhere.
    std::erase_if(m_leaving, [this](Leaving &leaving) {
        if (isGone(leaving)) {
            delete leaving.slot.data();
        }
        return !leaving.slot;
    });
    // Emitted on every frame, whether or not the amount changed.
    Q_EMIT editAmountChanged(m_editAmount.value());
    // The loop stops only when nothing moves any more, which also clears a pending request.
    if (settled) {
        m_motionFrames.stop();
        m_motionPending = false;
    }
}

void RackView::placeDots(int pageCount)
{
    m_dots->setPages(pageCount, m_model.page());
    const QSize size = m_dots->sizeHint();
    // QRect::right is one short of left plus width, hence the +1; the hit margin lets the hit area
    // reach past the rack's corner while the dots line up with it, kDotsRise above the rack.
    m_dots->setGeometry(int(m_rackRect.right() + 1 - size.width() + PageDots::kHitMargin),
        int(m_rackRect.top() - kDotsRise - PageDots::kHitMargin), size.width(), size.height());
    m_dots->raise();
}

void RackView::resizeEvent(QResizeEvent *)
{
    // Rack placement depends on the view's width, so any resize lays the slots out again.
    relayout();
}

void RackView::paintEvent(QPaintEvent *)
{
    // Nothing else is painted here; the slots, dots and library are child widgets.
    if (!m_showingHint) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(BrimletStyle::captionFont());
    painter.setPen(BrimletStyle::textSecondary());
    painter.drawText(m_rackRect, Qt::AlignCenter,
        QStringLiteral("No widgets \u00B7 hold or right-click to edit").toUpper());
}

void RackView::showEvent(QShowEvent *)
{
    // Swipes and long presses are watched over everything in the rack, the widgets' own
    // controls included, without taking their clicks.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

void RackView::hideEvent(QHideEvent *)
{
    // Removing the filter while hidden keeps events that no longer concern a visible rack from
    // being watched.
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    m_longPress.cancel();
    // A drag in progress is ended in the model too, so the model is not left dragging after the
    // view disappears.
    if (m_press && m_press->dragging) {
        dragEnded();
    }
    clearDrag();
}

bool RackView::isOurs(QObject *watched) const
{
    // Only widgets count: the view itself or any of its descendants; other objects give false.
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && (widget == this || isAncestorOf(widget));
}

bool RackView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (isOurs(watched)) {
            // Only wheel events can be consumed; when a page turns, the watched child does not see
            // them.
            return handleWheel(static_cast<QWheelEvent *>(event));
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (isOurs(watched)) {
            watchLongPress(event);
        }
        // Mouse events always pass on, so widgets' controls still get their clicks.
        return false;
    default:
        return false;
    }
}

bool RackView::handleWheel(QWheelEvent *event)
{
    // Mapped from the global position because the event may belong to a child with its own
    // coordinates.
    const QPoint local = mapFromGlobal(event->globalPosition()).toPoint();
    const int pageCount = static_cast<int>(m_model.layout().pages().size());
    // Outside the rack, or with fewer than two pages, the wheel goes on to whatever is under it.
    if (!m_rackRect.contains(local) || pageCount < 2) {
        return false;
    }
    ScrollSample sample;
    sample.phase = phaseOf(event->phase());
    // Qt's timestamp is in milliseconds.
    sample.time = MonotonicTime(std::chrono::milliseconds(event->timestamp()));
    const WheelReading reading = WheelReading::of(*event);
    sample.isInverted = reading.isInverted;
    sample.isPrecise = reading.delta.isPrecise;
    sample.dx = reading.delta.dx;
    sample.dy = reading.delta.dy;
    int step = 0;
    switch (m_swipe.handle(sample)) {
    // PassOn leaves the event to its receiver; Consumed takes it without turning a page.
    case PageSwipe::Outcome::PassOn:
        return false;
    case PageSwipe::Outcome::Consumed:
        return true;
    case PageSwipe::Outcome::PreviousPage:
        step = -1;
        break;
    case PageSwipe::Outcome::NextPage:
        step = 1;
        break;
    }
    // step is -1 or +1 here, since the other outcomes already returned.
    m_model.turnPage(step);
    return true;
}

void RackView::watchLongPress(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Any new press first ends a pending long press.
        m_longPress.cancel();
        const QPoint local = mapFromGlobal(mouse->globalPosition()).toPoint();
        // Only a left press on the rack outside edit mode starts the timer.
        if (mouse->button() != Qt::LeftButton || m_model.isEditing()
            || !m_rackRect.contains(local)) {
            return;
        }
        m_longPressOrigin = mouse->globalPosition();
        // After kLongPress (half a second) edit mode begins unless a move, release or other press
        // cancels the task first.
        m_longPress = m_scheduler.after(kLongPress, [this] { m_model.enterEditing(); });
        return;
    }
    case QEvent::MouseMove: {
        const QPointF moved = mouse->globalPosition() - m_longPressOrigin;
        // Moving farther than the slop from the press point means a drag or swipe, not a long
        // press.
        if (std::hypot(moved.x(), moved.y()) > RackGeometry::kLongPressSlop) {
            m_longPress.cancel();
        }
        return;
    }
    default:
        // A release ends the long press before it fires.
        m_longPress.cancel();
        return;
    }
}

void RackView::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_model.isEditing() || !m_rackRect.contains(event->pos())) {
        // Ignored here so the event can go to the parent.
        event->ignore();
        return;
    }
    auto *menu = new QMenu(this);
    // popup does not block; the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(BrimletStyle::islandPopupStyle());
    menu->addAction(QStringLiteral("Edit Widgets"), this, [this] { m_model.enterEditing(); });
    menu->popup(event->globalPos());
    event->accept();
}

void RackView::mousePressEvent(QMouseEvent *event)
{
    // Drags start only with the left button in edit mode, and never over the library.
    if (event->button() != Qt::LeftButton || !m_model.isEditing() || m_library) {
        event->ignore();
        return;
    }
    const QPointF point = toRack(event->position());
    constexpr double outset = EditableModule::kFrameOutset;
    // Hit-tested against where slots are going and widened by the frame outset; frames are ordered
    // by id, so where widened frames overlap the smaller id wins.
    for (const auto &[id, frame] : frames()) {
        if (frame.adjusted(-outset, -outset, outset, outset).contains(point)) {
            m_press = Press{id, point, false};
            // The slot under the press may leave the screen while the drag lasts (its page
            // turns away), and Qt drops the moves and the release of a press whose widget has
            // gone: the rack takes them itself until the button is released.
            grabMouse();
            event->accept();
            return;
        }
    }
    event->ignore();
}

void RackView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press) {
        event->ignore();
        return;
    }
    // Measured in rack coordinates from the press point.
    const QPointF location = toRack(event->position());
    const QPointF translation = location - m_press->origin;
    // Below the drag threshold the press stays a click; once dragging, it stays a drag even if the
    // pointer comes back.
    if (!m_press->dragging
        && std::hypot(translation.x(), translation.y()) < RackGeometry::kDragThreshold) {
        return;
    }
    m_press->dragging = true;
    dragChanged(m_press->id, translation, location);
}

void RackView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_press) {
        event->ignore();
        return;
    }
    // A press that never became a drag just clears the press.
    if (m_press->dragging) {
        dragEnded();
    }
    clearDrag();
}

void RackView::dragChanged(WidgetID id, QPointF translation, QPointF location)
{
    // A new drag starts when the model is not yet dragging this widget.
    const bool starting = m_model.draggingID() != id;
    // Start frames are captured at the drag's start, and again after an edge flip has cleared
    // them.
    if (starting || m_dragStartFrames.empty()) {
        m_dragStartFrames = frames();
    }
    if (starting) {
        // The dragged widget's own start is kept for the whole drag, so that after a page flip,
        // when it is no longer on screen, the ghost still follows the pointer.
        const auto start = m_dragStartFrames.find(id);
        m_draggedStartFrame.reset();
        if (start == m_dragStartFrames.end()) {
            // A widget with no start frame gets no ghost and the model is not told of the drag.
            return;
        }
        m_draggedStartFrame = start->second;
        if (EditableModule *slot = module(id)) {
            // Drawn without a background, so the ghost's own black card shows around it.
            const qreal ratio = devicePixelRatioF();
            // Sized in device pixels so the ghost stays sharp on high-density screens.
            m_ghostPicture = QPixmap(slot->size() * ratio);
            m_ghostPicture.setDevicePixelRatio(ratio);
            m_ghostPicture.fill(Qt::transparent);
            slot->render(&m_ghostPicture, QPoint(), QRegion(), QWidget::DrawChildren);
            static_cast<RackGhost *>(m_ghost)->setPicture(m_ghostPicture, slot->frameRect());
        }
    }
    if (!m_draggedStartFrame) {
        return;
    }
    const QRectF start = *m_draggedStartFrame;
    // The ghost follows the pointer only horizontally; its height stays that of its start.
    const double ghostX = start.center().x() + translation.x();
    m_ghostCentre = QPointF(ghostX, start.center().y());

    // Other widgets' centres as they stood at the start, so slots sliding out of the way do not
    // change the drop index.
    std::map<WidgetID, double> centres;
    for (const auto &[other, frame] : m_dragStartFrames) {
        if (other != id) {
            centres[other] = frame.center().x();
        }
    }
    m_model.drag(id, RackGeometry::dropIndex(m_model.layout().ids(), id, centres, ghostX));
    placeGhost();

    const int direction = RackGeometry::edgeDirection(location.x(), m_rackRect.width());
    if (direction == 0) {
        m_edgeFlip.cancel();
        return;
    }
    // Once armed, staying at the edge does not restart the delay; leaving the edge zone cancels
    // it.
    if (!m_edgeFlip.isActive()) {
        m_edgeFlip =
            m_scheduler.after(kEdgeFlipDelay, [this, direction] { flipAtEdge(direction); });
    }
}

void RackView::flipAtEdge(int direction)
{
    // Each call moves one page in the direction given.
    m_model.flipPage(direction);
    // The next movement measures against the widgets of the page now shown.
    m_dragStartFrames.clear();
    // Clearing the task lets the next move at the edge arm another flip.
    m_edgeFlip = Task();
}

void RackView::placeGhost()
{
    // Hidden when there is no ghost position or the model has no drag in progress.
    if (!m_ghostCentre || !m_model.draggingID()) {
        m_ghost->hide();
        return;
    }
    // Rack coordinates back to view coordinates, centred on the ghost and lifted by kGhostLift.
    const QPointF centre = *m_ghostCentre + QPointF(m_rackRect.topLeft());
    m_ghost->move(QPointF(
        centre.x() - m_ghost->width() / 2.0, centre.y() - kGhostLift - m_ghost->height() / 2.0)
                      .toPoint());
    m_ghost->show();
    m_ghost->raise();
}

void RackView::dragEnded()
{
    m_edgeFlip.cancel();
    // The model ends its drag before the view's drag state is cleared.
    m_model.endDrag();
    clearDrag();
}

void RackView::clearDrag()
{
    m_edgeFlip.cancel();
    m_press.reset();
    // The grab is released only if this view holds it.
    if (mouseGrabber() == this) {
        releaseMouse();
    }
    m_ghostCentre.reset();
    m_draggedStartFrame.reset();
    m_dragStartFrames.clear();
    m_ghost->hide();
}

} // namespace brimlet
