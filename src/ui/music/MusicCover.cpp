/*
 * A fixed-size square widget that keeps one image and one opacity, and repaints through drawCover,
 * which picks the image or the note placeholder.
 */
#include "ui/music/MusicCover.h"

#include "ui/controls/BrimletStyle.h"

#include <QPainter>

#include <cmath>

namespace brimlet {

MusicCover::MusicCover(double side, CoverLook look, QWidget *parent) : QWidget(parent), m_look(look)
{
    const int pixels = int(std::lround(side));
    setFixedSize(pixels, pixels);
}

void MusicCover::setCover(const QImage &image, double opacity)
{
    // Cache keys let a repeated identical setCover skip the repaint.
    if (image.cacheKey() == m_image.cacheKey() && opacity == m_opacity) {
        return;
    }
    m_image = image;
    m_opacity = opacity;
    update();
}

void MusicCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawCover(painter, QRectF(rect()), m_image, m_look,
        BrimletStyle::accentColor(BrimletStyle::accentOf(this)), m_opacity);
}

} // namespace brimlet
