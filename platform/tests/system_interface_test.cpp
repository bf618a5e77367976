// The system interface on a machine of the test's own: paths and their resolution, files and
// folders, listings with their detailed lines, special folders, temporary names, shortcuts,
// whole files, the environment, the shell, code pages and the clock.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/code_pages.h"
#include "platform/win32api/comm_ports.h"
#include "platform/win32api/shell_links.h"
#include "platform/windows/system_interface.h"
#include "runtime/secure_mode.h"
#include "runtime/tests/isolated_machine.h"
#include "script/interpreter/exec_context.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>

namespace {

// Drives the system interface against real files, folders, child processes and a pseudo-terminal,
// and compares what it answers as UTF-8 text. S turns test text into engine strings and T turns
// them back, while Result reads the message a call left behind. The fixture sets up the isolated
// machine before the system interface, and relative names in the tests land in its work folder.
// The closing tests need no such machine: they check serial port names and settings and the
// parsing of desktop entries.
XoAutoRef<XoString> S(const std::string& text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                        kXoStringEncodingUTF8, false, string.out()));
    return string;
}

// A null string becomes "<null>", so a missing value can't pass for an empty one. The converted
// buffer belongs to the caller and is freed once its text has been copied.
std::string T(XoStringRef string) {
    if (string == nullptr) return "<null>";
    char* text = nullptr;
    EXPECT_TRUE(XoStringConvertToUTF8String(string, text));
    std::string result(text);
    XoMemoryDeleteArray(text);
    return result;
}

// Casts without checking the type, so it suits only results that are strings; a shell exit code is
// a number and has to be read another way.
std::string Result() {
    return T(static_cast<XoStringRef>(XoResultFetchValue()));
}

// The isolated machine has to be up before XoSystemInitialize runs and is taken down last.
class SystemTest : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        ASSERT_TRUE(XoSystemInitialize());
        Xosecuremode = 0;
    }
    void TearDown() override {
        // The secure mode is a global that one test tightens; without this reset the ban on disk
        // access would outlast that test.
        Xosecuremode = 0;
        IsolatedMachine::TearDown();
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and the
    // next call sees all its bytes.
    void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string work_text() const { return work().string(); }
};

TEST_F(SystemTest, ResolvingPaths) {
    struct Case {
        std::string path;
        std::string resolved;
    };
    std::string here = work_text();
    // Relative paths are joined to the work folder, "." and doubled slashes vanish, and ".."
    // removes the part before it: "a/b/../c" becomes "a/c". Drive and server prefixes stay as they
    // are. "COM12:" is a port name because digits follow COM; "COMX:" is an ordinary file name and
    // is resolved like one.
    for (const Case& c : {
             Case{"", here},
             Case{"a/b/../c", here + "/a/c"},
             Case{"/x/./y//z", "/x/y/z"},
             Case{"C:/a/../b", "C:/b"},
             Case{"//server/share/x", "//server/share/x"},
             Case{"COM12:", "COM12:"},
             Case{"COMX:", here + "/COMX:"},
         }) {
        XoAutoRef<XoString> resolved;
        ASSERT_TRUE(XoSystemResolvePath(S(c.path).get(), resolved.out()));
        EXPECT_EQ(T(resolved.get()), c.resolved) << c.path;
    }
}

TEST_F(SystemTest, FilesAndFoldersExistAsTheirKind) {
    writeFile(work() / "f.txt", "12345");
    std::filesystem::create_directory(work() / "d");
    // The last argument picks the kind asked for: true for a file, false for a folder. A path of
    // the other kind counts as not existing.
    EXPECT_TRUE(XoSystemPathExists(S("f.txt").get(), true));
    EXPECT_FALSE(XoSystemPathExists(S("f.txt").get(), false));
    EXPECT_TRUE(XoSystemPathExists(S("d/").get(), false));
    EXPECT_FALSE(XoSystemPathExists(S("d").get(), true));
    EXPECT_FALSE(XoSystemPathExists(S("").get(), true));
    EXPECT_TRUE(XoSystemPathExists(S("C:/").get(), false));
    // A folder answers read-only even though nothing has changed its permissions.
    EXPECT_TRUE(XoSystemFileIsReadOnly(S("d").get()));
    EXPECT_FALSE(XoSystemFileIsReadOnly(S("f.txt").get()));
    // 0444 clears the write bits and 0644 gives the owner's back; the answer has to follow both
    // changes.
    ASSERT_TRUE(XoSystemChangePermissions(S("f.txt").get(), 0444));
    EXPECT_TRUE(XoSystemFileIsReadOnly(S("f.txt").get()));
    ASSERT_TRUE(XoSystemChangePermissions(S("f.txt").get(), 0644));
    EXPECT_FALSE(XoSystemFileIsReadOnly(S("f.txt").get()));
}

