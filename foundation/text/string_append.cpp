// Growth of mutable strings and appending: native storage widens to UTF-16 the first time a
// unit without a native form arrives.
#include "foundation/text/string.h"
#include "foundation/text/string_record.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <cstring>

namespace {

size_t UnitSize(const XoStringRecord* record) {
    return XoStringRecordIsUnicode(record) ? sizeof(XoUnichar) : 1;
}

// Whether count more units fit under the length limit; raises out of memory when not.
bool CheckGrowth(const XoStringRecord* record, uint32_t count) {
    if (count >= 0x7FFFFFFFu || uint64_t(record->length) + count > kXoStringMaxLength)
        return XoErrorThrowOutOfMemory();
    return true;
}

// Whether a pointer lies inside the record's own buffer (a string appended to itself).
bool PointsIntoBuffer(const XoStringRecord* record, const void* pointer) {
    if (record->chars == nullptr) return false;
    uintptr_t begin = reinterpret_cast<uintptr_t>(record->chars);
    uintptr_t end = begin + (size_t(std::max(record->capacity, record->length)) + 1) * UnitSize(record);
    uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    return p >= begin && p < end;
}

bool AllUnitsNative(const XoUnichar* units, uint32_t count) {
    uint8_t native = 0;
    return std::all_of(units, units + count,
                       [&native](XoUnichar unit) { return XoUnitToNative(unit, native); });
}

// The common case of appending: native characters from outside its buffer onto a direct
// mutable native string with room for them and nothing remembered about its text but its
// facts. False, with nothing changed, when the general path must do it.
bool AppendNativeInPlace(XoStringRecord* record, const char* chars, uint32_t count) {
    constexpr uint32_t kDirectNative = kXoStringFlagMutable | kXoStringFlagIndirect | kXoStringFlagUnicode;
    if ((record->flags & kDirectNative) != kXoStringFlagMutable || record->chunk_position != nullptr ||
        record->rendering != nullptr || record->capacity < record->length ||
        count > record->capacity - record->length || PointsIntoBuffer(record, chars))
        return false;
    std::memcpy(record->native + record->length, chars, count);
    record->length += count;
    record->native[record->length] = 0;
    record->flags =
        (record->flags & ~(kXoStringFlagFactsKnown | kXoStringFlagNumericCached)) | kXoStringFlagsNativeFacts;
    return true;
}

// Appends units or characters that may lie inside the string's own buffer: those are copied
// out first, since growing moves the buffer.
template <typename Unit, bool (*Insert)(XoStringRecord*, uint32_t, const Unit*, uint32_t)>
bool AppendUnits(XoStringRef string, const Unit* units, uint32_t count) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    if (count == 0) return true;
    if (!CheckGrowth(record, count)) return false;
    if (!PointsIntoBuffer(record, units)) return Insert(record, record->length, units, count);
    void* copy = nullptr;
    if (!XoMemoryAllocateCopy(units, size_t(count) * sizeof(Unit), copy)) return false;
    bool inserted = Insert(record, record->length, static_cast<const Unit*>(copy), count);
    XoMemoryDeallocate(copy);
    return inserted;
}

} // namespace

bool XoStringRecordOpenGap(XoStringRecord* record, uint32_t index, uint32_t count) {
    if (count == 0) return true;
    if (!CheckGrowth(record, count)) return false;
    size_t unit = UnitSize(record);
    uint32_t needed = record->length + count;
    if (record->capacity < needed) {
        // Grow by half again (so that appending n units costs O(n) in all), in whole steps of
        // 64 units; capacity is what the buffer holds less the terminator.
        uint64_t wanted = std::max<uint64_t>(needed, uint64_t(record->capacity) + record->capacity / 2);
        uint32_t capacity = uint32_t(std::min<uint64_t>(wanted | 63u, kXoStringMaxLength));
        if (!XoStringRecordResizeText(record, (size_t(capacity) + 1) * unit,
                                      (size_t(record->length) + 1) * unit))
            return false;
        record->capacity = capacity;
    }
    char* base = static_cast<char*>(record->chars);
    std::memmove(base + (size_t(index) + count) * unit, base + size_t(index) * unit,
                 (size_t(record->length - index) + 1) * unit);
    record->length = needed;
    return true;
}

