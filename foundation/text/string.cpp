// Strings: the record and its representation changes, creation, copies, queries, character
// access, the string constants and the string kind's operations.
#include "foundation/text/string.h"
#include "foundation/text/string_record.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Strings here take three shapes: an immutable record with its text, a mutable record that owns
// its buffer, and a mutable record that borrows the text of an immutable target. Copying a mutable
// string moves its text into such a target, and XoStringRecordPrepareChange brings the text back
// before an edit, after which XoStringRecordDidChange drops what was cached about it. Text is one
// byte per character or UTF-16, and flag bits remember which, along with what is known of its
// clusters. Readers go through XoStringRecordResolve to reach the record that holds the text.
// XoStringsInitialize must run first, as it registers the kind and makes the shared strings that
// creation and substring copies hand out.
XoStringRef kXoEmptyString = nullptr;
XoStringRef kXoTrueString = nullptr;
XoStringRef kXoFalseString = nullptr;
XoStringRef kXoMixedString = nullptr;
XoStringRef kXoCommaString = nullptr;
XoStringRef kXoLineEndString = nullptr;
XoStringRef kXoTabString = nullptr;
XoStringRef kXoNulString = nullptr;

namespace {

// The flag bits that describe the text itself and move with the buffer.
constexpr uint32_t kTextFlags = kXoStringFlagUnicode | kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown;

// Reads the record's own flag, so an indirect record has to be resolved first: its text flags are
// cleared and it would count as one byte per unit.
size_t UnitSize(const XoStringRecord* record) {
    return XoStringRecordIsUnicode(record) ? sizeof(XoUnichar) : 1;
}

// False only for UTF-16 text without the can-be-native bit. That means "not known to be", since
// CreateUnicode makes its records without looking at the units.
bool CanBeNative(const XoStringRecord* record) {
    return (record->flags & (kXoStringFlagUnicode | kXoStringFlagCanBeNative)) != kXoStringFlagUnicode;
}

// True for no units at all, so RenderUnits sends empty text down its lossless path.
bool AllUnitsNative(const XoUnichar* units, uint32_t count) {
    uint8_t native = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!XoUnitToNative(units[i], native)) return false;
    return true;
}

void FreeRendering(XoStringRecord* record) {
    XoMemoryDeallocate(record->rendering);
    record->rendering = nullptr;
    record->rendering_length = 0;
}

// Allows one unit beyond count for the terminator. The count is widened before the addition, so
// the sum cannot wrap in 32 bits.
bool AllocateUnits(uint32_t count, bool unicode, void*& r_chars) {
    return XoMemoryAllocate((size_t(count) + 1) * (unicode ? sizeof(XoUnichar) : 1), r_chars);
}

// A new immutable string record of count units, whose text (and terminator) the caller writes.
bool NewText(uint32_t count, bool unicode, uint32_t fact_flags, XoStringRecord*& r_record) {
    // The allocator sizes the text but leaves the length at that; the makers of mutable strings
    // call it directly because they pass a capacity, not a length.
    if (!XoStringRecordAllocateWithText(count, unicode, fact_flags, r_record)) return false;
    r_record->length = count;
    return true;
}

// Native text has every one of these properties by its nature, so its makers claim them at once
// and no scan is needed later.
constexpr uint32_t kNativeFacts = kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown;

