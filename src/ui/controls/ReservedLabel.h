#pragma once

#include "ui/controls/TallestText.h"

#include <QLabel>
#include <QStringList>

namespace brimlet {

/// A word-wrapped label that keeps the room of the tallest text it may show, hidden or not, so
/// that a change of its text, or its showing and hiding, moves nothing around it.
class ReservedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ReservedLabel(QWidget *parent = nullptr);
    ~ReservedLabel() override;

    /// The texts whose room is kept besides the one shown, each in this label's font.
    void setReservedTexts(const QStringList &texts);

    int heightForWidth(int width) const override;

private:
    TallestText m_reserved;
};

} // namespace brimlet
