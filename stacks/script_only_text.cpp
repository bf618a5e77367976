// The text form of script-only stacks: the mark, the header and the script, read and written.
#include "stacks/script_only_text.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <cstring>

namespace {

const uint8_t kUTF8Mark[3] = {0xEF, 0xBB, 0xBF};

bool IsLineEnd(XoParseStatus status) {
    return status == kXoParseStatusEndOfLine || status == kXoParseStatusEndOfText;
}

// The style of the text's line ends, judged from its first carriage return.
XoLineEndingStyle FindLineEndings(XoStringRef text) {
    uint32_t index = 0;
    if (!XoStringFirstIndexOfChar(text, '\r', 0, kXoStringOptionsExact, index)) return kXoLineEndingLF;
    XoUnichar next = 0;
    if (index + 1 < XoStringGetLength(text)) XoStringGetChars(text, XoRange{index + 1, 1}, &next);
    return next == '\n' ? kXoLineEndingCRLF : kXoLineEndingCR;
}

// The literal token just read, copied out of the point.
bool TakeLiteral(XoScriptPoint& point, XoStringRef& r_string) {
    if (point.getTokenType() != kXoTokenTypeLiteral) return false;
    return XoStringCreateWithChars(point.getTokenText(), static_cast<uint32_t>(point.getTokenLength()),
                                   r_string);
}

// The header at the start of the point's text: the name, the behavior's name when
// `allow_behavior` lets a with-clause follow, and the status that ended the header.
// The units from the start after which the first line feed ends the text the header is first
// read from.
constexpr uint32_t kHeaderPrefix = 1024;

bool ParseHeader(XoScriptPoint& point, bool allow_behavior, XoStringRef& r_name, XoStringRef& r_behavior,
                 XoParseStatus& r_end) {
    XoErrorLockGuard quiet;
    if (point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeProperty, kXoPropertyIdScript) !=
        kXoParseStatusNormal)
        return false;
    uint32_t type = 0;
    XoAutoRef<XoString> name;
    if (point.nextToken(type) != kXoParseStatusNormal || !TakeLiteral(point, name.out())) return false;
    XoAutoRef<XoString> behavior;
    XoParseStatus status = point.nextToken(type);
    if (status == kXoParseStatusNormal && allow_behavior && point.tokenIsCString("with")) {
        if (point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeProperty, kXoPropertyIdBehavior) !=
                kXoParseStatusNormal ||
            point.nextToken(type) != kXoParseStatusNormal || !TakeLiteral(point, behavior.out()))
            return false;
        status = point.nextToken(type);
    }
    if (!IsLineEnd(status)) return false;
    r_name = name.take();
    r_behavior = behavior.take();
    r_end = status;
    return true;
}

// The text with every unpaired surrogate (which malformed UTF-16 or UTF-32 can hold) replaced by
// U+FFFD. A save writes UTF-8, which cannot carry one, so the stack holds from the start what a
// save and a new read give back.
bool ReplaceUnpairedSurrogates(XoStringRef text, XoStringRef& r_text) {
    if (XoStringIsNative(text)) return XoStringCopy(text, r_text);
    const XoUnichar* units = XoStringGetCharPtr(text);
    if (units == nullptr) return false;
    uint32_t length = XoStringGetLength(text);
    XoUnichar* fixed = nullptr;
    for (uint32_t i = 0; i < length; i++) {
        bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            i++;
            continue;
        }
        if (!high && (units[i] < 0xDC00 || units[i] > 0xDFFF)) continue;
        if (fixed == nullptr) {
            if (!XoMemoryAllocateTyped(length, fixed)) return false;
            std::memcpy(fixed, units, length * sizeof(XoUnichar));
        }
        fixed[i] = 0xFFFD;
    }
    if (fixed == nullptr) return XoStringCopy(text, r_text);
    bool made = XoStringCreateWithChars(fixed, length, r_text);
    XoMemoryDeallocate(fixed);
    return made;
}

bool HasUnitAt(XoStringRef text, uint32_t index, XoUnichar unit) {
    XoUnichar found = 0;
    return index < XoStringGetLength(text) && XoStringGetChars(text, XoRange{index, 1}, &found) == 1 &&
           found == unit;
}

} // namespace

XoScriptOnlyText::~XoScriptOnlyText() {
    XoValueRelease(name);
    XoValueRelease(behavior);
    XoValueRelease(script);
}

void XoScriptOnlyTextSniffMark(const uint8_t* bytes, uint32_t length, XoStringEncoding& r_encoding,
                               uint32_t& r_mark_length) {
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        return length >= mark.size() && std::memcmp(bytes, mark.begin(), mark.size()) == 0;
    };
    if (length >= 4 && starts({0xFF, 0xFE, 0x00, 0x00})) {
        r_encoding = kXoStringEncodingUTF32LE;
        r_mark_length = 4;
    } else if (length >= 4 && starts({0x00, 0x00, 0xFE, 0xFF})) {
        r_encoding = kXoStringEncodingUTF32BE;
        r_mark_length = 4;
    } else if (starts({0xFE, 0xFF})) {
        r_encoding = kXoStringEncodingUTF16BE;
        r_mark_length = 2;
    } else if (starts({0xFF, 0xFE})) {
        r_encoding = kXoStringEncodingUTF16LE;
        r_mark_length = 2;
    } else if (starts({0xEF, 0xBB, 0xBF})) {
        r_encoding = kXoStringEncodingUTF8;
        r_mark_length = 3;
    } else {
        r_encoding = kXoStringEncodingNative;
        r_mark_length = 0;
    }
}

