// Editing mutable strings: prepend, insert, remove, replace, keep a range, pad, case mapping,
// and line-ending normalisation into a new string.
#include "foundation/text/string_edit.h"
#include "foundation/text/string_record.h"
#include "foundation/text/unicode.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <cstring>

namespace {

size_t UnitSize(bool unicode) {
    return unicode ? sizeof(XoUnichar) : 1;
}

// Text to put into a string: UTF-16 units or native characters.
struct Source {
    const void* chars;
    uint32_t length;
    bool unicode;

    const XoUnichar* units() const { return static_cast<const XoUnichar*>(chars); }
    const uint8_t* native() const { return static_cast<const uint8_t*>(chars); }
    size_t bytes() const { return size_t(length) * UnitSize(unicode); }
};

Source SourceOf(const XoStringRecord* text, uint32_t start, uint32_t end) {
    bool unicode = XoStringRecordIsUnicode(text);
    return {static_cast<const char*>(text->chars) + size_t(start) * UnitSize(unicode), end - start, unicode};
}

bool AllUnitsNative(const Source& source) {
    if (!source.unicode) return true;
    uint8_t native = 0;
    return std::all_of(source.units(), source.units() + source.length,
                       [&native](XoUnichar unit) { return XoUnitToNative(unit, native); });
}

// Writes `copies` copies of the source text at `at`, converted to the record's storage. A UTF-16
// source goes into native storage only when every unit has a native form.
void WriteSource(XoStringRecord* record, uint32_t at, const Source& source, uint32_t copies) {
    if (source.length == 0) return;
    bool unicode = XoStringRecordIsUnicode(record);
    for (uint32_t c = 0; c < copies; ++c, at += source.length) {
        if (unicode == source.unicode) {
            std::memcpy(static_cast<char*>(record->chars) + size_t(at) * UnitSize(unicode), source.chars,
                        source.bytes());
        } else if (unicode) {
            std::transform(source.native(), source.native() + source.length, record->units + at,
                           XoNativeToUnit);
        } else {
            uint8_t native = 0;
            for (uint32_t i = 0; i < source.length; ++i) {
                XoUnitToNative(source.units()[i], native);
                record->native[at + i] = char(native);
            }
        }
    }
}

// Replaces the units [start, end) of a direct mutable record by `copies` copies of the source text,
// whose text must not lie in the record's own buffer. Native storage widens first when the
// source holds a unit without a native form; nothing changes when growing fails.
bool Splice(XoStringRecord* record, uint32_t start, uint32_t end, const Source& source, uint32_t copies) {
    uint64_t inserted = uint64_t(source.length) * copies;
    uint32_t removed = end - start;
    if (inserted > kXoStringMaxLength || uint64_t(record->length) - removed + inserted > kXoStringMaxLength)
        return XoErrorThrowOutOfMemory();
    if (inserted == 0 && removed == 0) return true;
    bool all_native = AllUnitsNative(source);
    if (!XoStringRecordIsUnicode(record) && !all_native && !XoStringRecordWiden(record)) return false;
    bool unicode = XoStringRecordIsUnicode(record);
    bool could_be_native = (record->flags & kXoStringFlagCanBeNative) != 0;
    if (inserted > removed) {
        if (!XoStringRecordOpenGap(record, end, uint32_t(inserted - removed))) return false;
    } else if (inserted < removed) {
        size_t unit = UnitSize(unicode);
        char* base = static_cast<char*>(record->chars);
        std::memmove(base + (start + inserted) * unit, base + size_t(end) * unit,
                     (size_t(record->length - end) + 1) * unit);
        record->length -= uint32_t(removed - inserted);
    }
    WriteSource(record, start, source, copies);
    if (unicode && source.unicode) {
        record->flags &= ~kXoStringFlagsNativeFacts;
        if (could_be_native && all_native) record->flags |= kXoStringFlagsNativeFacts;
    }
    XoStringRecordDidChange(record);
    return true;
}

// A splice whose source may lie in the record's own buffer (a string edited with its own
// text): such text is copied out first.
bool SpliceCopying(XoStringRecord* record, uint32_t start, uint32_t end, const Source& source,
                   uint32_t copies) {
    const char* begin = static_cast<const char*>(record->chars);
    const char* limit = begin + (size_t(std::max(record->capacity, record->length)) + 1) *
                                    UnitSize(XoStringRecordIsUnicode(record));
    const char* p = static_cast<const char*>(source.chars);
    if (source.length == 0 || p < begin || p >= limit) return Splice(record, start, end, source, copies);
    void* copy = nullptr;
    if (!XoMemoryAllocateCopy(source.chars, source.bytes(), copy)) return false;
    bool spliced = Splice(record, start, end, Source{copy, source.length, source.unicode}, copies);
    XoMemoryDeallocate(copy);
    return spliced;
}

// Replaces the clamped target range of the string by copies of the clamped range of other.
bool SpliceString(XoStringRef string, XoRange target, XoStringRef other, XoRange other_range,
                  uint32_t copies) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    // Resolved only now: making the string direct may have taken over other's target.
    const XoStringRecord* source = XoStringRecordResolve(other);
    uint32_t source_start, source_end, start, end;
    XoRangeClamp(other_range, source->length, source_start, source_end);
    XoRangeClamp(target, record->length, start, end);
    return SpliceCopying(record, start, end, SourceOf(source, source_start, source_end), copies);
}

