#pragma once

#include "ui/controls/KeyButton.h"
#include "ui/controls/KeyRow.h"

#include <string>
#include <vector>

namespace brimlet {
namespace test {

/// The keys of a row as short texts: the label, "*" for the primary key, "(selected)" for a
/// selected one.
inline std::vector<std::string> keyLabels(const KeyRow &row)
{
    std::vector<std::string> labels;
    for (const KeyButton *key : row.buttons()) {
        labels.push_back(key->text().toStdString() + (key->isPrimary() ? "*" : "")
            + (key->isSelected() ? "(selected)" : ""));
    }
    return labels;
}

} // namespace test
} // namespace brimlet
