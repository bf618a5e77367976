// The payload archive reader over archives made by Debian's zip (stored and deflated entries,
// UTF-8 names), over the hostile-archive corpus (each refused with its error, nothing written
// outside the target folder), and the edge cases of the end-record search.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "installer/payload_archive.h"
#include "installer/tests/fuzz/installer_fuzz.h"
#include "platform/win32api/file_replacement.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "payload_test.XXXXXX").string();
        std::vector<char> text(pattern.begin(), pattern.end());
        text.push_back(0);
        m_path = mkdtemp(text.data());
    }
    ~Folder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

  private:
    fs::path m_path;
};

void Write(const fs::path& path, const std::string& data) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Random(size_t size, unsigned seed) {
    std::string text(size, 0);
    for (char& c : text) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(seed >> 16);
    }
    return text;
}

XoStringRef Name(const char* utf8) {
    XoStringRef name = nullptr;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8),
                                        static_cast<uint32_t>(std::strlen(utf8)), kXoStringEncodingUTF8,
                                        false, name));
    return name;
}

struct Archive {
    Bytes bytes;
    XoPayloadArchive* archive = nullptr;
    explicit Archive(Bytes data) : bytes(std::move(data)) {}
    ~Archive() { XoPayloadCloseArchive(archive); }
    bool open() { return XoPayloadOpenArchive(bytes.data(), bytes.size(), false, archive); }
};

struct Collected {
    std::string text;
    uint32_t chunks = 0;
    bool refuse = false;
};

bool Collect(void* user, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t) {
    auto* collected = static_cast<Collected*>(user);
    EXPECT_EQ(offset, collected->text.size());
    collected->text.append(reinterpret_cast<const char*>(bytes), length);
    collected->chunks++;
    return !collected->refuse;
}

bool Extract(XoPayloadArchive* archive, const char* name, Collected& r_collected) {
    XoStringRef item = Name(name);
    bool done = XoPayloadExtractItem(archive, item, Collect, &r_collected);
    XoValueRelease(item);
    return done;
}

// An archive of the files made by Debian's zip in the folder (zip's own choice of method: it
// stores what deflate cannot shrink), with extra arguments.
Bytes Zip(const fs::path& folder, const std::string& arguments) {
    std::string command =
        "cd '" + folder.string() + "' && LC_ALL=C.UTF-8 zip -q -X " + arguments + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(folder / "out.zip");
}

uint32_t U32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The offset of the first central record and of the end record.
size_t CentralOffset(const Bytes& bytes) {
    return U32(bytes, bytes.size() - 22 + 16);
}

