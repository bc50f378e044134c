#include "ui/controls/TextRoom.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollBar>
#include <QSizePolicy>

#include <algorithm>

namespace brimlet {

TextRoom::TextRoom(QWidget *parent)
    : QScrollArea(parent), m_label(new QLabel), m_probe(std::make_unique<QLabel>())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    for (QLabel *label : {m_label, m_probe.get()}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    setWidget(m_label);
    // Whatever is behind the room shows through it, as behind a label.
    viewport()->setAutoFillBackground(false);
    m_label->setAutoFillBackground(false);
    // Its height comes from heightForWidth(), not from a hint at whatever width the hint has.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

TextRoom::~TextRoom() = default;

void TextRoom::setText(const QString &text)
{
    m_label->setText(text);
    // The area sizes the label to its text only when asked to lay itself out again.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
    verticalScrollBar()->setValue(0);
    updateGeometry();
}

void TextRoom::setReservedTexts(const QStringList &texts)
{
    m_reserved = texts;
    m_measured.clear();
    updateGeometry();
}

void TextRoom::setMostLines(int lines)
{
    m_mostLines = std::max(0, lines);
    updateGeometry();
}

int TextRoom::heightForWidth(int width) const
{
    const int tallest = tallestHeight(width);
    if (m_mostLines == 0) {
        return tallest;
    }
    const QMargins margins = m_label->contentsMargins();
    const int most = m_mostLines * QFontMetrics(m_label->font()).lineSpacing() + margins.top()
        + margins.bottom() + 2 * m_label->margin();
    return std::min(tallest, most);
}

QSize TextRoom::sizeHint() const
{
    const int width = QScrollArea::sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize TextRoom::minimumSizeHint() const
{
    // The height comes from heightForWidth(); any width will do, the text wraps to it.
    return {0, 0};
}

int TextRoom::tallestHeight(int width) const
{
    const int shown = m_label->text().isEmpty() ? 0 : m_label->heightForWidth(width);
    return std::max(shown, reservedHeight(width));
}

int TextRoom::reservedHeight(int width) const
{
    const Measure measure{
        width, m_label->font().key(), m_label->contentsMargins(), m_label->margin()};
    const auto known = std::find_if(m_measured.begin(), m_measured.end(),
        [&](const auto &each) { return each.first == measure; });
    if (known != m_measured.end()) {
        return known->second;
    }
    // Font and margins are copied at each measure: a font or style change may have come since.
    m_probe->setFont(m_label->font());
    m_probe->setContentsMargins(m_label->contentsMargins());
    m_probe->setMargin(m_label->margin());
    int height = 0;
    for (const QString &text : m_reserved) {
        m_probe->setText(text);
        height = std::max(height, m_probe->heightForWidth(width));
    }
    if (m_measured.size() == kMeasuresKept) {
        m_measured.pop_back();
    }
    m_measured.insert(m_measured.begin(), {measure, height});
    return height;
}

} // namespace brimlet
