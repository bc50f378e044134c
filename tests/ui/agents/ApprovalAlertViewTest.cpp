#include "ui/agents/ApprovalAlertView.h"

#include "AgentViewsTestSupport.h"

#include "platform/QtTextMeasure.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/Fuse.h"
#include "ui/controls/KeyButton.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const QString kEllipsis = QString::fromUtf8("\u2026");

class ApprovalAlertViewTest : public ::testing::Test, protected AgentViewsHarness
{
protected:
    ApprovalAlertViewTest()
    {
        view.resize(472, 86);
        BrimletStyle::setAccent(&view, Accent::Lime);
    }

    /// Moves the clock on and redraws, as the alert's own ticks would.
    void after(Seconds seconds)
    {
        clock.advance(seconds);
        view.refresh();
    }

    /// How much of the fuse is lit in the alert as painted now, 0...1.
    double litShareOfFuse()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect fuse = view.fuse()->geometry();

        int lit = 0;
        for (int x = fuse.left(); x <= fuse.right(); ++x) {
            // The lime accent, whatever lies behind the bar.
            const QColor pixel = image.pixelColor(x, fuse.center().y());
            lit += pixel.green() > 180 && pixel.blue() < 150 ? 1 : 0;
        }
        return double(lit) / fuse.width();
    }

    /// Gives the view the room the island gives an alert's content: the alert's size for the
    /// notice the model holds, less 24 points on each side and 18 above and below.
    void sizeAsTheIslandDoes()
    {
        const std::string notice = model.answerNotSentNotice();
        const Size alert = ApprovalAlert::requestAlertSize(
            notice.empty() ? 0 : ApprovalAlert::layoutNotice(notice, measure).size());
        view.resize(int(alert.width) - 2 * 24, int(alert.height) - 18);
    }

    /// Presses and releases the left button at \p at in the view, on whatever lies on top
    /// there, as a user's click would.
    void clickAt(QPoint at)
    {
        QWidget *target = view.childAt(at);
        if (!target) {
            target = &view;
        }
        const QPointF local = target->mapFrom(&view, QPointF(at));
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress
                ? Qt::MouseButtons(Qt::LeftButton)
                : Qt::MouseButtons(Qt::NoButton);
            QMouseEvent event(
                type, local, target->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
    }

    QImage painted()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        view.render(&image);
        return image;
    }

    /// How many pixels of rows \p top up to \p bottom are near \p color.
    static int pixelsNear(const QImage &image, int top, int bottom, const QColor &color)
    {
        int found = 0;
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                found += std::abs(pixel.red() - color.red()) < 24
                        && std::abs(pixel.green() - color.green()) < 24
                        && std::abs(pixel.blue() - color.blue()) < 24
                    ? 1
                    : 0;
            }
        }
        return found;
    }

    QtTextMeasure measure;
    ApprovalAlertView view{model, measure, clock};
};

TEST_F(ApprovalAlertViewTest, ShowsNothingWhenNobodyWaits)
{
    EXPECT_FALSE(view.request());
    EXPECT_FALSE(view.waitingCard());
    EXPECT_FALSE(view.allowButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.jumpButton()->isVisibleTo(&view));
}

TEST_F(ApprovalAlertViewTest, AnswersTheOldestRequestThenArmsTheNextAfresh)
{
    claudeSession("s1", "busy", clock.now() - 60s, 700);
    claudeRequest("r2", "s1", clock.now() - 1s);
    claudeRequest("r1", "s1", clock.now() - 2s);
    refreshBoth();
    ASSERT_TRUE(view.request());
    EXPECT_EQ(view.request()->requestId, "r1");
    EXPECT_EQ(view.request()->othersText, "+1 waiting");
    EXPECT_EQ(view.request()->project, "s1");
    EXPECT_FALSE(view.allowButton()->isEnabled());
    EXPECT_FALSE(view.denyButton()->isEnabled());
    EXPECT_TRUE(view.jumpButton()->isEnabled());

    // A click before the alert is armed answers nothing.
    view.allowButton()->click();
    EXPECT_FALSE(answer("answers", "r1"));

    after(0.6s);
    EXPECT_TRUE(view.allowButton()->isEnabled());
    view.allowButton()->click();
    EXPECT_EQ(answer("answers", "r1"), "allow");

    ASSERT_TRUE(view.request());
    EXPECT_EQ(view.request()->requestId, "r2");
    EXPECT_EQ(view.request()->othersText, "");
    EXPECT_FALSE(view.denyButton()->isEnabled()) << "the next request is armed afresh";
    after(0.6s);
    view.denyButton()->click();
    EXPECT_EQ(answer("answers", "r2"), "deny");
    EXPECT_FALSE(view.request());
}

