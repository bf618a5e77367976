// Named mutexes: held by one process at a time, released and their files removed when the
// holder ends, this user's or machine-wide.
#include "platform/win32api/named_mutexes.h"

#include "foundation/tests/test_child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// What another process gets for the name: this program again, running the child test below,
// which ends with 10 + the answer.
XoNamedMutexResult TakenElsewhere(const std::string& name) {
    int status = XoTestWaitChild(
        XoTestStartChild("NamedMutexes.DISABLED_TakeInChild", {"TEST_MUTEX_NAME=" + name}), 60);
    return static_cast<XoNamedMutexResult>(status - 10);
}

// The lock files in the folder.
int LockFiles(const std::filesystem::path& folder) {
    int count = 0;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += entry.path().extension() == ".lock";
    return count;
}

} // namespace

TEST(NamedMutexes, OneProcessHoldsAMutexUntilItEnds) {
    // A child that takes the mutex and ends leaves it free, and no file behind.
    std::filesystem::path runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    int files = LockFiles(runtime);
    EXPECT_EQ(TakenElsewhere("product\tone"), XoNamedMutexResult::kTaken);
    EXPECT_EQ(LockFiles(runtime), files);
    // Held here, it is busy for another process, and taken again here.
    EXPECT_EQ(XoWin32TakeNamedMutex("product\tone"), XoNamedMutexResult::kTaken);
    EXPECT_EQ(XoWin32TakeNamedMutex("product\tone"), XoNamedMutexResult::kTaken);
    EXPECT_EQ(TakenElsewhere("product\tone"), XoNamedMutexResult::kBusy);
    EXPECT_EQ(TakenElsewhere("product\ttwo"), XoNamedMutexResult::kTaken);
    EXPECT_EQ(LockFiles(runtime), files + 1);
}

TEST(NamedMutexes, GlobalNamesLockInTheSystemsLockFolder) {
    std::filesystem::path root = std::getenv("TARVISH_SYSTEM_ROOT");
    // Without the system's lock folder a machine-wide mutex cannot be taken (the caller falls
    // back to one of its own); with it, the file lies there.
    std::filesystem::remove_all(root / "run");
    EXPECT_EQ(TakenElsewhere("Global\\location\t/opt/a"), XoNamedMutexResult::kFailed);
    std::filesystem::create_directories(root / "run" / "lock");
    EXPECT_EQ(XoWin32TakeNamedMutex("Global\\location\t/opt/a"), XoNamedMutexResult::kTaken);
    EXPECT_EQ(LockFiles(root / "run" / "lock"), 1);
    EXPECT_EQ(TakenElsewhere("Global\\location\t/opt/a"), XoNamedMutexResult::kBusy);
    // The same name without the prefix is another mutex, this user's.
    EXPECT_EQ(TakenElsewhere("location\t/opt/a"), XoNamedMutexResult::kTaken);
}

// The child of TakenElsewhere: it takes the mutex, then ends as a program does (exit), which
// releases what it holds.
TEST(NamedMutexes, DISABLED_TakeInChild) {
    std::exit(10 + static_cast<int>(XoWin32TakeNamedMutex(std::getenv("TEST_MUTEX_NAME"))));
}
