// The stack-file header: signatures and their version characters, version clamping, the
// legacy shell header and the mark a text-mode transfer leaves on it.
#include "stacks/stack_file_header.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

// Each of the four characters after the letters ZARB is one digit of the version, weighted 1000,
// 100, 10 and 1. Digits run past 9 into letters, so a version can exceed 9999.
TEST(StackFileHeader, SignaturesAndTheirVersions) {
    struct Case {
        const char* bytes;
        bool signature;
        uint32_t version;
    };
    // A counts 10, so A000 is 10 * 1000 = 10000. z counts 61, so zzzz is 61 * (1000 + 100 + 10 +
    // 1) = 67771. A character that is no digit, such as the dash, refuses the signature, and the
    // letters before the digits must match in case.
    const Case cases[] = {
        {"ZARB8100", true, 8100},  {"ZARB2700", true, 2700},      {"ZARB9000", true, 9000},
        {"ZARBA000", true, 10000}, {"ZARBzzzz", true, 61 * 1111}, {"ZARB81-0", false, 0},
        {"ZARC8100", false, 0},    {"zarb8100", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t version = 0;
        EXPECT_EQ(XoStackFileParseSignature(reinterpret_cast<const uint8_t*>(c.bytes), version), c.signature)
            << c.bytes;
        // The version is compared for accepted signatures alone; the table's 0 for a refused one
        // is a filler.
        if (c.signature) {
            EXPECT_EQ(version, c.version) << c.bytes;
        }
    }
}

TEST(StackFileHeader, VersionsClampToTheWrittenOnesAndChooseTheirHeader) {
    struct Case {
        uint32_t requested;
        uint32_t clamped;
        const char* signature; // null: the legacy header
    };
    // Clamping rounds down to the nearest of 2700, 5500, 7000, 8000 and 8100: 8099 gives 8000 and
    // 6999 gives 5500. A request above 8100 gives 8100, and one below 2700 passes unchanged and
    // takes the legacy header.
    const Case cases[] = {
        {9999, 8100, "ZARB8100"}, {8100, 8100, "ZARB8100"}, {8099, 8000, "ZARB8000"},
        {8000, 8000, "ZARB8000"}, {7999, 7000, "ZARB7000"}, {7000, 7000, "ZARB7000"},
        {6999, 5500, "ZARB5500"}, {5500, 5500, "ZARB5500"}, {5499, 2700, "ZARB2700"},
        {3000, 2700, "ZARB2700"}, {2700, 2700, "ZARB2700"}, {2699, 2699, nullptr},
        {2400, 2400, nullptr},    {2000, 2000, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XoStackFileClampVersion(c.requested), c.clamped) << c.requested;
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        // The request goes in unclamped, so the header function must clamp for itself: 9999 has to
        // give ZARB8100.
        XoStackFileGetHeader(c.requested, bytes, length);
        if (c.signature != nullptr) {
            // This must stop the test on failure, because the comparison below reads eight bytes.
            ASSERT_EQ(length, 8u);
            EXPECT_EQ(std::memcmp(bytes, c.signature, 8), 0) << c.requested;
        } else {
            EXPECT_EQ(length, kXoStackFileLegacyHeaderLength);
        }
    }
}

TEST(StackFileHeader, TheLegacyShellHeaderReadsAs2400) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    XoStackFileGetHeader(2400, bytes, length);
    const char text[] = "#!/bin/sh\n# Quentrix 2.4 stack\n# The following is not ASCII text,\n"
                        "# so now would be a good time to q out of more\f\nexec xo $0 \"$@\"\n";
    // sizeof counts the literal's closing NUL, hence the subtraction. The 130 characters and 125
    // zero bytes make up the 255 bytes of the header.
    ASSERT_EQ(sizeof(text) - 1, 130u);
    Bytes header(bytes, bytes + length);
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 130), Text(text));
    EXPECT_EQ(Bytes(header.begin() + 130, header.end()), Bytes(125, 0));

    // Two bytes follow the header, so a reader that took too much would show in the offset checked
    // at the end.
    Input in(header + B({0, 2}));
    uint32_t version = 0;
    // Starting from a text that is not null shows that a successful read clears the error.
    const char* error = "unset";
    ASSERT_EQ(XoStackFileReadHeader(*in, version, error), kXoIOStatusOk);
    EXPECT_EQ(version, 2400u);
    EXPECT_EQ(error, nullptr);
    // The stream stands after the 255 bytes.
    EXPECT_EQ(in->getOffset(), 255u);
}

// Pads the text with zero bytes to the full header length, so that a refusal comes from the text
// and not from a short stream.
Bytes LegacyWith(const std::string& text) {
    Bytes header = Text(text);
    header.resize(kXoStackFileLegacyHeaderLength, 0);
    return header;
}

TEST(StackFileHeader, LegacyHeadersAfterATextModeTransferOrWithoutTheMark) {
    struct Case {
        std::string text;
        uint32_t status;
        bool transfer;
        uint32_t version;
    };
    // The product word matches in either case, and 1.3 reads as 1 * 1000 + 3 * 100 = 1300. Changed
    // or missing line ends around the shell line give the transfer message. Another product word,
    // or a version without its minor digit, is refused with no message.
    const Case cases[] = {
        {"#!/bin/sh\n# quentrix 1.3 stack\n", kXoIOStatusOk, false, 1300},
        {"#!/bin/sh\r\n# Quentrix 2.4 stack\r\n", kXoIOStatusError, true, 0},
        {"# Quentrix 2.4 stack\n", kXoIOStatusError, true, 0},
        {"#!/bin/sh # Quentrix 2.4 stack\n", kXoIOStatusError, true, 0},
        {"#!/bin/sh\n# Another 2.4 stack\n", kXoIOStatusError, false, 0},
        {"#!/bin/sh\n# Quentrix 2", kXoIOStatusError, false, 0},
    };
    for (const Case& c : cases) {
        Input in(LegacyWith(c.text));
        uint32_t version = 0;
        const char* error = nullptr;
        EXPECT_EQ(XoStackFileReadHeader(*in, version, error), c.status) << c.text;
        if (c.status == kXoIOStatusOk) {
            EXPECT_EQ(version, c.version);
        }
        if (c.transfer) {
            EXPECT_STREQ(error, "stack was corrupted by a non-binary file transfer");
        } else {
            EXPECT_EQ(error, nullptr);
        }
    }
    // Too short for either header.
    Input tiny(Text("ZARB"));
    // Four bytes are fewer than the eight of a signature. The status alone is checked here, not
    // the error text.
    uint32_t version = 0;
    const char* error = nullptr;
    EXPECT_EQ(XoStackFileReadHeader(*tiny, version, error), kXoIOStatusError);
}

} // namespace
