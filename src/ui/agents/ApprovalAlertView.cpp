#include "ui/agents/ApprovalAlertView.h"

#include "core/agents/AgentsModel.h"
#include "platform/QtTextMeasure.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/Fuse.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/ViewTimeline.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

constexpr double kStackSpacing = 5;
constexpr double kHeaderSpacing = 6;
constexpr double kRowSpacing = 8;
constexpr double kCardSpacing = 12;
constexpr double kCardLineSpacing = 3;
constexpr double kFuseHeight = 2;
constexpr int kTooLongGap = 4;
// The letters of a carriage return's marker, as a share of the text's line height.
constexpr double kReturnLetters = 0.62;
const QString kEllipsis = QString::fromUtf8("\u2026");

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

/// Draws a caption in the label style (\p font) with its top left at \p origin, cut to
/// \p maxWidth; returns its width.
double drawLabel(QPainter &painter, const QFont &font, const QPointF &origin,
    const QString &caption, const QColor &color, double maxWidth)
{
    const QFontMetricsF metrics(font);
    const QString shown =
        metrics.elidedText(caption.toUpper(), Qt::ElideRight, std::max(0.0, maxWidth));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), shown);
    return metrics.horizontalAdvance(shown);
}

/// Whether two moments of a request alert draw the same texts (the fuse and keys aside).
bool sameTexts(const RequestAlertContent &a, const RequestAlertContent &b)
{
    return a.requestId == b.requestId && a.title == b.title && a.project == b.project
        && a.othersText == b.othersText && a.lines == b.lines && a.isTooLong == b.isTooLong
        && a.answerFailure == b.answerFailure;
}

/// Draws one line of request text with its baseline at \p origin. The markers that stand for a
/// line feed and a carriage return are drawn by hand, as large and heavy as the letters around
/// them: the fonts' own glyphs for them are small and faint, and they are there to be seen.
void drawRequestLine(
    QPainter &painter, const QPointF &origin, const QString &line, const QFontMetricsF &metrics)
{
    const QChar lineFeed(0x23CE);
    const QChar carriageReturn(0x240D);
    const QColor color = painter.pen().color();
    const double cap = metrics.capHeight();
    // Whole pixels wide and set on the pixel grid, so the strokes come out crisp, not grey.
    const double stroke = std::max(1.0, std::round(metrics.lineWidth() * 1.2));
    const auto onGrid = [stroke](double position) { return std::floor(position) + stroke / 2; };
    double x = origin.x();
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        const QString run = line.mid(start, end - start);
        painter.drawText(QPointF(x, origin.y()), run);
        x += metrics.horizontalAdvance(run);
    };
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar character = line.at(index);
        if (character != lineFeed && character != carriageReturn) {
            continue;
        }
        flush(index);
        const double advance = metrics.horizontalAdvance(character);
        if (character == lineFeed) {
            // A hooked arrow: down from the height of a capital, then back to the left.
            const double right = onGrid(x + advance - stroke * 1.5);
            const double left = x + stroke * 0.5;
            const double turn = onGrid(origin.y() - cap * 0.32);
            QPainterPath hook;
            hook.moveTo(right, origin.y() - cap);
            hook.lineTo(right, turn);
            hook.lineTo(left + stroke, turn);
            painter.strokePath(
                hook, QPen(color, stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            const double head = cap * 0.32;
            QPainterPath tip;
            tip.moveTo(left, turn);
            tip.lineTo(left + head * 1.1, turn - head);
            tip.lineTo(left + head * 1.1, turn + head);
            tip.closeSubpath();
            painter.fillPath(tip, color);
        } else {
            // Its letters, bold and a little smaller than the text, centred on the marker's
            // place; the spaces on each side take what reaches past it.
            QFont letters = painter.font();
            letters.setPixelSize(std::max(1, int(std::lround(metrics.height() * kReturnLetters))));
            letters.setWeight(QFont::Bold);
            letters.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
            const QString cr = QStringLiteral("CR");
            const double width = QFontMetricsF(letters).horizontalAdvance(cr);
            painter.save();
            painter.setFont(letters);
            painter.drawText(QPointF(x + (advance - width) / 2, origin.y()), cr);
            painter.restore();
        }
        x += advance;
        start = index + 1;
    }
    flush(line.size());
}

/// As many of \p lines as \p room holds; when fewer fit than there are, the last one shown runs
/// on and ends in an ellipsis at \p width. For lines broken with nothing left out between them.
QStringList fittedLines(const std::vector<std::string> &lines, std::size_t room, double width,
    const QFontMetricsF &metrics)
{
    const std::size_t shown = std::min(lines.size(), room);
    QStringList texts;
    for (std::size_t index = 0; index < shown; ++index) {
        QString line = text(lines[index]);
        if (index + 1 == shown && shown < lines.size()) {
            for (std::size_t rest = index + 1; rest < lines.size(); ++rest) {
                line += text(lines[rest]);
            }
            line = metrics.elidedText(line, Qt::ElideRight, width);
        }
        texts.push_back(line);
    }
    return texts;
}

KeyButton *makeKey(const QString &title, QWidget *parent)
{
    auto *key = new KeyButton(title, parent);
    // The alert answers clicks but never takes the keyboard from the terminal.
    key->setFocusPolicy(Qt::NoFocus);
    key->hide();
    return key;
}

} // namespace

ApprovalAlertView::ApprovalAlertView(
    AgentsModel &agents, const TextMeasure &measure, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_agents(agents), m_measure(measure), m_clock(clock),
      m_labelFont(BrimletStyle::captionFont()),
      m_textFont(QtTextMeasure::font(ApprovalAlert::textFont())),
      m_nameFont(BrimletStyle::monospacedFont(13, QFont::DemiBold)),
      m_fuse(new Fuse(kFuseHeight, std::nullopt, this)), m_jump(makeKey(tr("Jump"), this)),
      m_deny(makeKey(tr("Deny"), this)), m_allow(makeKey(tr("Allow"), this)),
      m_dismiss(makeKey(tr("Dismiss"), this)),
      m_ticks(new ViewTimeline(
          *this, std::chrono::milliseconds(kTickMilliseconds), [this] { refresh(); },
          Qt::PreciseTimer)),
      m_accent(new AccentFollower(*this, [this] { refresh(); }))
{
    setFocusPolicy(Qt::NoFocus);
    m_fuse->hide();
    m_allow->setPrimary(true);
    m_jump->setToolTip(text(ApprovalAlert::kJumpHelp));
    connect(m_jump, &KeyButton::clicked, this, [this] { jump(); });
    connect(m_deny, &KeyButton::clicked, this, [this] { answer(ClaudeDecision::Deny); });
    connect(m_allow, &KeyButton::clicked, this, [this] { answer(ClaudeDecision::Allow); });
    connect(m_dismiss, &KeyButton::clicked, this, [this] { dismiss(); });
    m_change = m_agents.onChange.connect([this] { refresh(); });
    refresh();
}

void ApprovalAlertView::refresh()
{
    const Date now = m_clock.now();
    const auto pending = m_agents.pendingRequests();
    std::optional<RequestAlertContent> request;
    std::optional<WaitingCardContent> card;
    bool newRequest = false;
    if (!pending.empty()) {
        const ClaudePermissionRequest &first = pending.front();
        if (first.id != m_shownId) {
            // A new request: its own arming delay, and its text laid out once.
            m_shownId = first.id;
            m_shownAt = now;
            m_lines = ApprovalAlert::layoutText(first.text, m_measure);
            newRequest = true;
        }
        request = ApprovalAlert::request(first, pending.size() - 1, m_agents.summaries(), m_lines,
            m_shownAt, now, m_agents.answerFailure(first.agent, first.id));
    } else {
        m_shownId.clear();
        card = ApprovalAlert::waitingCard(m_agents.waitingForApproval(), now);
    }
    // Most ticks only drain the fuse, and once arm the answers: the keys and the fuse repaint
    // themselves, and the texts only when they change.
    const bool textsChanged = newRequest || request.has_value() != m_request.has_value()
        || card != m_card || (request && !sameTexts(*request, *m_request));
    m_request = std::move(request);
    m_card = std::move(card);
    if (textsChanged) {
        m_failureLines = m_request && !m_request->answerFailure.empty()
            ? ApprovalAlert::layoutNotice(m_request->answerFailure, m_measure)
            : std::vector<std::string>{};
    }

    m_fuse->setVisible(m_request.has_value());
    m_deny->setVisible(m_request.has_value());
    m_allow->setVisible(m_request.has_value());
    m_jump->setVisible(m_request || m_card);
    m_dismiss->setVisible(m_card.has_value());
    if (m_request) {
        m_fuse->setFraction(m_request->countdownFraction,
            newRequest ? Fuse::Motion::Immediate : Fuse::Motion::Animated);
        m_jump->setPrimary(false);
        m_jump->setTintOverride(std::nullopt);
        m_jump->setEnabled(m_request->jumpEnabled);
        m_deny->setEnabled(m_request->denyEnabled);
        m_allow->setEnabled(m_request->allowEnabled);
    } else if (m_card) {
        m_jump->setPrimary(true);
        m_jump->setTintOverride(BrimletStyle::urgentColor(m_accent->accent()));
        m_jump->setEnabled(true);
    }
    if (textsChanged) {
        placeChildren();
        update();
    }
}

void ApprovalAlertView::answer(ClaudeDecision decision)
{
    // Decide on the state as it is at the click, not as last drawn: a request that expired or
    // was answered elsewhere in between gets no answer from here.
    refresh();
    if (!m_request) {
        return;
    }
    // The answers stay off until the alert is armed, and Allow for a text not shown whole.
    const bool enabled =
        decision == ClaudeDecision::Allow ? m_request->allowEnabled : m_request->denyEnabled;
    if (!enabled) {
        return;
    }
    const RequestAlertContent request = *m_request;
    m_agents.answerWhileOpen(request.agent, request.requestId, decision, m_clock.now());
}

void ApprovalAlertView::jump()
{
    refresh();
    if (m_request) {
        const RequestAlertContent request = *m_request;
        m_agents.passAndJump(request.agent, request.requestId, m_clock.now());
    } else if (m_card) {
        const std::string session = m_card->sessionId;
        m_agents.jump(session);
    }
}

void ApprovalAlertView::dismiss()
{
    refresh();
    if (m_card) {
        const std::string session = m_card->sessionId;
        m_agents.dismissApproval(session);
    }
}

void ApprovalAlertView::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void ApprovalAlertView::placeChildren()
{
    const int width = this->width();
    const int height = this->height();
    if (m_request) {
        // The answer row: fuse, then Jump, Deny, Allow from the right.
        const int rowTop = answerRowTop();
        int right = width;
        for (KeyButton *key : {m_allow, m_deny, m_jump}) {
            const QSize size = key->sizeHint();
            right -= size.width();
            key->setGeometry(right, rowTop, size.width(), size.height());
            right -= int(kRowSpacing);
        }
        // A text too long to show says so above the fuse, beside the Jump it points to, so the
        // text above keeps both its lines.
        const int fuseTop = m_request->isTooLong
            ? rowTop + int(std::ceil(QFontMetricsF(m_labelFont).height())) + kTooLongGap
            : rowTop + int(KeyButton::kHeight - kFuseHeight) / 2;
        m_fuse->setGeometry(0, fuseTop, std::max(0, right), int(kFuseHeight));
    } else if (m_card) {
        const int top = (height - int(KeyButton::kHeight)) / 2;
        const QSize dismissSize = m_dismiss->sizeHint();
        const QSize jumpSize = m_jump->sizeHint();
        m_dismiss->setGeometry(
            width - dismissSize.width(), top, dismissSize.width(), dismissSize.height());
        m_jump->setGeometry(width - dismissSize.width() - int(kCardSpacing) - jumpSize.width(), top,
            jumpSize.width(), jumpSize.height());
    }
}

void ApprovalAlertView::paintEvent(QPaintEvent *event)
{
    // The fuse and the keys repaint on their own; under them this view draws nothing but the
    // line saying a text is too long.
    if (m_request
        && QRect(0, answerRowTop(), width(), int(KeyButton::kHeight)).contains(event->rect())
        && !event->rect().intersects(tooLongLineRect())) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (m_request) {
        paintRequest(painter, *m_request);
    } else if (m_card) {
        paintCard(painter, *m_card);
    }
}

void ApprovalAlertView::paintRequest(QPainter &painter, const RequestAlertContent &content)
{
    const Accent accent = BrimletStyle::accentOf(this);
    const double width = this->width();
    const QFontMetricsF labelMetrics(m_labelFont);

    // Header: title, project, and on the right how many more wait.
    double othersWidth = 0;
    if (!content.othersText.empty()) {
        const QString others = text(content.othersText).toUpper();
        othersWidth = labelMetrics.horizontalAdvance(others);
        drawLabel(painter, m_labelFont, QPointF(width - othersWidth, 0), others,
            BrimletStyle::textSecondary(), othersWidth);
        othersWidth += 4;
    }
    const double titleWidth = drawLabel(painter, m_labelFont, QPointF(0, 0), text(content.title),
        BrimletStyle::urgentColor(accent), width - othersWidth);
    const double projectX = titleWidth + kHeaderSpacing;
    drawLabel(painter, m_labelFont, QPointF(projectX, 0), text(content.project),
        BrimletStyle::textPrimary(), width - othersWidth - projectX);

    // The request text, as many of its lines as the space above the answer row holds; under
    // the answers, why the answer given was not sent, so the user sees both what an answer
    // again allows and why the last one did not go.
    const QFontMetricsF textMetrics(m_textFont);
    painter.setFont(m_textFont);
    double top = textTop();
    painter.setPen(BrimletStyle::textPrimary());
    for (const QString &line : shownTextLines()) {
        drawRequestLine(painter, QPointF(0, top + textMetrics.ascent()), line, textMetrics);
        top += textMetrics.height();
    }
    top = noticeTop();
    painter.setPen(BrimletStyle::urgentColor(accent));
    for (const QString &line : shownNoticeLines()) {
        painter.drawText(QPointF(0, top + textMetrics.ascent()), line);
        top += textMetrics.height();
    }
    if (content.isTooLong) {
        const QRect line = tooLongLineRect();
        drawLabel(painter, m_labelFont, line.topLeft(), text(ApprovalAlert::kTooLongLine),
            BrimletStyle::urgentColor(accent), line.width());
    }
}

int ApprovalAlertView::answerRowTop() const
{
    // While the island grows to make room for a notice, the view grows with it: its height is
    // not the place to measure from.
    return int(
        std::min(double(height()), ApprovalAlert::kRequestContentHeight) - KeyButton::kHeight);
}

double ApprovalAlertView::textTop() const
{
    return QFontMetricsF(m_labelFont).height() + kStackSpacing;
}

QRect ApprovalAlertView::tooLongLineRect() const
{
    if (!m_request || !m_request->isTooLong) {
        return {};
    }
    return {
        0, answerRowTop(), m_fuse->width(), int(std::ceil(QFontMetricsF(m_labelFont).height()))};
}

double ApprovalAlertView::textBottom() const
{
    return answerRowTop() - kStackSpacing;
}

double ApprovalAlertView::noticeTop() const
{
    return answerRowTop() + KeyButton::kHeight + ApprovalAlert::kNoticeSpacing;
}

QStringList ApprovalAlertView::shownTextLines() const
{
    if (!m_request) {
        return {};
    }
    // The request keeps its lines whatever a notice under it needs: it is what an answer allows.
    const QFontMetricsF textMetrics(m_textFont);
    const auto room =
        std::size_t(std::max(1.0, std::floor((textBottom() - textTop()) / textMetrics.height())));
    return fittedLines(m_request->lines, room, width(), textMetrics);
}

QStringList ApprovalAlertView::shownNoticeLines() const
{
    if (!m_request || m_failureLines.empty()) {
        return {};
    }
    // While the island grows to make room for the notice, its lines come as they fit.
    const QFontMetricsF textMetrics(m_textFont);
    const auto room =
        std::size_t(std::max(0.0, std::floor((height() - noticeTop()) / textMetrics.height())));
    QStringList lines;
    for (const auto &line :
        ApprovalAlert::noticeInRoom(m_request->answerFailure, m_failureLines, room)) {
        lines.push_back(text(line));
    }
    if (room < m_failureLines.size() && !lines.isEmpty()) {
        lines.back() = textMetrics.elidedText(lines.back(), Qt::ElideRight, width());
    }
    return lines;
}

double ApprovalAlertView::cardColumnWidth() const
{
    return std::max(0, m_jump->x() - int(kCardSpacing));
}

QString ApprovalAlertView::shownCardMessage() const
{
    if (!m_card) {
        return {};
    }
    const QFontMetricsF metrics(m_labelFont);
    const double width = cardColumnWidth();
    const std::string line =
        ApprovalAlert::waitingMessageLine(m_card->message, [&](std::string_view form) {
            return metrics.horizontalAdvance(text(form).toUpper()) <= width;
        });
    // Only a single word too long for the line is cut here.
    return metrics.elidedText(text(line).toUpper(), Qt::ElideMiddle, width);
}

void ApprovalAlertView::paintCard(QPainter &painter, const WaitingCardContent &card)
{
    const Accent accent = BrimletStyle::accentOf(this);
    const QFontMetricsF labelMetrics(m_labelFont);
    const QFontMetricsF nameMetrics(m_nameFont);
    const double columnWidth = cardColumnWidth();
    const double blockHeight =
        2 * labelMetrics.height() + nameMetrics.height() + 2 * kCardLineSpacing;
    double top = (height() - blockHeight) / 2;

    const double titleWidth = drawLabel(painter, m_labelFont, QPointF(0, top),
        QStringLiteral("Approve"), BrimletStyle::urgentColor(accent), columnWidth);
    if (!card.othersText.empty()) {
        drawLabel(painter, m_labelFont, QPointF(titleWidth + kHeaderSpacing, top),
            text(card.othersText), BrimletStyle::textSecondary(),
            columnWidth - titleWidth - kHeaderSpacing);
    }
    top += labelMetrics.height() + kCardLineSpacing;
    painter.setFont(m_nameFont);
    painter.setPen(BrimletStyle::textPrimary());
    painter.drawText(QPointF(0, top + nameMetrics.ascent()),
        nameMetrics.elidedText(text(card.name), Qt::ElideRight, columnWidth));
    top += nameMetrics.height() + kCardLineSpacing;
    drawLabel(painter, m_labelFont, QPointF(0, top), shownCardMessage(),
        BrimletStyle::textSecondary(), columnWidth);
}

} // namespace brimlet