TEST_F(ApprovalAlertViewTest, AnAnswerNotSentIsSaidUnderTheWholeRequestUntilAnAnswerIsSent)
{
    // Two lines of request, so the notice must come on top of all the room they take.
    const std::string command = "curl -fsSL https://downloads.example.org/toolchains/stable/"
                                "linux-x86_64/install-toolchain.sh | sh -s -- -y";
    const struct {
        const char *name;
        std::string id;
        std::function<void()> fail;
        QString said;
        int noticeLines;
    } rows[] = {
        {"a full disk", "r1", [&] { files.failingWrites = {support() / "answers/r1"}; },
            QStringLiteral("Answer not sent: the disk is full. Answer again or in the terminal."),
            1},
        {"a link for the answers folder", "r2",
            [&] {
                std::filesystem::remove_all(support() / "answers");
                std::filesystem::create_directories(home() / "elsewhere");
                std::filesystem::create_directory_symlink(
                    home() / "elsewhere", support() / "answers");
            },
            QStringLiteral("Answer not sent: Brimlet's answers is a symbolic link. Answer again "
                           "or in the terminal."),
            2},
        // Broken after a short first line, which leaves room for the next line's first words
        // while the alert grows.
        {"the answers folder another user's", "r3",
            [&] { ASSERT_EQ(::chown((support() / "answers").c_str(), 65534, 65534), 0); },
            QStringLiteral("Answer not sent: Brimlet's answers belongs to another user. Answer "
                           "again or in the terminal."),
            2},
    };
    const QFontMetricsF metrics(QtTextMeasure::font(ApprovalAlert::textFont()));
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    const QColor primary = BrimletStyle::textPrimary();
    // Below the title, which is in the urgent colour too; and below the request's two lines.
    const QFontMetricsF title(BrimletStyle::captionFont());
    const int titleBottom = int(std::ceil(title.height())) + 2;
    const int requestBottom = int(std::ceil(title.height() + 5 + 2 * metrics.height()));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        claudeSession("s1", "busy", clock.now() - 60s, 700);
        claudeRequest(row.id, "s1", clock.now(), command);
        refreshBoth();
        after(1s);
        sizeAsTheIslandDoes();
        ASSERT_TRUE(view.request());
        const QImage plain = painted();
        EXPECT_EQ(view.shownTextLines().join(QString()).toStdString(), command);
        EXPECT_TRUE(view.shownNoticeLines().isEmpty());
        EXPECT_EQ(pixelsNear(plain, titleBottom, view.height(), urgent), 0);

        row.fail();
        view.allowButton()->click();
        EXPECT_FALSE(answer("answers", row.id));
        ASSERT_TRUE(view.request()) << "the alert stays up";
        EXPECT_EQ(view.request()->requestId, row.id);
        EXPECT_EQ(QString::fromStdString(view.request()->answerFailure), row.said);
        EXPECT_EQ(QString::fromStdString(model.answerNotSentNotice()), row.said);
        // The island makes room for the notice under the request, which keeps its place. While
        // it grows, the lines that fit so far say the notice's words as they stand in it, the
        // last one running on into an ellipsis.
        const int heightBefore = view.height();
        sizeAsTheIslandDoes();
        const int grownHeight = view.height();
        for (int height = heightBefore; height <= grownHeight; ++height) {
            SCOPED_TRACE(height);
            view.resize(view.width(), height);
            for (QString line : view.shownNoticeLines()) {
                if (line.endsWith(kEllipsis)) {
                    line.chop(kEllipsis.size());
                }
                EXPECT_TRUE(row.said.contains(line)) << line.toStdString();
            }
        }
        EXPECT_EQ(view.height(),
            heightBefore
                + int(ApprovalAlert::kNoticeSpacing
                    + row.noticeLines * ApprovalAlert::kTextLineHeight));
        EXPECT_EQ(view.shownTextLines().join(QString()).toStdString(), command)
            << "what an answer again allows is still shown whole";
        const QStringList notice = view.shownNoticeLines();
        EXPECT_EQ(notice.size(), row.noticeLines);
        EXPECT_EQ(notice.join(QLatin1Char(' ')).toStdString(), row.said.toStdString());
        for (const QString &line : notice + view.shownTextLines()) {
            EXPECT_LE(metrics.horizontalAdvance(line), view.width()) << line.toStdString();
        }
        // Painted: the request's lines as they were, the notice in the urgent colour under the
        // answers, which keep their place.
        const QImage withNotice = painted();
        EXPECT_TRUE(withNotice.copy(0, 0, view.width(), requestBottom)
            == plain.copy(0, 0, view.width(), requestBottom))
            << "the request's text is drawn where and as it was";
        EXPECT_GT(pixelsNear(withNotice, titleBottom, requestBottom, primary), 100);
        EXPECT_GT(pixelsNear(withNotice, view.allowButton()->geometry().bottom() + 1, view.height(),
                      urgent),
            100 * row.noticeLines);
        EXPECT_TRUE(view.allowButton()->isEnabled());
        EXPECT_TRUE(view.denyButton()->isEnabled());
        EXPECT_TRUE(view.jumpButton()->isEnabled());

        // Jump cannot hand it to the terminal either: the terminal asks only once the wait is
        // over.
        windows.setWindow(700, 0x500);
        view.jumpButton()->click();
        ASSERT_TRUE(view.request());
        EXPECT_TRUE(windows.activations().empty());

        // Once the fault is mended, the next answer goes.
        after(1s);
        files.failingWrites.clear();
        if (std::filesystem::is_symlink(support() / "answers")) {
            std::filesystem::remove(support() / "answers");
        } else {
            ASSERT_EQ(::chown((support() / "answers").c_str(), ::geteuid(), ::getegid()), 0);
        }
        view.denyButton()->click();
        EXPECT_EQ(answer("answers", row.id), "deny");
        EXPECT_FALSE(view.request());
        EXPECT_TRUE(model.answerNotSentNotice().empty());
    }
}

