#pragma once

#include <QWidget>

class QLabel;

namespace brimlet {

/// A row's label: the title, and under it a detail line in a smaller, quieter font.
class SettingLabel final : public QWidget
{
    Q_OBJECT

public:
    /// An empty \p detail leaves the title alone.
    SettingLabel(const QString &title, const QString &detail, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;
    void setDetail(const QString &detail);

private:
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
};

} // namespace brimlet
