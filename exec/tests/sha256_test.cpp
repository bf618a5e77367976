// The engine's own SHA-224 and SHA-256: the published vectors, and every length around the
// block and padding boundaries fed whole and in uneven pieces, with the processor's rounds and
// with the portable ones, against the security library's digests of the same bytes.
#include "exec/message_digest.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Two lowercase characters per byte, high four bits first, so 0x0f gives "0f". That is the form of
// the literal digests below, which lets them be compared as plain text.
std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; i++) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The digest of the bytes fed in pieces of `piece` bytes (0: whole).
std::string Ours(uint32_t bits, const std::vector<uint8_t>& bytes, size_t piece) {
    XoSHA256Context context;
    EXPECT_TRUE(context.init(bits));
    // The step must exceed zero or the loop would never advance. One more than the size keeps it
    // so for an empty vector too, which then makes no update call and goes straight from init to
    // final.
    if (piece == 0) piece = bytes.size() + 1;
    // The last piece is cut to what remains: 300 bytes in pieces of 65 are four full pieces and
    // one of 40.
    for (size_t at = 0; at < bytes.size(); at += piece)
        EXPECT_TRUE(context.update(bytes.data() + at, std::min(piece, bytes.size() - at)));
    // Sized for the longer digest; for 224 bits the 28 leading bytes are the ones turned into
    // text.
    uint8_t digest[32];
    EXPECT_EQ(context.digestLength(), bits / 8);
    EXPECT_TRUE(context.final(digest));
    return Hex(digest, bits / 8);
}

std::string Reference(uint32_t bits, const std::vector<uint8_t>& bytes) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The library reports the digest length itself, so a wrong choice of algorithm would show as
    // text of another length.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length,
                         bits == 224 ? EVP_sha224() : EVP_sha256(), nullptr),
              1);
    return Hex(digest, length);
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The parameter is true for the portable rounds. The switch is set outside any context, so
// TearDown puts it back to false and tests that run later do not inherit it.
class SHA256Rounds : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { XoSHA256UsePortableRounds(GetParam()); }
    void TearDown() override { XoSHA256UsePortableRounds(false); }
};

TEST_P(SHA256Rounds, GiveThePublishedDigests) {
    struct Case {
        std::string text;
        const char* sha224;
        const char* sha256;
    };
    const Case cases[] = {
        {"", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
         "mnopqrstnopqrstu",
         "c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67",
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& row : cases) {
        std::vector<uint8_t> bytes = Bytes(row.text);
        // Blocks are 64 bytes: 63 makes the pieces drift across block boundaries, while 4096 is
        // exactly 64 blocks.
        for (size_t piece : {size_t(0), size_t(1), size_t(63), size_t(4096)}) {
            // Single bytes would take a million update calls for each digest of the longest text.
            if (piece == 1 && bytes.size() > 1000) continue;
            EXPECT_EQ(Ours(224, bytes, piece), row.sha224) << bytes.size() << " bytes in pieces of " << piece;
            EXPECT_EQ(Ours(256, bytes, piece), row.sha256) << bytes.size() << " bytes in pieces of " << piece;
        }
    }
}

TEST_P(SHA256Rounds, AgreeWithTheSecurityLibraryAtEveryLengthAroundTheBlocks) {
    // The fixed seed gives the same bytes in every run, so a length that fails can be run again.
    std::mt19937 generator(7);
    std::vector<uint8_t> bytes(1100);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(generator());
    // Padding needs one byte and an eight-byte length, so 55 bytes still fit one block and 56
    // spill into a second. Going to 300 passes that point in several successive blocks.
    for (size_t length = 0; length <= 300; length++) {
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
        for (uint32_t bits : {224u, 256u}) {
            std::string expected = Reference(bits, prefix);
            EXPECT_EQ(Ours(bits, prefix, 0), expected) << length;
            // Pieces of 7 fill a block over many calls, while pieces of 65 complete one and carry
            // a remainder into the next call.
            EXPECT_EQ(Ours(bits, prefix, 7), expected) << length;
            EXPECT_EQ(Ours(bits, prefix, 65), expected) << length;
        }
    }
    // Eleven pieces of 97 bytes make 1067, leaving a last one of 33.
    EXPECT_EQ(Ours(256, bytes, 97), Reference(256, bytes));
}

INSTANTIATE_TEST_SUITE_P(ProcessorAndPortable, SHA256Rounds, ::testing::Bool());

TEST(SHA256Context, CopiesGoOnAndSpentContextsRefuse) {
    XoSHA256Context context;
    uint8_t digest[32];
    // A context refuses input and output until init has succeeded, and the refused init(512) does
    // not stop the init(256) that follows.
    EXPECT_FALSE(context.update("a", 1)) << "not started";
    EXPECT_FALSE(context.final(digest));
    EXPECT_FALSE(context.init(512));
    ASSERT_TRUE(context.init(256));
    ASSERT_TRUE(context.update("ab", 2));
    // finalCopy must leave the running state alone: the "c" added afterwards has to complete
    // "abc", whose digest is the literal checked below.
    ASSERT_TRUE(context.finalCopy(digest));
    EXPECT_EQ(Hex(digest, 32), Reference(256, Bytes("ab")));
    ASSERT_TRUE(context.update("c", 1));
    ASSERT_TRUE(context.final(digest));
    EXPECT_EQ(Hex(digest, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Unlike finalCopy, final ends the context, so both another update and a second final are
    // refused.
    EXPECT_FALSE(context.update("d", 1)) << "spent";
    EXPECT_FALSE(context.final(digest));
}

} // namespace