TEST(PayloadArchive, ListsDescribesAndExtractsWhatZipMade) {
    Folder folder;
    std::string text;
    for (int i = 0; i < 20000; i++)
        text += "line " + std::to_string(i) + "\n";
    std::string noise = Random(70000, 7);
    Write(folder.path() / "manifest.txt", "folder\t[[installFolder]]/Docs\n");
    Write(folder.path() / "Docs" / "long.txt", text);
    Write(folder.path() / "noise.bin", noise);
    Write(folder.path() / "empty.txt", "");
    Write(folder.path() / "caf\xc3\xa9.txt", "accent");
    Bytes made = Zip(folder.path(), "out.zip manifest.txt Docs/long.txt noise.bin empty.txt caf\xc3\xa9.txt");
    // This zip writes the name's UTF-8 bytes without the flag: being UTF-8, they read as such.
    Archive unflagged(made);
    ASSERT_TRUE(unflagged.open());
    XoStringRef unflagged_name = Name("caf\xc3\xa9.txt");
    XoPayloadDescription description{};
    EXPECT_TRUE(XoPayloadFindItem(unflagged.archive, unflagged_name, description));
    XoValueRelease(unflagged_name);
    size_t last = CentralOffset(made);
    for (int i = 0; i < 4; i++)
        last += 46 + made[last + 28] + (made[last + 30] | made[last + 31] << 8);
    // Unflagged bytes that are not UTF-8 read as native text: "caf", 0xE9, "!.txt".
    Bytes latin(made);
    latin[last + 46 + 3] = 0xE9;
    latin[last + 46 + 4] = '!';
    Archive single_byte(latin);
    ASSERT_TRUE(single_byte.open());
    XoStringRef native = Name("caf\xc3\xa9!.txt");
    EXPECT_TRUE(XoPayloadFindItem(single_byte.archive, native, description));
    XoValueRelease(native);
    // With bit 11 of the flags set the bytes are UTF-8.
    made[last + 9] |= 0x08;
    Archive zip(made);
    ASSERT_TRUE(zip.open());
    std::vector<std::string> names;
    XoPayloadListItems(
        zip.archive,
        [](void* user, XoStringRef name) {
            char* bytes = nullptr;
            uint32_t count = 0;
            EXPECT_TRUE(XoStringConvertToUTF8(name, bytes, count));
            static_cast<std::vector<std::string>*>(user)->emplace_back(bytes, count);
            XoMemoryDeleteArray(bytes);
            return true;
        },
        &names);
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.txt", "Docs/long.txt", "noise.bin", "empty.txt",
                                               "caf\xc3\xa9.txt"}));
    // The UTF-8 flag: the name is found by its accented form, caselessly.
    XoStringRef accented = Name("CAF\xc3\x89.TXT");
    EXPECT_TRUE(XoPayloadFindItem(zip.archive, accented, description));
    XoValueRelease(accented);

    struct Case {
        const char* name;
        const std::string& content;
        uint32_t chunks;
    };
    std::string empty;
    for (const Case& c : {Case{"docs/LONG.txt", text, uint32_t((text.size() + 65535) / 65536)},
                          Case{"noise.bin", noise, 0u}, Case{"empty.txt", empty, 1u}}) {
        XoStringRef item = Name(c.name);
        ASSERT_TRUE(XoPayloadFindItem(zip.archive, item, description)) << c.name;
        XoValueRelease(item);
        EXPECT_EQ(description.uncompressed_size, c.content.size()) << c.name;
        EXPECT_EQ(description.crc,
                  crc32(0, reinterpret_cast<const Bytef*>(c.content.data()), uInt(c.content.size())));
        Collected collected;
        ASSERT_TRUE(Extract(zip.archive, c.name, collected)) << c.name;
        EXPECT_EQ(collected.text, c.content) << c.name;
        if (c.chunks > 0) {
            EXPECT_EQ(collected.chunks, c.chunks) << c.name;
        }
    }
    // A sink that refuses stops the extraction; a missing name is error 8.
    Collected refusing;
    refusing.refuse = true;
    EXPECT_FALSE(Extract(zip.archive, "Docs/long.txt", refusing));
    EXPECT_EQ(refusing.chunks, 1u);
    Collected missing;
    EXPECT_FALSE(Extract(zip.archive, "nothing", missing));
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorItemNotFound);
}

// An archive that needs ZIP64 (its end locator, or a field at its marker) is refused whole:
// its classic end record would tell only part of it.
TEST(PayloadArchive, Zip64ArchivesAreRefused) {
    Folder folder;
    Write(folder.path() / "manifest.txt", "folder\t[[installFolder]]/Docs\n");
    Archive forced(Zip(folder.path(), "-fz out.zip manifest.txt"));
    EXPECT_FALSE(forced.open());
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorZip64);
    fs::remove(folder.path() / "out.zip");
    Bytes plain = Zip(folder.path(), "out.zip manifest.txt");
    Archive classic(plain);
    EXPECT_TRUE(classic.open());
    // A central record whose size is at the ZIP64 marker.
    size_t central = CentralOffset(plain);
    for (int i = 0; i < 4; i++)
        plain[central + 20 + i] = 0xFF;
    Archive marked(plain);
    EXPECT_FALSE(marked.open());
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorZip64);
}

// Among many entries each is found by its name in any case, and of two entries whose names are
// equal caselessly the first in the directory is the one found.
TEST(PayloadArchive, ManyEntriesAndRepeatedNamesAreFoundInDirectoryOrder) {
    Folder folder;
    std::string names;
    for (int i = 0; i < 700; i++) {
        std::string name = "part" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".txt";
        Write(folder.path() / name, "content " + std::to_string(i));
        names += " " + name;
    }
    Write(folder.path() / "twin1.txt", "first twin");
    Write(folder.path() / "TWIN2.txt", "second twin");
    Bytes made = Zip(folder.path(), "out.zip twin1.txt TWIN2.txt" + names);
    // The second twin's name in the directory becomes the first's, in capitals.
    size_t second = CentralOffset(made);
    second += 46 + made[second + 28] + (made[second + 30] | made[second + 31] << 8);
    ASSERT_EQ(std::string(made.begin() + long(second) + 46, made.begin() + long(second) + 55), "TWIN2.txt");
    std::memcpy(made.data() + second + 46, "TWIN1.TXT", 9);
    Archive zip(made);
    ASSERT_TRUE(zip.open());
    EXPECT_EQ(zip.archive->count, 702u);
    Collected twin;
    ASSERT_TRUE(Extract(zip.archive, "Twin1.txt", twin));
    EXPECT_EQ(twin.text, "first twin");
    for (int i = 699; i >= 0; i -= 3) {
        std::string name = "PART" + std::to_string(i % 7) + "/File" + std::to_string(i) + ".TXT";
        Collected collected;
        ASSERT_TRUE(Extract(zip.archive, name.c_str(), collected)) << name;
        EXPECT_EQ(collected.text, "content " + std::to_string(i)) << name;
    }
    Collected missing;
    EXPECT_FALSE(Extract(zip.archive, "part0/file7000.txt", missing));
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorItemNotFound);
}

