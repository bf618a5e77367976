// The text form of script-only stacks: header forms accepted and refused, where the script
// starts, the line-ending styles, the byte-order marks, the bytes written and the test that
// tells whether a text may hold a stack.
#include "stacks/script_only_text.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string Utf8(XoStringRef string) {
    if (string == nullptr) return "<none>";
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(string, bytes, count)) return "<failed>";
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// A function that returns a value cannot use ASSERT_TRUE, so a failed conversion is recorded and
// whatever the reference then holds is returned.
XoAutoRef<XoString> Make(const std::string& utf8) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8.data()),
                                        static_cast<uint32_t>(utf8.size()), kXoStringEncodingUTF8, false,
                                        string.out()));
    return string;
}

// The bytes go to the parser as they are, so a caller whose text has a byte-order mark must cut it
// off first and pass the encoding it stands for.
bool Parse(const std::string& bytes, XoScriptOnlyText& r_text,
           XoStringEncoding encoding = kXoStringEncodingNative) {
    return XoScriptOnlyTextParse(reinterpret_cast<const uint8_t*>(bytes.data()),
                                 static_cast<uint32_t>(bytes.size()), encoding, r_text);
}

TEST(ScriptOnlyText, HeaderFormsAndWhereTheScriptStarts) {
    struct Case {
        const char* text;
        const char* name; // null: not script-only text
        const char* behavior;
        const char* script;
        XoLineEndingStyle style;
    };
    // In every accepted case the script comes back with line feeds only, and the style alone
    // remembers what the text used. In "on a\rb\r\n" the first carriage return has no line feed
    // after it, so the style is CR even though a CRLF follows, and both ends become "\n".
    const Case cases[] = {
        {"script \"Lib\"\non a\nend a\n", "Lib", nullptr, "on a\nend a\n", kXoLineEndingLF},
        {"script \"Lib\"", "Lib", nullptr, "", kXoLineEndingLF},
        {"SCRIPT \"Lib\" WITH PARENTSCRIPT \"Base\"\non a\n", "Lib", "Base", "on a\n", kXoLineEndingLF},
        {"script \"Lib\" with behavior \"Base\"", "Lib", "Base", "", kXoLineEndingLF},
        {"  script   \"My Lib\"  -- a comment\nbody", "My Lib", nullptr, "body", kXoLineEndingLF},
        // A continued header: the script starts after the header's last line.
        {"script \\\n  \"Lib\"\nbody", "Lib", nullptr, "body", kXoLineEndingLF},
        // A ";" ends the header; the rest of its line is not script.
        {"script \"Lib\"; on a\nbody", "Lib", nullptr, "body", kXoLineEndingLF},
        {"script \"Lib\"\r\non a\r\nend a\r\n", "Lib", nullptr, "on a\nend a\n", kXoLineEndingCRLF},
        {"script \"Lib\"\ron a\rend a", "Lib", nullptr, "on a\nend a", kXoLineEndingCR},
        // The first carriage return decides.
        {"script \"Lib\"\non a\r\nend a", "Lib", nullptr, "on a\nend a", kXoLineEndingCRLF},
        {"script \"Lib\"\non a\rb\r\n", "Lib", nullptr, "on a\nb\n", kXoLineEndingCR},
        {"script \"\"\n", "", nullptr, "", kXoLineEndingLF},
        {"script \"Lib\" extra\nbody", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"\nscript \"Lib\"\nbody", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"-- a comment\nscript \"Lib\"", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"script Lib\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"script \"Lib\" with \"Base\"\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"script \"Lib\" with behavior\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"script \"Lib\" with behavior \"Base\" more\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"script \"Lib\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"scripts \"Lib\"\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"on startup\nend startup\n", nullptr, nullptr, nullptr, kXoLineEndingLF},
        {"", nullptr, nullptr, nullptr, kXoLineEndingLF},
    };
    for (const Case& c : cases) {
        XoScriptOnlyText text;
        bool parsed = Parse(c.text, text);
        EXPECT_EQ(parsed, c.name != nullptr) << c.text;
        // A wrong verdict has been reported by the line above. Going on is possible only when both
        // sides say yes: a refused text has no parts to compare, and a null expected name cannot
        // be compared as text.
        if (!parsed || c.name == nullptr) continue;
        EXPECT_EQ(Utf8(text.name), c.name) << c.text;
        EXPECT_EQ(Utf8(text.behavior), c.behavior != nullptr ? c.behavior : "<none>") << c.text;
        EXPECT_EQ(Utf8(text.script), c.script) << c.text;
        EXPECT_EQ(text.lineEndings, c.style) << c.text;
    }
}

// A long text's header is read from its first lines when it ends there, else from the whole
// text: a header that goes on past the first kilobyte reads as it did, and so does one that is
// refused.
TEST(ScriptOnlyText, HeadersOfLongTexts) {
    // The run of dashes holds no line feed. After the 13 characters of a plain header line and the
    // 5 of "on a\n", the next line feed is at offset 3018, well past the first kilobyte, so the
    // text is long and its header is complete early.
    const std::string body = "on a\n" + std::string(3000, '-') + "\nend a\n";
    // At 1100 characters this is longer than a kilobyte by itself, so whatever follows it in a
    // header lies beyond the first 1024 characters.
    const std::string blanks(1100, ' ');
    struct Case {
        std::string text;
        const char* name; // null: not script-only text
        const char* behavior;
        std::string script;
    };
    // The continued header shows why one more line feed is not enough: "script \\\n" takes 9
    // characters and the blanks run to offset 1108, so the first line feed past the kilobyte is at
    // 1110, and the name comes only after it. The refused cases check that a late error is still
    // found.
    const Case cases[] = {
        {"script \"Lib\"\n" + body, "Lib", nullptr, body},
        {"script \"Lib\" with behavior \"Base\"\n" + body, "Lib", "Base", body},
        // The header's line is longer than the first kilobyte.
        {"script \"Lib\"" + blanks + "-- a comment\n" + body, "Lib", nullptr, body},
        // Continued past the first line feed after the first kilobyte.
        {"script \\\n" + blanks + "\\\n\"Lib\"\n" + body, "Lib", nullptr, body},
        {"script \"Lib\" with behavior" + blanks + "\\\n\"Base\"\n" + body, "Lib", "Base", body},
        // A block comment that ends past it.
        {"script \"Lib\" /*" + blanks + "\n*/\n" + body, "Lib", nullptr, body},
        {"script \"Lib\";" + blanks + "\n" + body, "Lib", nullptr, body},
        {"script \"Lib\" extra" + blanks + "\n" + body, nullptr, nullptr, ""},
        {"script \"Lib\" /*" + blanks + "\n*/ extra\n" + body, nullptr, nullptr, ""},
        {"script \\\n" + blanks + "\\\n" + blanks + "\n" + body, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        XoScriptOnlyText text;
        bool parsed = Parse(c.text, text);
        // The label is cut to 40 characters because each text runs to more than 3000.
        EXPECT_EQ(parsed, c.name != nullptr) << c.text.substr(0, 40);
        if (!parsed || c.name == nullptr) continue;
        EXPECT_EQ(Utf8(text.name), c.name) << c.text.substr(0, 40);
        EXPECT_EQ(Utf8(text.behavior), c.behavior != nullptr ? c.behavior : "<none>") << c.text.substr(0, 40);
        EXPECT_EQ(Utf8(text.script), c.script) << c.text.substr(0, 40);
    }
}

TEST(ScriptOnlyText, UnicodeSeparatorsAndEncodings) {
    XoScriptOnlyText text;
    // The literal is split because a hex escape takes in every hex digit after it: "\xA8" followed
    // directly by "b" would be read as one longer escape.
    ASSERT_TRUE(Parse("script \"L\xC3\xBC\"\na\xE2\x80\xA8"
                      "b\xE2\x80\xA9"
                      "c",
                      text, kXoStringEncodingUTF8));
    EXPECT_EQ(Utf8(text.name), "L\xC3\xBC");
    // The line separator U+2028 becomes a vertical tab, so it does not end a script line, while
    // the paragraph separator U+2029 becomes a line feed.
    EXPECT_EQ(Utf8(text.script), "a\x0B"
                                 "b\nc");

    // UTF-16LE after its mark, as the sniffing finds it.
    const std::string utf16le("\xFF\xFEs\0c\0r\0i\0p\0t\0 \0\"\0X\0\"\0\n\0o\0k\0", 28);
    // ASCII and 99 are not results expected here, so the checks below fail if the sniffing leaves
    // either output unset.
    XoStringEncoding encoding = kXoStringEncodingASCII;
    uint32_t mark = 99;
    XoScriptOnlyTextSniffMark(reinterpret_cast<const uint8_t*>(utf16le.data()), 28, encoding, mark);
    ASSERT_EQ(encoding, kXoStringEncodingUTF16LE);
    ASSERT_EQ(mark, 2u);
    XoScriptOnlyText wide;
    // Cutting off the 2 bytes of the mark leaves 26, which is 13 whole UTF-16 units. A wrong cut
    // would put every unit out of step.
    ASSERT_TRUE(Parse(utf16le.substr(mark), wide, encoding));
    EXPECT_EQ(Utf8(wide.name), "X");
    EXPECT_EQ(Utf8(wide.script), "ok");
}

TEST(ScriptOnlyText, ByteOrderMarks) {
    struct Case {
        std::string bytes;
        XoStringEncoding encoding;
        uint32_t mark;
    };
    // The UTF-32LE mark begins with the UTF-16LE one, so the longer has to be tried first: FF FE
    // 00 00 is UTF-32LE with 4 bytes, but FF FE 00 falls back to UTF-16LE with 2. An incomplete
    // UTF-8 mark counts as no mark at all. Cases with zero bytes give their length, since a plain
    // literal would end at the first zero.
    const Case cases[] = {
        {std::string("\xFF\xFE\0\0", 4), kXoStringEncodingUTF32LE, 4},
        {std::string("\0\0\xFE\xFF", 4), kXoStringEncodingUTF32BE, 4},
        {std::string("\xFF\xFE\0", 3), kXoStringEncodingUTF16LE, 2},
        {"\xFE\xFFxy", kXoStringEncodingUTF16BE, 2},
        {"\xFF\xFExy", kXoStringEncodingUTF16LE, 2},
        {"\xEF\xBB\xBFscript", kXoStringEncodingUTF8, 3},
        {"\xEF\xBB", kXoStringEncodingNative, 0},
        {"script", kXoStringEncodingNative, 0},
        {"", kXoStringEncodingNative, 0},
    };
    for (const Case& c : cases) {
        XoStringEncoding encoding = kXoStringEncodingASCII;
        uint32_t mark = 99;
        XoScriptOnlyTextSniffMark(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                  static_cast<uint32_t>(c.bytes.size()), encoding, mark);
        EXPECT_EQ(encoding, c.encoding) << c.bytes.size();
        EXPECT_EQ(mark, c.mark) << c.bytes.size();
    }
}

// A null behavior is passed on as a null string, which gives a header with no behavior clause.
// Failure to format is recorded and comes back as an empty string, which no written text equals
// because each starts with the mark.
std::string Formatted(const char* name, const char* behavior, const char* script, XoLineEndingStyle style) {
    XoAutoRef<XoData> bytes;
    XoAutoRef<XoString> behavior_string = behavior != nullptr ? Make(behavior) : XoAutoRef<XoString>();
    EXPECT_TRUE(XoScriptOnlyTextFormat(Make(name).get(), behavior_string.get(), Make(script).get(), style,
                                       bytes.out()));
    if (!bytes) return "";
    return std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(bytes.get())),
                       XoDataGetLength(bytes.get()));
}