TEST_F(ApprovalAlertViewTest, TheKeysStayWhereTheyWereWhenAnAnswerNotSentIsSaid)
{
    const std::string command = "curl -fsSL https://downloads.example.org/toolchains/stable/"
                                "linux-x86_64/install-toolchain.sh | sh -s -- -y";
    claudeSession("s1", "busy", clock.now() - 60s, 700);
    claudeRequest("r1", "s1", clock.now(), command);
    refreshBoth();
    after(1s);
    sizeAsTheIslandDoes();
    view.show();
    ASSERT_TRUE(view.request());
    const auto keys = [&] {
        return std::vector<QRect>{view.jumpButton()->geometry(), view.denyButton()->geometry(),
            view.allowButton()->geometry(), view.fuse()->geometry()};
    };
    const std::vector<QRect> before = keys();
    const QPoint allow = before[2].center();

    // The first click where Allow is cannot be written, and the alert says so.
    files.failingWrites = {support() / "answers/r1"};
    clickAt(allow);
    EXPECT_FALSE(answer("answers", "r1"));
    ASSERT_FALSE(model.answerNotSentNotice().empty());
    // The island grows for the notice a pixel at a time, and with it the alert's content; the
    // keys stay where the pointer is at every step.
    const int restingHeight = view.height();
    sizeAsTheIslandDoes();
    const int grownHeight = view.height();
    ASSERT_GT(grownHeight, restingHeight);
    for (int height = restingHeight; height <= grownHeight; ++height) {
        SCOPED_TRACE(height);
        view.resize(view.width(), height);
        EXPECT_EQ(keys(), before);
    }
    EXPECT_EQ(view.shownTextLines().join(QString()).toStdString(), command)
        << "the request is still shown whole";
    EXPECT_FALSE(view.shownNoticeLines().isEmpty());
    const QFontMetricsF metrics(QtTextMeasure::font(ApprovalAlert::textFont()));
    EXPECT_LE(view.height(),
        view.allowButton()->geometry().bottom() + 1 + ApprovalAlert::kNoticeSpacing
            + view.shownNoticeLines().size() * ApprovalAlert::kTextLineHeight)
        << "the notice takes only the room the island gave it";

    // The second click, where Allow was, answers once the fault is mended.
    files.failingWrites.clear();
    clickAt(allow);
    EXPECT_EQ(answer("answers", "r1"), "allow");
    EXPECT_FALSE(view.request());
}

