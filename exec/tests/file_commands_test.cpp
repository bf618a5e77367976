// File and folder commands over a temporary folder of each test's own, which is also the
// working (default) folder while the test runs: creating, deleting and renaming with their
// result texts, the existence tests, the listings and the default folder.
#include "exec/file_commands.h"
#include "exec/library_files.h"

#include "foundation/io/system_process.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The system layer starts after the foundation and stops before it, as in the engine.
class SystemLayerEnvironment : public testing::Environment {
  public:
    // A fatal failure here keeps the tests from running without the system layer.
    void SetUp() override { ASSERT_TRUE(XoSInitialize()); }
    void TearDown() override { XoSFinalize(); }
};
// The variable exists for its initialiser, which registers the environment before main starts the
// tests. The framework takes ownership of the object, so nothing here deletes it.
testing::Environment* const kSystemLayer = testing::AddGlobalTestEnvironment(new SystemLayerEnvironment);

// The tests use relative paths throughout. They work because the set-up makes the new folder the
// working folder, and that also gives each test a place without leftovers from another.
class FileCommandsTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        // Remembered before the working folder changes, so that the tear-down can go back.
        m_previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "tarvish-files-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so it needs a writable string,
        // and pattern holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::current_path(m_folder);
    }
    void TearDown() override {
        // Leaves the folder before deleting it, so the process is never left in a working folder
        // that no longer exists.
        fs::current_path(m_previous);
        std::error_code ignored;
        // With an error code passed in, a failed removal doesn't throw out of the tear-down.
        fs::remove_all(m_folder, ignored);
        ScriptErrorsFixture::TearDown();
    }

    // Replaces any earlier contents. The stream closes when the function returns, so the bytes are
    // in the file before a command runs.
    static void Write(const std::string& path, const std::string& contents) {
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }
    // A file that can't be opened reads as an empty text, so the caller checks separately that the
    // file is there.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Casts the result without converting it, so it may be used only while the result is a string,
    // as it is after these commands.
    static std::string Result() { return Utf8(static_cast<XoStringRef>(XoResultFetchValue())); }
    // Runs a command after leaving a stale result, so that a success must empty it.
    std::string Run(const std::function<void(XoExecContext&)>& command) {
        context.status = kXoExecStatusNormal;
        context.setResultCString("stale");
        command(context);
        // A command that can't do its work says so in the result and raises no execution error, so
        // this holds for the refused cases as well.
        EXPECT_FALSE(context.hasError()) << ExecErrors();
        return Result();
    }

    XoExecContext context;
    fs::path m_folder;
    fs::path m_previous;
};

using Command = std::function<void(XoExecContext&)>;

// The closure keeps the bare pointer, which is fine for the string literals passed in. The
// engine's string is made when the command runs, not when the table is built.
Command CreateFolder(const char* path) {
    return [path](XoExecContext& context) { XoFilesExecCreateFolder(context, MakeNativeString(path).get()); };
}
Command Delete(const char* path) {
    return [path](XoExecContext& context) { XoFilesExecDeleteFile(context, MakeNativeString(path).get()); };
}
// Both temporary strings last until the call has returned.
Command Rename(const char* from, const char* to) {
    return [from, to](XoExecContext& context) {
        XoFilesExecRename(context, MakeNativeString(from).get(), MakeNativeString(to).get());
    };
}

