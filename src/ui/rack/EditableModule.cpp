/*
 * Builds one rack slot. The given content sits kMargin in from each edge with a veil over it, and
 * the slot adds an eject key and, for widgets offering at least two sizes, a size key; both keys
 * act on the model. setEditing, setFaded and setMotion all end in applyMotion, which blends the
 * rest and edit looks into the chrome opacity and the veil's strength, and shows or hides the
 * keys. refresh reads the stored size to relabel the size key, then placeKeys sets both keys on
 * the frame's top-right corner and rebuilds the input mask, so only what is drawn takes presses.
 * paintEvent draws the frame, corner dots and grip at the chrome opacity.
 */
#include "ui/rack/EditableModule.h"

#include "core/rack/RackModel.h"
#include "core/rack/RackMotion.h"
#include "core/rack/RackTexts.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/Symbols.h"
#include "ui/shell/BlackVeil.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// Clickable padding around each key face on every side; the face itself is kKeyFace tall, and the
// size key reaches kKeyOverlap under the eject key's left edge.
constexpr double kKeyPadding = 5;
constexpr double kKeyFace = 18;
constexpr double kKeyOverlap = 6;

// Replaces the colour's alpha with alpha in 0...1 rather than scaling it.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Used both to measure the size key's label in sizeHint and to draw it, so the key's width fits
// the drawn text.
QFont sizeKeyFont()
{
    return BrimletStyle::monospacedFont(9, QFont::Bold);
}

/// The size key ("1U", "2U") and the eject key of the chrome: small faces inside 5 points of
/// padding that also take clicks.
class ChromeKey final : public QAbstractButton
{
public:
    enum class Face { Size, Eject };

    ChromeKey(Face face, QWidget *parent) : QAbstractButton(parent), m_face(face)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

    // Eject is square: 18 + 2·5 = 28 points. Size is the label's width plus 4·5 = 20, so a
    // 14-point label gives 34 × 28, rounded up.
    QSize sizeHint() const override
    {
        if (m_face == Face::Eject) {
            return {int(kKeyFace + 2 * kKeyPadding), int(kKeyFace + 2 * kKeyPadding)};
        }
        const double text = QFontMetricsF(sizeKeyFont()).horizontalAdvance(this->text());
        return {int(std::ceil(text + 2 * kKeyPadding + 2 * kKeyPadding)),
            int(kKeyFace + 2 * kKeyPadding)};
    }

protected:
    bool hitButton(const QPoint &position) const override
    {
        // The size key takes clicks over its whole rectangle, padding included.
        if (m_face == Face::Size) {
            return rect().contains(position);
        }
        // The eject key takes clicks on its circle, not its corners.
        const QPointF centre = QRectF(rect()).center();
        const QPointF offset = QPointF(position) - centre;
        // A circle of radius half the width: on the 28-point eject key a click 14 from the centre
        // counts, a corner about 19.8 away does not.
        return std::hypot(offset.x(), offset.y()) <= width() / 2.0;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keys fade with the module's chrome; with any other parent they are drawn fully opaque.
        if (const auto *module = dynamic_cast<const EditableModule *>(parentWidget())) {
            painter.setOpacity(module->chromeOpacity());
        }
        const QColor accent = BrimletStyle::accentColor(BrimletStyle::accentOf(this));
        const QRectF face =
            QRectF(rect()).adjusted(kKeyPadding, kKeyPadding, -kKeyPadding, -kKeyPadding);
        // Half the height makes the face a pill for the size key and a circle for the square eject
        // key.
        const double radius = face.height() / 2;
        painter.setPen(QPen(withAlpha(accent, 0.8), 1));
        painter.setBrush(BrimletStyle::keySurfacePressed());
        // Inset half a point so the 1-point pen lies inside the face instead of straddling its
        // edge.
        painter.drawRoundedRect(face.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        if (m_face == Face::Size) {
            painter.setFont(sizeKeyFont());
            painter.setPen(accent);
            painter.drawText(face, Qt::AlignCenter, text());
            return;
        }
        painter.setFont(Symbols::font(10));
        painter.setPen(BrimletStyle::textPrimary());
        painter.drawText(face, Qt::AlignCenter, Symbols::glyph("eject.fill"));
    }

private:
    Face m_face;
};

} // namespace

