// Named mutexes held until the process ends: the stand-in for a named kernel mutex, which
// programs take to run one at a time. A mutex is an exclusive flock on a lock file named for
// the mutex, so the kernel releases it however the process ends; the file is removed when its
// holder ends normally. A name beginning "Global\" is machine-wide: its file lies in
// "<system root>/run/lock" (it fails where that folder is missing); any other name is this
// user's: in $XDG_RUNTIME_DIR when that is a private folder, else in the 0700 folder
// "tarvish-UID" below the temporary folder.
#pragma once

#include <string>

enum class XoNamedMutexResult {
    kTaken,  // held by this process from now on (also when it held it already)
    kBusy,   // another process holds it
    kFailed, // its lock file cannot be made or locked
};

XoNamedMutexResult XoWin32TakeNamedMutex(const std::string& name);
