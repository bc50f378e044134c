/*
 * Turns a shared cover's encoded bytes into a QImage and paints either that image or a note
 * placeholder inside a rounded square. CoverArt::image caches the last cover object it decoded, so
 * callers that ask on every paint or refresh decode only when they are handed a different cover
 * object. drawCover takes that result, and a null image selects the placeholder path.
 */
#include "ui/music/CoverArt.h"

#include "ui/controls/BrimletStyle.h"
#include "ui/controls/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace brimlet {

const QImage &CoverArt::image(const std::shared_ptr<const CoverImage> &cover)
{
    // Compares pointers, not bytes. The same shared object returns the cached image, and a null
    // cover after a null cover returns the cached null image.
    if (cover == m_decodedFrom) {
        return m_image;
    }
    m_decodedFrom = cover;
    // Reset before decoding, so empty or undecodable bytes leave a null image rather than the
    // previous cover.
    m_image = QImage();
    if (cover && !cover->bytes.empty()) {
        m_image.loadFromData(cover->bytes.data(), int(cover->bytes.size()));
    }
    return m_image;
}

void drawCover(QPainter &painter, const QRectF &square, const QImage &image, const CoverLook &look,
    const QColor &accent, double opacity)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplies into the painter's existing opacity, so an outer fade and this cover's own
    // opacity combine. For example, 0.5 × 0.7 gives 0.35.
    painter.setOpacity(painter.opacity() * opacity);
    QPainterPath clip;
    clip.addRoundedRect(square, look.cornerRadius, look.cornerRadius);
    painter.setClipPath(clip);
    if (!image.isNull()) {
        // Fill the square and crop the overflow, so a wide cover keeps its proportions.
        const QSizeF filled =
            QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), filled);
        target.moveCenter(square.center());
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    painter.fillPath(clip, BrimletStyle::keySurface());
    if (look.borderOpacity > 0) {
        QColor border = accent;
        border.setAlphaF(float(look.borderOpacity));
        QPainterPath inner;
        inner.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), look.cornerRadius - 0.5,
            look.cornerRadius - 0.5);
        painter.setPen(QPen(border, 1));
        painter.drawPath(inner);
    }
    QColor note = accent;
    note.setAlphaF(float(look.symbolOpacity));
    painter.setPen(note);
    painter.setFont(Symbols::font(look.symbolSize));
    painter.drawText(square, Qt::AlignCenter, Symbols::glyph("music.note"));
    painter.restore();
}

} // namespace brimlet
