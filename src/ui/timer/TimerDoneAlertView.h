#pragma once

#include "core/Signal.h"

#include <QTimer>
#include <QWidget>

#include <cstddef>

class QLabel;

namespace brimlet {

class AccentFollower;
class BrimletLabel;
class Fuse;
class KeyButton;
class TimerModel;

/// What the island drops down to when a countdown ends: DONE with the finished length, Restart
/// and Dismiss, and a fuse that blinks three times as the alert comes up and then stays lit.
class TimerDoneAlertView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kFuseDimmed = 0.15;

    /// \p timer must outlive the view.
    explicit TimerDoneAlertView(TimerModel &timer, QWidget *parent = nullptr);

    bool isFuseLit() const { return m_fuseLit; }
    bool isFlashing() const { return m_flash.isActive(); }

    BrimletLabel *caption() const { return m_caption; }
    QLabel *done() const { return m_done; }
    KeyButton *restart() const { return m_restart; }
    KeyButton *dismiss() const { return m_dismiss; }
    Fuse *fuse() const { return m_fuse; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void redraw();
    void setFuseLit(bool lit);
    void nextFlashStep();

    TimerModel &m_timer;
    BrimletLabel *m_caption;
    QLabel *m_done;
    KeyButton *m_restart;
    KeyButton *m_dismiss;
    Fuse *m_fuse;
    QTimer m_flash;
    std::size_t m_flashStep = 0;
    bool m_flashed = false;
    bool m_fuseLit = true;
    AccentFollower *m_accent;
    Connection m_timerConnection;
};

} // namespace brimlet
