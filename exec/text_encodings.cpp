// Text encodings and Unicode properties: the encoding names, textEncode and textDecode,
// uniEncode and uniDecode, normalizeText, codepointProperty, and the byte translations between
// ISO 8859-1 and Mac OS Roman (isoToMac, macToIso).
#include "exec/text_encodings.h"

#include "exec/library_filters.h"
#include "exec/library_strings.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "runtime/language_tables.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

// A key must be written as XoEncodingLookupName reduces a name: lower-case letters and digits
// only, no zero at the start of a run of digits, and at most 15 characters. A key in another shape
// could never match.
struct EncodingNameRow {
    const char* name; // the reduced key
    uint32_t encoding;
};

// "native" and "cp1252" share number 1, so several names may lead to one encoding. The lookup
// compares whole keys, so "utf16" does not hide "utf16be" and the order of the rows does not
// matter.
constexpr EncodingNameRow kEncodingNames[] = {
    {"ascii", 0},   {"iso88591", 3}, {"macroman", 2}, {"native", 1},  {"utf16", 9}, {"utf16be", 6},
    {"utf16le", 5}, {"utf32", 10},   {"utf32be", 8},  {"utf32le", 7}, {"utf8", 4},  {"cp1252", 1},
};

// Mac OS Roman bytes 0x80-0xFF as Unicode (0x00-0x7F are ASCII).
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Total over the 256 byte values: 0x41 stays U+0041, and 0x8E reads entry 14 of the table, U+00E9.
constexpr char16_t MacRomanToUnicode(uint8_t byte) {
    return byte < 0x80 ? byte : kMacRomanHigh[byte - 0x80];
}

// The Mac OS Roman byte of a character, or -1.
constexpr int UnicodeToMacRoman(char16_t unit) {
    // ASCII has to be answered before the search, because the table holds the upper half only and
    // "A" would come out as missing.
    if (unit < 0x80) return unit;
    // The position found gives the byte back: U+00E9 is at index 14, so the result is 0x80 + 14 =
    // 142. The search is linear, run once per table entry at build time and once per non-ASCII
    // character when a string is encoded.
    for (int i = 0; i < 128; i++)
        if (kMacRomanHigh[i] == unit) return 0x80 + i;
    return -1;
}

// One exception to the standard mapping; each list is applied in a single direction, from in to
// out.
struct BytePair {
    uint8_t in;
    uint8_t out;
};

// Positions whose character one of the two sets lacks, and some control positions.
constexpr BytePair kIsoToMacAssigned[] = {
    {14, 173},  {15, 176},  {16, 178},  {17, 179},  {18, 182},  {19, 183},  {20, 184},  {21, 185},
    {22, 186},  {23, 189},  {24, 195},  {25, 197},  {27, 198},  {28, 215},  {29, 218},  {30, 222},
    {31, 223},  {128, 240}, {129, 245}, {130, 226}, {131, 196}, {132, 227}, {133, 201}, {134, 160},
    {135, 224}, {136, 246}, {137, 228}, {138, 1},   {139, 220}, {140, 206}, {141, 249}, {142, 250},
    {143, 251}, {144, 253}, {145, 212}, {146, 213}, {147, 210}, {148, 211}, {149, 165}, {150, 208},
    {151, 209}, {152, 247}, {153, 170}, {154, 2},   {155, 221}, {156, 207}, {157, 254}, {158, 255},
    {159, 217}, {164, 219}, {166, 3},   {173, 4},   {178, 5},   {179, 6},   {185, 7},   {188, 11},
    {189, 12},  {190, 14},  {208, 15},  {215, 16},  {221, 17},  {222, 18},  {240, 19},  {253, 20},
    {254, 21},
};