TEST_F(SystemTest, RenamingNeverReplacesAndKeepsTheError) {
    writeFile(work() / "a", "A");
    writeFile(work() / "b", "B");
    // A plain POSIX rename would silently replace "b", so the refusal has to come from the
    // interface itself. The errors checked in this test are Windows numbers, not the host's errno
    // values.
    EXPECT_FALSE(XoSystemRenameFile(S("a").get(), S("b").get()));
    EXPECT_EQ(XoSystemGetErrno(), 183); // already exists
    ASSERT_TRUE(XoSystemRenameFile(S("a").get(), S("c").get()));
    EXPECT_FALSE(std::filesystem::exists(work() / "a"));
    // The rename above has already moved "a" away, so there is nothing left to delete.
    EXPECT_FALSE(XoSystemDeleteFile(S("a").get()));
    EXPECT_EQ(XoSystemGetErrno(), 2); // file not found
    std::filesystem::create_directory(work() / "full");
    writeFile(work() / "full/x", "");
    EXPECT_FALSE(XoSystemDeleteFolder(S("full").get()));
    EXPECT_EQ(XoSystemGetErrno(), 145); // folder not empty
}

TEST_F(SystemTest, ListingsPlainAndDetailed) {
    std::filesystem::create_directory(work() / "fixture");
    std::filesystem::create_directory(work() / "fixture/sub");
    writeFile(work() / "fixture/b.txt", "12345");
    writeFile(work() / "fixture/a b%.txt", "");
    chmod((work() / "fixture/b.txt").c_str(), 0444);
    // utimensat takes the access time first and the modification time second. The detailed line
    // lists them the other way round, so 1200000000 comes before 1000000000 in the expected tail.
    struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
    utimensat(AT_FDCWD, (work() / "fixture/b.txt").c_str(), times, 0);

    XoAutoRef<XoString> files;
    ASSERT_TRUE(XoSystemListFolder(S("fixture").get(), true, false, false, files.out()));
    EXPECT_EQ(T(files.get()), "a b%.txt\nb.txt");
    XoAutoRef<XoString> folders;
    ASSERT_TRUE(XoSystemListFolder(S("fixture").get(), false, false, false, folders.out()));
    // The folder listing starts with the parent entry, while the file listing above has neither
    // ".." nor "sub".
    EXPECT_EQ(T(folders.get()), "..\nsub");

    XoAutoRef<XoString> detailed;
    ASSERT_TRUE(XoSystemListFolder(S("fixture").get(), true, true, false, detailed.out()));
    std::string lines = T(detailed.get());
    // The read-only "b.txt" is on the second line, after "a b%.txt". Its creation time can't be
    // set by the test, so only the start and the tail of the line are compared and the field
    // between them is left open.
    std::string second = lines.substr(lines.find('\n') + 1);
    // The name, 5 bytes, an empty field, creation, modification and access times, an empty
    // field, the owner's and the group's ids, 555 for a read-only file and an empty last field.
    std::string tail =
        ",1200000000,1000000000,," + std::to_string(geteuid()) + "," + std::to_string(getegid()) + ",555,";
    EXPECT_EQ(second.substr(0, 9), "b.txt,5,,") << second;
    EXPECT_EQ(second.substr(second.size() - tail.size()), tail) << second;
    // Names are URL-encoded in the detailed form only: the space becomes "+" and "%" becomes
    // "%25", where the plain listing gave "a b%.txt".
    EXPECT_EQ(lines.substr(0, lines.find(',')), "a+b%25.txt");

    XoAutoRef<XoString> none;
    EXPECT_FALSE(XoSystemListFolder(S("missing").get(), true, false, false, none.out()));
}

