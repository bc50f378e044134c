#include "ui/controls/ReservedLabel.h"

#include <QSizePolicy>

#include <algorithm>

namespace brimlet {

ReservedLabel::ReservedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    // QLabel asks for its height by width only once it has a text; the reserved ones count too.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ReservedLabel::~ReservedLabel() = default;

void ReservedLabel::setReservedTexts(const QStringList &texts)
{
    m_reserved.setTexts(texts);
    updateGeometry();
}

int ReservedLabel::heightForWidth(int width) const
{
    return std::max(QLabel::heightForWidth(width), m_reserved.height(*this, width));
}

} // namespace brimlet