bool XoStringRecordInsertUnits(XoStringRecord* record, uint32_t index, const XoUnichar* units,
                               uint32_t count) {
    if (count == 0) return true;
    if (!CheckGrowth(record, count)) return false;
    bool all_native = AllUnitsNative(units, count);
    if (!XoStringRecordIsUnicode(record)) {
        if (all_native) {
            if (!XoStringRecordOpenGap(record, index, count)) return false;
            uint8_t native = 0;
            for (uint32_t i = 0; i < count; ++i) {
                XoUnitToNative(units[i], native);
                record->native[index + i] = char(native);
            }
            XoStringRecordDidChange(record);
            return true;
        }
        if (!XoStringRecordWiden(record)) return false;
    }
    bool could_be_native = (record->flags & kXoStringFlagCanBeNative) != 0;
    if (!XoStringRecordOpenGap(record, index, count)) return false;
    std::memcpy(record->units + index, units, size_t(count) * sizeof(XoUnichar));
    record->flags &= ~kXoStringFlagsNativeFacts;
    if (could_be_native && all_native) record->flags |= kXoStringFlagsNativeFacts;
    XoStringRecordDidChange(record);
    return true;
}

bool XoStringRecordInsertNative(XoStringRecord* record, uint32_t index, const char* chars, uint32_t count) {
    if (count == 0) return true;
    if (!XoStringRecordOpenGap(record, index, count)) return false;
    if (!XoStringRecordIsUnicode(record)) {
        std::memcpy(record->native + index, chars, count);
    } else {
        const uint8_t* native = reinterpret_cast<const uint8_t*>(chars);
        std::transform(native, native + count, record->units + index, XoNativeToUnit);
    }
    XoStringRecordDidChange(record);
    return true;
}

bool XoStringAppend(XoStringRef string, XoStringRef suffix) {
    return XoStringAppendSubstring(string, suffix, XoRangeMake(0, kXoRangeToEnd));
}

bool XoStringAppendSubstring(XoStringRef string, XoStringRef suffix, XoRange range) {
    XoStringRecord* record = XoStringRecordOf(string);
    const XoStringRecord* text = XoStringRecordResolve(suffix);
    if (!XoStringRecordIsUnicode(text) && text != record) {
        uint32_t start, end;
        XoRangeClamp(range, text->length, start, end);
        if (AppendNativeInPlace(record, text->native + start, end - start)) return true;
    }
    if (!XoStringRecordPrepareChange(record)) return false;
    // Resolved only now: making the string direct may have taken over the suffix's target.
    const XoStringRecord* source = XoStringRecordResolve(suffix);
    uint32_t start, end;
    XoRangeClamp(range, source->length, start, end);
    uint32_t count = end - start;
    if (count == 0) return true;
    if (source == record) {
        // Appending to itself: the units keep their offsets when the buffer moves.
        uint32_t length = record->length;
        if (!XoStringRecordOpenGap(record, length, count)) return false;
        size_t unit = UnitSize(record);
        char* base = static_cast<char*>(record->chars);
        std::memcpy(base + size_t(length) * unit, base + size_t(start) * unit, size_t(count) * unit);
        XoStringRecordDidChange(record);
        return true;
    }
    if (XoStringRecordIsUnicode(source))
        return XoStringRecordInsertUnits(record, record->length, source->units + start, count);
    return XoStringRecordInsertNative(record, record->length, source->native + start, count);
}

bool XoStringAppendChars(XoStringRef string, const XoUnichar* units, uint32_t count) {
    return AppendUnits<XoUnichar, XoStringRecordInsertUnits>(string, units, count);
}

bool XoStringAppendNativeChars(XoStringRef string, const char* chars, uint32_t count) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (count != 0 && AppendNativeInPlace(record, chars, count)) return true;
    return AppendUnits<char, XoStringRecordInsertNative>(string, chars, count);
}

bool XoStringAppendChar(XoStringRef string, XoUnichar unit) {
    return XoStringAppendChars(string, &unit, 1);
}

bool XoStringAppendNativeChar(XoStringRef string, char native) {
    return XoStringAppendNativeChars(string, &native, 1);
}
