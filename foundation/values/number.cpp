// Numbers: the record, creation, the fetch rules, comparison and parsing from text.
#include "foundation/values/number.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

XoNumberRef kXoZero = nullptr;
XoNumberRef kXoOne = nullptr;
XoNumberRef kXoMinusOne = nullptr;

namespace {

constexpr uint32_t kNumberFlagReal = 0x01;

struct NumberRecord : XoNumber {
    union {
        int32_t integer;
        double real;
    };
};

const NumberRecord* RecordOf(XoNumberRef number) {
    return static_cast<const NumberRecord*>(number);
}
bool IsReal(XoNumberRef number) {
    return (number->flags & kNumberFlagReal) != 0;
}

double AsReal(XoNumberRef number) {
    return IsReal(number) ? RecordOf(number)->real : double(RecordOf(number)->integer);
}

// The integers 0 to 255, made once: character codes, counts and indices are mostly small, and
// numbers never change, so each of these is shared instead of made again.
constexpr int32_t kSharedIntegers = 256;
XoNumberRef sharedIntegers[kSharedIntegers] = {};

bool NewNumber(bool real, int32_t integer, double value, XoNumberRef& r_number) {
    if (!real && integer >= 0 && integer < kSharedIntegers && sharedIntegers[integer] != nullptr) {
        r_number = XoValueRetainAs(sharedIntegers[integer]);
        return true;
    }
    NumberRecord* number = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeNumber, number)) return false;
    if (real) {
        number->flags |= kNumberFlagReal;
        number->real = value;
    } else {
        number->integer = integer;
    }
    r_number = number;
    return true;
}

// --- value-layer hooks ---

bool EqualNumbers(XoValueRef a, XoValueRef b) {
    return XoNumberCompareTo(static_cast<XoNumberRef>(a), static_cast<XoNumberRef>(b)) == 0;
}

uint32_t HashNumber(XoValueRef value) {
    XoNumberRef number = static_cast<XoNumberRef>(value);
    return IsReal(number) ? XoHashDouble(RecordOf(number)->real) : XoHashInteger(RecordOf(number)->integer);
}

bool DescribeNumber(XoValueRef value, XoStringRef& r_description) {
    XoNumberRef number = static_cast<XoNumberRef>(value);
    // "%lf" of the largest double takes 316 characters.
    char buffer[400];
    int length = IsReal(number) ? std::snprintf(buffer, sizeof(buffer), "%lf", RecordOf(number)->real)
                                : std::snprintf(buffer, sizeof(buffer), "%d", RecordOf(number)->integer);
    return XoStringCreateWithNativeChars(buffer, uint32_t(length), r_description);
}

const XoValueKindOperations kNumberOperations = {
    .finalize = nullptr,
    .copy = nullptr,
    .equal = EqualNumbers,
    .hash = HashNumber,
    .describe = DescribeNumber,
    .type_info = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// --- parsing ---

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space, then an optional sign; returns where the digits start.
const char* SkipSpaceAndSign(const char* p, const char* last, bool& r_negative) {
    while (p < last && IsSpace(*p))
        ++p;
    r_negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        r_negative = *p == '-';
        ++p;
    }
    return p;
}