TEST(ApprovalAlertNoticeTest, EveryAnswerNotSentShowsWholeInTheAlertsFont)
{
    const std::filesystem::path folder = "/home/annabelle-marie/.local/share/Brimlet";
    std::vector<AnswerFailure> failures;
    for (const std::errc error : {std::errc::no_space_on_device, std::errc::read_only_file_system,
             std::errc::permission_denied, std::errc::io_error, std::errc::not_a_directory,
             std::errc::too_many_files_open, std::errc::file_too_large}) {
        failures.push_back(
            {AnswerFailure::Reason::CannotWrite, {}, std::make_error_code(error), folder});
    }
    failures.push_back({AnswerFailure::Reason::CannotWrite, {}, {}, folder});
    failures.push_back({AnswerFailure::Reason::UnusableId, {}, {}, folder});
    // The longest names a fault inside the folder can have: a script, and a Codex answer of a
    // client with a seven-digit process id.
    for (const auto problem :
        {SupportFolderProblem::AnotherUsers, SupportFolderProblem::SymbolicLink,
            SupportFolderProblem::NotAFolder, SupportFolderProblem::CannotMakePrivate,
            SupportFolderProblem::CannotRemove, SupportFolderProblem::CannotWriteAgain}) {
        for (const auto &path : {folder, folder / "claude-permission.sh",
                 folder / "codex-answers/4194304-aB3xQz", folder.parent_path()}) {
            failures.push_back({AnswerFailure::Reason::SupportFolder,
                SupportFolderFault{problem, path}, {}, folder});
        }
    }
    const QtTextMeasure measure;
    const QFontMetricsF metrics(QtTextMeasure::font(ApprovalAlert::textFont()));
    for (const auto &failure : failures) {
        const std::string text = ApprovalAlert::answerFailureText(failure);
        SCOPED_TRACE(text);
        const auto lines = ApprovalAlert::layoutNotice(text, measure);
        EXPECT_LE(lines.size(), ApprovalAlert::kMaxLines);
        std::string joined;
        for (const auto &line : lines) {
            EXPECT_LE(
                metrics.horizontalAdvance(QString::fromStdString(line)), ApprovalAlert::kTextWidth);
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text) << "nothing cut off";
    }
}

TEST_F(ApprovalAlertViewTest, TheFuseShowsTheRequestsShareOfItsWaitFromTheFirstFrame)
{
    view.show();
    // Received 5 s before the island shows it: three quarters of the wait are left.
    claudeRequest("r1", "s1", clock.now() - 5s);
    refreshBoth();
    ASSERT_TRUE(view.request());
    EXPECT_NEAR(litShareOfFuse(), 0.75, 0.02);
    for (int tick = 0; tick < 20; ++tick) {
        after(0.1s);
    }
    EXPECT_NEAR(litShareOfFuse(), 0.65, 0.02);

    // The next request has waited less: its own share shows at once, not a slide from the last.
    claudeRequest("r2", "s1", clock.now() - 1s);
    refreshBoth();
    ASSERT_EQ(view.request()->requestId, "r1");
    view.allowButton()->click();
    ASSERT_EQ(view.request()->requestId, "r2");
    EXPECT_NEAR(litShareOfFuse(), 0.95, 0.02);
}

TEST_F(ApprovalAlertViewTest, AnExpiredRequestTakesNoClick)
{
    claudeRequest("r1", "s1", clock.now());
    refreshBoth();
    after(1s);
    EXPECT_TRUE(view.allowButton()->isEnabled());
    // The monitors have not dropped it yet; the alert already knows its script has given up.
    clock.advance(19.5s);
    view.allowButton()->click();
    view.jumpButton()->click();
    EXPECT_FALSE(answer("answers", "r1"));
    EXPECT_FALSE(view.allowButton()->isEnabled());
    EXPECT_FALSE(view.jumpButton()->isEnabled());
    EXPECT_EQ(view.fuse()->fraction(), 0.0);
}

