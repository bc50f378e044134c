/*
 * Describes each rack widget through a table, indexed by the enum, of stored name, allowed sizes
 * (default first) and widths, and keeps an ordered list of entries that add keeps free of
 * duplicates. The stored text is a comma list of "name" or "name:units" that fromStoredValue reads
 * leniently and storedValue writes back. Pages come from pack, a greedy left-to-right fill of
 * unitsPerPage units. clampedIndex reuses pack to find where an item may be dropped and still land
 * on a given page.
 */
#include "core/rack/WidgetLayout.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace brimlet {
namespace {

struct WidgetFacts {
    std::string_view raw;
    std::vector<WidgetSize> sizes;
    double smallWidth;
    double wideWidth;
};

const WidgetFacts &facts(WidgetID id)
{
    // Rows follow WidgetID's declared order because the enum value is the row index; every row
    // lists at least one size, which defaultSize relies on.
    static const WidgetFacts table[] = {
        {"clock", {WidgetSize::Small}, 150, 150},
        {"timer", {WidgetSize::Wide, WidgetSize::Small}, 150, 230},
        {"meters", {WidgetSize::Small, WidgetSize::Wide}, 130, 230},
        {"music", {WidgetSize::Small, WidgetSize::Wide}, 150, 230},
        {"metronome", {WidgetSize::Small, WidgetSize::Wide}, 150, 230},
        {"claude", {WidgetSize::Small, WidgetSize::Wide}, 150, 230},
        {"claudeUsage", {WidgetSize::Small, WidgetSize::Wide}, 150, 230},
        {"keepAwake", {WidgetSize::Small, WidgetSize::Wide}, 150, 230},
    };
    return table[static_cast<std::size_t>(id)];
}

/// Length of the space separator (tab, or a Unicode space separator) at the start of \p text.
std::size_t leadingSpaceLength(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    if (text[0] == ' ' || text[0] == '\t') {
        return 1;
    }
    static constexpr std::string_view kSeparators[] = {
        "\u00A0",
        "\u1680",
        "\u2000",
        "\u2001",
        "\u2002",
        "\u2003",
        "\u2004",
        "\u2005",
        "\u2006",
        "\u2007",
        "\u2008",
        "\u2009",
        "\u200A",
        "\u202F",
        "\u205F",
        "\u3000",
    };
    // The first entry that prefixes the text gives its length in bytes, so a multi-byte separator
    // is removed whole.
    for (const auto separator : kSeparators) {
        if (text.starts_with(separator)) {
            return separator.size();
        }
    }
    return 0;
}

std::size_t trailingSpaceLength(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    if (text.back() == ' ' || text.back() == '\t') {
        return 1;
    }
    // Only two- and three-byte tails are tried, and one counts only when leadingSpaceLength takes
    // the whole tail as a single separator.
    for (std::size_t length = 2; length <= 3 && length <= text.size(); ++length) {
        if (leadingSpaceLength(text.substr(text.size() - length)) == length) {
            return length;
        }
    }
    return 0;
}

std::string_view trimSpaces(std::string_view text)
{
    // Both loops repeat, so " \t timer " trims to "timer"; text made only of separators trims to
    // empty.
    while (const auto length = leadingSpaceLength(text)) {
        text.remove_prefix(length);
    }
    while (const auto length = trailingSpaceLength(text)) {
        text.remove_suffix(length);
    }
    return text;
}

std::optional<long long> parseInteger(std::string_view text)
{
    // from_chars takes no leading '+', so one is stripped here: "+5" gives 5, while "++5" and
    // "+-5" give none; "-5" goes straight to from_chars.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) {
            return std::nullopt;
        }
    }
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Empty text, a value beyond long long, or trailing characters as in "2x" all give none.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Keeps empty pieces: "a,,b" gives "a", "", "b", a trailing comma gives a trailing "", and
    // empty text gives one empty piece.
    for (;;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

} // namespace

std::optional<WidgetSize> widgetSizeFromUnits(long long units)
{
    if (units == 1) {
        return WidgetSize::Small;
    }
    if (units == 2) {
        return WidgetSize::Wide;
    }
    return std::nullopt;
}

