#include "ui/settings/SettingsPage.h"

#include "core/SoundPlaying.h"
#include "core/metronome/MetronomeModel.h"
#include "core/metronome/MetronomePlaying.h"
#include "core/settings/LoginItemManager.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/SpotifyPresence.h"
#include "core/updates/UpdaterModel.h"
#include "ui/controls/AccentSwatches.h"
#include "ui/settings/AccentPreview.h"
#include "ui/settings/SettingLabel.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace brimlet {
namespace {

constexpr int kSliderRowWidth = 220;
constexpr int kPickerRowWidth = 400;
constexpr int kValueTextWidth = 56;

QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

QString keyName(std::string_view key)
{
    return text(key);
}

QFrame *hairline(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette colors = line->palette();
    colors.setColor(QPalette::WindowText, colors.color(QPalette::Mid));
    line->setPalette(colors);
    return line;
}

} // namespace

SettingsPage::SettingsPage(SettingsTab tab, SettingsServices &services, QWidget *parent)
    : QWidget(parent), m_tab(tab), m_services(services)
{
    auto *layout = new QVBoxLayout(this);
    SettingsLook::makePage(layout);
    for (const SettingsSection &section : settingsSections(tab)) {
        layout->addWidget(buildSection(section));
        if (!section.footer.empty()) {
            auto *footer = new QLabel(text(section.footer), this);
            footer->setWordWrap(true);
            SettingsLook::makeCaption(footer);
            footer->setContentsMargins(8, 0, 8, 0);
            layout->addWidget(footer);
            layout->addSpacing(-6);
        }
    }
    layout->addStretch(1);

    m_settingsConnection = m_services.settings.onChange([this](const std::string &) { refresh(); });
    refresh();
    // Asked once here and again whenever Brimlet becomes active, never polled.
    refreshSpotify();
}

SettingsPage::~SettingsPage() = default;

QWidget *SettingsPage::buildSection(const SettingsSection &section)
{
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("section"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette colors = frame->palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::AlternateBase));
    frame->setPalette(colors);
    auto *layout = new QVBoxLayout(frame);
    // Rows get 400 points of the 460-point window, the width of the widest, the priority picker.
    SettingsLook::makeSection(frame, layout);
    layout->setSpacing(8);
    bool first = true;
    for (const SettingRow &row : section.rows) {
        if (!first) {
            layout->addWidget(hairline(frame));
        }
        first = false;
        layout->addWidget(buildRow(row, frame));
        if (row.control == RowControl::LaunchAtLogin) {
            m_loginFailure = new QLabel(frame);
            m_loginFailure->setObjectName(QStringLiteral("launchAtLoginFailure"));
            m_loginFailure->setWordWrap(true);
            m_loginFailure->setTextFormat(Qt::PlainText);
            SettingsLook::makeFailure(m_loginFailure);
            m_loginFailure->hide();
            layout->addWidget(m_loginFailure);
        }
    }
    return frame;
}