bool CreateNative(const char* chars, uint32_t count, XoStringRef& r_string) {
    // Null characters count as empty text whatever the count says, and the result is then the
    // shared empty string, not a new record.
    if (chars == nullptr || count == 0) return XoStringCreateEmpty(r_string);
    if (count > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    XoStringRecord* record = nullptr;
    if (!NewText(count, false, kNativeFacts, record)) return false;
    std::memcpy(record->native, chars, count);
    record->native[count] = 0;
    r_string = record;
    return true;
}

bool CreateUnicode(const XoUnichar* units, uint32_t count, XoStringRef& r_string) {
    if (units == nullptr || count == 0) return XoStringCreateEmpty(r_string);
    if (count > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    XoStringRecord* record = nullptr;
    // No fact is claimed here; XoStringRecordEnsureFacts scans the units the first time somebody
    // asks.
    if (!NewText(count, true, 0, record)) return false;
    std::memcpy(record->units, units, size_t(count) * sizeof(XoUnichar));
    record->units[count] = 0;
    r_string = record;
    return true;
}

// Trims a direct mutable string's buffer to its length and the terminator (text in the
// record's block stays where it is).
bool TrimBuffer(XoStringRecord* record) {
    // Capacity counts units without the terminator: a separate native buffer of capacity 127
    // holding 5 characters shrinks to 6 bytes. When the reallocation fails the record still has
    // its old buffer and capacity.
    if (record->capacity > record->length && (record->flags & kXoStringFlagInlineText) == 0) {
        void* trimmed = nullptr;
        if (!XoMemoryReallocate(record->chars, (size_t(record->length) + 1) * UnitSize(record), trimmed))
            return false;
        record->chars = trimmed;
    }
    record->capacity = record->length;
    return true;
}

// Turns a direct mutable string indirect: its text moves to a new immutable string (or, when
// empty, the empty constant), which it then references. Hands back that target, borrowed.
bool HandOver(XoStringRecord* record, XoStringRecord*& r_target) {
    XoStringRecord* target = nullptr;
    if (record->length == 0) {
        XoStringRef empty = nullptr;
        // The empty string is fetched before the record's own text is freed, so a failure leaves
        // the record as it was. The reference obtained here becomes the one the record holds on
        // its target.
        if (!XoStringCreateEmpty(empty)) return false;
        XoStringRecordFreeText(record);
        target = XoStringRecordOf(empty);
    } else if ((record->flags & kXoStringFlagInlineText) != 0) {
        // Text in the record's block cannot move: the target gets a copy.
        if (!NewText(record->length, XoStringRecordIsUnicode(record), 0, target)) return false;
        // One unit more than the length is copied, which brings the terminator along.
        std::memcpy(target->chars, record->chars, (size_t(record->length) + 1) * UnitSize(record));
        target->flags |= record->flags & kTextFlags;
        target->rendering = record->rendering;
        target->rendering_length = record->rendering_length;
        // The rendering now belongs to the target. Clearing the pointer keeps the FreeRendering
        // call further down from freeing it under the target.
        record->rendering = nullptr;
        record->rendering_length = 0;
        XoStringRecordFreeText(record);
    } else {
        // Both steps that can fail, the new record and the trimming, come before anything is
        // moved, so a failure leaves the string direct and complete.
        if (!XoStringRecordAllocate(target)) return false;
        if (!TrimBuffer(record)) {
            XoValueRelease(target);
            return false;
        }
        target->chars = record->chars;
        target->length = record->length;
        target->flags |= record->flags & kTextFlags;
        target->rendering = record->rendering;
        target->rendering_length = record->rendering_length;
        record->rendering = nullptr;
        record->rendering_length = 0;
    }
    // The two branches that moved the text have already cleared the rendering, so only the empty
    // case can have anything to free here.
    FreeRendering(record);
    record->chars = nullptr;
    record->flags &= ~kXoStringFlagInlineText;
    // From here on the true length and text are the target's, which is why queries resolve a
    // string before they read its fields.
    record->length = 0;
    record->capacity = 0;
    record->target = target;
    // The text flags went with the text. A Unicode bit left behind would describe characters this
    // record no longer has.
    record->flags = (record->flags & ~(kTextFlags | kXoStringFlagNumericCached)) | kXoStringFlagIndirect;
    r_target = target;
    return true;
}

// The native form of UTF-16 units in a new terminated buffer. Lossless when every unit has a
// native form; otherwise one byte per grapheme cluster of the NFC text: the native form of a
// cluster that is a single unit with one, else "?".
bool RenderUnits(const XoUnichar* units, uint32_t length, char*& r_chars, uint32_t& r_length,
                 bool& r_lossless) {
    void* buffer = nullptr;
    // Settled for the whole text up front, so the loop below can ignore the answer of each
    // conversion.
    if (AllUnitsNative(units, length)) {
        if (!AllocateUnits(length, false, buffer)) return false;
        char* out = static_cast<char*>(buffer);
        uint8_t native = 0;
        for (uint32_t i = 0; i < length; ++i) {
            XoUnitToNative(units[i], native);
            out[i] = char(native);
        }
        out[length] = 0;
        r_chars = out;
        r_length = length;
        r_lossless = true;
        return true;
    }
    XoUnichar* normal = nullptr;
    uint32_t count = length;
    // Composition rescues accented letters: "e" followed by U+0301 becomes the single unit U+00E9,
    // which has a native byte, where the two-unit cluster would have been written as "?".
    if (!XoUnicodeNormalizeNFC(units, length, normal, count)) {
        // Text ICU cannot normalise is rendered as it stands.
        if (XoErrorIsPending()) return false;
        normal = nullptr;
        count = length;
    }
    const XoUnichar* text = normal != nullptr ? normal : units;
    // One byte per unit is enough room, because each cluster covers at least one unit and yields
    // exactly one byte.
    if (!AllocateUnits(count, false, buffer)) {
        XoMemoryDeallocate(normal);
        return false;
    }
    char* out = static_cast<char*>(buffer);
    uint32_t written = 0;
    for (uint32_t start = 0; start < count;) {
        uint32_t end = XoUnitsNextClusterEnd(text, count, start);
        uint8_t native = 0;
        // "a" followed by one surrogate pair is three units but two clusters, and comes out as the
        // two bytes "a?".
        out[written++] = end - start == 1 && XoUnitToNative(text[start], native) ? char(native) : '?';
        start = end;
    }
    out[written] = 0;
    // Only the normalised copy is freed; when normalising was not possible, text pointed at the
    // caller's units and normal is null.
    XoMemoryDeallocate(normal);
    r_chars = out;
    r_length = written;
    // Stays false even if no "?" was written, because normalising has then replaced some of the
    // units. Putting the result in place of the text would change what the string says.
    r_lossless = false;
    return true;
}

// Gives UTF-16 text a native form: in place when nothing is lost, else a rendering cached
// beside the text, so no holder ever sees its text change.
bool NativizeRecord(XoStringRecord* record) {
    // A rendering already present is still right, since XoStringRecordDidChange frees it whenever
    // the text changes.
    if (!XoStringRecordIsUnicode(record) || record->rendering != nullptr) return true;
    char* chars = nullptr;
    uint32_t length = 0;
    bool lossless = false;
    if (!RenderUnits(record->units, record->length, chars, length, lossless)) return false;
    if (!lossless) {
        record->rendering = chars;
        // Kept apart from the record's length because the rendering can be shorter than the text:
        // one byte may stand for a cluster of several units.
        record->rendering_length = length;
        return true;
    }
    // The old text goes before the new pointer is stored, because native, units and chars are
    // views of the same pointer. The replacement already exists by now, so nothing can fail in
    // between.
    XoStringRecordFreeText(record);
    record->native = chars;
    // The new buffer has room for exactly the text and its terminator. The capacity of the old one
    // would let a later edit write past its end.
    if ((record->flags & kXoStringFlagMutable) != 0) record->capacity = record->length;
    record->flags &= ~(kXoStringFlagUnicode | kXoStringFlagFactsKnown | kXoStringFlagNumericCached);
    record->flags |= kXoStringFlagsNativeFacts;
    return true;
}

// An indirect record owns one reference to its target and no text of its own, so it releases the
// first and must not free the second.
void FinalizeString(XoValueRef value) {
    XoStringRecord* record = XoStringRecordOf(static_cast<XoStringRef>(value));
    if ((record->flags & kXoStringFlagIndirect) != 0)
        XoValueRelease(record->target);
    else
        XoStringRecordFreeText(record);
    XoMemoryDeallocate(record->rendering);
    XoStringRecordDropChunkPosition(record);
}

// In the releasing form a failure leaves the caller's reference in place, as
// XoStringCopyAndRelease releases only once it has a result.
bool CopyString(XoValueRef value, bool release, XoValueRef& r_copy) {
    XoStringRef copy = nullptr;
    XoStringRef string = static_cast<XoStringRef>(value);
    if (!(release ? XoStringCopyAndRelease(string, copy) : XoStringCopy(string, copy))) return false;
    r_copy = copy;
    return true;
}

bool EqualStrings(XoValueRef a, XoValueRef b) {
    return XoStringIsEqualTo(static_cast<XoStringRef>(a), static_cast<XoStringRef>(b), kXoStringOptionsExact);
}

// Hashes under the same options that EqualStrings compares with; the two must stay matched, or
// equal strings could hash differently.
uint32_t HashString(XoValueRef value) {
    return XoStringHash(static_cast<XoStringRef>(value), kXoStringOptionsExact);
}

bool DescribeString(XoValueRef value, XoStringRef& r_description) {
    return XoStringFormat(r_description, "\"%@\"", value);
}

const XoValueKindOperations kStringOperations = {
    .finalize = FinalizeString,
    .copy = CopyString,
    .equal = EqualStrings,
    .hash = HashString,
    .describe = DescribeString,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// The length is given explicitly because one of the constants is a single NUL character, which
// measuring the text as a C string would take for an empty one.
struct StringConstant {
    XoStringRef* slot = nullptr;
    const char* text = nullptr;
    uint32_t length;
};

// Made in this order at start-up, released in reverse at shutdown.
constexpr StringConstant kStringConstants[] = {
    {&kXoEmptyString, "", 0},      {&kXoTrueString, "true", 4}, {&kXoFalseString, "false", 5},
    {&kXoMixedString, "mixed", 5}, {&kXoCommaString, ",", 1},   {&kXoLineEndString, "\n", 1},
    {&kXoTabString, "\t", 1},      {&kXoNulString, "\0", 1},
};

// The immutable one-character native strings, made at start-up and handed out by substring
// copies. Only texts that are exactly their characters come from here: a formatted number,
// which remembers a value its text may round, is always a string of its own.
XoStringRef sharedNativeChars[256] = {};

} // namespace

// --- record helpers shared by the string units ---------------------------------------------

uint32_t XoUnitsNextClusterEnd(const XoUnichar* units, uint32_t length, uint32_t index) {
    // step receives the number of units the codepoint takes up, so the walk moves by whole
    // codepoints and does not stop inside a surrogate pair. Each neighbouring pair is tested for a
    // break: for "e", U+0301, "x" from index 0 there is none before 1 and one before 2, so the
    // answer is 2. The callers here pass an index below the length.
    uint32_t step = 0;
    XoCodepoint current = XoUnitsCodepointAt(units, length, index, step);
    uint32_t position = index + step;
    while (position < length) {
        XoCodepoint next = XoUnitsCodepointAt(units, length, position, step);
        if (XoUnicodeIsGraphemeBreak(current, next)) return position;
        current = next;
        position += step;
    }
    return length;
}

// Gives a record without text, for callers that attach a buffer they already have or a target.
bool XoStringRecordAllocate(XoStringRecord*& r_record) {
    return XoValueAllocateTyped(kXoValueTypeCodeString, r_record);
}

bool XoStringRecordAllocateWithText(uint32_t count, bool unicode, uint32_t flags, XoStringRecord*& r_record) {
    size_t bytes = (size_t(count) + 1) * (unicode ? sizeof(XoUnichar) : 1);
    XoStringRecord* record = nullptr;
    // Short text lives in the same block as the record, right behind it, which saves an
    // allocation. The inline flag records this, and such text must not be given to the
    // reallocating or freeing primitives.
    if (bytes <= kXoStringInlineTextLimit) {
        if (!XoValueAllocateTypedSized(kXoValueTypeCodeString, bytes, record)) return false;
        record->chars = record + 1;
        flags |= kXoStringFlagInlineText;
    } else {
        if (!XoStringRecordAllocate(record)) return false;
        // The record is given back if its text cannot be had, so the caller sees either a complete
        // record or nothing.
        if (!XoMemoryAllocate(bytes, record->chars)) {
            XoValueRelease(record);
            return false;
        }
    }
    // Length, capacity and the terminator are left for the caller to set.
    record->flags |= (unicode ? uint32_t(kXoStringFlagUnicode) : 0u) | flags;
    r_record = record;
    return true;
}

// Inline text goes when the record's block goes, so only a separate buffer is freed. Clearing the
// inline flag matters for what follows: the next pointer stored in chars is then treated as a
// separate buffer. The length and the Unicode flag are not touched.
void XoStringRecordFreeText(XoStringRecord* record) {
    if ((record->flags & kXoStringFlagInlineText) == 0) XoMemoryDeallocate(record->chars);
    record->chars = nullptr;
    record->flags &= ~kXoStringFlagInlineText;
}

// Inline text cannot be reallocated, so it moves to a buffer of its own, and only the first keep
// bytes are carried over. The caller updates the capacity. On failure the record keeps its old
// text.
bool XoStringRecordResizeText(XoStringRecord* record, size_t bytes, size_t keep) {
    void* resized = nullptr;
    if ((record->flags & kXoStringFlagInlineText) == 0) {
        if (!XoMemoryReallocate(record->chars, bytes, resized)) return false;
    } else {
        if (!XoMemoryAllocate(bytes, resized)) return false;
        std::memcpy(resized, record->chars, std::min(keep, bytes));
        record->flags &= ~kXoStringFlagInlineText;
    }
    record->chars = resized;
    return true;
}

// Takes the buffer over whatever the outcome: on failure it is freed here, so the caller must not
// touch it again. The buffer has to come from the memory primitives and be terminated already.
bool XoStringRecordCreateAdopting(void* chars, uint32_t length, bool unicode, uint32_t fact_flags,
                                  XoStringRef& r_string) {
    XoStringRecord* record = nullptr;
    if (!XoStringRecordAllocate(record)) {
        XoMemoryDeallocate(chars);
        return false;
    }
    record->chars = chars;
    record->length = length;
    record->flags |= (unicode ? uint32_t(kXoStringFlagUnicode) : 0u) | fact_flags;
    r_string = record;
    return true;
}

bool XoStringCreateEmpty(XoStringRef& r_string) {
    // The constant is null while XoStringsInitialize is making it, and again after shutdown. Only
    // then is a separate empty record built.
    if (kXoEmptyString != nullptr) {
        r_string = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    XoStringRecord* record = nullptr;
    if (!NewText(0, false, kNativeFacts, record)) return false;
    record->native[0] = 0;
    r_string = record;
    return true;
}

bool XoStringRecordMakeDirect(XoStringRecord* record) {
    if ((record->flags & kXoStringFlagIndirect) == 0) return true;
    XoStringRecord* target = record->target;
    uint32_t text_flags = target->flags & kTextFlags;
    // The target must also not be interned, and its text must not be inline, since inline text
    // would vanish with the target's block.
    if (target->references == 1 && (target->flags & (kXoValueFlagInterned | kXoStringFlagInlineText)) == 0) {
        // The only holder of the target: take its buffer over instead of copying it.
        record->chars = target->chars;
        record->rendering = target->rendering;
        record->rendering_length = target->rendering_length;
        // Without this the release at the end would free the buffer that the record has just taken
        // over.
        target->chars = nullptr;
        target->rendering = nullptr;
    } else {
        void* copy = nullptr;
        // The unit size is asked of the target, because the record's own text flags are still
        // clear. A failure here leaves the record indirect and usable.
        if (!XoMemoryAllocateCopy(target->chars, (size_t(target->length) + 1) * UnitSize(target), copy))
            return false;
        record->chars = copy;
    }
    record->length = target->length;
    // There is no spare room after this, so the first edit that lengthens the text has to grow the
    // buffer.
    record->capacity = target->length;
    record->target = nullptr;
    // The numeric flag is not among the text flags, so a number remembered by the target does not
    // come along to a string that may be edited.
    record->flags = (record->flags & ~(kXoStringFlagIndirect | kTextFlags)) | text_flags;
    // Released last, as its length and flags were still being read above.
    XoValueRelease(target);
    return true;
}

// Native text is widened into a separate buffer that the caller frees, which leaves the string in
// its native form. UTF-16 text is lent directly, and r_copy then stays null.
bool XoStringReadUnits(XoStringRef string, const XoUnichar*& r_units, XoUnichar*& r_copy) {
    r_copy = nullptr;
    if (XoStringIsNative(string)) {
        if (!XoMemoryAllocateTyped(size_t(XoStringGetLength(string)) + 1, r_copy)) return false;
        XoStringGetChars(string, XoRangeMake(0, kXoRangeToEnd), r_copy);
        r_units = r_copy;
        return true;
    }
    r_units = XoStringGetCharPtr(string);
    return r_units != nullptr;
}

bool XoStringRecordWiden(XoStringRecord* record) {
    if (XoStringRecordIsUnicode(record)) return true;
    // A mutable string keeps its spare room in units; for an immutable one the length decides.
    uint32_t units = std::max(record->capacity, record->length);
    void* buffer = nullptr;
    if (!AllocateUnits(units, true, buffer)) return false;
    XoUnichar* wide = static_cast<XoUnichar*>(buffer);
    const uint8_t* native = reinterpret_cast<const uint8_t*>(record->native);
    // The loop runs through index length, so the terminator is widened with the text.
    for (uint32_t i = 0; i <= record->length; ++i)
        wide[i] = XoNativeToUnit(native[i]);
    // Has to follow the loop, which still reads from the old buffer.
    XoStringRecordFreeText(record);
    record->units = wide;
    record->flags &= ~kXoStringFlagNumericCached;
    // Every unit came from a native character, so the facts are certain without a scan.
    record->flags |= kXoStringFlagUnicode | kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown;
    return true;
}

void XoStringRecordEnsureFacts(XoStringRecord* record) {
    if (!XoStringRecordIsUnicode(record) || (record->flags & kXoStringFlagFactsKnown) != 0) return;
    // Text known to have a native form needs no scan. Concatenate and XoStringMutableCopySubstring
    // set this bit without marking the facts as known.
    if ((record->flags & kXoStringFlagCanBeNative) != 0) {
        record->flags |= kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown;
        return;
    }
    // The bits are conservative: basic and trivial are claimed only for text whose every
    // unit has a native form and is a cluster of its own.
    uint32_t facts = kXoStringFlagsNativeFacts;
    const XoUnichar* units = record->units;
    uint32_t length = record->length;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t native = 0;
        // Three things disqualify a text: a surrogate pair, a unit that forms a cluster with the
        // next one, and a unit without a native form. The last unit is tested against 0 as its
        // neighbour. "e" followed by U+0301 already fails at the first unit.
        if ((XoIsHighSurrogate(units[i]) && i + 1 < length && XoIsLowSurrogate(units[i + 1])) ||
            !XoUnicodeIsGraphemeBreak(units[i], i + 1 < length ? units[i + 1] : 0) ||
            !XoUnitToNative(units[i], native)) {
            facts = 0;
            break;
        }
    }
    record->flags = (record->flags & ~kXoStringFlagsNativeFacts) | facts | kXoStringFlagFactsKnown;
}

// Call this before writing to a string's text: afterwards the record owns a buffer that no other
// string shares. XoStringRecordDidChange has to follow the edit. The chunk position is dropped
// because it describes the text as it was.
bool XoStringRecordPrepareChange(XoStringRecord* record) {
    if ((record->flags & kXoStringFlagMutable) == 0)
        return XoErrorThrowGeneric(XoSTR("an immutable string cannot be changed"));
    XoStringRecordDropChunkPosition(record);
    return XoStringRecordMakeDirect(record);
}

void XoStringRecordDidChange(XoStringRecord* record) {
    record->flags &= ~(kXoStringFlagFactsKnown | kXoStringFlagNumericCached);
    // Native text has these properties whatever was written to it. UTF-16 text keeps the bits it
    // had, and XoStringRecordEnsureFacts believes the can-be-native bit, so an edit that adds
    // other units has to clear that bit itself.
    if (!XoStringRecordIsUnicode(record)) record->flags |= kXoStringFlagsNativeFacts;
    FreeRendering(record);
    XoStringRecordDropChunkPosition(record);
}

// The position holds a reference to its delimiter, which is given back before the block that names
// it is freed.
void XoStringRecordDropChunkPosition(XoStringRecord* record) {
    if (record->chunk_position == nullptr) return;
    XoValueRelease(record->chunk_position->delimiter);
    XoMemoryDeallocate(record->chunk_position);
    record->chunk_position = nullptr;
}

// --- the native character set --------------------------------------------------------------

XoCodepoint XoNativeCharToCodepoint(uint8_t native) {
    return XoNativeToUnit(native);
}
bool XoUnicharToNativeChar(XoUnichar unit, uint8_t& r_native) {
    return XoUnitToNative(unit, r_native);
}
uint8_t XoNativeCharLowercase(uint8_t native) {
    return kXoNativeTables.lower[native];
}
uint8_t XoNativeCharUppercase(uint8_t native) {
    return kXoNativeTables.upper[native];
}

// --- creation --------------------------------------------------------------------------------

bool XoStringCreateWithNativeChars(const char* chars, uint32_t count, XoStringRef& r_string) {
    return CreateNative(chars, count, r_string);
}

bool XoStringCreateWithCString(const char* cstring, XoStringRef& r_string) {
    if (cstring == nullptr) return XoStringCreateEmpty(r_string);
    size_t length = std::strlen(cstring);
    // Checked as a size_t, before the narrowing to 32 bits could cut a huge length down to a small
    // one.
    if (length > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    return CreateNative(cstring, uint32_t(length), r_string);
}

bool XoStringCreateWithCStringAndRelease(char* cstring, XoStringRef& r_string) {
    if (!XoStringCreateWithCString(cstring, r_string)) return false;
    // Freed only after the string exists; on failure the buffer is still the caller's.
    XoMemoryDeallocate(cstring);
    return true;
}

// States the buffer's size as exactly count, so for non-empty text the function below always grows
// it by the byte the terminator needs.
bool XoStringCreateWithNativeCharsAndRelease(char* buffer, uint32_t count, XoStringRef& r_string) {
    return XoStringCreateWithNativeCharBufferAndRelease(buffer, count, count, r_string);
}

// Adopts the buffer without copying the text. When it returns false the buffer is unchanged and
// still belongs to the caller, the opposite of XoStringRecordCreateAdopting.
bool XoStringCreateWithNativeCharBufferAndRelease(char* buffer, uint32_t count, uint32_t buffer_size,
                                                  XoStringRef& r_string) {
    if (count == 0) {
        if (!XoStringCreateEmpty(r_string)) return false;
        XoMemoryDeallocate(buffer);
        return true;
    }
    if (count > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    // The record comes first: once the buffer has been resized there is no failing.
    XoStringRecord* record = nullptr;
    if (!XoStringRecordAllocate(record)) return false;
    // Ten characters in a buffer of 10 bytes make it grow to 11, while a buffer of 16 is kept as
    // it is, spare bytes included.
    if (buffer_size < count + 1) {
        void* resized = nullptr;
        if (!XoMemoryReallocate(buffer, size_t(count) + 1, resized)) {
            XoValueRelease(record);
            return false;
        }
        buffer = static_cast<char*>(resized);
    }
    buffer[count] = 0;
    record->native = buffer;
    record->length = count;
    record->flags |= kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown;
    r_string = record;
    return true;
}

// Chooses the native form whenever every unit has one, so text that arrives as UTF-16 is often
// stored as bytes. XoStringCreateUnicodeWithChars is the way to keep UTF-16 regardless.
bool XoStringCreateWithChars(const XoUnichar* units, uint32_t count, XoStringRef& r_string) {
    if (units == nullptr || count == 0) return XoStringCreateEmpty(r_string);
    if (count > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    // ASCII units (the common case) are their own native bytes: one pass tells, one narrows.
    XoUnichar seen = 0;
    // Any bit set in any unit survives the OR: 0x41 and 0xE9 give 0xE9, which is not below 0x80,
    // so the text is not ASCII.
    for (uint32_t i = 0; i < count; ++i)
        seen |= units[i];
    bool ascii = seen < 0x80;
    if (!ascii && !AllUnitsNative(units, count)) return CreateUnicode(units, count, r_string);
    XoStringRecord* record = nullptr;
    if (!NewText(count, false, kNativeFacts, record)) return false;
    char* native = record->native;
    if (ascii) {
        for (uint32_t i = 0; i < count; ++i)
            native[i] = char(units[i]);
    } else {
        uint8_t byte = 0;
        for (uint32_t i = 0; i < count; ++i) {
            // The answer can be ignored, since AllUnitsNative has accepted every unit.
            XoUnitToNative(units[i], byte);
            native[i] = char(byte);
        }
    }
    native[count] = 0;
    r_string = record;
    return true;
}

bool XoStringCreateWithCharsAndRelease(XoUnichar* units, uint32_t count, XoStringRef& r_string) {
    if (!XoStringCreateWithChars(units, count, r_string)) return false;
    XoMemoryDeallocate(units);
    return true;
}

// The result is UTF-16 even if each unit has a native form, except that empty text gives the
// shared empty string, which is native.
bool XoStringCreateUnicodeWithChars(const XoUnichar* units, uint32_t count, XoStringRef& r_string) {
    return CreateUnicode(units, count, r_string);
}

bool XoStringCreateWithWString(const XoUnichar* wstring, XoStringRef& r_string) {
    if (wstring == nullptr) return XoStringCreateEmpty(r_string);
    size_t length = std::char_traits<XoUnichar>::length(wstring);
    if (length > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    return XoStringCreateWithChars(wstring, uint32_t(length), r_string);
}

bool XoStringCreateWithWStringAndRelease(XoUnichar* wstring, XoStringRef& r_string) {
    if (!XoStringCreateWithWString(wstring, r_string)) return false;
    XoMemoryDeallocate(wstring);
    return true;
}

bool XoStringCreateWithPascalString(const uint8_t* pascal, XoStringRef& r_string) {
    // The first byte counts the characters that follow it.
    if (pascal == nullptr || pascal[0] == 0) return XoStringCreateEmpty(r_string);
    return CreateNative(reinterpret_cast<const char*>(pascal + 1), pascal[0], r_string);
}

namespace {

bool Concatenate(XoStringRef& r_string, XoStringRef first, XoStringRef second, bool with_separator,
                 XoUnichar separator) {
    // Both sides are resolved first, so mutable strings that borrow their text are read from their
    // targets and stay as they are.
    const XoStringRecord* a = XoStringRecordResolve(first);
    const XoStringRecord* b = XoStringRecordResolve(second);
    // Added in 64 bits, so two lengths near the limit cannot wrap round and pass the check below.
    uint64_t length = uint64_t(a->length) + b->length + (with_separator ? 1 : 0);
    if (length == 0) return XoStringCreateEmpty(r_string);
    if (length > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    uint8_t separator_native = 0;
    bool separator_is_native = !with_separator || XoUnitToNative(separator, separator_native);
    // One UTF-16 part, or a separator without a native form, makes the whole result UTF-16; native
    // parts are then widened by put.
    bool unicode = XoStringRecordIsUnicode(a) || XoStringRecordIsUnicode(b) || !separator_is_native;
    uint32_t facts = kNativeFacts;
    // The known bit is left out for UTF-16 results, so XoStringRecordEnsureFacts still completes
    // the answer: at once if the can-be-native bit is set, else by a scan.
    if (unicode)
        facts = CanBeNative(a) && CanBeNative(b) && separator_is_native ? kXoStringFlagsNativeFacts : 0;
    XoStringRecord* record = nullptr;
    if (!NewText(uint32_t(length), unicode, facts, record)) return false;
    // Nothing can fail from here on, so the result may be handed out before its text is written.
    r_string = record;
    if (!unicode) {
        char* out = record->native;
        std::memcpy(out, a->native, a->length);
        out += a->length;
        if (with_separator) *out++ = char(separator_native);
        std::memcpy(out, b->native, b->length);
        out[b->length] = 0;
        return true;
    }
    XoUnichar* out = record->units;
    auto put = [&out](const XoStringRecord* part) {
        if (XoStringRecordIsUnicode(part)) {
            std::memcpy(out, part->units, size_t(part->length) * sizeof(XoUnichar));
        } else {
            const uint8_t* native = reinterpret_cast<const uint8_t*>(part->native);
            for (uint32_t i = 0; i < part->length; ++i)
                out[i] = XoNativeToUnit(native[i]);
        }
        out += part->length;
    };
    put(a);
    if (with_separator) *out++ = separator;
    put(b);
    *out = 0;
    return true;
}

} // namespace

bool XoStringCreateWithStrings(XoStringRef& r_string, XoStringRef first, XoStringRef second) {
    return Concatenate(r_string, first, second, false, 0);
}

bool XoStringCreateWithStringsAndSeparator(XoStringRef& r_string, XoUnichar separator, XoStringRef first,
                                           XoStringRef second) {
    return Concatenate(r_string, first, second, true, separator);
}

// A request is rounded up by setting its low six bits: 0 gives room for 63 characters, and 64 or
// 100 give 127, which with the terminator fills 64 or 128 places. The string starts as native text
// and is widened only when something needs UTF-16.
bool XoStringCreateMutable(uint32_t initial_capacity, XoStringRef& r_string) {
    if (initial_capacity > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    // Room in the steps of 64 units that growth uses.
    uint32_t capacity = std::min(initial_capacity | 63u, kXoStringMaxLength);
    XoStringRecord* record = nullptr;
    if (!XoStringRecordAllocateWithText(capacity, false, kXoStringFlagMutable | kNativeFacts, record))
        return false;
    record->native[0] = 0;
    record->capacity = capacity;
    r_string = record;
    return true;
}

// Binary data matched as text: one UTF-16 unit per byte.
bool XoStringCreateWithDataBytes(XoDataRef data, XoStringRef& r_string) {
    uint32_t count = XoDataGetLength(data);
    if (count == 0) return XoStringCreateEmpty(r_string);
    if (count > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
    XoStringRecord* record = nullptr;
    if (!NewText(count, true, 0, record)) return false;
    XoUnichar* units = record->units;
    // Byte 0x80 becomes the unit 0x80 and not the character that native 0x80 stands for. This is
    // why the text is stored as UTF-16 and not as native bytes.
    std::copy(XoDataGetBytePtr(data), XoDataGetBytePtr(data) + count, units);
    units[count] = 0;
    r_string = record;
    return true;
}

// --- copies ----------------------------------------------------------------------------------

bool XoStringCopy(XoStringRef string, XoStringRef& r_copy) {
    // An immutable string is its own copy, with one more reference. A mutable one turns indirect
    // and the copy is its target, so both share one text until the original is next edited.
    XoStringRecord* record = XoStringRecordOf(string);
    if ((record->flags & kXoStringFlagMutable) == 0) {
        r_copy = XoValueRetainAs(string);
        return true;
    }
    XoStringRecord* target = record->target;
    // For a direct string the target read above means nothing yet; HandOver supplies it.
    if ((record->flags & kXoStringFlagIndirect) == 0 && !HandOver(record, target)) return false;
    r_copy = XoValueRetainAs(target);
    return true;
}

bool XoStringCopyAndRelease(XoStringRef string, XoStringRef& r_copy) {
    XoStringRecord* record = XoStringRecordOf(string);
    if ((record->flags & kXoStringFlagMutable) == 0) {
        r_copy = string;
        return true;
    }
    // An indirect string, or one with other holders, cannot be frozen: its text is not its own, or
    // the others still expect to edit it. Those take the ordinary copy below.
    if ((record->flags & kXoStringFlagIndirect) == 0 && record->references == 1) {
        // The only holder: freeze in place.
        if (record->length == 0) {
            if (!XoStringCreateEmpty(r_copy)) return false;
            XoValueRelease(string);
            return true;
        }
        if (!TrimBuffer(record)) return false;
        // Immutable strings here do not use their capacity, and XoStringRecordWiden takes the
        // larger of capacity and length, so it is reset.
        record->capacity = 0;
        record->flags &= ~kXoStringFlagMutable;
        // The caller's reference simply becomes the reference to the copy.
        r_copy = string;
        return true;
    }
    if (!XoStringCopy(string, r_copy)) return false;
    XoValueRelease(string);
    return true;
}

// No text is duplicated for a string that is immutable or already indirect: the copy just points
// at the immutable text, and XoStringRecordMakeDirect separates them at the first edit. The target
// chosen is always the immutable record itself, so the link is one level deep.
bool XoStringMutableCopy(XoStringRef string, XoStringRef& r_copy) {
    XoStringRecord* record = XoStringRecordOf(string);
    XoStringRecord* copy = nullptr;
    if (!XoStringRecordAllocate(copy)) return false;
    XoStringRecord* target = record;
    if ((record->flags & kXoStringFlagIndirect) != 0) {
        target = record->target;
    } else if ((record->flags & kXoStringFlagMutable) != 0 && !HandOver(record, target)) {
        // The new record has no target yet; it is dropped, and the source stays as HandOver left
        // it.
        XoValueRelease(copy);
        return false;
    }
    copy->target = XoValueRetainAs(target);
    copy->flags |= kXoStringFlagMutable | kXoStringFlagIndirect;
    r_copy = copy;
    return true;
}

bool XoStringMutableCopyAndRelease(XoStringRef string, XoStringRef& r_copy) {
    XoStringRecord* record = XoStringRecordOf(string);
    // With a single holder and no interning, nobody else can notice the string becoming mutable,
    // so it changes in place.
    if ((record->flags & kXoStringFlagMutable) == 0 && record->references == 1 &&
        (record->flags & kXoValueFlagInterned) == 0) {
        // A mutable string may not carry a remembered number, as XoStringSetNumericValue also
        // insists, because an edit would make it wrong.
        record->flags = (record->flags & ~kXoStringFlagNumericCached) | kXoStringFlagMutable;
        XoStringRecordDropChunkPosition(record);
        record->capacity = record->length;
        r_copy = string;
        return true;
    }
    if (!XoStringMutableCopy(string, r_copy)) return false;
    XoValueRelease(string);
    return true;
}

bool XoStringCopySubstring(XoStringRef string, XoRange range, XoStringRef& r_copy) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    // The whole text is shared and not copied. For a mutable string this turns it indirect, just
    // as a plain copy does.
    if (start == 0 && end == text->length) return XoStringCopy(string, r_copy);
    if (XoStringRecordIsUnicode(text))
        return XoStringCreateWithChars(text->units + start, end - start, r_copy);
    // One native character (a text walked a character at a time) is the shared string of it.
    if (end - start == 1) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed. A
        // slot is null outside the time between start-up and shutdown, and the copy is then made
        // afresh.
        XoStringRef shared = sharedNativeChars[static_cast<uint8_t>(text->native[start])];
        if (shared != nullptr) {
            r_copy = XoValueRetainAs(shared);
            return true;
        }
    }
    return CreateNative(text->native + start, end - start, r_copy);
}

// The string is released only after the piece has been copied out of its text; on failure the
// caller still holds it.
bool XoStringCopySubstringAndRelease(XoStringRef string, XoRange range, XoStringRef& r_copy) {
    if (!XoStringCopySubstring(string, range, r_copy)) return false;
    XoValueRelease(string);
    return true;
}

// Copies the characters straight into a buffer of its own, so the source is not turned indirect as
// XoStringMutableCopy would turn it.
bool XoStringMutableCopySubstring(XoStringRef string, XoRange range, XoStringRef& r_copy) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    uint32_t count = end - start;
    bool unicode = XoStringRecordIsUnicode(text);
    // Leaves room to grow: 10 characters get a capacity of 63, and 64 get 127.
    uint32_t capacity = std::min(count | 63u, kXoStringMaxLength);
    uint32_t facts = !unicode || CanBeNative(text) ? kXoStringFlagsNativeFacts : 0;
    XoStringRecord* copy = nullptr;
    if (!XoStringRecordAllocateWithText(capacity, unicode, kXoStringFlagMutable | facts, copy)) return false;
    char* buffer = copy->native;
    size_t unit = UnitSize(text);
    std::memcpy(buffer, static_cast<const char*>(text->chars) + start * unit, count * unit);
    // The terminator is one unit wide, so it is one zero byte for native text and two for UTF-16.
    std::memset(buffer + count * unit, 0, unit);
    copy->length = count;
    copy->capacity = capacity;
    r_copy = copy;
    return true;
}

bool XoStringMutableCopySubstringAndRelease(XoStringRef string, XoRange range, XoStringRef& r_copy) {
    if (!XoStringMutableCopySubstring(string, range, r_copy)) return false;
    XoValueRelease(string);
    return true;
}

bool XoStringCopyReversed(XoStringRef string, XoStringRef& r_copy) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t length = text->length;
    // Nothing can change place in fewer than two units, so an ordinary copy will do.
    if (length < 2) return XoStringCopy(string, r_copy);
    bool unicode = XoStringRecordIsUnicode(text);
    if (!unicode) {
        XoStringRecord* record = nullptr;
        if (!NewText(length, false, kNativeFacts, record)) return false;
        char* out = record->native;
        std::reverse_copy(text->native, text->native + length, out);
        out[length] = 0;
        r_copy = record;
        return true;
    }
    // The trivial bit means nothing until the facts are known, so they are settled before it is
    // read.
    XoStringRecordEnsureFacts(text);
    bool trivial = (text->flags & kXoStringFlagTrivial) != 0;
    XoStringRecord* record = nullptr;
    if (!NewText(length, true, trivial ? kNativeFacts : 0, record)) return false;
    XoUnichar* out = record->units;
    if (trivial) {
        std::reverse_copy(text->units, text->units + length, out);
    } else {
        // Cluster by cluster: each keeps its own order at the mirrored place.
        for (uint32_t start = 0; start < length;) {
            uint32_t end = XoUnitsNextClusterEnd(text->units, length, start);
            // With "e", U+0301, "x" the first cluster ends at 2 and is copied to index 1, then "x"
            // ends at 3 and goes to index 0. The accent stays behind its letter, where a
            // unit-by-unit reversal would move it to the "x".
            std::copy(text->units + start, text->units + end, out + (length - end));
            start = end;
        }
    }
    out[length] = 0;
    r_copy = record;
    return true;
}

// The source keeps its UTF-16 text and gains no rendering here, unlike with XoStringNativize.
// Characters without a native form become "?" in the copy.
bool XoStringNativeCopy(XoStringRef string, XoStringRef& r_copy) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    if (!XoStringRecordIsUnicode(text)) return XoStringCopy(string, r_copy);
    char* chars = nullptr;
    uint32_t length = 0;
    bool lossless = false;
    if (text->rendering != nullptr) {
        void* copy = nullptr;
        // The cached rendering belongs to the source, so the new string needs one of its own.
        if (!XoMemoryAllocateCopy(text->rendering, size_t(text->rendering_length) + 1, copy)) return false;
        chars = static_cast<char*>(copy);
        length = text->rendering_length;
    } else if (!RenderUnits(text->units, text->length, chars, length, lossless)) {
        return false;
    }
    if (length == 0) {
        XoMemoryDeallocate(chars);
        return XoStringCreateEmpty(r_copy);
    }
    return XoStringRecordCreateAdopting(chars, length, false,
                                        kXoStringFlagsNativeFacts | kXoStringFlagFactsKnown, r_copy);
}

bool XoStringUnicodeCopy(XoStringRef string, XoStringRef& r_copy) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    // Empty text is returned as it stands, so the result can still be a native string.
    if (XoStringRecordIsUnicode(text) || text->length == 0) return XoStringCopy(string, r_copy);
    XoStringRecord* record = nullptr;
    if (!NewText(text->length, true, kNativeFacts, record)) return false;
    XoUnichar* out = record->units;
    const uint8_t* native = reinterpret_cast<const uint8_t*>(text->native);
    for (uint32_t i = 0; i <= text->length; ++i)
        out[i] = XoNativeToUnit(native[i]);
    r_copy = record;
    return true;
}

// --- queries ---------------------------------------------------------------------------------

uint32_t XoStringGetLength(XoStringRef string) {
    return XoStringRecordResolve(string)->length;
}

// Null counts as empty here, whereas XoStringGetLength needs a string.
bool XoStringIsEmpty(XoStringRef string) {
    return string == nullptr || XoStringRecordResolve(string)->length == 0;
}

// An indirect string is mutable itself, whatever its target is.
bool XoStringIsMutable(XoStringRef string) {
    return (string->flags & kXoStringFlagMutable) != 0;
}

bool XoStringIsNative(XoStringRef string) {
    return !XoStringRecordIsUnicode(XoStringRecordResolve(string));
}

bool XoStringCanBeNative(XoStringRef string) {
    return CanBeNative(XoStringRecordResolve(string));
}

// Native text passes whatever its other bits say; only UTF-16 text without the basic bit fails the
// masked comparison. The facts have to be settled before the bit is read.
bool XoStringIsBasic(XoStringRef string) {
    XoStringRecord* text = XoStringRecordResolve(string);
    XoStringRecordEnsureFacts(text);
    return (text->flags & (kXoStringFlagUnicode | kXoStringFlagBasic)) != kXoStringFlagUnicode;
}

bool XoStringIsTrivial(XoStringRef string) {
    XoStringRecord* text = XoStringRecordResolve(string);
    XoStringRecordEnsureFacts(text);
    return (text->flags & (kXoStringFlagUnicode | kXoStringFlagTrivial)) != kXoStringFlagUnicode;
}

// Accepts the plain spelling of an integer only: "0", "-0" and "-12" pass, while "", "-", "+5" and
// "007" do not. There is no limit on the number of digits, so a pass does not mean that the value
// fits an integer type.
bool XoStringIsInteger(XoStringRef string) {
    uint32_t length = XoStringGetLength(string);
    uint32_t i = 0;
    if (length > 0 && XoStringGetCharAtIndex(string, 0) == '-') i = 1;
    if (i == length) return false;
    if (XoStringGetCharAtIndex(string, i) == '0') return i + 1 == length;
    for (; i < length; ++i) {
        XoUnichar unit = XoStringGetCharAtIndex(string, i);
        if (unit < '0' || unit > '9') return false;
    }
    return true;
}

// Refuses mutable strings, whose text could change and leave the number behind.
bool XoStringSetNumericValue(XoStringRef string, double value) {
    XoStringRecord* record = XoStringRecordOf(string);
    if ((record->flags & kXoStringFlagMutable) != 0) return false;
    record->numeric = value;
    record->flags |= kXoStringFlagNumericCached;
    return true;
}

// Looks through an indirect string, so a mutable copy that has not been edited still answers with
// its target's number.
bool XoStringGetNumericValue(XoStringRef string, double& r_value) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    if ((text->flags & kXoStringFlagNumericCached) == 0) return false;
    r_value = text->numeric;
    return true;
}

bool XoStringGetChunkPosition(XoStringRef string, XoStringChunkPosition& r_position) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    if (text->chunk_position == nullptr) return false;
    r_position = *text->chunk_position;
    return true;
}

void XoStringSetChunkPosition(XoStringRef string, const XoStringChunkPosition& position) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (text->chunk_position == nullptr) {
        void* block = nullptr;
        // The position only saves work later, so when memory runs out it is not kept and no error
        // is raised.
        if (!XoErrorAllocateQuietly([&] { return XoMemoryAllocate(sizeof(XoStringChunkPosition), block); }))
            return;
        text->chunk_position = static_cast<XoStringChunkPosition*>(block);
        // Marks the new block as holding no delimiter, so the release below does not act on
        // uninitialised memory.
        text->chunk_position->delimiter = nullptr;
    }
    // The new delimiter is retained before the old one is released. If both are the same string,
    // the other order could free it in between.
    if (position.delimiter != nullptr) XoValueRetain(position.delimiter);
    if (text->chunk_position->delimiter != nullptr) XoValueRelease(text->chunk_position->delimiter);
    *text->chunk_position = position;
}

