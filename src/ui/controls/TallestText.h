#pragma once

#include <QMargins>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace brimlet {

/// The height of the tallest of some texts, word-wrapped as a given label lays its text out.
class TallestText
{
public:
    TallestText();
    ~TallestText();
    TallestText(const TallestText &) = delete;
    TallestText &operator=(const TallestText &) = delete;

    void setTexts(const QStringList &texts);
    /// The height of the tallest text at \p width in the font and margins of \p like; 0 without
    /// any text. Once a text is \p enough tall the rest are not measured and its height is given:
    /// a room that is no taller than \p enough needs to know no more, and laying out every text
    /// can take a noticeable while.
    int height(const QLabel &like, int width, int enough = std::numeric_limits<int>::max()) const;

private:
    /// What a height was measured for: the width, and what lays the texts out.
    struct Measure {
        int width = 0;
        QString font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        int enough = 0;

        friend bool operator==(const Measure &, const Measure &) = default;
    };

    QStringList m_texts;
    /// Never shown: lays the texts out as the label would.
    std::unique_ptr<QLabel> m_probe;
    /// The last heights measured, newest first: layouts ask again and again, at the width they
    /// give and at the width of the size hint, and there may be many texts.
    static constexpr std::size_t kMeasuresKept = 4;
    mutable std::vector<std::pair<Measure, int>> m_measured;
};

} // namespace brimlet
