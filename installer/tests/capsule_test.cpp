// The capsule reader over capsules built byte by byte: short and long headers, padding, the
// digest each section sees, streamed and buffered delivery, the deferred section over 1 MiB, and
// the inputs that must fail.
#include "exec/message_digest.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/string.h"
#include "installer/capsule.h"
#include "installer/tests/capsule_test_support.h"
#include "installer/tests/fuzz/installer_fuzz.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The MD5 computed apart from the capsule reader, which the digests handed to the callback are
// compared with. A failed hash fails the running test and returns sixteen zero bytes.
std::array<uint8_t, 16> Md5(const uint8_t* bytes, size_t length) {
    std::array<uint8_t, 16> digest{};
    EXPECT_TRUE(XoMD5Buffer(bytes, length, digest.data()));
    return digest;
}

// One callback call as the test saw it. The length is the one announced to the callback, while
// data holds what was actually read, so data can be shorter, or empty for the readings that keep
// nothing.
struct Delivered {
    uint32_t type;
    uint32_t length;
    Bytes data;
    std::array<uint8_t, 16> digest;
};

// What the callback does with each section's stream.
enum class Reading { kAll, kNothing, kSeekBack, kStepBack };

struct Recorder {
    Reading reading = Reading::kAll;
    std::vector<Delivered> sections;
    // Both flags are set again by each section of two or more bytes, so after a run they tell the
    // outcome of the last such section.
    bool seek_back_failed = false;
    bool step_back_delivered_again = false;
};

// The section callback behind these tests, driven by the Recorder passed as user data. It accepts
// every section by returning true, so a failure of Read comes from the reader and not from here.
bool Record(void* user, const uint8_t* digest, uint32_t type, uint32_t length, XoIOHandle* stream) {
    auto* recorder = static_cast<Recorder*>(user);
    Delivered delivered{type, length, {}, {}};
    std::copy(digest, digest + 16, delivered.digest.begin());
    if (recorder->reading == Reading::kAll || recorder->reading == Reading::kStepBack) {
        Bytes data(length);
        uint32_t count = 0;
        if (recorder->reading == Reading::kStepBack && length >= 2) {
            uint8_t first[2];
            EXPECT_TRUE(stream->read(first, 2, count));
            // After two bytes the position is 2. One step back to 1 is granted, a second one to 0
            // is refused, and the refusal must leave the position at 1, since the next read
            // expects the second byte again.
            EXPECT_TRUE(stream->seek(-1, kXoIOOriginCurrent));
            EXPECT_FALSE(stream->seek(-1, kXoIOOriginCurrent));
            uint8_t again = 0;
            EXPECT_TRUE(stream->read(&again, 1, count));
            recorder->step_back_delivered_again = again == first[1];
            data[0] = first[0];
            data[1] = again;
            if (length > 2) {
                EXPECT_TRUE(stream->read(data.data() + 2, length - 2, count));
            }
        } else if (length > 0) {
            // A stream that ends early delivers less (the failing inputs).
            stream->read(data.data(), length, count);
            // Cutting the buffer to the count read makes a short delivery visible as data smaller
            // than the announced length.
            data.resize(count);
        }
        delivered.data = data;
    } else if (recorder->reading == Reading::kSeekBack && length > 1) {
        // Two bytes are consumed before the seek to the start, so the target lies further back
        // than the single step the stream grants. The rest of the section stays unread, and the
        // reader has to skip it.
        uint8_t byte = 0;
        uint32_t count = 0;
        EXPECT_TRUE(stream->read(&byte, 1, count));
        EXPECT_TRUE(stream->read(&byte, 1, count));
        recorder->seek_back_failed = !stream->seek(0, kXoIOOriginStart);
    }
    recorder->sections.push_back(delivered);
    return true;
}

// Runs one input through a capsule of its own. Process is skipped when the add fails, but the
// capsule is closed either way. With complete false the result covers only the input given so far.
bool Read(const Bytes& input, Recorder& recorder, bool complete = true) {
    XoCapsule* capsule = nullptr;
    EXPECT_TRUE(XoCapsuleOpen(Record, &recorder, capsule));
    bool done = XoCapsuleAddBuffer(capsule, input.data(), static_cast<uint32_t>(input.size()), complete) &&
                XoCapsuleProcess(capsule);
    XoCapsuleClose(capsule);
    return done;
}