// The pairs of kIsoToMacAssigned with in and out swapped, sorted by the new in. A pair changed in
// one list has to be changed in the other too, or a byte sent through both translations comes back
// different.
constexpr BytePair kMacToIsoAssigned[] = {
    {1, 138},   {2, 154},   {3, 166},   {4, 173},   {5, 178},   {6, 179},   {7, 185},   {11, 188},
    {12, 189},  {14, 190},  {15, 208},  {16, 215},  {17, 221},  {18, 222},  {19, 240},  {20, 253},
    {21, 254},  {160, 134}, {165, 149}, {170, 153}, {173, 14},  {176, 15},  {178, 16},  {179, 17},
    {182, 18},  {183, 19},  {184, 20},  {185, 21},  {186, 22},  {189, 23},  {195, 24},  {196, 131},
    {197, 25},  {198, 27},  {201, 133}, {206, 140}, {207, 156}, {208, 150}, {209, 151}, {210, 147},
    {211, 148}, {212, 145}, {213, 146}, {215, 28},  {217, 159}, {218, 29},  {219, 164}, {220, 139},
    {221, 155}, {222, 30},  {223, 31},  {224, 135}, {226, 130}, {227, 132}, {228, 137}, {240, 128},
    {245, 129}, {246, 136}, {247, 152}, {249, 141}, {250, 142}, {251, 143}, {253, 144}, {254, 157},
    {255, 158},
};

// The standard mapping where the character exists in both sets, then the assigned positions.
constexpr std::array<uint8_t, 256> kIsoToMac = [] {
    // Built at compile time, so a translation is one lookup per byte and needs no set-up at run
    // time.
    std::array<uint8_t, 256> table{};
    for (int byte = 0; byte < 256; byte++) {
        int mac = UnicodeToMacRoman(char16_t(byte));
        // A byte whose character Mac OS Roman lacks keeps its own value for now. ISO 164 is
        // U+00A4, which is not in the table, so it is 164 here until the assigned pairs make it
        // 219.
        table[byte] = uint8_t(mac >= 0 ? mac : byte);
    }
    // The pairs must come after the general fill, since they overwrite what it wrote. They add
    // meanings without removing old ones, so two inputs can share an output: ISO 138 is assigned
    // Mac 1, and ISO 1 stays Mac 1.
    for (BytePair pair : kIsoToMacAssigned)
        table[pair.in] = pair.out;
    return table;
}();

// Works like kIsoToMac in the other direction, but is not its exact inverse. Mac 1 becomes ISO
// 138, so ISO 1, which goes to Mac 1, does not come back as 1.
constexpr std::array<uint8_t, 256> kMacToIso = [] {
    std::array<uint8_t, 256> table{};
    for (int byte = 0; byte < 256; byte++) {
        char16_t unit = MacRomanToUnicode(uint8_t(byte));
        // Code points below 256 are the ISO 8859-1 byte values, so they can be stored directly.
        // Mac 173 is U+2260, too large for a byte, so it keeps 173 until its pair makes it 14.
        table[byte] = uint8_t(unit < 256 ? unit : byte);
    }
    for (BytePair pair : kMacToIsoAssigned)
        table[pair.in] = pair.out;
    return table;
}();

// Stops the build if an edit to the character table moves a letter that both sets share, in either
// direction.
static_assert(kIsoToMac[233] == 142 && kMacToIso[142] == 233);

// The string's UTF-16 units, lent.
bool UnitsOf(XoStringRef string, const XoUnichar*& r_units, uint32_t& r_count) {
    // The pointer belongs to the string, so the callers must not free it or keep it longer than
    // the string. The outputs are left alone on failure.
    const XoUnichar* units = XoStringGetCharPtr(string);
    if (units == nullptr) return false;
    r_units = units;
    r_count = XoStringGetLength(string);
    return true;
}

