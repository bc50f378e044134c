#include "ui/rack/OpenIslandView.h"

#include "core/rack/RackModel.h"
#include "core/shell/NotchGeometry.h"
#include "ui/controls/KeyButton.h"
#include "ui/rack/EditHeader.h"
#include "ui/rack/EditTrayView.h"
#include "ui/rack/RackView.h"
#include "ui/shell/BlackVeil.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brimlet {

OpenIslandView::OpenIslandView(RackModel &rack, const WidgetViewFactory &views,
    Scheduler &scheduler, SettingsStore &settings, double notchHeight, double openHeight,
    QWidget *parent)
    : QWidget(parent), m_rack(rack), m_notchHeight(notchHeight), m_openHeight(openHeight)
{
    m_rackView = new RackView(rack, views, scheduler, this);
    m_header = new EditHeader(rack, this);
    m_tray = new EditTrayView(rack, settings, this);
    m_headerVeil = new BlackVeil(this);
    m_trayVeil = new BlackVeil(this);
    connect(m_rackView, &RackView::editAmountChanged, this, [this] { applyEditAmount(); });
    m_rackConnection = m_rack.onChange.connect([this] { relayout(); });
    relayout();
}

void OpenIslandView::resizeEvent(QResizeEvent *)
{
    relayout();
}

void OpenIslandView::relayout()
{
    const int notch = int(std::ceil(m_notchHeight));
    const int top = notch + kGapBelowNotch;
    const int open = int(std::lround(m_openHeight));
    m_rackView->setGeometry(rect());
    m_rackView->setRackRect(QRect(
        kSidePadding, top, width() - 2 * kSidePadding, std::max(open - top - kBottomPadding, 0)));
    // The header keeps to the band beside the notch, but its keys keep their full height and
    // stand clear of the screen's edge, reaching into the gap above the rack when the band is
    // too low for them.
    const int headerHeight = std::max(notch - kHeaderTopGap, int(KeyButton::kHeight));
    m_header->setGeometry(kSidePadding, kHeaderTopGap, width() - 2 * kSidePadding, headerHeight);
    const QSize tray = m_tray->sizeHint();
    const int trayRoom = int(NotchGeometry::kEditTrayHeight);
    m_tray->setGeometry((width() - tray.width()) / 2,
        open + trayRoom - kTrayBottomPadding - tray.height(), tray.width(), tray.height());
    m_headerVeil->setGeometry(m_header->geometry());
    m_trayVeil->setGeometry(m_tray->geometry());
    // Each veil lies over its piece, the pieces over the rack.
    m_header->raise();
    m_tray->raise();
    m_headerVeil->raise();
    m_trayVeil->raise();
    applyEditAmount();
}

void OpenIslandView::applyEditAmount()
{
    const bool editing = m_rack.isEditing();
    const double amount = m_rackView->editAmount();
    for (const auto &[piece, veil] :
        {std::pair<QWidget *, BlackVeil *>{m_header, m_headerVeil}, {m_tray, m_trayVeil}}) {
        // Fading out, they are still drawn but take no clicks.
        piece->setVisible(editing || amount > 0);
        piece->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
        veil->setShown(piece->isHidden() ? 1 : amount);
    }
}

} // namespace brimlet