// Each row checks the result text and the disk together, because a refusal must also leave things
// as they were: renaming into a missing folder reports the failure and file.txt still holds "one".
TEST_F(FileCommandsTest, CommandsChangeTheDiskOrSayWhyNotInTheResult) {
    struct Case {
        const char* name;
        Command command;
        const char* result;
        std::vector<std::string> present; // each path, with "=text" for a file's contents
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"create a folder", CreateFolder("new"), "", {"new/"}, {}},
        {"create an existing folder", CreateFolder("folder"), "can't create that directory", {"folder/"}, {}},
        {"create inside a missing folder",
         CreateFolder("missing/new"),
         "can't create that directory",
         {},
         {"missing"}},
        {"create a path the engine refuses",
         CreateFolder("bad\\name"),
         "can't create that directory",
         {},
         {"bad\\name"}},
        {"delete a file", Delete("file.txt"), "", {}, {"file.txt"}},
        {"delete a folder through delete file", Delete("folder"), "", {}, {"folder"}},
        {"delete a folder named with a final slash", Delete("folder/"), "", {}, {"folder"}},
        {"delete a folder that is not empty",
         Delete("full"),
         "can't delete that file",
         {"full/inside.txt=in"},
         {}},
        {"delete a missing file", Delete("none.txt"), "can't delete that file", {}, {}},
        {"delete the empty path", Delete(""), "can't delete that file", {"file.txt=one"}, {}},
        {"delete a link to a folder removes the link only",
         Delete("link"),
         "",
         {"full/inside.txt=in"},
         {"link"}},
        {"rename a file", Rename("file.txt", "moved.txt"), "", {"moved.txt=one"}, {"file.txt"}},
        {"rename a folder", Rename("full", "renamed"), "", {"renamed/inside.txt=in"}, {"full"}},
        {"rename into another folder",
         Rename("file.txt", "folder/file.txt"),
         "",
         {"folder/file.txt=one"},
         {"file.txt"}},
        {"rename a missing file", Rename("none.txt", "new.txt"), "can't rename file", {}, {"new.txt"}},
        {"rename into a missing folder",
         Rename("file.txt", "none/file.txt"),
         "can't rename file",
         {"file.txt=one"},
         {}},
        // Renaming never overwrites: both files keep their contents.
        {"rename onto an existing file",
         Rename("file.txt", "other.txt"),
         "can't rename file",
         {"file.txt=one", "other.txt=two"},
         {}},
        {"rename from the empty path", Rename("", "other.txt"), "can't rename file", {"other.txt=two"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder but keeps the folder itself, which is the working folder. Each row
        // then starts from the same tree, whatever the row before it did.
        for (const auto& entry : fs::directory_iterator(m_folder))
            fs::remove_all(entry.path());
        Write("file.txt", "one");
        Write("other.txt", "two");
        fs::create_directory("folder");
        fs::create_directory("full");
        Write("full/inside.txt", "in");
        // A link to a folder that isn't empty: deleting "link" succeeds where deleting "full" is
        // refused, and inside.txt must survive it.
        fs::create_directory_symlink("full", "link");

        EXPECT_EQ(Run(c.command), c.result);
        for (const std::string& entry : c.present) {
            // For "full/inside.txt=in" the path is the part before the sign and the contents are
            // "in". A folder such as "new/" has no sign, and substr then takes the whole entry. An
            // entry for a file must carry the sign, or the whole entry would be taken as its
            // contents.
            size_t equals = entry.find('=');
            std::string path = entry.substr(0, equals);
            if (path.back() == '/') {
                EXPECT_TRUE(fs::is_directory(path)) << path;
            } else {
                EXPECT_TRUE(fs::is_regular_file(path)) << path;
                EXPECT_EQ(Read(path), entry.substr(equals + 1)) << path;
            }
        }
        // symlink_status looks at the link and doesn't follow it. A plain existence test would
        // call a link absent once its target was gone.
        for (const std::string& path : c.absent)
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    }
}

TEST_F(FileCommandsTest, ThereIsAFileOrFolderTellsTheKindsApart) {
    Write("file.txt", "x");
    fs::create_directory("folder");
    fs::create_directory_symlink("folder", "folder-link");
    fs::create_symlink("file.txt", "file-link");
    // The target doesn't exist, which makes this a link that leads nowhere.
    fs::create_symlink("nowhere", "dangling");
    struct Case {
        const char* path;
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"file.txt", true, false},
        {"folder", false, true},
        {"folder/", false, true},
        {"./folder", false, true},
        {"", false, false},
        {"missing", false, false},
        {"folder-link", false, true},
        {"file-link", true, false},
        {"bad\\path", false, false},
        {"folder/missing", false, false},
        // A link that leads nowhere is still there as a file: it is listed and can be deleted.
        {"dangling", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto path = MakeNativeString(c.path);
        // All four answers start out wrong, so one that is never written can't pass by chance.
        bool file = !c.file, no_file = c.file, folder = !c.folder, no_folder = c.folder;
        XoFilesEvalThereIsAFile(context, path.get(), file);
        XoFilesEvalThereIsNotAFile(context, path.get(), no_file);
        XoFilesEvalThereIsAFolder(context, path.get(), folder);
        XoFilesEvalThereIsNotAFolder(context, path.get(), no_folder);
        EXPECT_FALSE(context.hasError());
        // Paths that are missing or refused are plain "no" answers, and a foundation error met on
        // the way must not stay pending for the next operation.
        EXPECT_FALSE(XoErrorIsPending());
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(no_file, !c.file);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(no_folder, !c.folder);
    }
}

// The listing as text ("<none>" when the operation handed nothing back).
std::string List(XoExecContext& context, const char* folder, bool files, bool detailed = false,
                 bool utf8 = false) {
    XoStringRef listing = nullptr;
    // The named variable keeps the string alive through the call. A null folder is passed on as
    // null and an empty one as an empty string, so that both ways to ask for the default folder
    // are tested.
    auto path = MakeNativeString(folder != nullptr ? folder : "");
    XoFilesEvalFilesOrFolders(context, folder != nullptr ? path.get() : nullptr, files, detailed, utf8,
                              listing);
    // Releases the listing once its text has been copied.
    XoAutoRef<XoString> owned(listing);
    return listing == nullptr ? "<none>" : Utf8(listing);
}

// Names are joined by line feeds with none after the last. A folder listing starts with "..", so a
// folder without subfolders gives ".." while a missing one gives an empty text. Links are listed
// by what they lead to: sub-link is among the folders, and the dangling one counts as a file.
TEST_F(FileCommandsTest, ListingsHoldOneSortedNameALine) {
    Write("b.txt", "bb");
    Write("a b.txt", "a");
    fs::create_directory("sub");
    fs::create_directory("other");
    Write("sub/inner.txt", "i");
    fs::create_directory_symlink("sub", "sub-link");
    fs::create_symlink("nowhere", "dangling");
    struct Case {
        const char* folder;
        bool files;
        const char* listing;
    };
    const Case cases[] = {
        {nullptr, true, "a b.txt\nb.txt\ndangling"},
        {"", true, "a b.txt\nb.txt\ndangling"},
        {nullptr, false, "..\nother\nsub\nsub-link"},
        {"sub", true, "inner.txt"},
        {"sub/", true, "inner.txt"},
        {"sub", false, ".."},
        {"other", true, ""},
        {"other", false, ".."},
        {"missing", true, ""},
        {"missing", false, ""},
        {"b.txt", false, ""},
        {"bad\\path", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder != nullptr ? c.folder : "<default>");
        EXPECT_EQ(List(context, c.folder, c.files), c.listing);
        EXPECT_FALSE(context.hasError());
        // A folder that can't be listed gives an empty text and leaves no error behind.
        EXPECT_FALSE(XoErrorIsPending());
    }
    // The property forms list the default folder.
    XoStringRef files = nullptr, folders = nullptr;
    XoPropertyEvalFiles(context, files);
    XoPropertyEvalFolders(context, folders);
    XoAutoRef<XoString> owned_files(files), owned_folders(folders);
    EXPECT_EQ(Utf8(files), "a b.txt\nb.txt\ndangling");
    EXPECT_EQ(Utf8(folders), "..\nother\nsub\nsub-link");
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    // getline reports no empty field after a final comma. The added comma keeps it: "a,b," becomes
    // "a,b,," and gives three fields. The detailed lines need this, as their eleventh field is
    // empty.
    std::istringstream in(line + ",");
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

TEST_F(FileCommandsTest, DetailedListingsEncodeTheNameAndGiveSizeTimesAndPermissions) {
    Write("a b.txt", "12345");
    Write("\xC3\xA9t\xC3\xA9.txt", "e");
    fs::create_directory("sub");
    // Write permission is taken from everyone so that the row shows 555. The other file stays
    // writable and shows 777.
    ASSERT_EQ(chmod("a b.txt", 0444), 0);
    // The access time comes first in this structure and the modification time second. The listing
    // has them the other way round, in fields 4 and 5.
    utimbuf times{1000000000, 1200000000};
    ASSERT_EQ(utime("a b.txt", &times), 0);

    std::istringstream lines(List(context, nullptr, true, true));
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line))
        rows.push_back(line);
    // Stops here if a row is missing, as the lines below index both rows. The folder "sub" must
    // not be among them.
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> plain = Fields(rows[0]);
    ASSERT_EQ(plain.size(), 11u) << rows[0];
    EXPECT_EQ(plain[0], "a+b.txt");
    EXPECT_EQ(plain[1], "5");
    EXPECT_EQ(plain[2], "");
    EXPECT_EQ(plain[4], "1200000000");
    EXPECT_EQ(plain[5], "1000000000");
    for (size_t i : {6, 10})
        EXPECT_EQ(plain[i], "") << i;
    // The owner's and the group's numeric ids.
    EXPECT_EQ(plain[7], std::to_string(geteuid()));
    EXPECT_EQ(plain[8], std::to_string(getegid()));
    // The read-only attribute is all a listing tells of the permissions: 555 or 777.
    EXPECT_EQ(plain[9], "555");
    EXPECT_EQ(Fields(rows[1])[9], "777");
    // The name with accents: native bytes, or its UTF-8 form when asked.
    EXPECT_EQ(Fields(rows[1])[0], "%E9t%E9.txt");
    // Each accented letter is one byte in the native form, %E9, and two in UTF-8, %C3%A9. The text
    // after the first line feed is the second row.
    std::string utf8 = List(context, nullptr, true, true, true);
    EXPECT_EQ(Fields(utf8.substr(utf8.find('\n') + 1))[0], "%C3%A9t%C3%A9.txt");

    std::string folders = List(context, nullptr, false, true);
    // The parent entry stands alone without details, so the eleven fields are expected from the
    // next row on.
    ASSERT_EQ(folders.substr(0, 3), "..\n");
    std::vector<std::string> sub = Fields(folders.substr(3));
    ASSERT_EQ(sub.size(), 11u);
    EXPECT_EQ(sub[0], "sub");
    EXPECT_EQ(sub[1], "0");
}

