#pragma once

#include "core/Signal.h"
#include "core/shell/NotchViewModel.h"
#include "ui/shell/IslandLook.h"
#include "ui/shell/NotchView.h"

#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <optional>

namespace brimlet {

/// Builds the content view of one island state; may return null (nothing to show yet).
using IslandContentFactory = std::function<QWidget *(const NotchViewModel &)>;
/// One content factory per island state, indexed by the state's number.
using IslandContents = std::array<IslandContentFactory, 10>;

/// The size and radii of the island in \p state.
IslandLook islandLook(IslandState state, const NotchViewModel &model);
/// How the content of \p state enters and leaves.
NotchView::Transition contentTransition(IslandState state);
/// Where the content of \p state goes, for an island of \p look centred in a view \p viewWidth
/// wide: beside the notch for activities, below it (padded) for alerts, all of it when open.
QRect contentArea(
    IslandState state, const IslandLook &look, const NotchViewModel &model, int viewWidth);

/// Keeps a NotchView in step with its view model: the island's look after every change, the
/// content of the state after every change of state, the content's place whenever the island's
/// size changes, and the accent after a settings change.
class IslandPresenter final : public QObject
{
    Q_OBJECT

public:
    /// \p model must outlive the presenter; \p view is borrowed as well.
    IslandPresenter(
        NotchViewModel &model, NotchView &view, IslandContents contents, QObject *parent = nullptr);

    std::optional<IslandState> shownState() const { return m_shownState; }
    /// Looks at the model again; the first call places the island without animation.
    void refresh();

private:
    void applyAccent();

    NotchViewModel &m_model;
    NotchView &m_view;
    IslandContents m_contents;
    std::optional<IslandState> m_shownState;
    Connection m_modelConnection;
    Connection m_editingConnection;
    Connection m_widthConnection;
    Connection m_settingsConnection;
};

} // namespace brimlet
