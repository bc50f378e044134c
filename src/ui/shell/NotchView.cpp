#include "ui/shell/NotchView.h"

#include "ui/shell/BlackVeil.h"
#include "ui/shell/BrimletStyle.h"
#include "ui/shell/NotchShape.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brimlet {
namespace {

constexpr int kFrameMilliseconds = 16;
constexpr double kShadowOpacity = 0.5;
// A frame late by more than this is treated as this long, so a stalled loop does not jump.
constexpr Seconds kLongestFrame{0.05};

double presenceOpacity(double presence)
{
    return std::clamp(presence, 0.0, 1.0);
}

/// A blurred black rounded corner of \p radius, drawn once per radius and stretched around the
/// island as a nine-part border: stroking or blurring the outline on every frame costs far more.
QPixmap shadowTile(int radius)
{
    static QHash<int, QPixmap> cache;
    if (const auto found = cache.constFind(radius); found != cache.constEnd()) {
        return *found;
    }
    const int blur = int(NotchView::kShadowRadius);
    const int inset = 2 * blur;
    const int side = 2 * (inset + radius) + 1;
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(255 * kShadowOpacity)));
        painter.drawRoundedRect(
            QRectF(inset, inset, side - 2 * inset, side - 2 * inset), radius, radius);
    }
    // Three box blurs in each direction come close to a gaussian of the shadow's radius.
    const int box = std::max(1, blur / 2);
    std::vector<int> line(static_cast<std::size_t>(side));
    for (int pass = 0; pass < 3; ++pass) {
        for (int direction = 0; direction < 2; ++direction) {
            for (int row = 0; row < side; ++row) {
                for (int index = 0; index < side; ++index) {
                    const int x = direction == 0 ? index : row;
                    const int y = direction == 0 ? row : index;
                    line[std::size_t(index)] = qAlpha(tile.pixel(x, y));
                }
                for (int index = 0; index < side; ++index) {
                    int sum = 0;
                    int count = 0;
                    for (int offset = -box; offset <= box; ++offset) {
                        const int at = index + offset;
                        if (at >= 0 && at < side) {
                            sum += line[std::size_t(at)];
                        }
                        ++count;
                    }
                    const int x = direction == 0 ? index : row;
                    const int y = direction == 0 ? row : index;
                    tile.setPixel(x, y, qRgba(0, 0, 0, sum / count));
                }
            }
        }
    }
    const QPixmap pixmap = QPixmap::fromImage(tile);
    cache.insert(radius, pixmap);
    return pixmap;
}

void drawShadow(
    QPainter &painter, const QRectF &island, double topRadius, double bottomRadius, double strength)
{
    const int radius = int(std::lround(bottomRadius));
    const QPixmap tile = shadowTile(radius);
    const int margin = 2 * int(NotchView::kShadowRadius) + radius;
    // The body below the flares casts the shadow, a few points lower.
    const QRectF body =
        island.adjusted(topRadius, 0, -topRadius, 0).translated(0, NotchView::kShadowOffset);
    const QRect target = body.adjusted(-2 * NotchView::kShadowRadius, -2 * NotchView::kShadowRadius,
                                 2 * NotchView::kShadowRadius, 2 * NotchView::kShadowRadius)
                             .toAlignedRect();
    if (target.width() < 2 * margin || target.height() < 2 * margin) {
        return;
    }
    painter.save();
    painter.setOpacity(strength);
    qDrawBorderPixmap(&painter, target, QMargins(margin, margin, margin, margin), tile);
    painter.restore();
}

} // namespace

NotchView::NotchView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(kFrameMilliseconds);
    connect(&m_frameTimer, &QTimer::timeout, this, &NotchView::onFrame);
}