// --- character access ------------------------------------------------------------------------

XoUnichar XoStringGetCharAtIndex(XoStringRef string, uint32_t index) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    // Past the end the answer is 0, the same as for a real NUL character; callers that must tell
    // them apart compare the index with the length.
    if (index >= text->length) return 0;
    if (XoStringRecordIsUnicode(text)) return text->units[index];
    return XoNativeToUnit(uint8_t(text->native[index]));
}

XoCodepoint XoStringGetCodepointAtIndex(XoStringRef string, uint32_t index) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    if (index >= text->length) return 0;
    if (!XoStringRecordIsUnicode(text)) return XoNativeToUnit(uint8_t(text->native[index]));
    uint32_t units = 0;
    return XoUnitsCodepointAt(text->units, text->length, index, units);
}

char XoStringGetNativeCharAtIndex(XoStringRef string, uint32_t index) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    if (index >= text->length) return 0;
    if (!XoStringRecordIsUnicode(text)) return text->native[index];
    uint8_t native = 0;
    return XoUnitToNative(text->units[index], native) ? char(native) : '?';
}

namespace {

// Native bytes as UTF-16 units. Only 0x80-0x9F differ from their units, so sixteen bytes below
// 0x80 (script text, mostly) widen as they are; the rest go through the table.
void WidenNative(const uint8_t* native, uint32_t count, XoUnichar* r_units) {
    uint32_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(native + i));
        // The mask collects the top bit of each of the 16 bytes, so a single byte from 0x80 up
        // sends the whole block through the table.
        if (_mm_movemask_epi8(bytes) != 0) {
            for (uint32_t j = i; j < i + 16; j++)
                r_units[j] = XoNativeToUnit(native[j]);
            continue;
        }
        // Interleaving with zero puts a zero byte after each character, which on this
        // little-endian platform makes 0x41 the unit 0x0041. The low eight bytes are written here
        // and the high eight next.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r_units + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r_units + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    // Finishes what the blocks of 16 left, the last 3 of 35 bytes for instance, or does everything
    // where SSE2 is not available.
    for (; i < count; i++)
        r_units[i] = XoNativeToUnit(native[i]);
}

} // namespace

