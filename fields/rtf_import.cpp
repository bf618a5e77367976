// The RTF reader: a streaming tokenizer and a group-state machine. "{" pushes a copy of the
// formatting state and "}" pops it; control words change the state or switch the destination;
// text is collected into runs handed, with their attributes, to a sink (paragraph starts with
// paragraph records, runs with run records). Work is linear in the input and memory bounded by
// it: strings in the group states are shared between copies, and groups nest at most
// kMaxGroupDepth deep (deeper ones end the reading as a group without memory would).
#include "fields/field.h"
#include "fields/rich_text.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/name.h"
#include "services/clipboard/rtf_text_conversion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The count includes the base state made by the constructor, so 4095 nested groups fit, and the
// "{" that would make the 4097th state ends the reading with error 3.
constexpr size_t kMaxGroupDepth = 4096;
// Font names are kept to this many bytes (a face name is at most 31 characters).
constexpr size_t kMaxFontName = 255;

// Code page identifiers as the byte conversion takes them.
constexpr uint32_t kWindowsPage = 0x10000;
// A group stores this marker instead of a real page, and pageOf() resolves it when a byte arrives.
// A later \ansicpg therefore also affects groups that were opened before it.
constexpr uint32_t kDocumentPage = 0xFFFFFFFFu; // the state's "the document's"
constexpr uint32_t kMacRoman = 1024;

// A destination says what the bytes and words of a group mean. It is part of the group state, so
// nested groups inherit it and "}" restores the outer one. closeGroup() recognises the end of a
// destination by comparing the closing state with the enclosing one.
enum Destination : uint8_t {
    kSkipped = 0,
    kText = 1,
    kFontTable = 2,
    kColourTable = 3,
    kOldNumbering = 4,
    kNumberingTextBefore = 5,
    kListTable = 7,
    kLevelText = 8,
    kListOverrideTable = 9,
    kListText = 10,
    kFieldInstruction = 12,
};

// These bits exist inside the reader. handOutRun() translates them into the text style bits and
// the vertical shift of the run record.
enum StyleBit : uint32_t {
    kItalic = 1,
    kBold = 2,
    kUnderline = 4,
    kSuperscript = 8,
    kSubscript = 16,
    kStrikeout = 32,
    kLink = 64,
};

using SharedText = std::shared_ptr<const std::u16string>;

// Copies of a group state share the same pointer, so the first test settles the common case
// without reading the text. A null pointer and an empty string count as different.
bool SameShared(const SharedText& a, const SharedText& b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return *a == *b;
}

// One entry of the group stack, copied on "{". The font name and the metadata and link strings are
// shared pointers to constant text, so a copy duplicates pointers and plain numbers.
struct GroupState {
    uint8_t destination = kText;
    uint32_t codePage = kDocumentPage;
    int32_t skipCount = 1;
    std::shared_ptr<const std::string> fontName;
    uint32_t style = 0;
    // In half points, as \fs gives it. 0 means no size was given, and a run then goes out with
    // text size 0.
    int32_t fontSize = 0;
    // Colours are packed values taken from the colour table, with -1 standing for no colour.
    int32_t textColour = -1;
    int32_t background = -1;
    // The base depends on the source: \ilvl stores 0 to 8, while old numbering stores 1 to 9.
    // handOutParagraph() treats the two cases separately.
    uint32_t listLevel = 0;
    int32_t listOverride = 0;
    // Set when an old numbering group or a list text group closes, not by the list table. 0 means
    // no such style.
    uint32_t listStyle = 0;
    uint32_t alignment = 0;
    // Paragraph measures are kept in twips, as the control words give them. They are divided by 20
    // when the paragraph record is made.
    int32_t borderWidth = 0, padding = 0, firstIndent = 0, leftIndent = 0, rightIndent = 0, spaceBefore = 0,
            spaceAfter = 0;
    int32_t paragraphBackground = -1, borderColour = -1;
    SharedText runMetadata, paragraphMetadata, link;

    // closeGroup() asks this before it pops a state. The paragraph record is built from the top
    // state, so a difference here means the pending text has to go out first. Character attributes
    // are left out because pending text keeps its own copy of them in m_run_attributes.
    bool sameParagraph(const GroupState& o) const {
        return listLevel == o.listLevel && listOverride == o.listOverride && listStyle == o.listStyle &&
               alignment == o.alignment && borderWidth == o.borderWidth && padding == o.padding &&
               firstIndent == o.firstIndent && leftIndent == o.leftIndent && rightIndent == o.rightIndent &&
               spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter &&
               paragraphBackground == o.paragraphBackground && borderColour == o.borderColour &&
               SameShared(paragraphMetadata, o.paragraphMetadata);
    }
};

// The character attributes of a run as they are handed out.
struct RunAttributes {
    std::shared_ptr<const std::string> fontName;
    uint32_t style = 0;
    int32_t fontSize = 0, textColour = -1, background = -1;
    SharedText metadata, link;

    // Strings are compared by content when the pointers differ, so choosing an equal font name or
    // link again does not split a run.
    bool operator==(const RunAttributes& o) const {
        bool same_font = fontName == o.fontName ||
                         (fontName != nullptr && o.fontName != nullptr && *fontName == *o.fontName);
        return same_font && style == o.style && fontSize == o.fontSize && textColour == o.textColour &&
               background == o.background && SameShared(metadata, o.metadata) && SameShared(link, o.link);
    }
};

// The charset starts at 1, which CodePageOfCharset() maps to the document's page. A font without
// \fcharset therefore follows \ansi, \mac or \ansicpg.
struct FontEntry {
    int32_t number = 0;
    std::string name;
    int32_t charset = 1;
    std::shared_ptr<const std::string> shared; // the name, once the entry is complete
};

// levels counts the \listlevel words seen so far, so the level being described is styles[levels -
// 1]. The count can pass 9, so it has to be checked before it is used as an index. A style of 0
// means not chosen yet.
struct ListEntry {
    int32_t id = -1;
    uint32_t styles[9] = {};
    uint32_t levels = 0;
};

// Links the number used by \ls in the text to the identifier of a list in the list table.
struct OverrideEntry {
    int32_t number = 0;
    int32_t listId = 0;
};

// Several spellings can share one value, for example \par and \line. Code that must tell them
// apart has to look at Token::word, as fontTableWord() does for "*".
enum class Word : uint8_t {
    kNone,
    kTab,
    kUnicode,
    kPar,
    kRow,
    kCell,
    kBullet,
    kLquote,
    kRquote,
    kLdblquote,
    kRdblquote,
    kPard,
    kQl,
    kQc,
    kQr,
    kUc,
    kDeff,
    kFonttbl,
    kColortbl,
    kF,
    kFs,
    kB,
    kI,
    kUl,
    kStrike,
    kSuper,
    kSub,
    kUlnone,
    kNosupersub,
    kPlain,
    kCf,
    kCb,
    kAnsi,
    kMac,
    kPc,
    kPca,
    kAnsicpg,
    kLs,
    kIlvl,
    kCbpat,
    kBrdrcf,
    kBrdrw,
    kBrdsp,
    kFi,
    kLi,
    kRi,
    kSb,
    kSa,
    kListtable,
    kListoverridetable,
    kListtext,
    kFldinst,
    kSkipDestination,
    kPn,
    kBin,
    // Words of the other destinations.
    kFcharset,
    kFname,
    kRed,
    kGreen,
    kBlue,
    kPnlvl,
    kPnlvlblt,
    kPnlvlbody,
    kPndec,
    kPnlcltr,
    kPnucltr,
    kPnlcrm,
    kPnucrm,
    kPntxtb,
    kPntxta,
    kList,
    kListid,
    kListlevel,
    kLevelnfc,
    kLeveltext,
    kListoverride,
};

