// Engine value utilities and the engine's type conversions.
#include "foundation/values/value_utilities.h"

#include "foundation/text/number_format.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/list.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace {

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool IsBlank(char c) {
    // The range runs from tab (9) to carriage return (13) and so covers the five control
    // characters in one test.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The string's native text, lent by the string; null when memory runs out (error pending).
const char* NativeText(XoStringRef string, uint32_t& r_length) {
    return XoStringGetNativeCharPtrAndLength(string, r_length);
}

// Whether every unit of the text has a native form. Reads the units rather than the string's
// cached facts, which UTF-16 text may not have computed yet.
bool HasNativeForm(XoStringRef string) {
    if (XoStringIsNative(string)) return true;
    // Only receives the converted character, which is not used; what counts is whether the
    // conversion succeeds. Empty text passes.
    uint8_t native = 0;
    for (uint32_t i = 0, length = XoStringGetLength(string); i < length; ++i)
        if (!XoUnicharToNativeChar(XoStringGetCharAtIndex(string, i), native)) return false;
    return true;
}

// The C library's conversions in the "C" locale, whatever the process locale.
locale_t CLocale() {
    // Made once, on the first call, and kept. It is zero if newlocale fails, which
    // XoStringParseRealStrict checks.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// --- string forms ------------------------------------------------------------------------------

bool RetainString(XoStringRef string, XoStringRef& r_string) {
    // Adds a reference, so that a shared or borrowed string can be handed out under the same
    // ownership rule as a newly created one.
    r_string = XoValueRetainAs(string);
    return true;
}

bool EmptyForm(XoValueRef, XoStringRef& r_string) {
    return RetainString(kXoEmptyString, r_string);
}

bool BooleanForm(XoValueRef value, XoStringRef& r_string) {
    return RetainString(value == kXoTrue ? kXoTrueString : kXoFalseString, r_string);
}

bool NumberForm(XoValueRef value, XoStringRef& r_string) {
    return XoRealFormat(XoNumberFetchAsReal(static_cast<XoNumberRef>(value)), kXoNumberFormatDefaultLength,
                        kXoNumberFormatDefaultMaximum, kXoNumberFormatDefaultMinimum, r_string);
}

bool NameForm(XoValueRef value, XoStringRef& r_string) {
    return RetainString(XoNameGetString(static_cast<XoNameRef>(value)), r_string);
}

bool StringForm(XoValueRef value, XoStringRef& r_string) {
    return XoStringCopy(static_cast<XoStringRef>(value), r_string);
}

// Takes the bytes one for one as native characters, with no decoding.
bool DataForm(XoValueRef value, XoStringRef& r_string) {
    XoDataRef data = static_cast<XoDataRef>(value);
    return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(XoDataGetBytePtr(data)),
                                         XoDataGetLength(data), r_string);
}

using StringFormFunction = bool (*)(XoValueRef value, XoStringRef& r_string);

// By type code; the kinds after arrays have no string form.
constexpr StringFormFunction kStringForms[16] = {
    EmptyForm, BooleanForm, NumberForm, NameForm, StringForm, DataForm, EmptyForm,
};

// --- array walks ---------------------------------------------------------------------------------

struct IndexRange {
    // The bounds start crossed so that the first key sets both. An empty array leaves them
    // crossed, and FindSequence then computes -4294967294, which differs from its count of 0: an
    // empty array is no sequence.
    int32_t smallest = std::numeric_limits<int32_t>::max();
    int32_t largest = std::numeric_limits<int32_t>::min();
};

bool WidenIndexRange(void* context, XoArrayRef, XoNameRef key, XoValueRef) {
    IndexRange& range = *static_cast<IndexRange*>(context);
    int32_t index = 0;
    // Returning false ends the walk and makes XoArrayApply report failure, so a single key that is
    // not an integer rules out a sequence.
    if (!XoNameGetArrayIndex(key, index)) return false;
    range.smallest = std::min(range.smallest, index);
    range.largest = std::max(range.largest, index);
    return true;
}

// The integer keys' run, when every key is an integer key and they are consecutive.
bool FindSequence(XoArrayRef array, int32_t& r_start) {
    IndexRange range;
    if (!XoArrayApply(array, WidenIndexRange, &range)) return false;
    // Comparing the span with the count is enough because no two keys can give the same index:
    // XoNameGetArrayIndex refuses other spellings such as "01". Keys 3, 4, 5 give 5 - 3 + 1 = 3
    // for three entries; keys 1, 2, 4 give 4 and fail. The sum is done in 64 bits because the
    // extremes of int32_t would overflow it.
    if (int64_t(range.largest) - range.smallest + 1 != int64_t(XoArrayGetCount(array))) return false;
    r_start = range.smallest;
    return true;
}

bool AppendValue(void* context, XoArrayRef, XoNameRef, XoValueRef value) {
    return XoListAppend(static_cast<XoListRef>(context), value);
}

// Context for AddEntrySize: the running total, and whether entries other than arrays are left out
// of it.
struct SizeSum {
    uint32_t total = 0;
    bool nested_only = false;
};

bool AddEntrySize(void* context, XoArrayRef, XoNameRef key, XoValueRef value) {
    SizeSum& sum = *static_cast<SizeSum*>(context);
    // The filter applies to this level only. XoArrayMeasureEntrySize sums a nested array with
    // nested_only false, so everything inside it counts.
    if (!sum.nested_only || XoValueGetTypeCode(value) == kXoValueTypeCodeArray)
        sum.total += XoArrayMeasureEntrySize(key, value);
    return true;
}

uint32_t SumEntrySizes(XoArrayRef array, bool nested_only) {
    SizeSum sum;
    sum.nested_only = nested_only;
    // The result can be ignored, as AddEntrySize returns true for every entry.
    XoArrayApply(array, AddEntrySize, &sum);
    return sum.total;
}

// Phrased in the negative so that the walk stops at the first nested array; XoArrayHasNestedArrays
// inverts the outcome.
bool IsNotArray(void*, XoArrayRef, XoNameRef, XoValueRef value) {
    return XoValueGetTypeCode(value) != kXoValueTypeCodeArray;
}

// --- conversions ---------------------------------------------------------------------------------

bool ConvertCharsToReal(const char* chars, uint32_t count, bool convert_octals, double& r_value) {
    double value = 0;
    // XoParseReal updates the local count to what it left unread, so anything but 0 means trailing
    // text and the whole conversion fails. r_value is written only past this point.
    if (!XoParseReal(chars, count, kXoParseNoDelimiter, convert_octals, value) || count != 0) return false;
    r_value = value;
    return true;
}

// The reading of every one-character text, made once: a text walked a character at a time asks
// again and again, and most characters are no number.
struct OneCharacterReadings {
    // The first index is convert_octals as 0 or 1, the second the character as an unsigned byte.
    bool numeric[2][256];
    double value[2][256];
};

const OneCharacterReadings& OneCharacterReadingTable() {
    // Filled on the first call by running all 512 combinations through ConvertCharsToReal, so the
    // table agrees with the direct path. Where a character is no number, the value stays 0 and
    // numeric is false.
    static const OneCharacterReadings table = [] {
        OneCharacterReadings readings{};
        for (int octals = 0; octals < 2; ++octals)
            for (int c = 0; c < 256; ++c) {
                char native = char(c);
                readings.numeric[octals][c] =
                    ConvertCharsToReal(&native, 1, octals != 0, readings.value[octals][c]);
            }
        return readings;
    }();
    return table;
}

bool ConvertNativeToReal(const char* chars, uint32_t count, bool convert_octals, double& r_value) {
    if (count != 1) return ConvertCharsToReal(chars, count, convert_octals, r_value);
    const OneCharacterReadings& table = OneCharacterReadingTable();
    // Char may be signed, and a byte such as 0xE9 would then be a negative index; the cast makes
    // it 233.
    uint8_t c = static_cast<uint8_t>(chars[0]);
    if (!table.numeric[convert_octals][c]) return false;
    r_value = table.value[convert_octals][c];
    return true;
}

} // namespace

