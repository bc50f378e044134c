#include "ui/agents/AgentMarkLabel.h"

#include "ui/controls/BrimletStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brimlet {
namespace {

// The asterisk's proportions against the font's capital height: its reach from the centre, the
// half width of each spoke's round end, and the open middle where the spokes start.
constexpr double kReach = 0.75;
constexpr double kSpokeEnd = 0.12;
constexpr double kOpenMiddle = 0.18;
constexpr int kSpokes = 8;

QString markText(AgentKind agent)
{
    const std::string_view text = mark(agent);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QColor markColor(AgentKind agent)
{
    return agent == AgentKind::Claude ? BrimletStyle::claudeOrange() : BrimletStyle::textPrimary();
}

/// Eight spokes, each narrow at the middle and round at its end, as the glyph is drawn.
QPainterPath asterisk(const QPointF &centre, double reach, double end)
{
    QPainterPath shape;
    for (int index = 0; index < kSpokes; ++index) {
        const double angle = 2 * std::numbers::pi * index / kSpokes;
        const QPointF along(std::cos(angle), std::sin(angle));
        const QPointF across(-along.y(), along.x());
        const QPointF start = centre + along * (reach * kOpenMiddle);
        const QPointF tip = centre + along * (reach - end);
        QPainterPath spoke;
        spoke.moveTo(start + across * (end * 0.15));
        spoke.lineTo(tip + across * end);
        spoke.lineTo(tip - across * end);
        spoke.lineTo(start - across * (end * 0.15));
        spoke.closeSubpath();
        spoke.addEllipse(tip, end, end);
        shape = shape.united(spoke);
    }
    return shape;
}

} // namespace

AgentMarkLabel::AgentMarkLabel(const QFont &font, QWidget *parent) : QWidget(parent), m_font(font)
{
}

void AgentMarkLabel::setAgent(std::optional<AgentKind> agent)
{
    if (agent == m_agent) {
        return;
    }
    m_agent = agent;
    setAccessibleName(agent ? QString::fromUtf8(displayName(*agent).data()) : QString());
    update();
}

QString AgentMarkLabel::text() const
{
    return m_agent ? markText(*m_agent) : QString();
}

QSize AgentMarkLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSizeF(metrics.horizontalAdvance(QStringLiteral(">_")), metrics.height()).toSize();
}

void AgentMarkLabel::paint(QPainter &painter, AgentKind agent, const QRectF &box, const QFont &font)
{
    const QFontMetricsF metrics(font);
    painter.save();
    switch (agent) {
    case AgentKind::Claude: {
        const double cap = metrics.capHeight();
        const double reach = cap * kReach;
        // Where a line of text set in the box's middle has the middle of its capitals.
        const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(asterisk(QPointF(box.left() + reach, baseline - cap / 2), reach,
                             std::max(0.7, cap * kSpokeEnd)),
            markColor(agent));
        break;
    }
    case AgentKind::Codex:
        painter.setFont(font);
        painter.setPen(markColor(agent));
        painter.drawText(
            box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, markText(agent));
        break;
    }
    painter.restore();
}

void AgentMarkLabel::paintEvent(QPaintEvent *)
{
    if (!m_agent) {
        return;
    }
    QPainter painter(this);
    paint(painter, *m_agent, QRectF(rect()), m_font);
}

} // namespace brimlet
