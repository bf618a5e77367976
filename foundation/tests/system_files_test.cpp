// The system layer's files, folders and standard streams: the engine's path rules, each
// operation's error for a missing file, folders, links, file streams, replacing a file on
// another filesystem, and the standard streams outliving the layer.
#include "foundation/io/confined_writes.h"
#include "foundation/io/system_errors.h"
#include "foundation/io/system_files.h"
#include "foundation/io/system_process.h"
#include "foundation/values/proper_list.h"

#include "foundation/tests/io_test_support.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The system layer starts after the foundation and stops before it, as in the engine.
class SystemLayerEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(XoSInitialize()); }
    void TearDown() override { XoSFinalize(); }
};
// The initializer registers the environment before main runs the tests. GoogleTest owns the object
// from then on and deletes it, so nothing here may free it. Environments are set up in the order
// of registration and torn down in reverse.
testing::Environment* const kSystemLayer = testing::AddGlobalTestEnvironment(new SystemLayerEnvironment);

// The host's bytes are passed on unconverted, which suits ASCII names. A name outside ASCII needs
// its native form instead, as in the listing test below, where the host's two UTF-8 bytes for é
// are the single engine byte E9.
XoAutoRef<XoString> Path(const fs::path& path) {
    return MakeString(path.string());
}

// Replaces whatever the file held. The temporary stream is destroyed at the end of the statement,
// so the text is flushed and the file closed before the caller goes on.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, so a comparison with non-empty text also
// proves that the file exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pending file error, checked for its type, path, engine error number and host text.
void ExpectFileError(const std::string& message, const std::string& path, uint32_t code, int error_number) {
    // Catching takes the error out of the pending slot, so this has to run right after the failing
    // operation and before another one. The assertions leave only this helper; the calling test
    // carries on after a failure.
    XoAutoRef<XoError> error = CatchError();
    ASSERT_TRUE(error) << message;
    EXPECT_EQ(XoErrorGetType(error.get()), kXoSFileIOErrorTypeInfo);
    EXPECT_EQ(TextOf(XoErrorGetMessage(error.get())), message);
    EXPECT_EQ(TextOf(static_cast<XoStringRef>(InfoOf(error.get(), "path"))), path) << message;
    XoValueRef number = InfoOf(error.get(), "error_code");
    ASSERT_NE(number, nullptr) << message;
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(number)), int32_t(code)) << message;
    // An error number of 0 marks a failure that no host call reported. There is then no host text
    // to compare, and the description is left unchecked.
    if (error_number != 0) {
        XoValueRef description = InfoOf(error.get(), "description");
        ASSERT_NE(description, nullptr) << message;
        EXPECT_EQ(TextOf(static_cast<XoStringRef>(description)), std::strerror(error_number)) << message;
    }
}

// --- paths -----------------------------------------------------------------------------------

