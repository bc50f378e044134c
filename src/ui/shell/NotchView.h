#pragma once

#include "core/shell/IslandPixels.h"
#include "core/shell/Spring.h"
#include "ui/controls/FrameLoop.h"
#include "ui/shell/IslandLook.h"

#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace brimlet {

class BlackVeil;

/// The black island hanging from the top centre of the widget. Size, radii, outline and shadow
/// follow the look on one spring that runs only while something moves; content views enter and
/// leave with their own transitions on the same spring, and are cut to the island's outline in
/// every frame, so nothing shows beside or below it while it springs.
class NotchView : public QWidget
{
    Q_OBJECT

public:
    enum class Transition { None, Fade, SlideAndFade };
    enum class Motion { Animated, Immediate };

    static constexpr double kShadowRadius = 10;
    static constexpr double kShadowOffset = 4;
    static constexpr double kSlideDistance = 4;

    explicit NotchView(QWidget *parent = nullptr);

    IslandLook targetLook() const { return m_target; }
    void setLook(const IslandLook &look, Motion motion = Motion::Animated);
    /// The look as drawn at this moment of the animation.
    IslandLook shownLook() const;
    /// How far the outline and shadow are shown, 0...1.
    double droppedAmount() const { return m_dropped.value(); }
    bool isAnimating() const { return m_frames.isRunning() || (m_framesHeld && !springsSettled()); }

    /// The island's rectangle and outline as drawn now, on whole pixels, in this widget's
    /// coordinates.
    QRectF islandRect() const;
    QPainterPath islandPath() const;

    /// Replaces the content: the old view leaves with its transition and is deleted, the new one
    /// (owned by this view from now on; may be null) enters with \p transition, laid out in
    /// \p area (this widget's coordinates).
    void setContent(QWidget *content, Transition transition, const QRect &area);
    QWidget *content() const { return m_content.widget; }
    /// Moves the current content toward \p area (this widget's coordinates) without a
    /// transition: the island changed size while its state stayed. Its sides follow the island's
    /// on the same spring, so content laid out to the island's width never reaches past it nor
    /// leaves a gap beside it; its height is taken at once.
    void setContentArea(const QRect &area);
    /// Where the content goes once the island rests.
    QRect contentArea() const { return m_content.area; }

    /// Moves the animation forward as if \p elapsed had passed; for tests and benchmarks.
    void advanceForTesting(Seconds elapsed) { advance(elapsed); }
    /// Stops the view's own frames: from now on only advanceForTesting moves the animation, so
    /// a test can look at every frame.
    void holdFramesForTesting();

Q_SIGNALS:
    /// The drawn outline changed (an animation frame that moved it, a new look).
    void shapeChanged();
    /// The animation came to rest.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    /// The island stays centred, and its content with it.
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Piece {
        QPointer<QWidget> widget;
        /// Fades the piece: black laid over it, as the island beneath it is black. (An opacity
        /// effect would draw past the piece's outline, and paints nothing inside another one.)
        QPointer<BlackVeil> veil;
        Transition transition = Transition::None;
        SpringValue presence;
        /// Where the piece goes; its left, right and bottom sides on their way there (its top
        /// stays, as the island hangs from the top edge).
        QRect area;
        SpringValue left;
        SpringValue right;
        SpringValue bottom;

        /// The area as far as its sides have come.
        QRect shownArea() const;
    };

    void startFrames();
    void advance(Seconds elapsed);
    /// The island the springs stand at now, on whole pixels.
    IslandPixels pixels() const;
    /// Repaints what differs between the island drawn last and the one the springs stand at
    /// now, and cuts the content to it.
    void followShape();
    void placePiece(Piece &piece, const QRegion &island);
    void placePieces();
    /// The leaving pieces, then the content: back to front.
    std::vector<Piece *> pieces();
    void restack();
    static void deletePiece(Piece &piece);
    /// The island as drawn now, a point inside its antialiased edge.
    QRegion contentClip() const;
    bool springsSettled() const;

    IslandLook m_target;
    SpringValue m_width;
    SpringValue m_height;
    SpringValue m_topRadius;
    SpringValue m_bottomRadius;
    SpringValue m_dropped;
    Piece m_content;
    std::vector<Piece> m_leaving;
    FrameLoop m_frames;
    /// The island the last repaint asked for, and the content's cut to it.
    IslandPixels m_drawn;
    QRegion m_clip;
    bool m_framesHeld = false;
};

} // namespace brimlet