// --- kinds and string forms ----------------------------------------------------------------------

bool XoValueIsEmpty(XoValueRef value) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        return true;
    case kXoValueTypeCodeName:
        // Names are unique, so comparing the address with the empty name is enough.
        return value == kXoEmptyName;
    case kXoValueTypeCodeString:
        return XoStringIsEmpty(static_cast<XoStringRef>(value));
    case kXoValueTypeCodeData:
        return XoDataIsEmpty(static_cast<XoDataRef>(value));
    case kXoValueTypeCodeArray:
        return XoArrayIsEmpty(static_cast<XoArrayRef>(value));
    case kXoValueTypeCodeList:
        return XoListIsEmpty(static_cast<XoListRef>(value));
    default:
        // Kinds not listed above, such as numbers, booleans and sets, are never empty here,
        // whatever they hold.
        return false;
    }
}

bool XoValueIsArray(XoValueRef value) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeArray;
}

bool XoValueConvertToString(XoValueRef value, XoStringRef& r_string) {
    StringFormFunction form = kStringForms[XoValueGetTypeCode(value)];
    // The string form table names only the first seven kinds; the other entries are null and end
    // up here.
    if (form == nullptr) return XoErrorThrowGeneric(XoSTR("a value of this kind has no string form"));
    return form(value, r_string);
}