TEST(ScriptOnlyText, BytesWrittenAndReadBack) {
    EXPECT_EQ(Formatted("Lib", nullptr, "on a\nend a\n", kXoLineEndingLF),
              "\xEF\xBB\xBFscript \"Lib\"\non a\nend a\n");
    EXPECT_EQ(Formatted("Lib", "Base", "on a\nend a", kXoLineEndingCRLF),
              "\xEF\xBB\xBFscript \"Lib\" with behavior \"Base\"\r\non a\r\nend a");
    // The header line gets its ending even when there is no script after it, and in the chosen
    // style.
    EXPECT_EQ(Formatted("L\xC3\xBC", nullptr, "", kXoLineEndingCR), "\xEF\xBB\xBFscript \"L\xC3\xBC\"\r");

    // What is written reads back as it was, style included.
    for (XoLineEndingStyle style : {kXoLineEndingLF, kXoLineEndingCR, kXoLineEndingCRLF}) {
        // The script goes in with line feeds whatever the style, and must come out the same way,
        // so a style that was written wrongly shows up in lineEndings or as stray characters in
        // the script.
        std::string bytes = Formatted("Lib", "Base", "on a\n  put 1\nend a\n", style);
        XoStringEncoding encoding = kXoStringEncodingNative;
        uint32_t mark = 0;
        XoScriptOnlyTextSniffMark(reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<uint32_t>(bytes.size()), encoding, mark);
        XoScriptOnlyText text;
        ASSERT_TRUE(Parse(bytes.substr(mark), text, encoding));
        EXPECT_EQ(Utf8(text.name), "Lib");
        EXPECT_EQ(Utf8(text.behavior), "Base");
        EXPECT_EQ(Utf8(text.script), "on a\n  put 1\nend a\n");
        EXPECT_EQ(text.lineEndings, style);
    }
}

