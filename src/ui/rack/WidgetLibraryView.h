#pragma once

#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"

#include <QWidget>

#include <map>

class QScrollArea;
class QVBoxLayout;

namespace brimlet {

class KeyButton;
class RackModel;

/// Lists the widgets not yet in the rack, each with a size choice and "Add"; "Back" closes it.
/// The sizes picked live only as long as this view.
class WidgetLibraryView final : public QWidget
{
    Q_OBJECT

public:
    /// \p model must outlive the view.
    explicit WidgetLibraryView(RackModel &model, QWidget *parent = nullptr);

    WidgetSize chosenSize(WidgetID id) const;
    /// The key that adds \p id; null when the widget is not listed.
    KeyButton *addKey(WidgetID id) const;
    /// The key that picks \p size for \p id; null when there is none.
    KeyButton *sizeKey(WidgetID id, WidgetSize size) const;
    KeyButton *backKey() const { return m_back; }
    /// The widgets listed, in order.
    std::vector<WidgetID> listed() const;

private:
    void rebuild();

    RackModel &m_model;
    std::map<WidgetID, WidgetSize> m_chosenSizes;
    KeyButton *m_back = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    std::map<WidgetID, KeyButton *> m_addKeys;
    std::map<std::pair<WidgetID, WidgetSize>, KeyButton *> m_sizeKeys;
    std::vector<WidgetID> m_listed;
    Connection m_modelConnection;
};

} // namespace brimlet
