#include "ui/settings/AgentsSettingsPage.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeHooksInstaller.h"
#include "core/settings/AgentHooksStatus.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "ui/settings/SettingLabel.h"
#include "ui/settings/SettingsLook.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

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

QLabel *calloutLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

AgentsSettingsPage::AgentsSettingsPage(
    AgentsModel &agents, SettingsStore &settings, QWidget *parent)
    : QWidget(parent), m_agents(agents), m_settings(settings)
{
    auto *page = new QVBoxLayout(this);
    SettingsLook::makePage(page);
    m_supportFolder = calloutLabel(this);
    SettingsLook::makeFailure(m_supportFolder);
    m_supportFolder->hide();
    page->addWidget(m_supportFolder);

    const auto addAgentSection = [this, page](AgentKind agent, Row &row) {
        const bool claude = agent == AgentKind::Claude;
        auto *section = new QGroupBox(this);
        auto *layout = new QVBoxLayout(section);
        auto *line = new QHBoxLayout;
        line->addWidget(
            settingLabel(claude ? AgentsTabText::kClaudeTitle : AgentsTabText::kCodexTitle,
                claude ? AgentsTabText::kClaudeDetail : AgentsTabText::kCodexDetail, section),
            1);
        row.status = new QLabel(section);
        row.update = new QPushButton(tr("Update"), section);
        row.toggle = new QPushButton(section);
        line->setSpacing(10);
        line->addWidget(row.status);
        line->addWidget(row.update);
        line->addWidget(row.toggle);
        layout->addLayout(line);
        row.error = calloutLabel(section);
        SettingsLook::makeFailure(row.error);
        row.error->hide();
        layout->addWidget(row.error);
        row.footer = calloutLabel(section);
        SettingsLook::makeCaption(row.footer);
        row.footer->setText(
            text(claude ? AgentsTabText::kClaudeFooter : AgentsTabText::kCodexTrustFooter));
        layout->addWidget(row.footer);
        page->addWidget(section);
        connect(row.update, &QPushButton::clicked, this, [this, agent] { install(agent); });
        connect(row.toggle, &QPushButton::clicked, this, [this, agent] { toggle(agent); });
    };
    addAgentSection(AgentKind::Claude, m_claude);
    addAgentSection(AgentKind::Codex, m_codex);

    auto *behaviour = new QGroupBox(this);
    auto *switches = new QVBoxLayout(behaviour);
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
    page->addStretch(1);

    m_hooksChange = m_agents.onHooksChange.connect([this] { showStatus(); });
    m_settingsChange = m_settings.onChange([this](const std::string &) { showSwitches(); });
    showStatus();
    showSwitches();
}

const AgentsSettingsPage::Row &AgentsSettingsPage::row(AgentKind agent) const
{
    return agent == AgentKind::Claude ? m_claude : m_codex;
}

void AgentsSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The configuration files may have changed since the monitors last looked.
    m_agents.refresh();
    showStatus();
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
    // The flags as they are at the press, not as last drawn.
    if (!m_agents.hooksInstalled(agent) && !m_agents.hooksOutdated(agent)) {
        install(agent);
        return;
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
    const auto fault = m_agents.supportFolderFault();
    m_supportFolder->setText(fault ? text(AgentHooksStatus::supportFolderText(*fault)) : QString());
    m_supportFolder->setVisible(fault.has_value());
    for (const AgentKind agent : kAllAgentKinds) {
        const auto status =
            AgentHooksStatus::from(m_agents.hooksInstalled(agent), m_agents.hooksOutdated(agent));
        Row &row = agent == AgentKind::Claude ? m_claude : m_codex;
        row.status->setText(text(status.text));
        row.status->setForegroundRole(
            status.isPrimary ? QPalette::WindowText : QPalette::PlaceholderText);
        row.update->setVisible(status.showsUpdate);
        row.toggle->setText(text(status.toggleTitle));
        if (agent == AgentKind::Codex) {
            row.footer->setVisible(m_agents.hooksInstalled(AgentKind::Codex));
        }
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