// Compares text unit by unit in UTF-16. Going through Utf8 would hide the difference under test,
// as a lone surrogate has no UTF-8 form.
std::u16string Units(XoStringRef string) {
    std::u16string units(XoStringGetLength(string), u'\0');
    XoStringGetChars(string, XoRange{0, uint32_t(units.size())}, reinterpret_cast<XoUnichar*>(units.data()));
    return units;
}

// UTF-8 cannot carry an unpaired surrogate, and the UTF-8 reader drops the bytes of one: such a
// unit is read as U+FFFD and written as U+FFFD, so that every save reads back whole.
TEST(ScriptOnlyText, UnpairedSurrogatesBecomeTheReplacementCharacter) {
    struct Case {
        std::u16string text;
        XoStringEncoding encoding;
        std::u16string name;
        std::u16string script;
    };
    // Pairing goes by neighbours: in DBFF DBFF DC00 the first unit is followed by another high
    // surrogate and is replaced, while the second pairs with DC00 and is kept.
    const Case cases[] = {
        {u"script \"A\xD800\"\nx\xDC00y", kXoStringEncodingUTF16LE, u"A\xFFFD",
         u"x\xFFFD"
         u"y"},
        {u"script \"A\"\n\xDBFF\xDBFF\xDC00", kXoStringEncodingUTF16BE, u"A", u"\xFFFD\xDBFF\xDC00"},
        {u"script \"A\"\n\xD83D\xDE00 end\xD83D", kXoStringEncodingUTF16LE, u"A", u"\xD83D\xDE00 end\xFFFD"},
        {u"script \"\xDFFF\"\r\n\xDFFF", kXoStringEncodingUTF32LE, u"\xFFFD", u"\xFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text.begin(), c.text.end())));
        std::string bytes;
        // Each unit is laid out by hand, so that lone surrogates reach the parser untouched. D800
        // becomes 00 D8 in UTF-16LE, D8 00 in UTF-16BE and 00 D8 00 00 in UTF-32LE.
        for (char16_t unit : c.text) {
            uint8_t low = uint8_t(unit), high = uint8_t(unit >> 8);
            if (c.encoding == kXoStringEncodingUTF16LE) bytes += {char(low), char(high)};
            if (c.encoding == kXoStringEncodingUTF16BE) bytes += {char(high), char(low)};
            if (c.encoding == kXoStringEncodingUTF32LE) bytes += {char(low), char(high), '\0', '\0'};
        }
        XoScriptOnlyText text;
        ASSERT_TRUE(Parse(bytes, text, c.encoding));
        EXPECT_EQ(Units(text.name), c.name);
        EXPECT_EQ(Units(text.script), c.script);
    }

    // A script that holds one anyway (set from other text) is written with U+FFFD in its place.
    const std::u16string script = u"a\xD800"
                                  u"b\xDC00";
    // Built from UTF-16 units and not with Make, whose UTF-8 input could not carry the lone
    // surrogates.
    XoAutoRef<XoString> lone;
    ASSERT_TRUE(XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(script.data()),
                                        uint32_t(script.size()), lone.out()));
    XoAutoRef<XoData> written;
    ASSERT_TRUE(XoScriptOnlyTextFormat(Make("L").get(), nullptr, lone.get(), kXoLineEndingLF, written.out()));
    const std::string bytes(reinterpret_cast<const char*>(XoDataGetBytePtr(written.get())),
                            XoDataGetLength(written.get()));
    EXPECT_EQ(bytes, "\xEF\xBB\xBFscript \"L\"\na\xEF\xBF\xBD"
                     "b\xEF\xBF\xBD");
    XoScriptOnlyText again;
    // The 3 bytes skipped are the UTF-8 mark.
    ASSERT_TRUE(Parse(bytes.substr(3), again, kXoStringEncodingUTF8));
    EXPECT_EQ(Units(again.script), u"a\xFFFD"
                                   u"b\xFFFD");
}

