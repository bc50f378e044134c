#include "platform/agents/InotifyDirectoryWatcher.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <cstddef>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace brimlet {
namespace {

// A finished write, a rename into the folder (how the scripts publish), a new entry and a
// removal: each may change what a refresh finds. A write counts once its file is closed.
constexpr uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_MODIFY;

class InotifyWatch final : public DirectoryWatch
{
public:
    InotifyWatch(int descriptor, std::function<void()> onChange)
        : m_descriptor(descriptor), m_notifier(descriptor, QSocketNotifier::Read),
          m_onChange(std::move(onChange))
    {
        QObject::connect(
            &m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { drain(); });
    }
    ~InotifyWatch() override
    {
        m_notifier.setEnabled(false);
        ::close(m_descriptor);
    }

private:
    void drain()
    {
        // Everything queued so far is read at once; one refresh sees all of it.
        alignas(inotify_event) char buffer[8192];
        bool changed = false;
        for (;;) {
            const auto count = ::read(m_descriptor, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                break;
            }
            // The kernel hands over whole events only, each name padded to keep the next aligned.
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(count);) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
                offset += sizeof(inotify_event) + event->len;
                changed = take(*event) || changed;
            }
        }
        // Queued, so a handler may end this watch without pulling the notifier out from under
        // its own signal; a watch ended before then drops the call with its notifier.
        if (changed && m_onChange) {
            QMetaObject::invokeMethod(
                &m_notifier, [handler = m_onChange] { handler(); }, Qt::QueuedConnection);
        }
    }

    /// Whether \p event may change what a refresh finds.
    bool take(const inotify_event &event)
    {
        // Empty for the folder itself and for a lost queue, which tell a change anyway.
        const std::string name = event.len > 0 ? std::string(event.name) : std::string();
        // A file opened for writing and closed unwritten changed nothing. Counted, the close of
        // one that a refresh opened to ask who locks it would bring the next refresh, for ever.
        if (event.mask & IN_MODIFY) {
            m_written.insert(name);
            return false;
        }
        if (event.mask & IN_CLOSE_WRITE) {
            return m_written.erase(name) > 0;
        }
        if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
            m_written.erase(name);
        }
        return true;
    }

    int m_descriptor;
    QSocketNotifier m_notifier;
    std::function<void()> m_onChange;
    /// Entries written since they were last closed after writing.
    std::set<std::string> m_written;
};

} // namespace

std::unique_ptr<DirectoryWatch> InotifyDirectoryWatcher::watch(
    const std::filesystem::path &folder, std::function<void()> onChange)
{
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    if (::inotify_add_watch(descriptor, folder.c_str(), kEvents | IN_ONLYDIR) < 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<InotifyWatch>(descriptor, std::move(onChange));
}

} // namespace brimlet
