#pragma once

namespace brimlet {

/// While one lives, flock in this program follows the rule of file systems that emulate it with
/// byte-range locks on the whole file, as NFS does: a shared lock needs a descriptor open for
/// reading, an exclusive one a descriptor open for writing, and any other is refused with
/// EBADF. Only in a program built with NfsLockRule.cpp, whose flock is bound before the C
/// library's; the processes it starts keep the system's own.
class NfsLockRule
{
public:
    NfsLockRule();
    ~NfsLockRule();
    NfsLockRule(const NfsLockRule &) = delete;
    NfsLockRule &operator=(const NfsLockRule &) = delete;
};

} // namespace brimlet
