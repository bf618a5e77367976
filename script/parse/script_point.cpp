// The script point and its tokenizer.
#include "script/parse/script_point.h"

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_search.h"
#include "script/parse/script_errors.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The zero code unit an empty script point reads.
constexpr XoUnichar kEmptyText[1] = {0};

// Class of every code point from 0 to 255; 0 sends a code point to the table of pairs.
constexpr std::array<uint8_t, 256> MakeByteClasses() {
    std::array<uint8_t, 256> classes{};
    // The order of the assignments matters: wide ranges come first and single characters then
    // overwrite them. Tab (9) is set to identifier here and becomes a blank further down; moving
    // this loop below those lines would make tabs and line ends part of words.
    for (int c = 1; c <= 0x1F; c++)
        classes[c] = kXoTokenTypeIdentifier;
    for (int c = 'A'; c <= 'Z'; c++)
        classes[c] = kXoTokenTypeIdentifier;
    for (int c = 'a'; c <= 'z'; c++)
        classes[c] = kXoTokenTypeIdentifier;
    for (int c = '0'; c <= '9'; c++)
        classes[c] = kXoTokenTypeNumber;
    classes[0] = kXoTokenTypeEndOfText;
    classes['\t'] = kXoTokenTypeBlank;
    classes[' '] = kXoTokenTypeBlank;
    classes[0xA0] = kXoTokenTypeBlank;
    classes['\n'] = kXoTokenTypeLineEnd;
    classes['\r'] = kXoTokenTypeLineEnd;
    classes['#'] = kXoTokenTypeComment;
    for (char c : {'!', '%', '&', '*', '+', '/', ':', '<', '=', '>', '^', '~', '|'})
        classes[static_cast<unsigned char>(c)] = kXoTokenTypeOperator;
    classes['-'] = kXoTokenTypeMinus;
    // A period counts as a number character, so ".5" starts a number. Because number characters
    // may also continue an identifier, "a.b" is read as one identifier token.
    classes['.'] = kXoTokenTypeNumber;
    classes['('] = kXoTokenTypeLeftParen;
    classes[')'] = kXoTokenTypeRightParen;
    classes['['] = kXoTokenTypeLeftBracket;
    classes[']'] = kXoTokenTypeRightBracket;
    classes[','] = kXoTokenTypeComma;
    classes[';'] = kXoTokenTypeSemicolon;
    for (char c : {'$', '\'', '@', '_', '`'})
        classes[static_cast<unsigned char>(c)] = kXoTokenTypeIdentifier;
    classes[0x7F] = kXoTokenTypeIdentifier;
    classes['\\'] = kXoTokenTypeContinuation;
    classes[0xA8] = kXoTokenTypeContinuation;
    classes[0xAC] = kXoTokenTypeContinuation;
    classes['"'] = kXoTokenTypeLiteral;
    classes['{'] = kXoTokenTypeLeftBrace;
    classes['}'] = kXoTokenTypeRightBrace;
    classes['?'] = kXoTokenTypeQuestionMark;
    // Latin-1 letters and signs that join identifiers; the rest of 0x80-0xFF stays 0.
    constexpr std::pair<int, int> kLatinIdentifierRanges[] = {
        {0xA1, 0xA3}, {0xA5, 0xA5}, {0xA7, 0xA7}, {0xA9, 0xAB}, {0xAE, 0xB1}, {0xB4, 0xB8}, {0xBA, 0xBB},
        {0xBF, 0xCF}, {0xD1, 0xD6}, {0xD8, 0xDC}, {0xDF, 0xEF}, {0xF1, 0xFC}, {0xFF, 0xFF},
    };
    for (auto [first, last] : kLatinIdentifierRanges)
        for (int c = first; c <= last; c++)
            classes[c] = kXoTokenTypeIdentifier;
    return classes;
}
constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

struct CodePointClass {
    XoCodepoint codepoint;
    uint8_t type;
};
// Code points above Latin-1 with a class of their own, sorted.
constexpr CodePointClass kCodePointClasses[] = {
    {0x0131, 15}, {0x0152, 15}, {0x0153, 15}, {0x0178, 15}, {0x0192, 15}, {0x02C6, 15}, {0x02C7, 15},
    {0x02D8, 15}, {0x02D9, 15}, {0x02DA, 15}, {0x02DB, 15}, {0x02DC, 15}, {0x02DD, 15}, {0x03A9, 15},
    {0x03C0, 15}, {0x2013, 15}, {0x2014, 15}, {0x2018, 15}, {0x2019, 15}, {0x201A, 15}, {0x201C, 15},
    {0x201D, 15}, {0x201E, 15}, {0x2020, 15}, {0x2021, 15}, {0x2022, 15}, {0x2026, 15}, {0x2030, 15},
    {0x2039, 15}, {0x203A, 15}, {0x2044, 15}, {0x20AC, 15}, {0x2122, 15}, {0x2202, 15}, {0x2206, 15},
    {0x220F, 15}, {0x2211, 15}, {0x221A, 15}, {0x221E, 15}, {0x222B, 15}, {0x2248, 15}, {0x2260, 6},
    {0x2264, 6},  {0x2265, 6},  {0x25CA, 15}, {0xF8FF, 15}, {0xFB01, 15}, {0xFB02, 15},
};
static_assert(std::size(kCodePointClasses) == 48);
// charClass searches this table with std::lower_bound, which needs ascending code points. A row
// put in the wrong place stops the build here instead of making some characters unfindable.
static_assert(std::is_sorted(std::begin(kCodePointClasses), std::end(kCodePointClasses),
                             [](const CodePointClass& a, const CodePointClass& b) {
                                 return a.codepoint < b.codepoint;
                             }));