// Entries are inflated ahead of the requests on worker threads: whatever the order of the
// requests (the directory's, the order they were described in, another, with repeats), each
// delivers its bytes in the chunks of at most 64 KiB that inflating it in the request makes;
// an entry whose CRC is wrong still delivers every byte, then fails with error 11, and entries
// whose data make a byte more or less than their declared size fail with error 14 (inflated
// ahead, they fail there and are inflated again in the request); closing the archive while
// entries are being inflated waits for them.
TEST(PayloadArchive, EntriesInflatedAheadArriveAsInflatedInTheRequest) {
    Folder folder;
    std::vector<std::string> names;
    std::vector<std::string> contents;
    std::string list;
    for (int i = 0; i < 90; i++) {
        std::string name = "part" + std::to_string(i % 4) + "/file" + std::to_string(i) + ".txt";
        // Small, several chunks long, and incompressible (stored) entries among them.
        size_t size = i % 9 == 4 ? 200000 + size_t(i) : 3000 + size_t(i) * 37;
        std::string content = i % 11 == 7 ? Random(size, unsigned(i)) : std::string();
        for (size_t at = 0; content.size() < size; at++)
            content += "line " + std::to_string(at) + " of " + name + "\n";
        content.resize(size);
        Write(folder.path() / name, content);
        names.push_back(name);
        contents.push_back(content);
        list += " " + name;
    }
    Bytes made = Zip(folder.path(), "out.zip" + list);
    // Some entries are stored (zip stores what deflate cannot shrink), and the bad one is not.
    {
        Archive zip(made);
        ASSERT_TRUE(zip.open());
        uint32_t stored = 0;
        for (uint32_t i = 0; i < zip.archive->count; i++)
            stored += zip.archive->entries[i].method == 0 ? 1 : 0;
        EXPECT_GT(stored, 0u);
        for (size_t i : {41, 52, 63})
            EXPECT_EQ(zip.archive->entries[i].method, 8u) << i;
    }
    // The CRC of a deflated entry is wrong, and two others declare a byte more and a byte less.
    const size_t bad = 41;
    const size_t longer = 52;
    const size_t shorter = 63;
    auto central = [&](size_t entry) {
        size_t record = CentralOffset(made);
        for (size_t i = 0; i < entry; i++)
            record += 46 + made[record + 28] + (made[record + 30] | made[record + 31] << 8);
        return record;
    };
    Put32(made, central(bad) + 16, U32(made, central(bad) + 16) ^ 0x5A5A);
    Put32(made, central(longer) + 24, U32(made, central(longer) + 24) + 1);
    Put32(made, central(shorter) + 24, U32(made, central(shorter) + 24) - 1);

    auto expect = [&](XoPayloadArchive* archive, size_t i) {
        Collected collected;
        bool done = Extract(archive, names[i].c_str(), collected);
        if (i == longer || i == shorter) {
            EXPECT_FALSE(done) << names[i];
            EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorSizeMismatch) << names[i];
            EXPECT_LE(collected.text.size(), contents[i].size()) << names[i];
            return;
        }
        EXPECT_EQ(collected.text, contents[i]) << names[i];
        // (A stored entry comes in one chunk; the directory is in the order of the names.)
        bool stored = archive->entries[i].method == 0;
        EXPECT_EQ(collected.chunks, stored ? 1u : (contents[i].size() + 65535) / 65536) << names[i];
        if (i == bad) {
            EXPECT_FALSE(done) << names[i];
            EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorCrcMismatch);
        } else {
            EXPECT_TRUE(done) << names[i];
        }
    };
    std::vector<size_t> directory(names.size());
    for (size_t i = 0; i < names.size(); i++)
        directory[i] = i;
    std::vector<size_t> described;
    for (size_t i = 0; i < names.size(); i++)
        described.push_back((i * 37) % names.size());
    std::vector<size_t> wandering = {5, 6, 7, 60, 61, 62, 63, 3, 4, 5, 89, 0, 40, 41, 42, 41, 88, 1, 2, 52};
    for (const std::vector<size_t>* order : {&directory, &described, &wandering}) {
        Archive zip(made);
        ASSERT_TRUE(zip.open());
        if (order == &described) {
            for (size_t i : described) {
                XoStringRef item = Name(names[i].c_str());
                XoPayloadDescription description{};
                EXPECT_TRUE(XoPayloadFindItem(zip.archive, item, description));
                XoValueRelease(item);
            }
        }
        for (size_t i : *order)
            expect(zip.archive, i);
    }
    // Closed at once after the first request set the workers going.
    for (int round = 0; round < 5; round++) {
        Archive zip(made);
        ASSERT_TRUE(zip.open());
        expect(zip.archive, size_t(round));
    }
}

