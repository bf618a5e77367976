// Confined writes: inside a confined folder no write follows a link planted below its anchor
// (at the last name or at a folder on the way), folders are made 0755, and the anchor holds
// when this process removes and remakes the levels below it; outside, links are followed.
#include "platform/win32api/confined_writes.h"
#include "runtime/tests/isolated_machine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

class ConfinedWrites : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        fs::path here = fs::current_path();
        m_base = here / "base";
        m_outside = here / "outside";
        fs::create_directories(m_base);
        fs::create_directories(m_outside);
        Write(m_outside / "victim.txt", "keep me");
        ASSERT_TRUE(XoWin32ConfineWrites((m_base / "product").string()));
    }
    void TearDown() override {
        XoWin32EndConfinedWrites();
        IsolatedMachine::TearDown();
    }
    std::string at(const char* relative) const { return (m_base / "product" / relative).string(); }

    fs::path m_base;
    fs::path m_outside;
};

TEST_F(ConfinedWrites, NoWriteFollowsALinkBelowTheAnchor) {
    ASSERT_EQ(XoWin32MakeFolder(at(""), 0777), 0);
    ASSERT_EQ(XoWin32MakeFolder(at("sub"), 0777), 0);
    struct stat info {};
    ASSERT_EQ(stat(at("sub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755 & ~unsigned(umask(umask(0))));
    fs::create_symlink(m_outside / "victim.txt", at("file-link"));
    fs::create_directory_symlink(m_outside, at("folder-link"));
    fs::create_symlink(m_outside / "made.txt", at("dangling"));

    // The last name: open, mode change, a new file beside it.
    EXPECT_LT(XoWin32OpenForWriting(at("file-link"), O_WRONLY | O_TRUNC, 0666), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_LT(XoWin32OpenForWriting(at("dangling"), O_WRONLY | O_CREAT, 0666), 0);
    EXPECT_LT(XoWin32ChangeMode(at("file-link"), 0600), 0);
    // A folder on the way: every call refuses.
    std::string through = at("folder-link/victim.txt");
    EXPECT_LT(XoWin32OpenForWriting(through, O_WRONLY | O_TRUNC, 0666), 0);
    EXPECT_LT(XoWin32OpenForWriting(at("folder-link/new.txt"), O_WRONLY | O_CREAT, 0666), 0);
    EXPECT_LT(XoWin32MakeFolder(at("folder-link/made"), 0777), 0);
    EXPECT_LT(XoWin32RemoveFile(through), 0);
    EXPECT_LT(XoWin32RenamePath(through, at("stolen.txt"), false), 0);
    EXPECT_LT(XoWin32RenamePath(at("sub"), at("folder-link/sub"), false), 0);
    std::string unique = at("folder-link/.tmpXXXXXX");
    EXPECT_LT(XoWin32CreateUniqueFile(unique), 0);
    EXPECT_EQ(Read(m_outside / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::exists(m_outside / "made.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_outside), fs::directory_iterator()), 1);

    // A link itself may be removed or replaced by a rename: neither touches what it names.
    int file = XoWin32OpenForWriting(at("new.txt"), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(file, 0);
    close(file);
    EXPECT_EQ(XoWin32RenamePath(at("new.txt"), at("file-link"), true), 0);
    EXPECT_FALSE(fs::is_symlink(at("file-link")));
    EXPECT_EQ(XoWin32RemoveFile(at("dangling")), 0);
    EXPECT_EQ(Read(m_outside / "victim.txt"), "keep me");
}

TEST_F(ConfinedWrites, TheAnchorHoldsWhenItsLevelsAreRemadeAndOutsideLinksAreFollowed) {
    // The confined folder existed: this process removes it and makes it again.
    ASSERT_EQ(XoWin32MakeFolder(at(""), 0777), 0);
    XoWin32EndConfinedWrites();
    ASSERT_TRUE(XoWin32ConfineWrites(at("")));
    ASSERT_EQ(XoWin32RemoveFolder(at("")), 0);
    ASSERT_EQ(XoWin32MakeFolder(at(""), 0777), 0);
    fs::create_directory_symlink(m_outside, at("folder-link"));
    EXPECT_LT(XoWin32OpenForWriting(at("folder-link/new.txt"), O_WRONLY | O_CREAT, 0666), 0);
    int file = XoWin32OpenForWriting(at("record.txt"), O_WRONLY | O_CREAT, 0666);
    EXPECT_GE(file, 0);
    close(file);

    // Off the confined folder's line, links are followed as usual.
    fs::create_directory_symlink(m_outside, m_base / "elsewhere");
    file = XoWin32OpenForWriting((m_base / "elsewhere" / "new.txt").string(), O_WRONLY | O_CREAT, 0666);
    EXPECT_GE(file, 0);
    close(file);
    EXPECT_TRUE(fs::exists(m_outside / "new.txt"));
    EXPECT_FALSE(XoWin32IsConfined((m_base / "elsewhere" / "new.txt").string()));
    EXPECT_TRUE(XoWin32IsConfined(at("a/b")));
    EXPECT_FALSE(XoWin32ConfineWrites("relative/folder"));
    EXPECT_FALSE(XoWin32ConfineWrites((m_base / ".." / "x").string()));
}

} // namespace
