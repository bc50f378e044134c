/*
 * The rack's usage tile. refresh rebuilds a UsageWidgetFace from both monitors' limits, context
 * and today's tokens, whether any hooks are installed, and the clock's time; it runs on each
 * monitor's change, on a hooks change, on an accent change and through the 30 s timeline. Each
 * refresh updates the header mark and today's text, rebuilds the body only when its kind or line
 * count changed, and then fills the existing meters from the face. Wide puts today's text in the
 * header, Small in a footer.
 */
#include "ui/usage/UsageWidget.h"

#include "core/Clock.h"
#include "core/agents/AgentsModel.h"
#include "core/usage/AgentUsage.h"
#include "core/usage/ClaudeUsageMonitor.h"
#include "core/usage/CodexUsageMonitor.h"
#include "ui/agents/AgentMarkLabel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/ViewTimeline.h"
#include "ui/usage/UsageMeterView.h"

#include <QBoxLayout>

namespace brimlet {
namespace {

// Period of the timeline that calls refresh, so times in the detail lines do not go stale between
// changes.
constexpr std::chrono::milliseconds kTimeline{30'000};
// Fixed width of each line's agent mark, which lines up the meters of every line.
constexpr int kMarkWidth = 16;

QString todayText(const UsageWidgetFace &face)
{
    return QStringLiteral("Today ") + QString::fromStdString(face.todayTokens);
}

} // namespace

UsageWidget::UsageWidget(WidgetSize size, AgentsModel &agents, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_size(size), m_agents(agents), m_clock(clock),
      m_timeline(new ViewTimeline(*this, kTimeline, [this] { refresh(); })),
      m_accent(new AccentFollower(*this, [this] { refresh(); }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    auto *title = new BrimletLabel(QStringLiteral("Usage"), BrimletStyle::textSecondary(), this);
    m_mark = new AgentMarkLabel(BrimletStyle::captionFont(), this);
    m_mark->setObjectName(QStringLiteral("mark"));
    header->addWidget(title);
    header->addWidget(m_mark);
    header->addStretch(1);
    // Only the wide tile shows today's tokens in the header; the small one shows them in a footer
    // below.
    if (size == WidgetSize::Wide) {
        m_today = new BrimletLabel({}, BrimletStyle::textSecondary(), this);
        m_today->setObjectName(QStringLiteral("today"));
        header->addWidget(m_today);
    }
    layout->addLayout(header);

    m_body = new QWidget(this);
    layout->addWidget(m_body, 1);
    if (size == WidgetSize::Small) {
        m_footer = new BrimletLabel({}, BrimletStyle::textSecondary(), this);
        m_footer->setObjectName(QStringLiteral("today"));
        layout->addWidget(m_footer);
    }

    m_claudeConnection = m_agents.claudeUsage().onChange.connect([this] { refresh(); });
    m_codexConnection = m_agents.codexUsage().onChange.connect([this] { refresh(); });
    m_hooksConnection = m_agents.onHooksChange.connect([this] { refresh(); });
    // Sized from sizeHint before the first refresh builds the body.
    resize(sizeHint());
    refresh();
}

QSize UsageWidget::sizeHint() const
{
    // Width comes from the ClaudeUsage entry of the widget-width table for this size; height is
    // the rack's common widget height.
    return QSizeF(widget_id::width(WidgetID::ClaudeUsage, m_size), WidgetLayout::widgetHeight)
        .toSize();
}

void UsageWidget::rebuildBody()
{
    // Old children are hidden at once so they are not drawn again, and left to the event loop to
    // delete.
    for (QWidget *child : m_body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    // The old layout is deleted so a new one can be installed on m_body; a widget holds only one
    // layout.
    delete m_body->layout();
    // These point at widgets now being deleted, so they are cleared before the new body refills
    // them.
    m_message = nullptr;
    m_lineMarks.clear();
    m_lines.clear();
    m_meters.clear();

    const bool wide = m_size == WidgetSize::Wide;
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A fixed gap, then a stretch: flexible(4) keeps at least 4 px between items and shares any
    // spare height equally among the stretches.
    const auto flexible = [layout](int minimum) {
        if (minimum > 0) {
            layout->addSpacing(minimum);
        }
        layout->addStretch(1);
    };
    switch (m_face.body) {
    case UsageWidgetFace::Body::Empty:
        layout->addStretch(1);
        m_message =
            new BrimletLabel({}, BrimletStyle::faded(BrimletStyle::textSecondary(), 0.6), m_body);
        m_message->setObjectName(QStringLiteral("message"));
        layout->addWidget(m_message);
        layout->addStretch(1);
        break;
    case UsageWidgetFace::Body::Rows:
        // Three meters; refresh fills them from rows.at(index), so the face must carry at least
        // three rows or at() throws. The wide tile gives them a 34 px label, 14 segments and a
        // detail line, narrower sizes 24 px and 10 segments.
        for (int index = 0; index < 3; ++index) {
            flexible(4);
            auto *meter = new UsageMeterView({wide ? 34 : 24, wide ? 14 : 10, 0, 36, wide}, m_body);
            layout->addWidget(meter);
            m_meters.push_back(meter);
        }
        flexible(0);
        break;
    case UsageWidgetFace::Body::Both:
        flexible(4);
        // Each line holds an agent mark and two meters filled with its five-hour and week limits;
        // they are stored so line i owns m_meters[2i] and m_meters[2i+1], and the context meter
        // comes last.
        for (std::size_t index = 0; index < m_face.lines.size(); ++index) {
            auto *line = new QWidget(m_body);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            auto *mark = new AgentMarkLabel(BrimletStyle::monospacedFont(10, QFont::Bold), line);
            mark->setFixedWidth(kMarkWidth);
            row->addWidget(mark);
            for (int meterIndex = 0; meterIndex < 2; ++meterIndex) {
                if (meterIndex == 1) {
                    // A gap and a stretch push the second meter to the row's right end.
                    row->addSpacing(6);
                    row->addStretch(1);
                }
                // Natural-width label, 6 segments, a 34 px bar and a 30 px percentage, with no
                // detail line.
                auto *meter = new UsageMeterView({0, 6, 34, 30, false}, line);
                row->addWidget(meter);
                m_meters.push_back(meter);
            }
            layout->addWidget(line);
            m_lineMarks.push_back(mark);
            m_lines.push_back(line);
            flexible(4);
        }
        {
            auto *context = new UsageMeterView({34, 14, 0, 36, false}, m_body);
            layout->addWidget(context);
            m_meters.push_back(context);
        }
        flexible(0);
        break;
    }
    // The shape just built, which refresh compares against to decide whether to rebuild.
    m_builtBody = m_face.body;
    m_builtLines = m_face.lines.size();
}

void UsageWidget::refresh()
{
    const Date now = m_clock.now();
    ClaudeUsageMonitor &claude = m_agents.claudeUsage();
    CodexUsageMonitor &codex = m_agents.codexUsage();
    m_face = UsageWidgetFace::make(m_size,
        AgentUsage::claude(claude.limits(), claude.context(), claude.today(), now),
        AgentUsage::codex(codex.limits(), codex.context(), codex.today(), now),
        m_agents.anyHooksInstalled(), now);

    const QColor accent = BrimletStyle::accentColor(m_accent->accent());
    m_mark->setVisible(m_face.headerMark.has_value());
    m_mark->setAgent(m_face.headerMark);
    for (BrimletLabel *today : {m_today, m_footer}) {
        if (today) {
            today->setCaption(todayText(m_face));
            today->setColor(accent);
        }
    }

    // m_builtBody starts empty, so the first refresh always builds; after that, going from one
    // agent line to two, or changing body kind, rebuilds.
    if (m_builtBody != m_face.body || m_builtLines != m_face.lines.size()) {
        rebuildBody();
    }
    switch (m_face.body) {
    case UsageWidgetFace::Body::Empty:
        // m_message exists here because the Empty body always creates it.
        m_message->setCaption(QString::fromStdString(m_face.message));
        break;
    case UsageWidgetFace::Body::Rows:
        for (std::size_t index = 0; index < m_meters.size(); ++index) {
            m_meters[index]->setMeter(m_face.rows.at(index));
        }
        break;
    case UsageWidgetFace::Body::Both:
        for (std::size_t index = 0; index < m_face.lines.size(); ++index) {
            const UsageAgentLine &line = m_face.lines[index];
            m_lineMarks[index]->setAgent(line.agent);
            m_meters[2 * index]->setMeter(line.fiveHour);
            m_meters[2 * index + 1]->setMeter(line.week);
            // Dims the whole line, mark and both meters, as one.
            setDimmed(m_lines[index], line.dimmed);
        }
        // The last meter is the context meter, filled from the face's first row.
        m_meters.back()->setMeter(m_face.rows.at(0));
        break;
    }
}

} // namespace brimlet
