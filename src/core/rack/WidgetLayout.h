#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// How many rack units a widget takes.
enum class WidgetSize { Small = 1, Wide = 2 };

/// 1 is small, 2 is wide; any other count is no size.
std::optional<WidgetSize> widgetSizeFromUnits(long long units);
inline int units(WidgetSize size)
{
    return static_cast<int>(size);
}

/// The widgets of the rack, in their declared order.
enum class WidgetID { Clock, Timer, Meters, Music, Metronome, Claude, ClaudeUsage, KeepAwake };

namespace widget_id {
inline constexpr std::array<WidgetID, 8> allCases = {
    WidgetID::Clock,
    WidgetID::Timer,
    WidgetID::Meters,
    WidgetID::Music,
    WidgetID::Metronome,
    WidgetID::Claude,
    WidgetID::ClaudeUsage,
    WidgetID::KeepAwake,
};

/// The stored name: "clock", "timer", "meters", "music", "metronome", "claude", "claudeUsage",
/// "keepAwake".
std::string_view rawValue(WidgetID id);
/// Exact, case-sensitive match of a stored name.
std::optional<WidgetID> fromRawValue(std::string_view text);
/// The sizes a widget accepts; the first is its default.
std::vector<WidgetSize> sizes(WidgetID id);
WidgetSize defaultSize(WidgetID id);
bool allows(WidgetID id, WidgetSize size);
/// Width in points of the widget at \p size.
double width(WidgetID id, WidgetSize size);
} // namespace widget_id

/// One slot of the layout.
struct WidgetEntry {
    WidgetID id = WidgetID::Clock;
    WidgetSize size = WidgetSize::Small;

    int units() const { return brimlet::units(size); }
    double width() const { return widget_id::width(id, size); }

    friend bool operator==(const WidgetEntry &, const WidgetEntry &) = default;
};

/// The widgets of the rack, left to right, page after page; each widget at most once.
class WidgetLayout
{
public:
    static constexpr int unitsPerPage = 5;
    static constexpr double widgetHeight = 112;

    WidgetLayout() = default;
    /// Wraps \p entries without checking them.
    explicit WidgetLayout(std::vector<WidgetEntry> entries);
    /// Reads the stored form; nothing (an absent setting) is the default layout. Unreadable
    /// pieces are skipped; text with nothing readable restores the default unless it is blank.
    static WidgetLayout fromStoredValue(std::optional<std::string_view> text);
    static WidgetLayout defaultLayout();

    /// Entries as "id" or "id:units" when the size is not the widget's default, joined by ",".
    std::string storedValue() const;

    const std::vector<WidgetEntry> &entries() const { return m_entries; }
    std::vector<WidgetID> ids() const;
    std::vector<std::vector<WidgetEntry>> pages() const;
    /// Widgets not in the layout, in declared order.
    std::vector<WidgetID> available() const;
    bool contains(WidgetID id) const;

    /// Groups items of the given unit counts into pages without splitting any item; returns the
    /// indexes on each page. No items, no pages.
    static std::vector<std::vector<int>> pack(const std::vector<int> &units, int perPage);

    /// Appends \p id unless present; a missing or disallowed size becomes the default size.
    void add(WidgetID id, std::optional<WidgetSize> size = std::nullopt);
    void remove(WidgetID id);
    /// Moves \p id to \p index among the other widgets (clamped), keeping its size.
    void move(WidgetID id, int index);
    /// Changes the size of \p id when the widget allows it.
    void setSize(WidgetID id, WidgetSize size);

    /// The insertion index nearest \p to that keeps the item at \p moving on page \p onPage;
    /// \p to itself when no index does or \p moving is out of range.
    static int clampedIndex(const std::vector<int> &units, int moving, int to, int onPage);
    /// The same for a widget of this layout; \p to unchanged when \p id is not in it.
    int clampedIndex(int to, WidgetID keeping, int onPage) const;

    friend bool operator==(const WidgetLayout &, const WidgetLayout &) = default;

private:
    std::optional<std::size_t> indexOf(WidgetID id) const;
    std::vector<int> unitList() const;

    std::vector<WidgetEntry> m_entries;
};

} // namespace brimlet
