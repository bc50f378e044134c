#pragma once

#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/IslandModels.h"

#include <optional>

namespace brimlet {

class HapticFeedback;
class SettingsStore;

/// The widget rack of the open island: the layout (saved on every change), the page shown,
/// edit mode, the library flag, the spacing mode, a drag in progress, and the island width that
/// all of these need.
class RackModel final : public ShellRack
{
public:
    static constexpr double kAutomaticGap = 20;
    static constexpr double kSideRoom = 64;
    static constexpr double kMaximumWidth = 1134;
    static constexpr double kRoomyMinimumWidth = 520;
    static constexpr double kEmptyMinimumWidth = 360;
    static constexpr double kSpacingStep = 4;

    /// \p settings and \p haptic must outlive the model. Reads the layout and spacing; writes
    /// nothing and reports no width. Follows every later change of the spacing settings.
    RackModel(SettingsStore &settings, HapticFeedback &haptic);

    /// None while spacing is automatic; else the stored spacing clamped to 8...80.
    static std::optional<double> customSpacing(const SettingsStore &settings);

    const WidgetLayout &layout() const override { return m_layout; }
    /// Saves the layout, keeps the page in range and reports the width, even for an equal layout.
    void setLayout(WidgetLayout layout);
    /// Removes \p id from the stored layout (the chrome's eject key).
    void remove(WidgetID id);
    /// Appends \p id to the stored layout (the library's add key).
    void add(WidgetID id, std::optional<WidgetSize> size);

    int page() const { return m_page; }
    /// Not clamped: every caller passes a page in range.
    void setPage(int page);
    /// The page on screen: page() within the pages of the preview layout, so a stored page past
    /// the last shows the last; 0 when there are none.
    int shownPage() const;
    bool isEditing() const override { return m_isEditing; }
    bool isShowingLibrary() const { return m_isShowingLibrary; }
    void setShowingLibrary(bool showing);
    std::optional<double> customSpacing() const { return m_customSpacing; }
    std::optional<WidgetID> draggingID() const { return m_draggingID; }
    std::optional<int> previewIndex() const { return m_previewIndex; }

    /// The layout as it would be if the drag ended now.
    WidgetLayout previewLayout() const;
    /// The stored spacing clamped to 8...80, automatic or not.
    double spacingValue() const;
    double islandWidth() const override;

    void setAutomaticSpacing(bool automatic);
    /// Moves the stored spacing by 4 points a step within 8...80 and leaves automatic spacing.
    void stepSpacing(int by);
    void didOpen() override;
    void enterEditing();
    void exitEditing() override;
    /// Resizes \p id and turns to the page that then holds it.
    void setSize(WidgetID id, WidgetSize size);
    void beginDrag(WidgetID id);
    /// Previews \p id at \p toIndex among the other widgets, kept on the page shown.
    void drag(WidgetID id, int toIndex);
    /// Applies the preview, if any, and ends the drag.
    void endDrag();
    /// Steps the page within the pages of the stored layout (a swipe over the rack).
    void turnPage(int by);
    /// Steps the page within the pages of the preview layout (a drag resting at an edge).
    void flipPage(int by);

    /// The page of the stored layout that holds \p id, if any.
    std::optional<int> pageOf(WidgetID id) const;

    Connection connectEditingChange(std::function<void(bool)> handler) override
    {
        return m_editingChange.connect(std::move(handler));
    }
    Connection connectIslandWidthChange(std::function<void(double)> handler) override
    {
        return m_islandWidthChange.connect(std::move(handler));
    }

    /// After any of layout, page, edit mode, library, spacing or drag state really changed.
    Signal<> onChange;

private:
    /// Re-reads the spacing mode; the stored layout is not read again, so another writer's
    /// layout is overwritten by the next change here.
    void settingsChanged();
    template <typename T> void store(T &field, const T &value);
    void layoutStep();
    void reportWidth();
    /// \p page within the pages of \p layout.
    static int pageWithin(int page, const WidgetLayout &layout);

    SettingsStore &m_settings;
    HapticFeedback &m_haptic;
    WidgetLayout m_layout;
    int m_page = 0;
    bool m_isEditing = false;
    bool m_isShowingLibrary = false;
    std::optional<double> m_customSpacing;
    std::optional<WidgetID> m_draggingID;
    std::optional<int> m_previewIndex;
    std::optional<double> m_reportedIslandWidth;
    Signal<bool> m_editingChange;
    Signal<double> m_islandWidthChange;
    Connection m_settingsConnection;
};

} // namespace brimlet
