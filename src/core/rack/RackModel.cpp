/*
 * Holds the open rack's state and keeps the saved layout, the page and the reported island width
 * in step with it. Fields change through store, which emits onChange only on a real change. Most
 * mutators end in reportWidth, which emits the width signal only when islandWidth differs from the
 * last width reported. Layout edits all go through setLayout, which saves the layout and clamps
 * the page. A drag keeps a preview index beside the stored layout: previewLayout applies it for
 * display and endDrag commits it.
 */
#include "core/rack/RackModel.h"

#include "core/HapticFeedback.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

double clampedSpacing(double points)
{
    // NaN compares false everywhere, so it would pass any clamp untouched.
    if (std::isnan(points)) {
        // NaN falls back to the lowest allowed spacing.
        return SettingsKeys::widgetSpacingRange.lowerBound;
    }
    return SettingsKeys::widgetSpacingRange.clamp(points);
}

} // namespace

RackModel::RackModel(SettingsStore &settings, HapticFeedback &haptic)
    : m_settings(settings), m_haptic(haptic),
      m_layout(WidgetLayout::fromStoredValue(settings.textValue(SettingsKeys::widgetLayout))),
      m_customSpacing(customSpacing(settings))
{
    // Seeding the reported width means the constructor emits nothing, and a later reportWidth
    // emits only on a real change.
    m_reportedIslandWidth = islandWidth();
    // The connection member holds the subscription; any key change rereads the spacing mode.
    m_settingsConnection = settings.onChange([this](const std::string &) { settingsChanged(); });
}

std::optional<double> RackModel::customSpacing(const SettingsStore &settings)
{
    if (settings.boolValue(SettingsKeys::widgetSpacingAutomatic)) {
        return std::nullopt;
    }
    return clampedSpacing(settings.doubleValue(SettingsKeys::widgetSpacing));
}

template <typename T> void RackModel::store(T &field, const T &value)
{
    if (field == value) {
        return;
    }
    field = value;
    onChange.emit();
}

void RackModel::setLayout(WidgetLayout layout)
{
    store(m_layout, layout);
    // layoutStep runs even when store found the layout equal, so every call saves, clamps the page
    // and reports the width.
    layoutStep();
}

void RackModel::remove(WidgetID id)
{
    WidgetLayout edited = m_layout;
    edited.remove(id);
    setLayout(std::move(edited));
}

void RackModel::add(WidgetID id, std::optional<WidgetSize> size)
{
    WidgetLayout edited = m_layout;
    edited.add(id, size);
    setLayout(std::move(edited));
}

void RackModel::layoutStep()
{
    m_settings.set(SettingsKeys::widgetLayout, m_layout.storedValue());
    // If the stored page was 3 and the edited layout has two pages, the page becomes 1.
    setPage(pageWithin(m_page, m_layout));
    reportWidth();
}

void RackModel::setPage(int page)
{
    store(m_page, page);
    reportWidth();
}

void RackModel::setShowingLibrary(bool showing)
{
    store(m_isShowingLibrary, showing);
    reportWidth();
}

int RackModel::pageWithin(int page, const WidgetLayout &layout)
{
    const int count = static_cast<int>(layout.pages().size());
    // max(count - 1, 0) keeps the upper bound from going below the lower one, which std::clamp
    // requires, so an empty layout gives page 0.
    return std::clamp(page, 0, std::max(count - 1, 0));
}

int RackModel::shownPage() const
{
    return pageWithin(m_page, previewLayout());
}

std::optional<int> RackModel::pageOf(WidgetID id) const
{
    const auto pages = m_layout.pages();
    for (std::size_t index = 0; index < pages.size(); ++index) {
        for (const auto &entry : pages[index]) {
            if (entry.id == id) {
                return static_cast<int>(index);
            }
        }
    }
    return std::nullopt;
}

WidgetLayout RackModel::previewLayout() const
{
    // Straight after beginDrag there is no preview index yet, so the stored layout is shown.
    if (!m_draggingID || !m_previewIndex) {
        return m_layout;
    }
    WidgetLayout preview = m_layout;
    preview.move(*m_draggingID, *m_previewIndex);
    return preview;
}

double RackModel::spacingValue() const
{
    return clampedSpacing(m_settings.doubleValue(SettingsKeys::widgetSpacing));
}

