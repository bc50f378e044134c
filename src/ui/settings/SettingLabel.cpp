#include "ui/settings/SettingLabel.h"

#include "ui/settings/SettingsLook.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brimlet {

SettingLabel::SettingLabel(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    // A long title beside a row's buttons wraps rather than being cut off.
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_detail = new QLabel(this);
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setWordWrap(true);
    SettingsLook::makeCaption(m_detail);
    layout->addWidget(m_detail);
    setDetail(detail);
}

QString SettingLabel::title() const
{
    return m_title->text();
}

QString SettingLabel::detail() const
{
    return m_detail->text();
}

void SettingLabel::setDetail(const QString &detail)
{
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
}

} // namespace brimlet
