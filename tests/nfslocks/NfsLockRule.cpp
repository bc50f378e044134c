#include "nfslocks/NfsLockRule.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brimlet {
namespace {

std::atomic<bool> s_inForce{false};

} // namespace

NfsLockRule::NfsLockRule()
{
    s_inForce = true;
}

NfsLockRule::~NfsLockRule()
{
    s_inForce = false;
}

} // namespace brimlet

// The program's own definition: the linker binds the program's calls to it, the platform
// library's included, before the C library's.
int flock(int descriptor, int operation) noexcept
{
    if (brimlet::s_inForce && (operation & (LOCK_SH | LOCK_EX)) != 0) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        const int access = flags & O_ACCMODE;
        const bool refused = (operation & LOCK_EX) != 0 ? access == O_RDONLY : access == O_WRONLY;
        if (flags >= 0 && refused) {
            errno = EBADF;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_flock, descriptor, operation));
}
