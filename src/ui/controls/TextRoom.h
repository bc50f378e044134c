#pragma once

#include "ui/controls/TallestText.h"

#include <QScrollArea>
#include <QString>
#include <QStringList>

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
    QLabel *m_label;
    int m_mostLines = 0;
    TallestText m_reserved;
};

} // namespace brimlet