bool SpliceUnits(XoStringRef string, XoRange target, const void* chars, uint32_t count, bool unicode) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    uint32_t start, end;
    XoRangeClamp(target, record->length, start, end);
    return SpliceCopying(record, start, end, Source{chars, chars != nullptr ? count : 0, unicode}, 1);
}

bool SpliceCodepoint(XoStringRef string, XoRange target, XoCodepoint codepoint) {
    if (codepoint > 0x10FFFF) return XoErrorThrowGeneric(XoSTR("the value is not a code point"));
    XoUnichar units[2];
    uint32_t count = XoStringCodepointToSurrogates(codepoint, units);
    return SpliceUnits(string, target, units, count, true);
}

XoRange At(uint32_t index) {
    return XoRangeMake(index, 0);
}
constexpr XoRange kStart = {0, 0};
constexpr XoRange kWhole = {0, kXoRangeToEnd};

// Hands a new UTF-16 buffer of `count` units (terminated) to the record in place of its own;
// the buffer is freed when it is too long to hold.
bool AdoptUnits(XoStringRecord* record, XoUnichar* units, uint32_t count) {
    if (count > kXoStringMaxLength) {
        XoMemoryDeallocate(units);
        return XoErrorThrowOutOfMemory();
    }
    XoStringRecordFreeText(record);
    record->units = units;
    record->length = count;
    record->capacity = count;
    record->flags &= ~kXoStringFlagsNativeFacts;
    XoStringRecordDidChange(record);
    return true;
}

// Maps native text through a case table in place.
void MapNative(XoStringRecord* record, const uint8_t (&table)[256]) {
    uint8_t* native = reinterpret_cast<uint8_t*>(record->native);
    std::transform(native, native + record->length, native, [&table](uint8_t c) { return table[c]; });
    XoStringRecordDidChange(record);
}

using UnitMapping = bool (*)(XoLocaleRef, const XoUnichar*, uint32_t, XoUnichar*&, uint32_t&);

bool MapCase(XoStringRef string, XoLocaleRef locale, const uint8_t (&table)[256], UnitMapping mapping) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    if (!XoStringRecordIsUnicode(record)) {
        MapNative(record, table);
        return true;
    }
    XoUnichar* units = nullptr;
    uint32_t count = 0;
    if (!mapping(locale, record->units, record->length, units, count)) {
        if (XoErrorIsPending()) return false;
        return XoErrorThrowGeneric(XoSTR("the text could not be case-mapped"));
    }
    return AdoptUnits(record, units, count);
}

// The full mapping for either storage: native text is widened first, since the native tables
// hold only the one-to-one mappings, and made native again afterwards when it can be.
bool MapCaseFully(XoStringRef string, XoLocaleRef locale, UnitMapping mapping) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    bool was_native = !XoStringRecordIsUnicode(record);
    if (was_native && !XoStringRecordWiden(record)) return false;
    XoUnichar* units = nullptr;
    uint32_t count = 0;
    if (!mapping(locale, record->units, record->length, units, count)) {
        if (XoErrorIsPending()) return false;
        return XoErrorThrowGeneric(XoSTR("the text could not be case-mapped"));
    }
    if (!AdoptUnits(record, units, count)) return false;
    // Only a storage change: the text is already mapped, so failing to compact is no failure.
    if (was_native) XoErrorAllocateQuietly([string] { return XoStringNativize(string); });
    return true;
}