namespace widget_id {

std::string_view rawValue(WidgetID id)
{
    return facts(id).raw;
}

std::optional<WidgetID> fromRawValue(std::string_view text)
{
    for (const auto id : allCases) {
        if (facts(id).raw == text) {
            return id;
        }
    }
    return std::nullopt;
}

std::vector<WidgetSize> sizes(WidgetID id)
{
    return facts(id).sizes;
}

WidgetSize defaultSize(WidgetID id)
{
    return facts(id).sizes.front();
}

bool allows(WidgetID id, WidgetSize size)
{
    const auto &allowed = facts(id).sizes;
    return std::find(allowed.begin(), allowed.end(), size) != allowed.end();
}

double width(WidgetID id, WidgetSize size)
{
    return size == WidgetSize::Small ? facts(id).smallWidth : facts(id).wideWidth;
}

} // namespace widget_id

WidgetLayout::WidgetLayout(std::vector<WidgetEntry> entries) : m_entries(std::move(entries)) {}

WidgetLayout WidgetLayout::defaultLayout()
{
    // The constructor does not check entries, so each size here must be one its row allows; Clock
    // is left out and so appears in available().
    return WidgetLayout({
        {WidgetID::Timer, WidgetSize::Wide},
        {WidgetID::Music, WidgetSize::Small},
        {WidgetID::Metronome, WidgetSize::Wide},
        {WidgetID::Claude, WidgetSize::Wide},
        {WidgetID::ClaudeUsage, WidgetSize::Small},
        {WidgetID::Meters, WidgetSize::Small},
        {WidgetID::KeepAwake, WidgetSize::Small},
    });
}

WidgetLayout WidgetLayout::fromStoredValue(std::optional<std::string_view> text)
{
    if (!text) {
        return defaultLayout();
    }
    WidgetLayout layout;
    bool readAny = false;
    for (const auto piece : split(*text, ',')) {
        if (piece.empty()) {
            continue;
        }
        std::vector<std::string_view> parts;
        const auto colon = piece.find(':');
        // Splits at the first colon only: "timer:2:9" gives "timer" and "2:9", which fails to
        // parse and falls back to the default size. Empty halves are dropped, so ":2" leaves only
        // "2", which names no widget and is skipped.
        for (const auto part : {piece.substr(0, colon),
                 colon == std::string_view::npos ? std::string_view() : piece.substr(colon + 1)}) {
            if (!part.empty()) {
                parts.push_back(trimSpaces(part));
            }
        }
        if (parts.empty()) {
            continue;
        }
        const auto id = widget_id::fromRawValue(parts[0]);
        if (!id) {
            continue;
        }
        std::optional<WidgetSize> size;
        if (parts.size() == 2) {
            // A count other than 1 or 2, or text that is not an integer, leaves size empty; add
            // then uses the default, as it also does for a disallowed size such as "clock:2".
            if (const auto count = parseInteger(parts[1])) {
                size = widgetSizeFromUnits(*count);
            }
        }
        // A repeated name is ignored by add but still counts as read, so "timer,timer" gives one
        // entry.
        layout.add(*id, size);
        readAny = true;
    }
    if (readAny) {
        return layout;
    }
    // Blank text (empty or separators only) is an empty layout; anything else with nothing
    // readable, such as "bogus" or ",", restores the default.
    return trimSpaces(*text).empty() ? WidgetLayout() : defaultLayout();
}

std::string WidgetLayout::storedValue() const
{
    std::string text;
    for (const auto &entry : m_entries) {
        if (!text.empty()) {
            text += ',';
        }
        text += widget_id::rawValue(entry.id);
        // Default sizes are left out, so the default layout is written as
        // "timer,music,metronome:2,claude:2,claudeUsage,meters,keepAwake" and reads back
        // unchanged.
        if (entry.size != widget_id::defaultSize(entry.id)) {
            text += ':';
            text += std::to_string(entry.units());
        }
    }
    return text;
}

std::vector<WidgetID> WidgetLayout::ids() const
{
    std::vector<WidgetID> result;
    for (const auto &entry : m_entries) {
        result.push_back(entry.id);
    }
    return result;
}

std::vector<int> WidgetLayout::unitList() const
{
    std::vector<int> result;
    for (const auto &entry : m_entries) {
        result.push_back(entry.units());
    }
    return result;
}

std::vector<std::vector<WidgetEntry>> WidgetLayout::pages() const
{
    std::vector<std::vector<WidgetEntry>> result;
    // pack works on indexes, which are mapped back to entries here.
    for (const auto &page : pack(unitList(), unitsPerPage)) {
        auto &entries = result.emplace_back();
        for (const int index : page) {
            entries.push_back(m_entries[static_cast<std::size_t>(index)]);
        }
    }
    return result;
}

std::vector<WidgetID> WidgetLayout::available() const
{
    std::vector<WidgetID> result;
    for (const auto id : widget_id::allCases) {
        if (!contains(id)) {
            result.push_back(id);
        }
    }
    return result;
}