// The text's bytes without a terminating zero: "hello" gives 5 bytes, which after a 4-byte header
// need 3 bytes of padding.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The i / 251 term keeps the bytes from repeating every 256: byte 0 is 0, but byte 256 is 1792 +
// 1, stored as 1. Data delivered from a place 256 bytes off therefore does not compare equal.
Bytes Pattern(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST(CapsuleReader, HeadersPaddingAndDigestsSectionBySection) {
    // A long header by type (200) and one by length (16 MiB), lengths 0, 5 and 8.
    std::vector<Section> sections = {
        {1, Bytes(8, 0)}, {4, Text("hello")},      {200, Text("long type")},
        {10, Bytes()},    {7, Pattern(0x1000000)}, {3, Text("12345678")},
        {0, Bytes()},
    };
    Bytes inflated = Inflated(sections);
    Recorder recorder;
    ASSERT_TRUE(Read(Capsule(inflated), recorder));
    ASSERT_EQ(recorder.sections.size(), sections.size());
    size_t offset = 0;
    for (size_t i = 0; i < sections.size(); i++) {
        const Delivered& got = recorder.sections[i];
        EXPECT_EQ(got.type, sections[i].type) << i;
        EXPECT_EQ(got.length, sections[i].data.size()) << i;
        EXPECT_TRUE(got.data == sections[i].data) << i;
        // The MD5 of every inflated byte before this section's header.
        EXPECT_EQ(got.digest, Md5(inflated.data(), offset)) << i;
        // Follows the encoder's layout: 8 header bytes for a type above 127 or a length above
        // 0xFFFFFF, else 4, then data rounded up to a multiple of 4. The first section takes 4 + 8
        // = 12 bytes, "hello" takes 4 + 5 = 9 rounded to 12, so type 200 starts at 24 and its
        // digest covers 24 bytes, padding included.
        size_t header = sections[i].type > 127 || sections[i].data.size() > 0xFFFFFF ? 8 : 4;
        offset += (header + sections[i].data.size() + 3) / 4 * 4;
    }
    // The first section sees the MD5 of nothing: d41d8cd9...
    EXPECT_EQ(recorder.sections[0].digest[0], 0xd4);
    EXPECT_EQ(recorder.sections[0].digest[1], 0x1d);
}

TEST(CapsuleReader, CallbacksThatReadNothingOrStepBackStillAdvance) {
    std::vector<Section> sections = {{4, Pattern(10000)}, {8, Text("abc")}, {0, Bytes()}};
    Bytes input = Capsule(Inflated(sections));
    for (Reading reading : {Reading::kNothing, Reading::kStepBack, Reading::kSeekBack}) {
        Recorder recorder;
        recorder.reading = reading;
        ASSERT_TRUE(Read(input, recorder));
        ASSERT_EQ(recorder.sections.size(), 3u);
        // Type 8 in second place shows that the reader found the next header although the callback
        // may have left up to 10000 bytes unread.
        EXPECT_EQ(recorder.sections[1].type, 8u);
        if (reading == Reading::kStepBack) {
            EXPECT_TRUE(recorder.step_back_delivered_again);
            EXPECT_TRUE(recorder.sections[0].data == sections[0].data);
        }
        if (reading == Reading::kSeekBack) {
            EXPECT_TRUE(recorder.seek_back_failed);
        }
    }
}

TEST(CapsuleReader, BufferedSectionsUpTo1MiBAndTheDeferredOneAbove) {
    Bytes exact = Capsule(Inflated({{3, Pattern(1048576)}, {0, Bytes()}}));
    Recorder recorder;
    // Incomplete input: buffered; the 1 MiB section is delivered whole.
    EXPECT_TRUE(Read(exact, recorder, false));
    ASSERT_GE(recorder.sections.size(), 1u);
    EXPECT_EQ(recorder.sections[0].length, 1048576u);

    // One byte over the limit. The first 100 compressed bytes are enough for the section to be
    // recognised as deferred; Process still succeeds then, and the callback is not called until
    // the rest has been added.
    Bytes over = Capsule(Inflated({{3, Pattern(1048577)}, {0, Bytes()}}));
    Recorder waiting;
    XoCapsule* capsule = nullptr;
    ASSERT_TRUE(XoCapsuleOpen(Record, &waiting, capsule));
    ASSERT_TRUE(XoCapsuleAddBuffer(capsule, over.data(), 100, false));
    EXPECT_TRUE(XoCapsuleProcess(capsule));
    EXPECT_TRUE(XoCapsuleIsDeferred(capsule));
    EXPECT_TRUE(waiting.sections.empty());
    ASSERT_TRUE(
        XoCapsuleAddBufferCopy(capsule, over.data() + 100, static_cast<uint32_t>(over.size() - 100), true));
    EXPECT_TRUE(XoCapsuleProcess(capsule));
    XoCapsuleClose(capsule);
    // Two sections, so the deferred one was delivered once, followed by the end section.
    ASSERT_EQ(waiting.sections.size(), 2u);
    EXPECT_TRUE(waiting.sections[0].data == Pattern(1048577));
}

TEST(CapsuleReader, InputsThatFail) {
    Bytes inflated = Inflated({{1, Bytes(8, 0)}, {4, Text("main")}, {0, Bytes()}});
    Bytes good = Capsule(inflated);
    Recorder recorder;
    EXPECT_TRUE(Read(good, recorder));

    struct Case {
        const char* what;
        Bytes input;
        // The number of sections delivered before the failure; 0 leaves the number unchecked.
        size_t delivered;
    };
    Bytes odd = good;
    // All three sections still reach the callback before the reader fails, so a caller must not
    // act on delivered sections until Process has returned true.
    odd.push_back(0);
    // Zeros only up to the next multiple of 4, so 0 to 3 of them: a stream of 21 bytes becomes 24
    // here, where Capsule would make it 28.
    Bytes short_padding = Deflated(inflated, 0);
    while (short_padding.size() % 4 != 0)
        short_padding.push_back(0);
    Bytes corrupt = good;
    // The low three bits of the first byte of raw deflate hold the final-block flag and the block
    // type, so this flip changes both.
    corrupt[0] ^= 0xFF;
    corrupt[1] ^= 0x55;
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    // Rounded down to a multiple of 4, so that the missing data is what fails and not the length:
    // 28 bytes halve to 14 and end as 12.
    truncated.resize(truncated.size() / 4 * 4);
    for (const Case& c : {
             Case{"a length that is not a multiple of 4", odd, 3},
             Case{"a stream ending within the last 4 bytes", short_padding, 2},
             Case{"corrupt deflate data", corrupt, 0},
             Case{"a truncated stream", truncated, 0},
         }) {
        Recorder failing;
        EXPECT_FALSE(Read(c.input, failing)) << c.what;
        if (c.delivered > 0) {
            EXPECT_EQ(failing.sections.size(), c.delivered) << c.what;
        }
    }
}

// The whole input is first added as incomplete and processed, then closed by an add of null and
// length 0, through both add functions. The equal section count shows that the second Process
// delivers nothing twice.
TEST(CapsuleReader, AnEmptyLastAddOnlyCompletesTheInput) {
    std::vector<Section> sections = {{1, Bytes(8, 0)}, {4, Text("main")}, {0, Bytes()}};
    Bytes input = Capsule(Inflated(sections));
    for (bool copy : {false, true}) {
        Recorder recorder;
        XoCapsule* capsule = nullptr;
        ASSERT_TRUE(XoCapsuleOpen(Record, &recorder, capsule));
        ASSERT_TRUE(XoCapsuleAddBuffer(capsule, input.data(), static_cast<uint32_t>(input.size()), false));
        EXPECT_TRUE(XoCapsuleProcess(capsule));
        ASSERT_TRUE(copy ? XoCapsuleAddBufferCopy(capsule, nullptr, 0, true)
                         : XoCapsuleAddBuffer(capsule, nullptr, 0, true));
        EXPECT_TRUE(XoCapsuleProcess(capsule)) << copy;
        XoCapsuleClose(capsule);
        EXPECT_EQ(recorder.sections.size(), sections.size()) << copy;
    }
}

TEST(CapsuleReader, AFileFromAnOffset) {
    Bytes input = Capsule(Inflated({{8, Text("from a file")}, {0, Bytes()}}));
    std::filesystem::path path = std::filesystem::temp_directory_path() / "capsule_test.dat";
    {
        // The inner block closes the file, and so flushes it, before the capsule reads it. The
        // four bytes of "HEAD" are what the offset 4 passes over.
        std::ofstream out(path, std::ios::binary);
        out << "HEAD";
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
    Recorder recorder;
    XoCapsule* capsule = nullptr;
    ASSERT_TRUE(XoCapsuleOpen(Record, &recorder, capsule));
    XoStringRef name = nullptr;
    ASSERT_TRUE(XoStringCreateWithCString(path.c_str(), name));
    EXPECT_TRUE(XoCapsuleAddFile(capsule, name, 4, true));
    EXPECT_TRUE(XoCapsuleProcess(capsule));
    XoCapsuleClose(capsule);
    XoValueRelease(name);
    std::filesystem::remove(path);
    ASSERT_EQ(recorder.sections.size(), 2u);
    EXPECT_TRUE(recorder.sections[0].data == Text("from a file"));
}

// The fuzz function runs each seed streamed and in two halves and ignores both outcomes, so a seed
// the reader rejects is no failure in itself.
TEST(CapsuleFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_INSTALLER_CORPORA "/capsule_corpus", XoCapsuleFuzzInput);
}

} // namespace