void NotchView::setLook(const IslandLook &look, Motion motion)
{
    m_target = look;
    if (motion == Motion::Immediate) {
        m_width.reset(look.width);
        m_height.reset(look.height);
        m_topRadius.reset(look.topRadius);
        m_bottomRadius.reset(look.bottomRadius);
        m_dropped.reset(look.isDroppedDown ? 1 : 0);
        placePieces();
        update(repaintBounds(islandRect()));
        Q_EMIT shapeChanged();
        return;
    }
    m_width.setTarget(look.width);
    m_height.setTarget(look.height);
    m_topRadius.setTarget(look.topRadius);
    m_bottomRadius.setTarget(look.bottomRadius);
    m_dropped.setTarget(look.isDroppedDown ? 1 : 0);
    if (!springsSettled()) {
        startFrames();
    }
}

IslandLook NotchView::shownLook() const
{
    return {m_width.value(), m_height.value(), m_topRadius.value(), m_bottomRadius.value(),
        m_dropped.value() > 0.5};
}

QRectF NotchView::islandRect() const
{
    const double islandWidth = std::max(0.0, m_width.value());
    const double islandHeight = std::max(0.0, m_height.value());
    // A whole-pixel origin keeps the edges of a whole-point island crisp.
    return {std::floor((width() - islandWidth) / 2), 0, islandWidth, islandHeight};
}

QPainterPath NotchView::islandPath() const
{
    return NotchShape{m_topRadius.value(), m_bottomRadius.value()}.path(islandRect());
}

void NotchView::setContent(QWidget *content, Transition transition, const QRect &area)
{
    if (m_content.widget) {
        if (m_content.transition == Transition::None) {
            deletePiece(m_content);
        } else {
            m_content.presence.setTarget(0);
            m_leaving.push_back(std::move(m_content));
        }
    }
    m_content = Piece{};
    m_content.transition = transition;
    m_content.area = area;
    if (content) {
        content->setParent(this);
        m_content.widget = content;
        m_content.presence.reset(transition == Transition::None ? 1 : 0);
        m_content.presence.setTarget(1);
        if (transition != Transition::None) {
            m_content.veil = new BlackVeil(this);
        }
        restack();
        placePiece(m_content, contentClip());
        content->show();
    }
    if (!springsSettled()) {
        startFrames();
    }
}

void NotchView::setContentArea(const QRect &area)
{
    if (m_content.area == area) {
        return;
    }
    m_content.area = area;
    placePiece(m_content, contentClip());
}

QRegion NotchView::contentClip() const
{
    const QRectF island = islandRect().adjusted(1, 0, -1, -1);
    if (island.isEmpty()) {
        return {};
    }
    const NotchShape shape{m_topRadius.value(), m_bottomRadius.value()};
    return QRegion(shape.path(island).toFillPolygon().toPolygon());
}

void NotchView::deletePiece(Piece &piece)
{
    delete piece.widget.data();
    delete piece.veil.data();
}

std::vector<NotchView::Piece *> NotchView::pieces()
{
    std::vector<Piece *> all;
    for (Piece &piece : m_leaving) {
        all.push_back(&piece);
    }
    all.push_back(&m_content);
    return all;
}

void NotchView::placePieces()
{
    const QRegion island = contentClip();
    for (Piece *piece : pieces()) {
        placePiece(*piece, island);
    }
}

void NotchView::placePiece(Piece &piece, const QRegion &island)
{
    if (!piece.widget) {
        return;
    }
    const double presence = presenceOpacity(piece.presence.value());
    QRect area = piece.area;
    if (piece.transition == Transition::SlideAndFade) {
        area.translate(0, -int(std::lround(kSlideDistance * (1 - presence))));
    }
    piece.widget->setGeometry(area);
    // Content is laid out at the size the island is going to; the island may still be smaller.
    // An empty mask would mean no mask at all, so a piece beside the island gets one outside it.
    QRegion visible = island.translated(-area.topLeft()).intersected(QRect(QPoint(), area.size()));
    if (visible.isEmpty()) {
        visible = QRegion(-1, -1, 1, 1);
    }
    if (piece.widget->mask() != visible) {
        piece.widget->setMask(visible);
    }
    if (piece.veil) {
        piece.veil->setGeometry(area);
        if (piece.veil->mask() != visible) {
            piece.veil->setMask(visible);
        }
        piece.veil->setShown(presence);
    }
}

