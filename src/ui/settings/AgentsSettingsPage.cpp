#include "ui/settings/AgentsSettingsPage.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/settings/AgentHooksStatus.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "ui/controls/ReservedLabel.h"
#include "ui/controls/TextRoom.h"
#include "ui/settings/SettingLabel.h"
#include "ui/settings/SettingsLook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace brimlet {
namespace {

QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QWidget *settingLabel(std::string_view title, std::string_view detail, QWidget *parent)
{
    return new SettingLabel(text(title), text(detail), parent);
}

/// What \p texts become as the reserved texts of a label.
QStringList texts(const std::vector<std::string> &utf8)
{
    QStringList list;
    for (const auto &each : utf8) {
        list << text(each);
    }
    return list;
}

} // namespace

AgentsSettingsPage::AgentsSettingsPage(
    AgentsModel &agents, SettingsStore &settings, QWidget *parent)
    : QWidget(parent), m_agents(agents), m_settings(settings)
{
    auto *page = new QVBoxLayout(this);
    SettingsLook::makePage(page);

    const auto addAgentSection = [this, page](AgentKind agent, Row &row) {
        const bool claude = agent == AgentKind::Claude;
        auto *section = new QGroupBox(this);
        auto *layout = new QVBoxLayout(section);
        SettingsLook::makeSection(section, layout);
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        line->addWidget(
            settingLabel(claude ? AgentsTabText::kClaudeTitle : AgentsTabText::kCodexTitle,
                claude ? AgentsTabText::kClaudeDetail : AgentsTabText::kCodexDetail, section),
            1);
        // The status and the keys keep their widths whatever the state (see keepPlaces()), and
        // Update, when offered, comes under the toggle rather than beside it, so neither the
        // keys nor the wrapping of the text beside them change.
        row.status = new QLabel(section);
        row.status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.toggle = new QPushButton(section);
        row.update = new QPushButton(tr("Update"), section);
        for (QWidget *key : {row.toggle, row.update}) {
            QSizePolicy size = key->sizePolicy();
            size.setRetainSizeWhenHidden(true);
            key->setSizePolicy(size);
        }
        auto *keys = new QGridLayout;
        keys->setHorizontalSpacing(10);
        keys->setVerticalSpacing(6);
        keys->setRowStretch(0, 1);
        keys->addWidget(row.status, 1, 0);
        keys->addWidget(row.toggle, 1, 1);
        keys->addWidget(row.update, 2, 1);
        keys->setRowStretch(3, 1);
        line->addLayout(keys);
        layout->addLayout(line);
        // The failure line stands in the footer's place, which keeps the room of the tallest
        // text either may show, so nothing below moves when one comes or goes.
        auto *callout = new QGridLayout;
        auto *error = new ReservedLabel(section);
        SettingsLook::makeFailure(error);
        error->setReservedTexts(texts(AgentHooksStatus::everyErrorText(agent)));
        error->hide();
        row.error = error;
        auto *footer = new ReservedLabel(section);
        SettingsLook::makeCaption(footer);
        std::vector<std::string> footers;
        for (const auto &status : AgentHooksStatus::everyStatus(agent)) {
            footers.emplace_back(status.footer);
        }
        footer->setReservedTexts(texts(footers));
        row.footer = footer;
        callout->addWidget(row.error, 0, 0);
        callout->addWidget(row.footer, 0, 0);
        layout->addLayout(callout);
        page->addWidget(section);
        connect(row.update, &QPushButton::clicked, this, [this, agent] { install(agent); });
        connect(row.toggle, &QPushButton::clicked, this, [this, agent] { toggle(agent); });
    };
    addAgentSection(AgentKind::Claude, m_claude);
    addAgentSection(AgentKind::Codex, m_codex);

    auto *behaviour = new QGroupBox(this);
    auto *switches = new QVBoxLayout(behaviour);
    SettingsLook::makeSection(behaviour, switches);
    for (std::size_t index = 0; index < AgentsTabText::kSwitches.size(); ++index) {
        const AgentSwitch &each = AgentsTabText::kSwitches[index];
        auto *line = new QHBoxLayout;
        QWidget *label = settingLabel(each.title, each.detail, behaviour);
        line->addWidget(label, 1);
        m_switchLabels[index] = label;
        auto *check = new QCheckBox(behaviour);
        check->setAccessibleName(text(each.title));
        line->addWidget(check);
        switches->addLayout(line);
        m_switches[index] = check;
        const std::string key(each.key);
        connect(check, &QCheckBox::toggled, this, [this, key](bool on) {
            if (m_settings.boolValue(key) != on) {
                m_settings.set(key, on);
            }
        });
    }
    page->addWidget(behaviour);
    // Last, in a room kept for the tallest line it may show: the line comes and goes with the
    // monitors' checks while the tab is open, and must move no key and not the window. Some
    // lines, with several things wrong at once, are too tall for the tab to fit a small screen
    // with them: the room stops at kSupportFolderLines and those scroll in it.
    m_supportFolderRoom = new TextRoom(this);
    m_supportFolderRoom->setObjectName(QStringLiteral("supportFolderLine"));
    SettingsLook::makeFailure(m_supportFolderRoom->label());
    m_supportFolderRoom->setReservedTexts(
        texts(AgentHooksStatus::everySupportFolderLine(m_agents.supportDirectory())));
    m_supportFolderRoom->setMostLines(kSupportFolderLines);
    m_supportFolderRoom->hide();
    page->addWidget(m_supportFolderRoom);
    page->addStretch(1);

    m_hooksChange = m_agents.onHooksChange.connect([this] { showStatus(); });
    m_settingsChange = m_settings.onChange([this](const std::string &) { showSwitches(); });
    keepPlaces();
    showStatus();
    showSwitches();
}