TEST(SystemPaths, TheEnginesRulesDecideWhatIsValid) {
    struct Case {
        const char* path;
        bool valid;
    };
    // The reserved names match without regard to case and only against the last level, so "Prn"
    // fails while "a/CON/b" passes. What counts is the part before the first dot: "x/COM9.tar.gz"
    // is refused as COM9, "x/.con" has nothing before its dot, and "confile.txt" merely starts
    // like a reserved name. The last level of "//server/share/CON" is accepted, and COM0 is not
    // reserved.
    const Case cases[] = {
        {"a/b.txt", true},   {"a\\b.txt", false},      {"a\tb", false},
        {"", false},         {"/dev/con.txt", false},  {"AUX", false},
        {"lpt1.log", false}, {"confile.txt", true},    {"//server/share/CON", true},
        {"com0", true},      {"x/COM9.tar.gz", false}, {"nul.", false},
        {"x/.con", true},    {"a/CON/b", true},        {"Prn", false},
        {"a/\x7f", true},    {"caf\xe9", true},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> native;
        bool valid = XoSFilePathToNative(MakeString(c.path).get(), native.out());
        EXPECT_EQ(valid, c.valid) << c.path;
        // The error is taken out whichever way the row went, so none is left pending for the next
        // row.
        XoAutoRef<XoError> error = CatchError();
        if (valid) {
            // Conversion to the host's form leaves an accepted path's text unchanged.
            EXPECT_EQ(TextOf(native.get()), c.path);
            continue;
        }
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(XoErrorGetType(error.get()), kXoSFileInvalidPathErrorTypeInfo);
        EXPECT_EQ(TextOf(XoErrorGetMessage(error.get())),
                  std::string("No valid native path representation for path '") + c.path + "'");
    }
    // The same rules for a path held in UTF-16 (a unit without a native byte).
    const std::pair<std::u16string, bool> wide[] = {
        {u"\u4E2D/a\\b", false}, {u"\u4E2D\tb", false}, {u"\u4E2D/ok.txt", true}, {u"x/\u4E2D/CON", false}};
    for (const auto& [units, valid] : wide) {
        XoAutoRef<XoString> path, native;
        ASSERT_TRUE(XoStringCreateWithChars(units.data(), uint32_t(units.size()), path.out()));
        // Without this check a row that ended up in native storage would only repeat the table
        // above and leave the UTF-16 branch untested.
        ASSERT_FALSE(XoStringIsNative(path.get()));
        EXPECT_EQ(XoSFilePathToNative(path.get(), native.out()), valid);
        XoAutoRef<XoError> error = CatchError();
        // An error is pending exactly when the conversion returned false.
        EXPECT_EQ(bool(error), !valid);
    }
}

TEST(SystemPaths, AbsolutePathsAndTheNativeToEngineForm) {
    struct Absolute {
        const char* path;
        bool absolute;
        bool error;
    };
    // A false result has two meanings, and only the pending error tells them apart: "x/y" is a
    // valid path that is not absolute, while "c:\x" is no valid path. A drive needs a letter, a
    // colon and a slash to be absolute, so "C:" and "1:/x" are both relative without being errors.
    const Absolute cases[] = {
        {"/x", true, false},   {"C:/x", true, false},  {"z:/", true, false},   {"C:", false, false},
        {"x/y", false, false}, {"c:\\x", false, true}, {"1:/x", false, false},
    };
    for (const Absolute& c : cases) {
        EXPECT_EQ(XoSFilePathIsAbsolute(MakeString(c.path).get()), c.absolute) << c.path;
        EXPECT_EQ(bool(CatchError()), c.error) << c.path;
    }
    struct FromNative {
        std::string native;
        const char* engine;
    };
    // Backslashes become slashes. The third row passes its length of 3 so that the zero byte gets
    // into the string; the conversion then stops at that byte and gives "a".
    const FromNative conversions[] = {
        {"a\\b/c", "a/b/c"},
        {"", ""},
        {std::string("a\0b", 3), "a"},
        {"\\\\server\\share\\nul", "//server/share/nul"},
    };
    for (const FromNative& c : conversions) {
        XoAutoRef<XoString> engine;
        ASSERT_TRUE(XoSFilePathFromNative(MakeString(c.native).get(), engine.out())) << c.engine;
        EXPECT_EQ(TextOf(engine.get()), c.engine);
    }
    // The result has to meet the engine's rules too: "x\AUX.txt" would become a path whose last
    // level is a reserved name, so the conversion is refused.
    XoAutoRef<XoString> refused;
    EXPECT_FALSE(XoSFilePathFromNative(MakeString("x\\AUX.txt").get(), refused.out()));
    EXPECT_EQ(XoErrorGetType(CatchError().get()), kXoSFileInvalidPathErrorTypeInfo);
}

TEST(SystemPaths, ADrivePrefixNamesTheHostsRoot) {
    ScratchFolder scratch;
    WriteFile(scratch.file("f.txt"), "drive");
    XoAutoRef<XoData> contents;
    // The scratch path already starts with a slash, so the prefix makes "C:/..." out of it, and
    // the operation opens the same host file as without the prefix.
    ASSERT_TRUE(XoSFileGetContents(MakeString("C:" + scratch.file("f.txt").string()).get(), contents.out()));
    EXPECT_EQ(BytesOf(contents.get()), BytesOf("drive"));
    XoSFileType type;
    // A bare drive names the root folder here, although the absolute-path test above does not
    // count "C:" as absolute. The letter makes no difference to where the path leads.
    ASSERT_TRUE(XoSFileGetType(MakeString("D:").get(), false, type));
    EXPECT_EQ(type, kXoSFileTypeDirectory);
}