void NotchView::restack()
{
    for (Piece *piece : pieces()) {
        if (piece->widget) {
            piece->widget->raise();
        }
        if (piece->veil) {
            piece->veil->raise();
        }
    }
}

bool NotchView::springsSettled() const
{
    if (!m_width.isSettled() || !m_height.isSettled() || !m_topRadius.isSettled()
        || !m_bottomRadius.isSettled() || !m_dropped.isSettled()) {
        return false;
    }
    if (m_content.widget && !m_content.presence.isSettled()) {
        return false;
    }
    return m_leaving.empty();
}

void NotchView::holdFramesForTesting()
{
    m_framesHeld = true;
    m_frameTimer.stop();
}

void NotchView::startFrames()
{
    if (m_framesHeld || m_frameTimer.isActive()) {
        return;
    }
    m_frameClock.start();
    m_frameTimer.start();
}

void NotchView::onFrame()
{
    const Seconds elapsed =
        std::min<Seconds>(Seconds(m_frameClock.nsecsElapsed() / 1e9), kLongestFrame);
    m_frameClock.restart();
    advance(elapsed);
}

void NotchView::advance(Seconds elapsed)
{
    const QRectF before = islandRect();
    for (SpringValue *value : {&m_width, &m_height, &m_topRadius, &m_bottomRadius, &m_dropped}) {
        value->advance(BrimletStyle::motion, elapsed);
    }
    m_content.presence.advance(BrimletStyle::motion, elapsed);
    for (Piece &piece : m_leaving) {
        piece.presence.advance(BrimletStyle::motion, elapsed);
        if (piece.presence.isSettled()) {
            deletePiece(piece);
        }
    }
    std::erase_if(m_leaving, [](const Piece &piece) { return !piece.widget; });
    placePieces();
    update(repaintBounds(before).united(repaintBounds(islandRect())));
    Q_EMIT shapeChanged();
    if (springsSettled()) {
        m_frameTimer.stop();
        Q_EMIT settled();
    }
}

void NotchView::resizeEvent(QResizeEvent *event)
{
    const int shift = (event->size().width() - event->oldSize().width()) / 2;
    if (event->oldSize().isValid() && shift != 0) {
        m_content.area.translate(shift, 0);
        for (Piece &piece : m_leaving) {
            piece.area.translate(shift, 0);
        }
    }
    placePieces();
    Q_EMIT shapeChanged();
}

QRect NotchView::repaintBounds(const QRectF &island) const
{
    const double margin = kShadowRadius + kShadowOffset + 2;
    return island.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

void NotchView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a compositor the panel's pixels outside the island are never shown, but with one
    // they must be cleared to transparent on every frame. Inside an ordinary window (a preview)
    // clearing would punch a black hole: there the parent's background shows instead.
    if (window()->testAttribute(Qt::WA_TranslucentBackground)) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    const QRectF island = islandRect();
    if (island.isEmpty()) {
        return;
    }
    const NotchShape shape{m_topRadius.value(), m_bottomRadius.value()};
    const QPainterPath outline = shape.path(island);
    const double dropped = std::clamp(m_dropped.value(), 0.0, 1.0);
    if (dropped > 0) {
        drawShadow(painter, island, shape.clampedTopRadius(island),
            shape.clampedBottomRadius(island), dropped);
    }
    painter.fillPath(outline, Qt::black);
    if (dropped > 0) {
        QColor hairline = BrimletStyle::hairline();
        hairline.setAlphaF(float(hairline.alphaF() * dropped));
        painter.setPen(QPen(hairline, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
}

} // namespace brimlet