// An 8-bit set that the foundation's codecs do not have: each unit through `to_byte` ("?" when
// the set lacks it), each byte back through `to_unit`.
bool EncodeEightBit(XoStringRef string, int (*to_byte)(char16_t), XoDataRef& r_data) {
    const XoUnichar* units = nullptr;
    uint32_t count = 0;
    if (!UnitsOf(string, units, count)) return false;
    uint8_t* bytes = nullptr;
    if (!XoMemoryAllocateTyped(count + 1, bytes)) return false;
    for (uint32_t i = 0; i < count; i++) {
        int byte = to_byte(units[i]);
        bytes[i] = uint8_t(byte >= 0 ? byte : '?');
    }
    // On success the new data owns the buffer. On failure it is still owned here, so it has to be
    // freed in this branch and nowhere else.
    if (!XoDataCreateWithBytesAndRelease(bytes, count, r_data)) {
        XoMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

// Each byte gives exactly one UTF-16 unit, since both sets lie within the BMP, and no byte value
// is rejected. The one spare unit keeps the allocation above zero for empty input.
bool DecodeEightBit(const uint8_t* bytes, uint32_t count, char16_t (*to_unit)(uint8_t),
                    XoStringRef& r_string) {
    XoUnichar* units = nullptr;
    if (!XoMemoryAllocateTyped(size_t(count) + 1, units)) return false;
    for (uint32_t i = 0; i < count; i++)
        units[i] = to_unit(bytes[i]);
    bool made = XoStringCreateWithChars(units, count, r_string);
    // Unlike the buffer in EncodeEightBit, this one is not handed over, so it is freed whether or
    // not the string was made.
    XoMemoryDeallocate(units);
    return made;
}

// ISO 8859-1 bytes equal the first 256 code points. U+00E9 gives 233, while U+20AC gives -1, which
// EncodeEightBit turns into "?".
int LatinByte(char16_t unit) {
    return unit < 256 ? int(unit) : -1;
}
char16_t LatinUnit(uint8_t byte) {
    return byte;
}
int MacRomanByte(char16_t unit) {
    return UnicodeToMacRoman(unit);
}
char16_t MacRomanUnit(uint8_t byte) {
    return MacRomanToUnicode(byte);
}

// --- the languages of the legacy uniEncode and uniDecode forms --------------------------------

constexpr uint32_t kLanguageUnicode = 17;

// The code page of each language code, by the converter name ICU knows it under.
constexpr const char* kLanguageConverters[] = {
    "windows-1252", "macintosh",    "windows-31j",  "windows-950",  "windows-949",
    "windows-1256", "windows-1255", "windows-1251", "windows-1254", "windows-1251",
    "windows-1251", "windows-1250", "windows-1253", "windows-936",  "windows-874",
    "windows-1258", "windows-1257", nullptr,        "UTF-8",
};

// The language table is the runtime's.
uint32_t LanguageOfName(XoNameRef language) {
    return XoLanguageFromName(language);
}

// Lets unique_ptr close the converter on each way out of the two conversion functions below,
// including the early returns.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

UConverter* OpenConverter(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status)) return nullptr;
    // Characters the code page lacks are written as "?", the same sign that EncodeEightBit uses,
    // in place of ICU's own substitute. The caller owns the converter and has to close it.
    ucnv_setSubstChars(converter, "?", 1, &status);
    return converter;
}

// Bytes of the code page to UTF-16 units in host order.
bool CodePageToUnicode(const char* name, const uint8_t* bytes, uint32_t count, XoDataRef& r_data) {
    std::unique_ptr<UConverter, ConverterCloser> converter(OpenConverter(name));
    if (converter == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, reinterpret_cast<const char*>(bytes),
                                   int32_t(count), &status);
    // Asking for the size with no room makes ICU report an overflow, which U_FAILURE counts as a
    // failure. That code is the normal answer here and must be let through.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    UChar* units = nullptr;
    if (!XoMemoryAllocateTyped(size_t(needed) + 1, units)) return false;
    // The overflow from the measuring pass is still in status. Without the reset, ICU would return
    // at once and leave the buffer unfilled.
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), units, needed + 1, reinterpret_cast<const char*>(bytes), int32_t(count),
                  &status);
    // The size is given in bytes, so the unit count is doubled. The extra unit reserved for ICU's
    // terminator is not part of the data.
    bool made = U_SUCCESS(status) &&
                XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(units), uint32_t(needed) * 2, r_data);
    XoMemoryDeallocate(units);
    return made;
}