// --- errors of the file operations -----------------------------------------------------------

TEST(SystemFiles, EachOperationReportsAMissingFileInItsOwnWords) {
    ScratchFolder scratch;
    std::string missing = scratch.file("missing").string();
    // The operations that create something get the inner path, whose parent is missing. With the
    // plain missing path they would succeed and create it.
    XoAutoRef<XoString> path = MakeString(missing), inner = MakeString(missing + "/inner");
    XoAutoRef<XoData> data;
    XoAutoRef<XoCustomValue> stream;
    XoAutoRef<XoProperList> entries;
    XoSFileType type;
    struct Case {
        std::function<bool()> operation;
        std::string message;
        std::string path;
    };
    // The wording is part of what is checked: opening and reading attributes put the path in
    // quotes, while deleting, creating and listing do not. Replacing contents fails earlier than
    // the others, while making its temporary file, yet the error still carries the path of the
    // target.
    const Case cases[] = {
        {[&] { return XoSFileGetContents(path.get(), data.out()); },
         "Failed to open file '" + missing + "': No such file or directory", missing},
        {[&] { return XoSFileCreateStream(path.get(), kXoSFileOpenModeRead, stream.out()); },
         "Failed to open file '" + missing + "': No such file or directory", missing},
        {[&] { return XoSFileCreateStream(inner.get(), kXoSFileOpenModeWrite, stream.out()); },
         "Failed to open file '" + missing + "/inner': No such file or directory", missing + "/inner"},
        {[&] { return XoSFileDelete(path.get()); },
         "Failed to delete file " + missing + ": No such file or directory", missing},
        {[&] { return XoSFileDeleteDirectory(path.get()); },
         "Failed to delete directory " + missing + ": No such file or directory", missing},
        {[&] { return XoSFileCreateDirectory(inner.get()); },
         "Failed to create directory " + missing + "/inner: No such file or directory", missing + "/inner"},
        {[&] { return XoSFileGetDirectoryEntries(path.get(), entries.out()); },
         "Failed to get entries of directory " + missing + ": No such file or directory", missing},
        {[&] { return XoSFileGetType(path.get(), true, type); },
         "Failed to get attributes from file '" + missing + "': No such file or directory", missing},
        {[&] { return XoSFileSetContents(inner.get(), kXoEmptyData); },
         "Failed to create temporary file; GetTempFileNameW() failed: No such file or directory",
         missing + "/inner"},
    };
    // All rows share one engine code and one host error, 2 for ENOENT. Each error is consumed
    // before the next operation runs.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.operation()) << c.message;
        ExpectFileError(c.message, c.path, 2, ENOENT);
    }
}

TEST(SystemFiles, FoldersAndFilesAreNotMistakenForEachOther) {
    ScratchFolder scratch;
    std::string folder = scratch.path().string(), file = scratch.file("f.txt").string();
    WriteFile(file, "x");
    XoAutoRef<XoProperList> entries;
    // Listing a file is refused with a message of its own in place of the host's text, hence the 0
    // for the host error.
    EXPECT_FALSE(XoSFileGetDirectoryEntries(MakeString(file).get(), entries.out()));
    ExpectFileError("Failed to get entries of directory " + file + ": " + file + " is not a directory", file,
                    2, 0);
    XoAutoRef<XoData> data;
    // Reading and deleting a folder both give the host's EISDIR, and both reach the engine as code
    // 5.
    EXPECT_FALSE(XoSFileGetContents(MakeString(folder).get(), data.out()));
    ExpectFileError("Failed to open file '" + folder + "': Is a directory", folder, 5, EISDIR);
    EXPECT_FALSE(XoSFileDelete(MakeString(folder).get()));
    ExpectFileError("Failed to delete file " + folder + ": Is a directory", folder, 5, EISDIR);
    // The folder still holds f.txt. Deleting a folder never empties it first, so this fails and
    // the file stays.
    EXPECT_FALSE(XoSFileDeleteDirectory(MakeString(folder).get()));
    ExpectFileError("Failed to delete directory " + folder + ": Directory not empty", folder, 145, ENOTEMPTY);
    EXPECT_FALSE(XoSFileCreateDirectory(MakeString(folder).get()));
    ExpectFileError("Failed to create directory " + folder + ": File exists", folder, 183, EEXIST);
}