// Writes no terminator. The buffer needs room for the range after clamping to the text, and the
// returned count says how many units were written.
uint32_t XoStringGetChars(XoStringRef string, XoRange range, XoUnichar* buffer) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    if (XoStringRecordIsUnicode(text)) {
        std::copy(text->units + start, text->units + end, buffer);
    } else {
        WidenNative(reinterpret_cast<const uint8_t*>(text->native) + start, end - start, buffer);
    }
    return end - start;
}

uint32_t XoStringGetNativeChars(XoStringRef string, XoRange range, char* buffer) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    if (!XoStringRecordIsUnicode(text)) {
        std::copy(text->native + start, text->native + end, buffer);
    } else {
        // Each unit gives one byte, so the count matches the range. RenderUnits works by cluster
        // instead and can give fewer bytes for the same text.
        std::transform(text->units + start, text->units + end, buffer, [](XoUnichar unit) {
            uint8_t native = 0;
            return XoUnitToNative(unit, native) ? char(native) : '?';
        });
    }
    return end - start;
}

// Changes the string's representation for good: it becomes direct and UTF-16, and a remembered
// number is dropped. The pointer is borrowed from the record and ends with its buffer. Null means
// that memory ran out.
const XoUnichar* XoStringGetCharPtr(XoStringRef string) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordMakeDirect(record) || !XoStringRecordWiden(record)) return nullptr;
    return record->units;
}