bool Fold(XoLocaleRef, const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    return XoUnicodeFold(units, count, r_units, r_count);
}

// --- line endings --------------------------------------------------------------------------

// The first unit of that value, or the end (memchr scans native text many bytes at a time).
template <typename Unit> const Unit* FindUnit(const Unit* text, const Unit* end, Unit unit) {
    if constexpr (sizeof(Unit) == 1) {
        const void* found = std::memchr(text, static_cast<unsigned char>(unit), size_t(end - text));
        return found != nullptr ? static_cast<const Unit*>(found) : end;
    } else {
        return std::find(text, end, unit);
    }
}

template <typename Unit> XoLineEndingStyle FindStyle(const Unit* text, uint32_t length) {
    const Unit* end = text + length;
    const Unit* cr = FindUnit(text, end, Unit('\r'));
    if (cr == end) return kXoLineEndingLF;
    const Unit* lf = FindUnit(text, end, Unit('\n'));
    if (lf == end) return kXoLineEndingCR;
    if (lf == cr + 1) return kXoLineEndingCRLF;
    return cr < lf ? kXoLineEndingCR : kXoLineEndingLF;
}

// Rewrites the line endings of a text into `out` (when not null) and answers the units
// written.
template <typename Unit>
uint32_t RewriteLineEndings(const Unit* text, uint32_t length, XoLineEndingStyle target, uint32_t options,
                            Unit* out) {
    uint32_t written = 0;
    auto put = [&](Unit unit) {
        if (out != nullptr) out[written] = unit;
        ++written;
    };
    auto line_end = [&] {
        if (target == kXoLineEndingCR || target == kXoLineEndingCRLF) put(Unit('\r'));
        if (target != kXoLineEndingCR) put(Unit('\n'));
    };
    for (uint32_t i = 0; i < length; ++i) {
        Unit unit = text[i];
        if (unit == Unit('\r')) {
            if (i + 1 < length && text[i + 1] == Unit('\n')) ++i;
            line_end();
        } else if (unit == Unit('\n') ||
                   (XoCodepoint(unit) == 0x2029 && (options & kXoLineEndingOptionParagraphSeparator) != 0)) {
            line_end();
        } else if (XoCodepoint(unit) == 0x2028 && (options & kXoLineEndingOptionLineSeparator) != 0) {
            put(Unit(0x000B));
        } else {
            put(unit);
        }
    }
    return written;
}

template <typename Unit>
bool NormalizeText(const Unit* text, uint32_t length, XoLineEndingStyle target, uint32_t options,
                   XoStringRef& r_string) {
    uint64_t count = RewriteLineEndings<Unit>(text, length, target, options, nullptr);
    if (count > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    if (count == 0) return XoStringCreateEmpty(r_string);
    Unit* out = nullptr;
    if (!XoMemoryAllocateTyped(size_t(count) + 1, out)) return false;
    RewriteLineEndings<Unit>(text, length, target, options, out);
    out[count] = 0;
    if constexpr (sizeof(Unit) == 1) {
        return XoStringRecordCreateAdopting(out, uint32_t(count), false,
                                            kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown, r_string);
    } else {
        if (XoStringCreateWithCharsAndRelease(out, uint32_t(count), r_string)) return true;
        XoMemoryDeallocate(out);
        return false;
    }
}

} // namespace

// --- appending, prepending, inserting ------------------------------------------------------

bool XoStringAppendCodepoint(XoStringRef string, XoCodepoint codepoint) {
    return SpliceCodepoint(string, At(kXoRangeToEnd), codepoint);
}

bool XoStringPrepend(XoStringRef string, XoStringRef prefix) {
    return SpliceString(string, kStart, prefix, kWhole, 1);
}
bool XoStringPrependSubstring(XoStringRef string, XoStringRef prefix, XoRange range) {
    return SpliceString(string, kStart, prefix, range, 1);
}
bool XoStringPrependChars(XoStringRef string, const XoUnichar* units, uint32_t count) {
    return SpliceUnits(string, kStart, units, count, true);
}
bool XoStringPrependNativeChars(XoStringRef string, const char* chars, uint32_t count) {
    return SpliceUnits(string, kStart, chars, count, false);
}
bool XoStringPrependChar(XoStringRef string, XoUnichar unit) {
    return SpliceUnits(string, kStart, &unit, 1, true);
}
bool XoStringPrependNativeChar(XoStringRef string, char native) {
    return SpliceUnits(string, kStart, &native, 1, false);
}
bool XoStringPrependCodepoint(XoStringRef string, XoCodepoint codepoint) {
    return SpliceCodepoint(string, kStart, codepoint);
}

