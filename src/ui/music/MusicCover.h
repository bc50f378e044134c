#pragma once

#include "ui/music/CoverArt.h"

#include <QImage>
#include <QWidget>

namespace brimlet {

/// A square cover of fixed side: the track's image or the note placeholder.
class MusicCover final : public QWidget
{
    Q_OBJECT

public:
    MusicCover(double side, CoverLook look, QWidget *parent = nullptr);

    /// A null \p image draws the placeholder.
    void setCover(const QImage &image, double opacity);
    bool showsImage() const { return !m_image.isNull(); }
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CoverLook m_look;
    QImage m_image;
    double m_opacity = 1;
};

} // namespace brimlet