TEST_F(SystemTest, SpecialFoldersComeFromTheTable) {
    std::string h = home().string();
    std::string system = root().string() + "/system";
    std::filesystem::create_directories(home() / "Schreibtisch");
    // Names the desktop folder only, so "desktop" must follow this file while "documents" falls
    // back to the usual folder under home.
    writeFile(home() / ".config/user-dirs.dirs", "# user folders\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    struct Case {
        std::string name;
        std::string folder;
    };
    // A folder can be asked for by name, in any case, or by number, decimal or hexadecimal: "0x17"
    // is 23. An unknown name or number is no failure; the call still succeeds and gives empty
    // text.
    for (const Case& c : {
             Case{"desktop", h + "/Schreibtisch"},
             Case{"0", h + "/Schreibtisch"},
             Case{"documents", h + "/Documents"},
             Case{"home", h},
             Case{"HOME", h},
             Case{"support", h + "/.local/share"},
             Case{"28", h + "/.local/share"},
             Case{"fonts", h + "/.local/share/fonts"},
             Case{"start", h + "/.local/share/applications"},
             Case{"2", h + "/.local/share/applications"},
             Case{"0x17", system + "/usr/share/applications"},
             Case{"25", system + "/usr/share/applications"},
             Case{"35", system + "/var/lib"},
             Case{"38", system + "/opt"},
             Case{"system", "/usr/lib"},
             Case{"temporary", root().string() + "/tmp"},
             Case{"nonsense", ""},
             Case{"99", ""},
         }) {
        XoAutoRef<XoString> folder;
        ASSERT_TRUE(XoSystemGetStandardFolder(S(c.name).get(), folder.out()));
        EXPECT_EQ(T(folder.get()), c.folder) << c.name;
    }
    XoAutoRef<XoString> engine;
    ASSERT_TRUE(XoSystemGetStandardFolder(S("engine").get(), engine.out()));
    // The engine's folder depends on where the test runs, so it is checked to be a folder and not
    // compared with a fixed path.
    EXPECT_TRUE(std::filesystem::is_directory(T(engine.get())));
}