// UTF-16 units in host order (an odd last byte is ignored) to bytes of the code page.
bool UnicodeToCodePage(const char* name, const uint8_t* bytes, uint32_t count, XoDataRef& r_data) {
    std::unique_ptr<UConverter, ConverterCloser> converter(OpenConverter(name));
    if (converter == nullptr) return false;
    // Integer division drops an odd last byte: 3 bytes give 1 unit.
    uint32_t unit_count = count / 2;
    UChar* units = nullptr;
    if (!XoMemoryAllocateTyped(size_t(unit_count) + 1, units)) return false;
    // The data comes as plain bytes with no promise of 16-bit alignment, so the units are copied
    // into a buffer of their own before ICU reads them.
    std::memcpy(units, bytes, size_t(unit_count) * 2);
    UErrorCode status = U_ZERO_ERROR;
    // The measuring pass again, this time counting bytes. A unit may need more than one in a
    // multi-byte code page or UTF-8, so the size cannot be worked out from unit_count.
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, units, int32_t(unit_count), &status);
    char* out = nullptr;
    // The allocation is tried only when measuring succeeded, so needed is meaningful by then.
    // After this point made carries the outcome, and the function runs on to the shared clean-up
    // in place of returning early.
    bool made = (status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status)) &&
                XoMemoryAllocateTyped(size_t(needed) + 1, out);
    if (made) {
        // As in CodePageToUnicode, the expected overflow has to be cleared before the pass that
        // writes.
        status = U_ZERO_ERROR;
        ucnv_fromUChars(converter.get(), out, needed + 1, units, int32_t(unit_count), &status);
        made = U_SUCCESS(status) &&
               XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(out), uint32_t(needed), r_data);
    }
    XoMemoryDeallocate(out);
    XoMemoryDeallocate(units);
    return made;
}

// --- code point properties -------------------------------------------------------------------

// The property names by the foundation's property number (17 has none). 0-56 binary, 57-79
// enumerated, 80 numeric, 81-86 code point valued, 87-94 string valued.
constexpr const char* kPropertyNames[kXoUnicodePropertyCount] = {
    "Alphabetic",
    "ASCII Hex Digit",
    "Bidi Control",
    "Bidi Mirrored",
    "Dash",
    "Default Ignorable Codepoint",
    "Deprecated",
    "Diacritic",
    "Extender",
    "Full Composition Exclusion",
    "Grapheme Base",
    "Grapheme Extend",
    "Grapheme Link",
    "Hex Digit",
    "Hyphen",
    "ID Continue",
    "ID Start",
    nullptr,
    "IDS Binary Operator",
    "IDS Trinary Operator",
    "Join Control",
    "Logical Order Exception",
    "Lowercase",
    "Math",
    "Noncharacter Codepoint",
    "Quotation Mark",
    "Radical",
    "Soft Dotted",
    "Terminal Punctuation",
    "Unified Ideograph",
    "Uppercase",
    "White Space",
    "XID Continue",
    "XID Start",
    "CASE SENSITIVE",
    "STerm",
    "Variation Selector",
    "NFD INERT",
    "NFKD INERT",
    "NFC INERT",
    "NFKC INERT",
    "SEGMENT STARTER",
    "Pattern Syntax",
    "Pattern White Space",
    "POSIX ALNUM",
    "POSIX BLANK",
    "POSIX GRAPH",
    "POSIX PRINT",
    "POSIX HEX DIGIT",
    "Cased",
    "Case Ignorable",
    "Changes When Lowercased",
    "Changes When Uppercased",
    "Changes When Titlecased",
    "Changes When Casefolded",
    "Changes When Casemapped",
    "Changes When NFKC Casefolded",
    "Bidi Class",
    "Block",
    "Canonical Combining Class",
    "Decomposition Type",
    "East Asian Width",
    "General Category",
    "Joining Group",
    "Joining Type",
    "Line Break",
    "Numeric Type",
    "Script",
    "Hangul Syllable Type",
    "NFD Quick Check",
    "NFKD Quick Check",
    "NFC Quick Check",
    "NFKC Quick Check",
    "LEAD CANONICAL COMBINING CLASS",
    "TRAIL CANONICAL COMBINING CLASS",
    "Grapheme Cluster Break",
    "Sentence Break",
    "Word Break",
    "Bidi Paired Bracket Type",
    "GENERAL CATEGORY MASK",
    "Numeric Value",
    "Bidi Mirroring Glyph",
    "Simple Case Folding",
    "Simple Lowercase Mapping",
    "Simple Titlecase Mapping",
    "Simple Uppercase Mapping",
    "Bidi Paired Bracket",
    "Age",
    "Case Folding",
    "ISO Comment",
    "Lowercase Mapping",
    "Name",
    "Titlecase Mapping",
    "Unicode 1 Name",
    "Uppercase Mapping",
};