TEST(SystemFiles, FoldersAreMadeListedAndRemoved) {
    ScratchFolder scratch;
    std::string folder = (scratch.path() / "sub").string();
    ASSERT_TRUE(XoSFileCreateDirectory(MakeString(folder).get()));
    XoAutoRef<XoProperList> entries;
    ASSERT_TRUE(XoSFileGetDirectoryEntries(MakeString(folder).get(), entries.out()));
    // A new folder lists no entries at all, so the host's "." and ".." are not handed out.
    EXPECT_EQ(XoProperListGetLength(entries.get()), 0u);
    for (const char* name : {"b.txt", "a", "caf\xc3\xa9"})
        WriteFile(fs::path(folder) / name, name);
    // The slash at the end of the path is accepted and does not change the result.
    ASSERT_TRUE(XoSFileGetDirectoryEntries(MakeString(folder + "/").get(), entries.out()));
    std::vector<std::string> names;
    for (uint32_t i = 0; i < XoProperListGetLength(entries.get()); ++i)
        names.push_back(TextOf(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(entries.get(), i))));
    // The host lists a folder in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    // Entries are bare names without the folder in front. The name written with the two UTF-8
    // bytes C3 A9 comes back with the single native byte E9.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b.txt", "caf\xe9"}));
    // Engine paths are text: the host's UTF-8 name is the engine's "café".
    for (const char* name : {"b.txt", "a", "caf\xe9"})
        ASSERT_TRUE(XoSFileDelete(MakeString(folder + "/" + name).get()));
    // This succeeds only because the files went first: a folder with entries in it is refused.
    ASSERT_TRUE(XoSFileDeleteDirectory(MakeString(folder).get()));
    EXPECT_FALSE(fs::exists(folder));
}

TEST(SystemFiles, LinksAreReportedOrFollowed) {
    ScratchFolder scratch;
    fs::create_directory(scratch.file("folder"));
    WriteFile(scratch.file("file"), "x");
    fs::create_directory_symlink(scratch.file("folder"), scratch.file("to-folder"));
    fs::create_symlink(scratch.file("file"), scratch.file("to-file"));
    // The target is never created, so the link leads nowhere.
    fs::create_symlink(scratch.file("nowhere"), scratch.file("dangling"));
    struct Case {
        const char* name;
        XoSFileType unfollowed, followed;
    };
    // A dangling link is still an answer when followed: it is reported as a file, where a plain
    // missing path gives an error. A followed type of file therefore does not promise that the
    // file can be opened.
    const Case cases[] = {
        {"folder", kXoSFileTypeDirectory, kXoSFileTypeDirectory},
        {"file", kXoSFileTypeFile, kXoSFileTypeFile},
        {"to-folder", kXoSFileTypeSymbolicLink, kXoSFileTypeDirectory},
        {"to-file", kXoSFileTypeSymbolicLink, kXoSFileTypeFile},
        {"dangling", kXoSFileTypeSymbolicLink, kXoSFileTypeFile},
    };
    for (const Case& c : cases) {
        // The flag decides which end of a link is described: false gives the type of the link
        // itself, true the type of what it points to. For the folder and the file that are no
        // links, both answers agree.
        XoSFileType unfollowed, followed;
        ASSERT_TRUE(XoSFileGetType(Path(scratch.file(c.name)).get(), false, unfollowed)) << c.name;
        ASSERT_TRUE(XoSFileGetType(Path(scratch.file(c.name)).get(), true, followed)) << c.name;
        EXPECT_EQ(unfollowed, c.unfollowed) << c.name;
        EXPECT_EQ(followed, c.followed) << c.name;
        // The probe finds the same, without an error.
        bool found = false;
        XoSFileType probed = kXoSFileTypeFile;
        ASSERT_TRUE(XoSFileFindType(Path(scratch.file(c.name)).get(), true, found, probed)) << c.name;
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(probed, c.followed) << c.name;
        EXPECT_EQ(XoErrorPeek(), nullptr) << c.name;
    }
}

