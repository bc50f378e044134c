/*
 * Maps the view model's island state to the island's look, to how its content enters, and to where
 * that content sits, and drives a NotchView with them. The presenter runs refresh after model
 * changes, rack edit-mode changes and rack width changes. Each refresh sets the look, immediately
 * on the first call and animated after that. New content is built only when the state differs from
 * the one shown; otherwise the current content only gets a new area. Accent changes in settings
 * restyle the view on their own path.
 */
#include "ui/shell/IslandPresenter.h"

#include "core/agents/ApprovalAlert.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Accent.h"
#include "core/shell/NotchGeometry.h"
#include "ui/controls/BrimletStyle.h"

#include <cmath>

namespace brimlet {
namespace {

// Once centred, the closed island stands 6 points beyond the notch on each side.
constexpr double kClosedWidening = 12;
// Alerts start below the notch, inset by the corner flare plus a margin.
constexpr double kAlertSideInset = 24;
constexpr double kAlertTopGap = 6;
constexpr double kAlertBottomInset = 12;
// The request alert places its answer row by the room it is given without a notice.
static_assert(NotchGeometry::kClaudeRequestAlertSize.height - kAlertTopGap - kAlertBottomInset
    == ApprovalAlert::kRequestContentHeight);

// A closed-style look has the notch's height, the small radii and no drop; only its width differs
// between Closed and the activities.
IslandLook closedLook(double width, Size notch)
{
    return {width, notch.height, 6, 8, false};
}

} // namespace

IslandLook islandLook(IslandState state, const NotchViewModel &model)
{
    const Size notch = model.notchSize();
    switch (state) {
    case IslandState::Closed:
        return closedLook(notch.width + kClosedWidening, notch);
    // Activities add one wing to each side. With no wing set they are exactly as wide as the
    // notch; a 200-wide notch with a 40 wing gives 280.
    case IslandState::LiveActivity:
    case IslandState::MusicActivity:
    case IslandState::MetronomeActivity:
    case IslandState::ClaudeActivity:
    case IslandState::ClaudeWorkingActivity:
    case IslandState::KeepAwakeActivity:
        // The same wing the hover zone uses, so the drawn island and the zone agree.
        return closedLook(notch.width + 2 * model.activity().wingWidth.value_or(0), notch);
    case IslandState::Alert: {
        const Size alert = model.alertSize();
        return {alert.width, alert.height, 10, 14, true};
    }
    case IslandState::ClaudeAlert: {
        // A pending request stacks its own height under the notch, so the island is the notch's
        // height taller than the request size. Without a request, ClaudeAlert looks like a plain
        // alert.
        if (const auto request = model.requestAlertSize()) {
            return {request->width, notch.height + request->height, 10, 14, true};
        }
        const Size alert = model.alertSize();
        return {alert.width, alert.height, 10, 14, true};
    }
    case IslandState::Expanded: {
        const Size open = model.openSize();
        return {open.width, open.height, 12, 16, true};
    }
    }
    // Reached only for a value outside the listed states, and it falls back to the closed look.
    return closedLook(notch.width + kClosedWidening, notch);
}

NotchView::Transition contentTransition(IslandState state)
{
    switch (state) {
    case IslandState::Closed:
        return NotchView::Transition::None;
    case IslandState::LiveActivity:
    case IslandState::MusicActivity:
    case IslandState::MetronomeActivity:
    case IslandState::ClaudeActivity:
    case IslandState::ClaudeWorkingActivity:
    case IslandState::KeepAwakeActivity:
        return NotchView::Transition::Fade;
    case IslandState::Alert:
    case IslandState::ClaudeAlert:
    case IslandState::Expanded:
        return NotchView::Transition::SlideAndFade;
    }
    return NotchView::Transition::None;
}

QRect contentArea(
    IslandState state, const IslandLook &look, const NotchViewModel &model, int viewWidth)
{
    // The island's left edge is floored to a whole pixel: a 200-wide island in a 401-wide view
    // starts at x 100.
    const QRectF island(std::floor((viewWidth - look.width) / 2), 0, look.width, look.height);
    const double notchHeight = model.notchSize().height;
    QRectF area = island;
    // Alert content sits below the notch, inside the padding. With a notch height of 32, a 400×200
    // island at x 0 gives an area spanning x 24 to 376 and y 38 to 188.
    if (state == IslandState::Alert || state == IslandState::ClaudeAlert) {
        area = island.adjusted(
            kAlertSideInset, notchHeight + kAlertTopGap, -kAlertSideInset, -kAlertBottomInset);
    }
    return area.toAlignedRect();
}

IslandPresenter::IslandPresenter(
    NotchViewModel &model, NotchView &view, IslandContents contents, QObject *parent)
    : QObject(parent), m_model(model), m_view(view), m_contents(std::move(contents))
{
    // All sources of a size change lead to refresh. The rack callbacks ignore their arguments
    // because refresh reads everything from the model.
    m_modelConnection = m_model.onChange.connect([this] { refresh(); });
    ShellRack &rack = m_model.models().rack;
    m_editingConnection = rack.connectEditingChange([this](bool) { refresh(); });
    m_widthConnection = rack.connectIslandWidthChange([this](double) { refresh(); });
    m_settingsConnection = m_model.settings().onChange([this](const std::string &key) {
        if (key == SettingsKeys::accent) {
            applyAccent();
        }
    });
    // The accent is applied once up front; after that it is reapplied only when the accent key
    // changes.
    applyAccent();
    refresh();
}

void IslandPresenter::refresh()
{
    const IslandState state = m_model.state();
    const IslandLook look = islandLook(state, m_model);
    // No shown state means refresh has not run yet, so the first look is placed without animating
    // from nothing.
    const bool first = !m_shownState.has_value();
    m_view.setLook(look, first ? NotchView::Motion::Immediate : NotchView::Motion::Animated);
    const QRect area = contentArea(state, look, m_model, m_view.width());
    // An empty optional never equals a state, so the first call always goes on to build content.
    if (m_shownState == state) {
        // The same content in an island of another size: the edit tray, a new rack width, a
        // request arriving while the waiting card shows.
        m_view.setContentArea(area);
        return;
    }
    m_shownState = state;
    // The factory is looked up by the state's enum number. An empty factory gives null, and the
    // view then only sends the old content away.
    const IslandContentFactory &factory = m_contents[static_cast<std::size_t>(state)];
    QWidget *content = factory ? factory(m_model) : nullptr;
    m_view.setContent(content, contentTransition(state), area);
}

void IslandPresenter::applyAccent()
{
    BrimletStyle::setAccent(&m_view, accent::stored(m_model.settings()));
}

} // namespace brimlet