// The longest word any keyword table holds is far shorter than this; a longer token matches none.
constexpr int32_t kMaximumKeywordLength = 64;

bool HasIdStart(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, UCHAR_ID_START);
}
bool HasIdContinue(XoCodepoint codepoint) {
    return XoUnicodeHasBinaryProperty(codepoint, UCHAR_ID_CONTINUE);
}

bool IsHighSurrogate(XoUnichar unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(XoUnichar unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The name of a token's units. A short ASCII token is found from its bytes: no string is made
// when the name exists already, as it does for most words of a script.
bool MakeTokenName(const XoUnichar* units, uint32_t count, XoNameRef& r_name) {
    // The limit is also the size of the buffer below. A unit of 0x80 or more stops the loop with i
    // below count, and the name is then made from the UTF-16 units instead.
    if (count <= kMaximumKeywordLength) {
        char bytes[kMaximumKeywordLength];
        uint32_t i = 0;
        for (; i < count && units[i] < 0x80; i++)
            bytes[i] = static_cast<char>(units[i]);
        if (i == count) return XoNameCreateWithNativeChars(bytes, count, r_name);
    }
    return XoNameCreateWithChars(units, count, r_name);
}

// The server-page script open tags after "<?".
constexpr const char* kOpenTagWords[] = {"tarvish", "qel", "tv"};

} // namespace

// Reads one code point and moves the index past it: the units D83D DE00 give 0x1F600 and move it
// by 2. A surrogate without its partner is returned as it stands and moves it by 1. At or past the
// end the answer is 0 and the index stays.
XoCodepoint XoScriptDecodeCodePoint(const XoUnichar* units, uint32_t count, uint32_t& x_index) {
    if (x_index >= count) return 0;
    XoUnichar unit = units[x_index];
    if (IsHighSurrogate(unit) && x_index + 1 < count && IsLowSurrogate(units[x_index + 1])) {
        XoCodepoint codepoint = XoStringSurrogatesToCodepoint(unit, units[x_index + 1]);
        x_index += 2;
        return codepoint;
    }
    x_index += 1;
    return unit;
}

XoScriptPoint::XoScriptPoint() {
    // reset releases both references before it stores new ones, so they have to be null before the
    // first call.
    m_token_name = nullptr;
    m_text = nullptr;
    reset(nullptr, 0, nullptr, nullptr, nullptr, 0);
}

XoScriptPoint::~XoScriptPoint() {
    XoValueRelease(m_token_name);
    XoValueRelease(m_text);
}

// Takes over the caller's reference to the text: it is stored without a retain and released by the
// next reset, by assign or by the destructor. The length counts UTF-16 units without the
// terminator. The object, handler list and handler are stored as plain pointers.
void XoScriptPoint::reset(XoDataRef text, uint32_t length, XoObject* object, XoHandlerList* handler_list,
                          XoScriptHandler* handler, uint16_t line_and_column) {
    XoValueRelease(m_token_name);
    XoValueRelease(m_text);
    m_text = text;
    m_length = length;
    m_object = object;
    m_handler_list = handler_list;
    m_handler = handler;
    // Without a text the pointers go to a static zero unit instead of null, so pointer arithmetic
    // and comparisons stay valid and the point is at its end from the start.
    const XoUnichar* units =
        text != nullptr ? reinterpret_cast<const XoUnichar*>(XoDataGetBytePtr(text)) : kEmptyText;
    m_position = units;
    m_token_start = units;
    m_previous_token_start = units;
    m_end = units + length;
    m_token_text = units;
    m_token_length = 0;
    m_token_name = kXoEmptyName != nullptr ? XoValueRetainAs(kXoEmptyName) : nullptr;
    m_line = line_and_column;
    m_column = line_and_column;
    m_escapes = 0;
    m_token_type = 0;
    m_server_mode = 0;
    m_in_tag = 0;
    m_saved_in_tag = 0;
    m_native_for = nullptr;
    m_native_length = 0;
    // This has to come last, as it reads m_position and m_end to fill the current code point and
    // its size.
    decode();
}

bool XoScriptPoint::initFromData(XoDataRef data, XoObject* object, XoHandlerList* handler_list) {
    uint32_t bytes = XoDataGetLength(data);
    const uint8_t* start = XoDataGetBytePtr(data);
    // An odd last byte is dropped: 5 bytes give 2 units.
    uint32_t units = bytes / 2;
    // Data that ends with a zero unit on an aligned address is read in place; anything else is
    // copied with the terminator added, so the tokenizer never reads past the bytes.
    bool terminated = units > 0 && start[units * 2 - 1] == 0 && start[units * 2 - 2] == 0 &&
                      reinterpret_cast<uintptr_t>(start) % alignof(XoUnichar) == 0;
    if (terminated) {
        // The terminator is not counted: for the bytes of "a" and a zero unit, units is 2 and the
        // length 1. The retain supplies the reference that reset takes over, and the data is
        // shared rather than copied.
        reset(XoValueRetainAs(data), units - 1, object, handler_list, nullptr, 1);
        return true;
    }
    XoAutoRef<XoData> copy;
    if (!XoDataCreateMutable((units + 1) * 2, copy.out())) return false;
    uint8_t* target = XoDataGetBytePtr(copy.get());
    if (units > 0) std::memcpy(target, start, units * 2);
    target[units * 2] = 0;
    target[units * 2 + 1] = 0;
    reset(copy.take(), units, object, handler_list, nullptr, 1);
    return true;
}

// The characters are copied into a buffer of the point's own, one unit longer for the terminator,
// so the token pointers do not depend on the string's storage. If the buffer cannot be made, the
// point keeps its former state. The last argument becomes both the starting line and the starting
// column.
bool XoScriptPoint::initFromStringText(XoStringRef string, XoObject* object, XoHandlerList* handler_list,
                                       XoScriptHandler* handler, uint16_t line_and_column) {
    uint32_t length = XoStringGetLength(string);
    XoAutoRef<XoData> text;
    if (!XoDataCreateMutable((length + 1) * 2, text.out())) return false;
    XoUnichar* units = reinterpret_cast<XoUnichar*>(XoDataGetBytePtr(text.get()));
    XoStringGetChars(string, XoRangeMake(0, length), units);
    units[length] = 0;
    reset(text.take(), length, object, handler_list, handler, line_and_column);
    return true;
}

bool XoScriptPoint::initFromStringWithObject(XoStringRef string, XoObject* object,
                                             XoHandlerList* handler_list) {
    return initFromStringText(string, object, handler_list, nullptr, 1);
}

// The point gets an object and handlers but an empty text, so reading a token from it answers end
// of text.
bool XoScriptPoint::initFromContext(const XoExecContext& context) {
    reset(nullptr, 0, context.object, context.handlerList, context.handler, 0);
    return true;
}

bool XoScriptPoint::initFromContextAndString(const XoExecContext& context, XoStringRef string) {
    return initFromStringText(string, context.object, context.handlerList, context.handler, 0);
}

bool XoScriptPoint::initFromString(XoStringRef string) {
    return initFromStringText(string, nullptr, nullptr, nullptr, 0);
}

// The copy stands at the same position with the same token starts, so it can read on or back up
// independently, but it has no current token until nextToken is called on it.
void XoScriptPoint::copy(XoScriptPoint& r_copy) const {
    r_copy.assign(*this);
    r_copy.clearToken();
    r_copy.m_token_type = 0;
}

void XoScriptPoint::assign(const XoScriptPoint& other) {
    if (&other == this) return;
    // Retain before release: both points may hold the same text, and releasing first could free it
    // while it is still needed.
    if (other.m_text != nullptr) XoValueRetain(other.m_text);
    if (other.m_token_name != nullptr) XoValueRetain(other.m_token_name);
    XoValueRelease(m_text);
    XoValueRelease(m_token_name);
    m_text = other.m_text;
    m_length = other.m_length;
    m_object = other.m_object;
    m_handler_list = other.m_handler_list;
    m_handler = other.m_handler;
    m_position = other.m_position;
    m_token_start = other.m_token_start;
    m_previous_token_start = other.m_previous_token_start;
    m_end = other.m_end;
    m_token_text = other.m_token_text;
    m_token_length = other.m_token_length;
    m_token_name = other.m_token_name;
    m_line = other.m_line;
    m_column = other.m_column;
    m_escapes = other.m_escapes;
    m_token_type = other.m_token_type;
    m_code_point = other.m_code_point;
    m_code_point_size = other.m_code_point_size;
    m_server_mode = other.m_server_mode;
    m_in_tag = other.m_in_tag;
    m_saved_in_tag = other.m_saved_in_tag;
    // The bytes cached by lookupKeyword are not copied, so the cache key has to be emptied;
    // otherwise a lookup could match the key and use another token's bytes.
    m_native_for = nullptr;
    m_native_length = 0;
}

// Cursor primitives.

XoCodepoint XoScriptPoint::codePointAt(const XoUnichar* at, uint8_t* r_size) const {
    // Reading at the end gives code point 0, which has the end-of-text class, and size 1, so that
    // a loop stepping by the size still moves on.
    if (at >= m_end) {
        if (r_size) *r_size = 1;
        return 0;
    }
    uint32_t index = 0;
    XoCodepoint codepoint = XoScriptDecodeCodePoint(at, static_cast<uint32_t>(m_end - at), index);
    if (r_size) *r_size = static_cast<uint8_t>(index);
    return codepoint;
}

void XoScriptPoint::decode() {
    m_code_point = codePointAt(m_position, &m_code_point_size);
}

// Sets the position, column and current code point together. The target is held to m_end but not
// to the start of the text, which callers must respect, and m_line is not touched: code that
// crosses a line end goes through passLineEnd or adjusts the line itself.
void XoScriptPoint::moveTo(const XoUnichar* target) {
    if (target > m_end) target = m_end;
    // The column is 16 bits: it follows the units moved over modulo 2^16, so that moving back
    // and forth again restores it.
    m_column = static_cast<uint16_t>(m_column + (target - m_position));
    m_position = target;
    decode();
}

// The count is in code points while the column counts units: advancing by 1 over a surrogate pair
// adds 2 to the column.
void XoScriptPoint::advance(uint32_t count) {
    const XoUnichar* target = m_position;
    for (uint32_t i = 0; i < count && target < m_end; i++) {
        uint8_t size = 0;
        codePointAt(target, &size);
        target += size;
    }
    moveTo(target);
}

XoCodepoint XoScriptPoint::peek() const {
    return peekAt(1);
}

// A count of 0 gives the current code point and 1 the one after it. Past the end the answer is 0,
// so callers can compare it without a bounds check.
XoCodepoint XoScriptPoint::peekAt(uint32_t count) const {
    const XoUnichar* at = m_position;
    for (uint32_t i = 0; i < count && at < m_end; i++) {
        uint8_t size = 0;
        codePointAt(at, &size);
        at += size;
    }
    return codePointAt(at, nullptr);
}

void XoScriptPoint::setPosition(const XoUnichar* position) {
    // The start of the text is not stored; it is found from the end and the length, which
    // therefore have to change together.
    const XoUnichar* start = m_end - m_length;
    if (position < start) position = start;
    moveTo(position);
}

bool XoScriptPoint::atLineEnd() const {
    return m_code_point == '\n' || m_code_point == '\r';
}

bool XoScriptPoint::atPair(XoUnichar first, XoUnichar second) const {
    // Both units must lie inside the text, so a "*" as the last unit does not pair with what
    // follows the end.
    return m_position + 1 < m_end && m_position[0] == first && m_position[1] == second;
}

// Must be called at a line end, since the first unit is passed without a test. "\r\n" counts as
// one line, a lone "\r" or "\n" as one each. The fields are set directly because moveTo would
// count the units into the column instead of restarting it at 1.
void XoScriptPoint::passLineEnd() {
    const XoUnichar* target = m_position + 1;
    if (m_position[0] == '\r' && target < m_end && *target == '\n') target++;
    m_position = target;
    m_line++;
    m_column = 1;
    decode();
}

// Classes.

uint32_t XoScriptPoint::charClass(XoCodepoint codepoint) {
    // A byte class of 0 means undecided. The multiplication sign 0xD7, for example, lies in none
    // of the Latin-1 ranges, is not found in the sorted table either and ends up as
    // kXoTokenTypeOther.
    if (codepoint < 256 && kByteClasses[codepoint] != 0) return kByteClasses[codepoint];
    const CodePointClass* found =
        std::lower_bound(std::begin(kCodePointClasses), std::end(kCodePointClasses), codepoint,
                         [](const CodePointClass& row, XoCodepoint value) { return row.codepoint < value; });
    if (found != std::end(kCodePointClasses) && found->codepoint == codepoint) return found->type;
    return kXoTokenTypeOther;
}

bool XoScriptPoint::isIdentifierChar(XoCodepoint codepoint, bool first) {
    uint32_t type = charClass(codepoint);
    if (type == kXoTokenTypeIdentifier) return true;
    if (type == kXoTokenTypeNumber) return !first;
    // Characters without a class of their own are judged by their Unicode identifier properties,
    // which are wider for later characters than for the first: a combining accent may continue a
    // word but not start one.
    if (type == kXoTokenTypeOther) return first ? HasIdStart(codepoint) : HasIdContinue(codepoint);
    return false;
}

// Blanks and comments.

XoParseStatus XoScriptPoint::skipCommentToLineEnd() {
    // A line end is one unit that no surrogate pair holds: the units are scanned in place and the
    // position moves once.
    const XoUnichar* at = m_position;
    while (at < m_end && *at != '\n' && *at != '\r')
        at++;
    moveTo(at);
    // The line end itself is not passed, so the statement before the comment still ends there.
    return m_position < m_end ? kXoParseStatusEndOfLine : kXoParseStatusEndOfText;
}

XoParseStatus XoScriptPoint::skipBlockComment() {
    const XoUnichar* start = m_position;
    uint16_t line = m_line;
    uint16_t column = m_column;
    moveTo(m_position + 2);
    while (m_position < m_end) {
        if (atPair('*', '/')) {
            moveTo(m_position + 2);
            return kXoParseStatusNormal;
        }
        if (atLineEnd())
            passLineEnd();
        else
            moveTo(m_position + m_code_point_size);
    }
    m_position = start;
    m_line = line;
    m_column = column;
    decode();
    return kXoParseStatusError;
}

// Moves to the next token or to the end of the line, without passing a line end or ";" that ends a
// statement. Block comments, blanks and continued lines are passed and the loop goes on; a comment
// to the line end finishes the search, because only a line end or the end of text can follow it.
XoParseStatus XoScriptPoint::skipSpace() {
    for (;;) {
        if (m_position >= m_end) return kXoParseStatusEndOfText;
        switch (charClass(m_code_point)) {
        case kXoTokenTypeEndOfText:
            return kXoParseStatusEndOfText;
        case kXoTokenTypeLineEnd:
        case kXoTokenTypeSemicolon:
            return kXoParseStatusEndOfLine;
        case kXoTokenTypeBlank: {
            // The run is scanned in place for spaces and tabs. A no-break space (0xA0) ends the
            // run but has the blank class too, so the next turn of the loop takes it.
            const XoUnichar* at = m_position + 1;
            while (at < m_end && (*at == ' ' || *at == '\t'))
                at++;
            moveTo(at);
            break;
        }
        case kXoTokenTypeComment:
            return skipCommentToLineEnd();
        case kXoTokenTypeMinus:
            if (peek() != '-') return kXoParseStatusNormal;
            return skipCommentToLineEnd();
        case kXoTokenTypeOperator:
            if (m_code_point == '/' && peek() == '/') return skipCommentToLineEnd();
            if (m_code_point == '/' && peek() == '*') {
                if (skipBlockComment() == kXoParseStatusError) return kXoParseStatusError;
                break;
            }
            return kXoParseStatusNormal;
        case kXoTokenTypeContinuation:
            // What follows the continuation character on its line is dropped like a comment.
            // Passing the line end here, instead of reporting it, is what joins the next line to
            // the statement; m_line still goes up.
            if (skipCommentToLineEnd() == kXoParseStatusEndOfText) return kXoParseStatusEndOfText;
            passLineEnd();
            break;
        case kXoTokenTypeQuestionMark:
            // Inside a server tag "?>" ends the statement like a line end. It is left in place for
            // skipToEndOfLine, which passes it and leaves the tag.
            if (m_in_tag && peek() == '>') return kXoParseStatusEndOfLine;
            return kXoParseStatusNormal;
        default:
            return kXoParseStatusNormal;
        }
    }
}

// Server pages: the text up to the next script open tag is one token.
XoParseStatus XoScriptPoint::scanServerText(uint32_t& r_type, bool& r_token) {
    r_token = false;
    // A close tag left at the position is skipped, unless the position was stepped back to the
    // start of a page-text token that itself begins with "?>": reading it again gives the same
    // token.
    if (!(m_line == 1 && m_column == 1) && m_position != m_token_start && atPair('?', '>')) {
        moveTo(m_position + 2);
        if (m_position < m_end && *m_position == '\n') {
            m_position++;
            m_line++;
            m_column = 1;
            if (m_position < m_end && *m_position == '\r') m_position++;
            decode();
        }
    }
    // The next token is to be read inside the tag, while the saved flag is 0 so that backUp over a
    // page-text token returns to page text. This also holds when the text ends without an open
    // tag.
    m_in_tag = 1;
    m_saved_in_tag = 0;
    const XoUnichar* start = m_position;
    uint32_t tag_length = 0;
    while (m_position < m_end) {
        if (atPair('<', '?')) {
            for (const char* word : kOpenTagWords) {
                size_t length = std::strlen(word);
                // The rest of the text must hold the whole word, since std::equal reads that many
                // units without a check of its own.
                if (m_end - (m_position + 2) < static_cast<ptrdiff_t>(length)) continue;
                if (std::equal(word, word + length, m_position + 2,
                               [](char a, XoUnichar b) { return static_cast<XoUnichar>(a) == b; })) {
                    tag_length = static_cast<uint32_t>(2 + length);
                    break;
                }
            }
            if (tag_length != 0) break;
        }
        // A page comment is passed as a whole, so an open tag written inside it does not start
        // script.
        if (m_position + 3 < m_end && m_position[0] == '<' && m_position[1] == '!' && m_position[2] == '-' &&
            m_position[3] == '-') {
            moveTo(m_position + 4);
            while (m_position < m_end && !(m_position + 2 < m_end && m_position[0] == '-' &&
                                           m_position[1] == '-' && m_position[2] == '>')) {
                if (atLineEnd())
                    passLineEnd();
                else
                    moveTo(m_position + m_code_point_size);
            }
            // For an unterminated comment the position is already at the end, and moveTo keeps it
            // there.
            moveTo(m_position + 3);
            continue;
        }
        if (atLineEnd())
            passLineEnd();
        else
            moveTo(m_position + m_code_point_size);
    }
    if (m_position > start) {
        // When the same page text is read again after backUp, start equals m_token_start; updating
        // then would lose the start of the token before it.
        if (start != m_token_start) {
            m_previous_token_start = m_token_start;
            m_token_start = start;
        }
        m_token_text = start;
        // The length is taken before the open tag is passed. In "Hi<?tv x" the scan stops at unit
        // 2 with tag_length 4: the token is "Hi" with length 2 and the position moves to 6.
        m_token_length = static_cast<int32_t>(m_position - start);
        moveTo(m_position + tag_length);
        m_token_type = kXoTokenTypeServerText;
        r_type = m_token_type;
        r_token = true;
        return kXoParseStatusNormal;
    }
    // The token this call goes on to read lies inside the tag: stepping back over it must leave
    // the position inside the tag, not take the script for page text.
    moveTo(m_position + tag_length);
    m_saved_in_tag = 1;
    return kXoParseStatusNormal;
}

// Token scanners.

void XoScriptPoint::scanNumber() {
    while (m_position < m_end) {
        XoCodepoint c = m_code_point;
        if (charClass(c) == kXoTokenTypeNumber) {
            moveTo(m_position + 1);
        } else if (c == 'e' || c == 'E') {
            const XoUnichar* next = m_position + 1;
            if (next < m_end && (*next == '+' || *next == '-')) next++;
            moveTo(next);
        } else if (c == 'x' || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            moveTo(m_position + 1);
        } else {
            break;
        }
    }
}

void XoScriptPoint::scanIdentifier() {
    if (m_code_point == '$' && peek() == '#') {
        moveTo(m_position + 2);
        return;
    }
    // ASCII units join by their class alone: they are scanned in place and the position moves
    // once; the first other unit goes on through the general loop.
    const XoUnichar* at = m_position;
    while (at < m_end && *at < 0x80) {
        uint32_t type = kByteClasses[*at];
        if (type != kXoTokenTypeIdentifier && type != kXoTokenTypeNumber &&
            (type != kXoTokenTypeQuestionMark || (m_server_mode && at + 1 < m_end && at[1] == '>')))
            break;
        at++;
    }
    // If the quick scan took no unit, the next character is the word's first and needs the
    // stricter start property; otherwise the continue property is enough.
    bool first = at == m_position;
    if (!first) moveTo(at);
    while (m_position < m_end) {
        XoCodepoint c = m_code_point;
        uint32_t type = charClass(c);
        bool joins = false;
        if (type == kXoTokenTypeQuestionMark)
            joins = !(m_server_mode && peek() == '>');
        else if (type == kXoTokenTypeOther)
            joins = first ? HasIdStart(c) : HasIdContinue(c);
        else
            joins = type == kXoTokenTypeIdentifier || type == kXoTokenTypeNumber;
        if (!joins) break;
        first = false;
        moveTo(m_position + m_code_point_size);
    }
}

// Called with the position behind the opening quote; stops on the closing quote without passing
// it. A literal cannot span lines, so a line end or the end of text first is an error, with the
// position left there.
XoParseStatus XoScriptPoint::scanLiteral() {
    if (!m_escapes) {
        // Without escapes a literal ends at the first quote or line end, each one unit.
        const XoUnichar* at = m_position;
        while (at < m_end && *at != '"' && *at != '\n' && *at != '\r')
            at++;
        moveTo(at);
        return m_position < m_end && *m_position == '"' ? kXoParseStatusNormal : kXoParseStatusError;
    }
    while (m_position < m_end && !atLineEnd()) {
        if (m_code_point == '"') return kXoParseStatusNormal;
        // The backslash is passed here and the character behind it by the common step below,
        // untested, so in a\"b" the literal ends at the last quote. A backslash does not carry a
        // literal over a line end.
        if (m_escapes && m_code_point == '\\' && m_position + 1 < m_end) {
            moveTo(m_position + 1);
            if (atLineEnd()) break;
        }
        moveTo(m_position + m_code_point_size);
    }
    return kXoParseStatusError;
}

// Reads one token. On a normal status the token's start, text, length and type describe it and the
// position is behind it. At a line end, ";" or close tag the position stays put, so calling again
// gives the same status until skipToEndOfLine passes it. The token starts are not changed in that
// case, and the length is 0.
XoParseStatus XoScriptPoint::nextToken(uint32_t& r_type) {
    clearToken();
    if (m_server_mode) {
        if (!m_in_tag) {
            bool token = false;
            // The token flag decides what happens next: with page text the call is done, and with
            // a tag directly at the position it goes on to read the first script token.
            scanServerText(r_type, token);
            if (token) return kXoParseStatusNormal;
        } else {
            // This token starts inside the tag, so backing up over it has to stay inside.
            m_saved_in_tag = 1;
        }
    }
    XoParseStatus status = skipSpace();
    if (status == kXoParseStatusError) {
        // The token length is still 0 from clearToken, so the error is recorded without a hint.
        // The same assignment on the paths below leaves an empty token at the stopping place.
        m_token_text = m_position;
        Xoparseerrors.add(kXoParseErrorUnterminatedComment, *this);
        return status;
    }
    if (status != kXoParseStatusNormal) {
        m_token_text = m_position;
        return status;
    }
    uint32_t type = charClass(m_code_point);
    switch (type) {
    case kXoTokenTypeIdentifier:
        break;
    case kXoTokenTypeOther:
        // A character that cannot start an identifier keeps its type and becomes a token of one
        // code point through the default case below.
        if (HasIdStart(m_code_point)) type = kXoTokenTypeIdentifier;
        break;
    case kXoTokenTypeEndOfText:
        m_token_text = m_position;
        return kXoParseStatusEndOfText;
    case kXoTokenTypeLineEnd:
    case kXoTokenTypeSemicolon:
        m_token_text = m_position;
        return kXoParseStatusEndOfLine;
    case kXoTokenTypeQuestionMark:
        if (m_server_mode && peek() == '>') {
            m_token_text = m_position;
            return kXoParseStatusEndOfLine;
        }
        type = kXoTokenTypeIdentifier;
        break;
    default:
        break;
    }
    // After backUp the position equals m_token_start, and reading the same token again must not
    // shift the starts. In "put x" they are 0 and 4 after "x"; backing up and reading "x" again
    // keeps them, where an unconditional update would make both 4.
    if (m_position != m_token_start) {
        m_previous_token_start = m_token_start;
        m_token_start = m_position;
    }
    // The quotes are not part of the token's text, but m_token_start stays on the opening one, so
    // backUp returns to a complete literal.
    if (type == kXoTokenTypeLiteral) moveTo(m_position + 1);
    m_token_text = m_position;
    switch (type) {
    case kXoTokenTypeOperator:
        // Adjacent operator characters form one token, such as "<=" or "&&". A minus has a class
        // of its own and is not joined: "=-1" gives "=", "-" and "1".
        while (m_position < m_end && charClass(m_code_point) == kXoTokenTypeOperator)
            moveTo(m_position + m_code_point_size);
        break;
    case kXoTokenTypeNumber:
        scanNumber();
        break;
    case kXoTokenTypeIdentifier:
        scanIdentifier();
        break;
    case kXoTokenTypeLiteral:
        if (scanLiteral() == kXoParseStatusError) {
            // Length and type are set before the error is added, because add copies the token's
            // text as the hint: here the literal up to the line end.
            m_token_length = static_cast<int32_t>(m_position - m_token_text);
            m_token_type = type;
            Xoparseerrors.add(kXoParseErrorUnterminatedLiteral, *this);
            return kXoParseStatusError;
        }
        m_token_length = static_cast<int32_t>(m_position - m_token_text);
        moveTo(m_position + 1);
        m_token_type = type;
        r_type = type;
        return kXoParseStatusNormal;
    default:
        moveTo(m_position + m_code_point_size);
        break;
    }
    m_token_length = static_cast<int32_t>(m_position - m_token_text);
    m_token_type = type;
    r_type = type;
    return kXoParseStatusNormal;
}

XoParseStatus XoScriptPoint::nextTokenSkippingLines() {
    uint32_t type = 0;
    XoParseStatus status;
    // A line-end status leaves the position where it was, so the line end has to be passed before
    // each new try or the loop would not finish. A parse error also ends the loop and is handed to
    // the caller.
    while ((status = nextToken(type)) == kXoParseStatusEndOfLine)
        skipToEndOfLine();
    return status;
}

// Passes the rest of the statement together with what ends it. After a ";" the position is behind
// it on the same line; after a line end it is at column 1 of the next. End of text is answered if
// the text runs out first. Quotes toggle a flag, so in put "a;b"; x the skip stops behind the
// second ";".
XoParseStatus XoScriptPoint::skipToEndOfLine() {
    bool in_literal = false;
    if (!m_in_tag) {
        // Outside a server tag only single units end the skip (a zero, a line end, a ";" outside
        // quotes): they are scanned in place and the position moves once.
        const XoUnichar* at = m_position;
        for (; at < m_end; at++) {
            XoUnichar unit = *at;
            if (unit == 0 || unit == '\n' || unit == '\r') break;
            if (unit == '"') in_literal = !in_literal;
            if (unit == ';' && !in_literal) {
                moveTo(at + 1);
                return kXoParseStatusNormal;
            }
        }
        moveTo(at);
        if (m_position >= m_end || m_code_point == 0) return kXoParseStatusEndOfText;
        passLineEnd();
        m_token_start = m_position;
        return kXoParseStatusNormal;
    }
    for (;;) {
        if (m_position >= m_end || m_code_point == 0) return kXoParseStatusEndOfText;
        if (m_code_point == '"') in_literal = !in_literal;
        if (m_in_tag && atPair('?', '>')) {
            // Leaving the tag makes the next nextToken read page text. The test does not look at
            // in_literal, so a close tag inside quotes ends the tag here as well.
            m_in_tag = 0;
            m_position += 2;
            m_column = static_cast<uint16_t>(m_column + 2);
            if (m_position < m_end && *m_position == '\n') {
                m_position++;
                m_line++;
                m_column = 1;
                if (m_position < m_end && *m_position == '\r') m_position++;
            }
            decode();
            return kXoParseStatusNormal;
        }
        if (atLineEnd()) {
            passLineEnd();
            m_token_start = m_position;
            return kXoParseStatusNormal;
        }
        // Remembered before the move, which replaces m_code_point with the next character.
        bool semicolon = m_code_point == ';';
        moveTo(m_position + m_code_point_size);
        if (semicolon && !in_literal) return kXoParseStatusNormal;
    }
}

XoParseStatus XoScriptPoint::backUp() {
    // Behind a token this returns to its start; already at that start, it goes one token further
    // back. No more than these two starts are kept, so further steps back are not possible.
    const XoUnichar* target = m_position != m_token_start ? m_token_start : m_previous_token_start;
    m_column = static_cast<uint16_t>(m_column - (m_position - target));
    m_position = target;
    decode();
    clearToken();
    // The flag goes back to what it was before the token was read, so a page-text token is read as
    // page text again and a script token as script.
    if (m_server_mode) m_in_tag = m_saved_in_tag;
    return kXoParseStatusNormal;
}

// Tokens and keywords.

void XoScriptPoint::clearToken() {
    m_token_length = 0;
    // The empty name doubles as the mark that no name was made for the current token yet, which
    // getTokenName tests.
    if (m_token_name != kXoEmptyName) {
        XoValueRelease(m_token_name);
        m_token_name = XoValueRetainAs(kXoEmptyName);
    }
}

// The name is made on first request and kept until the token is cleared. It belongs to the point:
// a caller that needs it after the next nextToken or backUp has to retain it. Null means that the
// name could not be made, and an empty token gives the empty name.
XoNameRef XoScriptPoint::getTokenName() {
    if (m_token_name == kXoEmptyName && m_token_length > 0) {
        XoNameRef name = nullptr;
        if (!MakeTokenName(m_token_text, static_cast<uint32_t>(m_token_length), name)) return nullptr;
        XoValueRelease(m_token_name);
        m_token_name = name;
    }
    return m_token_name;
}

XoStringRef XoScriptPoint::getTokenString() {
    XoNameRef name = getTokenName();
    return name != nullptr ? XoNameGetString(name) : nullptr;
}

bool XoScriptPoint::tokenIsCString(const char* text) {
    XoStringRef token = getTokenString();
    return token != nullptr && XoStringIsEqualToCString(token, text, kXoStringOptionsNormalizedCaseless);
}

// Finds the current token in one keyword table. A literal does not match, so the quoted word "if"
// is not taken for a keyword. No match leaves r_row untouched.
XoParseStatus XoScriptPoint::lookupKeyword(uint32_t table_id, const XoKeywordRow*& r_row) const {
    if (m_token_type == kXoTokenTypeLiteral || m_token_length <= 0 || m_token_length > kMaximumKeywordLength)
        return kXoParseStatusNoMatch;
    static_assert(sizeof m_native == kMaximumKeywordLength);
    // The native bytes and hash are kept for the current token, so trying it against several
    // tables converts it once. Start and length together form the key; a failed conversion is
    // remembered too, through m_native_ok.
    if (m_native_for != m_token_text || m_native_length != m_token_length) {
        m_native_for = m_token_text;
        m_native_length = m_token_length;
        m_native_ok = true;
        for (int32_t i = 0; i < m_token_length && m_native_ok; i++) {
            XoUnichar unit = m_token_text[i];
            // ASCII is its own native form; a character without one can never be part of a
            // keyword.
            uint8_t byte = static_cast<uint8_t>(unit);
            if (unit >= 0x80 && !XoUnicharToNativeChar(unit, byte)) m_native_ok = false;
            m_native[i] = static_cast<char>(byte);
        }
        if (m_native_ok) m_native_hash = XoKeywordHash(m_native, static_cast<size_t>(m_token_length));
    }
    if (!m_native_ok) return kXoParseStatusNoMatch;
    const XoKeywordRow* row =
        XoKeywordTableLookupWithHash(table_id, m_native, static_cast<size_t>(m_token_length), m_native_hash);
    if (row == nullptr) return kXoParseStatusNoMatch;
    r_row = row;
    return kXoParseStatusNormal;
}

// Reads the next token and keeps it if it is the wanted keyword; otherwise it backs up, so the
// caller can try another keyword at the same place. A code of 0 accepts any row of the type.
XoParseStatus XoScriptPoint::skipKeyword(uint32_t table_id, uint32_t row_type, uint32_t code) {
    uint32_t type = 0;
    XoParseStatus status = nextToken(type);
    // At a line end, at the end of text or on an error there is no token to give back: backing up
    // here would return to an earlier one.
    if (status != kXoParseStatusNormal) return status;
    if (type == kXoTokenTypeOperator || type == kXoTokenTypeMinus || type == kXoTokenTypeLeftParen ||
        type == kXoTokenTypeRightParen || type == kXoTokenTypeIdentifier) {
        const XoKeywordRow* row = nullptr;
        if (lookupKeyword(table_id, row) == kXoParseStatusNormal && row->token_type == row_type &&
            (code == 0 || static_cast<uint16_t>(row->code) == static_cast<uint16_t>(code)))
            return kXoParseStatusNormal;
    }
    backUp();
    return kXoParseStatusNoMatch;
}

void XoScriptPoint::getNodePosition(uint16_t& r_line, uint16_t& r_column) const {
    // The column is that of the token before the current one. With column 6 at unit 5 and the
    // previous start at unit 0 it is 6 - 5 = 1. If that token lies on an earlier line, the
    // difference falls below 1 and is raised to 1; signed 64-bit arithmetic keeps it from wrapping
    // first. The line is the current one.
    int64_t column = static_cast<int64_t>(m_column) - (m_position - m_previous_token_start);
    r_line = m_line;
    r_column = static_cast<uint16_t>(std::max<int64_t>(column, 1));
}