const char* XoStringGetNativeCharPtr(XoStringRef string) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordMakeDirect(record)) return nullptr;
    // Null for UTF-16 text is an ordinary answer and not an error;
    // XoStringGetNativeCharPtrAndLength converts where this does not.
    return XoStringRecordIsUnicode(record) ? nullptr : record->native;
}

// Leaves the string untouched, so the characters may be those of its target. For UTF-16 text it
// returns null and r_length is not written.
const char* XoStringPeekNativeChars(XoStringRef string, uint32_t& r_length) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    if (XoStringRecordIsUnicode(text)) return nullptr;
    r_length = text->length;
    return text->native;
}

int32_t XoStringOneAsciiCharacter(XoStringRef string) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    // A string that remembers a number is more than its one character, since the text may be a
    // rounded form of the value, so it does not qualify.
    if (text->length != 1 || XoStringRecordIsUnicode(text) || (text->flags & kXoStringFlagNumericCached) != 0)
        return -1;
    auto c = static_cast<uint8_t>(text->native[0]);
    return c < 0x80 ? c : -1;
}

const char* XoStringGetNativeCharPtrAndLength(XoStringRef string, uint32_t& r_length) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordMakeDirect(record) || !NativizeRecord(record)) return nullptr;
    // Still UTF-16 after NativizeRecord means that the conversion would lose something, so the
    // rendering and its own length are returned. That length can differ from XoStringGetLength.
    if (!XoStringRecordIsUnicode(record)) {
        r_length = record->length;
        return record->native;
    }
    r_length = record->rendering_length;
    return record->rendering;
}

