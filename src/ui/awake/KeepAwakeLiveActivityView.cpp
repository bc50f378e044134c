/*
 * Shows keep-awake in the two wings beside the closed notch: a cup glyph on the left and the time
 * left, or an infinity glyph, on the right. redraw reads the model through KeepAwakeFace every
 * second, on each state change and when the accent changes. place lays both texts out from
 * ActivityWings on every resize.
 */
#include "ui/awake/KeepAwakeLiveActivityView.h"

#include "core/awake/KeepAwakeFace.h"
#include "core/awake/KeepAwakeModel.h"
#include "core/shell/ActivityWings.h"
#include "ui/controls/AccentFollower.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/FittedText.h"
#include "ui/controls/Symbols.h"
#include "ui/controls/ViewTimeline.h"

namespace brimlet {
namespace {

using namespace std::chrono_literals;

QFont symbolFont(double size, QFont::Weight weight)
{
    // A symbol font at the given size with the requested weight.
    QFont font = Symbols::font(size);
    font.setWeight(weight);
    return font;
}

} // namespace

KeepAwakeLiveActivityView::KeepAwakeLiveActivityView(
    KeepAwakeModel &keepAwake, const LiveActivityMetrics &metrics, Size notchSize, QWidget *parent)
    : QWidget(parent), m_keepAwake(keepAwake), m_metrics(metrics), m_notch(notchSize),
      m_icon(new FittedText(symbolFont(11, QFont::DemiBold), BrimletStyle::textPrimary(), this)),
      m_text(new FittedText(
          BrimletStyle::monospacedFont(12, QFont::DemiBold), BrimletStyle::textPrimary(), this)),
      m_timeline(new ViewTimeline(*this, 1s, [this] { redraw(); })),
      m_accent(new AccentFollower(*this, [this] { redraw(); }))
{
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setText(Symbols::glyph("cup.and.saucer.fill"));
    m_text->setAlignment(Qt::AlignCenter);
    m_modelConnection = m_keepAwake.onStateChange.connect([this] { redraw(); });
    redraw();
}

void KeepAwakeLiveActivityView::redraw()
{
    // Set on every redraw, so the cup takes a new accent when the follower calls back.
    m_icon->setColor(BrimletStyle::accentColor(m_accent->accent()));
    const KeepAwakeActivityFace face = KeepAwakeFace::activity(KeepAwakeReadings::of(m_keepAwake));
    // Each branch sets its own font, since the previous redraw may have left the other one.
    if (face.isInfinity) {
        m_text->setFont(symbolFont(12, QFont::Bold));
        m_text->setText(Symbols::glyph("infinity"));
    } else {
        m_text->setFont(BrimletStyle::monospacedFont(12, QFont::DemiBold));
        m_text->setText(QString::fromStdString(face.text));
    }
}

void KeepAwakeLiveActivityView::resizeEvent(QResizeEvent *)
{
    place();
}

void KeepAwakeLiveActivityView::place()
{
    const ActivityWings wings = ActivityWings::place(width(), m_notch.width, wingWidth());
    // The wings are the notch's height, centred vertically in the view.
    const double top = (height() - m_notch.height) / 2;
    // Clipping to the view keeps a wing from reaching outside it.
    m_icon->setGeometry(QRectF(wings.leading.left, top, wings.leading.width, m_notch.height)
                            .toAlignedRect()
                            .intersected(rect()));
    m_text->setGeometry(QRectF(wings.trailing.left, top, wings.trailing.width, m_notch.height)
                            .toAlignedRect()
                            .intersected(rect()));
}

} // namespace brimlet
