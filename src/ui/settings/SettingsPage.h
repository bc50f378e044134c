#pragma once

#include "core/Signal.h"
#include "core/settings/SettingsForm.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace brimlet {

class AccentPreview;
class AccentSwatches;
class LoginItemManager;
class MetronomeModel;
class MetronomePlaying;
class SettingLabel;
struct SettingsServices;

/// One tab's form: its sections of rows, each control showing its setting and writing it the
/// moment the user changes it. Values written elsewhere are shown as they come, and are never
/// written back: a slider that steps shows the nearest step but stores only what the user moves
/// it to. A sound plays only for a choice the user makes.
///
/// Controls that edit a setting are named after its key.
class SettingsPage final : public QWidget
{
    Q_OBJECT

public:
    /// \p services must outlive the page.
    SettingsPage(SettingsTab tab, SettingsServices &services, QWidget *parent = nullptr);
    ~SettingsPage() override;

    SettingsTab tab() const { return m_tab; }
    /// Null outside the island tab.
    AccentPreview *accentPreview() const { return m_preview; }
    /// The metronome model that plays sound previews; null until the first one.
    const MetronomeModel *metronomePreviewer() const { return m_previewer.get(); }

private:
    struct Binding {
        SettingRow row;
        QWidget *label = nullptr;
        QWidget *control = nullptr;
        QLabel *valueText = nullptr;
        QButtonGroup *segments = nullptr;
    };

    QWidget *buildSection(const SettingsSection &section);
    QWidget *buildRow(const SettingRow &row, QWidget *parent);
    QWidget *buildControl(const SettingRow &row, QWidget *parent, Binding &binding);
    void choose(const SettingRow &row, std::size_t choice);
    void previewMetronome(std::string_view stored);
    void refresh();
    void refreshLoginItem();
    void refreshSpotify();
    void refreshUpdates();

    SettingsTab m_tab;
    SettingsServices &m_services;
    std::vector<Binding> m_bindings;

    std::unique_ptr<LoginItemManager> m_loginItem;
    QCheckBox *m_loginSwitch = nullptr;
    QLabel *m_loginFailure = nullptr;
    QPushButton *m_checkNow = nullptr;
    SettingLabel *m_spotifyLabel = nullptr;
    AccentSwatches *m_swatches = nullptr;
    AccentPreview *m_preview = nullptr;

    // The model plays through the output: it is declared after it, so it goes first.
    std::unique_ptr<MetronomePlaying> m_previewOutput;
    std::unique_ptr<MetronomeModel> m_previewer;

    Connection m_settingsConnection;
    Connection m_loginConnection;
    Connection m_updaterConnection;
};

} // namespace brimlet
