#pragma once

#include "core/Signal.h"
#include "core/settings/SettingsForm.h"

#include <QWidget>

#include <vector>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace brimlet {

class SettingsPage;
struct SettingsServices;

/// The settings window: one tab per part of Brimlet, 460 points wide and as tall as the tab
/// shown. It takes the stored accent as its tint; Escape and Ctrl+W close it.
class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kContentWidth = 460;

    /// \p services must outlive the window.
    explicit SettingsWindow(SettingsServices &services, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    /// The page of \p tab; null for the agents tab, whose page is its own.
    SettingsPage *page(SettingsTab tab) const;
    /// What \p tab shows, whichever page it is.
    QWidget *content(SettingsTab tab) const;
    QToolButton *tabButton(SettingsTab tab) const;
    /// The line above every tab that says what keeps the settings file from holding the
    /// settings; hidden while nothing does.
    QLabel *fileNotice() const { return m_fileNotice; }
    SettingsTab currentTab() const { return m_current; }
    void showTab(SettingsTab tab);

Q_SIGNALS:
    /// The user closed the window; its pages, their preview and previewers are no longer needed.
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    /// A row that appears or goes (a failure line) changes the tab's height: the window follows.
    bool event(QEvent *event) override;

private:
    void applyAccent();
    void showFileStatus();
    void fitCurrentTab();

    SettingsServices &m_services;
    QButtonGroup *m_tabButtons = nullptr;
    QLabel *m_fileNotice = nullptr;
    QStackedWidget *m_stack = nullptr;
    std::vector<QToolButton *> m_buttons;
    std::vector<QWidget *> m_contents;
    std::vector<SettingsPage *> m_pages;
    SettingsTab m_current = SettingsTab::General;
    Connection m_settingsConnection;
    Connection m_fileStatusConnection;
};

} // namespace brimlet
