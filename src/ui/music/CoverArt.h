#pragma once

#include "core/music/CoverImages.h"

#include <QColor>
#include <QImage>
#include <QRectF>

#include <memory>

class QPainter;

namespace brimlet {

/// How a cover and its placeholder are drawn at one place.
struct CoverLook {
    double cornerRadius = 4;
    /// Size of the note drawn on the placeholder, in points.
    double symbolSize = 9;
    double symbolOpacity = 1;
    /// Opacity of the placeholder's accent border; 0 draws none.
    double borderOpacity = 0;
};

/// Decodes cover art once per image the model hands out.
class CoverArt
{
public:
    /// The decoded image, null when there is no cover or it does not decode.
    const QImage &image(const std::shared_ptr<const CoverImage> &cover);

private:
    std::shared_ptr<const CoverImage> m_decodedFrom;
    QImage m_image;
};

/// Draws \p image filling \p square (cropped to keep its aspect), or the placeholder when the
/// image is null, clipped to rounded corners at \p opacity.
void drawCover(QPainter &painter, const QRectF &square, const QImage &image, const CoverLook &look,
    const QColor &accent, double opacity);

} // namespace brimlet
