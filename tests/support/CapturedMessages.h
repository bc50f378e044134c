#pragma once

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace brimlet {

/// Collects what the code under test says while the object lives: Qt's messages and whatever a
/// library writes to standard error. Only one may live at a time.
class CapturedMessages
{
public:
    CapturedMessages()
    {
        {
            const std::lock_guard lock(s_mutex);
            s_qtMessages.clear();
        }
        m_previous = qInstallMessageHandler(&collect);
        ::testing::internal::CaptureStderr();
    }
    ~CapturedMessages()
    {
        if (!m_taken) {
            ::testing::internal::GetCapturedStderr();
        }
        qInstallMessageHandler(m_previous);
    }
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    /// Everything said so far, Qt's messages first; ends the capture of standard error.
    std::string text()
    {
        const std::string written =
            m_taken ? std::string() : ::testing::internal::GetCapturedStderr();
        m_taken = true;
        const std::lock_guard lock(s_mutex);
        return s_qtMessages + written;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        // Qt's own threads (the bus's among them) may speak too.
        const std::lock_guard lock(s_mutex);
        s_qtMessages += message.toStdString() + '\n';
    }

    static inline std::mutex s_mutex;
    static inline std::string s_qtMessages;
    QtMessageHandler m_previous = nullptr;
    bool m_taken = false;
};

} // namespace brimlet