#ifdef TARVISH_FAULT_INJECTION
// Every failing allocation of a read or a write of text with unpaired surrogates fails it, with
// nothing written to the parts and nothing leaked, until one succeeds with the whole text.
TEST(ScriptOnlyText, FailingAllocationsFailAReadOrAWriteCleanly) {
    // 14 units in 28 bytes, with no mark. The name and the script each hold a lone surrogate, so
    // the replacing of both is among the work that is made to fail.
    const std::string utf16le("s\0c\0r\0i\0p\0t\0 \0\"\0A\0\x00\xD8\"\0\n\0x\0\x00\xDC", 28);
    // Each pass moves the failure to a later allocation, until the read gets through with none
    // failing. The limit of 400 stops the loop if that never happens.
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 400) << "never succeeded";
        XoScriptOnlyText text;
        XoMemoryFailAfter(n);
        bool parsed = Parse(utf16le, text, kXoStringEncodingUTF16LE);
        // Failing is switched off before anything is checked, because the checks build strings of
        // their own and must not be hit by it. The error left by the failed read is then cleared,
        // so that it does not carry over into the next pass.
        XoMemoryFailAfter(-1);
        XoErrorReset();
        if (!parsed) {
            EXPECT_EQ(text.name, nullptr) << n;
            EXPECT_EQ(text.script, nullptr) << n;
            continue;
        }
        EXPECT_EQ(Units(text.name), u"A\xFFFD");
        EXPECT_EQ(Units(text.script), u"x\xFFFD");
        break;
    }
    const std::u16string script = u"a\xD800";
    XoAutoRef<XoString> lone;
    ASSERT_TRUE(XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(script.data()),
                                        uint32_t(script.size()), lone.out()));
    // The name and the script are made before the loop, so that only the allocations of the
    // formatting itself are made to fail.
    XoAutoRef<XoString> name = Make("L");
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 400) << "never succeeded";
        // A plain reference, not one that releases itself: it must still be null after a failed
        // write, and after the successful one it is released by hand below.
        XoDataRef written = nullptr;
        XoMemoryFailAfter(n);
        bool made = XoScriptOnlyTextFormat(name.get(), nullptr, lone.get(), kXoLineEndingCRLF, written);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        if (!made) {
            EXPECT_EQ(written, nullptr) << n;
            continue;
        }
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(written)), XoDataGetLength(written)),
            "\xEF\xBB\xBFscript \"L\"\r\na\xEF\xBF\xBD");
        XoValueRelease(written);
        break;
    }
}
#endif