// Ties four positions of the table to the foundation's constants, so that a row lost or added in
// the middle shifts a later name off its letter and stops the build. The rows between these
// positions are not checked, so their order needs care in an edit.
static_assert(kPropertyNames[kXoUnicodePropertyLastBinary] != nullptr &&
              kPropertyNames[kXoUnicodePropertyGeneralCategory][0] == 'G' &&
              kPropertyNames[kXoUnicodePropertyNumericValue][0] == 'N' &&
              kPropertyNames[kXoUnicodePropertyUppercaseMapping][0] == 'U');

// The property number a name gives: "_" reads as a space, and case and normal form are ignored.
bool LookupProperty(XoStringRef name, XoUnicodeProperty& r_property) {
    uint32_t length = XoStringGetLength(name);
    XoUnichar* units = nullptr;
    if (!XoMemoryAllocateTyped(size_t(length) + 1, units)) return false;
    XoStringGetChars(name, XoRangeMake(0, length), units);
    // The change is made in a private copy, so the script's own string stays as it was.
    for (uint32_t i = 0; i < length; i++)
        if (units[i] == '_') units[i] = ' ';
    XoAutoRef<XoString> spaced;
    bool made = XoStringCreateWithChars(units, length, spaced.out());
    XoMemoryDeallocate(units);
    if (!made) return false;
    for (XoUnicodeProperty property = 0; property < kXoUnicodePropertyCount; property++) {
        const char* row = kPropertyNames[property];
        // The number without a name has a null row, which must be skipped before the comparison.
        if (row != nullptr &&
            XoStringIsEqualToCString(spaced.get(), row, kXoStringOptionsNormalizedCaseless)) {
            r_property = property;
            return true;
        }
    }
    return false;
}

// Two units are enough for any code point: U+0041 fills one, and U+1F600 fills both. The caller
// receives the new reference and has to release it.
bool StringOfCodepoint(XoCodepoint codepoint, XoValueRef& r_value) {
    XoUnichar units[2];
    uint32_t count = XoStringCodepointToSurrogates(codepoint, units);
    XoStringRef string = nullptr;
    if (!XoStringCreateWithChars(units, count, string)) return false;
    r_value = string;
    return true;
}

// A string property's text; the empty string where Unicode gives none.
bool StringProperty(XoCodepoint codepoint, XoUnicodeProperty property, XoValueRef& r_value) {
    XoStringRef string = nullptr;
    if (property == kXoUnicodePropertyAge) {
        UVersionInfo version;
        u_charAge(UChar32(codepoint), version);
        char text[U_MAX_VERSION_STRING_LENGTH] = {};
        u_versionToString(version, text);
        if (!XoStringCreateWithCString(text, string)) return false;
    } else if (property == kXoUnicodePropertyTitlecaseMapping) {
        // The code point is titlecased as a short string because the result may differ from it in
        // length. The buffer that comes back is owned here and freed once the string has been made
        // or has failed.
        XoUnichar units[2];
        uint32_t count = XoStringCodepointToSurrogates(codepoint, units);
        XoUnichar* title = nullptr;
        uint32_t title_count = 0;
        if (!XoUnicodeTitlecase(nullptr, units, count, title, title_count)) return false;
        bool made = XoStringCreateWithChars(title, title_count, string);
        XoMemoryDeallocate(title);
        if (!made) return false;
    } else if (property == kXoUnicodePropertyIsoComment) {
        // Unicode no longer carries comments; every code point has the empty one.
        string = XoValueRetainAs(kXoEmptyString);
    } else {
        XoUnichar* text = XoUnicodeGetStringProperty(codepoint, property);
        // A null result has two meanings. With an error pending the call failed; otherwise the
        // character has no such text, and the answer is the empty string.
        if (text == nullptr) {
            if (XoErrorIsPending()) return false;
            string = XoValueRetainAs(kXoEmptyString);
        } else {
            uint32_t count = 0;
            // The text comes without a length and ends with a zero unit, so it is counted first.
            while (text[count] != 0)
                count++;
            bool made = XoStringCreateWithChars(text, count, string);
            XoMemoryDeallocate(text);
            if (!made) return false;
        }
    }
    r_value = string;
    return true;
}

