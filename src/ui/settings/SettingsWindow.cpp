#include "ui/settings/SettingsWindow.h"

#include "core/settings/JsonSettingsStore.h"
#include "core/settings/SettingsFileStatus.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/shell/Accent.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/Symbols.h"
#include "ui/settings/SettingsLook.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsServices.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace brimlet {
namespace {

QIcon symbolIcon(std::string_view symbol, const QColor &color)
{
    QIcon icon;
    for (const int side : {16, 20, 24, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(Symbols::font(side));
        painter.setPen(color);
        painter.drawText(pixmap.rect(), Qt::AlignCenter, Symbols::glyph(symbol));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

SettingsWindow::SettingsWindow(SettingsServices &services, QWidget *parent)
    // A window of fixed size offers no Maximise button: it could do nothing.
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setWindowTitle(tr("Brimlet Settings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Seven tabs do not fit a 460-point row side by side; as a toolbar, icon over title, they do.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("tabBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 6, 6, 4);
    barLayout->setSpacing(0);
    m_tabButtons = new QButtonGroup(this);
    m_tabButtons->setExclusive(true);
    layout->addWidget(bar);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    // Above every tab: settings that cannot be kept concern them all, and a program started
    // from the desktop has nowhere else to say so.
    m_fileNotice = new QLabel(this);
    m_fileNotice->setObjectName(QStringLiteral("settingsFileNotice"));
    m_fileNotice->setWordWrap(true);
    m_fileNotice->setTextFormat(Qt::PlainText);
    m_fileNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fileNotice->setContentsMargins(14, 8, 14, 0);
    SettingsLook::makeFailure(m_fileNotice);
    m_fileNotice->hide();
    layout->addWidget(m_fileNotice);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    const QColor iconColor = palette().color(QPalette::WindowText);
    for (const SettingsTabItem &item : kSettingsTabs) {
        QWidget *content = nullptr;
        if (item.tab == SettingsTab::Agents) {
            content = m_services.agentsPage ? m_services.agentsPage(m_stack) : new QWidget(m_stack);
            m_pages.push_back(nullptr);
        } else {
            auto *page = new SettingsPage(item.tab, m_services, m_stack);
            m_pages.push_back(page);
            content = page;
        }
        m_stack->addWidget(content);
        m_contents.push_back(content);

        auto *button = new QToolButton(bar);
        button->setText(
            QString::fromUtf8(item.title.data(), static_cast<qsizetype>(item.title.size())));
        button->setIcon(symbolIcon(item.symbol, iconColor));
        button->setIconSize(QSize(20, 20));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_tabButtons->addButton(button, static_cast<int>(item.tab));
        barLayout->addWidget(button);
        m_buttons.push_back(button);
    }
    connect(m_tabButtons, &QButtonGroup::idClicked, this,
        [this](int id) { showTab(static_cast<SettingsTab>(id)); });

    // The desktop's usual ways to close a window that has no buttons of its own for it: Ctrl+W
    // here, Escape in keyPressEvent. As a shortcut, Escape would also fire when it has just
    // closed an open drop-down's list, taking the window with it.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(shortcut, &QShortcut::activated, this, [this] { close(); });

    m_settingsConnection = m_services.settings.onChange([this](const std::string &key) {
        if (key == SettingsKeys::accent) {
            applyAccent();
        }
    });
    applyAccent();
    if (m_services.settingsFile) {
        m_fileStatusConnection =
            m_services.settingsFile->onFileStatusChange([this] { showFileStatus(); });
    }
    showFileStatus();
    showTab(SettingsTab::General);
}

SettingsWindow::~SettingsWindow() = default;

SettingsPage *SettingsWindow::page(SettingsTab tab) const
{
    return m_pages.at(static_cast<std::size_t>(tab));
}

QWidget *SettingsWindow::content(SettingsTab tab) const
{
    return m_contents.at(static_cast<std::size_t>(tab));
}

QToolButton *SettingsWindow::tabButton(SettingsTab tab) const
{
    return m_buttons.at(static_cast<std::size_t>(tab));
}

void SettingsWindow::showTab(SettingsTab tab)
{
    m_current = tab;
    tabButton(tab)->setChecked(true);
    m_stack->setCurrentWidget(content(tab));
    fitCurrentTab();
}

void SettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // Only an Escape that nothing in the window took: a drop-down's open list keeps its own.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

bool SettingsWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        fitCurrentTab();
    }
    return handled;
}

void SettingsWindow::applyAccent()
{
    const Accent accent = accent::stored(m_services.settings);
    // Every control that follows the palette's highlight takes the accent as its tint.
    QPalette colors = palette();
    const QColor tint = BrimletStyle::accentColor(accent);
    const QColor onTint = tint.lightness() > 150 ? Qt::black : Qt::white;
    // Not for disabled controls: they keep the style's grey, so they look like what they are.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, tint);
        colors.setColor(group, QPalette::HighlightedText, onTint);
    }
    setPalette(colors);
}

void SettingsWindow::showFileStatus()
{
    const std::string notice =
        m_services.settingsFile ? settingsFileNotice(m_services.settingsFile->fileStatus()) : "";
    m_fileNotice->setText(QString::fromStdString(notice));
    m_fileNotice->setVisible(!notice.empty());
    fitCurrentTab();
}

void SettingsWindow::fitCurrentTab()
{
    // The window is as tall as the shown tab's content at the fixed width, wrapped lines
    // included; the other tabs do not count.
    QWidget *shown = content(m_current);
    for (QWidget *page : m_contents) {
        page->setSizePolicy(
            QSizePolicy::Preferred, page == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    const int contentHeight = shown->hasHeightForWidth() ? shown->heightForWidth(kContentWidth)
                                                         : shown->sizeHint().height();
    int chrome = layout()->sizeHint().height() - m_stack->sizeHint().height();
    if (!m_fileNotice->isHidden()) {
        // The layout counts the wrapped line at a width of its own choosing.
        chrome += m_fileNotice->heightForWidth(kContentWidth) - m_fileNotice->sizeHint().height();
    }
    setFixedSize(
        kContentWidth, chrome + std::max(contentHeight, shown->minimumSizeHint().height()));
}

} // namespace brimlet