// --- strings -------------------------------------------------------------------------------------

bool XoStringCreateWithCountedChars(std::string_view chars, XoStringRef& r_string) {
    // Checked before the cast, which would otherwise turn a length of 4294967296 into 0.
    if (chars.size() > std::numeric_limits<uint32_t>::max()) return XoErrorThrowOutOfMemory();
    return XoStringCreateWithNativeChars(chars.data(), uint32_t(chars.size()), r_string);
}

bool XoStringIsEqualToCountedChars(XoStringRef string, std::string_view chars, XoStringOptions options) {
    // A string's length is a 32-bit number, so longer text cannot match and this is a plain "no",
    // not an error.
    if (chars.size() > std::numeric_limits<uint32_t>::max()) return false;
    return XoStringIsEqualToNativeChars(string, chars.data(), uint32_t(chars.size()), options);
}

// Accepts leading blanks, one optional sign and then digits up to the very end. " +12" gives 12,
// while "12 ", "1.5", "-" and empty text fail. Too large a number does not fail but is clamped.
bool XoStringParseIntegerStrict(XoStringRef string, int32_t& r_value) {
    if (!HasNativeForm(string)) return false;
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    if (text == nullptr) return false;
    const char* end = text + length;
    while (text < end && IsBlank(*text))
        ++text;
    bool negative = false;
    if (text < end && (*text == '-' || *text == '+')) negative = *text++ == '-';
    uint64_t magnitude = 0;
    // Reading into an unsigned type makes from_chars refuse a second sign, so "--5" fails. On
    // overflow it still moves stop past all the digits but leaves magnitude unchanged, which is
    // why the end test works for huge numbers and magnitude has to be set by hand afterwards.
    auto [stop, error] = std::from_chars(text, end, magnitude);
    if (stop == text || stop != end) return false;
    // Beyond the range: the nearest limit.
    if (error == std::errc::result_out_of_range) magnitude = std::numeric_limits<uint64_t>::max();
    // The negative side reaches one further, to 2147483648. "-3000000000" is cut to that and
    // becomes -2147483648; "3000000000" becomes 2147483647. The 64-bit clamped value leaves room
    // for the negation.
    uint64_t limit = negative ? uint64_t(1) << 31 : uint64_t(std::numeric_limits<int32_t>::max());
    int64_t clamped = int64_t(std::min(magnitude, limit));
    r_value = int32_t(negative ? -clamped : clamped);
    return true;
}