TEST(PayloadArchive, EndRecordSearch) {
    Folder folder;
    Write(folder.path() / "a.txt", "alpha");
    Bytes plain = Zip(folder.path(), "-0 out.zip a.txt");
    // A comment holding a false end-record signature: skipped, and the real record is found.
    Bytes commented = plain;
    const uint8_t fake[] = {'P', 'K',  5,    6,    0,    0,    0,    0,    9,    0, 9,
                            0,   0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
    commented.insert(commented.end(), fake, fake + sizeof fake);
    commented[commented.size() - 2 - sizeof fake] = sizeof fake;
    Archive with_comment(commented);
    EXPECT_TRUE(with_comment.open());
    EXPECT_EQ(with_comment.archive->count, 1u);
    // One entry with a 1-byte name, no extra and no comment: a 47-byte directory, under 48.
    Write(folder.path() / "b", "b");
    std::remove((folder.path() / "out.zip").c_str());
    Archive tiny(Zip(folder.path(), "-0 out.zip b"));
    EXPECT_FALSE(tiny.open());
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorNoEndRecord);
    Archive nothing(Bytes{});
    EXPECT_FALSE(nothing.open());
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorEmptyArchive);
}

// A copy of an archive of one stored entry "item.txt" with the bytes changed by `change`.
struct Hostile {
    const char* what;
    uint32_t error;
    bool opens;
};

TEST(PayloadArchive, HostileArchivesAreRefused) {
    Folder folder;
    std::string content = Random(5000, 3);
    Write(folder.path() / "item.txt", content);
    Bytes stored = Zip(folder.path(), "-0 out.zip item.txt");
    std::remove((folder.path() / "out.zip").c_str());
    std::string text(30000, 'z');
    Write(folder.path() / "bomb.txt", text);
    Bytes deflated = Zip(folder.path(), "-9 out.zip bomb.txt");
    size_t central = CentralOffset(stored);
    size_t deflated_central = CentralOffset(deflated);

    auto check = [](const char* what, Bytes bytes, const char* name, bool opens, uint32_t error) {
        Archive archive(std::move(bytes));
        bool opened = archive.open();
        EXPECT_EQ(opened, opens) << what;
        if (!opened) {
            EXPECT_EQ(XoPayloadGetLastError(), error) << what;
            return;
        }
        Collected collected;
        EXPECT_FALSE(Extract(archive.archive, name, collected)) << what;
        EXPECT_EQ(XoPayloadGetLastError(), error) << what;
        EXPECT_LE(collected.text.size(), 30000u) << what;
    };
    // Stored sizes that lie: the uncompressed size larger than the bytes stored.
    Bytes lying = stored;
    Put32(lying, central + 24, 1u << 30);
    check("stored entry with lying sizes", lying, "item.txt", true, kXoPayloadErrorBadOffsetOrSize);
    // A zip bomb: deflated data that inflate to more than the declared size.
    Bytes bomb = deflated;
    Put32(bomb, deflated_central + 24, 1000);
    check("zip bomb", bomb, "bomb.txt", true, kXoPayloadErrorSizeMismatch);
    // Deflated data that end before the declared size.
    Bytes short_data = deflated;
    Put32(short_data, deflated_central + 24, 30001);
    check("data shorter than declared", short_data, "bomb.txt", true, kXoPayloadErrorSizeMismatch);
    // A declared size that deflate could never reach from the compressed bytes.
    Bytes ratio = deflated;
    Put32(ratio, deflated_central + 24, 0xFFFFFFF0u);
    check("impossible ratio", ratio, "bomb.txt", true, kXoPayloadErrorBadOffsetOrSize);
    // A wrong CRC: every byte is delivered, then error 11.
    Bytes crc = stored;
    Put32(crc, central + 16, U32(crc, central + 16) ^ 1);
    check("wrong CRC", crc, "item.txt", true, kXoPayloadErrorCrcMismatch);
    // Overlapping: the local header offset pointing into the data, the data running into the
    // central directory.
    Bytes overlapping = stored;
    Put32(overlapping, central + 42, 100);
    check("local header inside the data", overlapping, "item.txt", true, kXoPayloadErrorBadLocalSignature);
    Bytes beyond = stored;
    beyond[28] = 0xFF;
    beyond[29] = 0xFF;
    check("data beyond the archive", beyond, "item.txt", true, kXoPayloadErrorDataBeyondArchive);
    Bytes offset = stored;
    Put32(offset, central + 42, uint32_t(central + 1));
    check("local header behind the directory", offset, "item.txt", false, kXoPayloadErrorBadOffsetOrSize);
    // Truncated archives: no end record, or a directory cut short.
    check("truncated", Bytes(stored.begin(), stored.begin() + long(stored.size() / 2)), "item.txt", false,
          kXoPayloadErrorNoEndRecord);
    Bytes bad_signature = stored;
    bad_signature[central] = 'X';
    check("bad central signature", bad_signature, "item.txt", false, kXoPayloadErrorBadCentralSignature);
    Bytes overrun = stored;
    overrun[central + 28] = 0xFF;
    check("central record overruns", overrun, "item.txt", false, kXoPayloadErrorCentralOverrun);
    // A method other than stored and deflated: the sink is never called.
    Bytes method = stored;
    method[central + 10] = 12;
    Archive other(method);
    ASSERT_TRUE(other.open());
    Collected never;
    EXPECT_FALSE(Extract(other.archive, "item.txt", never));
    EXPECT_EQ(never.chunks, 0u);
    EXPECT_EQ(XoPayloadGetLastError(), kXoPayloadErrorUnsupportedMethod);

    // A symbolic link stored as a link (zip -y) is never delivered.
    fs::create_symlink("/etc/passwd", folder.path() / "link");
    std::remove((folder.path() / "out.zip").c_str());
    check("symbolic link entry", Zip(folder.path(), "-y out.zip link"), "link", true,
          kXoPayloadErrorSymbolicLink);
}