TEST_F(SystemTest, TemporaryNamesAreNewFilesInAPrivateFolder) {
    std::set<std::string> names;
    for (int i = 0; i < 5; i++) {
        XoAutoRef<XoString> name;
        ASSERT_TRUE(XoSystemGetTemporaryFileName(name.out()));
        std::filesystem::path path(T(name.get()));
        // The file already exists when the name is returned, which keeps a later request from
        // getting the same name.
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(path.filename().string().substr(0, 3), "tmp");
        // The file sits one level down, in a folder inside the machine's tmp; that inner folder is
        // the one checked for mode 0700, open to its owner alone.
        EXPECT_EQ(path.parent_path().parent_path(), root() / "tmp");
        struct stat info {};
        ASSERT_EQ(stat(path.parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        names.insert(path.string());
    }
    // The set drops duplicates, so five entries mean that five different names were given.
    EXPECT_EQ(names.size(), 5u);
}

TEST_F(SystemTest, ShortcutsAreDesktopEntries) {
    writeFile(work() / "My App", "#!/bin/sh\n");
    std::filesystem::create_directory(work() / "docs");
    // The ".lnk" ending is replaced on disk: the next lines read "launch.desktop", and resolving
    // "launch.lnk" still finds it. A name that already ends in ".desktop" is kept.
    ASSERT_TRUE(XoSystemCreateAlias(S("My App").get(), S("launch.lnk").get()));
    ASSERT_TRUE(XoSystemCreateAlias(S("docs").get(), S("docs link.desktop").get()));
    std::ifstream entry(work() / "launch.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
    // The stored target is absolute although a relative name was passed, and it is quoted because
    // of the space in "My App".
    EXPECT_NE(text.find("Exec=\"" + work_text() + "/My App\"\n"), std::string::npos) << text;
    XoAutoRef<XoString> target;
    ASSERT_TRUE(XoSystemResolveAlias(S("launch.lnk").get(), target.out()));
    EXPECT_EQ(T(target.get()), work_text() + "/My App");
    ASSERT_TRUE(XoSystemResolveAlias(S("docs link.desktop").get(), target.out()));
    EXPECT_EQ(T(target.get()), work_text() + "/docs");
    EXPECT_FALSE(XoSystemResolveAlias(S("nothing.lnk").get(), target.out()));
    EXPECT_EQ(Result(), "can't get");
}

TEST_F(SystemTest, WholeFilesWithMarksAndTheirFailures) {
    // The literal is split because a hex escape takes every hex digit that follows: joined up,
    // "\xBF" would swallow the "ca" of "caf".
    writeFile(work() / "marked.txt", "\xEF\xBB\xBF"
                                     "caf\xC3\xA9\r\nline\rend");
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoSystemLoadTextFile(S("marked.txt").get(), text.out()));
    // Loading drops the UTF-8 mark and turns both the CR LF pair and the lone CR into one line
    // feed each.
    EXPECT_EQ(T(text.get()), "caf\xC3\xA9\nline\nend");
    EXPECT_EQ(Result(), "");

    // Saving converts line ends as well: "a\r\nb\rc" is stored as "a\nb\nc", which the binary read
    // below shows byte for byte.
    ASSERT_TRUE(XoSystemSaveTextFile(S("out.txt").get(), S("a\r\nb\rc").get()));
    std::ifstream saved(work() / "out.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>()),
              "a\nb\nc");

    XoAutoRef<XoData> data;
    EXPECT_FALSE(XoSystemLoadBinaryFile(S("missing.bin").get(), data.out()));
    EXPECT_EQ(Result(), "can't open file");
    // "out.txt" exists by now, so only the forbidden disk access can make this load fail. The
    // message is the same as for a missing file.
    XoSecureModeForbid(kXoSecureModeDisk);
    EXPECT_FALSE(XoSystemLoadBinaryFile(S("out.txt").get(), data.out()));
    EXPECT_EQ(Result(), "can't open file");
}

TEST_F(SystemTest, EnvironmentAndFacts) {
    XoAutoRef<XoString> value;
    EXPECT_FALSE(XoSystemGetEnv(S("TARVISH_TEST_UNSET_VARIABLE").get(), value.out()));
    XoSystemSetEnv(S("TARVISH_TEST_VARIABLE").get(), S("v\xC3\xA9").get());
    ASSERT_TRUE(XoSystemGetEnv(S("TARVISH_TEST_VARIABLE").get(), value.out()));
    EXPECT_EQ(T(value.get()), "v\xC3\xA9");
    // An empty value is read as none.
    XoSystemSetEnv(S("TARVISH_TEST_VARIABLE").get(), S("").get());
    EXPECT_FALSE(XoSystemGetEnv(S("TARVISH_TEST_VARIABLE").get(), value.out()));
    // Null stands for removing the variable. Reading can't tell that from an empty value, since
    // both answer false.
    XoSystemSetEnv(S("TARVISH_TEST_VARIABLE").get(), nullptr);
    EXPECT_FALSE(XoSystemGetEnv(S("TARVISH_TEST_VARIABLE").get(), value.out()));
    XoAutoRef<XoString> version;
    ASSERT_TRUE(XoSystemGetVersion(version.out()));
    EXPECT_EQ(T(version.get()), "NT 10.0");
    XoAutoRef<XoString> address;
    ASSERT_TRUE(XoSystemGetAddress(address.out()));
    // The rest of the address depends on the machine and the program, so only the ":/" is looked
    // for.
    EXPECT_NE(T(address.get()).find(":/"), std::string::npos);
    EXPECT_EQ(XoSystemGetProcessId(), uint32_t(getpid()));
}

TEST_F(SystemTest, ShellRunsTheCommandAsOneArgument) {
    XoAutoRef<XoData> output;
    int32_t code = 0;
    ASSERT_TRUE(XoSystemGet()->shell(S("printf 'a b'; echo err >&2; exit 3").get(), output.out(), code));
    // The command's exit code comes back through the last argument, while the call itself still
    // counts as a success.
    EXPECT_EQ(code, 3);
    // Both output streams end in one buffer, in the order written: "a b" has no line feed, so
    // "err" follows it directly.
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(XoDataGetBytePtr(output.get())), XoDataGetLength(output.get())),
        "a berr\n");
    // Quotes and separators in the command stay the shell's business: nothing is glued.
    ASSERT_TRUE(XoSystemGet()->shell(S("echo \"$0\" '$1;'").get(), output.out(), code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(XoDataGetBytePtr(output.get())), XoDataGetLength(output.get())),
        T(Xoshellcommand) + " $1;\n");
}