bool XoStringParseRealStrict(XoStringRef string, double& r_value) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    locale_t c_locale = CLocale();
    if (text == nullptr || c_locale == locale_t(0)) return false;
    char* end = nullptr;
    // strtod_l skips leading white space itself and stops at the first character it cannot use, so
    // " 1.5" converts and "1.5 " fails the end test. It takes no length and relies on a
    // terminating zero after the text.
    double value = strtod_l(text, &end, c_locale);
    // A zero byte inside the text ends the conversion early, and fails it.
    if (end == text || end != text + length) return false;
    r_value = value;
    return true;
}

// --- data ----------------------------------------------------------------------------------------

std::span<const uint8_t> XoDataGetSpan(XoDataRef data) {
    // A view, not a copy: it holds no reference, so the data must stay alive and unchanged while
    // the span is in use.
    return {XoDataGetBytePtr(data), XoDataGetLength(data)};
}

// --- arrays --------------------------------------------------------------------------------------

bool XoNameGetArrayIndex(XoNameRef name, int32_t& r_index) {
    // "-2147483648" is the longest integer key.
    constexpr uint32_t kLongestKey = 11;
    // Only the canonical spelling of an int32_t counts as an index: "7" and "-7" do; "07", "+7",
    // "7.0" and "-0" do not. This gives each index exactly one key.
    XoStringRef text = XoNameGetString(name);
    uint32_t length = XoStringGetLength(text);
    if (length == 0 || length > kLongestKey) return false;
    bool negative = XoStringGetCharAtIndex(text, 0) == '-';
    uint32_t i = negative ? 1 : 0;
    // A minus sign on its own.
    if (i == length) return false;
    // No leading zero; "0" alone is a key, "-0" is not.
    if (XoStringGetCharAtIndex(text, i) == '0' && (negative || length != 1)) return false;
    // Eleven characters hold at most 99999999999, which fits in 64 bits, so the loop cannot
    // overflow and the range test can wait until the end. "2147483648" is refused there,
    // "-2147483648" is not.
    int64_t value = 0;
    for (; i < length; ++i) {
        XoUnichar unit = XoStringGetCharAtIndex(text, i);
        if (unit < '0' || unit > '9') return false;
        value = value * 10 + (unit - '0');
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return false;
    // Besides returning the index, a successful call hands the number to the key's own string.
    // Names that are no index are left alone.
    XoStringSetNumericValue(text, double(value));
    r_index = int32_t(value);
    return true;
}

bool XoArrayIsSequence(XoArrayRef array) {
    int32_t start = 0;
    // The keys must be exactly 1 to the count, in whatever order they are visited.
    return FindSequence(array, start) && start == 1;
}

bool XoArrayGetSequenceStart(XoArrayRef array, int32_t& r_start) {
    // Accepts a run from any start, such as -1, 0, 1, which yields -1.
    return FindSequence(array, r_start);
}

bool XoArrayCombineValues(XoArrayRef array, char delimiter, XoStringRef& r_string) {
    // Owns the builder through the failure paths: if the walk or the conversion to a string fails,
    // the destructor releases it.
    XoAutoRef<XoList> list;
    if (!XoListCreateMutable(delimiter, list.out())) return false;
    if (!XoArrayApply(array, AppendValue, list.get()) || !XoListCopyAsStringAndRelease(list.get(), r_string))
        return false;
    // The builder's reference went with the text.
    list.take();
    return true;
}

// The key's length plus an amount that depends on the kind of value, recursing into nested arrays.
// Key "ab" with the string "xyz" gives 2 + 3 + 10 = 15; an array holding just that entry, under
// key "k", gives 1 + 15 + 11 = 27.
uint32_t XoArrayMeasureEntrySize(XoNameRef key, XoValueRef value) {
    uint32_t size = XoStringGetLength(XoNameGetString(key));
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeBoolean:
        return size + (value == kXoTrue ? 14 : 15);
    case kXoValueTypeCodeNumber:
        return size + 14;
    case kXoValueTypeCodeName:
        return size + XoStringGetLength(XoNameGetString(static_cast<XoNameRef>(value))) + 10;
    case kXoValueTypeCodeString:
        return size + XoStringGetLength(static_cast<XoStringRef>(value)) + 10;
    case kXoValueTypeCodeData:
        return size + XoDataGetLength(static_cast<XoDataRef>(value)) + 10;
    case kXoValueTypeCodeArray:
        return size + SumEntrySizes(static_cast<XoArrayRef>(value), false) + 11;
    default:
        // Null and the kinds not listed above add a flat 6, whatever their contents.
        return size + 6;
    }
}