// Built once, on the first look-up, and shared by later readers. The keys are views of string
// literals, which live as long as the program. Matching is case sensitive. The "\n" and "\r" keys
// make a backslash before a line end a paragraph break, while a bare line end is dropped by
// next().
const std::unordered_map<std::string_view, Word>& WordTable() {
    static const std::unordered_map<std::string_view, Word> table = {
        {"tab", Word::kTab},
        {"u", Word::kUnicode},
        {"par", Word::kPar},
        {"line", Word::kPar},
        {"\n", Word::kPar},
        {"\r", Word::kPar},
        {"row", Word::kRow},
        {"cell", Word::kCell},
        {"bullet", Word::kBullet},
        {"lquote", Word::kLquote},
        {"rquote", Word::kRquote},
        {"ldblquote", Word::kLdblquote},
        {"rdblquote", Word::kRdblquote},
        {"pard", Word::kPard},
        {"ql", Word::kQl},
        {"qc", Word::kQc},
        {"qr", Word::kQr},
        {"uc", Word::kUc},
        {"deff", Word::kDeff},
        {"fonttbl", Word::kFonttbl},
        {"colortbl", Word::kColortbl},
        {"f", Word::kF},
        {"fs", Word::kFs},
        {"b", Word::kB},
        {"i", Word::kI},
        {"ul", Word::kUl},
        {"strike", Word::kStrike},
        {"super", Word::kSuper},
        {"up", Word::kSuper},
        {"sub", Word::kSub},
        {"dn", Word::kSub},
        {"ulnone", Word::kUlnone},
        {"nosupersub", Word::kNosupersub},
        {"plain", Word::kPlain},
        {"cf", Word::kCf},
        {"cb", Word::kCb},
        {"chcbpat", Word::kCb},
        {"highlight", Word::kCb},
        {"ansi", Word::kAnsi},
        {"mac", Word::kMac},
        {"pc", Word::kPc},
        {"pca", Word::kPca},
        {"ansicpg", Word::kAnsicpg},
        {"ls", Word::kLs},
        {"ilvl", Word::kIlvl},
        {"cbpat", Word::kCbpat},
        {"brdrcf", Word::kBrdrcf},
        {"brdrw", Word::kBrdrw},
        {"brdsp", Word::kBrdsp},
        {"fi", Word::kFi},
        {"li", Word::kLi},
        {"ri", Word::kRi},
        {"sb", Word::kSb},
        {"sa", Word::kSa},
        {"listtable", Word::kListtable},
        {"listoverridetable", Word::kListoverridetable},
        {"listtext", Word::kListtext},
        {"fldinst", Word::kFldinst},
        {"*", Word::kSkipDestination},
        {"header", Word::kSkipDestination},
        {"stylesheet", Word::kSkipDestination},
        {"info", Word::kSkipDestination},
        {"object", Word::kSkipDestination},
        {"pict", Word::kSkipDestination},
        {"pntext", Word::kSkipDestination},
        {"pn", Word::kPn},
        {"bin", Word::kBin},
        {"fcharset", Word::kFcharset},
        {"fname", Word::kFname},
        {"red", Word::kRed},
        {"green", Word::kGreen},
        {"blue", Word::kBlue},
        {"pnlvl", Word::kPnlvl},
        {"pnlvlblt", Word::kPnlvlblt},
        {"pnlvlbody", Word::kPnlvlbody},
        {"pndec", Word::kPndec},
        {"pnlcltr", Word::kPnlcltr},
        {"pnucltr", Word::kPnucltr},
        {"pnlcrm", Word::kPnlcrm},
        {"pnucrm", Word::kPnucrm},
        {"pntxtb", Word::kPntxtb},
        {"pntxta", Word::kPntxta},
        {"list", Word::kList},
        {"listid", Word::kListid},
        {"listlevel", Word::kListlevel},
        {"levelnfc", Word::kLevelnfc},
        {"leveltext", Word::kLeveltext},
        {"listoverride", Word::kListoverride},
    };
    return table;
}

// The code page of a font character set (kDocumentPage for 1, 0 for an unlisted set).
uint32_t CodePageOfCharset(int32_t charset) {
    switch (charset) {
    case 0:
        return kWindowsPage + 1252;
    case 1:
        return kDocumentPage;
    case 2:
        return 6;
    case 77:
        return kMacRoman;
    case 128:
        return kWindowsPage + 932;
    case 129:
        return kWindowsPage + 949;
    case 130:
        return kWindowsPage + 1361;
    case 134:
        return kWindowsPage + 936;
    case 136:
        return kWindowsPage + 950;
    case 161:
        return kWindowsPage + 1253;
    case 162:
        return kWindowsPage + 1254;
    case 163:
        return kWindowsPage + 1258;
    case 177:
        return kWindowsPage + 1255;
    case 178:
        return kWindowsPage + 1256;
    case 186:
        return kWindowsPage + 1257;
    case 204:
        return kWindowsPage + 1251;
    case 222:
        return kWindowsPage + 874;
    case 238:
        return kWindowsPage + 1250;
    case 254:
        return kWindowsPage + 437;
    default:
        return 0;
    }
}

// word is a view into the input bytes, so a token is valid as long as they are. parameter stays 0
// when hasParameter is false, which is why \li alone acts like \li0. Words that mean "on" without
// a number have to test hasParameter.
struct Token {
    enum Kind : uint8_t { kEnd, kOpen, kClose, kWord, kByte, kError } kind = kEnd;
    std::string_view word;
    bool hasParameter = false;
    int32_t parameter = 0;
    uint8_t byte = 0;
    uint32_t error = 0;
};

// Text passes through two buffers: raw bytes in m_pending_bytes, then UTF-16 in m_pending_text,
// which handOutRun() gives to the sink. Bytes are younger than the converted text, so anything
// that appends to the text directly must convert them first. An object reads its input once.
class RtfReader {
  public:
    // The base state makes m_groups.back() valid from the start, and closeGroup() refuses to pop
    // it. The input is not copied and has to outlive the reader.
    RtfReader(const uint8_t* bytes, size_t length, XoRtfSink sink, void* context)
        : m_bytes(bytes), m_length(length), m_sink(sink), m_context(context) {
        m_groups.emplace_back();
    }