// Picks the kind of value by the range the property number falls in. The tests depend on their
// order, as each one only sets an upper limit: a binary property such as 3 would also pass the
// later limits and be read as the wrong kind.
bool PropertyValue(XoCodepoint codepoint, XoUnicodeProperty property, XoValueRef& r_value) {
    if (property <= kXoUnicodePropertyLastBinary) {
        // The two boolean constants are shared, so they are retained, and the caller can release
        // the value just as it would a newly made one.
        r_value = XoValueRetain(XoUnicodeHasBinaryProperty(codepoint, property) ? kXoTrue : kXoFalse);
        return true;
    }
    if (property <= kXoUnicodePropertyGeneralCategoryMask) {
        int32_t value = XoUnicodeGetIntegerProperty(codepoint, property);
        const char* name = XoUnicodeGetPropertyValueName(property, value);
        // A value with a name is returned as text, so the general category of "A" is
        // "Uppercase_Letter". A value without one falls through and is returned as its number.
        if (name != nullptr) {
            XoStringRef string = nullptr;
            if (!XoStringCreateWithCString(name, string)) return false;
            r_value = string;
            return true;
        }
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithReal(value, number)) return false;
        r_value = number;
        return true;
    }
    // This number lies between the enumerated and the code point ranges and needs a test of its
    // own, because the value can be a fraction: U+00BD gives 0.5.
    if (property == kXoUnicodePropertyNumericValue) {
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithReal(XoUnicodeGetNumericProperty(codepoint, property), number)) return false;
        r_value = number;
        return true;
    }
    // The mapped character is returned as a string and not as a number, so the simple uppercase
    // mapping of "a" is "A".
    if (property <= kXoUnicodePropertyBidiPairedBracket)
        return StringOfCodepoint(XoCodepoint(XoUnicodeGetCodepointProperty(codepoint, property)), r_value);
    return StringProperty(codepoint, property, r_value);
}

} // namespace

// --- encodings ------------------------------------------------------------------------------------

bool XoEncodingLookupName(XoStringRef name, uint32_t& r_encoding) {
    // No key of the table is long, so a longer name cannot match.
    char key[16];
    uint32_t kept = 0;
    // True while the current run of digits has a non-zero digit, which decides whether a "0"
    // counts. It drops the zero of "UTF-08" but would keep the one in "utf10".
    bool after_digit = false;
    uint32_t length = XoStringGetLength(name);
    for (uint32_t i = 0; i < length; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(name, i);
        // These units are dropped and also end a run of digits. Dropped ASCII characters such as a
        // hyphen or a space do not end it, so "utf-3-2" still reduces to "utf32".
        if (unit >= 129) {
            after_digit = false;
            continue;
        }
        // Only A to Z are lowered, by arithmetic, so the result does not depend on the locale.
        char c = char(unit >= 'A' && unit <= 'Z' ? unit + ('a' - 'A') : unit);
        bool keep = false;
        if (c >= 'a' && c <= 'z') {
            keep = true;
            after_digit = false;
        } else if (c >= '1' && c <= '9') {
            keep = true;
            after_digit = true;
        } else if (c == '0') {
            keep = after_digit;
        }
        if (!keep) continue;
        // One place is kept for the terminator. The sixteenth character to be kept ends the search
        // at once, while dropped characters cost nothing, so a name full of spaces or hyphens can
        // still match.
        if (kept == sizeof(key) - 1) return false;
        key[kept++] = c;
    }
    key[kept] = 0;
    // An empty name, or one with nothing to keep, gives an empty key that equals no row.
    // r_encoding is written only on a match.
    for (const EncodingNameRow& row : kEncodingNames) {
        if (std::strcmp(row.name, key) == 0) {
            r_encoding = row.encoding;
            return true;
        }
    }
    return false;
}

// The two 8-bit sets handled in this file are picked out first. Other numbers are cast straight to
// the foundation's encoding type, so the numbers in kEncodingNames must agree with that type.
bool XoEncodingEncodeString(XoStringRef string, uint32_t encoding, XoDataRef& r_data) {
    if (encoding == kXoTextEncodingMacRoman) return EncodeEightBit(string, MacRomanByte, r_data);
    if (encoding == kXoTextEncodingISOLatin1) return EncodeEightBit(string, LatinByte, r_data);
    return XoStringEncode(string, XoStringEncoding(encoding), false, r_data);
}

