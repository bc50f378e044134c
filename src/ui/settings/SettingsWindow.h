#pragma once

#include <QWidget>

namespace brimlet {

/// The settings window.
class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(QWidget *parent = nullptr);
};

} // namespace brimlet