    // Returns false for malformed input, with m_error set, and also when the sink refuses a record
    // or a string cannot be made, with m_error still 0. Text pending at that moment is not handed
    // out.
    bool read() {
        while (true) {
            Token token = next();
            if (token.kind == Token::kEnd) break;
            if (token.kind == Token::kError) {
                m_error = token.error;
                return false;
            }
            if (m_skip_remaining > 0) {
                if (token.kind == Token::kOpen || token.kind == Token::kClose) {
                    m_skip_remaining = 0;
                } else {
                    // A binary run counts as one skipped token together with its data. Its bytes
                    // have to be stepped over here, or they would be read as braces and control
                    // words.
                    if (token.kind == Token::kWord && token.word == "bin") skipBinary(token);
                    --m_skip_remaining;
                    continue;
                }
            }
            if (!handle(token)) return false;
        }
        // Groups left open at the end of the input are accepted. A final \par adds no empty
        // paragraph, because handOutRun() does nothing without text and the paragraph record stays
        // pending.
        return handOutRun();
    }

    // Still 0 after a failure that came from the sink or from making a string, so read() has to be
    // asked for success.
    uint32_t error() const { return m_error; }

    // The reader owns one reference each in m_link and m_metadata, and a copy would release them
    // twice.
    RtfReader(const RtfReader&) = delete;
    RtfReader& operator=(const RtfReader&) = delete;
    ~RtfReader() {
        XoValueRelease(reinterpret_cast<XoValueRef>(m_link));
        XoValueRelease(m_metadata);
    }

  private:
    // --- tokenizer ------------------------------------------------------------------------------

