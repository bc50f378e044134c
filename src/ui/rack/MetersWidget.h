#pragma once

#include "core/Signal.h"
#include "core/rack/MeterRows.h"
#include "core/rack/WidgetLayout.h"

#include <QWidget>

#include <array>

namespace brimlet {

class SegmentedMeter;
class SystemSampler;

/// Processor, memory and battery (or disk) as level bars under a small title. Sampling runs
/// while at least one of these is on screen.
class MetersWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p sampler must outlive the widget.
    MetersWidget(WidgetSize size, SystemSampler &sampler, QWidget *parent = nullptr);
    ~MetersWidget() override;

    std::array<MeterRow, 3> rows() const;
    /// The number shown beside row \p index.
    QString valueText(int index) const;
    /// The colour of that number: the accent's warning colour when the row is urgent.
    QColor valueColor(int index) const;
    const SegmentedMeter *meter(int index) const { return m_meters[std::size_t(index)]; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct RowGeometry {
        double top = 0;
        double lineHeight = 0;
    };
    std::array<RowGeometry, 3> rowGeometry() const;
    SegmentedMeter *makeMeter(bool reversed);
    void placeMeters();
    void refresh();
    void setAppeared(bool appeared);

    WidgetSize m_size;
    SystemSampler &m_sampler;
    std::array<SegmentedMeter *, 3> m_meters{};
    Connection m_samplerConnection;
    bool m_appeared = false;
    bool m_batteryMeter = false;
};

} // namespace brimlet