TEST(SystemFiles, AProbeFindsNothingWithoutAnError) {
    ScratchFolder scratch;
    WriteFile(scratch.file("file"), "x");
    // Nothing there, and a level that is a file, are answers; an invalid path is an error.
    for (const char* name : {"missing", "missing/inner", "file/inner"}) {
        // Starts as true, so the check below passes only if the probe itself writes false.
        bool found = true;
        XoSFileType type = kXoSFileTypeFile;
        ASSERT_TRUE(XoSFileFindType(Path(scratch.file(name)).get(), true, found, type)) << name;
        EXPECT_FALSE(found) << name;
        EXPECT_EQ(XoErrorPeek(), nullptr) << name;
    }
    bool found = false;
    XoSFileType type = kXoSFileTypeFile;
    // The return value says whether the question could be answered, and the found flag carries the
    // answer. A caller has to look at the return value first.
    EXPECT_FALSE(XoSFileFindType(MakeString(scratch.file("a\\b").string()).get(), true, found, type));
    EXPECT_NE(XoErrorPeek(), nullptr);
    // Clears the error so that the next test starts with none pending.
    XoErrorReset();
}

TEST(SystemFiles, TheCurrentFolderIsTheHosts) {
    XoAutoRef<XoString> folder;
    ASSERT_TRUE(XoSFileGetCurrentDirectory(folder.out()));
    EXPECT_EQ(TextOf(folder.get()), fs::current_path().string());
}

// --- whole files -----------------------------------------------------------------------------

