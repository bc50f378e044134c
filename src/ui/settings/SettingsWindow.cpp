#include "ui/settings/SettingsWindow.h"

namespace brimlet {

SettingsWindow::SettingsWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Brimlet Settings"));
    resize(560, 420);
}

} // namespace brimlet
