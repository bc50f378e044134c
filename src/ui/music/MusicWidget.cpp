/*
 * Builds the rack's music tile as two stacked pages, one for a track and one for nothing playing.
 * The small size lays each page out as a centred column, the wide size as a cover beside a column
 * of details. refresh is where the model's state is read: the model's state signal, the accent
 * follower and a half-second timer that runs while shown all call it. It switches pages, sets the
 * cover, title and play/pause key, and in the wide size also fills player, artist, progress and
 * time. The keys only send commands to the model, and their look follows what refresh reads back.
 */
#include "ui/music/MusicWidget.h"

#include "core/Clock.h"
#include "core/music/MusicFace.h"
#include "core/music/MusicModel.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletLabel.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/KeyButton.h"
#include "ui/controls/SegmentedMeter.h"
#include "ui/controls/Symbols.h"
#include "ui/music/MusicCover.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace brimlet {
namespace {

constexpr double kSmallCover = 56;
constexpr double kWideCover = 86;
constexpr int kTimelineMilliseconds = 500;
constexpr double kSymbolSize = 14;
// Radius 6, the placeholder note at 0.7 opacity and a half-opaque accent border. coverLook
// replaces the symbol size of 0.
constexpr CoverLook kCoverLook{6, 0, 0.7, 0.5};

CoverLook coverLook(double side)
{
    CoverLook look = kCoverLook;
    // Scales the note with the cover: 0.3 × 56 = 16.8 points for small, 0.3 × 86 = 25.8 for wide.
    look.symbolSize = 0.3 * side;
    return look;
}

QString symbolText(std::string_view name)
{
    return Symbols::glyph(name);
}

QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

MusicWidget::MusicWidget(WidgetSize size, MusicModel &music, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_size(size), m_music(music), m_clock(clock), m_timeline(new QTimer(this)),
      m_accent(new AccentFollower(*this, [this] { refresh(); }))
{
    // Both pages share one column, and refresh shows exactly one, so the hidden page takes no room
    // in the layout.
    auto *stack = column(this, 0);
    m_trackPage = new QWidget(this);
    m_nothingPage = new QWidget(this);
    stack->addWidget(m_trackPage);
    stack->addWidget(m_nothingPage);
    buildTrack();
    buildNothingPlaying();

    // The timer runs only between show and hide, moving progress and time forward while a track
    // plays.
    m_timeline->setInterval(kTimelineMilliseconds);
    connect(m_timeline, &QTimer::timeout, this, [this] { refresh(); });
    m_musicConnection = m_music.onStateChange.connect([this] { refresh(); });
    // Runs refresh at once, so the pages' visibility and texts are set before the first show.
    resize(sizeHint());
    refresh();
}

QWidget *MusicWidget::keys(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Each key is described by its object name, symbol, tooltip, model call, and whether it is the
    // play/pause key that refresh later retitles.
    const struct {
        const char *name;
        std::string_view symbol;
        const char *help;
        std::function<void()> action;
        bool primary;
    } keys[] = {
        {"previous", "backward.fill", "Previous", [this] { m_music.previous(); }, false},
        {"playPause", "play.fill", "Play", [this] { m_music.togglePlayPause(); }, true},
        {"next", "forward.fill", "Next", [this] { m_music.next(); }, false},
    };
    for (const auto &key : keys) {
        auto *button = new KeyButton(symbolText(key.symbol), row);
        button->setObjectName(QString::fromLatin1(key.name));
        button->setSymbolFont(Symbols::font(kSymbolSize));
        button->setToolTip(QString::fromLatin1(key.help));
        // The key shows the state the player reports, not the press.
        connect(button, &KeyButton::clicked, this, key.action);
        layout->addWidget(button, 0, Qt::AlignVCenter);
        // Only the play/pause key is kept, because refresh swaps its symbol and tooltip to match
        // the track.
        if (key.primary) {
            button->setPrimary(true);
            m_playPause = button;
        }
    }
    return row;
}

void MusicWidget::buildTrack()
{
    // Small: the cover sits above the title and the stretch pushes the keys to the bottom. Player,
    // artist, progress and time are never built here, so their pointers stay null.
    if (m_size == WidgetSize::Small) {
        auto *layout = column(m_trackPage, 0);
        auto *top = new QWidget(m_trackPage);
        auto *topLayout = column(top, 6);
        m_cover = new MusicCover(kSmallCover, coverLook(kSmallCover), top);
        m_title = new ElidedLabel(
            BrimletStyle::captionFont(), BrimletStyle::textPrimary(), Qt::ElideRight, top);
        m_title->setAlignment(Qt::AlignCenter);
        topLayout->addWidget(m_cover, 0, Qt::AlignHCenter);
        topLayout->addWidget(m_title);
        layout->addWidget(top);
        layout->addSpacing(6);
        layout->addStretch(1);
        layout->addWidget(keys(m_trackPage), 0, Qt::AlignHCenter);
    } else {
        auto *row = new QHBoxLayout(m_trackPage);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_cover = new MusicCover(kWideCover, coverLook(kWideCover), m_trackPage);
        row->addWidget(m_cover, 0, Qt::AlignTop);
        auto *details = new QWidget(m_trackPage);
        auto *layout = column(details, 4);
        // Created in lime, but refresh recolours it with the followed accent each time.
        m_player = new BrimletLabel({}, BrimletStyle::accentColor(Accent::Lime), details);
        m_player->setFont(BrimletStyle::captionFont());
        m_title = new ElidedLabel(BrimletStyle::monospacedFont(13, QFont::DemiBold),
            BrimletStyle::textPrimary(), Qt::ElideRight, details);
        m_artist = new ElidedLabel(
            BrimletStyle::captionFont(), BrimletStyle::textSecondary(), Qt::ElideRight, details);
        m_progress = new SegmentedMeter({16, 5, 1.5, false, false, std::nullopt}, details);
        m_time = new QLabel(details);
        m_time->setFont(BrimletStyle::monospacedFont(11, QFont::Medium));
        // Colours the text through the palette, because QLabel draws its text in WindowText.
        QPalette colors = m_time->palette();
        colors.setColor(QPalette::WindowText, BrimletStyle::textSecondary());
        m_time->setPalette(colors);
        layout->addWidget(m_player);
        layout->addWidget(m_title);
        layout->addWidget(m_artist);
        layout->addWidget(m_progress);
        layout->addWidget(m_time);
        layout->addStretch(1);
        layout->addWidget(keys(details), 0, Qt::AlignLeft);
        row->addWidget(details, 1);
    }
    m_cover->setObjectName(QStringLiteral("cover"));
    m_title->setObjectName(QStringLiteral("title"));
    // m_player exists only in the wide size, so it also tells whether artist, progress and time
    // were built.
    if (m_player) {
        m_player->setObjectName(QStringLiteral("player"));
        m_artist->setObjectName(QStringLiteral("artist"));
        m_progress->setObjectName(QStringLiteral("progress"));
        m_time->setObjectName(QStringLiteral("time"));
    }
}

void MusicWidget::buildNothingPlaying()
{
    const bool wide = m_size == WidgetSize::Wide;
    const double side = wide ? kWideCover : kSmallCover;
    // A separate MusicCover the same size as the track cover, so switching pages keeps the tile's
    // shape.
    m_placeholder = new MusicCover(side, coverLook(side), m_nothingPage);
    m_placeholder->setObjectName(QStringLiteral("placeholder"));
    auto *open = new KeyButton(QStringLiteral("Open Spotify"), m_nothingPage);
    open->setObjectName(QStringLiteral("openSpotify"));
    connect(open, &KeyButton::clicked, this, [this] { m_music.openSpotify(); });
    if (!wide) {
        auto *layout = column(m_nothingPage, 0);
        layout->addWidget(m_placeholder, 0, Qt::AlignHCenter);
        layout->addSpacing(8);
        layout->addStretch(1);
        layout->addWidget(open, 0, Qt::AlignHCenter);
        return;
    }
    auto *row = new QHBoxLayout(m_nothingPage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_placeholder, 0, Qt::AlignTop);
    auto *details = new QWidget(m_nothingPage);
    auto *layout = column(details, 8);
    auto *nothing =
        new BrimletLabel(QStringLiteral("Nothing playing"), BrimletStyle::textSecondary(), details);
    nothing->setObjectName(QStringLiteral("nothingPlaying"));
    layout->addWidget(nothing);
    layout->addStretch(1);
    layout->addWidget(open, 0, Qt::AlignLeft);
    row->addWidget(details, 1);
}

QSize MusicWidget::sizeHint() const
{
    return QSizeF(widget_id::width(WidgetID::Music, m_size), WidgetLayout::widgetHeight).toSize();
}

void MusicWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    // Refreshes first, so the tile is current before the first tick half a second later.
    m_timeline->start();
}

void MusicWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timeline->stop();
}