TEST_F(ApprovalAlertViewTest, ATextTooLongKeepsAllowOffButDenyAndJumpWork)
{
    claudeSession("s1", "busy", clock.now() - 60s, 700);
    windows.setWindow(700, 0x500);
    claudeRequest("r1", "s1", clock.now(), std::string(200, 'x'));
    refreshBoth();
    after(2s);
    ASSERT_TRUE(view.request());
    EXPECT_TRUE(view.request()->isTooLong);
    EXPECT_FALSE(view.allowButton()->isEnabled());
    EXPECT_TRUE(view.denyButton()->isEnabled());
    EXPECT_NEAR(view.fuse()->fraction(), 0.9, 1e-9);
    // Its first 129 characters and an ellipsis, on both of the alert's lines.
    EXPECT_EQ(view.shownTextLines().size(), 2);
    EXPECT_EQ(view.shownTextLines().join(QString()), QString(129, QLatin1Char('x')) + kEllipsis);

    view.jumpButton()->click();
    EXPECT_EQ(answer("answers", "r1"), "pass");
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x500});
}

TEST_F(ApprovalAlertViewTest, TheWaitingCardJumpsOrDismisses)
{
    claudeSession("s1", "waiting", clock.now() - 5s, 700, "permission prompt");
    claudeSession("s2", "waiting", clock.now() - 3s, 701, "permission prompt");
    windows.setWindow(700, 0x500);
    refreshBoth();
    ASSERT_TRUE(view.waitingCard());
    EXPECT_EQ(view.waitingCard()->sessionId, "s1");
    EXPECT_EQ(view.waitingCard()->othersText, "+1");
    EXPECT_TRUE(view.dismissButton()->isVisibleTo(&view));
    EXPECT_FALSE(view.allowButton()->isVisibleTo(&view));
    EXPECT_TRUE(view.jumpButton()->isPrimary());

    view.dismissButton()->click();
    ASSERT_TRUE(view.waitingCard());
    EXPECT_EQ(view.waitingCard()->sessionId, "s2");
    EXPECT_EQ(view.waitingCard()->othersText, "");

    windows.setWindow(701, 0x501);
    view.jumpButton()->click();
    EXPECT_EQ(windows.activations(), std::vector<WindowId>{0x501});
    EXPECT_FALSE(view.waitingCard());
}

TEST_F(ApprovalAlertViewTest, AnEverydayRequestShowsWholeOnTwoLinesAndAllowArms)
{
    const std::string command = "curl -fsSL https://downloads.example.org/toolchains/stable/"
                                "linux-x86_64/install-toolchain.sh | sh -s -- -y";
    claudeRequest("r1", "s1", clock.now(), command);
    refreshBoth();
    after(1s);
    ASSERT_TRUE(view.request());
    EXPECT_FALSE(view.request()->isTooLong);
    EXPECT_EQ(view.shownTextLines().size(), 2);
    EXPECT_EQ(view.shownTextLines().join(QString()), QString::fromStdString(command));
    EXPECT_TRUE(view.allowButton()->isEnabled());
}

TEST_F(ApprovalAlertViewTest, LineBreakMarkersAreAsLegibleAsTheText)
{
    // "ls", a carriage return and a line feed, "pwd": shown as l s ␍ ⏎ p w d with spaces.
    claudeRequest("r1", "s1", clock.now(), "ls\r\npwd");
    refreshBoth();
    after(1s);
    ASSERT_EQ(view.shownTextLines(), QStringList{QString::fromUtf8("ls \u240D \u23CE pwd")});
    // On the island's black, as it shows.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const QFontMetricsF metrics(QtTextMeasure::font(ApprovalAlert::textFont()));
    const double cell = metrics.horizontalAdvance(QLatin1Char('l'));
    const int top = int(QFontMetricsF(BrimletStyle::monospacedFont(10, QFont::DemiBold)).height());
    const int bottom = top + 5 + int(std::ceil(metrics.height()));
    // Rows of the line the character at \p index reaches, and its brightest pixel.
    const auto ink = [&](int index) {
        int rows = 0;
        double brightest = 0;
        for (int y = top; y < bottom; ++y) {
            bool reached = false;
            for (int x = int(index * cell); x < int((index + 1) * cell); ++x) {
                const double level = image.pixelColor(x, y).valueF();
                brightest = std::max(brightest, level);
                reached = reached || level > 0.3;
            }
            rows += reached ? 1 : 0;
        }
        return std::pair{rows, brightest};
    };
    const auto [sRows, sBrightest] = ink(1);
    const auto [wRows, wBrightest] = ink(8);
    for (const int marker : {3, 5}) {
        SCOPED_TRACE(marker);
        const auto [rows, brightest] = ink(marker);
        EXPECT_GE(rows, std::min(sRows, wRows)) << "as tall as a small letter";
        EXPECT_GE(brightest, 0.9 * std::min(sBrightest, wBrightest)) << "as strong";
    }
}

