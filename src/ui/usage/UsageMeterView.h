#pragma once

#include "core/usage/UsageWidgetFace.h"

#include <QWidget>

class QLabel;

namespace brimlet {

class BrimletLabel;
class ElidedLabel;
class SegmentedMeter;

/// A labelled level meter with its percentage, and optionally the detail line below it.
class UsageMeterView final : public QWidget
{
    Q_OBJECT

public:
    struct Shape {
        /// 0 leaves the label its natural width.
        int labelWidth = 34;
        int segments = 14;
        /// 0 lets the meter take the space left.
        int meterWidth = 0;
        int percentWidth = 36;
        bool detail = false;
    };

    explicit UsageMeterView(Shape shape, QWidget *parent = nullptr);

    void setMeter(const UsageMeter &meter);
    const UsageMeter &meter() const { return m_meter; }
    /// The detail line as written, before the caption style upper-cases it.
    QString detailText() const;
    double opacity() const;

private:
    UsageMeter m_meter;
    BrimletLabel *m_label;
    SegmentedMeter *m_bar;
    QLabel *m_percent;
    ElidedLabel *m_detail = nullptr;
    QString m_detailText;
};

/// Draws \p widget at half opacity, or as it is.
void setDimmed(QWidget *widget, bool dimmed);

} // namespace brimlet