uint32_t XoArrayMeasureSavedSize(XoArrayRef array, bool nested_only) {
    uint32_t sum = SumEntrySizes(array, nested_only);
    // Each nested array adds at least 11, so a sum of 0 means there are none, and the closing 5 is
    // left out too. With nested_only false an empty array still measures 5.
    if (nested_only && sum == 0) return 0;
    return sum + 5;
}

bool XoArrayHasNestedArrays(XoArrayRef array) {
    // The walk fails only when IsNotArray meets an array, so failure is the "yes" answer; an empty
    // array gives false.
    return !XoArrayApply(array, IsNotArray, nullptr);
}

// --- list builders -------------------------------------------------------------------------------

bool XoListAppendCString(XoListRef list, const char* text) {
    // A null pointer is treated as empty text, since building a string_view from null is not
    // allowed.
    return XoListAppendCountedChars(list, text != nullptr ? std::string_view(text) : std::string_view());
}

bool XoListAppendCountedChars(XoListRef list, std::string_view chars) {
    if (chars.size() > std::numeric_limits<uint32_t>::max()) return XoErrorThrowOutOfMemory();
    return XoListAppendNativeChars(list, chars.data(), uint32_t(chars.size()));
}

bool XoListAppendInteger(XoListRef list, int32_t value) {
    // The longest value, "-2147483648", takes 11 characters, so to_chars cannot run out of room.
    // It writes no terminating zero; the length comes from the end pointer.
    char text[16];
    char* end = std::to_chars(text, text + sizeof(text), value).ptr;
    return XoListAppendNativeChars(list, text, uint32_t(end - text));
}

bool XoListAppendUnsignedInteger(XoListRef list, uint32_t value) {
    // At most 10 digits are needed, as in "4294967295".
    char text[16];
    char* end = std::to_chars(text, text + sizeof(text), value).ptr;
    return XoListAppendNativeChars(list, text, uint32_t(end - text));
}

// --- type conversions ----------------------------------------------------------------------------

bool XoTypeConvertStringToLongInteger(XoStringRef string, int32_t& r_value) {
    // Text containing a character with no native form cannot be a number, so it is refused before
    // its native text is requested.
    if (!HasNativeForm(string)) return false;
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    return text != nullptr && XoSpanToInteger(text, length, r_value);
}

bool XoTypeConvertStringToReal(XoStringRef string, double& r_value, bool convert_octals) {
    if (!HasNativeForm(string)) return false;
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    // Goes through the one-character table, unlike data below, which is parsed directly on every
    // call.
    return text != nullptr && ConvertNativeToReal(text, length, convert_octals, r_value);
}

bool XoTypeConvertDataToReal(XoDataRef data, double& r_value, bool convert_octals) {
    // Data is already bytes, so the native form check that strings need does not apply.
    return ConvertCharsToReal(reinterpret_cast<const char*>(XoDataGetBytePtr(data)), XoDataGetLength(data),
                              convert_octals, r_value);
}

// Only the two words convert. Other text, including empty text and digits such as "1", returns
// false and leaves r_value as it was.
bool XoTypeConvertStringToBool(XoStringRef string, bool& r_value) {
    if (XoStringIsEqualToCString(string, "true", kXoStringOptionsNormalizedCaseless)) {
        r_value = true;
        return true;
    }
    if (XoStringIsEqualToCString(string, "false", kXoStringOptionsNormalizedCaseless)) {
        r_value = false;
        return true;
    }
    return false;
}