QWidget *SettingsPage::buildRow(const SettingRow &row, QWidget *parent)
{
    if (row.control == RowControl::AccentPreview) {
        m_preview = new AccentPreview(m_services.settings, m_services.textMeasure, m_services.clock,
            m_services.scheduler, m_services.previewContents, parent);
        return m_preview;
    }
    auto *widget = new QWidget(parent);
    if (row.control == RowControl::SegmentedPicker) {
        widget->setFixedWidth(kPickerRowWidth);
    }
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    Binding binding;
    binding.row = row;
    if (row.control == RowControl::VersionAndCheck) {
        auto *version = new QLabel(text(versionText(m_services.version)), widget);
        version->setObjectName(QStringLiteral("version"));
        SettingsLook::makeMonospaced(version);
        layout->addWidget(version, 1);
    } else {
        auto *label = new SettingLabel(text(row.title), text(row.detail), widget);
        if (row.control == RowControl::SpotifyControl) {
            m_spotifyLabel = label;
        }
        binding.label = label;
        layout->addWidget(label, 1);
    }
    if (QWidget *control = buildControl(row, widget, binding)) {
        binding.control = control;
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    if (!row.key.empty()) {
        m_bindings.push_back(binding);
    }
    return widget;
}

QWidget *SettingsPage::buildControl(const SettingRow &row, QWidget *parent, Binding &binding)
{
    switch (row.control) {
    case RowControl::Switch: {
        auto *toggle = new QCheckBox(parent);
        toggle->setObjectName(keyName(row.key));
        toggle->setAccessibleName(text(row.title));
        connect(toggle, &QCheckBox::clicked, this,
            [this, key = row.key](bool on) { m_services.settings.set(key, on); });
        return toggle;
    }
    case RowControl::MenuPicker: {
        auto *picker = new QComboBox(parent);
        picker->setObjectName(keyName(row.key));
        picker->setAccessibleName(text(row.title));
        for (const SettingChoice &choice : row.choices) {
            picker->addItem(text(choice.label));
        }
        // Activated, unlike a changed index, comes from the user alone.
        connect(picker, &QComboBox::activated, this,
            [this, row](int index) { choose(row, static_cast<std::size_t>(index)); });
        return picker;
    }
    case RowControl::SegmentedPicker: {
        auto *segments = new QWidget(parent);
        segments->setObjectName(keyName(row.key));
        auto *layout = new QHBoxLayout(segments);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *group = new QButtonGroup(segments);
        group->setExclusive(true);
        for (std::size_t index = 0; index < row.choices.size(); ++index) {
            auto *button = new QPushButton(text(row.choices[index].label), segments);
            button->setCheckable(true);
            group->addButton(button, static_cast<int>(index));
            layout->addWidget(button);
        }
        binding.segments = group;
        connect(group, &QButtonGroup::idClicked, this,
            [this, row](int index) { choose(row, static_cast<std::size_t>(index)); });
        return segments;
    }
    case RowControl::Slider: {
        auto *box = new QWidget(parent);
        box->setFixedWidth(kSliderRowWidth);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *slider = new QSlider(Qt::Horizontal, box);
        slider->setObjectName(keyName(row.key));
        slider->setAccessibleName(text(row.title));
        {
            const QSignalBlocker quiet(slider);
            slider->setRange(0, row.slider.lastPosition());
        }
        slider->setSingleStep(1);
        slider->setPageStep(std::max(1, row.slider.lastPosition() / 10));
        layout->addWidget(slider, 1);
        if (row.slider.format != SliderFormat::None) {
            binding.valueText = new QLabel(box);
            binding.valueText->setObjectName(keyName(row.key) + QStringLiteral("Text"));
            binding.valueText->setFixedWidth(kValueTextWidth);
            binding.valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            SettingsLook::makeMonospaced(binding.valueText);
            layout->addWidget(binding.valueText);
        }
        // Only the user moves the slider: refresh() places it with its signals blocked.
        connect(slider, &QSlider::valueChanged, this, [this, row](int position) {
            m_services.settings.set(row.key, row.slider.value(position));
        });
        return box;
    }
    case RowControl::LaunchAtLogin: {
        m_loginItem = std::make_unique<LoginItemManager>(m_services.loginItem);
        m_loginSwitch = new QCheckBox(parent);
        m_loginSwitch->setObjectName(QStringLiteral("launchAtLogin"));
        m_loginSwitch->setAccessibleName(text(row.title));
        connect(m_loginSwitch, &QCheckBox::clicked, this, [this](bool on) {
            m_loginItem->setEnabled(on);
            // Whatever the system took, not what was asked for.
            refreshLoginItem();
        });
        m_loginConnection = m_loginItem->onChange.connect([this] { refreshLoginItem(); });
        return m_loginSwitch;
    }
    case RowControl::VersionAndCheck: {
        m_checkNow = new QPushButton(tr("Check Now"), parent);
        m_checkNow->setObjectName(QStringLiteral("checkNow"));
        connect(m_checkNow, &QPushButton::clicked, this,
            [this] { m_services.updater.checkForUpdates(); });
        m_updaterConnection = m_services.updater.onChange.connect([this] { refreshUpdates(); });
        return m_checkNow;
    }
    case RowControl::AccentSwatches:
        m_swatches = new AccentSwatches(m_services.settings, SwatchPlace::Window, parent);
        m_swatches->setObjectName(keyName(row.key));
        return m_swatches;
    case RowControl::SpotifyControl:
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    refreshSpotify();
                }
            });
        return nullptr;
    case RowControl::Updates:
    case RowControl::AccentPreview:
        return nullptr;
    }
    return nullptr;
}