EditableModule::EditableModule(
    WidgetEntry entry, RackModel &model, QWidget *content, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_model(model), m_content(content)
{
    // The module is the content grown by kMargin on each side: a 100-point entry gives a module
    // 140 wide, and widgetHeight + 40 tall, rounded up.
    resize(int(std::ceil(entry.width() + 2 * kMargin)),
        int(std::ceil(WidgetLayout::widgetHeight + 2 * kMargin)));
    // Content may be null; then no veil is made, and applyMotion touches m_dimmer only when
    // m_content is set.
    if (m_content) {
        m_content->setParent(this);
        m_content->setGeometry(contentRect().toAlignedRect());
        m_content->show();
        m_dimmer = new BlackVeil(this);
        m_dimmer->setGeometry(contentRect().toAlignedRect());
    }
    // With fewer than two sizes m_sizeKey stays null, and every later use checks for that.
    if (widget_id::sizes(entry.id).size() >= 2) {
        m_sizeKey = new ChromeKey(ChromeKey::Face::Size, this);
        // Each click asks for the size after the stored one, so it steps from what the layout
        // holds.
        connect(m_sizeKey, &QAbstractButton::clicked, this,
            [this] { m_model.setSize(m_entry.id, RackTexts::nextSize(m_entry.id, storedSize())); });
    }
    m_ejectKey = new ChromeKey(ChromeKey::Face::Eject, this);
    m_ejectKey->setToolTip(QStringLiteral("Remove"));
    m_ejectKey->setAccessibleName(
        QString::fromStdString(RackTexts::removeKeyAccessibleName(entry.id)));
    connect(m_ejectKey, &QAbstractButton::clicked, this, [this] { m_model.remove(m_entry.id); });
    // refresh labels and places the keys first; setEditing(false) then applies the resting look
    // and makes the keys ignore the mouse.
    refresh();
    setEditing(false);
}

QRectF EditableModule::contentRect() const
{
    return {kMargin, kMargin, m_entry.width(), WidgetLayout::widgetHeight};
}

WidgetSize EditableModule::storedSize() const
{
    // What the stored layout holds, not the drag preview; the default when it holds nothing.
    for (const auto &stored : m_model.layout().entries()) {
        // The first stored entry with this id wins.
        if (stored.id == m_entry.id) {
            return stored.size;
        }
    }
    return widget_id::defaultSize(m_entry.id);
}

void EditableModule::refresh()
{
    if (m_sizeKey) {
        const WidgetSize current = storedSize();
        // The label shows the current size; the tooltip describes the size a click leads to.
        const WidgetSize next = RackTexts::nextSize(m_entry.id, current);
        m_sizeKey->setText(QString::fromStdString(RackTexts::unitsLabel(current)));
        m_sizeKey->setToolTip(QString::fromStdString(RackTexts::sizeKeyHelp(next)));
        m_sizeKey->setAccessibleName(
            QString::fromStdString(RackTexts::sizeKeyAccessibleName(m_entry.id, current)));
    }
    // A new label changes the size key's sizeHint, so the keys are placed again after relabelling.
    placeKeys();
    update();
}

void EditableModule::placeKeys()
{
    const QRectF content = contentRect();
    // The eject key is centred on the frame's top-right corner.
    const QSize eject = m_ejectKey->sizeHint();
    // With content at (20, 20) and 100 wide, the corner is (126, 14) and a 28-point eject key
    // covers (112, 0, 28, 28), still inside the slot.
    const QPointF corner(content.right() + kFrameOutset, content.top() - kFrameOutset);
    const QRectF ejectRect(corner.x() - eject.width() / 2.0, corner.y() - eject.height() / 2.0,
        eject.width(), eject.height());
    m_ejectKey->setGeometry(ejectRect.toAlignedRect());
    if (m_sizeKey) {
        const QSize size = m_sizeKey->sizeHint();
        // Right edge at the eject key's left plus 6: a 34-wide size key starts at 112 + 6 − 34 =
        // 84 and sits 6 points under the eject key.
        m_sizeKey->setGeometry(QRectF(ejectRect.left() + kKeyOverlap - size.width(),
            ejectRect.top(), size.width(), size.height())
                                   .toAlignedRect());
    }
    // The mask is built from the key geometry, so it must follow every move.
    limitInputToWhatIsDrawn();
}

void EditableModule::setEditing(bool editing)
{
    m_editing = editing;
    if (m_content) {
        // Nothing inside the widget reacts in edit mode: presses fall through to the slot,
        // where a drag may begin.
        m_content->setAttribute(Qt::WA_TransparentForMouseEvents, editing);
        // Disabling it in Qt also disables its children.
        m_content->setEnabled(!editing);
    }
    // The keys fade out with the chrome, but take no clicks once edit mode has ended.
    for (QAbstractButton *key : {m_sizeKey, m_ejectKey}) {
        if (key) {
            // Made transparent rather than hidden, so they stay drawn while the chrome fades out.
            key->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
        }
    }
    applyMotion();
}

void EditableModule::limitInputToWhatIsDrawn()
{
    // The slot reaches kMargin beyond the widget on every side, over its neighbours when they
    // sit close. Only what is drawn takes presses and the wheel, so a neighbour's widget and
    // keys stay within reach under the empty rest. (The mask clips painting too, so it keeps
    // the chrome while it fades out.)
    m_maskHoldsChrome = m_editing || m_chrome > 0;
    if (!m_maskHoldsChrome) {
        // Outside edit mode, with the chrome gone, only the widget's rectangle takes input.
        setMask(contentRect().toAlignedRect());
        return;
    }
    // The frame, with the grip on its top edge, and the keys on its corner.
    QRegion drawn = frameRect().adjusted(-1, -kFrameOutset - 1, 1, 1).toAlignedRect();
    drawn += m_ejectKey->geometry();
    if (m_sizeKey) {
        drawn += m_sizeKey->geometry();
    }
    setMask(drawn);
}

void EditableModule::setFaded(bool faded)
{
    // An unchanged value returns without repainting.
    if (faded == m_faded) {
        return;
    }
    m_faded = faded;
    applyMotion();
}

void EditableModule::setMotion(double editAmount, double presence)
{
    // Exact comparison skips all work when neither value changed.
    if (editAmount == m_editAmount && presence == m_presence) {
        return;
    }
    m_editAmount = editAmount;
    m_presence = presence;
    applyMotion();
}

void EditableModule::applyMotion()
{
    const RackMotion::EditLook rest = RackMotion::editLook(false, m_faded);
    const RackMotion::EditLook edit = RackMotion::editLook(true, m_faded);
    const double amount = std::clamp(m_editAmount, 0.0, 1.0);
    const double presence = std::clamp(m_presence, 0.0, 1.0);
    // Linear blend between the looks, scaled by presence: if rest.chrome were 0 and edit.chrome 1,
    // amount 0.5 and presence 0.8 give 0.4.
    m_chrome = presence * (rest.chrome + (edit.chrome - rest.chrome) * amount);
    const double content = presence * (rest.content + (edit.content - rest.content) * amount);
    if (m_content) {
        m_dimmer->setShown(content);
    }
    for (QAbstractButton *key : {m_sizeKey, m_ejectKey}) {
        if (key) {
            // Keys stay visible while editing or while any chrome is still drawn.
            key->setVisible(m_editing || m_chrome > 0);
            key->update();
        }
    }
    // The mask is rebuilt only when the chrome starts or stops being drawn, not on every step of
    // the motion.
    if (m_maskHoldsChrome != (m_editing || m_chrome > 0)) {
        limitInputToWhatIsDrawn();
    }
    update();
}

void EditableModule::paintEvent(QPaintEvent *)
{
    // At zero chrome nothing is drawn here; the content child paints itself.
    if (m_chrome <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_chrome);
    const QColor accent = BrimletStyle::accentColor(BrimletStyle::accentOf(this));
    const QRectF frame = frameRect();
    painter.setPen(QPen(withAlpha(accent, 0.8), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);

    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(accent, 0.6));
    // Four dots of radius 1, each 4 points in from a corner of the frame.
    for (const QPointF &screw :
        {QPointF(frame.left() + 4, frame.top() + 4), QPointF(frame.right() - 4, frame.top() + 4),
            QPointF(frame.left() + 4, frame.bottom() - 4),
            QPointF(frame.right() - 4, frame.bottom() - 4)}) {
        painter.drawEllipse(screw, 1, 1);
    }

    // The grip sits on the frame's top edge.
    const QFont grip = Symbols::font(11);
    const QString glyph = Symbols::glyph("line.3.horizontal");
    const double glyphWidth = QFontMetricsF(grip).horizontalAdvance(glyph);
    // A 12-point tab centred on the frame's top edge, from 6 above it to 6 below, the glyph's
    // width plus 6 on each side.
    const QRectF tab(
        frame.center().x() - glyphWidth / 2 - 6, frame.top() - 12 + 6, glyphWidth + 12, 12);
    // The black fill hides the frame line behind the grip.
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(tab, tab.height() / 2, tab.height() / 2);
    painter.setFont(grip);
    painter.setPen(accent);
    painter.drawText(tab, Qt::AlignCenter, glyph);
}

} // namespace brimlet