TEST_F(FileCommandsTest, TheDefaultFolderIsTheWorkingFolder) {
    fs::create_directory("sub");
    XoAutoRef<XoString> folder;
    XoFilesGetDefaultFolder(context, nullptr, folder.out());
    ASSERT_FALSE(context.hasError());
    // Compared with the canonical path because the temporary folder may itself be reached through
    // a link, while the working folder is reported with links resolved.
    EXPECT_EQ(fs::path(Utf8(folder.get())), fs::canonical(m_folder));

    struct Case {
        const char* folder;
        const char* result;
        const char* now_in; // relative to the test's folder
    };
    // The order of the rows matters, since each starts where the one before it ended: "sub" goes
    // down, ".." comes back, and the refused folders after that must leave the working folder
    // where it is.
    const Case cases[] = {
        {"sub", "", "sub"},
        {"..", "", "."},
        {"missing", "can't open directory", "."},
        {"", "can't open directory", "."},
        {"bad\\path", "can't open directory", "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Run([&](XoExecContext& running) {
                      XoFilesSetDefaultFolder(running, nullptr, MakeNativeString(c.folder).get());
                  }),
                  c.result);
        // Starts from the test's own folder, not the current one, so the check doesn't depend on
        // where the command went.
        EXPECT_EQ(fs::current_path(), fs::canonical(m_folder / c.now_in));
        XoFilesGetDefaultFolder(context, nullptr, folder.out());
        EXPECT_EQ(fs::path(Utf8(folder.get())), fs::current_path());
    }
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(FileCommandsTest, RunningOutOfMemoryFailsCleanly) {
    Write("a.txt", "a");
    fs::create_directory("sub");
    // Lets one more allocation succeed on each pass, so the failure moves through the whole
    // listing until one is completed.
    for (long n = 0; n < 400; n++) {
        context.status = kXoExecStatusNormal;
        XoStringRef listing = nullptr;
        XoMemoryFailAfter(n);
        XoFilesEvalFilesOrFolders(context, nullptr, true, true, false, listing);
        XoMemoryFailAfter(-1);
        // Drops the foundation error that the failed allocation left, so the next pass starts
        // without it.
        XoErrorReset();
        XoAutoRef<XoString> owned(listing);
        if (context.hasError()) {
            // Out of memory, the operation must hand back nothing and not a shortened listing that
            // could be taken for the full one.
            EXPECT_EQ(listing, nullptr);
            continue;
        }
        EXPECT_EQ(Utf8(listing).substr(0, 6), "a.txt,");
        break;
    }
    // Made before any failure is set up, so that the counted allocations belong to the command
    // alone.
    auto victim = MakeNativeString("victim.txt");
    for (long n = 0; n < 400; n++) {
        // Written again on each pass, since a command that failed late may already have deleted
        // the file.
        Write("victim.txt", "v");
        context.status = kXoExecStatusNormal;
        XoMemoryFailAfter(n);
        XoFilesExecDeleteFile(context, victim.get());
        XoMemoryFailAfter(-1);
        XoErrorReset();
        if (context.hasError()) continue;
        // Success has to mean that the file is gone and the result is empty. After a failure the
        // state of the file is left open.
        EXPECT_FALSE(fs::exists("victim.txt"));
        EXPECT_EQ(Result(), "");
        return;
    }
    // Reached when no pass deleted the file without an error, however many allocations were
    // allowed.
    ADD_FAILURE() << "never succeeded";
}
#endif

} // namespace
