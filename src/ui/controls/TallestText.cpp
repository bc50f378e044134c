/*
 * Measures the tallest of a set of texts by laying each out in a hidden label that copies the
 * asking label's font, margins and indent. It keeps the last few results, keyed by everything that
 * affects the layout. setTexts clears them, so a height is never reused for other texts.
 */
#include "ui/controls/TallestText.h"

#include <QLabel>

#include <algorithm>

namespace brimlet {

TallestText::TallestText() : m_probe(std::make_unique<QLabel>())
{
    m_probe->setTextFormat(Qt::PlainText);
    m_probe->setWordWrap(true);
}

TallestText::~TallestText() = default;

void TallestText::setTexts(const QStringList &texts)
{
    m_texts = texts;
    m_measured.clear();
}

int TallestText::height(const QLabel &like, int width, int enough) const
{
    const Measure measure{
        width, like.font().key(), like.contentsMargins(), like.margin(), like.indent(), enough};
    const auto known = std::find_if(m_measured.begin(), m_measured.end(),
        [&](const auto &each) { return each.first == measure; });
    if (known != m_measured.end()) {
        return known->second;
    }
    // Font and margins are copied at each measure: a font or style change may have come since.
    m_probe->setFont(like.font());
    m_probe->setContentsMargins(like.contentsMargins());
    m_probe->setMargin(like.margin());
    m_probe->setIndent(like.indent());
    int height = 0;
    for (const QString &text : m_texts) {
        m_probe->setText(text);
        height = std::max(height, m_probe->heightForWidth(width));
        if (height >= enough) {
            break;
        }
    }
    // Newest first, and at most four are kept: the oldest, at the back, makes way. A result cut
    // short by a small enough is keyed by that enough, so a larger enough measures again.
    if (m_measured.size() == kMeasuresKept) {
        m_measured.pop_back();
    }
    m_measured.insert(m_measured.begin(), {measure, height});
    return height;
}

} // namespace brimlet