const char* XoStringGetCString(XoStringRef string) {
    if (string == nullptr) return nullptr;
    uint32_t length = 0;
    return XoStringGetNativeCharPtrAndLength(string, length);
}

// Works on the resolved record, so for an indirect string it is the shared target that changes
// form, for all its holders. Their text stays the same.
bool XoStringNativize(XoStringRef string) {
    return NativizeRecord(XoStringRecordResolve(string));
}

// --- surrogates ------------------------------------------------------------------------------

XoCodepoint XoStringSurrogatesToCodepoint(XoUnichar high, XoUnichar low) {
    // Adding 0x40 before the shift contributes the 0x10000 at which paired codepoints begin. For
    // 0xD83D and 0xDE00: 0x3D + 0x40 is 0x7D, shifted it is 0x1F400, and the low bits 0x200 make
    // it 0x1F600.
    return ((XoCodepoint(high & 0x3FF) + 0x40) << 10) | (low & 0x3FF);
}

// The caller provides room for two units, as any codepoint from 0x10000 up needs a pair.
uint32_t XoStringCodepointToSurrogates(XoCodepoint codepoint, XoUnichar* r_units) {
    if (codepoint < 0x10000) {
        r_units[0] = XoUnichar(codepoint);
        return 1;
    }
    // 0xD7C0 is 0xD800 less the 0x40 that the shifted 0x10000 brings in: 0x1F600 shifted is 0x7D,
    // and the sum is 0xD83D.
    r_units[0] = XoUnichar((codepoint >> 10) + 0xD7C0);
    r_units[1] = XoUnichar(0xDC00 | (codepoint & 0x3FF));
    return 2;
}