// Integer conversion in `base`: white space, an optional sign, at least one digit. Fails
// when there is no digit or the value is outside the signed 32-bit range.
bool ConvertInteger(const char* first, const char* last, int base, const char*& r_end, int32_t& r_value) {
    bool negative = false;
    const char* digits = SkipSpaceAndSign(first, last, negative);
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(digits, last, magnitude, base);
    if (error != std::errc() || magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
    r_value = negative ? int32_t(-int64_t(magnitude)) : int32_t(magnitude);
    r_end = end;
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Floating conversion of decimal text: white space, an optional sign, digits with an
// optional point and exponent. The words for infinity and not-a-number are not numbers
// here, so that text such as "info" never reads as one. Fails when the value is outside
// the double range.
bool ConvertReal(const char* first, const char* last, const char*& r_end, double& r_value) {
    bool negative = false;
    const char* digits = SkipSpaceAndSign(first, last, negative);
    bool starts_decimal =
        digits < last && (IsDigit(*digits) || (*digits == '.' && digits + 1 < last && IsDigit(digits[1])));
    if (!starts_decimal) return false;
    double value = 0;
    auto [end, error] = std::from_chars(digits, last, value, std::chars_format::general);
    if (error != std::errc()) return false;
    r_value = negative ? -value : value;
    r_end = end;
    return true;
}

struct Parsed {
    bool real;
    int32_t integer;
    double value;
    uint32_t used;
};

// Parses native text. Whole mode must use every character; partial mode takes the longest
// number at the start (an integer unless the real reading is longer).
bool ParseNativeChars(const char* chars, uint32_t length, bool partial, bool integer_only, Parsed& r_parsed) {
    const char* last = chars + length;
    int base = 10;
    const char* start = chars;
    if (!integer_only && length > 2 && chars[0] == '0' && (chars[1] == 'x' || chars[1] == 'X')) {
        base = 16;
        start = chars + 2;
    }
    const char* integer_end = nullptr;
    int32_t integer = 0;
    bool have_integer =
        ConvertInteger(start, last, base, integer_end, integer) && (partial || integer_end == last);
    uint32_t integer_used = have_integer ? uint32_t(integer_end - chars) : 0;
    if (integer_only || base == 16 || (have_integer && !partial)) {
        if (!have_integer) return false;
        r_parsed = Parsed{false, integer, 0, integer_used};
        return true;
    }
    const char* real_end = nullptr;
    double value = 0;
    bool have_real = ConvertReal(chars, last, real_end, value) && (partial || real_end == last);
    uint32_t real_used = have_real ? uint32_t(real_end - chars) : 0;
    if (have_real && real_used > integer_used) {
        r_parsed = Parsed{true, 0, value, real_used};
        return true;
    }
    if (!have_integer) return false;
    r_parsed = Parsed{false, integer, 0, integer_used};
    return true;
}

// Room for the native characters of a text: on the stack for the short texts numbers
// usually are, else from the allocator.
class NativeBuffer {
  public:
    NativeBuffer() = default;
    NativeBuffer(const NativeBuffer&) = delete;
    NativeBuffer& operator=(const NativeBuffer&) = delete;
    ~NativeBuffer() { XoMemoryDeallocate(m_heap); }

    bool reserve(uint32_t count) {
        if (count <= sizeof(m_local)) return true;
        void* block = nullptr;
        if (!XoMemoryAllocate(count, block)) return false;
        m_heap = static_cast<char*>(block);
        return true;
    }
    char* data() { return m_heap != nullptr ? m_heap : m_local; }

  private:
    char m_local[128] = {};
    char* m_heap = nullptr;
};

// Runs the parser over a range of a string as native text ("?" for characters without a
// native form). Only running out of memory for a long text leaves a pending error.
bool ParseStringRange(XoStringRef string, uint32_t offset, uint32_t length, bool partial, bool integer_only,
                      Parsed& r_parsed) {
    uint32_t string_length = XoStringGetLength(string);
    if (offset > string_length) offset = string_length;
    if (length > string_length - offset) length = string_length - offset;
    NativeBuffer buffer;
    if (!buffer.reserve(length)) return false;
    uint32_t count = XoStringGetNativeChars(string, XoRangeMake(offset, length), buffer.data());
    return ParseNativeChars(buffer.data(), count, partial, integer_only, r_parsed);
}

bool CreateParsed(const Parsed& parsed, XoNumberRef& r_number) {
    return NewNumber(parsed.real, parsed.integer, parsed.value, r_number);
}

} // namespace

bool XoNumberCreateWithInteger(int32_t value, XoNumberRef& r_number) {
    return NewNumber(false, value, 0, r_number);
}

bool XoNumberCreateWithUnsignedInteger(uint32_t value, XoNumberRef& r_number) {
    if (value <= uint32_t(std::numeric_limits<int32_t>::max()))
        return NewNumber(false, int32_t(value), 0, r_number);
    return NewNumber(true, 0, double(value), r_number);
}

bool XoNumberCreateWithReal(double value, XoNumberRef& r_number) {
    return NewNumber(true, 0, value, r_number);
}

bool XoNumberSetRealIfUnshared(XoNumberRef number, double value) {
    if (number->references != 1 || (number->flags & kXoValueFlagInterned) != 0) return false;
    auto* record = static_cast<NumberRecord*>(number);
    record->flags |= kNumberFlagReal;
    record->real = value;
    return true;
}

bool XoNumberIsInteger(XoNumberRef number) {
    return !IsReal(number);
}
bool XoNumberIsReal(XoNumberRef number) {
    return IsReal(number);
}

int32_t XoNumberFetchAsInteger(XoNumberRef number) {
    if (!IsReal(number)) return RecordOf(number)->integer;
    double value = RecordOf(number)->real;
    if (std::isnan(value)) return 0;
    // Half away from zero; std::round has no error at x.5 neighbours, unlike adding 0.5.
    double rounded = std::round(value);
    if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

uint32_t XoNumberFetchAsUnsignedInteger(XoNumberRef number) {
    if (!IsReal(number)) return RecordOf(number)->integer < 0 ? 0 : uint32_t(RecordOf(number)->integer);
    double value = RecordOf(number)->real;
    if (std::isnan(value) || value < 0) return 0;
    double rounded = std::round(value);
    if (rounded >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return uint32_t(rounded);
}

double XoNumberFetchAsReal(XoNumberRef number) {
    return AsReal(number);
}

bool XoNumberStrictFetchAsIndex(XoNumberRef number, int32_t& r_index) {
    if (!IsReal(number)) {
        r_index = RecordOf(number)->integer;
        return true;
    }
    double value = RecordOf(number)->real;
    // Not-a-number and the infinities fail the range test as well.
    if (!(value >= -2147483648.0 && value <= 2147483647.0) || std::trunc(value) != value) return false;
    r_index = int32_t(value);
    return true;
}

int32_t XoNumberCompareTo(XoNumberRef a, XoNumberRef b) {
    if (!IsReal(a) && !IsReal(b)) {
        int32_t x = RecordOf(a)->integer, y = RecordOf(b)->integer;
        return (x > y) - (x < y);
    }
    double x = AsReal(a), y = AsReal(b);
    bool x_nan = std::isnan(x), y_nan = std::isnan(y);
    if (x_nan || y_nan) return x_nan == y_nan ? 0 : (x_nan ? 1 : -1);
    return (x > y) - (x < y);
}

bool XoNumberParse(XoStringRef string, XoNumberRef& r_number) {
    Parsed parsed;
    return ParseStringRange(string, 0, kXoRangeToEnd, false, false, parsed) && CreateParsed(parsed, r_number);
}

bool XoNumberParseInteger(XoStringRef string, XoNumberRef& r_number) {
    Parsed parsed;
    return ParseStringRange(string, 0, kXoRangeToEnd, false, true, parsed) && CreateParsed(parsed, r_number);
}

bool XoNumberParseOffset(XoStringRef string, uint32_t offset, uint32_t length, XoNumberRef& r_number) {
    Parsed parsed;
    return ParseStringRange(string, offset, length, false, false, parsed) && CreateParsed(parsed, r_number);
}

bool XoNumberParseOffsetPartial(XoStringRef string, uint32_t offset, uint32_t& r_used,
                                XoNumberRef& r_number) {
    Parsed parsed;
    if (!ParseStringRange(string, offset, kXoRangeToEnd, true, false, parsed) ||
        !CreateParsed(parsed, r_number))
        return false;
    r_used = parsed.used;
    return true;
}

bool XoNumberParseUnicodeChars(const XoUnichar* units, uint32_t count, XoNumberRef& r_number) {
    NativeBuffer buffer;
    if (!buffer.reserve(count)) return false;
    char* chars = buffer.data();
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t native = 0;
        chars[i] = XoUnicharToNativeChar(units[i], native) ? char(native) : '?';
    }
    Parsed parsed;
    return ParseNativeChars(chars, count, false, false, parsed) && CreateParsed(parsed, r_number);
}

// --- the numbers unit ------------------------------------------------------------------------

bool XoNumbersInitialize() {
    XoValueRegisterKind(kXoValueTypeCodeNumber, &kNumberOperations);
    for (int32_t i = 0; i < kSharedIntegers; ++i)
        if (!NewNumber(false, i, 0, sharedIntegers[i])) return false;
    return XoNumberCreateWithInteger(0, kXoZero) && XoNumberCreateWithInteger(1, kXoOne) &&
           XoNumberCreateWithInteger(-1, kXoMinusOne);
}

void XoNumbersFinalize() {
    for (XoNumberRef& shared : sharedIntegers) {
        XoValueRelease(shared);
        shared = nullptr;
    }
    for (XoNumberRef* constant : {&kXoMinusOne, &kXoOne, &kXoZero}) {
        XoValueRelease(*constant);
        *constant = nullptr;
    }
}
