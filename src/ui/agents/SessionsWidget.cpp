/*
 * Builds the sessions tile: a header with title and note, a "No sessions" placeholder and a scroll
 * area holding one SessionRowButton per row of a SessionsWidgetFace. refresh gathers summaries,
 * hook state and the Codex session count from the agents model, makes a face for the clock's
 * current time and pushes it into the labels and rows. It runs on model and hook changes, on every
 * timeline tick and when the accent changes. Row buttons are reused, added or removed only at the
 * end, and a click jumps to the session recorded when the row was pressed.
 */
#include "ui/agents/SessionsWidget.h"

#include "core/Clock.h"
#include "core/agents/AgentsModel.h"
#include "ui/agents/SessionRowButton.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/ViewTimeline.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace brimlet {
namespace {

// The period of the timeline's refresh, so whatever the face derives from the clock keeps moving
// without a model change.
constexpr std::chrono::milliseconds kTimeline{500};

} // namespace

SessionsWidget::SessionsWidget(
    WidgetSize size, AgentsModel &agents, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_size(size), m_agents(agents), m_clock(clock),
      m_timeline(new ViewTimeline(*this, kTimeline, [this] { refresh(); })),
      m_accent(new AccentFollower(*this, [this] { refresh(); }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    // Title and note start empty; refresh fills them.
    m_title = new BrimletLabel({}, BrimletStyle::textSecondary(), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_note = new BrimletLabel({}, BrimletStyle::textSecondary(), this);
    m_note->setObjectName(QStringLiteral("note"));
    header->addWidget(m_title);
    header->addSpacing(4);
    // The stretch pushes the note to the right edge of the header.
    header->addStretch(1);
    header->addWidget(m_note);
    layout->addLayout(header);

    m_empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    // Stretches above and below centre the placeholder vertically.
    emptyLayout->addStretch(1);
    auto *none =
        new BrimletLabel(QStringLiteral("No sessions"), BrimletStyle::textSecondary(), m_empty);
    none->setObjectName(QStringLiteral("noSessions"));
    emptyLayout->addWidget(none);
    emptyLayout->addStretch(1);
    // The placeholder and the scroll area both take stretch 1; refresh shows only one of them at a
    // time.
    layout->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("sessions"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resizable widget makes the list follow the viewport's width, so rows fill it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget(m_scroll);
    list->setAutoFillBackground(false);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(5);
    // The trailing stretch keeps rows packed at the top; rows are inserted before it.
    m_list->addStretch(1);
    m_scroll->setWidget(list);
    // Setting the widget turns its background filling on; the island shows through instead.
    list->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    // Both model signals and the constructor's last line run the same refresh, so the first face
    // shows at once.
    m_changeConnection = m_agents.onChange.connect([this] { refresh(); });
    m_hooksConnection = m_agents.onHooksChange.connect([this] { refresh(); });
    resize(sizeHint());
    refresh();
}

QSize SessionsWidget::sizeHint() const
{
    return QSizeF(widget_id::width(WidgetID::Claude, m_size), WidgetLayout::widgetHeight).toSize();
}

void SessionsWidget::refresh()
{
    SessionsWidgetFace::Input input;
    input.summaries = m_agents.summaries();
    input.claudeHooksInstalled = m_agents.hooksInstalled(AgentKind::Claude);
    input.codexHooksInstalled = m_agents.hooksInstalled(AgentKind::Codex);
    input.codexSessionCount = m_agents.sessionCount(AgentKind::Codex);
    m_face = SessionsWidgetFace::make(input, m_size, m_clock.now());

    m_title->setCaption(QString::fromStdString(m_face.title));
    m_note->setCaption(QString::fromStdString(m_face.note));
    // The note takes the accent only for an accent tone, and is faded to 0.6 when dimmed.
    const QColor noteColor = m_face.noteTone == SessionTone::Accent
        ? BrimletStyle::accentColor(m_accent->accent())
        : BrimletStyle::textSecondary();
    m_note->setColor(m_face.noteDimmed ? BrimletStyle::faded(noteColor, 0.6) : noteColor);
    // An empty note is hidden, leaving the header to the title.
    m_note->setVisible(!m_face.note.empty());

    // Exactly one of the placeholder and the list shows.
    const bool empty = m_face.rows.empty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);

    // Rows are kept while the sessions stay the same, so a click in flight lands on its row.
    while (m_rows.size() > m_face.rows.size()) {
        // The row may be the one whose click brought us here.
        m_rows.back()->hide();
        m_rows.back()->deleteLater();
        m_rows.pop_back();
    }
    while (m_rows.size() < m_face.rows.size()) {
        auto *button = new SessionRowButton(m_size, m_scroll->widget());
        // The id is taken at press: if a refresh between press and release gives this button
        // another row, the click still goes to the session pressed.
        connect(button, &SessionRowButton::pressed, this,
            [this, button] { m_pressedSession = button->row().id; });
        connect(
            button, &SessionRowButton::clicked, this, [this] { m_agents.jump(m_pressedSession); });
        // Inserting at the current row count keeps the new button before the trailing stretch.
        m_list->insertWidget(int(m_rows.size()), button);
        m_rows.push_back(button);
    }
    // Rows map to buttons by index; setRow skips those whose row did not change.
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        m_rows[index]->setRow(m_face.rows[index]);
    }
}

} // namespace brimlet
