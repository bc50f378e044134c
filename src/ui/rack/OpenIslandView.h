#pragma once

#include "core/Signal.h"

#include <QWidget>

namespace brimlet {

class BlackVeil;
class EditHeader;
class EditTrayView;
class RackModel;
class RackView;
class Scheduler;
class SettingsStore;
class WidgetViewFactory;

/// The open island's content: the rack, and in edit mode the header beside the notch and the
/// tray at the bottom, which fade in and out as edit mode comes and goes. Fills the whole island.
///
/// Everything keeps its place while the island springs between its heights with and without
/// the tray: the rack is laid out for the island without the tray, and the tray in the room
/// the island adds below it, where the island's shrinking outline cuts it off as it fades. So
/// the tray never lies over the rack, whatever size the island gives the view on its way.
class OpenIslandView final : public QWidget
{
    Q_OBJECT

public:
    /// Room between the island's sides and the rack: its top corner flare plus 20.
    static constexpr int kSidePadding = 32;
    static constexpr int kGapBelowNotch = 18;
    /// Between the screen's top edge and the edit header.
    static constexpr int kHeaderTopGap = 4;
    static constexpr int kBottomPadding = 26;
    static constexpr int kTrayBottomPadding = 10;

    /// \p rack, \p views, \p scheduler and \p settings must outlive the view. \p openHeight
    /// is the open island's height without the edit tray.
    OpenIslandView(RackModel &rack, const WidgetViewFactory &views, Scheduler &scheduler,
        SettingsStore &settings, double notchHeight, double openHeight, QWidget *parent = nullptr);

    RackView *rackView() const { return m_rackView; }
    EditHeader *header() const { return m_header; }
    EditTrayView *tray() const { return m_tray; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    /// Shows the header and tray as far as edit mode has come in.
    void applyEditAmount();

    RackModel &m_rack;
    double m_notchHeight;
    double m_openHeight;
    RackView *m_rackView = nullptr;
    EditHeader *m_header = nullptr;
    EditTrayView *m_tray = nullptr;
    BlackVeil *m_headerVeil = nullptr;
    BlackVeil *m_trayVeil = nullptr;
    Connection m_rackConnection;
};

} // namespace brimlet
