#pragma once

#include <QLabel>
#include <QMargins>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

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
    /// The height of the tallest reserved text at \p width; 0 without any.
    int reservedHeight(int width) const;

    /// What a reserved height was measured for: the width, and what lays the texts out.
    struct Measure {
        int width = 0;
        QString font;
        QMargins contents;
        int margin = 0;
        int indent = 0;

        friend bool operator==(const Measure &, const Measure &) = default;
    };

    QStringList m_reserved;
    /// Never shown: lays the reserved texts out as this label would.
    std::unique_ptr<QLabel> m_probe;
    /// The last height measured, kept because layouts ask again and again and a label may
    /// reserve room for many texts.
    mutable std::optional<std::pair<Measure, int>> m_measured;
};

} // namespace brimlet
