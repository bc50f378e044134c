#pragma once

#include "ui/shell/IslandPresenter.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace brimlet {

class AccentPreviewModels;
class Clock;
class NotchView;
class Scheduler;
class SettingsStore;
class TextMeasure;

/// A small island on a grey card, in the stored accent, showing a running timer.
class AccentPreview final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIslandWidth = 360;
    static constexpr int kIslandHeight = 36;
    static constexpr int kPadding = 6;

    /// \p settings, \p measure, \p clock and \p scheduler must outlive the preview.
    /// \p contents builds the island's content over the preview's models; may be empty.
    AccentPreview(SettingsStore &settings, const TextMeasure &measure, Clock &clock,
        Scheduler &scheduler, const std::function<IslandContents(AccentPreviewModels &)> &contents,
        QWidget *parent = nullptr);
    ~AccentPreview() override;

    NotchView *island() const { return m_island; }
    const AccentPreviewModels &models() const { return *m_models; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<AccentPreviewModels> m_models;
    NotchView *m_island = nullptr;
    std::unique_ptr<IslandPresenter> m_presenter;
};

} // namespace brimlet
