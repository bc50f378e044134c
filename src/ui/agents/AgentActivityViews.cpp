/*
 * Two notch-side activity widgets that repaint whenever the agents model changes: one shows the
 * mark of the agent that finished last beside "DONE", the other the mark of the agent working
 * longest beside a spinner glyph. Both split the view into a left and a right box around the notch
 * through wingBoxes; the mark goes in the left box via AgentMarkView::paint and the text in the
 * right. The working view keeps a ViewTimeline that repaints it at the spinner period of the agent
 * shown, and builds a new one whenever that period changes.
 */
#include "ui/agents/AgentActivityViews.h"

#include "core/Clock.h"
#include "core/agents/AgentSpinner.h"
#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMascot.h"
#include "core/shell/LiveActivityMetrics.h"
#include "platform/QtTextMeasure.h"
#include "ui/agents/AgentMarkView.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/ViewTimeline.h"

#include <QPainter>

#include <chrono>

namespace brimlet {
namespace {

/// The two content boxes of an activity drawn across the whole of \p view.
std::pair<QRectF, QRectF> wingBoxes(const QWidget &view, Size notch)
{
    // Each wing is half of the width the view leaves beside the notch; a 300 point view around a
    // 200 point notch gives 50 on each side.
    const double wing = (view.width() - notch.width) / 2;
    const auto layout = AgentActivityLayout::forWidths(wing, notch.width);
    const double height = view.height();
    return {QRectF(layout.leftX, 0, layout.leftWidth, height),
        QRectF(layout.rightX, 0, layout.rightWidth, height)};
}

} // namespace

ClaudeLiveActivityView::ClaudeLiveActivityView(AgentsModel &agents, Size notchSize, QWidget *parent)
    : QWidget(parent), m_agents(agents), m_notchSize(notchSize)
{
    // Clicks and hovers pass through to whatever lies under the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_change = m_agents.onChange.connect([this] { update(); });
}

AgentKind ClaudeLiveActivityView::agent() const
{
    // With no finished session the view still draws, falling back to Claude.
    const auto finished = m_agents.latestFinished();
    return finished ? finished->agent : AgentKind::Claude;
}

void ClaudeLiveActivityView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [left, right] = wingBoxes(*this, m_notchSize);
    AgentMarkView::paint(painter, agent(), left);
    painter.setFont(QtTextMeasure::font(LiveActivityMetrics::font()));
    painter.setPen(BrimletStyle::accentColor(BrimletStyle::accentOf(this)));
    painter.drawText(right, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("DONE"));
}

ClaudeWorkingActivityView::ClaudeWorkingActivityView(
    AgentsModel &agents, Size notchSize, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_agents(agents), m_notchSize(notchSize), m_clock(clock)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_change = m_agents.onChange.connect([this] { agentsChanged(); });
    // Run once here so the agent and its timeline exist before the first paint; since
    // m_tickInterval starts at 0, this first call creates the timeline unless the period rounds to
    // 0 ms.
    agentsChanged();
}

void ClaudeWorkingActivityView::agentsChanged()
{
    const auto working = m_agents.longestWorking();
    m_agent = working ? working->agent : AgentKind::Claude;
    // The period is rounded to whole milliseconds, so 83.4 ms gives a 83 ms timer.
    const int interval =
        int(std::chrono::round<std::chrono::milliseconds>(AgentSpinner::period(m_agent)).count());
    if (interval != m_tickInterval) {
        // The pace follows the agent shown; a timeline has one pace, so it is replaced.
        delete m_ticks;
        m_tickInterval = interval;
        m_ticks = new ViewTimeline(
            *this, std::chrono::milliseconds(interval), [this] { update(); }, Qt::PreciseTimer);
    }
    update();
}

QString ClaudeWorkingActivityView::glyph() const
{
    // The frame comes from the clock, not from a counter, so each timer tick repaints whatever
    // frame is current now.
    const auto frame = AgentSpinner::frame(m_agent, m_clock.now());
    return QString::fromUtf8(frame.data(), qsizetype(frame.size()));
}

void ClaudeWorkingActivityView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [left, right] = wingBoxes(*this, m_notchSize);
    AgentMarkView::paint(painter, m_agent, left);
    painter.setFont(QtTextMeasure::font(AgentSpinner::font(m_agent)));
    // Claude's spinner is orange; any other agent's uses the primary text colour.
    painter.setPen(
        m_agent == AgentKind::Claude ? BrimletStyle::claudeOrange() : BrimletStyle::textPrimary());
    painter.drawText(right, Qt::AlignCenter | Qt::TextSingleLine, glyph());
}

} // namespace brimlet