TEST(PayloadArchive, NamesNeverLeadOutsideTheTargetFolder) {
    Folder folder;
    fs::create_directories(folder.path() / "target");
    fs::create_directories(folder.path() / "outside");
    fs::create_directory_symlink(folder.path() / "outside", folder.path() / "target" / "escape");
    std::string target = (folder.path() / "target").string();
    std::string joined;
    for (const char* name :
         {"../evil.txt", "a/../../evil.txt", "/etc/evil.txt", "escape/evil.txt", "a//b", "./x", "", "a/.."}) {
        EXPECT_FALSE(XoWin32JoinBelowFolder(target, name, joined)) << name;
    }
    EXPECT_TRUE(fs::is_empty(folder.path() / "outside"));
    ASSERT_TRUE(XoWin32JoinBelowFolder(target, "Docs/Sub/file.txt", joined));
    EXPECT_EQ(joined, target + "/Docs/Sub/file.txt");
    EXPECT_TRUE(fs::is_directory(folder.path() / "target" / "Docs" / "Sub"));

    // A folder joined before is walked again once its path leads elsewhere: the folder moved
    // away and a link to another put in its place, or a new folder made under its name.
    fs::create_directories(folder.path() / "outside" / "Sub");
    fs::rename(folder.path() / "target" / "Docs", folder.path() / "moved");
    fs::create_directory_symlink(folder.path() / "outside", folder.path() / "target" / "Docs");
    EXPECT_FALSE(XoWin32JoinBelowFolder(target, "Docs/Sub/second.txt", joined));
    ASSERT_TRUE(XoWin32JoinBelowFolder(target, "Sub/file.txt", joined));
    fs::rename(folder.path() / "target" / "Sub", folder.path() / "moved2");
    fs::create_directory_symlink(folder.path() / "outside" / "Sub", folder.path() / "target" / "Sub");
    EXPECT_FALSE(XoWin32JoinBelowFolder(target, "Sub/second.txt", joined));
    fs::remove(folder.path() / "target" / "Docs");
    ASSERT_TRUE(XoWin32JoinBelowFolder(target, "Docs/Sub/third.txt", joined));
    EXPECT_TRUE(fs::is_directory(folder.path() / "target" / "Docs" / "Sub"));
    EXPECT_FALSE(fs::is_symlink(folder.path() / "target" / "Docs"));
}

TEST(PayloadFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_INSTALLER_CORPORA "/payload_corpus", XoPayloadFuzzInput);
}

} // namespace