// Mirrors XoEncodingEncodeString and has to treat the same two sets as special, or text would not
// come back through the encoding it was written in.
bool XoEncodingDecodeBytes(const uint8_t* bytes, uint32_t count, uint32_t encoding, XoStringRef& r_string) {
    if (encoding == kXoTextEncodingMacRoman) return DecodeEightBit(bytes, count, MacRomanUnit, r_string);
    if (encoding == kXoTextEncodingISOLatin1) return DecodeEightBit(bytes, count, LatinUnit, r_string);
    return XoStringCreateWithBytes(bytes, count, XoStringEncoding(encoding), false, r_string);
}

void XoStringsEvalTextDecode(XoExecContext& context, XoStringRef encoding, XoDataRef data,
                             XoStringRef& r_string) {
    uint32_t id = 0;
    // An unknown name and bytes that fail to decode raise different errors. Only the first carries
    // the name, so the script's author can see which one was refused.
    if (!XoEncodingLookupName(encoding, id)) {
        context.raiseError(kXoExecErrorTextDecodeEncoding, encoding);
        return;
    }
    // The result is held locally and handed over at the end, so r_string stays untouched on each
    // error path and an owned reference passes to the caller on success.
    XoStringRef string = nullptr;
    if (!XoEncodingDecodeBytes(XoDataGetBytePtr(data), XoDataGetLength(data), id, string)) {
        context.raiseError(kXoExecErrorTextDecodeFailed, nullptr);
        return;
    }
    r_string = string;
}

void XoStringsEvalTextEncode(XoExecContext& context, XoStringRef encoding, XoStringRef string,
                             XoDataRef& r_data) {
    uint32_t id = 0;
    // The name is settled before the string is looked at, so an unknown encoding is reported even
    // for text that could not be encoded. textEncode has its own pair of error codes, separate
    // from those of textDecode.
    if (!XoEncodingLookupName(encoding, id)) {
        context.raiseError(kXoExecErrorTextEncodeEncoding, encoding);
        return;
    }
    XoDataRef data = nullptr;
    if (!XoEncodingEncodeString(string, id, data)) {
        context.raiseError(kXoExecErrorTextEncodeFailed, nullptr);
        return;
    }
    r_data = data;
}

// --- UTF-16 and the languages ---------------------------------------------------------------------

