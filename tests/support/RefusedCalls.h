#pragma once

namespace brimlet {

// Each of these installs a seccomp filter for the rest of the calling process's life, and only
// calls the system, as a child forked from a program with threads may. False when the kernel
// would not take the filter.

/// From now on the kernel refuses renameat2 to this process with EINVAL, as NFS, and FUSE file
/// systems without it, refuse RENAME_NOREPLACE.
bool refuseRenameat2();

/// From now on the kernel refuses this process every hard link with EPERM, before it looks
/// whether the new name is taken: as if what stands there now appeared only after the link was
/// refused.
bool refuseLinks();

} // namespace brimlet