    static bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // Returns -1 for a byte that is not a hexadecimal digit.
    static int HexValue(uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Returns one token and leaves m_position just behind it. At the end of the input the token
    // keeps its default kind, kEnd. It does not look at the group state, so bytes and words come
    // out the same way in every destination.
    Token next() {
        Token token;
        // Line ends between tokens only wrap the source and are not text.
        while (m_position < m_length && (m_bytes[m_position] == '\r' || m_bytes[m_position] == '\n'))
            ++m_position;
        if (m_position >= m_length) return token;
        uint8_t c = m_bytes[m_position++];
        if (c == '{') {
            token.kind = Token::kOpen;
            return token;
        }
        if (c == '}') {
            token.kind = Token::kClose;
            return token;
        }
        if (c != '\\') {
            token.kind = Token::kByte;
            token.byte = c;
            return token;
        }
        // A backslash needs a character behind it. The end of the input or a zero byte gives error
        // 5.
        if (m_position >= m_length || m_bytes[m_position] == 0) return error(5);
        c = m_bytes[m_position];
        if (IsLetter(c)) {
            size_t start = m_position;
            while (m_position < m_length && IsLetter(m_bytes[m_position]))
                ++m_position;
            // Words of up to 31 letters pass. The view is made after this test, so longer ones do
            // not reach the look-up.
            if (m_position - start >= 32) return error(6);
            token.kind = Token::kWord;
            token.word = std::string_view(reinterpret_cast<const char*>(m_bytes + start), m_position - start);
            size_t parameter_start = m_position;
            if (m_position < m_length && m_bytes[m_position] == '-') ++m_position;
            while (m_position < m_length && m_bytes[m_position] >= '0' && m_bytes[m_position] <= '9')
                ++m_position;
            size_t parameter_length = m_position - parameter_start;
            // The length includes the minus sign, so up to 19 characters are accepted before error
            // 8.
            if (parameter_length >= 20) return error(8);
            // A lone "-" is not a parameter. The else branch moves back to it, so in \b-x the word
            // is \b without a parameter and "-x" is text.
            if (parameter_length > 0 && !(parameter_length == 1 && m_bytes[parameter_start] == '-')) {
                token.hasParameter = true;
                bool negative = m_bytes[parameter_start] == '-';
                int64_t value = 0;
                // The value is capped at 2^31 after each digit, so long digit strings cannot
                // overflow the 64-bit sum. The clamp below then turns 2147483648 into INT32_MAX,
                // while -2147483648 is kept exactly.
                for (size_t i = parameter_start + (negative ? 1 : 0); i < m_position; ++i)
                    value = std::min<int64_t>(value * 10 + (m_bytes[i] - '0'), int64_t(1) << 31);
                value = negative ? -value : value;
                token.parameter = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
            } else {
                m_position = parameter_start;
            }
            if (m_position < m_length && m_bytes[m_position] == 0) return error(5);
            // One space ends a control word and belongs to it. Further spaces are text, so "\b  x"
            // gives a single space and "x".
            if (m_position < m_length && m_bytes[m_position] == ' ') ++m_position;
            return token;
        }
        ++m_position;
        // Two hexadecimal digits give a byte in the current code page: \'e9 becomes 14 << 4 | 9 =
        // 233. Missing or invalid digits give error 4.
        if (c == '\'') {
            if (m_position + 2 > m_length) return error(4);
            int high = HexValue(m_bytes[m_position]), low = HexValue(m_bytes[m_position + 1]);
            if (high < 0 || low < 0) return error(4);
            m_position += 2;
            token.kind = Token::kByte;
            token.byte = uint8_t(high << 4 | low);
            return token;
        }
        // Escaped backslashes and braces become plain bytes, so they neither open nor close a
        // group.
        if (c == '\\' || c == '{' || c == '}') {
            token.kind = Token::kByte;
            token.byte = c;
            return token;
        }
        // Another character after the backslash is a word of its own, such as "*". It takes no
        // parameter and does not swallow a following space.
        token.kind = Token::kWord;
        token.word = std::string_view(reinterpret_cast<const char*>(m_bytes + m_position - 1), 1);
        return token;
    }

    static Token error(uint32_t code) {
        Token token;
        token.kind = Token::kError;
        token.error = code;
        return token;
    }

    // The bytes of a binary run (after \binN): limited to what the input holds.
    std::string_view takeBinary(const Token& token) {
        // A missing, zero or negative count takes nothing. m_position does not pass m_length, so
        // the subtraction below cannot wrap, and an oversized count stops at the end of the input.
        size_t count = token.hasParameter && token.parameter > 0 ? size_t(token.parameter) : 0;
        count = std::min(count, m_length - m_position);
        std::string_view bytes(reinterpret_cast<const char*>(m_bytes + m_position), count);
        m_position += count;
        return bytes;
    }

    void skipBinary(const Token& token) { takeBinary(token); }

    // --- state ----------------------------------------------------------------------------------

    GroupState& state() { return m_groups.back(); }

    // Asked for each text byte, so a change of the document's page takes effect from the next byte
    // on.
    uint32_t pageOf(const GroupState& group) const {
        return group.codePage == kDocumentPage ? m_document_page : group.codePage;
    }

    RunAttributes currentAttributes() const {
        const GroupState& g = m_groups.back();
        RunAttributes a;
        a.fontName = g.fontName;
        a.style = g.style;
        a.fontSize = g.fontSize;
        a.textColour = g.textColour;
        a.background = g.background;
        a.metadata = g.runMetadata;
        a.link = g.link;
        return a;
    }

    // The default colour entry and an index outside the table both give -1. With the table
    // ";\red255\green0\blue0;", index 0 gives -1 and index 1 gives 255.
    int32_t colourAt(int32_t index) const {
        return index >= 0 && size_t(index) < m_colours.size() ? m_colours[size_t(index)] : -1;
    }

    // Converts the pending bytes into the pending UTF-16 text.
    void convertPendingBytes() {
        // Bytes are collected and converted together because a character may take several of them:
        // in page 932, two \'hh bytes can form one character. The pending bytes belong to a single
        // page, m_pending_page, and textByte() calls this before it changes that page.
        if (m_pending_bytes.empty()) return;
        if (m_pending_page == kWindowsPage + 1252) {
            for (char byte : m_pending_bytes)
                m_pending_text.push_back(XoUnichar(XoUnicodeWindows1252ToCodepoint(uint8_t(byte))));
        } else {
            // The first try has room for two units per byte and two more. If it fails, count is
            // taken as the size needed in bytes, and a second try follows with that room. If that
            // fails too, the bytes are dropped and the reading goes on.
            std::vector<XoUnichar> units(m_pending_bytes.size() * 2 + 2);
            uint32_t count = 0;
            auto source = reinterpret_cast<const uint8_t*>(m_pending_bytes.data());
            uint32_t length = uint32_t(m_pending_bytes.size());
            if (!XoTextConvertBytesToUTF16(m_pending_page, source, length, units.data(),
                                           uint32_t(units.size() * 2), count)) {
                units.resize(count / 2 + 1);
                if (!XoTextConvertBytesToUTF16(m_pending_page, source, length, units.data(),
                                               uint32_t(units.size() * 2), count))
                    count = 0;
            }
            m_pending_text.append(units.data(), std::min<size_t>(count / 2, units.size()));
        }
        m_pending_bytes.clear();
    }

    // The record takes its values from the group on top at this moment, not from where the
    // paragraph began. That works because it is called just before the paragraph's first run, at a
    // break, or from closeGroup() before the state is popped.
    bool handOutParagraph() {
        const GroupState& g = m_groups.back();
        XoFieldImportParagraph record;
        record.alignment = g.alignment;
        // Twips become points: \li720 gives 720 / 20 = 36. The division drops the remainder, so a
        // border of 15 twips becomes 0. Border and padding are unsigned in the record and are held
        // at 0 or more, while indents and spacing may be negative.
        record.borderWidth = uint32_t(std::max(0, g.borderWidth / 20));
        record.padding = uint32_t(std::max(0, g.padding / 20));
        record.firstIndent = g.firstIndent / 20;
        record.leftIndent = g.leftIndent / 20;
        record.rightIndent = g.rightIndent / 20;
        record.spaceAbove = g.spaceBefore / 20;
        record.spaceBelow = g.spaceAfter / 20;
        record.backgroundColor = g.paragraphBackground;
        record.borderColor = g.borderColour;
        // Once a list table has been seen, the style is found through it: \ls number, then list
        // identifier, then list, then level. With \ls1\ilvl2 and override 1 naming list 5, the
        // style is styles[2] of list 5 and the record's level is 3. If a step finds nothing, the
        // paragraph gets no list.
        if (m_has_list_table) {
            // The list text of this paragraph held nothing but spaces. It keeps its depth in the
            // list but is marked as having no label.
            if (g.listStyle == kXoListStyleSkip) {
                record.listStyle = kXoListStyleSkip;
                record.listLevel = g.listLevel + 1;
            } else if (g.listOverride != 0) {
                int32_t id = 0;
                bool found = false;
                auto override_entry = m_override_lists.find(g.listOverride);
                if (override_entry != m_override_lists.end()) {
                    id = override_entry->second;
                    found = true;
                }
                auto list = found ? m_list_of_id.find(id) : m_list_of_id.end();
                if (list != m_list_of_id.end()) {
                    // \ilvl stays within 0 to 8, but an old numbering group read before the list
                    // table can leave 9 here, which would index past the nine styles.
                    uint32_t level = std::min<uint32_t>(g.listLevel, 8);
                    record.listStyle = m_lists[list->second].styles[level];
                    record.listLevel = level + 1;
                }
            }
        } else if (g.listStyle != 0) {
            // Old numbering counts its levels from 1, so nothing is added here.
            record.listStyle = g.listStyle;
            record.listLevel = std::clamp<uint32_t>(g.listLevel, 1, 9);
        }
        XoStringRef metadata = nullptr;
        if (g.paragraphMetadata != nullptr && !g.paragraphMetadata->empty()) {
            if (!XoStringCreateWithChars(g.paragraphMetadata->data(), uint32_t(g.paragraphMetadata->size()),
                                         metadata))
                return false;
            record.metadata = metadata;
        }
        // The metadata string is released right after the call, so it is lent to the sink only for
        // its duration.
        bool done = m_sink(m_context, &record, nullptr);
        XoValueRelease(metadata);
        m_paragraph_pending = false;
        return done;
    }

    // The text goes out with m_run_attributes, the attributes it was collected under, and not with
    // the current state, which may already have changed. The paragraph record goes first if it is
    // still owed. Without text nothing is sent, not even that record.
    bool handOutRun() {
        convertPendingBytes();
        if (m_pending_text.empty()) return true;
        if (m_paragraph_pending && !handOutParagraph()) return false;
        const RunAttributes& a = m_run_attributes;
        XoFieldImportRun run;
        run.textColor = a.textColour;
        run.backgroundColor = a.background;
        run.fontName = a.fontName != nullptr && !a.fontName->empty() ? a.fontName->c_str() : nullptr;
        // Half points become units of 1/96 inch: \fs24 is 12 points, and 24 * 96 / 144 = 16. The
        // product is formed in 64 bits and then limited to what 16 bits hold.
        run.textSize = uint16_t(std::clamp<int64_t>(int64_t(a.fontSize) * 96 / 144, 0, 0xFFFF));
        uint16_t style = kXoTextStylePlainForImport;
        if ((a.style & kItalic) != 0) style |= 0x100;
        // Bold replaces the low four bits instead of adding one: the plain value 0x55 becomes
        // 0x57. The other attributes are separate higher bits.
        if ((a.style & kBold) != 0) style = uint16_t((style & ~0xF) | 7);
        if ((a.style & kUnderline) != 0) style |= 0x1000;
        if ((a.style & kStrikeout) != 0) style |= 0x2000;
        if ((a.style & kLink) != 0) style |= 0x4000;
        run.textStyle = style;
        // The two shifts exclude each other in the record. If both bits are set, superscript wins.
        if ((a.style & kSuperscript) != 0) {
            run.hasShift = true;
            run.shift = -4;
        } else if ((a.style & kSubscript) != 0) {
            run.hasShift = true;
            run.shift = 4;
        }
        bool made = true;
        // Neighbouring runs of one link share the text pointer, so the name is made once and used
        // again. m_link_source also keeps that text alive, so its address cannot be taken by a
        // different string and mistaken for it.
        if (a.link != nullptr && !a.link->empty() && a.link != m_link_source) {
            XoValueRelease(reinterpret_cast<XoValueRef>(m_link));
            m_link = nullptr;
            m_link_source = a.link;
            made = XoNameCreateWithChars(a.link->data(), uint32_t(a.link->size()), m_link);
        }
        if (made && a.metadata != nullptr && a.metadata != m_metadata_source) {
            XoValueRelease(m_metadata);
            m_metadata = nullptr;
            m_metadata_source = a.metadata;
            made = XoStringCreateWithChars(a.metadata->data(), uint32_t(a.metadata->size()), m_metadata);
        }
        // Forgetting both sources keeps a failed string from being taken for one that was made.
        if (!made) m_link_source = m_metadata_source = nullptr;
        // m_link and m_metadata may still hold the values of an earlier run, so they are passed on
        // only if this run has a link or metadata itself.
        run.linkText = a.link != nullptr && !a.link->empty() ? m_link : nullptr;
        run.metadata = a.metadata != nullptr ? m_metadata : nullptr;
        run.native = false;
        // The record points into m_pending_text, which is cleared after the call. The sink has to
        // take what it needs before it returns.
        run.chars = m_pending_text.data();
        run.count = uint32_t(m_pending_text.size());
        bool done = made && m_sink(m_context, nullptr, &run);
        m_pending_text.clear();
        return done;
    }

    // Text in the text destination: a run is handed out first when the attributes changed.
    bool beginText() {
        // The tab of a \cell waits until more text follows, so the last cell of a row leaves none:
        // "a\cell b\cell\row" gives "a", a tab, "b" and a paragraph break. The flag is cleared
        // before the inner call, which would otherwise call itself without end.
        if (m_cell_tab_pending) {
            m_cell_tab_pending = false;
            if (!beginText()) return false;
            convertPendingBytes();
            m_pending_text.push_back(u'\t');
        }
        // The flag is a cheap hint, and the comparison decides. A change that is undone before the
        // next text, such as \b\b0, does not split the run.
        if (m_state_changed) {
            m_state_changed = false;
            RunAttributes now = currentAttributes();
            if (!(now == m_run_attributes)) {
                if (!handOutRun()) return false;
                m_run_attributes = std::move(now);
            }
        }
        return true;
    }

    // Attributes are settled first, then the page. Bytes collected under another page are
    // converted before the new one is noted, or they would be read with the wrong page.
    bool textByte(uint8_t byte) {
        if (!beginText()) return false;
        uint32_t page = pageOf(state());
        if (page != m_pending_page) {
            convertPendingBytes();
            m_pending_page = page;
        }
        m_pending_bytes.push_back(char(byte));
        return true;
    }

    // For characters that need no code page. Pending bytes are converted first to keep the order
    // of the text.
    bool textUnit(XoUnichar unit) {
        if (!beginText()) return false;
        convertPendingBytes();
        m_pending_text.push_back(unit);
        return true;
    }

    // Pending text takes its paragraph record along, so a record still owed here means the
    // paragraph was empty. For "a\par\par b", the second \par sends a record without runs between
    // those of "a" and "b".
    bool paragraphBreak() {
        if (!handOutRun()) return false;
        if (m_paragraph_pending && !handOutParagraph()) return false;
        m_paragraph_pending = true;
        return true;
    }

    // --- tokens ---------------------------------------------------------------------------------

    bool handle(const Token& token) {
        switch (token.kind) {
        case Token::kOpen:
            if (m_groups.size() >= kMaxGroupDepth) {
                m_error = 3;
                return false;
            }
            // The whole state is copied, including the destination. Passing an element of the
            // vector to its own push_back is allowed, even if the storage moves.
            m_groups.push_back(m_groups.back());
            return true;
        case Token::kClose:
            return closeGroup();
        case Token::kWord:
            // The data goes to the current destination byte by byte, so braces and backslashes in
            // it have no special meaning.
            if (token.word == "bin") {
                std::string_view bytes = takeBinary(token);
                for (char byte : bytes)
                    if (!destinationByte(uint8_t(byte))) return false;
                return true;
            }
            return destinationWord(token);
        case Token::kByte:
            return destinationByte(token.byte);
        default:
            return true;
        }
    }

    // A "}" without an open group is error 2, which keeps the base state in place.
    bool closeGroup() {
        if (m_groups.size() <= 1) {
            m_error = 2;
            return false;
        }
        // In "{\qc Title}\par", the centring is gone once the group is popped. Handing the text
        // out first lets the paragraph record still see it.
        if (!m_groups.back().sameParagraph(m_groups[m_groups.size() - 2]) && !handOutRun()) return false;
        // The closed state is kept aside because its effects are applied to the enclosing group,
        // which is on top only after the pop.
        GroupState closing = std::move(m_groups.back());
        m_groups.pop_back();
        GroupState& enclosing = m_groups.back();
        m_state_changed = true;
        // The result is delivered when the outermost group of the destination closes. Between
        // nested groups of the same destination both sides are equal, so nothing happens early.
        // The numbering lands on the enclosing group and lasts until \pard or that group's end.
        if (closing.destination == kOldNumbering && enclosing.destination != kOldNumbering) {
            enclosing.listStyle = m_pn_style;
            enclosing.listLevel = m_pn_level;
        }
        if (closing.destination == kListText && enclosing.destination != kListText && m_listtext_only_spaces)
            enclosing.listStyle = kXoListStyleSkip;
        // A link or metadata set here belongs to the group around the instruction. The result text
        // that follows in the same field group inherits it, and it ends with that group.
        if (closing.destination == kFieldInstruction && enclosing.destination != kFieldInstruction)
            runFieldInstruction(enclosing);
        return true;
    }

    // Expects a word, spaces and a quoted argument: from HYPERLINK "a b" the argument is a b. The
    // argument runs to the last quote, so inner quotes are kept. If something else follows the
    // word, or there is just one quote, the instruction has no effect. The word is matched without
    // regard to ASCII case.
    void runFieldInstruction(GroupState& target) {
        std::u16string text = std::move(m_instruction);
        // A moved-from string has unspecified contents, so it is emptied explicitly for the next
        // instruction.
        m_instruction.clear();
        size_t i = 0;
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t word_start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        std::u16string word = text.substr(word_start, i - word_start);
        while (i < text.size() && text[i] == ' ')
            ++i;
        if (i >= text.size() || text[i] != '"') return;
        size_t close = text.rfind(u'"');
        if (close == i) return;
        auto argument = std::make_shared<const std::u16string>(text.substr(i + 1, close - i - 1));
        for (char16_t& c : word)
            if (c >= 'a' && c <= 'z') c = char16_t(c - 32);
        if (word == u"HYPERLINK") {
            target.link = argument;
            target.style |= kLink;
        } else if (word == u"TVANCHOR") {
            target.link = argument;
        } else if (word == u"TVMETADATA") {
            target.runMetadata = argument;
        } else if (word == u"TVLINEMETADATA") {
            target.paragraphMetadata = argument;
        }
    }

    static Word Lookup(std::string_view word) {
        const auto& table = WordTable();
        auto found = table.find(word);
        return found == table.end() ? Word::kNone : found->second;
    }

    void afterUnicode() { m_skip_remaining = std::max(0, state().skipCount); }

    // Sends a byte to the handler of the current destination. Destinations without a case drop
    // their bytes, which is how the content of skipped groups disappears.
    bool destinationByte(uint8_t byte) {
        GroupState& g = state();
        switch (g.destination) {
        case kText:
            return textByte(byte);
        case kFontTable:
            if (m_font_collecting) {
                // The ";" completes a font: its name becomes shared text, and its number is mapped
                // to the index it is about to take. emplace keeps the first entry if a number
                // occurs twice. Bytes beyond the name limit are read but not stored.
                if (byte == ';') {
                    m_font.shared = std::make_shared<const std::string>(std::move(m_font.name));
                    m_font_of_number.emplace(m_font.number, m_fonts.size());
                    m_fonts.push_back(std::move(m_font));
                    m_font = FontEntry();
                    m_font_collecting = false;
                } else if (m_font.name.size() < kMaxFontName) {
                    m_font.name.push_back(char(byte));
                }
            }
            return true;
        case kColourTable:
            if (byte == ';') {
                // An entry closed without a colour word means the automatic colour and is stored
                // as -1, so the indexes used by \cf still match. Red sits in the low byte: red 255
                // with green 128 gives 255 + 128 * 256 = 33023.
                m_colours.push_back(m_component_given ? m_red | m_green << 8 | m_blue << 16 : -1);
                m_component_given = false;
            }
            return true;
        case kNumberingTextBefore:
            if (!m_pn_bullet_chosen) bulletOf(XoUnicodeWindows1252ToCodepoint(byte));
            return true;
        case kLevelText:
            levelCharacter(XoUnicodeWindows1252ToCodepoint(byte));
            return true;
        case kListText:
            if (byte != ' ') m_listtext_only_spaces = false;
            return true;
        case kFieldInstruction:
            if (m_instruction.size() < m_length)
                m_instruction.push_back(XoUnichar(XoUnicodeWindows1252ToCodepoint(byte)));
            return true;
        default:
            return true;
        }
    }

    bool destinationUnicode(int32_t parameter) {
        XoUnichar unit = XoUnichar(parameter < 0 ? parameter + 65536 : parameter);
        GroupState& g = state();
        // Set before the destination is looked at, so the fallback is also dropped where the
        // character itself is ignored.
        afterUnicode();
        switch (g.destination) {
        case kText:
            // The Unicode line and paragraph separators act like \par instead of being stored as
            // text.
            if (unit == 8232 || unit == 8233) {
                m_skip_remaining = 0;
                return paragraphBreak();
            }
            return textUnit(unit);
        case kNumberingTextBefore:
            if (!m_pn_bullet_chosen) bulletOf(unit);
            return true;
        case kLevelText:
            levelCharacter(unit);
            return true;
        case kListText:
            if (unit != ' ') m_listtext_only_spaces = false;
            return true;
        case kFieldInstruction:
            if (m_instruction.size() < m_length) m_instruction.push_back(unit);
            return true;
        default:
            return true;
        }
    }

    // The first character of the label decides: 9642 (small square) and 9702 (hollow bullet) have
    // styles of their own, and others become a disc. A style that sorts after the square, as set
    // by a numbering word, is kept.
    void bulletOf(uint32_t c) {
        m_pn_bullet_chosen = true;
        if (m_pn_style > kXoListStyleSquare) return;
        m_pn_style = c == 9642 ? kXoListStyleSquare : c == 9702 ? kXoListStyleCircle : kXoListStyleDisc;
    }

    void levelCharacter(uint32_t c) {
        if (m_level_text_done || c < 32 || c == ';' || m_lists.empty()) return;
        m_level_text_done = true;
        ListEntry& list = m_lists.back();
        if (list.levels == 0 || list.levels > 9) return;
        uint32_t& style = list.styles[list.levels - 1];
        if (style == 0)
            style = c == 9642 ? kXoListStyleSquare : c == 9702 ? kXoListStyleCircle : kXoListStyleDisc;
    }

    bool destinationWord(const Token& token) {
        Word word = Lookup(token.word);
        GroupState& g = state();
        if (word == Word::kUnicode) return destinationUnicode(token.parameter);
        switch (g.destination) {
        case kText:
            return textWord(word, token);
        // "\*" marks a group as skipped before its real word arrives, so the known words have to
        // be able to bring it back, as in "{\*\listtable". After an unknown word the group stays
        // skipped.
        case kSkipped:
            // Old numbering counts only while no list table has been seen. Writers may give both
            // for the same paragraph, and the table wins.
            if (word == Word::kPn && !m_has_list_table) {
                beginOldNumbering();
            } else if (word == Word::kListtable) {
                g.destination = kListTable;
                m_has_list_table = true;
            } else if (word == Word::kListoverridetable) {
                g.destination = kListOverrideTable;
            } else if (word == Word::kFldinst) {
                g.destination = kFieldInstruction;
                m_instruction.clear();
            }
            return true;
        case kFontTable:
            fontTableWord(word, token);
            return true;
        case kColourTable: {
            int32_t value = std::clamp(token.parameter, 0, 255);
            if (word == Word::kRed) m_red = value;
            if (word == Word::kGreen) m_green = value;
            if (word == Word::kBlue) m_blue = value;
            if (word == Word::kRed || word == Word::kGreen || word == Word::kBlue) m_component_given = true;
            return true;
        }
        case kOldNumbering:
            oldNumberingWord(word, token);
            return true;
        case kListTable:
        case kLevelText:
            listTableWord(word, token);
            return true;
        case kListOverrideTable:
            if (word == Word::kListoverride) m_overrides.emplace_back();
            if (!m_overrides.empty() && word == Word::kListid) m_overrides.back().listId = token.parameter;
            if (!m_overrides.empty() && word == Word::kLs) m_overrides.back().number = token.parameter;
            // \listid and \ls may come in either order, so the map is written after each of them.
            // "\listoverride\listid5\ls1" first stores 5 under 0 and then under 1. The entry under
            // 0 does no harm, since handOutParagraph() does not look up number 0.
            if (!m_overrides.empty() && (word == Word::kListid || word == Word::kLs))
                m_override_lists[m_overrides.back().number] = m_overrides.back().listId;
            return true;
        default:
            // A field instruction keeps its destination, because closeGroup() runs it only if the
            // closing group still carries it.
            if (word == Word::kSkipDestination && g.destination != kFieldInstruction)
                g.destination = kSkipped;
            return true;
        }
    }

    // Clears what an earlier numbering group left. The words that follow fill m_pn_style and
    // m_pn_level, and closeGroup() hands them on.
    void beginOldNumbering() {
        state().destination = kOldNumbering;
        m_pn_style = 0;
        m_pn_level = 0;
        m_pn_bullet_chosen = false;
    }

    // "\*" alone decides nothing here; the next word does. In "{\*\panose ...}" the unlisted word
    // skips that inner group, so its digits stay out of the font name, and collecting goes on
    // after its "}". \fname is let through, and \f begins a new entry, dropping an unfinished one.
    void fontTableWord(Word word, const Token& token) {
        GroupState& g = state();
        if (word == Word::kF) {
            m_font = FontEntry();
            m_font.number = token.parameter;
            m_font_collecting = true;
            m_font_starred = false;
        } else if (word == Word::kFcharset) {
            m_font.charset = token.parameter;
        } else if (word == Word::kSkipDestination && token.word == "*") {
            // The look-up value is shared with words such as \info, so the spelling is tested as
            // well.
            m_font_starred = true;
        } else if (word == Word::kFname) {
        } else if (m_font_starred) {
            g.destination = kSkipped;
            m_font_starred = false;
        }
    }

    // Later words override earlier ones, so \pnlvlbody\pnlcrm ends as lower-case Roman at level 1.
    // The text after the number is skipped, and the text before it is read for its bullet
    // character.
    void oldNumberingWord(Word word, const Token& token) {
        GroupState& g = state();
        switch (word) {
        case Word::kPnlvl:
            m_pn_level = uint32_t(std::clamp(token.parameter, 1, 9));
            break;
        case Word::kPnlvlblt:
            m_pn_style = kXoListStyleDisc;
            m_pn_level = 1;
            break;
        case Word::kPnlvlbody:
            m_pn_style = kXoListStyleDecimal;
            m_pn_level = 1;
            break;
        case Word::kPndec:
            m_pn_style = kXoListStyleDecimal;
            break;
        case Word::kPnlcltr:
            m_pn_style = kXoListStyleLowerLatin;
            break;
        case Word::kPnucltr:
            m_pn_style = kXoListStyleUpperLatin;
            break;
        case Word::kPnlcrm:
            m_pn_style = kXoListStyleLowerRoman;
            break;
        case Word::kPnucrm:
            m_pn_style = kXoListStyleUpperRoman;
            break;
        case Word::kPntxtb:
            g.destination = kNumberingTextBefore;
            break;
        case Word::kPntxta:
            g.destination = kSkipped;
            break;
        default:
            break;
        }
    }

    void listTableWord(Word word, const Token& token) {
        switch (word) {
        case Word::kList:
            m_lists.emplace_back();
            break;
        case Word::kListid:
            if (!m_lists.empty()) {
                m_lists.back().id = token.parameter;
                // If an identifier occurs twice, the first list keeps it.
                m_list_of_id.emplace(token.parameter, m_lists.size() - 1);
            }
            break;
        case Word::kListlevel:
            if (!m_lists.empty()) ++m_lists.back().levels;
            break;
        case Word::kLevelnfc:
            if (!m_lists.empty() && m_lists.back().levels >= 1 && m_lists.back().levels <= 8) {
                uint32_t& style = m_lists.back().styles[m_lists.back().levels - 1];
                // A number format without a case below leaves the style at 0, and the level text
                // may then choose a bullet.
                if (style == 0) {
                    switch (token.parameter) {
                    case 0:
                    case 22:
                        style = kXoListStyleDecimal;
                        break;
                    case 1:
                        style = kXoListStyleUpperRoman;
                        break;
                    case 2:
                        style = kXoListStyleLowerRoman;
                        break;
                    case 3:
                        style = kXoListStyleUpperLatin;
                        break;
                    case 4:
                        style = kXoListStyleLowerLatin;
                        break;
                    default:
                        break;
                    }
                }
            }
            break;
        case Word::kLeveltext:
            state().destination = kLevelText;
            m_level_text_done = false;
            break;
        default:
            break;
        }
    }

    bool textWord(Word word, const Token& token) {
        GroupState& g = state();
        int32_t n = token.parameter;
        // A switch word without a parameter turns on, and a parameter of 0 turns it off: \b and
        // \b1 set bold, \b0 clears it.
        bool on = !token.hasParameter || n != 0;
        auto set_style = [&](uint32_t bit) {
            g.style = on ? g.style | bit : g.style & ~bit;
            m_state_changed = true;
        };
        auto paragraph_value = [&](int32_t& field) {
            field = n;
            m_state_changed = true;
        };
        switch (word) {
        case Word::kNone:
            return true;
        case Word::kTab:
            return textUnit(u'\t');
        case Word::kPar:
            return paragraphBreak();
        case Word::kRow:
            m_cell_tab_pending = false;
            return paragraphBreak();
        case Word::kCell:
            // Two \cell words without text between them mean an empty cell, so the earlier tab is
            // written now. "\cell\cell\row" thus gives one tab for two cells.
            if (m_cell_tab_pending) {
                m_cell_tab_pending = false;
                if (!textUnit(u'\t')) return false;
            }
            m_cell_tab_pending = true;
            return true;
        case Word::kBullet:
            return textUnit(XoUnichar(8226));
        case Word::kLquote:
            return textUnit(XoUnichar(8216));
        case Word::kRquote:
            return textUnit(XoUnichar(8217));
        case Word::kLdblquote:
            return textUnit(XoUnichar(8220));
        case Word::kRdblquote:
            return textUnit(XoUnichar(8221));
        // Resets the paragraph settings and leaves font, style and colours alone.
        case Word::kPard:
            g.listStyle = 0;
            g.listLevel = 0;
            g.listOverride = 0;
            g.borderWidth = g.padding = g.firstIndent = g.leftIndent = g.rightIndent = g.spaceBefore =
                g.spaceAfter = 0;
            g.paragraphBackground = g.borderColour = -1;
            g.alignment = 0;
            m_state_changed = true;
            return true;
        // Alignment is not a run attribute, so m_state_changed, which only prompts a comparison of
        // those, is not needed here.
        case Word::kQl:
            g.alignment = 0;
            return true;
        case Word::kQc:
            g.alignment = 1;
            return true;
        case Word::kQr:
            g.alignment = 2;
            return true;
        case Word::kUc:
            g.skipCount = std::max(0, n);
            return true;
        case Word::kDeff:
            return true;
        case Word::kFonttbl:
            g.destination = kFontTable;
            return true;
        case Word::kColortbl:
            g.destination = kColourTable;
            return true;
        // An unknown number clears the font and returns to the document's page. The font table has
        // to come before the text that uses it, since names and pages are looked up at this point.
        case Word::kF: {
            g.fontName = nullptr;
            g.codePage = kDocumentPage;
            if (auto font = m_font_of_number.find(n); font != m_font_of_number.end()) {
                g.fontName = m_fonts[font->second].shared;
                g.codePage = CodePageOfCharset(m_fonts[font->second].charset);
            }
            m_state_changed = true;
            return true;
        }
        case Word::kFs:
            g.fontSize = std::max(0, n);
            m_state_changed = true;
            return true;
        case Word::kB:
            set_style(kBold);
            return true;
        case Word::kI:
            set_style(kItalic);
            return true;
        case Word::kUl:
            set_style(kUnderline);
            return true;
        case Word::kStrike:
            set_style(kStrikeout);
            return true;
        case Word::kSuper:
            set_style(kSuperscript);
            return true;
        case Word::kSub:
            set_style(kSubscript);
            return true;
        case Word::kUlnone:
            g.style &= ~uint32_t(kUnderline);
            m_state_changed = true;
            return true;
        case Word::kNosupersub:
            g.style &= ~uint32_t(kSuperscript | kSubscript);
            m_state_changed = true;
            return true;
        case Word::kPlain:
            g.fontName = nullptr;
            g.style = 0;
            g.fontSize = 0;
            m_state_changed = true;
            return true;
        case Word::kCf:
            g.textColour = colourAt(n);
            m_state_changed = true;
            return true;
        case Word::kCb:
            g.background = colourAt(n);
            m_state_changed = true;
            return true;
        // These words change the page for the whole document and not for the group. Groups whose
        // font has a charset of its own keep the font's page.
        case Word::kAnsi:
            m_document_page = kWindowsPage + 1252;
            return true;
        case Word::kMac:
            m_document_page = kMacRoman;
            return true;
        case Word::kPc:
            m_document_page = kWindowsPage + 437;
            return true;
        case Word::kPca:
            m_document_page = kWindowsPage + 850;
            return true;
        case Word::kAnsicpg:
            m_document_page = n > 0 && n < 0x10000 ? kWindowsPage + uint32_t(n) : 0;
            return true;
        case Word::kLs:
            g.listOverride = n;
            m_state_changed = true;
            return true;
        case Word::kIlvl:
            // A level outside 0 to 8 is ignored and the former one stays.
            if (n >= 0 && n <= 8) g.listLevel = uint32_t(n);
            m_state_changed = true;
            return true;
        case Word::kCbpat:
            g.paragraphBackground = colourAt(n);
            m_state_changed = true;
            return true;
        case Word::kBrdrcf:
            g.borderColour = colourAt(n);
            m_state_changed = true;
            return true;
        case Word::kBrdrw:
            paragraph_value(g.borderWidth);
            return true;
        case Word::kBrdsp:
            paragraph_value(g.padding);
            return true;
        case Word::kFi:
            paragraph_value(g.firstIndent);
            return true;
        case Word::kLi:
            paragraph_value(g.leftIndent);
            return true;
        case Word::kRi:
            paragraph_value(g.rightIndent);
            return true;
        case Word::kSb:
            paragraph_value(g.spaceBefore);
            return true;
        case Word::kSa:
            paragraph_value(g.spaceAfter);
            return true;
        case Word::kListtable:
            g.destination = kListTable;
            m_has_list_table = true;
            return true;
        case Word::kListoverridetable:
            g.destination = kListOverrideTable;
            return true;
        // The group holds a ready-made label for readers without list support. Its text is not
        // imported; it is only checked for something other than spaces. The flag starts as true,
        // so an empty group counts as having no label.
        case Word::kListtext:
            g.destination = kListText;
            m_listtext_only_spaces = true;
            return true;
        case Word::kFldinst:
            g.destination = kFieldInstruction;
            m_instruction.clear();
            return true;
        case Word::kSkipDestination:
            g.destination = kSkipped;
            return true;
        case Word::kPn:
            if (!m_has_list_table) beginOldNumbering();
            return true;
        default:
            return true;
        }
    }

    static constexpr uint16_t kXoTextStylePlainForImport = 85;

    const uint8_t* m_bytes;
    size_t m_length;
    // Index of the next unread byte, not above m_length.
    size_t m_position = 0;
    XoRtfSink m_sink;
    void* m_context;
    uint32_t m_error = 0;
    uint32_t m_document_page = kWindowsPage + 1252;
    // Holds at least the base state. References from state() end with the next push or pop.
    std::vector<GroupState> m_groups;
    std::string m_pending_bytes;
    uint32_t m_pending_page = kWindowsPage + 1252;
    std::u16string m_pending_text;
    // The attributes of the text now pending, which can differ from those of the top group until
    // beginText() compares them.
    RunAttributes m_run_attributes;
    bool m_state_changed = true;
    // True while the current paragraph has not been announced to the sink, which includes the
    // start of the document.
    bool m_paragraph_pending = true;
    bool m_cell_tab_pending = false;
    int32_t m_skip_remaining = 0;
    // The tables with their look-ups (the first font and list of a number, the last override).
    std::vector<FontEntry> m_fonts;
    std::unordered_map<int32_t, size_t> m_font_of_number;
    std::unordered_map<int32_t, size_t> m_list_of_id;
    std::unordered_map<int32_t, int32_t> m_override_lists;
    // The font being read. It moves to m_fonts at its ";".
    FontEntry m_font;
    bool m_font_collecting = false;
    bool m_font_starred = false;
    std::vector<int32_t> m_colours;
    int32_t m_red = 0, m_green = 0, m_blue = 0;
    bool m_component_given = false;
    std::vector<ListEntry> m_lists;
    std::vector<OverrideEntry> m_overrides;
    bool m_has_list_table = false;
    bool m_level_text_done = false;
    uint32_t m_pn_style = 0, m_pn_level = 0;
    bool m_pn_bullet_chosen = false;
    bool m_listtext_only_spaces = false;
    std::u16string m_instruction;
    // The link name and metadata string of the last run handed out, made once for its text.
    SharedText m_link_source, m_metadata_source;
    XoNameRef m_link = nullptr;
    XoStringRef m_metadata = nullptr;
};

// The context is the address of the caller's ring pointer, so the append works on the variable
// that XoFieldRtfToParagraphs() goes on using.
bool ImportSink(void* context, const XoFieldImportParagraph* paragraph, const XoFieldImportRun* run) {
    return XoFieldImportAppend(*static_cast<XoParagraph**>(context), paragraph, run);
}

} // namespace

