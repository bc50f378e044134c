/*
 * Lists the widgets the layout reports as available, each row giving a title, a one-line summary,
 * either a fixed units label or a set of size keys, and an Add key, under a header with a Back
 * key. The rows are rebuilt from scratch whenever the model's available list differs from the one
 * shown. Sizes picked with the keys stay in m_chosenSizes across rebuilds, so a choice survives
 * model changes. Add passes the widget and its chosen size to the model and closes the library,
 * whose closing relayout in the rack view takes this view down.
 */
#include "ui/rack/WidgetLibraryView.h"

#include "core/rack/RackModel.h"
#include "core/rack/RackTexts.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/KeyButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brimlet {
namespace {

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // Plain text, so titles and summaries are never read as rich text; the colour goes through the
    // palette's WindowText.
    label->setTextFormat(Qt::PlainText);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}

} // namespace

WidgetLibraryView::WidgetLibraryView(RackModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(
        new BrimletLabel(QStringLiteral("Add widget"), BrimletStyle::textSecondary(), this));
    header->addStretch();
    m_back = new KeyButton(QStringLiteral("Back"), this);
    // Back only changes the model's flag; the rack view's relayout removes the library.
    connect(m_back, &QAbstractButton::clicked, this, [this] { m_model.setShowingLibrary(false); });
    header->addWidget(m_back);
    column->addLayout(header);

    // Up to eight widgets may be missing, more than the rack's height shows at once: the list
    // scrolls under the header.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 3px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 60); border-radius: 1px; "
        "min-height: 16px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    // Transparent, so the island's own background shows behind the list.
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_modelConnection = m_model.onChange.connect([this] {
        // Other model changes, such as page turns or drags, keep the existing rows and their keys.
        if (m_listed != m_model.layout().available()) {
            rebuild();
        }
    });
    rebuild();
}

WidgetSize WidgetLibraryView::chosenSize(WidgetID id) const
{
    const auto chosen = m_chosenSizes.find(id);
    // A widget keeps its default size until one of its size keys is clicked.
    return chosen == m_chosenSizes.end() ? widget_id::defaultSize(id) : chosen->second;
}

KeyButton *WidgetLibraryView::addKey(WidgetID id) const
{
    const auto found = m_addKeys.find(id);
    return found == m_addKeys.end() ? nullptr : found->second;
}

KeyButton *WidgetLibraryView::sizeKey(WidgetID id, WidgetSize size) const
{
    const auto found = m_sizeKeys.find({id, size});
    return found == m_sizeKeys.end() ? nullptr : found->second;
}

std::vector<WidgetID> WidgetLibraryView::listed() const
{
    return m_listed;
}

void WidgetLibraryView::rebuild()
{
    // Both key maps are emptied before the old rows go, so lookups never reach keys about to be
    // deleted.
    m_listed = m_model.layout().available();
    m_addKeys.clear();
    m_sizeKeys.clear();
    // A key of the old list may be the one being clicked: end the list once the click is done.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // Created without a parent; setWidget below hands it to the scroll area.
    m_rows = new QWidget;
    auto *column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QFont titleFont = BrimletStyle::monospacedFont(13, QFont::DemiBold);
    QFont captionFont = font();
    captionFont.setPixelSize(10);
    for (const WidgetID id : m_listed) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        auto *words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(plainLabel(
            QString::fromUtf8(RackTexts::title(id).data(), qsizetype(RackTexts::title(id).size())),
            titleFont, BrimletStyle::textPrimary(), m_rows));
        auto *summary = plainLabel(QString::fromUtf8(RackTexts::summary(id).data(),
                                       qsizetype(RackTexts::summary(id).size())),
            captionFont, BrimletStyle::textSecondary(), m_rows);
        summary->setMinimumWidth(1); // one line, cut by the row rather than widening it
        words->addWidget(summary);
        row->addLayout(words, 1);
        row->addSpacing(8);
        const auto sizes = widget_id::sizes(id);
        // A widget with a single size gets a label showing its units instead of keys.
        if (sizes.size() < 2) {
            row->addWidget(new BrimletLabel(
                QString::fromStdString(RackTexts::unitsText(widget_id::defaultSize(id))),
                BrimletStyle::textSecondary(), m_rows));
        } else {
            auto *choice = new QHBoxLayout;
            choice->setSpacing(4);
            for (const WidgetSize size : sizes) {
                auto *key =
                    new KeyButton(QString::fromStdString(RackTexts::unitsLabel(size)), m_rows);
                // Selection comes from chosenSize, so a choice made before a rebuild shows again.
                key->setSelected(size == chosenSize(id));
                key->setToolTip(QString::fromStdString(RackTexts::librarySizeHelp(size)));
                connect(key, &QAbstractButton::clicked, this, [this, id, size] {
                    m_chosenSizes[id] = size;
                    // Only this widget's size keys in the current rows are updated, so exactly one
                    // stays selected.
                    for (const WidgetSize other : widget_id::sizes(id)) {
                        if (auto *sibling = sizeKey(id, other)) {
                            sibling->setSelected(other == size);
                        }
                    }
                });
                m_sizeKeys[{id, size}] = key;
                choice->addWidget(key);
            }
            row->addLayout(choice);
        }
        auto *add = new KeyButton(QStringLiteral("Add"), m_rows);
        add->setPrimary(true);
        connect(add, &QAbstractButton::clicked, this, [this, id] {
            // Adds with the chosen size, then closes the library.
            m_model.add(id, chosenSize(id));
            m_model.setShowingLibrary(false);
        });
        m_addKeys[id] = add;
        row->addWidget(add);
        column->addLayout(row);
    }
    column->addStretch();
    m_scroll->setWidget(m_rows);
    // Set after setWidget, keeping the rows transparent over the scroll area.
    m_rows->setAutoFillBackground(false);
}

} // namespace brimlet
