#include "ui/controls/TextRoom.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QScrollBar>
#include <QSizePolicy>

#include <algorithm>
#include <limits>

namespace brimlet {

TextRoom::TextRoom(QWidget *parent) : QScrollArea(parent), m_label(new QLabel)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    m_reserved.setTexts(texts);
    updateGeometry();
}

void TextRoom::setMostLines(int lines)
{
    m_mostLines = std::max(0, lines);
    updateGeometry();
}

int TextRoom::heightForWidth(int width) const
{
    int most = std::numeric_limits<int>::max();
    if (m_mostLines > 0) {
        const QMargins margins = m_label->contentsMargins();
        most = m_mostLines * QFontMetrics(m_label->font()).lineSpacing() + margins.top()
            + margins.bottom() + 2 * m_label->margin();
    }
    const int shown = m_label->text().isEmpty() ? 0 : m_label->heightForWidth(width);
    return std::min(std::max(shown, m_reserved.height(*m_label, width, most)), most);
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

} // namespace brimlet