bool XoStringIsValidSurrogatePair(XoStringRef string, uint32_t index) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    return XoStringRecordIsUnicode(text) && index + 1 < text->length &&
           XoIsHighSurrogate(text->units[index]) && XoIsLowSurrogate(text->units[index + 1]);
}

// --- the strings unit ------------------------------------------------------------------------

bool XoStringsInitialize() {
    // The kind's operations are in place before the first string is made.
    XoValueRegisterKind(kXoValueTypeCodeString, &kStringOperations);
    // The empty string is first in the table, so every later request for empty text finds it.
    for (const StringConstant& constant : kStringConstants)
        if (!XoStringCreateWithNativeChars(constant.text, constant.length, *constant.slot)) return false;
    for (int c = 0; c < 256; ++c) {
        char native = char(c);
        // These are separate from the named constants, so the shared "," and kXoCommaString are
        // two strings with the same text.
        if (!XoStringCreateWithNativeChars(&native, 1, sharedNativeChars[c])) return false;
    }
    return true;
}

void XoStringsFinalize() {
    for (XoStringRef& shared : sharedNativeChars) {
        XoValueRelease(shared);
        // A null slot sends XoStringCopySubstring back to making its own strings, so it does not
        // hand out a released one.
        shared = nullptr;
    }
    for (auto it = std::rbegin(kStringConstants); it != std::rend(kStringConstants); ++it) {
        XoValueRelease(*it->slot);
        *it->slot = nullptr;
    }
}
