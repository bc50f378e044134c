#pragma once

#include "core/shell/ScreenList.h"

#include <QObject>

class QScreen;

namespace brimlet {

class EwmhWindowSystem;

/// The screens as Qt reports them, with each screen's top-panel strip taken from the panels'
/// struts (no screen here has a camera notch).
class QtScreenList final : public QObject, public ScreenList
{
    Q_OBJECT

public:
    /// \p windows must outlive the list.
    explicit QtScreenList(EwmhWindowSystem &windows, QObject *parent = nullptr);

    std::vector<ScreenDescription> screens() const override;
    Connection onChange(std::function<void()> handler) override;

private:
    void watchScreen(QScreen *screen);

    EwmhWindowSystem &m_windows;
    Signal<> m_changed;
    Connection m_workAreaConnection;
};

} // namespace brimlet
