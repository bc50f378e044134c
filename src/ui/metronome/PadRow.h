#pragma once

#include "core/metronome/MetronomeFace.h"

#include <QWidget>

#include <vector>

namespace brimlet {

/// The metronome's beat pads: one rounded square per beat of the bar, the heard one lit.
class PadRow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kSpacing = 4;
    static constexpr double kCornerRadius = 4;

    explicit PadRow(double side, QWidget *parent = nullptr);

    const std::vector<PadFace> &pads() const { return m_pads; }
    void setPads(std::vector<PadFace> pads);

    QSize sizeHint() const override;
    /// Where pad \p index is drawn, in this row's coordinates.
    QRectF padRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_side;
    std::vector<PadFace> m_pads;
};

} // namespace brimlet
