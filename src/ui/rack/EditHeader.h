#pragma once

#include "core/Signal.h"

#include <QWidget>

namespace brimlet {

class KeyButton;
class PageDots;
class RackModel;

/// The row beside the notch in edit mode: the title, the page dots when there are several pages,
/// "+ Add" while some widget is missing, and "Done".
class EditHeader final : public QWidget
{
    Q_OBJECT

public:
    /// \p rack must outlive the header.
    explicit EditHeader(RackModel &rack, QWidget *parent = nullptr);

    PageDots *pageDots() const { return m_dots; }
    KeyButton *addKey() const { return m_add; }
    KeyButton *doneKey() const { return m_done; }

private:
    void refresh();

    RackModel &m_rack;
    PageDots *m_dots = nullptr;
    KeyButton *m_add = nullptr;
    KeyButton *m_done = nullptr;
    Connection m_rackConnection;
};

} // namespace brimlet