const QLabel *AgentsSettingsPage::supportFolderLine() const
{
    return m_supportFolderRoom->label();
}

const AgentsSettingsPage::Row &AgentsSettingsPage::row(AgentKind agent) const
{
    return agent == AgentKind::Claude ? m_claude : m_codex;
}

void AgentsSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The style's sizes may have changed since the page was made.
    keepPlaces();
    // The configuration files may have changed since the monitors last looked.
    m_agents.refresh();
    showStatus();
}

void AgentsSettingsPage::keepPlaces()
{
    for (const AgentKind agent : kAllAgentKinds) {
        Row &row = agent == AgentKind::Claude ? m_claude : m_codex;
        const QString shownText = row.status->text();
        const QString shownTitle = row.toggle->text();
        int status = 0;
        int keys = row.update->sizeHint().width();
        for (const auto &each : AgentHooksStatus::everyStatus(agent)) {
            row.status->setText(text(each.text));
            status = std::max(status, row.status->sizeHint().width());
            row.toggle->setText(text(each.toggleTitle));
            keys = std::max(keys, row.toggle->sizeHint().width());
        }
        row.status->setText(shownText);
        row.toggle->setText(shownTitle);
        row.status->setFixedWidth(status);
        row.toggle->setFixedWidth(keys);
        row.update->setFixedWidth(keys);
    }
}

AgentHooksStatus AgentsSettingsPage::status(AgentKind agent) const
{
    return AgentHooksStatus::from(agent, m_agents.hookState(agent), m_agents.hookScriptsOwner());
}

void AgentsSettingsPage::install(AgentKind agent)
{
    Row &row = agent == AgentKind::Claude ? m_claude : m_codex;
    try {
        m_agents.installHooks(agent);
        row.error->hide();
    } catch (const InstallError &error) {
        row.error->setText(text(AgentHooksStatus::errorText(agent, error)));
        row.error->show();
    }
    showStatus();
}

void AgentsSettingsPage::toggle(AgentKind agent)
{
    // The state as it is at the press, not as last drawn.
    switch (status(agent).toggle) {
    case AgentHooksStatus::Toggle::None:
        showStatus();
        return;
    case AgentHooksStatus::Toggle::Install:
        install(agent);
        return;
    case AgentHooksStatus::Toggle::Remove:
        break;
    }
    Row &row = agent == AgentKind::Claude ? m_claude : m_codex;
    try {
        m_agents.removeHooks(agent);
        row.error->hide();
    } catch (const InstallError &error) {
        row.error->setText(text(AgentHooksStatus::errorText(agent, error)));
        row.error->show();
    }
    showStatus();
}

void AgentsSettingsPage::showStatus()
{
    const std::string folderLine = AgentHooksStatus::supportFolderLine(
        {m_agents.supportFolderFault(), m_agents.hookScriptsOwner(),
            m_agents.hookState(AgentKind::Claude), m_agents.hookState(AgentKind::Codex),
            m_agents.savedStatusLine(), m_agents.setAsideFiles(), m_agents.unreadSavedStatusLine(),
            m_agents.setAsideOfOthers(), m_agents.hooksAvoidTheConfiguredPath()});
    m_supportFolderRoom->setText(text(folderLine));
    m_supportFolderRoom->setVisible(!folderLine.empty());
    for (const AgentKind agent : kAllAgentKinds) {
        const auto shown = status(agent);
        Row &row = agent == AgentKind::Claude ? m_claude : m_codex;
        row.status->setText(text(shown.text));
        row.status->setForegroundRole(
            shown.isPrimary ? QPalette::WindowText : QPalette::PlaceholderText);
        row.update->setVisible(shown.showsUpdate);
        row.toggle->setText(text(shown.toggleTitle));
        row.toggle->setVisible(shown.toggle != AgentHooksStatus::Toggle::None);
        row.footer->setText(text(shown.footer));
        row.footer->setVisible(!shown.footer.empty() && row.error->isHidden());
    }
}

void AgentsSettingsPage::showSwitches()
{
    const bool alerts = m_settings.boolValue(SettingsKeys::claudeApprovalAlerts);
    for (std::size_t index = 0; index < m_switches.size(); ++index) {
        const AgentSwitch &each = AgentsTabText::kSwitches[index];
        QCheckBox *check = m_switches[index];
        const QSignalBlocker quiet(check);
        check->setChecked(m_settings.boolValue(each.key));
        // A greyed switch keeps its stored value; it only cannot be changed.
        const bool enabled = !each.needsApprovalAlerts || alerts;
        check->setEnabled(enabled);
        m_switchLabels[index]->setEnabled(enabled);
    }
}

} // namespace brimlet