void SettingsPage::choose(const SettingRow &row, std::size_t choice)
{
    if (choice >= row.choices.size()) {
        return;
    }
    const std::string stored(row.choices[choice].stored);
    const bool changed = m_services.settings.textValue(row.key) != stored;
    m_services.settings.set(row.key, stored);
    if (!changed) {
        // Picking the sound already chosen is no change to let the user hear.
        return;
    }
    switch (row.preview) {
    case SoundPreview::None:
        break;
    case SoundPreview::TimerSound:
        if (const auto sound = timerSoundPreview(stored)) {
            m_services.sound.play(*sound);
        }
        break;
    case SoundPreview::MetronomeSound:
        previewMetronome(stored);
        break;
    }
}

void SettingsPage::previewMetronome(std::string_view stored)
{
    if (!m_previewer) {
        if (!m_services.metronomeOutput) {
            return;
        }
        m_previewOutput = m_services.metronomeOutput();
        if (!m_previewOutput) {
            return;
        }
        // A metronome of its own, never started: the island's may be playing meanwhile.
        m_previewer = std::make_unique<MetronomeModel>(m_services.settings, *m_previewOutput,
            m_services.scheduler, m_services.clock, m_services.sleep);
    }
    m_previewer->setSound(metronomeSoundFromRawValue(stored).value_or(MetronomeSound::Click));
    m_previewer->preview();
}

void SettingsPage::refresh()
{
    const SettingsStore &settings = m_services.settings;
    for (const Binding &binding : m_bindings) {
        const SettingRow &row = binding.row;
        const bool enabled = isRowEnabled(row, settings);
        if (binding.label) {
            binding.label->setEnabled(enabled);
        }
        if (binding.control) {
            binding.control->setEnabled(enabled);
        }
        switch (row.control) {
        case RowControl::Switch: {
            auto *toggle = static_cast<QCheckBox *>(binding.control);
            const QSignalBlocker quiet(toggle);
            toggle->setChecked(settings.boolValue(row.key));
            break;
        }
        case RowControl::MenuPicker: {
            auto *picker = static_cast<QComboBox *>(binding.control);
            const QSignalBlocker quiet(picker);
            const auto shown = shownChoice(row, settings);
            picker->setCurrentIndex(shown ? static_cast<int>(*shown) : -1);
            break;
        }
        case RowControl::SegmentedPicker: {
            const auto shown = shownChoice(row, settings);
            for (QAbstractButton *button : binding.segments->buttons()) {
                const QSignalBlocker quiet(button);
                button->setChecked(shown && binding.segments->id(button) == int(*shown));
            }
            break;
        }
        case RowControl::Slider: {
            auto *slider = binding.control->findChild<QSlider *>();
            const double stored = settings.doubleValue(row.key);
            const QSignalBlocker quiet(slider);
            slider->setValue(row.slider.position(stored));
            if (binding.valueText) {
                // The stored value, not the step the slider shows.
                binding.valueText->setText(text(row.slider.text(stored)));
            }
            break;
        }
        case RowControl::AccentSwatches:
            m_swatches->refresh();
            break;
        case RowControl::LaunchAtLogin:
        case RowControl::Updates:
        case RowControl::VersionAndCheck:
        case RowControl::AccentPreview:
        case RowControl::SpotifyControl:
            break;
        }
    }
    refreshLoginItem();
    refreshUpdates();
}

void SettingsPage::refreshLoginItem()
{
    if (!m_loginItem) {
        return;
    }
    const QSignalBlocker quiet(m_loginSwitch);
    m_loginSwitch->setChecked(m_loginItem->isEnabled());
    const auto &failure = m_loginItem->errorMessage();
    m_loginFailure->setText(failure ? QString::fromStdString(*failure) : QString());
    m_loginFailure->setVisible(failure.has_value());
}

void SettingsPage::refreshUpdates()
{
    if (m_checkNow) {
        m_checkNow->setEnabled(m_services.updater.canCheckForUpdates());
    }
}

void SettingsPage::refreshSpotify()
{
    if (m_spotifyLabel) {
        m_spotifyLabel->setDetail(
            text(spotifyControlDetail(spotifyControl(m_services.spotify.isRunning()))));
    }
}

} // namespace brimlet