void XoFiltersEvalUniEncode(XoExecContext& context, XoStringRef string, XoDataRef& r_data) {
    XoDataRef data = nullptr;
    // "A" followed by U+00E9 becomes 41 00 E9 00 on a little-endian host. A failure only sets the
    // status; unlike textEncode, no script error is raised from here.
    if (!XoStringEncode(string, kXoStringEncodingUTF16, false, data)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = data;
}

void XoFiltersEvalUniDecode(XoExecContext& context, XoDataRef data, XoStringRef& r_string) {
    XoStringRef string = nullptr;
    // The reverse of XoFiltersEvalUniEncode with the same encoding constant; the two have to
    // change together for data to survive the round trip.
    if (!XoStringDecode(data, kXoStringEncodingUTF16, false, string)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_string = string;
}

void XoFiltersEvalUniEncodeToEncoding(XoExecContext& context, XoDataRef data, XoNameRef language,
                                      XoDataRef& r_data) {
    uint32_t code = LanguageOfName(language);
    XoDataRef result = nullptr;
    // Data in the Unicode language is already in the target form and is only copied. The test also
    // keeps the null row of kLanguageConverters from being used as a converter name.
    bool made = code == kLanguageUnicode
                    ? XoDataCopy(data, result)
                    : CodePageToUnicode(kLanguageConverters[code], XoDataGetBytePtr(data),
                                        XoDataGetLength(data), result);
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = result;
}

void XoFiltersEvalUniDecodeFromEncoding(XoExecContext& context, XoDataRef data, XoNameRef language,
                                        XoDataRef& r_data) {
    uint32_t code = LanguageOfName(language);
    XoDataRef result = nullptr;
    // For the Unicode language the bytes are copied whole, an odd last byte included, whereas the
    // code page path drops that byte and writes "?" for characters the page lacks.
    bool made = code == kLanguageUnicode
                    ? XoDataCopy(data, result)
                    : UnicodeToCodePage(kLanguageConverters[code], XoDataGetBytePtr(data),
                                        XoDataGetLength(data), result);
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = result;
}

// --- normalisation and properties -----------------------------------------------------------------

void XoStringsEvalNormalizeText(XoExecContext& context, XoStringRef string, XoStringRef form,
                                XoStringRef& r_string) {
    // Ties each name to the function that makes a copy in that form, so a new form needs only a
    // new row below.
    struct FormRow {
        const char* name;
        bool (*copy)(XoStringRef, XoStringRef&);
    };
    static constexpr FormRow kForms[] = {
        {"NFC", XoStringNormalizedCopyNFC},
        {"NFD", XoStringNormalizedCopyNFD},
        {"NFKC", XoStringNormalizedCopyNFKC},
        {"NFKD", XoStringNormalizedCopyNFKD},
    };
    for (const FormRow& row : kForms) {
        if (!XoStringIsEqualToCString(form, row.name, kXoStringOptionsCaseless)) continue;
        XoStringRef copy = nullptr;
        // A matching form that fails ends the call with the status alone. Going on with the loop
        // would end in the error for an unknown form, which would be misleading.
        if (!row.copy(string, copy)) {
            context.status = kXoExecStatusError;
            return;
        }
        r_string = copy;
        return;
    }
    // Reached only when no row matched, as both outcomes of a match return from inside the loop.
    context.raiseError(kXoExecErrorNormalForm, form);
}

void XoStringsEvalCodepointProperty(XoExecContext& context, XoStringRef character, XoStringRef property,
                                    XoValueRef& r_value) {
    uint32_t length = XoStringGetLength(character);
    // Accepts exactly one code point, as a single unit or as a valid surrogate pair. "AB" has two
    // units that form no pair and is refused, as are the empty string and a letter followed by a
    // combining accent.
    if (!(length == 1 || (length == 2 && XoStringIsValidSurrogatePair(character, 0)))) {
        context.raiseError(kXoExecErrorCodepointCharacter, character);
        return;
    }
    XoCodepoint codepoint = XoStringGetCodepointAtIndex(character, 0);
    XoUnicodeProperty number = 0;
    if (!LookupProperty(property, number)) {
        // LookupProperty also fails when it runs out of memory. An error already pending is passed
        // on through the status, and only a name that truly has no row raises the script error.
        if (XoErrorIsPending())
            context.status = kXoExecStatusError;
        else
            context.raiseError(kXoExecErrorCodepointProperty, property);
        return;
    }
    XoValueRef value = nullptr;
    if (!PropertyValue(codepoint, number, value)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = value;
}

// --- ISO 8859-1 and Mac OS Roman bytes -----------------------------------------------------------

namespace {

// Shared by both directions, which differ only in the table. The output is as long as the input,
// and the table has an entry for each possible byte, so the index needs no range check.
void TranslateBytes(XoExecContext& context, XoDataRef data, const std::array<uint8_t, 256>& table,
                    XoDataRef& r_data) {
    uint32_t length = XoDataGetLength(data);
    XoDataRef result = nullptr;
    if (!XoDataCreateMutable(length, result)) {
        context.status = kXoExecStatusError;
        return;
    }
    const uint8_t* in = XoDataGetBytePtr(data);
    uint8_t* out = XoDataGetBytePtr(result);
    for (uint32_t i = 0; i < length; i++)
        out[i] = table[in[i]];
    XoDataRef frozen = nullptr;
    // The bytes are written into mutable data, which is then turned into the value handed out.
    // Success uses up result; failure leaves it owned here, so it is released in that branch only.
    if (!XoDataCopyAndRelease(result, frozen)) {
        XoValueRelease(result);
        context.status = kXoExecStatusError;
        return;
    }
    r_data = frozen;
}

} // namespace

// Bytes 233, 1 and 138 become 142, 1 and 1, so the input cannot always be recovered from the
// output.
void XoFiltersEvalIsoToMac(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    TranslateBytes(context, data, kIsoToMac, r_data);
}

// Mac 1 becomes ISO 138 by its assigned pair, while 142 becomes 233 by the standard mapping.
void XoFiltersEvalMacToIso(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    TranslateBytes(context, data, kMacToIso, r_data);
}