double RackModel::islandWidth() const
{
    const auto pages = previewLayout().pages();
    std::vector<WidgetEntry> shown;
    if (!pages.empty()) {
        // shownPage is clamped to the preview layout's pages, so this index is in range.
        shown = pages[static_cast<std::size_t>(shownPage())];
    }
    double width = kSideRoom;
    for (const auto &entry : shown) {
        width += entry.width();
    }
    const auto gaps = std::max<std::size_t>(shown.size(), 1) - 1;
    // Widths 150 and 300 under automatic spacing give 64 + 450 + 20 = 534. With a custom gap of 8
    // the total is 522, and outside edit mode and the library that stands.
    width += double(gaps) * m_customSpacing.value_or(kAutomaticGap);
    double lowest = shown.empty() ? kEmptyMinimumWidth : 0;
    // Automatic spacing, edit mode and the library each keep the width at least 520; otherwise an
    // empty page gets 360.
    if (!m_customSpacing || m_isEditing || m_isShowingLibrary) {
        lowest = kRoomyMinimumWidth;
    }
    return std::clamp(width, lowest, kMaximumWidth);
}

void RackModel::reportWidth()
{
    const double width = islandWidth();
    if (m_reportedIslandWidth == width) {
        return;
    }
    m_reportedIslandWidth = width;
    m_islandWidthChange.emit(width);
}

void RackModel::settingsChanged()
{
    // Only the spacing mode is reread here; store emits onChange only if it changed.
    store(m_customSpacing, customSpacing(m_settings));
    reportWidth();
}

void RackModel::setAutomaticSpacing(bool automatic)
{
    // m_customSpacing is updated through the settings change handler, not here.
    m_settings.set(SettingsKeys::widgetSpacingAutomatic, automatic);
}

void RackModel::stepSpacing(int by)
{
    const double current = clampedSpacing(m_settings.doubleValue(SettingsKeys::widgetSpacing));
    // Stored 60 stepped by -2 gives 52, and stored 78 stepped by +1 is clamped from 82 to 80. The
    // spacing is written before automatic spacing is turned off.
    m_settings.set(SettingsKeys::widgetSpacing, clampedSpacing(current + kSpacingStep * by));
    m_settings.set(SettingsKeys::widgetSpacingAutomatic, false);
}

void RackModel::didOpen()
{
    // Clamps a page left out of range while the rack was closed.
    setPage(pageWithin(m_page, m_layout));
}

void RackModel::enterEditing()
{
    if (m_isEditing) {
        return;
    }
    store(m_isEditing, true);
    // The width is reported before the haptic and the editing signal, so listeners see the wider
    // island.
    reportWidth();
    m_haptic.performAlignment();
    m_editingChange.emit(true);
}

void RackModel::exitEditing()
{
    if (!m_isEditing) {
        return;
    }
    store(m_isEditing, false);
    reportWidth();
    // Leaving edit mode also closes the library and drops any drag and its preview.
    setShowingLibrary(false);
    store(m_draggingID, std::optional<WidgetID>());
    store(m_previewIndex, std::optional<int>());
    m_editingChange.emit(false);
}

void RackModel::setSize(WidgetID id, WidgetSize size)
{
    WidgetLayout edited = m_layout;
    edited.setSize(id, size);
    setLayout(std::move(edited));
    // Resizing can push the widget onto another page of the stored layout, so that page is shown.
    if (const auto page = pageOf(id)) {
        setPage(*page);
    }
}

void RackModel::beginDrag(WidgetID id)
{
    store(m_draggingID, std::optional<WidgetID>(id));
    store(m_previewIndex, std::optional<int>());
    reportWidth();
}

void RackModel::drag(WidgetID id, int toIndex)
{
    // Dragging a different widget restarts the drag and clears the old preview.
    if (m_draggingID != id) {
        beginDrag(id);
    }
    const int others =
        static_cast<int>(m_layout.entries().size()) - (m_layout.contains(id) ? 1 : 0);
    const int wanted = std::clamp(toIndex, 0, std::max(others, 0));
    store(m_previewIndex, std::optional<int>(m_layout.clampedIndex(wanted, id, m_page)));
    reportWidth();
}

void RackModel::endDrag()
{
    // A drag that never got a preview leaves the layout as it was.
    if (m_draggingID && m_previewIndex) {
        WidgetLayout moved = m_layout;
        moved.move(*m_draggingID, *m_previewIndex);
        setLayout(std::move(moved));
    }
    store(m_draggingID, std::optional<WidgetID>());
    store(m_previewIndex, std::optional<int>());
    reportWidth();
}

void RackModel::turnPage(int by)
{
    // Clamped to the stored layout's pages, while flipPage clamps to the preview layout, whose
    // page count can differ mid-drag.
    setPage(pageWithin(m_page + by, m_layout));
}

void RackModel::flipPage(int by)
{
    setPage(pageWithin(m_page + by, previewLayout()));
}

} // namespace brimlet