bool XoStringInsert(XoStringRef string, uint32_t index, XoStringRef other) {
    return SpliceString(string, At(index), other, kWhole, 1);
}
bool XoStringInsertSubstring(XoStringRef string, uint32_t index, XoStringRef other, XoRange range) {
    return SpliceString(string, At(index), other, range, 1);
}
bool XoStringInsertChars(XoStringRef string, uint32_t index, const XoUnichar* units, uint32_t count) {
    return SpliceUnits(string, At(index), units, count, true);
}
bool XoStringInsertNativeChars(XoStringRef string, uint32_t index, const char* chars, uint32_t count) {
    return SpliceUnits(string, At(index), chars, count, false);
}
bool XoStringInsertChar(XoStringRef string, uint32_t index, XoUnichar unit) {
    return SpliceUnits(string, At(index), &unit, 1, true);
}
bool XoStringInsertNativeChar(XoStringRef string, uint32_t index, char native) {
    return SpliceUnits(string, At(index), &native, 1, false);
}
bool XoStringInsertCodepoint(XoStringRef string, uint32_t index, XoCodepoint codepoint) {
    return SpliceCodepoint(string, At(index), codepoint);
}

// --- removing and replacing ----------------------------------------------------------------

// Removing keeps the storage; the facts are recomputed when next asked for, except that text
// which could be native still can.
bool XoStringRemove(XoStringRef string, XoRange range) {
    return SpliceUnits(string, range, nullptr, 0, true);
}

bool XoStringSubstring(XoStringRef string, XoRange range) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    uint32_t start, end;
    XoRangeClamp(range, record->length, start, end);
    uint32_t length = record->length;
    Source none{nullptr, 0, true};
    return Splice(record, end, length, none, 1) && Splice(record, 0, start, none, 1);
}

bool XoStringReplace(XoStringRef string, XoRange range, XoStringRef replacement) {
    return SpliceString(string, range, replacement, kWhole, 1);
}

bool XoStringPad(XoStringRef string, uint32_t index, uint32_t count, XoStringRef pad) {
    return SpliceString(string, At(index), pad, kWhole, count);
}

// --- case mapping --------------------------------------------------------------------------

bool XoStringFold(XoStringRef string, XoStringOptions options) {
    if (options != kXoStringOptionsCaseless && options != kXoStringOptionsNormalizedCaseless) return true;
    return MapCase(string, nullptr, kXoNativeTables.lower, Fold);
}

bool XoStringLowercase(XoStringRef string, XoLocaleRef locale) {
    return MapCase(string, locale, kXoNativeTables.lower, XoUnicodeLowercase);
}

bool XoStringUppercase(XoStringRef string, XoLocaleRef locale) {
    return MapCase(string, locale, kXoNativeTables.upper, XoUnicodeUppercase);
}

bool XoStringLowercaseFully(XoStringRef string, XoLocaleRef locale) {
    return MapCaseFully(string, locale, XoUnicodeLowercase);
}

bool XoStringUppercaseFully(XoStringRef string, XoLocaleRef locale) {
    return MapCaseFully(string, locale, XoUnicodeUppercase);
}

// --- line endings --------------------------------------------------------------------------

bool XoStringNormalizeLineEndings(XoStringRef string, XoLineEndingStyle target, uint32_t options,
                                  XoStringRef& r_string, XoLineEndingStyle* r_found) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    XoLineEndingStyle found;
    bool made = false;
    if (XoStringRecordIsUnicode(text)) {
        found = FindStyle(text->units, text->length);
        made = NormalizeText(text->units, text->length, target, options, r_string);
    } else {
        found = FindStyle(text->native, text->length);
        // Native text without a CR is in line-feed form already (native characters hold no
        // line or paragraph separator): a script's text, read at every start, is not rewritten.
        if (target == kXoLineEndingLF && std::memchr(text->native, '\r', text->length) == nullptr)
            made = XoStringCopy(string, r_string);
        else
            made = NormalizeText(text->native, text->length, target, options, r_string);
    }
    if (made && r_found != nullptr) *r_found = found;
    return made;
}