TEST_F(SystemTest, ShellTextHasLineFeedsAndTheExitCodeInTheResult) {
    XoAutoRef<XoString> text;
    // The doubled backslashes leave the escapes to the shell's printf, so the CR bytes arise in
    // the command's output and the conversion to line feeds is tested there.
    ASSERT_EQ(XoSystemShell(S("printf 'one\\r\\ntwo\\rthree'; exit 3").get(), text.out()), kXoIOStatusOk);
    EXPECT_EQ(T(text.get()), "one\ntwo\nthree");
    XoValueRef result = XoResultFetchValue();
    // The type is checked before the cast below: a non-zero exit code is left as a number, whereas
    // an exit code of 0 leaves an empty result.
    ASSERT_EQ(XoValueGetTypeCode(result), kXoValueTypeCodeNumber);
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(result)), 3);
    ASSERT_EQ(XoSystemShell(S("true").get(), text.out()), kXoIOStatusOk);
    EXPECT_EQ(Result(), "");
    // A shell command that cannot be started.
    XoStringRef saved = Xoshellcommand;
    // take() hands the reference over to the global, so it has to be released by hand before the
    // saved string is put back. Without the restore, later shell tests would start a program that
    // doesn't exist.
    Xoshellcommand = S("/nonexistent/shell").take();
    EXPECT_EQ(XoSystemShell(S("true").get(), text.out()), kXoIOStatusError);
    XoValueRelease(Xoshellcommand);
    Xoshellcommand = saved;
}