TEST(SystemFiles, ContentsAreReadAndReplacedWhole) {
    ScratchFolder scratch;
    XoAutoRef<XoString> path = Path(scratch.file("whole.bin"));
    // Zero bytes in the data catch code that stops at a terminator, and the CR LF pair catches any
    // translation of line ends. All seven bytes have to come back.
    Bytes bytes = {0, 1, 2, 255, '\r', '\n', 0};
    ASSERT_TRUE(XoSFileSetContents(path.get(), MakeData(bytes).get()));
    EXPECT_EQ(BytesOf(ReadFile(scratch.file("whole.bin"))), bytes);
    // A new file gets what creating one gives under the process's mask.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(fs::status(scratch.file("whole.bin")).permissions(), fs::perms((0666 & ~mask)));
    XoAutoRef<XoData> contents;
    ASSERT_TRUE(XoSFileGetContents(path.get(), contents.out()));
    EXPECT_EQ(BytesOf(contents.get()), bytes);
    // Seven bytes are replaced by none, so the old contents must not show through behind shorter
    // new ones.
    ASSERT_TRUE(XoSFileSetContents(path.get(), kXoEmptyData));
    ASSERT_TRUE(XoSFileGetContents(path.get(), contents.out()));
    EXPECT_EQ(XoDataGetLength(contents.get()), 0u);
    // Nothing but the file is left in its folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

// The temporary file of a replacement must live on the target's own filesystem: a rename
// cannot cross from the system's temporary folder to a tmpfs mount.
TEST(SystemFiles, ReplacingAFileOnAnotherFilesystemKeepsItsPermissions) {
    struct stat temporary, shared;
    // Equal device numbers would mean that both folders are on one filesystem, where a rename
    // always stays inside it and the test would prove nothing.
    if (stat(fs::temp_directory_path().c_str(), &temporary) != 0 || stat("/dev/shm", &shared) != 0 ||
        temporary.st_dev == shared.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP()
            << "no writable filesystem apart from the temporary folder's (/dev/shm) to replace a file on";
    ScratchFolder scratch("/dev/shm");
    ASSERT_TRUE(scratch.made());
    fs::path target = scratch.file("settings.txt");
    WriteFile(target, "old contents");
    // 0640 differs from the 0644 that a new file gets under the common mask of 022, so finding it
    // again shows that the permissions were carried over to the replacement.
    fs::permissions(target, fs::perms(0640));
    ASSERT_TRUE(XoSFileSetContents(Path(target).get(), MakeData(BytesOf("new contents")).get()));
    EXPECT_EQ(ReadFile(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(SystemFiles, AFailedRenameLeavesNoTemporaryFileBehind) {
    ScratchFolder scratch;
    // A folder in the target's place cannot be replaced by a file.
    fs::create_directory(scratch.file("target"));
    fs::create_directory(scratch.file("target") / "keep");
    std::string target = scratch.file("target").string();
    // The new contents go to a temporary file first and only the final rename fails, so there is
    // something to clean up at that point.
    EXPECT_FALSE(XoSFileSetContents(MakeString(target).get(), MakeData(BytesOf("x")).get()));
    XoAutoRef<XoError> error = CatchError();
    ASSERT_TRUE(error);
    std::string message = TextOf(XoErrorGetMessage(error.get()));
    // The temporary name is chosen by the operation, so the test learns it from the error and
    // builds the expected message from it.
    std::string temp_path = TextOf(static_cast<XoStringRef>(InfoOf(error.get(), "temp_path")));
    EXPECT_EQ(message, "Failed to rename file '" + temp_path + "' to '" + target + "': Is a directory");
    // The temporary file sits beside the target, which keeps the rename on one filesystem.
    EXPECT_EQ(fs::path(temp_path).parent_path(), scratch.path());
    EXPECT_FALSE(fs::exists(temp_path));
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

// A pipe (or a device, /dev/null among them) takes replaced contents itself, also through a link:
// a file moved over it would have put a regular file in its place. A socket cannot be opened: the
// open error, and the socket stays.
TEST(SystemFiles, APipeOrALinkToOneTakesReplacedContentsItself) {
    ScratchFolder scratch;
    fs::path pipe = scratch.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, scratch.file("link"));
    // The pipe is open for reading before each write, so the write's open never waits, and what
    // it wrote (well under a pipe's buffer) is read back after it.
    auto written = [&](const std::function<void()>& write) {
        // Without O_NONBLOCK, opening a pipe for reading would wait for a writer that arrives only
        // later on this same thread.
        int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(reader, 0);
        write();
        std::string text;
        char buffer[256];
        // The loop ends at 0 when no writer is left, and also at -1 when the pipe is empty but a
        // writer still has it open, so it cannot hang.
        for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(count));
        close(reader);
        return text;
    };
    for (const char* name : {"pipe", "link"}) {
        EXPECT_EQ(written([&] {
                      EXPECT_TRUE(XoSFileSetContents(Path(scratch.file(name)).get(),
                                                     MakeData(BytesOf("to the pipe")).get()))
                          << CatchMessage();
                  }),
                  "to the pipe")
            << name;
        // The status call follows links and sees the pipe behind both names. The next check looks
        // at the link itself and shows that it was not replaced by a file.
        EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo) << name;
        EXPECT_TRUE(fs::is_symlink(scratch.file("link"))) << name;
    }
    // The lower-level writer keeps the pipe as well. It takes the length separately, 6 for the
    // five letters and the line end, and returns 0 on success.
    EXPECT_EQ(written([&] { EXPECT_EQ(XoSWriteWholeFile(pipe.string(), "whole\n", 6, 0644), 0); }),
              "whole\n");
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);

    fs::path socket_path = scratch.file("socket");
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address holds a fixed array. The length must be strictly smaller so that the terminating
    // zero fits in the copy below.
    ASSERT_LT(socket_path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(XoSFileSetContents(Path(socket_path).get(), MakeData(BytesOf("x")).get()));
    ExpectFileError("Failed to open file '" + socket_path.string() + "': " + std::strerror(ENXIO),
                    socket_path.string(), XoSErrorCodeFromErrno(ENXIO), ENXIO);
    EXPECT_EQ(fs::status(socket_path).type(), fs::file_type::socket);
    close(listener);
    // The pipe, the link and the socket are the only entries, so none of the writes left a
    // temporary file. Closing the listener does not remove the socket's entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 3);
}

// --- file streams ----------------------------------------------------------------------------

using Stream = XoAutoRef<XoCustomValue>;

// The mode is a set of flags joined with |. A failed open is recorded together with the pending
// message, but the test goes on with an empty holder.
Stream OpenStream(const fs::path& path, uint32_t mode) {
    Stream stream;
    EXPECT_TRUE(XoSFileCreateStream(Path(path).get(), mode, stream.out())) << CatchMessage();
    return stream;
}

TEST(SystemFileStreams, ReadsStartWhereTheFileIs) {
    ScratchFolder scratch;
    WriteFile(scratch.file("in.txt"), "abcdef");
    Stream stream = OpenStream(scratch.file("in.txt"), kXoSFileOpenModeRead);
    char buffer[4] = {};
    ASSERT_TRUE(XoStreamRead(stream.get(), buffer, 3)) << CatchMessage();
    EXPECT_EQ(std::string(buffer, 3), "abc");
    uint64_t position = 0;
    ASSERT_TRUE(XoStreamTell(stream.get(), position));
    EXPECT_EQ(position, 3u);
    // Seeking counts from the start of the file: after three bytes were read, position 1 leads
    // back to "bc" and leaves the stream at 3.
    ASSERT_TRUE(XoStreamSeek(stream.get(), 1));
    ASSERT_TRUE(XoStreamRead(stream.get(), buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "bc");
    // More than remains: nothing is handed out and the end-of-file error is raised.
    std::memset(buffer, '-', sizeof buffer);
    // Only "def" remains, three bytes for a request of four. The dashes show that a short read
    // does not hand out the part it could have delivered.
    EXPECT_FALSE(XoStreamRead(stream.get(), buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "----");
    XoAutoRef<XoError> error = CatchError();
    ASSERT_TRUE(error);
    EXPECT_EQ(XoErrorGetType(error.get()), kXoSStreamEndOfFileErrorTypeInfo);
    EXPECT_EQ(TextOf(XoErrorGetMessage(error.get())), "Reached end of file while reading from stream");
    bool finished = false;
    ASSERT_TRUE(XoStreamIsFinished(stream.get(), finished));
    EXPECT_TRUE(finished);
    // The stream was opened for reading only. The rest of the message is left open, so just its
    // beginning is looked for.
    EXPECT_FALSE(XoStreamWrite(stream.get(), "x", 1));
    EXPECT_NE(CatchMessage().find("Failed to write to stream: "), std::string::npos);
}

TEST(SystemFileStreams, ModesDecideCreationTruncationAndAppending) {
    ScratchFolder scratch;
    fs::path file = scratch.file("out.txt");
    {
        // The inner scopes close each stream before the file is read back or opened again.
        Stream stream = OpenStream(file, kXoSFileOpenModeWrite | kXoSFileOpenModeCreateOnly);
        ASSERT_TRUE(XoStreamWrite(stream.get(), "one", 3));
    }
    EXPECT_EQ(ReadFile(file), "one");
    Stream again;
    // Create-only refuses a file that is already there, and "one" stays in it for the append that
    // follows.
    EXPECT_FALSE(XoSFileCreateStream(Path(file).get(), kXoSFileOpenModeWrite | kXoSFileOpenModeCreateOnly,
                                     again.out()));
    ExpectFileError("Failed to open file '" + file.string() + "': File exists", file.string(), 183, EEXIST);
    {
        Stream stream = OpenStream(file, kXoSFileOpenModeWrite | kXoSFileOpenModeAppend);
        ASSERT_TRUE(XoStreamWrite(stream.get(), "+two", 4));
    }
    EXPECT_EQ(ReadFile(file), "one+two");
    {
        // Read and write: reads from where the stream stands, writes at the end.
        Stream stream = OpenStream(file, kXoSFileOpenModeRead | kXoSFileOpenModeWrite);
        char buffer[3];
        ASSERT_TRUE(XoStreamRead(stream.get(), buffer, 3));
        EXPECT_EQ(std::string(buffer, 3), "one");
        // The stream stands at 3 after the read, yet the "!" lands behind the seventh byte.
        // Opening with both flags also keeps the old contents.
        ASSERT_TRUE(XoStreamWrite(stream.get(), "!", 1));
    }
    EXPECT_EQ(ReadFile(file), "one+two!");
    {
        // Write alone empties the file on opening: the eight bytes of "one+two!" give way to
        // three.
        Stream stream = OpenStream(file, kXoSFileOpenModeWrite);
        ASSERT_TRUE(XoStreamWrite(stream.get(), "new", 3));
    }
    EXPECT_EQ(ReadFile(file), "new");
    // Append needs write beside it. This refusal returns false with no error pending, so a caller
    // cannot count on finding a message.
    EXPECT_FALSE(XoSFileCreateStream(Path(file).get(), kXoSFileOpenModeAppend, again.out()));
    EXPECT_FALSE(XoErrorIsPending());
}

// --- standard streams ------------------------------------------------------------------------

TEST(SystemStandardStreams, AreCachedAndSurviveTheLayersShutdown) {
    Stream output, again, error, input;
    ASSERT_TRUE(XoSStreamGetStandardOutput(output.out()));
    ASSERT_TRUE(XoSStreamGetStandardOutput(again.out()));
    // Asking twice gives the same object, not two streams over one descriptor.
    EXPECT_EQ(output.get(), again.get());
    ASSERT_TRUE(XoSStreamGetStandardError(error.out()));
    ASSERT_TRUE(XoSStreamGetStandardInput(input.out()));
    EXPECT_NE(output.get(), error.get());
    EXPECT_TRUE(XoStreamWrite(output.get(), "", 0));
    // The test gives up its own references first, so that the shutdown below is not masked by
    // streams still held here.
    output.reset();
    again.reset();
    error.reset();
    input.reset();
    // Shutting the layer down lets go of the streams without closing the process's own.
    XoSFinalize();
    // Asking for the descriptor's flags fails only if the descriptor is no longer open.
    for (int fd : {0, 1, 2})
        EXPECT_NE(fcntl(fd, F_GETFD), -1) << fd;
    EXPECT_GE(std::fflush(stdout), 0);
    EXPECT_EQ(std::ferror(stdout), 0);
    // The layer has to run again for the tests that follow and for the environment's final
    // shutdown.
    ASSERT_TRUE(XoSInitialize());
}

#ifdef TARVISH_FAULT_INJECTION
TEST(SystemFileFaults, FileOperationsFailCleanly) {
    ScratchFolder scratch;
    WriteFile(scratch.file("a.txt"), "some contents");
    // The paths are made outside the sweep, so the failing allocations fall inside the file
    // operations and not in this preparation.
    XoAutoRef<XoString> file = Path(scratch.file("a.txt")), copy = Path(scratch.file("b.txt")),
                        folder = Path(scratch.path());
    // The holders live inside the lambda, so a run that breaks off releases what it had obtained.
    // The && chain stops at the first failure, so no later operation runs with an error already
    // pending or with contents that were never read.
    SweepAllocationFailures([&] {
        XoAutoRef<XoData> contents;
        XoAutoRef<XoProperList> entries;
        XoSFileType type;
        return XoSFileGetContents(file.get(), contents.out()) &&
               XoSFileSetContents(copy.get(), contents.get()) &&
               XoSFileGetDirectoryEntries(folder.get(), entries.out()) &&
               XoSFileGetType(copy.get(), true, type);
    });
    EXPECT_EQ(ReadFile(scratch.file("b.txt")), "some contents");
    // Only a.txt and b.txt remain: the runs that failed while replacing b.txt left no temporary
    // file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 2);
}
#endif

} // namespace
