#include "ui/controls/ReservedLabel.h"

#include <QSizePolicy>

#include <algorithm>

namespace brimlet {

ReservedLabel::ReservedLabel(QWidget *parent) : QLabel(parent), m_probe(std::make_unique<QLabel>())
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    m_probe->setTextFormat(Qt::PlainText);
    m_probe->setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    // QLabel asks for its height by width only once it has a text; the reserved ones count too.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ReservedLabel::~ReservedLabel() = default;

void ReservedLabel::setReservedTexts(const QStringList &texts)
{
    m_reserved = texts;
    m_measured.reset();
    updateGeometry();
}

int ReservedLabel::heightForWidth(int width) const
{
    return std::max(QLabel::heightForWidth(width), reservedHeight(width));
}

int ReservedLabel::reservedHeight(int width) const
{
    const Measure measure{width, font().key(), contentsMargins(), margin(), indent()};
    if (m_measured && m_measured->first == measure) {
        return m_measured->second;
    }
    // Font and margins are copied at each measure: a font or style change may have come since.
    m_probe->setFont(font());
    m_probe->setContentsMargins(contentsMargins());
    m_probe->setMargin(margin());
    m_probe->setIndent(indent());
    int height = 0;
    for (const QString &text : m_reserved) {
        m_probe->setText(text);
        height = std::max(height, m_probe->heightForWidth(width));
    }
    m_measured.emplace(measure, height);
    return height;
}

} // namespace brimlet