TEST_F(SystemTest, CodePages) {
    uint32_t size = 0;
    EXPECT_TRUE(XoSystemConvertCodePageText(1000, "abc", 3, nullptr, size));
    EXPECT_EQ(size, 0u);
    char16_t units[8] = {};
    // The size counts bytes, not characters, and goes both ways: 16 bytes of room go in and 4 come
    // out, for two UTF-16 units.
    size = sizeof units;
    // 1252 on the host is the engine's number 1252 + 0x10000.
    ASSERT_TRUE(XoSystemConvertCodePageText(0x10000 + 1252, "\xE9\x80", 2, units, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(units[0], u'\u00E9');
    EXPECT_EQ(units[1], u'\u20AC');
    // Two bytes of room are too few for the 4 needed. The call fails but still reports the 4, so a
    // caller can enlarge its buffer and ask again.
    size = 2;
    EXPECT_FALSE(XoSystemConvertCodePageText(0x10000 + 1252, "\xE9\x80", 2, units, size));
    EXPECT_EQ(size, 4u);
    // Charset 128 (Shift-JIS, language 0x411) from UTF-16: code page 932.
    char bytes[8] = {};
    const char16_t kana[] = u"\u3042";
    // The source length is in bytes too: 2 stands for the single UTF-16 unit of the kana, which
    // becomes the two bytes 82 A0.
    EXPECT_EQ(XoSystemConvertCharsetText(kana, 2, bytes, sizeof bytes, 17, 2), 2u);
    EXPECT_EQ(std::string(bytes, 2), "\x82\xA0");
    EXPECT_EQ(XoWin32AnsiCodePageOfLanguage(0x419), 1251u);
}

TEST_F(SystemTest, ClockAdvancesFromTheWallClock) {
    double first = XoSystemGetCurrentTime();
    // time() counts whole seconds, so the two clocks may differ by almost a second even when they
    // agree.
    EXPECT_NEAR(first, double(time(nullptr)), 2.0);
    XoSystemSleep(0.01);
    double second = XoSystemGetCurrentTime();
    // Slightly less than the 0.01 slept, which leaves room for rounding in the two readings.
    EXPECT_GE(second - first, 0.009);
}

TEST(CommPorts, NamesAndControlStrings) {
    std::string device;
    // Ports count from 1 and devices from 0, so COM3 is ttyS2 and COM12 is ttyS11. COM0 has no
    // device for that reason, and a name without its colon is refused.
    ASSERT_TRUE(XoWin32CommPortDevice("COM3:", device));
    EXPECT_EQ(device, "/dev/ttyS2");
    ASSERT_TRUE(XoWin32CommPortDevice("com12:", device));
    EXPECT_EQ(device, "/dev/ttyS11");
    EXPECT_FALSE(XoWin32CommPortDevice("COMX:", device));
    EXPECT_FALSE(XoWin32CommPortDevice("COM3", device));
    EXPECT_FALSE(XoWin32CommPortDevice("COM0:", device));

    XoWin32CommSettings settings;
    ASSERT_TRUE(XoWin32ParseCommSettings("baud=19200 parity=E data=7 stop=2 xon=on", settings));
    EXPECT_EQ(settings.baud, 19200u);
    // The parity letter is stored in lower case whichever way it was written.
    EXPECT_EQ(settings.parity, 'e');
    EXPECT_EQ(settings.data_bits, 7u);
    EXPECT_EQ(settings.stop_bits, 2u);
    EXPECT_TRUE(settings.xon);
    // The short form goes by position: baud rate, parity, data bits, stop bits. A fifth value is
    // refused, as the last entry of the list below shows.
    ASSERT_TRUE(XoWin32ParseCommSettings("4800,o,8,1", settings));
    EXPECT_EQ(settings.baud, 4800u);
    EXPECT_EQ(settings.parity, 'o');
    for (const char* bad : {"baud=fast", "parity=Q", "data=9", "stop=3", "speed=1", "1,2,3,4,5"})
        EXPECT_FALSE(XoWin32ParseCommSettings(bad, settings)) << bad;
}

// A terminal opened as a device that is not a serial port keeps its settings (the serial
// settings would turn the engine's own terminal raw), and reads what has arrived without waiting.
TEST_F(SystemTest, OnlySerialPortsTakeTheSerialSettings) {
    // The master side has to stay open until the end, since the terminal lives only as long as it
    // does. O_NOCTTY keeps the test process from acquiring it as its controlling terminal.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string terminal = ptsname(master);
    // Settings belong to the terminal and not to one descriptor, so this second opening can set
    // them beforehand and see whether openDevice changed them.
    int probe = open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    struct termios before {};
    ASSERT_EQ(tcgetattr(probe, &before), 0);
    // Turns on just the modes that a raw setting would clear, along with a known speed, so that
    // any change shows up afterwards.
    before.c_lflag |= ICANON | ECHO;
    cfsetospeed(&before, B38400);
    cfsetispeed(&before, B38400);
    ASSERT_EQ(tcsetattr(probe, TCSANOW, &before), 0);

    XoIOHandle* handle = XoSystemGet()->openDevice(S(terminal).get(), kXoFileOpenUpdate);
    ASSERT_NE(handle, nullptr);
    struct termios after {};
    ASSERT_EQ(tcgetattr(probe, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
    EXPECT_EQ(cfgetospeed(&after), speed_t(B38400));
    uint8_t byte = 0;
    uint32_t count = 1;
    // Nothing was written to the master, so the read succeeds at once and lowers count from 1 to 0
    // where a blocking read would hang.
    EXPECT_TRUE(handle->read(&byte, 1, count));
    EXPECT_EQ(count, 0u);
    XoIOHandleClose(handle);
    close(probe);
    close(master);
}

} // namespace

// Stands outside the unnamed namespace because a declaration in there would have internal linkage
// and would not refer to the fuzz target's own definition.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ShellLinkFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_SHELL_LINK_CORPUS, LLVMFuzzerTestOneInput);
}

TEST(ShellLinks, EntriesReadBackTheirTargets) {
    struct Case {
        const char* text;
        const char* target;
    };
    for (const Case& c : {
             Case{"[Desktop Entry]\nType=Application\nExec=\"/opt/My App/run\" --flag\n", "/opt/My App/run"},
             Case{"[Desktop Entry]\r\nType=Link\r\nURL=file:///home/a%20b\r\n", "/home/a b"},
             Case{"[Desktop Entry]\nType=Application\nExec=\"/a\\\\\\\\$b\\\\\"c%%d\"\n", "/a\\$b\"c%d"},
             Case{"[Desktop Entry]\nType=Application\nExec=/bin/true %f\n", "/bin/true"},
         }) {
        std::string target;
        ASSERT_TRUE(XoWin32ParseShellLink(c.text, target)) << c.text;
        EXPECT_EQ(target, c.target);
    }
    std::string target;
    // Refused in turn: a quote that is never closed, keys outside the "[Desktop Entry]" group, a
    // URL that is not a file, and a file URL without an absolute path.
    for (const char* refused :
         {"[Desktop Entry]\nType=Application\nExec=\"/never closed\n", "[Other]\nType=Link\nURL=file:///x\n",
          "[Desktop Entry]\nType=Link\nURL=http://x/\n", "[Desktop Entry]\nType=Link\nURL=file://relative\n"})
        EXPECT_FALSE(XoWin32ParseShellLink(refused, target)) << refused;
}

} // namespace