TEST(ScriptOnlyText, NamesThatCannotStandInAHeader) {
    // The name is written between quotes without escaping, so a quote would end it early: the last
    // case would read back as a stack named x with behavior y. Line ends would break the header
    // line, and the Unicode separators are refused along with them. An empty name is allowed, as
    // the parser accepts one too.
    const struct {
        const char* name;
        bool writable;
    } cases[] = {
        {"Lib", true},
        {"My Lib 2", true},
        {"", true},
        {"L\xC3\xBC", true},
        {"a\"b", false},
        {"a\nb", false},
        {"a\rb", false},
        {"a\xE2\x80\xA8"
         "b",
         false},
        {"a\xE2\x80\xA9", false},
        {"x\" with behavior \"y", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XoScriptOnlyTextNameIsWritable(Make(c.name).get()), c.writable) << c.name;
}

TEST(ScriptOnlyText, TextsThatCouldBeStacks) {
    // This check is narrower than the parser: a lone header naming a behavior parses, yet is not
    // taken for a stack here. Length counts as well: "ZARB8100" with 8 characters is refused and
    // one more makes it pass, in capitals only. The marked text that passes has 13 characters, 3
    // for the mark and 10 for the header.
    const struct {
        std::string text;
        bool stack;
    } cases[] = {
        {"script \"Lib\"", true},
        {"script \"Lib\"\non a\nend a", true},
        {"script \"Lib\" with behavior \"Base\"", false},
        {"ZARB8100", false},
        {"ZARB8100x", true},
        {"zarb81000", false},
        {"#!/bin/sh\n# Quentrix 2.4 stack\n", true},
        {"\xC3\xAF\xC2\xBB\xC2\xBFscript \"L\"", true}, // the mark as three native characters
        {"\xC3\xAF\xC2\xBB\xC2\xBFscript \"", false},   // 11 characters
        {"card 1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XoStringCouldBeStack(Make(c.text).get()), c.stack) << c.text;
}

} // namespace