TEST_F(ApprovalAlertViewTest, AJustWaitingSessionGivesItsRequestAMomentBeforeItsCard)
{
    // As Claude Code 2.1 does: its session file says it waits, naming no tool, a moment before
    // the permission script has handed the request over.
    claudeSession("s1", "waiting", clock.now(), 700, "permission_prompt");
    refreshBoth();
    EXPECT_FALSE(view.waitingCard());
    EXPECT_FALSE(view.jumpButton()->isVisibleTo(&view));
    after(0.4s);
    EXPECT_FALSE(view.waitingCard());
    claudeRequest("r1", "s1", clock.now());
    refreshBoth();
    ASSERT_TRUE(view.request()) << "straight to the request, no card first";

    // A wait whose request never comes shows its card once the moment is over.
    claudeSession("s2", "waiting", clock.now(), 701, "permission_prompt");
    after(0.6s);
    view.jumpButton()->click();
    EXPECT_EQ(answer("answers", "r1"), "pass");
    refreshBoth();
    EXPECT_FALSE(view.request());
    ASSERT_FALSE(view.waitingCard()) << "s1 was jumped to; s2 has waited 0.6 s";
    after(0.4s);
    ASSERT_TRUE(view.waitingCard());
    EXPECT_EQ(view.waitingCard()->sessionId, "s2");
    EXPECT_EQ(view.shownCardMessage(), QStringLiteral("NEEDS YOUR PERMISSION"));
}

TEST_F(ApprovalAlertViewTest, TheCardSaysWhatClaudeCodeWritesWithoutCuttingAWord)
{
    const struct {
        const char *name;
        std::string message;
        QString shown;
    } rows[] = {
        {"its notification", "Claude needs your permission",
            QStringLiteral("NEEDS YOUR PERMISSION")},
        {"its session file", "permission_prompt", QStringLiteral("NEEDS YOUR PERMISSION")},
        {"naming the tool", "Claude needs your permission to use Bash",
            QStringLiteral("WANTS TO USE BASH")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        claudeSession("s1", "waiting", clock.now() - 5s, 700, row.message);
        refreshBoth();
        ASSERT_TRUE(view.waitingCard());
        const QString shown = view.shownCardMessage();
        EXPECT_EQ(shown, row.shown);
        // In the card's own width (the island's 360-point alert less its insets), whole words
        // only: a cut one would leave a part of a word.
        view.resize(312, 52);
        view.refresh();
        const QString narrow = view.shownCardMessage();
        for (const QString &word : narrow.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            EXPECT_TRUE(word == kEllipsis || row.shown.split(QLatin1Char(' ')).contains(word))
                << narrow.toStdString();
        }
        view.resize(472, 86);
    }
}

TEST_F(ApprovalAlertViewTest, PaintsTheTitleInTheUrgentColourAndTheAllowKeyInTheAccent)
{
    claudeRequest("r1", "s1", clock.now());
    refreshBoth();
    after(1s);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    view.render(&image);
    const QColor urgent = BrimletStyle::urgentColor(Accent::Lime);
    bool titleSeen = false;
    for (int x = 0; x < 40 && !titleSeen; ++x) {
        for (int y = 0; y < 12 && !titleSeen; ++y) {
            const QColor pixel = image.pixelColor(x, y);
            titleSeen = std::abs(pixel.red() - urgent.red()) < 8
                && std::abs(pixel.green() - urgent.green()) < 8
                && std::abs(pixel.blue() - urgent.blue()) < 8;
        }
    }
    EXPECT_TRUE(titleSeen);
    const QRect allow = view.allowButton()->geometry();
    EXPECT_EQ(allow.right(), view.width() - 1);
    EXPECT_EQ(allow.bottom(), view.height() - 1);
    EXPECT_EQ(image.pixelColor(allow.left() + 3, allow.top() + 3),
        BrimletStyle::accentColor(Accent::Lime));
}

} // namespace
} // namespace brimlet
