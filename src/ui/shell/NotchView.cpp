#include "ui/shell/NotchView.h"

#include "ui/controls/BrimletStyle.h"
#include "ui/shell/BlackVeil.h"
#include "ui/shell/NotchShape.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace brimlet {
namespace {

constexpr std::chrono::milliseconds kFrameInterval{16};
// Rows drawn together: few enough that no fill of the island's edges goes to Qt's thread pool.
constexpr int kPaintedRows = 32;
constexpr double kShadowOpacity = 0.5;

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

QRect islandRectOf(const IslandPixels &island)
{
    return {island.left, 0, island.width, island.height};
}

/// The part of the island that is plain black: below and between its corners. Filling it as
/// rectangles costs a fraction of filling the outline, which Qt spreads over its thread pool.
QRegion bodyOf(const IslandPixels &island)
{
    const int flare = island.topRadius;
    const int rounding = island.bottomRadius;
    QRegion body(island.left + flare, 0, std::max(0, island.width - 2 * flare),
        std::max(0, island.height - rounding));
    body += QRect(island.left + flare + rounding, island.height - rounding,
        std::max(0, island.width - 2 * (flare + rounding)), rounding);
    return body;
}

/// The squares of the four corners, with the pixel beside them that the outline's stroke
/// reaches: the curves are drawn through the outline only there.
std::array<QRect, 4> cornersOf(const IslandPixels &island)
{
    const int flare = island.topRadius;
    const int rounding = island.bottomRadius;
    const int bottom = island.height - rounding;
    return {QRect(island.left, 0, flare + 1, flare),
        QRect(island.right() - flare - 1, 0, flare + 1, flare),
        QRect(island.left + flare - 1, bottom, rounding + 1, rounding + 1),
        QRect(island.right() - flare - rounding, bottom, rounding + 1, rounding + 1)};
}

/// The outline's straight stretches, as the 1-wide stroke along them covers pixels: half of
/// each pixel on either side of the edge.
std::array<QRect, 4> straightEdgesOf(const IslandPixels &island)
{
    const int flare = island.topRadius;
    const int rounding = island.bottomRadius;
    const int sides = std::max(0, island.height - rounding - flare);
    return {QRect(island.left + flare + 1, 0, std::max(0, island.width - 2 * flare - 2), 1),
        QRect(island.left + flare - 1, flare, 2, sides),
        QRect(island.right() - flare - 1, flare, 2, sides),
        QRect(island.left + flare + rounding, island.height - 1,
            std::max(0, island.width - 2 * (flare + rounding)), 2)};
}

/// Every pixel the island's drawing touches: its rectangle, its outline's antialiasing, and
/// its shadow while it has one.
QRect reachOf(const IslandPixels &island)
{
    if (island.isEmpty()) {
        return {};
    }
    const int margin = island.shade > 0
        ? int(std::ceil(2 * NotchView::kShadowRadius + NotchView::kShadowOffset))
        : 1;
    return islandRectOf(island).adjusted(-margin, -margin, margin, margin);
}

/// The pixels that are black whatever the outline and the shadow: the body without the rows
/// and columns the outline's stroke crosses, and the inside of the bottom corners.
QRegion calmOf(const IslandPixels &island)
{
    if (island.isEmpty()) {
        return {};
    }
    const int flare = island.topRadius;
    const int rounding = island.bottomRadius;
    QRegion calm(island.left + flare + 1, 1, std::max(0, island.width - 2 * flare - 2),
        std::max(0, island.height - rounding - 1));
    // A bottom corner's curve bends out beyond the circle of its radius about the corner's
    // centre, so the pixels a pixel's width inside that circle stay black. A live activity's
    // level bars reach down into it; repainting them must not take the outline's slow path.
    const int leftCentre = island.left + flare + rounding;
    const int rightCentre = island.right() - flare - rounding;
    const int inner = rounding - 1;
    for (int row = std::max(0, 1 - (island.height - rounding)); row < rounding - 1; ++row) {
        const int below = row + 1; // the pixel's edge farthest from the centre
        const int reach = rightCentre >= leftCentre
            ? int(std::floor(std::sqrt(double(inner * inner - below * below))))
            : 0;
        calm += QRect(leftCentre - reach, island.height - rounding + row,
            std::max(0, rightCentre - leftCentre + 2 * reach), 1);
    }
    return calm;
}

/// Draws the island's part in \p rows; \p clears clears them to transparent first.
void paintRows(QPainter &painter, const QRegion &rows, const IslandPixels &island, bool clears)
{
    const QRegion body = bodyOf(island);
    const QRegion beside = rows - body;
    // Without a compositor the panel's pixels outside the island are never shown, but with one
    // they must be cleared to transparent on every frame. Inside an ordinary window (a preview)
    // clearing would punch a black hole: there the parent's background shows instead.
    if (clears) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : beside) {
            painter.fillRect(rect, Qt::transparent);
        }
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (island.isEmpty()) {
        return;
    }
    const QRectF rect = islandRectOf(island);
    const double shade = double(island.shade) / IslandPixels::kFullShade;
    if (shade > 0) {
        // The body hides the shadow beneath it: cast it only beside the island.
        painter.setClipRegion(beside);
        drawShadow(painter, rect, island.topRadius, island.bottomRadius, shade);
    }
    painter.setClipRegion(rows);
    for (const QRect &part : body &rows) {
        painter.fillRect(part, Qt::black);
    }
    QColor hairline = BrimletStyle::hairline();
    hairline.setAlphaF(float(hairline.alphaF() * shade));
    const QPainterPath outline =
        NotchShape{double(island.topRadius), double(island.bottomRadius)}.path(rect);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRect &corner : cornersOf(island)) {
        if (corner.isEmpty() || !rows.intersects(corner)) {
            continue;
        }
        painter.setClipRegion(rows & corner);
        painter.fillPath(outline, Qt::black);
        if (shade > 0) {
            painter.strokePath(outline, QPen(hairline, 1));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRegion(rows);
    if (shade > 0) {
        QColor half = hairline;
        half.setAlphaF(hairline.alphaF() / 2);
        for (const QRect &edge : straightEdgesOf(island)) {
            painter.fillRect(edge, half);
        }
    }
}

} // namespace

