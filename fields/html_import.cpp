// The HTML reader: a single forward scan over bytes without a document tree. It knows a fixed
// table of tags and attributes, keeps a stack of character styles and a stack of list levels,
// collects text into runs and appends each run to the current paragraph. Everything it does not
// know is skipped; it never fails but for memory. Work and memory are linear in the input: the
// style stack grows by at most one entry per tag read.
#include "fields/field.h"
#include "fields/html_entities.h"
#include "fields/rich_text.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_utilities.h"
#include "objects/object_value_types.h"
#include "runtime/colour_parsing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The numbers carry meaning. Codes below kCharacterLevel push paragraph-level entries on the style
// stack, kH1 to kDd are handled as one range and kA to kSpan as another. 17 belongs to no tag and
// only marks the border. A code also indexes m_entries_of_code, so it must stay below 64.
enum TagCode : uint32_t {
    kP = 1,
    kLi = 2,
    kH1 = 3,
    kH6 = 8,
    kBlockquote = 9,
    kDd = 11,
    kBr = 12,
    kHr = 13,
    kOl = 14,
    kUl = 15,
    kPre = 16,
    kCharacterLevel = 17,
    kA = 18,
    kImg = 19,
    kFont = 20,
    kB = 21,
    kI = 22,
    kU = 23,
    kStrike = 24,
    kCondensed = 25,
    kExpanded = 26,
    kBox = 27,
    kThreeDBox = 28,
    kSub = 29,
    kSup = 30,
    kSpan = 31,
    kMeta = 34,
    kEm = 43,
    kStrong = 45,
};

struct TagName {
    const char* name;
    uint32_t code;
};

// A tag listed here without a case in handleTag, such as "td" or "title", formats nothing and its
// text is still collected. It differs from an unlisted tag in one way: it reaches handleTag and so
// updates m_after_open_tag, which makes a line break right after "<td>" vanish.
const TagName kTags[] = {
    {"p", 1},         {"li", 2},       {"h1", 3},         {"h2", 4},     {"h3", 5},      {"h4", 6},
    {"h5", 7},        {"h6", 8},       {"blockquote", 9}, {"dt", 10},    {"dd", 11},     {"br", 12},
    {"hr", 13},       {"ol", 14},      {"ul", 15},        {"pre", 16},   {"a", 18},      {"img", 19},
    {"font", 20},     {"b", 21},       {"i", 22},         {"u", 23},     {"strike", 24}, {"condensed", 25},
    {"expanded", 26}, {"box", 27},     {"threedbox", 28}, {"sub", 29},   {"sup", 30},    {"span", 31},
    {"title", 32},    {"head", 33},    {"meta", 34},      {"html", 35},  {"body", 36},   {"address", 37},
    {"big", 38},      {"caption", 39}, {"cite", 40},      {"code", 41},  {"def", 42},    {"em", 43},
    {"small", 44},    {"strong", 45},  {"var", 46},       {"table", 47}, {"td", 48},     {"th", 49},
    {"tr", 50},       {"tt", 51},
};

// readTag drops attributes that are not in this list, so a new attribute has to be added here as
// well as where it is used; otherwise Tag::find cannot see it.
const char* const kAttributes[] = {
    "shift",      "face",     "size",        "color",       "bgcolor",     "href",        "name",
    "metadata",   "align",    "firstindent", "listindent",  "leftindent",  "rightindent", "spaceabove",
    "spacebelow", "tabstops", "tabalign",    "borderwidth", "bordercolor", "padding",     "hgrid",
    "nohgrid",    "vgrid",    "novgrid",     "wrap",        "nowrap",      "hidden",      "src",
    "char",       "type",     "charset",     "content",     "value",       "start",
};

// Folds the ASCII letters alone and so does not depend on the locale. Bytes from 0x80 up must
// match exactly.
bool CaselessEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x + 32);
        if (y >= 'A' && y <= 'Z') y = char(y + 32);
        if (x != y) return false;
    }
    return true;
}

// 0 stands for an unknown name. No tag in the table may use it, since step() ignores such tags and
// the base entry of the style stack carries it.
uint32_t TagCodeOf(std::string_view name) {
    for (const TagName& tag : kTags)
        if (CaselessEqual(name, tag.name)) return tag.code;
    return 0;
}

bool IsAttribute(std::string_view name) {
    for (const char* attribute : kAttributes)
        if (CaselessEqual(name, attribute)) return true;
    return false;
}

bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// A decimal integer with an optional sign; 0 when it does not parse.
int32_t ParseInteger(std::string_view text) {
    // Leading white space is skipped and anything after the digits is ignored, so " 12px" gives
    // 12, while "px" or a lone "-" gives 0. Callers cannot tell a written 0 from text without a
    // number.
    size_t i = 0;
    while (i < text.size() && IsSpace(uint8_t(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        // Saturating after each digit keeps the 64-bit product far from overflow however many
        // digits follow, and the result can be negated within 32 bits: "-99999999999" gives
        // -2147483647.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), 0x7FFFFFFF);
    }
    if (!digits) return 0;
    return int32_t(negative ? -value : value);
}

// Saturates where a bare cast would wrap: 40000 becomes 32767, not -25536.
int16_t Clamp16(int32_t value) {
    return int16_t(std::clamp(value, -32768, 32767));
}

struct Attribute {
    std::string name;
    std::string value; // decoded: UTF-8 in UTF-8 mode, else native bytes
    // Tells "href" without a value from href="", as both leave `value` empty. An anchor takes its
    // link only from an attribute that has a value.
    bool hasValue = false;
};

struct Tag {
    uint32_t code = 0;
    bool end = false;
    std::vector<Attribute> attributes;

    // The loop has no early exit, so the last of several attributes with the same name wins. Null
    // means absent. The pointer refers into `attributes` and lasts as long as that vector is
    // unchanged.
    const Attribute* find(std::string_view name) const {
        const Attribute* found = nullptr;
        for (const Attribute& attribute : attributes)
            if (CaselessEqual(attribute.name, name)) found = &attribute;
        return found;
    }
};

// `style` is the complete style in force at this depth, not the change made by one tag. Ending a
// tag therefore needs no undoing: dropping the entry brings back the style below it.
struct StyleEntry {
    uint32_t code;
    XoBlockStyle style;
};

// Compares contents, because stringOf makes a new string for each attribute and equal links from
// two tags are different objects. Null equals null alone.
bool SameText(XoStringRef a, XoStringRef b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return XoStringIsEqualTo(a, b, kXoStringOptionsExact);
}

// The masks are compared first, then the fields whose bit is set, since a field without its bit
// says nothing. A style field set by the reader must be compared here too, or collect() would join
// text of different styles into one run.
bool SameStyle(const XoBlockStyle& a, const XoBlockStyle& b) {
    using S = XoBlockStyle;
    if (a.has != b.has || a.hasMore != b.hasMore) return false;
    if ((a.has & S::kTextColor) != 0 && a.textColor != b.textColor) return false;
    if ((a.has & S::kBackgroundColor) != 0 && a.backgroundColor != b.backgroundColor) return false;
    if ((a.has & S::kLinkText) != 0 && !SameText(a.linkText, b.linkText)) return false;
    if ((a.has & S::kImageSource) != 0 && !SameText(a.imageSource, b.imageSource)) return false;
    if ((a.has & S::kMetadata) != 0 && !SameText(a.metadata, b.metadata)) return false;
    if ((a.has & S::kFontName) != 0 && a.fontName != b.fontName) return false;
    if ((a.has & S::kTextStyle) != 0 && a.textStyle != b.textStyle) return false;
    if ((a.has & S::kTextSize) != 0 && a.textSize != b.textSize) return false;
    if ((a.hasMore & S::kTextShift) != 0 && a.textShift != b.textShift) return false;
    return true;
}

struct ListLevel {
    uint32_t style;
    uint32_t code; // kOl or kUl
    // The number for the first item, 0 for none. beginParagraph sets it back to 0 once it has used
    // it, so that later items carry no explicit index.
    uint32_t start;
};

// Thrown from any depth of the reader and turned into a null result by XoFieldHtmlToParagraphs.
// The paragraphs made so far are freed by the reader's destructor on the way.
struct OutOfMemory {};

// One object serves one read(). The field and the bytes are borrowed and must outlive it. Strings
// and names made for styles are held in m_owned until the reader goes, because entries on the
// stack and the pending run refer to them.
class HtmlReader {
  public:
    HtmlReader(XoField* field, const uint8_t* bytes, size_t length, bool utf8, bool meta_allowed)
        : m_field(field), m_bytes(bytes), m_length(length), m_utf8(utf8), m_meta_allowed(meta_allowed) {
        // The base entry with the default style. popTo leaves it in place, so m_stack.back() is
        // valid throughout. It is not recorded in m_entries_of_code, which keeps end tags from
        // finding it.
        m_stack.push_back({0, XoBlockStyle()});
        m_run_style = m_stack.back().style;
    }
    HtmlReader(const HtmlReader&) = delete;
    HtmlReader& operator=(const HtmlReader&) = delete;

    ~HtmlReader() {
        for (XoValueRef value : m_owned)
            XoValueRelease(value);
        // After a successful read() m_ring is null, as the caller has the ring; here it holds
        // paragraphs only when an exception cut the reading short.
        XoParagraphDeleteRing(m_ring);
    }

    XoParagraph* read() {
        while (m_position < m_length)
            step();
        // Text is still pending when the input ends without markup behind it, so it has to be
        // flushed before the ring is looked at.
        flushRun();
        popAll();
        // Gives at least one paragraph even for empty input or input of nothing but tags such as
        // "<b></b>".
        if (m_ring == nullptr) beginParagraph(nullptr);
        // A paragraph's blocks are merged when the next one starts, which leaves the last
        // paragraph to be merged here.
        if (m_ring != nullptr) m_ring->previous()->mergeBlocks();
        XoParagraph* ring = m_ring;
        // Hands the ring to the caller. Without this the destructor would delete what is being
        // returned.
        m_ring = nullptr;
        return ring;
    }

  private:
    // --- owned values ---------------------------------------------------------------------------

    XoStringRef keepString(XoStringRef string) {
        // Takes over the caller's reference. Null is treated as a failed allocation, so callers
        // can use the result without a check.
        if (string == nullptr) throw OutOfMemory();
        m_owned.push_back(string);
        return string;
    }

    // A string of attribute bytes (UTF-8 in UTF-8 mode, else native).
    XoStringRef stringOf(std::string_view bytes) {
        XoStringRef string = nullptr;
        bool made =
            m_utf8 ? XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             uint32_t(bytes.size()), kXoStringEncodingUTF8, false, string)
                   : XoStringCreateWithNativeChars(bytes.data(), uint32_t(bytes.size()), string);
        if (!made) throw OutOfMemory();
        return keepString(string);
    }

    // The name and the string it is made from both go into m_owned, so neither needs releasing by
    // the caller.
    XoNameRef nameOf(std::string_view bytes) {
        XoNameRef name = nullptr;
        if (!XoNameCreate(stringOf(bytes), name)) throw OutOfMemory();
        m_owned.push_back(reinterpret_cast<XoValueRef>(name));
        return name;
    }

    // --- paragraphs and runs --------------------------------------------------------------------

    void beginParagraph(const XoParagraphStyle* attributes) {
        // Null attributes give the default style. Inside a list the level, the list style and
        // perhaps an index are added on top of either, so paragraphs from plain text, headings and
        // "<p>" tags become list items in the same way.
        XoParagraphStyle style;
        if (attributes != nullptr) style = *attributes;
        if (m_depth > 0) {
            ListLevel& level = m_levels[m_depth - 1];
            // The first paragraph of an item carries the marker and the following ones get the
            // skip style. In "<li><p>a</p><p>b</p>" the counter is 0 at "a" and 1 at "b", so "b"
            // is indented without a second marker.
            bool skip = m_item_pending && m_item_paragraphs > 0;
            uint32_t list_style = skip ? uint32_t(kXoListStyleSkip) : level.style;
            style.has |= XoParagraphStyle::kListStyle;
            // Bits 0-1 hold the alignment, 2-5 the list style and 6-9 the level counted from 0.
            // Centred text (1) at depth 3 with list style s gives 1 + 4s + 2 * 64. Depth is at
            // most 16, so the level fits its four bits.
            style.packed = uint16_t((style.packed & 3) | (list_style & 15) << 2 | ((m_depth - 1) & 15) << 6);
            uint32_t index = 0;
            if (!skip) {
                // An item's own "value" goes before the "start" of the list. With start="5" and
                // plain items the first paragraph gets index 5 and the next gets none. An index of
                // 0 means that none is written.
                if (m_item_pending && m_item_number != 0) {
                    index = m_item_number;
                } else if (level.start != 0) {
                    index = level.start;
                    level.start = 0;
                }
            }
            if (index != 0) {
                style.hasMore2 |= XoParagraphStyle::kListIndex;
                style.listIndex = uint16_t(std::min<uint32_t>(index, 0xFFFF));
            }
            if (m_item_pending) ++m_item_paragraphs;
        }
        // The paragraph is set up completely before it joins the ring, so a failure can simply
        // delete it and the ring stays whole.
        auto* paragraph = new (std::nothrow) XoParagraph;
        if (paragraph == nullptr || !paragraph->isValid()) {
            delete paragraph;
            throw OutOfMemory();
        }
        paragraph->setOwner(m_field);
        if (!paragraph->importStyle(style)) {
            delete paragraph;
            throw OutOfMemory();
        }
        // previous() of the ring's head is the last paragraph. This must run before the append,
        // after which previous() would be the new, empty one.
        if (m_ring != nullptr) m_ring->previous()->mergeBlocks();
        paragraph->appendTo(m_ring);
        m_at_start = false;
    }

    // Adds the pending run to the last paragraph (beginning one when at a paragraph start).
    void flushRun() {
        if (!m_run.empty()) {
            // Paragraphs begin lazily: after a break nothing is created until text really arrives,
            // which is how white space and repeated breaks between tags leave no empty paragraphs.
            if (m_at_start || m_ring == nullptr) beginParagraph(nullptr);
            XoStringRef text = nullptr;
            bool made;
            // m_run_native is true only if every unit collected has a native character, so the
            // conversion result needs no check here. One unit without such a character makes the
            // whole run a wide string.
            if (m_run_native) {
                std::string native(m_run.size(), '\0');
                for (size_t i = 0; i < m_run.size(); ++i) {
                    uint8_t byte = 0;
                    XoUnicharToNativeChar(m_run[i], byte);
                    native[i] = char(byte);
                }
                made = XoStringCreateWithNativeChars(native.data(), uint32_t(native.size()), text);
            } else {
                made = XoStringCreateWithChars(m_run.data(), uint32_t(m_run.size()), text);
            }
            if (!made) throw OutOfMemory();
            XoBlock* block = m_ring->previous()->appendText(text);
            XoValueRelease(text);
            if (block == nullptr || !block->importStyle(m_run_style)) throw OutOfMemory();
        }
        // The reset runs for an empty run too, so that the next text starts with the style now on
        // top of the stack.
        m_run.clear();
        m_run_native = true;
        m_run_style = m_stack.back().style;
    }

    // Collects characters under the top style.
    void collect(const XoUnichar* units, size_t count) {
        if (count == 0) return;
        const XoBlockStyle& top = m_stack.back().style;
        // Image text stays apart from its neighbours even when the styles are equal. Two equal
        // images in a row would otherwise become one block and show as one image.
        bool image = ((top.has | m_run_style.has) & XoBlockStyle::kImageSource) != 0;
        // Styles are compared when text arrives, not when a tag is read, so tags without effect do
        // not split a run: "a<b></b>c" stays a single run. The flush uses m_run_style, the style
        // of the older text, not the new top.
        if (!m_run.empty() && (image || !SameStyle(top, m_run_style))) flushRun();
        if (m_run.empty()) m_run_style = top;
        for (size_t i = 0; i < count; ++i) {
            uint8_t byte = 0;
            if (!XoUnicharToNativeChar(units[i], byte)) m_run_native = false;
        }
        m_run.append(units, count);
        m_after_open_tag = false;
    }

    void collectCodepoint(uint32_t codepoint) {
        // Text inside a list but outside an item is dropped, such as the white space between
        // "</li>" and "<li>". text(), "<p>" and "<img>" apply the same test.
        if (m_depth > 0 && !m_item_pending) return;
        XoUnichar units[2];
        if (codepoint >= 0x10000) {
            // Splits into a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper ten bits
            // give 0xD83D and its lower ten 0xDE00.
            codepoint -= 0x10000;
            units[0] = XoUnichar(0xD800 + (codepoint >> 10));
            units[1] = XoUnichar(0xDC00 + (codepoint & 0x3FF));
            collect(units, 2);
        } else {
            units[0] = XoUnichar(codepoint);
            collect(units, 1);
        }
    }

    // Keeps everything up to and including the innermost paragraph-level entry. With base, h1, b
    // and i on the stack the h1 stands at index 1, so two entries stay and the heading's look
    // survives the break while bold and italic end.
    void popCharacterStyles() {
        size_t keep = m_paragraph_entries.empty() ? 1 : m_paragraph_entries.back() + 1;
        popTo(keep);
    }

    void popAll() { popTo(1); }

    // Pops entries until `size` are left, keeping the look-ups of entries by code in step.
    void popTo(size_t size) {
        // Both index vectors hold rising stack positions, so the entry on top of the stack is the
        // last in its vectors, and pop_back removes the right one without a search. The minimum of
        // 1 protects the base entry.
        while (m_stack.size() > std::max<size_t>(size, 1)) {
            uint32_t code = m_stack.back().code;
            m_entries_of_code[code].pop_back();
            if (code < kCharacterLevel) m_paragraph_entries.pop_back();
            m_stack.pop_back();
        }
    }

    // Several breaks in a row count as one, so "</p>" followed by "<p>" leaves no extra paragraph.
    // An explicit "<p></p>" does give an empty one, because beginParagraph clears m_at_start. The
    // early return also leaves character styles open: in "<b><p>x" at the start, "x" is bold.
    void paragraphBreak() {
        if (m_at_start && m_run.empty()) return;
        flushRun();
        popCharacterStyles();
        m_at_start = true;
    }

    // --- scanning -------------------------------------------------------------------------------

    uint8_t at(size_t i) const { return i < m_length ? m_bytes[i] : 0; }

    // A UTF-8 sequence from the position: its code point (U+FFFD for a malformed one) and length.
    uint32_t decodeUtf8(size_t i, size_t end, size_t& r_length) const {
        // `count` is the number of continuation bytes. The leads 0xC0, 0xC1 and those from 0xF5 up
        // get 0, since they can only begin overlong or out-of-range sequences.
        uint8_t lead = m_bytes[i];
        uint32_t count = lead >= 0xF0 && lead < 0xF5   ? 3
                         : lead >= 0xE0 && lead < 0xF0 ? 2
                         : lead >= 0xC2 && lead < 0xE0 ? 1
                                                       : 0;
        // Each malformed case consumes one byte, so decoding resumes at the very next byte and a
        // valid character after a broken sequence is kept.
        r_length = 1;
        if (count == 0 || i + count >= end) return 0xFFFD;
        // The mask leaves 5, 4 or 3 payload bits of the lead for 1, 2 or 3 continuation bytes. E2
        // 82 AC: 2, then 0x82, then 0x20AC, the euro sign.
        uint32_t value = lead & (0x3F >> count);
        for (uint32_t k = 1; k <= count; ++k) {
            uint8_t next = m_bytes[i + k];
            if ((next & 0xC0) != 0x80) return 0xFFFD;
            value = value << 6 | (next & 0x3F);
        }
        static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values above U+10FFFF and
        // surrogates. The units pushed later are thus well-formed UTF-16.
        if (value < kMinimum[count] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return 0xFFFD;
        r_length = count + 1;
        return value;
    }

    // An entity at the position (an "&"): its code point and the position after it, or 0.
    uint32_t entity(size_t i, size_t& r_next) const {
        // The semicolon is required and may stand at most 16 bytes after the "&", which allows
        // names of up to 15 bytes. The limit keeps the search constant per "&", so that input full
        // of ampersands is still read in linear time.
        size_t semicolon = i + 1;
        while (semicolon < m_length && semicolon - i <= 16 && m_bytes[semicolon] != ';')
            ++semicolon;
        if (semicolon >= m_length || m_bytes[semicolon] != ';' || semicolon - i > 16) return 0;
        std::string_view name(reinterpret_cast<const char*>(m_bytes + i + 1), semicolon - i - 1);
        // Set before the name is checked, so r_next may have changed although the result is 0.
        // Callers must test the code point first.
        r_next = semicolon + 1;
        if (!name.empty() && name[0] == '#') {
            bool hex = name.size() > 1 && name[1] == 'x';
            std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) return 0;
            uint32_t value = 0;
            for (char c : digits) {
                uint32_t digit;
                if (c >= '0' && c <= '9')
                    digit = uint32_t(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    digit = uint32_t(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    digit = uint32_t(c - 'A' + 10);
                else
                    return 0;
                value = value * (hex ? 16 : 10) + digit;
                // Checking after each digit keeps the value small enough for the next
                // multiplication, so long digit strings cannot wrap around to a valid code point.
                if (value > 0x10FFFF) return 0;
            }
            // Numbers from 128 to 159 are control characters in Unicode but are taken as
            // Windows-1252 here: "&#150;" gives the en dash U+2013.
            if (value >= 128 && value < 160) value = XoUnicodeWindows1252ToCodepoint(uint8_t(value));
            // Zero is the failure result and a lone surrogate is no character, so both are refused
            // and the caller treats the "&" as plain text.
            if (value == 0 || (value >= 0xD800 && value < 0xE000)) return 0;
            return value;
        }
        return XoHtmlEntityCodepointOf(name);
    }

    // Appends the code point as UTF-8 or as a native byte (attribute values).
    void appendValueChar(std::string& x_value, uint32_t codepoint) const {
        if (m_utf8) {
            char buffer[4];
            size_t n = 0;
            // Standard UTF-8 by size of the code point. U+20AC takes the three-byte branch: 0xE0 |
            // 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
            if (codepoint < 0x80) {
                buffer[n++] = char(codepoint);
            } else if (codepoint < 0x800) {
                buffer[n++] = char(0xC0 | codepoint >> 6);
                buffer[n++] = char(0x80 | (codepoint & 0x3F));
            } else if (codepoint < 0x10000) {
                buffer[n++] = char(0xE0 | codepoint >> 12);
                buffer[n++] = char(0x80 | ((codepoint >> 6) & 0x3F));
                buffer[n++] = char(0x80 | (codepoint & 0x3F));
            } else {
                buffer[n++] = char(0xF0 | codepoint >> 18);
                buffer[n++] = char(0x80 | ((codepoint >> 12) & 0x3F));
                buffer[n++] = char(0x80 | ((codepoint >> 6) & 0x3F));
                buffer[n++] = char(0x80 | (codepoint & 0x3F));
            }
            x_value.append(buffer, n);
            return;
        }
        uint8_t byte = '?';
        // Windows-1252 agrees with Unicode below 128 and from 160 to 255, so these pass unchanged.
        // Others need the look-up: U+20AC, for example, has the byte 0x80.
        if (codepoint < 256 && (codepoint < 128 || codepoint >= 160))
            byte = uint8_t(codepoint);
        else
            XoUnicodeLookupWindows1252Byte(codepoint, byte);
        x_value.push_back(char(byte));
    }

    std::string decodeValue(size_t from, size_t to) const {
        std::string value;
        size_t i = from;
        while (i < to) {
            if (m_bytes[i] == '&') {
                size_t next = 0;
                uint32_t codepoint = entity(i, next);
                // entity() searches up to the end of the input, not of the value, so an entity
                // that ends beyond `to` must be refused. An "&" that starts no entity is copied as
                // it is, which keeps addresses such as "?a=1&b=2" intact.
                if (codepoint != 0 && next <= to) {
                    appendValueChar(value, codepoint);
                    i = next;
                    continue;
                }
            }
            value.push_back(char(m_bytes[i++]));
        }
        return value;
    }

    // Reads the tag from the "<" at the position; the position goes past its ">".
    Tag readTag() {
        size_t start = m_position + 1;
        size_t close = start;
        while (close < m_length && m_bytes[close] != '>')
            ++close;
        // The position moves on before anything is parsed, so each return below leaves it behind
        // the tag. A tag without ">" takes the rest of the input.
        m_position = close < m_length ? close + 1 : m_length;
        size_t stop = close;
        // Drops the slash of an empty-element tag, so that "<br/>" has the name "br" and not
        // "br/".
        if (stop > start && m_bytes[stop - 1] == '/') --stop;
        Tag tag;
        size_t i = start;
        if (i < stop && m_bytes[i] == '/') {
            tag.end = true;
            ++i;
        }
        size_t name_start = i;
        while (i < stop && !IsSpace(m_bytes[i]))
            ++i;
        tag.code =
            TagCodeOf(std::string_view(reinterpret_cast<const char*>(m_bytes + name_start), i - name_start));
        // The attributes of an unknown tag are not parsed, as nobody will ask for them.
        if (tag.code == 0) return tag;
        while (i < stop) {
            while (i < stop && IsSpace(m_bytes[i]))
                ++i;
            size_t attribute_start = i;
            while (i < stop && !IsSpace(m_bytes[i]) && m_bytes[i] != '=')
                ++i;
            // No name was found, as with a stray "=" or white space at the end of the tag. Moving
            // on by one byte is what keeps the outer loop from standing still.
            if (i == attribute_start) {
                ++i;
                continue;
            }
            Attribute attribute;
            attribute.name.assign(reinterpret_cast<const char*>(m_bytes + attribute_start),
                                  i - attribute_start);
            while (i < stop && IsSpace(m_bytes[i]))
                ++i;
            if (i < stop && m_bytes[i] == '=') {
                ++i;
                while (i < stop && IsSpace(m_bytes[i]))
                    ++i;
                size_t value_start = i, value_end;
                // A quoted value runs to the same kind of quote, so the other kind may appear
                // inside it. Without a closing quote it takes the rest of the tag.
                if (i < stop && (m_bytes[i] == '"' || m_bytes[i] == '\'')) {
                    uint8_t quote = m_bytes[i++];
                    value_start = i;
                    while (i < stop && m_bytes[i] != quote)
                        ++i;
                    value_end = i;
                    if (i < stop) ++i;
                } else {
                    while (i < stop && !IsSpace(m_bytes[i]))
                        ++i;
                    value_end = i;
                }
                attribute.value = decodeValue(value_start, value_end);
                attribute.hasValue = true;
            }
            // The check comes after the value has been consumed. Skipping an unknown attribute at
            // its name would leave its value to be read as further attributes.
            if (IsAttribute(attribute.name)) tag.attributes.push_back(std::move(attribute));
        }
        return tag;
    }

    // Every path moves m_position forward by at least one byte, and read() relies on this to
    // finish.
    void step() {
        uint8_t c = m_bytes[m_position];
        if (c == '\r' || c == '\n') {
            lineBreak();
            return;
        }
        // A "<" before a space or at the end of the input is text, so "a < b" survives. The same
        // goes for "&" below.
        if (c == '<' && m_position + 1 < m_length && m_bytes[m_position + 1] != ' ') {
            Tag tag = readTag();
            if (tag.code != 0) handleTag(tag);
            return;
        }
        if (c == '&' && m_position + 1 < m_length && m_bytes[m_position + 1] != ' ') {
            size_t next = 0;
            uint32_t codepoint = entity(m_position, next);
            if (codepoint != 0) {
                m_position = next;
                collectCodepoint(codepoint);
                return;
            }
            // Only the "&" itself is taken as text. For "AT&T" it is collected alone and the "T"
            // follows as the next stretch, all in one run.
            m_position++;
            collectCodepoint('&');
            return;
        }
        // A stretch of text up to the next markup or line break.
        size_t stop = m_position + 1;
        // The first byte is already known to be text, so the search starts one further on. The
        // tests for "<" and "&" must match those above; if this loop missed a case, markup would
        // be copied into the text.
        while (stop < m_length) {
            uint8_t b = m_bytes[stop];
            if (b == '\r' || b == '\n') break;
            if ((b == '<' || b == '&') && stop + 1 < m_length && m_bytes[stop + 1] != ' ') break;
            ++stop;
        }
        text(m_position, stop);
        m_position = stop;
    }

    void text(size_t from, size_t to) {
        if (m_depth > 0 && !m_item_pending) return;
        std::u16string units;
        units.reserve(to - from);
        size_t i = from;
        while (i < to) {
            uint8_t byte = m_bytes[i];
            if (byte < 0x80) {
                units.push_back(XoUnichar(byte));
                ++i;
            } else if (m_utf8) {
                size_t length = 1;
                // The stretch's end is the limit, so a truncated sequence cannot swallow the "<"
                // or line break behind it.
                uint32_t codepoint = decodeUtf8(i, to, length);
                if (codepoint >= 0x10000) {
                    codepoint -= 0x10000;
                    units.push_back(XoUnichar(0xD800 + (codepoint >> 10)));
                    units.push_back(XoUnichar(0xDC00 + (codepoint & 0x3FF)));
                } else {
                    units.push_back(XoUnichar(codepoint));
                }
                i += length;
            } else {
                units.push_back(XoUnichar(XoUnicodeWindows1252ToCodepoint(byte)));
                ++i;
            }
        }
        collect(units.data(), units.size());
    }

    // Expects the position on a CR or LF. Outside "<pre>" a whole series of them becomes at most
    // one space; inside, each one ends a paragraph, with CR LF counted as one.
    void lineBreak() {
        bool after_open = m_after_open_tag;
        if (m_pre) {
            if (m_bytes[m_position] == '\r' && at(m_position + 1) == '\n') ++m_position;
            ++m_position;
        } else {
            while (m_position < m_length && (m_bytes[m_position] == '\r' || m_bytes[m_position] == '\n'))
                ++m_position;
        }
        // A break just after an opening tag, just before an end tag or at the end of the input
        // belongs to the layout of the source and adds nothing.
        bool before_end = m_position >= m_length || (at(m_position) == '<' && at(m_position + 1) == '/');
        if (after_open || before_end) return;
        if (m_pre) {
            flushRun();
            // True when there was no text since the last break, so a blank line gets its own empty
            // paragraph: "a\n\nb" in "<pre>" gives "a", "" and "b".
            if (m_at_start) beginParagraph(nullptr);
            popCharacterStyles();
            m_at_start = true;
            return;
        }
        // The space is added only behind pending text, so a paragraph does not begin with one.
        if (!m_run.empty()) {
            XoUnichar space = ' ';
            collect(&space, 1);
        }
    }

    // --- tags -----------------------------------------------------------------------------------

    void pushCopy(uint32_t code) {
        // The stack's size before the push is the index the new entry will have, so both records
        // must come before the push_back.
        m_entries_of_code[code].push_back(m_stack.size());
        if (code < kCharacterLevel) m_paragraph_entries.push_back(m_stack.size());
        m_stack.push_back({code, m_stack.back().style});
    }

    // The reference is good until the next push or pop, as the vector may move its entries.
    XoBlockStyle& top() { return m_stack.back().style; }

    // Gives the style a definite weight and width before flags are added. If the bit is already
    // set, the inherited flags stay, which is how "<b><i>" becomes bold and italic.
    void ensureTextStyle(XoBlockStyle& style) {
        if ((style.has & XoBlockStyle::kTextStyle) == 0) {
            style.has |= XoBlockStyle::kTextStyle;
            style.textStyle = kXoTextStyleWeightMedium | kXoTextStyleWidthNormal << 4;
        }
    }

    // Pops character entries until one of the code has gone, never past a paragraph-level entry.
    void popCharacterTag(uint32_t code) {
        const std::vector<size_t>& entries = m_entries_of_code[code];
        // An end tag without a matching start is ignored. In "<b><i>x</b>y</i>" the "</b>" pops
        // both entries, "y" is plain and "</i>" finds nothing.
        if (entries.empty()) return;
        // An entry below the innermost heading or block stays open: "</b>" inside a heading does
        // not end a bold that began before it, as popping to it would remove the heading too.
        if (!m_paragraph_entries.empty() && entries.back() < m_paragraph_entries.back()) return;
        popTo(entries.back());
    }

    // Pops through the entry of the code (a paragraph-level tag's end).
    void popThrough(uint32_t code) {
        // popTo takes the index by value, which matters because it shrinks this very vector while
        // it runs.
        const std::vector<size_t>& entries = m_entries_of_code[code];
        if (!entries.empty()) popTo(entries.back());
    }

    bool parseColour(const std::string& text, uint32_t& r_pixel) const {
        XoColor colour;
        if (XoColourParseText(text, colour) == XoColourTextForm::kNone) return false;
        // Packs an opaque ARGB pixel from the upper byte of each 16-bit channel, so 0xFFFF, 0x8080
        // and 0 give 0xFFFF8000. On failure r_pixel is untouched, and callers set the style's bit
        // on success alone.
        r_pixel = 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
                  uint32_t(colour.blue >> 8);
        return true;
    }

    // The returned style points into `tabs` and `aligns`, so the caller has to own both and keep
    // them unchanged until the style has been imported.
    XoParagraphStyle paragraphAttributes(const Tag& tag, std::vector<uint16_t>& tabs,
                                         std::vector<int32_t>& aligns) {
        using S = XoParagraphStyle;
        XoParagraphStyle style;
        for (const Attribute& a : tag.attributes) {
            const std::string& n = a.name;
            if (CaselessEqual(n, "align")) {
                static const char* const kAligns[4] = {"left", "center", "right", "justify"};
                for (uint32_t k = 0; k < 4; ++k)
                    if (CaselessEqual(a.value, kAligns[k])) {
                        style.has |= S::kTextAlign;
                        // The position in kAligns is the stored value, so the order of that table
                        // is fixed: "right" is 2. An unknown word leaves the alignment unset.
                        style.packed = uint16_t((style.packed & ~3u) | k);
                    }
            } else if (CaselessEqual(n, "firstindent")) {
                style.has |= S::kFirstIndent;
                // First indent and list indent exclude each other. Each clears the other's bit, so
                // the later attribute in the tag decides.
                style.hasMore &= uint8_t(~S::kListIndent);
                style.firstIndent = Clamp16(ParseInteger(a.value));
            } else if (CaselessEqual(n, "listindent")) {
                style.hasMore |= S::kListIndent;
                style.has &= uint8_t(~S::kFirstIndent);
                // The absolute value cannot overflow, since ParseInteger goes no lower than
                // -2147483647.
                style.listIndent = Clamp16(std::abs(ParseInteger(a.value)));
            } else if (CaselessEqual(n, "leftindent")) {
                style.has |= S::kLeftIndent;
                style.leftIndent = Clamp16(ParseInteger(a.value));
            } else if (CaselessEqual(n, "rightindent")) {
                style.has |= S::kRightIndent;
                style.rightIndent = Clamp16(ParseInteger(a.value));
            } else if (CaselessEqual(n, "spaceabove")) {
                style.has |= S::kSpaceAbove;
                style.spaceAbove = Clamp16(ParseInteger(a.value));
            } else if (CaselessEqual(n, "spacebelow")) {
                style.has |= S::kSpaceBelow;
                style.spaceBelow = Clamp16(ParseInteger(a.value));
            } else if (CaselessEqual(n, "tabstops")) {
                std::vector<uint32_t> stops;
                if (XoFieldParseTabList(false, stringOf(a.value), stops)) {
                    tabs.clear();
                    for (uint32_t stop : stops)
                        tabs.push_back(uint16_t(std::min<uint32_t>(stop, 0xFFFF)));
                    style.has |= S::kTabStops;
                }
            } else if (CaselessEqual(n, "tabalign")) {
                if (XoFieldParseTabAlignments(stringOf(a.value), aligns)) style.hasMore |= S::kTabAlign;
            } else if (CaselessEqual(n, "borderwidth")) {
                style.hasMore |= S::kBorderWidth;
                // Clamped before narrowing, so "300" gives 255 and "-5" gives 0 where a cast alone
                // would wrap.
                style.borderWidth = uint8_t(std::clamp(ParseInteger(a.value), 0, 255));
            } else if (CaselessEqual(n, "padding")) {
                style.hasMore2 |= S::kPadding;
                style.padding = uint8_t(std::clamp(ParseInteger(a.value), 0, 255));
            } else if (CaselessEqual(n, "bgcolor")) {
                if (parseColour(a.value, style.backgroundColor)) style.hasMore |= S::kBackgroundColor;
            } else if (CaselessEqual(n, "bordercolor")) {
                if (parseColour(a.value, style.borderColor)) style.hasMore |= S::kBorderColor;
            } else if (CaselessEqual(n, "hgrid") || CaselessEqual(n, "nohgrid")) {
                // The bit in hasMore says that the tag states the setting, the one in gridFlags
                // says which way. "nohgrid" is thus an explicit off, unlike a tag that mentions
                // neither. The vgrid and wrap pairs work alike.
                style.hasMore |= S::kHGrid;
                style.gridFlags = uint8_t((style.gridFlags & ~kXoParagraphGridH) |
                                          (CaselessEqual(n, "hgrid") ? kXoParagraphGridH : 0));
            } else if (CaselessEqual(n, "vgrid") || CaselessEqual(n, "novgrid")) {
                style.hasMore |= S::kVGrid;
                style.gridFlags = uint8_t((style.gridFlags & ~kXoParagraphGridV) |
                                          (CaselessEqual(n, "vgrid") ? kXoParagraphGridV : 0));
            } else if (CaselessEqual(n, "wrap") || CaselessEqual(n, "nowrap")) {
                style.hasMore |= S::kDontWrap;
                style.gridFlags = uint8_t((style.gridFlags & ~kXoParagraphGridDontWrap) |
                                          (CaselessEqual(n, "nowrap") ? kXoParagraphGridDontWrap : 0));
            } else if (CaselessEqual(n, "hidden")) {
                style.gridFlags |= kXoParagraphGridHidden;
            } else if (CaselessEqual(n, "metadata")) {
                if (!a.value.empty()) {
                    style.hasMore2 |= S::kMetadata;
                    style.metadata = stringOf(a.value);
                }
            }
        }
        // The pointers are taken after the loop because the vectors may move their storage while
        // they are being filled.
        style.tabs = tabs.data();
        style.tabCount = uint16_t(std::min<size_t>(tabs.size(), 0xFFFF));
        style.tabAligns = aligns.data();
        style.tabAlignCount = uint16_t(std::min<size_t>(aligns.size(), 0xFFFF));
        return style;
    }

    // The tag gives the default and "type" overrides it, even across kinds: "<ul type=1>" is
    // numbered. Letters are compared exactly, as "A" and "a" mean different styles, while words
    // ignore case. An unknown type keeps the default.
    uint32_t listStyleOf(const Tag& tag) const {
        uint32_t style = tag.code == kOl ? kXoListStyleDecimal : kXoListStyleDisc;
        if (const Attribute* type = tag.find("type")) {
            const std::string& v = type->value;
            if (v == "A")
                style = kXoListStyleUpperLatin;
            else if (v == "a")
                style = kXoListStyleLowerLatin;
            else if (v == "I")
                style = kXoListStyleUpperRoman;
            else if (v == "i")
                style = kXoListStyleLowerRoman;
            else if (v == "1")
                style = kXoListStyleDecimal;
            else if (CaselessEqual(v, "disc"))
                style = kXoListStyleDisc;
            else if (CaselessEqual(v, "circle"))
                style = kXoListStyleCircle;
            else if (CaselessEqual(v, "square"))
                style = kXoListStyleSquare;
        }
        return style;
    }

    void characterTag(const Tag& tag) {
        // An entry is pushed even if the tag turns out to change nothing. Otherwise the end tag of
        // an empty inner "<font>" would close the outer one.
        pushCopy(tag.code);
        XoBlockStyle& style = top();
        using S = XoBlockStyle;
        switch (tag.code) {
        case kB:
        case kStrong:
            ensureTextStyle(style);
            // Weight is a field of several bits, so it is replaced by the helper; or-ing it in
            // like the flags below would mix two weights. Width is treated the same way.
            style.textStyle = XoTextStyleSetWeight(style.textStyle, kXoTextStyleWeightBold);
            break;
        case kI:
        case kEm:
            ensureTextStyle(style);
            style.textStyle |= kXoTextStyleItalic;
            break;
        case kU:
            ensureTextStyle(style);
            style.textStyle |= kXoTextStyleUnderline;
            break;
        case kStrike:
            ensureTextStyle(style);
            style.textStyle |= kXoTextStyleStrikeout;
            break;
        case kBox:
            ensureTextStyle(style);
            style.textStyle |= kXoTextStyleBox;
            break;
        case kThreeDBox:
            ensureTextStyle(style);
            style.textStyle |= kXoTextStyleThreeDBox;
            break;
        case kCondensed:
            ensureTextStyle(style);
            style.textStyle = XoTextStyleSetWidth(style.textStyle, kXoTextStyleWidthCondensed);
            break;
        case kExpanded:
            ensureTextStyle(style);
            style.textStyle = XoTextStyleSetWidth(style.textStyle, kXoTextStyleWidthExpanded);
            break;
        case kSub:
        case kSup:
            style.hasMore |= S::kTextShift;
            // Sub and sup shift by 4 in opposite directions unless "shift" gives its own amount,
            // whose sign then decides the direction for either tag.
            style.textShift = tag.code == kSub ? 4 : -4;
            if (const Attribute* shift = tag.find("shift"))
                style.textShift = Clamp16(ParseInteger(shift->value));
            break;
        case kFont:
            for (const Attribute& a : tag.attributes) {
                if (CaselessEqual(a.name, "face")) {
                    if (a.value.empty()) continue;
                    style.has |= S::kFontName;
                    style.fontName = nameOf(a.value);
                } else if (CaselessEqual(a.name, "color")) {
                    if (parseColour(a.value, style.textColor)) style.has |= S::kTextColor;
                } else if (CaselessEqual(a.name, "bgcolor")) {
                    if (parseColour(a.value, style.backgroundColor)) style.has |= S::kBackgroundColor;
                } else if (CaselessEqual(a.name, "size")) {
                    int32_t size = fontSize(a.value);
                    if (size != 0) {
                        style.has |= S::kTextSize;
                        style.textSize = uint16_t(std::clamp(size, 1, 0xFFFF));
                    }
                }
            }
            break;
        case kA: {
            const Attribute* link = nullptr;
            // "href" and "name" compete for the one link text, and the last one with a value wins.
            for (const Attribute& a : tag.attributes)
                if ((CaselessEqual(a.name, "href") || CaselessEqual(a.name, "name")) && a.hasValue) link = &a;
            if (link != nullptr) {
                style.has |= S::kLinkText;
                style.linkText = stringOf(link->value);
            }
            // A plain "<a>" and one decided by "href" get the link look. One decided by "name"
            // carries its text without looking like a link.
            if (link == nullptr || CaselessEqual(link->name, "href")) {
                ensureTextStyle(style);
                style.textStyle |= kXoTextStyleLink;
            }
            break;
        }
        case kSpan:
            if (const Attribute* metadata = tag.find("metadata")) {
                style.has |= S::kMetadata;
                style.metadata = stringOf(metadata->value);
            }
            break;
        default:
            break;
        }
    }

    // A signed number selects a size from a fixed scale, an unsigned one is the size itself: "+2"
    // gives 20 and "14" gives 14. The white space is stripped here because the sign is looked for
    // in the first character.
    static int32_t fontSize(const std::string& value) {
        std::string_view v(value);
        while (!v.empty() && IsSpace(uint8_t(v.front())))
            v.remove_prefix(1);
        int32_t number = ParseInteger(v);
        // Covers text without digits as well as a written zero; the caller then leaves the
        // inherited size alone.
        if (number == 0) return 0;
        if (v.empty() || (v[0] != '+' && v[0] != '-')) return number;
        switch (number) {
        case -3:
            return 8;
        case -2:
            return 10;
        case -1:
            return 12;
        case 1:
            return 17;
        case 2:
            return 20;
        case 3:
            return 25;
        case -4:
            return 14;
        default:
            return number > 0 ? number + 4 : 8;
        }
    }

    void handleTag(const Tag& tag) {
        uint32_t code = tag.code;
        bool opening = !tag.end;
        switch (code) {
        case kP:
            paragraphBreak();
            // Paragraphs between list items are left out, in step with their text, which is
            // dropped there as well.
            if (opening && !(m_depth > 0 && !m_item_pending)) {
                std::vector<uint16_t> tabs;
                std::vector<int32_t> aligns;
                XoParagraphStyle style = paragraphAttributes(tag, tabs, aligns);
                beginParagraph(&style);
            }
            break;
        case kLi:
            paragraphBreak();
            if (opening) {
                // Opens the item without creating a paragraph; the first text or "<p>" does that
                // and takes the marker. A negative or missing "value" becomes 0, which
                // beginParagraph reads as no number.
                m_item_pending = true;
                const Attribute* value = tag.find("value");
                m_item_number = value != nullptr ? uint32_t(std::max(ParseInteger(value->value), 0)) : 0;
                m_item_paragraphs = 0;
            } else {
                m_item_pending = false;
            }
            break;
        case kBr:
        case kHr:
            if (opening) lineBreakTag();
            break;
        case kOl:
        case kUl:
            paragraphBreak();
            // The start or end of a list ends the current item, so text is dropped until the next
            // "<li>".
            m_item_pending = false;
            if (opening) {
                // 16 is the size of m_levels and the number of levels the four bits in `packed`
                // can express.
                if (m_depth < 16) {
                    const Attribute* start = tag.find("start");
                    m_levels[m_depth++] = {
                        listStyleOf(tag), code,
                        start != nullptr ? uint32_t(std::max(ParseInteger(start->value), 0)) : 0};
                }
            } else {
                // Finds the innermost open list of the same kind and closes it with all lists
                // inside it. With ol and ul open, "</ol>" goes from 2 to 1 and leaves depth 0. If
                // none matches, the depth stays.
                uint32_t d = m_depth;
                while (d > 0 && m_levels[d - 1].code != code)
                    --d;
                if (d > 0) m_depth = d - 1;
            }
            break;
        case kPre:
            if (opening) {
                m_pre = true;
                // The entry changes no style but marks a paragraph level, so the breaks inside
                // "<pre>" do not end character styles opened before it.
                pushCopy(kPre);
            } else {
                m_pre = false;
                popCharacterStyles();
                popThrough(kPre);
            }
            break;
        case kImg:
            if (opening) {
                pushCopy(kImg);
                if (const Attribute* source = tag.find("src")) {
                    top().has |= XoBlockStyle::kImageSource;
                    top().imageSource = stringOf(source->value);
                }
                const Attribute* shown = tag.find("char");
                std::u16string units;
                if (shown != nullptr && !shown->value.empty()) {
                    XoStringRef text = stringOf(shown->value);
                    units.resize(XoStringGetLength(text));
                    XoStringGetChars(text, XoRangeMake(0, uint32_t(units.size())), units.data());
                } else {
                    // A style needs at least one character to stand on, so an image without "char"
                    // text is carried by a space.
                    units = u" ";
                }
                if (!(m_depth > 0 && !m_item_pending)) collect(units.data(), units.size());
                // The entry lives just long enough for collect() to copy its style into the run,
                // as images have no end tag.
                popTo(m_stack.size() - 1);
            }
            break;
        case kMeta:
            if (opening && m_meta_allowed) {
                bool utf8 = false;
                for (const Attribute& a : tag.attributes)
                    if (CaselessEqual(a.name, "charset") || CaselessEqual(a.name, "content")) {
                        std::string lower = a.value;
                        for (char& ch : lower)
                            if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
                        if (lower.find("utf-8") != std::string::npos) utf8 = true;
                    }
                // Takes effect from the byte after this tag; text and attribute values read
                // earlier are not decoded again.
                m_utf8 = utf8;
            }
            break;
        default:
            // The range covers h1 to h6, blockquote, dt and dd. The paragraph is begun at once, so
            // these give one even without text, and the entry keeps the style over breaks until
            // the end tag.
            if (code >= kH1 && code <= kDd) {
                paragraphBreak();
                if (opening) {
                    beginParagraph(nullptr);
                    pushCopy(code);
                    if (code <= kH6) {
                        static const uint16_t kSizes[6] = {34, 24, 18, 14, 12, 10};
                        XoBlockStyle& style = top();
                        style.has |= XoBlockStyle::kTextStyle | XoBlockStyle::kTextSize;
                        // Replaces the text style instead of adding to it, so flags inherited from
                        // outside, such as italic, do not reach the heading.
                        style.textStyle =
                            uint16_t(kXoTextStylePlain & ~kXoTextStyleWeightMask) | kXoTextStyleWeightBold;
                        if (code == kH1 + 4) style.textStyle |= kXoTextStyleItalic;
                        // Indexed from kH1: h3 has code 5, takes entry 2 and gets size 18.
                        style.textSize = kSizes[code - kH1];
                    }
                } else {
                    popThrough(code);
                }
            } else if ((code >= kA && code <= kSpan && code != kImg) || code == kEm || code == kStrong) {
                if (opening)
                    characterTag(tag);
                else
                    popCharacterTag(code);
            }
            break;
        }
        if (opening)
            m_after_open_tag = true;
        else
            m_after_open_tag = false;
    }

    // A break is a new paragraph that copies the style of the one before. Character styles stay
    // open, unlike in paragraphBreak, so both lines of "<b>a<br>c" are bold.
    void lineBreakTag() {
        // Must come first so that pending text lands in the paragraph before the break.
        flushRun();
        if (m_ring == nullptr) beginParagraph(nullptr);
        XoParagraph* before = m_ring->previous();
        XoParagraphStyle own;
        before->exportStyle(own);
        // The copy loses its number and, inside a list, takes the skip style, so the second line
        // of an item shows neither a repeated index nor a second marker.
        own.hasMore2 &= uint8_t(~XoParagraphStyle::kListIndex);
        own.listIndex = 0;
        if ((own.has & XoParagraphStyle::kListStyle) != 0 && ((own.packed >> 2) & 15) != 0)
            own.packed = uint16_t((own.packed & ~(15u << 2)) | kXoListStyleSkip << 2);
        auto* paragraph = new (std::nothrow) XoParagraph;
        if (paragraph == nullptr || !paragraph->isValid() || !paragraph->importStyle(own)) {
            delete paragraph;
            throw OutOfMemory();
        }
        paragraph->setOwner(m_field);
        before->mergeBlocks();
        paragraph->appendTo(m_ring);
        m_at_start = false;
    }

    XoField* m_field;
    const uint8_t* m_bytes;
    size_t m_length;
    // The next byte to be read; everything before it has been dealt with.
    size_t m_position = 0;
    bool m_utf8;
    bool m_meta_allowed;
    // Points to the first paragraph, and its previous() is the last. Null until the first
    // paragraph begins.
    XoParagraph* m_ring = nullptr;
    // Means that the next text has to begin a new paragraph, not that the current paragraph is
    // empty.
    bool m_at_start = true;
    // Set by known opening tags and cleared by text and known end tags; lineBreak() reads it to
    // ignore a break directly behind an opening tag.
    bool m_after_open_tag = false;
    uint32_t m_depth = 0;
    ListLevel m_levels[16] = {};
    bool m_item_pending = false;
    uint32_t m_item_number = 0;
    uint32_t m_item_paragraphs = 0;
    // The style stack, where each code's entries stand in it and where the paragraph-level
    // entries stand: end tags find their entry without a walk down the stack.
    std::vector<StyleEntry> m_stack;
    // Indexed by tag code; 64 leaves room above 51, the highest code in kTags.
    std::vector<size_t> m_entries_of_code[64];
    std::vector<size_t> m_paragraph_entries;
    bool m_pre = false;
    std::u16string m_run;
    bool m_run_native = true;
    // The style of the text in m_run, which may differ from the top of the stack until collect()
    // or flushRun() brings them together.
    XoBlockStyle m_run_style;
    std::vector<XoValueRef> m_owned;
};

} // namespace

// The caller owns the returned ring. Null means failure; a null value or one of another type is
// read as empty input and gives one empty paragraph.
XoParagraph* XoFieldHtmlToParagraphs(XoField* field, XoValueRef value) {
    std::string bytes;
    bool utf8 = false, meta_allowed = true;
    XoStringRef string = nullptr;
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeName)
        string = XoNameGetString(reinterpret_cast<XoNameRef>(value));
    else if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeString)
        string = reinterpret_cast<XoStringRef>(value);
    try {
        if (string != nullptr) {
            // Native strings and data go in as raw bytes, read as Windows-1252 unless a "<meta>"
            // tag in them announces UTF-8.
            if (XoStringIsNative(string)) {
                uint32_t length = XoStringGetLength(string);
                bytes.resize(length);
                XoStringGetNativeChars(string, XoRangeMake(0, length), bytes.data());
            } else {
                XoDataRef data = nullptr;
                if (!XoStringEncode(string, kXoStringEncodingUTF8, false, data)) return nullptr;
                std::span<const uint8_t> span = XoDataGetSpan(data);
                bytes.assign(reinterpret_cast<const char*>(span.data()), span.size());
                XoValueRelease(data);
                utf8 = true;
                // These bytes were encoded just above and are known to be UTF-8. A "<meta>" naming
                // another character set must not change how they are read.
                meta_allowed = false;
            }
        } else if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeData) {
            std::span<const uint8_t> span = XoDataGetSpan(reinterpret_cast<XoDataRef>(value));
            bytes.assign(reinterpret_cast<const char*>(span.data()), span.size());
        }
        // The reader keeps a pointer into `bytes`, which is declared outside the block, outlives
        // it and is not changed from here on.
        HtmlReader reader(field, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), utf8,
                          meta_allowed);
        return reader.read();
    } catch (const OutOfMemory&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