bool WidgetLayout::contains(WidgetID id) const
{
    return indexOf(id).has_value();
}

std::optional<std::size_t> WidgetLayout::indexOf(WidgetID id) const
{
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].id == id) {
            return index;
        }
    }
    return std::nullopt;
}

std::vector<std::vector<int>> WidgetLayout::pack(const std::vector<int> &units, int perPage)
{
    std::vector<std::vector<int>> pages;
    std::vector<int> current;
    int used = 0;
    for (int index = 0; index < static_cast<int>(units.size()); ++index) {
        const int size = units[static_cast<std::size_t>(index)];
        // A full page closes before the item that would overflow it; units 2,2,2,1 give pages
        // {0,1} and {2,3}. An item larger than perPage still goes onto the empty page, so no item
        // is ever dropped.
        if (used + size > perPage && !current.empty()) {
            pages.push_back(std::move(current));
            current.clear();
            used = 0;
        }
        current.push_back(index);
        used += size;
    }
    if (!current.empty()) {
        pages.push_back(std::move(current));
    }
    return pages;
}

void WidgetLayout::add(WidgetID id, std::optional<WidgetSize> size)
{
    // The first occurrence keeps its position and size.
    if (contains(id)) {
        return;
    }
    const auto chosen = size && widget_id::allows(id, *size) ? *size : widget_id::defaultSize(id);
    m_entries.push_back({id, chosen});
}

void WidgetLayout::remove(WidgetID id)
{
    std::erase_if(m_entries, [id](const WidgetEntry &entry) { return entry.id == id; });
}

void WidgetLayout::move(WidgetID id, int index)
{
    const auto from = indexOf(id);
    if (!from) {
        return;
    }
    // Copied before the erase, which would otherwise invalidate the reference.
    const auto entry = m_entries[*from];
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*from));
    // The index counts among the other entries after removal: with A,B,C, move(A, 5) gives B,C,A
    // and move(C, -1) gives C,A,B.
    const int clamped = std::clamp(index, 0, static_cast<int>(m_entries.size()));
    m_entries.insert(m_entries.begin() + clamped, entry);
}

void WidgetLayout::setSize(WidgetID id, WidgetSize size)
{
    // A disallowed size or an absent id changes nothing.
    if (!widget_id::allows(id, size)) {
        return;
    }
    if (const auto index = indexOf(id)) {
        m_entries[*index].size = size;
    }
}

int WidgetLayout::clampedIndex(const std::vector<int> &units, int moving, int to, int onPage)
{
    if (moving < 0 || moving >= static_cast<int>(units.size())) {
        return to;
    }
    std::vector<int> others = units;
    const int movingUnits = others[static_cast<std::size_t>(moving)];
    others.erase(others.begin() + moving);
    const int count = static_cast<int>(others.size());
    std::vector<int> candidates;
    for (int candidate = 0; candidate <= count; ++candidate) {
        candidates.push_back(candidate);
    }
    // Candidates are tried nearest to to first, with the lower index winning ties: to 2 of 0..4
    // orders them 2,1,3,0,4.
    std::stable_sort(candidates.begin(), candidates.end(), [to](int a, int b) {
        const auto distanceA = std::llabs(static_cast<long long>(a) - to);
        const auto distanceB = std::llabs(static_cast<long long>(b) - to);
        return distanceA != distanceB ? distanceA < distanceB : a < b;
    });
    // Each candidate is the moved item's own index in the trial list. For units 2,2,2, moving 0,
    // to 0, onPage 1: candidates 0 and 1 land on page 0, candidate 2 lands on page 1, so 2 is
    // returned.
    for (const int candidate : candidates) {
        auto trial = others;
        trial.insert(trial.begin() + candidate, movingUnits);
        const auto paged = pack(trial, unitsPerPage);
        for (std::size_t page = 0; page < paged.size(); ++page) {
            const auto &indexes = paged[page];
            if (std::find(indexes.begin(), indexes.end(), candidate) != indexes.end()) {
                if (static_cast<int>(page) == onPage) {
                    return candidate;
                }
                break;
            }
        }
    }
    // Reached when no position lands on onPage, for example when onPage lies beyond the last page.
    return to;
}

int WidgetLayout::clampedIndex(int to, WidgetID keeping, int onPage) const
{
    const auto index = indexOf(keeping);
    if (!index) {
        return to;
    }
    return clampedIndex(unitList(), static_cast<int>(*index), to, onPage);
}

} // namespace brimlet