void MusicWidget::refresh()
{
    const auto &track = m_music.track();
    // The track page shows exactly when the model has a track, and the nothing page otherwise.
    m_trackPage->setVisible(track.has_value());
    m_nothingPage->setVisible(!track.has_value());
    // Asked on every refresh, but CoverArt decodes only when the model hands out a different
    // artwork object.
    const QImage &art = m_art.image(m_music.artwork());
    if (!track) {
        // A null image makes the placeholder draw its note, at the opacity MusicFace gives for no
        // track.
        m_placeholder->setCover({}, MusicFace::widgetCoverOpacity(false, true));
        return;
    }
    // One clock reading feeds both progress and time, so they agree within a refresh.
    const Date now = m_clock.now();
    const bool paused = !track->isPlaying;
    // Falls back to a null image, and so the note placeholder, when MusicFace rules out artwork or
    // the artwork did not decode.
    m_cover->setCover(MusicFace::showsArtwork(true, !art.isNull()) ? art : QImage(),
        MusicFace::widgetCoverOpacity(true, paused));
    const QString title = QString::fromStdString(track->title);
    m_title->setText(m_size == WidgetSize::Small ? title.toUpper() : title);
    m_playPause->setText(symbolText(MusicFace::playPauseSymbol(*track)));
    // The help text is converted by its data and size, so it need not end in a null character.
    m_playPause->setToolTip(QString::fromUtf8(MusicFace::playPauseHelp(*track).data(),
        qsizetype(MusicFace::playPauseHelp(*track).size())));
    // Small tiles have no player, artist, progress or time, and those pointers are null there.
    if (m_size == WidgetSize::Small) {
        return;
    }
    // Recolouring on every refresh is how accent changes from the AccentFollower reach the player
    // caption.
    m_player->setColor(BrimletStyle::accentColor(m_accent->accent()));
    m_player->setCaption(QString::fromStdString(MusicFace::playerName(track->source)));
    m_artist->setText(QString::fromStdString(track->artist).toUpper());
    m_progress->setFraction(MusicFace::progress(*track, now));
    m_time->setText(QString::fromStdString(MusicFace::timeText(*track, now)));
}

} // namespace brimlet
