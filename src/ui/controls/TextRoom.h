#pragma once

#include <QMargins>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

class QLabel;

namespace brimlet {

/// A word-wrapped text in a room of fixed height, kept whether the text shows or not: as tall as
/// the tallest text it may show, but no taller than a given number of lines, so that it fits
/// where little room is left. A text taller than the room scrolls inside it. Neither a change of
/// its text nor its showing and hiding moves anything around it.
class TextRoom final : public QScrollArea
{
    Q_OBJECT

public:
    explicit TextRoom(QWidget *parent = nullptr);
    ~TextRoom() override;

    /// The label that shows the text; its font and colours are set on it.
    QLabel *label() const { return m_label; }
    /// Shows \p text from its first line.
    void setText(const QString &text);
    /// The texts whose room is kept besides the one shown, each in the label's font.
    void setReservedTexts(const QStringList &texts);
    /// The room is at most this many lines of the label's font; 0 for no limit.
    void setMostLines(int lines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    /// The height of the tallest of the reserved texts and the text shown, at \p width.
    int tallestHeight(int width) const;
    /// The height of the tallest reserved text at \p width; 0 without any.
    int reservedHeight(int width) const;

    /// What a reserved height was measured for: the width, the texts' font and the label's
    /// margins.
    struct Measure {
        int width = 0;
        QString font;
        QMargins contents;
        int margin = 0;

        friend bool operator==(const Measure &, const Measure &) = default;
    };

    QLabel *m_label;
    QStringList m_reserved;
    int m_mostLines = 0;
    /// Never shown: lays the reserved texts out as the label would.
    std::unique_ptr<QLabel> m_probe;
    /// The last heights measured, newest first: layouts ask again and again, at the width they
    /// give and at the width of the size hint, and the room may be kept for many texts.
    static constexpr std::size_t kMeasuresKept = 4;
    mutable std::vector<std::pair<Measure, int>> m_measured;
};

} // namespace brimlet