// Running out of memory is reported as false instead of leaving as an exception. Records handed
// out before a failure stay with the sink.
bool XoRtfRead(const uint8_t* bytes, size_t length, XoRtfSink sink, void* context) {
    try {
        RtfReader reader(bytes, length, sink, context);
        return reader.read();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The ring starts with a placeholder paragraph so that there is something to append to. A null
// string leaves the input empty, and the ring is then returned with that paragraph.
XoParagraph* XoFieldRtfToParagraphs(XoField* field, XoStringRef rtf) {
    XoParagraph* ring = XoFieldTextToParagraphs(field, kXoEmptyString);
    if (ring == nullptr) return nullptr;
    std::string bytes;
    if (rtf != nullptr) {
        uint32_t length = XoStringGetLength(rtf);
        bytes.resize(length);
        XoStringGetNativeChars(rtf, XoRangeMake(0, length), bytes.data());
        // The text ends at the first zero byte, and what follows it is not read.
        size_t zero = bytes.find('\0');
        if (zero != std::string::npos) bytes.resize(zero);
    }
    // The result is not used: paragraphs appended before an error are kept, so damaged input gives
    // as much as could be read.
    XoRtfRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ImportSink, &ring);
    // More than one paragraph means the import added something, so the placeholder is taken out.
    // ring moves on first, since it must not be left pointing at the deleted paragraph.
    if (ring->next() != ring) {
        XoParagraph* first = ring;
        ring = ring->next();
        first->removeFrom(ring);
        delete first;
    }
    // In the ring, the paragraph before the first is the last one, so this merges the blocks of
    // the paragraph at the end.
    ring->previous()->mergeBlocks();
    return ring;
}
