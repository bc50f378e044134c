#pragma once

#include "core/music/AdapterLineBuffer.h"
#include "core/music/AdapterOrphans.h"
#include "core/music/AdapterProcess.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QProcess;

namespace brimlet {

/// Runs the now-playing adapter program in stream mode as our child, reading its lines from a
/// pipe. The child is told to die with us; adapters left behind by an earlier run of ours are
/// ended at the first start.
class AdapterProcessRunner final : public QObject, public AdapterProcess
{
    Q_OBJECT

public:
    /// \p adapterPath is the adapter program, normally beside our own executable.
    explicit AdapterProcessRunner(QString adapterPath, QObject *parent = nullptr);
    ~AdapterProcessRunner() override;

    bool start(std::function<void(std::string)> onLine, std::function<void(int)> onExit) override;
    void stop() override;
    /// Handed to the running adapter on its input, so it acts on the player it reports; without
    /// one, a one-shot "send" run of the adapter picks the player itself.
    void send(int command) override;

    /// Process id of the running adapter, or 0.
    qint64 processIdForTesting() const;
    /// Ends our user's orphaned adapters now, whether or not this run swept already.
    static void sweepOrphansForTesting(const QString &adapterPath);

    /// One process as /proc shows it; nothing when it is gone or unreadable.
    static std::optional<AdapterCandidate> readProcess(int pid);

private:
    static void sweepOrphans(const QString &adapterPath);
    void endProcess(QProcess *process);

    QString m_adapterPath;
    QPointer<QProcess> m_process;
    static inline bool s_sweptOrphans = false;
};

} // namespace brimlet
