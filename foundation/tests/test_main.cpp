// The foundation tests run with the foundation started, as every other subsystem uses it.
//
// Every test process runs in a machine of its own: HOME, the XDG folders, TMPDIR and
// TARVISH_SYSTEM_ROOT point into a fresh temporary folder, removed when the tests end. CTest runs
// each test in a process of its own, so tests that run at once (or the same test in two
// checkouts' runs) never meet in a file of a fixed name, and none reaches the machine's own
// folders.
#include "foundation/values/value.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace {

std::filesystem::path IsolateTheMachine() {
    std::error_code failed;
    std::filesystem::path parent = std::filesystem::temp_directory_path(failed);
    if (failed) parent = "/tmp";
    std::string pattern = (parent / "tarvish-tests-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    std::filesystem::path root = pattern;
    // Others may pass through (as through the system's temporary folder) but not list it: a test
    // that drops to another user reaches the files it opened up for that user.
    std::filesystem::permissions(root,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 failed);
    for (const char* folder : {"home/.config", "home/.local/share", "home/.cache", "tmp", "system", "run"})
        std::filesystem::create_directories(root / folder, failed);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all, failed);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("TARVISH_SYSTEM_ROOT", (root / "system").c_str(), 1);
    return root;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::filesystem::path machine = IsolateTheMachine();
    if (machine.empty()) {
        std::fputs("no temporary folder for the tests' machine\n", stderr);
        return 1;
    }
    if (!XoFoundationInitialize()) {
        std::fputs("foundation start-up failed\n", stderr);
        return 1;
    }
    int result = RUN_ALL_TESTS();
    XoFoundationFinalize();
    std::error_code ignored;
    std::filesystem::remove_all(machine, ignored);
    return result;
}
