/*
 * Builds the edit-mode header row and keeps it in step with the rack model. The keys only send
 * commands to RackModel. refresh runs at construction and on every onChange, and sets the dots'
 * count and selection and which keys show.
 */
#include "ui/rack/EditHeader.h"

#include "core/rack/RackModel.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/KeyButton.h"
#include "ui/rack/PageDots.h"

#include <QHBoxLayout>

namespace brimlet {

EditHeader::EditHeader(RackModel &rack, QWidget *parent) : QWidget(parent), m_rack(rack)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        new BrimletLabel(QStringLiteral("Edit widgets"), BrimletStyle::textSecondary(), this));
    row->addStretch();
    m_dots = new PageDots(this);
    // A dot only asks the model for that page; the selection moves when onChange brings refresh
    // back.
    m_dots->setOnSelect([this](int index) { m_rack.setPage(index); });
    row->addWidget(m_dots);
    m_add = new KeyButton(QStringLiteral("+ Add"), this);
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_rack.setShowingLibrary(true); });
    row->addWidget(m_add);
    m_done = new KeyButton(QStringLiteral("Done"), this);
    m_done->setPrimary(true);
    connect(m_done, &QAbstractButton::clicked, this, [this] { m_rack.exitEditing(); });
    row->addWidget(m_done);
    m_rackConnection = m_rack.onChange.connect([this] { refresh(); });
    refresh();
}

void EditHeader::refresh()
{
    const int pages = static_cast<int>(m_rack.layout().pages().size());
    m_dots->setPages(pages, m_rack.page());
    // A single page shows no dots.
    m_dots->setVisible(pages > 1);
    // "+ Add" hides when no widget is left to add or the library is already open.
    m_add->setVisible(!m_rack.layout().available().empty() && !m_rack.isShowingLibrary());
}

} // namespace brimlet