NotchView::NotchView(QWidget *parent)
    : QWidget(parent), m_frames(kFrameInterval, [this](Seconds elapsed) { advance(elapsed); })
{
    setAttribute(Qt::WA_NoSystemBackground);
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
        followShape();
        placePieces();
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

IslandPixels NotchView::pixels() const
{
    return IslandPixels::of(width(), m_width.value(), m_height.value(), m_topRadius.value(),
        m_bottomRadius.value(), m_dropped.value());
}

QRectF NotchView::islandRect() const
{
    return islandRectOf(pixels());
}

QPainterPath NotchView::islandPath() const
{
    const IslandPixels island = pixels();
    return NotchShape{double(island.topRadius), double(island.bottomRadius)}.path(
        islandRectOf(island));
}

void NotchView::followShape()
{
    const IslandPixels island = pixels();
    if (island == m_drawn) {
        return;
    }
    // Only the band the outline and the shadow sweep over changes: the black between the old
    // and the new edges stays, and so does the content over it.
    QRegion changed = QRegion(reachOf(m_drawn)) + reachOf(island);
    changed -= calmOf(m_drawn) & calmOf(island);
    update(changed);
    m_drawn = island;
    m_clip = contentClip();
    Q_EMIT shapeChanged();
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
    m_content.left.reset(area.left());
    m_content.right.reset(area.left() + area.width());
    m_content.bottom.reset(area.top() + area.height());
    if (content) {
        content->setParent(this);
        m_content.widget = content;
        m_content.presence.reset(transition == Transition::None ? 1 : 0);
        m_content.presence.setTarget(1);
        if (transition != Transition::None) {
            m_content.veil = new BlackVeil(this);
        }
        restack();
        followShape();
        placePiece(m_content, m_clip);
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
    // Started together from the same place, the sides' springs and the island's width spring
    // keep the content's sides where the island's are in every frame.
    m_content.left.setTarget(area.left());
    m_content.right.setTarget(area.left() + area.width());
    m_content.bottom.setTarget(area.top() + area.height());
    placePiece(m_content, m_clip);
    if (!springsSettled()) {
        startFrames();
    }
}

QRect NotchView::Piece::shownArea() const
{
    const int shownLeft = int(std::lround(left.value()));
    const int shownRight = int(std::lround(right.value()));
    const int shownBottom = int(std::lround(bottom.value()));
    return {shownLeft, area.top(), std::max(0, shownRight - shownLeft),
        std::max(0, shownBottom - area.top())};
}

QRegion NotchView::contentClip() const
{
    const IslandPixels pixels = this->pixels();
    const QRectF island = QRectF(islandRectOf(pixels)).adjusted(1, 0, -1, -1);
    if (island.isEmpty()) {
        return {};
    }
    const NotchShape shape{double(pixels.topRadius), double(pixels.bottomRadius)};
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
    for (Piece *piece : pieces()) {
        placePiece(*piece, m_clip);
    }
}

void NotchView::placePiece(Piece &piece, const QRegion &island)
{
    if (!piece.widget) {
        return;
    }
    const double presence = presenceOpacity(piece.presence.value());
    QRect area = piece.shownArea();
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
    if (m_content.widget
        && (!m_content.presence.isSettled() || !m_content.left.isSettled()
            || !m_content.right.isSettled() || !m_content.bottom.isSettled())) {
        return false;
    }
    return m_leaving.empty();
}

void NotchView::holdFramesForTesting()
{
    m_framesHeld = true;
    m_frames.stop();
}

void NotchView::startFrames()
{
    if (!m_framesHeld) {
        m_frames.start();
    }
}

void NotchView::advance(Seconds elapsed)
{
    for (SpringValue *value : {&m_width, &m_height, &m_topRadius, &m_bottomRadius, &m_dropped}) {
        value->advance(BrimletStyle::motion, elapsed);
    }
    for (SpringValue *value :
        {&m_content.presence, &m_content.left, &m_content.right, &m_content.bottom}) {
        value->advance(BrimletStyle::motion, elapsed);
    }
    for (Piece &piece : m_leaving) {
        piece.presence.advance(BrimletStyle::motion, elapsed);
        if (piece.presence.isSettled()) {
            deletePiece(piece);
        }
    }
    std::erase_if(m_leaving, [](const Piece &piece) { return !piece.widget; });
    followShape();
    placePieces();
    if (springsSettled()) {
        m_frames.stop();
        Q_EMIT settled();
    }
}

void NotchView::resizeEvent(QResizeEvent *event)
{
    const int shift = (event->size().width() - event->oldSize().width()) / 2;
    if (event->oldSize().isValid() && shift != 0) {
        for (Piece *piece : pieces()) {
            piece->area.translate(shift, 0);
            piece->left.shift(shift);
            piece->right.shift(shift);
        }
    }
    followShape();
    placePieces();
    Q_EMIT shapeChanged();
}

void NotchView::paintEvent(QPaintEvent *event)
{
    const IslandPixels island = pixels();
    const bool clears = window()->testAttribute(Qt::WA_TranslucentBackground);
    QPainter painter(this);
    // Content moving inside the island, as a live activity's level bars, repaints a small piece
    // of plain black: no outline, shadow or clearing reaches it.
    if ((event->region() - calmOf(island)).isEmpty()) {
        for (const QRect &rect : event->region()) {
            painter.fillRect(rect, Qt::black);
        }
        return;
    }
    // Qt's raster engine hands a fill of more than about a hundred rows to its thread pool, and
    // waking the pool costs far more than filling the island's thin edge bands: drawn a few
    // rows at a time, each fill stays on this thread.
    const QRect bounds = event->region().boundingRect();
    for (int top = bounds.top(); top <= bounds.bottom(); top += kPaintedRows) {
        const QRegion rows =
            event->region() & QRect(bounds.left(), top, bounds.width(), kPaintedRows);
        if (!rows.isEmpty()) {
            paintRows(painter, rows, island, clears);
        }
    }
}

} // namespace brimlet