bool XoScriptOnlyTextParse(const uint8_t* bytes, uint32_t length, XoStringEncoding encoding,
                           XoScriptOnlyText& r_text) {
    XoAutoRef<XoString> raw;
    XoAutoRef<XoString> decoded;
    if (!XoStringCreateWithBytes(bytes, length, encoding, false, raw.out()) ||
        !ReplaceUnpairedSurrogates(raw.get(), decoded.out()))
        return false;
    XoLineEndingStyle style = FindLineEndings(decoded.get());
    XoAutoRef<XoString> text;
    if (!XoStringNormalizeLineEndings(
            decoded.get(), kXoLineEndingLF,
            kXoLineEndingOptionParagraphSeparator | kXoLineEndingOptionLineSeparator, text.out(), nullptr))
        return false;

    XoScriptPoint point;
    XoAutoRef<XoString> name;
    XoAutoRef<XoString> behavior;
    XoParseStatus end = kXoParseStatusEndOfText;
    // The header is read from the text's first lines when it ends with a line there (the point
    // reads a copy of its text as UTF-16: a long script is not copied for its first line); else
    // from the whole text.
    XoAutoRef<XoString> head;
    uint32_t line_end = 0;
    bool read = XoStringGetLength(text.get()) > kHeaderPrefix &&
                XoStringFirstIndexOfChar(text.get(), '\n', kHeaderPrefix, kXoStringOptionsExact, line_end) &&
                XoStringCopySubstring(text.get(), XoRange{0, line_end + 1}, head.out()) &&
                point.initFromString(head.get()) &&
                ParseHeader(point, true, name.out(), behavior.out(), end) && end == kXoParseStatusEndOfLine;
    if (!read) {
        if (!point.initFromString(text.get())) return false;
        if (!ParseHeader(point, true, name.out(), behavior.out(), end)) return false;
    }

    // The script starts after the line feed that ends the header's last line (a ";" ending the
    // header leaves the rest of that line to the header).
    XoAutoRef<XoString> script;
    uint32_t at = static_cast<uint32_t>(point.getPosition() - (point.getEnd() - point.getLength()));
    uint32_t line_feed = 0;
    if (end == kXoParseStatusEndOfLine &&
        XoStringFirstIndexOfChar(text.get(), '\n', at, kXoStringOptionsExact, line_feed)) {
        uint32_t start = line_feed + 1;
        if (!XoStringCopySubstring(text.get(), XoRange{start, XoStringGetLength(text.get()) - start},
                                   script.out()))
            return false;
    } else if (!XoStringCopy(kXoEmptyString, script.out())) {
        return false;
    }

    XoValueRelease(r_text.name);
    XoValueRelease(r_text.behavior);
    XoValueRelease(r_text.script);
    r_text.name = name.take();
    r_text.behavior = behavior.take();
    r_text.script = script.take();
    r_text.lineEndings = style;
    return true;
}

bool XoScriptOnlyTextNameIsWritable(XoStringRef name) {
    uint32_t length = XoStringGetLength(name);
    for (uint32_t i = 0; i < length; i++) {
        XoUnichar unit = 0;
        XoStringGetChars(name, XoRange{i, 1}, &unit);
        if (unit == '"' || unit == '\r' || unit == '\n' || unit == 0 || unit == 0x2028 || unit == 0x2029)
            return false;
    }
    return true;
}

bool XoScriptOnlyTextFormat(XoStringRef name, XoStringRef behavior, XoStringRef script,
                            XoLineEndingStyle line_endings, XoDataRef& r_bytes) {
    XoAutoRef<XoString> text;
    bool made = behavior != nullptr ? XoStringFormat(text.out(), "script \"%@\" with behavior \"%@\"\n%@",
                                                     name, behavior, script)
                                    : XoStringFormat(text.out(), "script \"%@\"\n%@", name, script);
    if (!made) return false;
    XoAutoRef<XoString> ended;
    if (!XoStringNormalizeLineEndings(text.get(), line_endings, 0, ended.out(), nullptr)) return false;
    char* utf8 = nullptr;
    uint32_t count = 0;
    // Well-formed, so that what is saved always reads back (a script set from malformed text may
    // hold an unpaired surrogate; it is written as U+FFFD).
    if (!XoStringConvertToWellFormedUTF8(ended.get(), utf8, count)) return false;
    XoAutoRef<XoData> bytes;
    bool done = XoDataCreateMutable(0, bytes.out()) && XoDataAppendBytes(bytes.get(), kUTF8Mark, 3) &&
                XoDataAppendBytes(bytes.get(), reinterpret_cast<const uint8_t*>(utf8), count);
    XoMemoryDeleteArray(utf8);
    if (!done) return false;
    r_bytes = bytes.take();
    return true;
}

bool XoStringCouldBeStack(XoStringRef text) {
    uint32_t index = 0;
    XoAutoRef<XoString> legacy;
    if (XoStringCreateWithCString("# Quentrix ", legacy.out()) &&
        XoStringFirstIndexOf(text, legacy.get(), 0, kXoStringOptionsExact, index))
        return true;
    uint32_t length = XoStringGetLength(text);
    if (length > 8 && XoStringBeginsWithCString(text, "ZARB", kXoStringOptionsExact)) return true;
    if (length >= 13 && HasUnitAt(text, 0, 0xEF) && HasUnitAt(text, 1, 0xBB) && HasUnitAt(text, 2, 0xBF) &&
        XoStringSubstringIsEqualToCString(text, XoRange{3, 8}, "script \"", kXoStringOptionsExact))
        return true;
    XoScriptPoint point;
    if (!point.initFromString(text)) return false;
    XoAutoRef<XoString> name;
    XoAutoRef<XoString> behavior;
    XoParseStatus end = kXoParseStatusEndOfText;
    return ParseHeader(point, false, name.out(), behavior.out(), end);
}
