// The "QDCT" container: its byte form, its checksum and the malformed forms it refuses.
#include "runtime/tagged_blob.h"

#include "foundation/tests/fuzz/seed_corpus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The two halves are Adler-32's running sums. The low half is 1 + 97 + 98 + 99 = 295 = 0x0127, and
// the high half adds up its successive values, 98 + 196 + 295 = 589 = 0x024D.
TEST(Adler32, PublishedValue) {
    EXPECT_EQ(XoAdler32(reinterpret_cast<const uint8_t*>("abc"), 3), 0x024D0127u);
}

// With no entries the checksum covers no bytes, and Adler-32 starts from 1, hence the last four
// bytes.
TEST(TaggedBlob, EmptyIsTwelveBytes) {
    XoTaggedBlob blob;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(blob.write(bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'Q', 'D', 'C', 'T', 0, 0, 0, 12, 0, 0, 0, 1}));
    XoTaggedBlob read;
    EXPECT_TRUE(read.read(bytes.data(), bytes.size()));
    EXPECT_TRUE(read.entries().empty());
}

TEST(TaggedBlob, EntriesArePaddedNewestFirstAndRoundTrip) {
    XoTaggedBlob blob;
    blob.set(0x41414141, "xyz", 3);
    blob.set(0x42424242, "12345", 5);
    blob.set(0x41414141, "w", 1); // replaces, keeps its place
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(blob.write(bytes));
    // Twelve header bytes, then eight of tag and length before each entry's data, which is padded
    // to a multiple of four: 5 bytes take 8 and 1 byte takes 4.
    ASSERT_EQ(bytes.size(), 12u + (8 + 8) + (8 + 4));
    EXPECT_EQ(std::memcmp(bytes.data() + 12,
                          "BBBB\0\0\0\x05"
                          "12345\0\0\0",
                          16),
              0);
    // The second entry starts at 12 + 16 = 28, and its length field says 1, not the padded 4.
    EXPECT_EQ(std::memcmp(bytes.data() + 28, "AAAA\0\0\0\x01w\0\0\0", 12), 0);

    XoTaggedBlob read;
    ASSERT_TRUE(read.read(bytes.data(), bytes.size()));
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(read.get(0x42424242, data, length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "12345");
    ASSERT_TRUE(read.get(0x41414141, data, length));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "w");
    // Each entry read is set in turn, so the newest-first list comes back reversed.
    ASSERT_EQ(read.entries().size(), 2u);
    EXPECT_EQ(read.entries()[0].tag, 0x41414141u);
}

TEST(TaggedBlob, RefusesMalformedForms) {
    XoTaggedBlob blob;
    blob.set(7, "abcd", 4);
    std::vector<uint8_t> good;
    ASSERT_TRUE(blob.write(good));
    auto refused = [](std::vector<uint8_t> bytes) {
        XoTaggedBlob read;
        return !read.read(bytes.data(), bytes.size());
    };
    std::vector<uint8_t> bad_checksum = good;
    bad_checksum[8] ^= 1;
    EXPECT_TRUE(refused(bad_checksum));
    std::vector<uint8_t> bad_magic = good;
    bad_magic[0] = 'X';
    EXPECT_TRUE(refused(bad_magic));
    // Eleven bytes are one short of the header, so the length has to be checked before the
    // header's fields are read.
    EXPECT_TRUE(refused(std::vector<uint8_t>(good.begin(), good.begin() + 11)));
    // An entry whose length runs past the end, with a checksum that matches.
    std::vector<uint8_t> long_entry = good;
    // The entry starts at 12 with its tag, so bytes 16 to 19 are its big-endian length. Changing
    // the last from 4 to 200 claims far more than the 4 data bytes present.
    long_entry[19] = 200;
    // The checksum is made to match again, so that the refusal comes from the length and not from
    // the checksum test.
    uint32_t sum = XoAdler32(long_entry.data() + 12, long_entry.size() - 12);
    for (int i = 0; i < 4; i++)
        long_entry[8 + i] = uint8_t(sum >> (24 - 8 * i));
    EXPECT_TRUE(refused(long_entry));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(TaggedBlobFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_TAGGED_BLOB_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace
