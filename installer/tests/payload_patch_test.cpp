// Patches made by the patch maker (tools/make_patch.py over Debian's bsdiff) from real file pairs,
// applied byte-exactly; and patches built by hand for the edge cases and the corrupt forms.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/memory.h"
#include "installer/payload_patch.h"
#include "installer/tests/fuzz/installer_fuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// istreambuf_iterator hands over raw characters, so whitespace and NUL bytes survive. A path that
// cannot be opened gives an empty vector, not an error.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the whole
// file is on disk before the patch maker is started. An existing file is truncated, which lets
// each pair reuse the same names.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Applies the patch to the base; false when it does not apply.
bool Apply(const Bytes& patch_bytes, const Bytes& base_bytes, Bytes& r_output) {
    XoPatchReader patch{patch_bytes.data(), static_cast<uint32_t>(patch_bytes.size()), 0};
    XoPatchReader base{base_bytes.data(), static_cast<uint32_t>(base_bytes.size()), 0};
    XoIOHandle* output = XoIOHandleCreateForWrite();
    XoPatchWriter writer{output};
    bool applied = XoPayloadApplyPatch(patch, base, writer);
    auto* buffer = static_cast<uint8_t*>(output->getFilePointer());
    int64_t length = XoIOHandleTell(output);
    // Copied before close, because the pointer comes from the handle. A null buffer gives an empty
    // range whatever the length says. The copy is made after a failure too, so a test can see what
    // a refused patch had written.
    r_output.assign(buffer, buffer + (buffer != nullptr ? length : 0));
    output->close();
    return applied;
}

// Appends the low 32 bits, high byte first: 12 becomes 0, 0, 0, 12, and -2 becomes FF FF FF FE,
// its two's complement form.
void Word(Bytes& bytes, int64_t value) {
    auto word = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// Lays out four header words (control bytes, diff bytes, extra bytes, new length), then the three
// blocks in that order. Control values go in threes: bytes to add from diff, bytes to copy from
// extra, and how far to move in the base afterwards. Nothing is checked here, so corrupt patches
// can be built as well.
Bytes Patch(const std::vector<int64_t>& control, const Bytes& diff, const Bytes& extra, uint32_t new_length) {
    Bytes patch;
    Word(patch, int64_t(control.size()) * 4);
    Word(patch, int64_t(diff.size()));
    Word(patch, int64_t(extra.size()));
    Word(patch, new_length);
    for (int64_t value : control)
        Word(patch, value);
    patch.insert(patch.end(), diff.begin(), diff.end());
    patch.insert(patch.end(), extra.begin(), extra.end());
    return patch;
}

TEST(PayloadPatch, PatchesFromThePatchMakerApplyByteExactly) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("patch_test." + std::to_string(getpid()));
    fs::create_directories(folder);
    Bytes base(200000);
    for (size_t i = 0; i < base.size(); i++)
        base[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    struct Pair {
        const char* what;
        Bytes new_file;
    };
    // The XOR value is not zero, so each byte it touches really changes. The 3000 inserted bytes
    // then shift everything from offset 70000 on, so the later matches lie at another offset in
    // the base.
    Bytes edited = base;
    for (size_t i = 0; i < edited.size(); i += 1013)
        edited[i] ^= 0x5A;
    edited.insert(edited.begin() + 70000, 3000, 'x');
    Bytes shorter(base.begin() + 1000, base.begin() + 150000);
    Bytes unrelated(5000, 'q');
    for (const Pair& pair : {Pair{"edited", edited}, Pair{"shorter", shorter}, Pair{"unrelated", unrelated},
                             Pair{"empty", Bytes()}}) {
        WriteFile(folder / "base", base);
        WriteFile(folder / "new", pair.new_file);
        // The patch maker takes base, new file and patch, in that order. The quotes keep a
        // temporary path with spaces in one argument.
        std::string command = "python3 " TARVISH_TOOLS "/make_patch.py '" + (folder / "base").string() +
                              "' '" + (folder / "new").string() + "' '" + (folder / "patch").string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << pair.what;
        Bytes output;
        ASSERT_TRUE(Apply(ReadFile(folder / "patch"), base, output)) << pair.what;
        EXPECT_TRUE(output == pair.new_file) << pair.what;
    }
    fs::remove_all(folder);
}

TEST(PayloadPatch, EdgeCasesAndCorruptPatches) {
    Bytes base = {10, 20, 30, 40};
    Bytes output;
    // N = 0: an empty file, whatever the control block holds.
    ASSERT_TRUE(Apply(Patch({5, 5, 5}, {}, {}, 0), base, output));
    EXPECT_TRUE(output.empty());
    // A negative move: later diff bytes are added to earlier base bytes.
    ASSERT_TRUE(Apply(Patch({2, 0, -2, 2, 0, 0}, {1, 1, 2, 2}, {}, 4), base, output));
    // The first three words give 10+1 and 20+1 and leave the base position at 2. The move of -2
    // takes it back to 0, so the next two diff bytes give 10+2 and 20+2.
    EXPECT_EQ(output, (Bytes{11, 21, 12, 22}));
    // A base shorter than the new file: diff bytes past its end are copied unchanged.
    ASSERT_TRUE(Apply(Patch({6, 1, 0}, {1, 1, 1, 1, 7, 8}, {9}, 7), base, output));
    EXPECT_EQ(output, (Bytes{11, 21, 31, 41, 7, 8, 9}));

    struct Case {
        const char* what;
        Bytes patch;
    };
    // Most of these break one count against one limit. {1, 2, 0} asks for two extra bytes where
    // one is there, for example, and 0x1000 diff bytes are claimed by a patch that ends after its
    // header.
    for (const Case& c : {
             Case{"three words that cover less than N", Patch({1, 0, 0}, {1, 1}, {}, 2)},
             Case{"a diff copy past the diff block", Patch({3, 0, 0}, {1, 1}, {0}, 3)},
             Case{"a diff copy past the new file", Patch({3, 0, 0}, {1, 1, 1}, {}, 2)},
             Case{"an extra copy past the extra block", Patch({1, 2, 0}, {1}, {2}, 2)},
             Case{"an extra copy past the new file", Patch({1, 2, 0}, {1}, {2, 3}, 2)},
             Case{"a negative diff count", Patch({-1, 0, 0}, {1}, {}, 1)},
             Case{"a negative extra count", Patch({0, -1, 0}, {}, {1}, 1)},
             Case{"a control block that is not whole words",
                  Bytes{0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
             Case{"blocks longer than the patch", Bytes{0, 0, 0, 12, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
             Case{"a new file longer than diff and extra", Patch({1, 0, 0}, {1}, {}, 0xFFFFFFF0u)},
             Case{"a short header", Bytes{0, 0, 0}},
         }) {
        EXPECT_FALSE(Apply(c.patch, base, output)) << c.what;
        // Stricter than the refusal alone: {1, 0, 0} for a new length of 2 holds a first copy that
        // is valid by itself, and still no byte of it may reach the output.
        EXPECT_TRUE(output.empty()) << c.what;
    }
}

TEST(PatchFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_INSTALLER_CORPORA "/patch_corpus", XoPatchFuzzInput);
}

} // namespace
