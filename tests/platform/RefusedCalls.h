#pragma once
// System calls the kernel refuses from now on in the calling process, as a
// file system without the feature refuses them: for a child (RunInChild)
// that then runs the real code. A seccomp filter does it, so nothing of the
// code under test changes; it shapes only the test's own calls.

// flock(2) fails with error, as on a file system without locks.
void RefuseLocks(int error);
// open(2) and openat(2) of an unnamed file (O_TMPFILE) fail with error, as
// on a file system without unnamed files (a network share, vfat).
void RefuseUnnamedFiles(int error);
// renameat2(2) fails with EINVAL and link(2) with EPERM, as on a file system
// that can give a file a name only by replacing what stands there (some
// FUSE file systems).
void RefuseNamingWithoutReplacing();
