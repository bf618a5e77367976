// Confined writes: inside a confined folder no write follows a link planted below its anchor
// (at the last name or at a folder on the way), folders are made 0755, and the anchor holds
// when this process removes and remakes the levels below it; outside, links are followed.
#include "foundation/io/confined_writes.h"
#include "foundation/tests/test_child.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Each test in a temporary folder of its own.
class ConfinedWrites : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvish-confined-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_base = m_root / "base";
        m_outside = m_root / "outside";
        fs::create_directories(m_base);
        fs::create_directories(m_outside);
        Write(m_outside / "victim.txt", "keep me");
        ASSERT_TRUE(XoSConfineWrites((m_base / "product").string()));
    }
    void TearDown() override {
        XoSEndConfinedWrites();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string at(const char* relative) const { return (m_base / "product" / relative).string(); }

    fs::path m_root;
    fs::path m_base;
    fs::path m_outside;
};

TEST_F(ConfinedWrites, NoWriteFollowsALinkBelowTheAnchor) {
    ASSERT_EQ(XoSMakeFolder(at(""), 0777), 0);
    ASSERT_EQ(XoSMakeFolder(at("sub"), 0777), 0);
    struct stat info {};
    ASSERT_EQ(stat(at("sub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755 & ~unsigned(umask(umask(0))));
    fs::create_symlink(m_outside / "victim.txt", at("file-link"));
    fs::create_directory_symlink(m_outside, at("folder-link"));
    fs::create_symlink(m_outside / "made.txt", at("dangling"));

    // The last name: open, mode change, a new file beside it.
    EXPECT_LT(XoSOpenForWriting(at("file-link"), O_WRONLY | O_TRUNC, 0666), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_LT(XoSOpenForWriting(at("dangling"), O_WRONLY | O_CREAT, 0666), 0);
    EXPECT_LT(XoSChangeMode(at("file-link"), 0600), 0);
    // A folder on the way: every call refuses.
    std::string through = at("folder-link/victim.txt");
    EXPECT_LT(XoSOpenForWriting(through, O_WRONLY | O_TRUNC, 0666), 0);
    EXPECT_LT(XoSOpenForWriting(at("folder-link/new.txt"), O_WRONLY | O_CREAT, 0666), 0);
    EXPECT_LT(XoSMakeFolder(at("folder-link/made"), 0777), 0);
    EXPECT_LT(XoSRemoveFile(through), 0);
    EXPECT_LT(XoSRenamePath(through, at("stolen.txt"), false), 0);
    EXPECT_LT(XoSRenamePath(at("sub"), at("folder-link/sub"), false), 0);
    std::string unique = at("folder-link/.tmpXXXXXX");
    EXPECT_LT(XoSCreateUniqueFile(unique), 0);
    EXPECT_EQ(Read(m_outside / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists(m_outside / "made.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_outside), fs::directory_iterator()), 1);

    // A link itself may be removed or replaced by a rename: neither touches what it names.
    int file = XoSOpenForWriting(at("new.txt"), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(file, 0);
    close(file);
    EXPECT_EQ(XoSRenamePath(at("new.txt"), at("file-link"), true), 0);
    EXPECT_FALSE(fs::is_symlink(at("file-link")));
    EXPECT_EQ(XoSRemoveFile(at("dangling")), 0);
    EXPECT_EQ(Read(m_outside / "victim.txt"), "keep me");
}

TEST_F(ConfinedWrites, TheAnchorHoldsWhenItsLevelsAreRemadeAndOutsideLinksAreFollowed) {
    // The confined folder existed: this process removes it and makes it again.
    ASSERT_EQ(XoSMakeFolder(at(""), 0777), 0);
    XoSEndConfinedWrites();
    ASSERT_TRUE(XoSConfineWrites(at("")));
    ASSERT_EQ(XoSRemoveFolder(at("")), 0);
    ASSERT_EQ(XoSMakeFolder(at(""), 0777), 0);
    fs::create_directory_symlink(m_outside, at("folder-link"));
    EXPECT_LT(XoSOpenForWriting(at("folder-link/new.txt"), O_WRONLY | O_CREAT, 0666), 0);
    int file = XoSOpenForWriting(at("record.txt"), O_WRONLY | O_CREAT, 0666);
    EXPECT_GE(file, 0);
    close(file);

    // The walked folder kept for the next write: a folder this process renames or removes and
    // makes again is walked afresh, and one swapped for a link by someone else is not followed.
    ASSERT_EQ(XoSMakeFolder(at("docs"), 0777), 0);
    auto touch = [](const std::string& path) {
        int descriptor = XoSOpenForWriting(path, O_WRONLY | O_CREAT, 0666);
        if (descriptor >= 0) close(descriptor);
        return descriptor >= 0;
    };
    EXPECT_TRUE(touch(at("docs/a.txt")));
    ASSERT_EQ(XoSRenamePath(at("docs"), at("moved"), false), 0);
    ASSERT_EQ(XoSMakeFolder(at("docs"), 0777), 0);
    EXPECT_TRUE(touch(at("docs/b.txt")));
    EXPECT_TRUE(fs::exists(at("docs/b.txt")) && !fs::exists(at("moved/b.txt")));
    ASSERT_EQ(XoSRemoveFile(at("docs/b.txt")), 0);
    ASSERT_EQ(XoSRemoveFolder(at("docs")), 0);
    ASSERT_EQ(XoSMakeFolder(at("docs"), 0777), 0);
    EXPECT_TRUE(touch(at("docs/c.txt")));
    fs::rename(at("docs"), at("swapped"));
    fs::create_directory_symlink(m_outside, at("docs"));
    touch(at("docs/d.txt"));
    EXPECT_FALSE(fs::exists(m_outside / "d.txt"));
    // A walk from a folder kept before (the confined folder, for its record) still takes each
    // level below it without following a link, and lands where the path says.
    EXPECT_TRUE(touch(at("record.txt")));
    EXPECT_FALSE(touch(at("folder-link/e.txt")));
    EXPECT_FALSE(touch(at("docs/deeper/e.txt")));
    EXPECT_FALSE(fs::exists(m_outside / "e.txt"));
    ASSERT_EQ(XoSMakeFolder(at("more"), 0777), 0);
    ASSERT_EQ(XoSMakeFolder(at("more/inner"), 0777), 0);
    EXPECT_TRUE(touch(at("record.txt")));
    EXPECT_TRUE(touch(at("more/inner/f.txt")));
    EXPECT_TRUE(fs::exists(at("more/inner/f.txt")));

    // Off the confined folder's line, links are followed as usual.
    fs::create_directory_symlink(m_outside, m_base / "elsewhere");
    file = XoSOpenForWriting((m_base / "elsewhere" / "new.txt").string(), O_WRONLY | O_CREAT, 0666);
    EXPECT_GE(file, 0);
    close(file);
    EXPECT_TRUE(fs::exists(m_outside / "new.txt"));
    EXPECT_FALSE(XoSIsConfined((m_base / "elsewhere" / "new.txt").string()));
    EXPECT_TRUE(XoSIsConfined(at("a/b")));
    EXPECT_FALSE(XoSConfineWrites("relative/folder"));
    EXPECT_FALSE(XoSConfineWrites((m_base / ".." / "x").string()));
}

} // namespace

// A whole-file write leaves the one file with its bytes and mode, new or replacing, inside and
// outside a confined folder, and nothing beside it (no temporary); a missing folder fails.
TEST_F(ConfinedWrites, WholeFileWritesLeaveOnlyTheFile) {
    ASSERT_EQ(XoSMakeFolder(at(""), 0777), 0);
    for (const std::string& path : {at("entry.desktop"), (m_outside / "entry.desktop").string()}) {
        SCOPED_TRACE(path);
        std::string folder = fs::path(path).parent_path().string();
        auto count = [&] { return std::distance(fs::directory_iterator(folder), fs::directory_iterator()); };
        auto before = count();
        ASSERT_EQ(XoSWriteWholeFile(path, "first\n", 6, 0644), 0);
        EXPECT_EQ(Read(path), "first\n");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);
        ASSERT_EQ(XoSWriteWholeFile(path, "second, longer\n", 15, 0600), 0);
        EXPECT_EQ(Read(path), "second, longer\n");
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_LT(XoSWriteWholeFile(at("missing/entry.desktop"), "x", 1, 0644), 0);
    EXPECT_EQ(errno, ENOENT);
    // A link planted at the name is replaced, never written through.
    fs::create_symlink(m_outside / "victim.txt", at("planted.desktop"));
    ASSERT_EQ(XoSWriteWholeFile(at("planted.desktop"), "mine\n", 5, 0644), 0);
    EXPECT_FALSE(fs::is_symlink(at("planted.desktop")));
    EXPECT_EQ(Read(m_outside / "victim.txt"), "keep me");
}

// An unnamed file is nowhere to be seen until its commit names it, whole, with the mode a new
// file gets (a file it replaces keeps its own); a link at the name is replaced, one on the way
// refuses; closed without a commit, it leaves nothing. A folder walked for it stays its folder
// while other calls forget the walked folders and take new descriptors.
TEST_F(ConfinedWrites, UnnamedFilesAppearWholeUnderTheirNameOnly) {
    ASSERT_EQ(XoSMakeFolder(at(""), 0777), 0);
    ASSERT_EQ(XoSMakeFolder(at("docs"), 0777), 0);
    const mode_t mask = umask(0);
    umask(mask);
    auto entries = [](const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    // Opens, writes the text and commits: whether the file was named.
    auto committed = [](const std::string& path, const std::string& text) {
        XoSUnnamedFile file;
        int descriptor = file.open(path);
        if (descriptor < 0) return false;
        bool named = write(descriptor, text.data(), text.size()) == ssize_t(text.size()) && file.commit();
        close(descriptor);
        return named;
    };
    for (const fs::path& folder : {fs::path(at("docs")), m_outside}) {
        SCOPED_TRACE(folder.string());
        std::string path = (folder / "new.txt").string();
        auto before = entries(folder);
        {
            XoSUnnamedFile file;
            int descriptor = file.open(path);
            ASSERT_GE(descriptor, 0);
            ASSERT_EQ(write(descriptor, "whole\n", 6), 6);
            EXPECT_EQ(entries(folder), before);
            EXPECT_TRUE(file.commit());
            close(descriptor);
            EXPECT_EQ(Read(path), "whole\n");
        }
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
        // The mask at the time of writing decides.
        umask(027);
        bool masked = committed((folder / "masked.txt").string(), "masked\n");
        umask(mask);
        ASSERT_TRUE(masked);
        ASSERT_EQ(stat((folder / "masked.txt").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        fs::remove(folder / "masked.txt");
        // Over an existing file: its mode kept, nothing left beside it.
        ASSERT_EQ(chmod(path.c_str(), 0600), 0);
        ASSERT_TRUE(committed(path, "second\n"));
        EXPECT_EQ(Read(path), "second\n");
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(entries(folder), before + 1);
        // Given up: nothing appears.
        {
            XoSUnnamedFile file;
            int descriptor = file.open((folder / "dropped.txt").string());
            ASSERT_GE(descriptor, 0);
            close(descriptor);
        }
        EXPECT_EQ(entries(folder), before + 1);
    }

    fs::create_symlink(m_outside / "victim.txt", at("docs/planted.txt"));
    fs::create_directory_symlink(m_outside, at("folder-link"));
    ASSERT_TRUE(committed(at("docs/planted.txt"), "mine\n"));
    EXPECT_FALSE(fs::is_symlink(at("docs/planted.txt")));
    EXPECT_EQ(Read(at("docs/planted.txt")), "mine\n");
    {
        XoSUnnamedFile file;
        EXPECT_LT(file.open(at("folder-link/through.txt")), 0);
        EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
    }
    EXPECT_EQ(Read(m_outside / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists(m_outside / "through.txt"));

    // The walked folders forgotten (a folder removed) and their descriptor numbers taken again
    // while a file waits for its commit: it still lands in its own folder.
    ASSERT_EQ(XoSMakeFolder(at("empty"), 0777), 0);
    {
        XoSUnnamedFile file;
        int descriptor = file.open(at("docs/late.txt"));
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(write(descriptor, "late\n", 5), 5);
        ASSERT_EQ(XoSRemoveFolder(at("empty")), 0);
        int taken[4];
        for (int& other : taken)
            other = open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(file.commit());
        for (int other : taken)
            close(other);
        close(descriptor);
    }
    EXPECT_EQ(Read(at("docs/late.txt")), "late\n");
    EXPECT_FALSE(fs::exists(m_root / "late.txt"));
}

// A child forked from the process names its unnamed files among its own descriptors, not among
// its parent's. It runs in a test program of its own (the test after it), where no watchdog runs:
// there the fork copies the process's only thread, and no lock another thread held stays held in
// the child.
TEST_F(ConfinedWrites, DISABLED_AForkedChildNamesItsOwnUnnamedFiles) {
    ASSERT_EQ(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()), 1)
        << "the process has other threads: a fork is not safe here";
    ASSERT_EQ(XoSMakeFolder(at(""), 0777), 0);
    for (const std::string& path : {at("parent.txt"), (m_outside / "parent.txt").string()}) {
        XoSUnnamedFile file;
        int descriptor = file.open(path);
        ASSERT_GE(descriptor, 0);
        ASSERT_TRUE(file.commit());
        close(descriptor);
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The parent has nothing open at the number the child's file takes: a name given
        // through the parent's descriptors would fail.
        XoSUnnamedFile file;
        int descriptor = file.open(at("child.txt"));
        bool named = descriptor >= 0 && write(descriptor, "child\n", 6) == 6 && file.commit();
        _exit(named ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(at("child.txt")), "child\n");
    TearDown();
    XoTestChildEnds();
}

TEST(ConfinedWritesFork, AForkedChildNamesItsOwnUnnamedFiles) {
    EXPECT_EQ(
        XoTestWaitChild(XoTestStartChild("ConfinedWrites.DISABLED_AForkedChildNamesItsOwnUnnamedFiles"), 120),
        kXoTestChildPassed);
}
