// The engine interface record of version-1 externals: variables and their conversions, object
// handles, dispatch, properties, script evaluation, waits and the run-on-main-thread call.
#include "externals/external_calls_internal.h"
#include "externals/external_v1.h"
#include "externals/external_variables_internal.h"
#include "externals/tarvish_external.h"

#include "exec/library_engine.h"
#include "foundation//text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/control.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/main_loop.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/interpreter/variables.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

using Error = XoExternalError;
using Variable = XoExternalVariable;

// The margin is absolute, not relative to the number. 15.999999999999998 lies about 1.8e-15 below
// 16 and is taken as 16, while the next double above 16 is about 3.6e-15 away and is refused.
constexpr double kIntegerTolerance = 2.220446049250313e-15;

// --- the options word ----------------------------------------------------------------------

uint32_t TypeOf(uint32_t options) {
    // The low part of the options word names the C type. Bits 26 to 27 choose the number format,
    // 28 to 29 the octal rule and 30 to 31 the case rule.
    return options & kXoExternalTypeMask;
}

bool ConvertOctals(uint32_t options) {
    // A field of 0 follows the calling handler's setting, 1 forces octal reading on, and 2 or 3
    // force it off. For example, options 0x10000000 gives field 1. With field 0 and no handler
    // running the answer is false.
    switch ((options >> 28) & 3) {
    case 0: {
        XoExecContext* context = XoExternalCurrentContext();
        return context != nullptr && context->convertOctals;
    }
    case 1:
        return true;
    default:
        return false;
    }
}

bool CaseSensitive(uint32_t options) {
    // Same layout as the octal field, two bits higher: 0 asks the calling handler, 1 is case
    // sensitive, 2 and 3 are not. It decides how array keys are matched in VariableRemoveKey and
    // VariableLookupKey.
    switch ((options >> 30) & 3) {
    case 0: {
        XoExecContext* context = XoExternalCurrentContext();
        return context != nullptr && context->getCaseSensitive();
    }
    case 1:
        return true;
    default:
        return false;
    }
}

// A context for conversions: the calling one when a handler runs.
class ContextFor {
  public:
    // The reference may point at m_local, so the ContextFor object must stay in scope for as long
    // as the context is used. When a handler is running, changes made through the reference are
    // made to that handler's own context; callers that can disturb its status save and restore it.
    XoExecContext& get() {
        XoExecContext* context = XoExternalCurrentContext();
        return context != nullptr ? *context : m_local;
    }

  private:
    XoExecContext m_local;
};

// --- values to text ------------------------------------------------------------------------

bool NumberText(double number, uint32_t options, XoStringRef& r_text) {
    // Formats 1 to 3 are fixed and ignore the script's settings. Format 0 builds a number value
    // and lets the context convert it, so the text matches what the calling handler itself would
    // produce.
    switch ((options >> 26) & 3) {
    case 1:
        return XoStringFormat(r_text, "%f", number);
    case 2:
        return XoStringFormat(r_text, "%e", number);
    case 3:
        return XoStringFormat(r_text, "%0.16g", number);
    default: {
        ContextFor context;
        XoAutoRef<XoNumber> value;
        return XoNumberCreateWithReal(number, value.out()) &&
               context.get().convertToString(value.get(), r_text);
    }
    }
}

// The value's text: 0 on success, 12 for an array.
Error ValueText(XoValueRef value, uint32_t options, XoStringRef& r_text) {
    // A null pointer and the null value both read as empty text. The caller owns the string placed
    // in r_text.
    if (value == nullptr) return XoStringCopy(kXoEmptyString, r_text) ? 0 : 1;
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        return XoStringCopy(kXoEmptyString, r_text) ? 0 : 1;
    case kXoValueTypeCodeBoolean:
        return XoStringCreateWithCString(value == kXoTrue ? "true" : "false", r_text) ? 0 : 1;
    case kXoValueTypeCodeString:
        return XoStringCopy(static_cast<XoStringRef>(value), r_text) ? 0 : 1;
    case kXoValueTypeCodeNumber:
        // Numbers go through their real value, so the format bits of the options apply to whole
        // numbers too.
        return NumberText(XoNumberFetchAsReal(static_cast<XoNumberRef>(value)), options, r_text) ? 0 : 1;
    case kXoValueTypeCodeName:
        return XoStringCopy(XoNameGetString(static_cast<XoNameRef>(value)), r_text) ? 0 : 1;
    case kXoValueTypeCodeData: {
        auto* data = static_cast<XoDataRef>(value);
        // Data bytes are taken as characters in the native encoding, one run of the stated length,
        // so zero bytes inside stay part of the text.
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(XoDataGetBytePtr(data)),
                                             XoDataGetLength(data), r_text)
                   ? 0
                   : 1;
    }
    case kXoValueTypeCodeArray:
        // An array has no text form here. The 12 travels up through NativeText and FetchAs, so
        // fetching an array as a number, boolean or string fails with that code instead of giving
        // empty text.
        return 12;
    default: {
        ContextFor context;
        return context.get().convertToString(value, r_text) ? 0 : 1;
    }
    }
}

// --- text to numbers -----------------------------------------------------------------------

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Integer text: 0 with the magnitude and sign, 10 not a number, 11 not an integer, 16 too big.
Error ParseInteger(const std::string& text, bool octals, bool& r_negative, uint64_t& r_magnitude) {
    // Reads blanks, an optional sign, digits and blanks again, and writes the outputs only when
    // the whole text fits that form. " -12.00 " gives negative and 12, "12.5" gives 11, and "" or
    // "-" gives 10 because no digit was read.
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        i++;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t magnitude = 0;
    size_t digits = 0;
    // The bound is tested after each digit, so the value before a step is at most 0xFFFFFFFF and
    // the multiplication cannot overflow 64 bits. "4294967295" passes; "4294967296" stops at its
    // last digit with 16.
    auto add = [&magnitude](uint64_t base, uint64_t digit) {
        magnitude = magnitude * base + digit;
        return magnitude <= 0xFFFFFFFFull;
    };
    // Hexadecimal needs no option. "0x1F" gives 1 * 16 + 15 = 31, and a bare "0x" leaves digits at
    // 0 and ends as 10.
    if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        i += 2;
        for (; i < n; i++, digits++) {
            char c = text[i];
            uint64_t digit = c >= '0' && c <= '9'   ? uint64_t(c - '0')
                             : c >= 'a' && c <= 'f' ? uint64_t(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? uint64_t(c - 'A' + 10)
                                                    : 16;
            if (digit == 16) break;
            if (!add(16, digit)) return 16;
        }
    } else if (octals && i + 1 < n && text[i] == '0' && text[i + 1] >= '0' && text[i + 1] <= '9') {
        for (; i < n && text[i] >= '0' && text[i] <= '7'; i++, digits++)
            if (!add(8, uint64_t(text[i] - '0'))) return 16;
        // An 8 or 9 makes the text no number at all under the octal rule: "08" gives 10, not 0
        // with a leftover and not decimal 8.
        if (i < n && (text[i] == '8' || text[i] == '9')) return 10;
    } else {
        for (; i < n && text[i] >= '0' && text[i] <= '9'; i++, digits++)
            if (!add(10, uint64_t(text[i] - '0'))) return 16;
        // A fraction is accepted when it consists of zeros, so "12." and "12.000" both give 12. A
        // non-zero fraction digit returns 11 at once, before the rest of the text is looked at. At
        // least one digit must precede the point, so ".0" gives 10.
        if (digits > 0 && i < n && text[i] == '.') {
            for (i++; i < n && text[i] >= '0' && text[i] <= '9'; i++)
                if (text[i] != '0') return 11;
        }
    }
    if (digits == 0) return 10;
    while (i < n && IsBlank(text[i]))
        i++;
    // Text left over after the trailing blanks makes it no number: "12 3" stops at the 3.
    if (i != n) return 10;
    r_negative = negative;
    r_magnitude = magnitude;
    return 0;
}

Error IntegerFromMagnitude(bool negative, uint64_t magnitude, bool is_signed, int64_t& r_value) {
    // ParseInteger limits the magnitude to 32 bits, so the conversion and the negation fit in
    // int64_t, and the unsigned case needs no upper test here.
    int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    // Signed accepts -2147483648 but gives 16 for 2147483648. Unsigned gives 16 for any value
    // below zero, while "-0" becomes 0 and passes.
    if (is_signed ? (value < -2147483648ll || value > 2147483647ll) : value < 0) return 16;
    r_value = value;
    return 0;
}

Error IntegerFromDouble(double number, bool is_signed, int64_t& r_value) {
    // Infinities and NaN are reported as not an integer before floor and the comparisons, which
    // would not sort out a NaN.
    if (!std::isfinite(number)) return 11;
    double whole = std::floor(number);
    double fraction = number - whole;
    // A number just under a whole one floors to the one below, so it is moved up:
    // 2.9999999999999996 floors to 2 with a fraction close to 1 and becomes 3. It also covers tiny
    // negatives: -1e-17 floors to -1 and comes back as 0. 2.5 matches neither side and gives 11.
    if (fraction > 1 - kIntegerTolerance) {
        whole += 1;
    } else if (fraction > kIntegerTolerance) {
        return 11;
    }
    // The range is tested on the double, before the conversion, because converting a double
    // outside the integer type's range is undefined.
    if (is_signed ? (whole < -2147483648.0 || whole > 2147483647.0) : (whole < 0 || whole > 4294967295.0))
        return 16;
    r_value = int64_t(whole);
    return 0;
}

Error ParseReal(const std::string& text, bool octals, double& r_value) {
    // Returns 10 for text that is not wholly a number and writes r_value only on success.
    // Hexadecimal and octal text is handed to ParseInteger, with its 32-bit limit; the rest is
    // read by strtod.
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        i++;
    size_t sign_at = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) i++;
    // The prefix test looks past the sign, but ParseInteger gets the full text and reads the sign
    // itself. "-0x10" therefore gives -16. "0.5" is not octal even with octals on, since a point
    // follows the 0.
    bool hex = i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X');
    bool octal = octals && i + 1 < n && text[i] == '0' && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (hex || octal) {
        bool negative = false;
        uint64_t magnitude = 0;
        Error error = ParseInteger(text, octals, negative, magnitude);
        if (error != 0) return error;
        r_value = negative ? -double(magnitude) : double(magnitude);
        return 0;
    }
    // At most 383 characters go to strtod. A longer numeral leaves characters behind, and the
    // comparison of j with n below then answers 10 instead of giving a shortened value.
    std::string prefix = text.substr(sign_at, std::min<size_t>(383, n - sign_at));
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(prefix.c_str(), &end);
    if (end == prefix.c_str()) return 10;
    // Maps strtod's stopping point back into the full text, so what follows the number can be
    // checked there: "1.5 " passes, "1.5x" gives 10.
    size_t j = sign_at + size_t(end - prefix.c_str());
    while (j < n && IsBlank(text[j]))
        j++;
    if (j != n) return 10;
    r_value = value;
    return 0;
}

// The native text of the value (no NUL added), or an error.
Error NativeText(XoValueRef value, uint32_t options, std::string& r_text) {
    XoAutoRef<XoString> text;
    Error error = ValueText(value, options, text.out());
    if (error != 0) return error;
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToNative(text.get(), chars, count)) {
        XoErrorReset();
        return 1;
    }
    // The count is passed on so that zero characters inside the value survive in r_text. The
    // engine's array is a separate allocation and is given back once copied.
    r_text.assign(chars, count);
    XoMemoryDeleteArray(chars);
    return 0;
}

// --- C values to values --------------------------------------------------------------------

Error ValueFromC(uint32_t options, const void* pointer, XoValueRef& r_value) {
    // For most types the pointer leads to the C value itself: to an int32_t, a double or a string
    // record, and for C strings to the char pointer, not the characters. For the variable type the
    // pointer is the variable. On success r_value carries a reference that the caller must
    // release.
    switch (TypeOf(options)) {
    case kXoExternalTypeVariable:
        return static_cast<Variable*>(const_cast<void*>(pointer))->get(r_value) ? 0 : 1;
    case kXoExternalTypeBoolean:
        r_value = XoValueRetain(*static_cast<const XoExternalBool*>(pointer) ? kXoTrue : kXoFalse);
        return 0;
    case kXoExternalTypeInteger:
        return XoNumberCreateWithReal(*static_cast<const int32_t*>(pointer),
                                      reinterpret_cast<XoNumberRef&>(r_value))
                   ? 0
                   : 1;
    case kXoExternalTypeCardinal:
        return XoNumberCreateWithReal(*static_cast<const uint32_t*>(pointer),
                                      reinterpret_cast<XoNumberRef&>(r_value))
                   ? 0
                   : 1;
    case kXoExternalTypeReal:
        return XoNumberCreateWithReal(*static_cast<const double*>(pointer),
                                      reinterpret_cast<XoNumberRef&>(r_value))
                   ? 0
                   : 1;
    case kXoExternalTypeString:
    case kXoExternalTypeUTF8String: {
        const auto* string = static_cast<const XoExternalString*>(pointer);
        // A null buffer is allowed with length 0 and then means the empty string; a negative
        // length, or a null buffer with a positive one, gives 4.
        if (string->length < 0 || (string->buffer == nullptr && string->length > 0)) return 4;
        return XoExternalStringFromBytes(string->buffer, size_t(string->length),
                                         TypeOf(options) == kXoExternalTypeUTF8String,
                                         reinterpret_cast<XoStringRef&>(r_value))
                   ? 0
                   : 1;
    }
    case kXoExternalTypeCString:
    case kXoExternalTypeUTF8CString: {
        const char* text = *static_cast<const char* const*>(pointer);
        if (text == nullptr) return 4;
        return XoExternalStringFromC(text, TypeOf(options) == kXoExternalTypeUTF8CString,
                                     reinterpret_cast<XoStringRef&>(r_value))
                   ? 0
                   : 1;
    }
    case kXoExternalTypeUTF16String: {
        const auto* string = static_cast<const XoExternalUTF16String*>(pointer);
        if (string->buffer == nullptr && string->length > 0) return 4;
        return XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(string->buffer), string->length,
                                       reinterpret_cast<XoStringRef&>(r_value))
                   ? 0
                   : 1;
    }
    case kXoExternalTypeUTF16CString: {
        const uint16_t* text = *static_cast<const uint16_t* const*>(pointer);
        if (text == nullptr) return 4;
        // Counts units up to the closing zero, so length excludes it; the count also stops at
        // 0x7FFFFFFF.
        uint32_t length = 0;
        while (text[length] != 0 && length < 0x7FFFFFFF)
            length++;
        return XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(text), length,
                                       reinterpret_cast<XoStringRef&>(r_value))
                   ? 0
                   : 1;
    }
    case kXoExternalTypeChar: {
        // One byte in the native encoding becomes a string of one character. A zero byte is not an
        // end mark here, because the length is given as 1.
        char c = *static_cast<const char*>(pointer);
        return XoStringCreateWithNativeChars(&c, 1, reinterpret_cast<XoStringRef&>(r_value)) ? 0 : 1;
    }
    default:
        return 8;
    }
}

// --- values to C values (fetch) ------------------------------------------------------------

Error FetchAs(Variable* variable, XoValueRef value, uint32_t options, void* out) {
    // Converts the value to the type the options name and writes it through out. variable is used
    // only to hold the buffer of native strings; the other types leave it alone.
    uint32_t type = TypeOf(options);
    switch (type) {
    case kXoExternalTypeVariable:
        // For this type out is itself a variable, and the value is stored into it whole, arrays
        // included.
        return static_cast<Variable*>(out)->set(value) ? 0 : 1;
    case kXoExternalTypeBoolean: {
        // Boolean values are copied directly; others must spell true or false in text, in either
        // case. The number 1 gives 9.
        if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeBoolean) {
            *static_cast<XoExternalBool*>(out) = value == kXoTrue;
            return 0;
        }
        std::string text;
        Error error = NativeText(value, options, text);
        if (error != 0) return error;
        // strcasecmp stops at a zero byte, so the size test rejects text that reads "true" and
        // then goes on after an embedded zero.
        if (strcasecmp(text.c_str(), "true") == 0 && text.size() == 4) {
            *static_cast<XoExternalBool*>(out) = 1;
            return 0;
        }
        if (strcasecmp(text.c_str(), "false") == 0 && text.size() == 5) {
            *static_cast<XoExternalBool*>(out) = 0;
            return 0;
        }
        return 9;
    }
    case kXoExternalTypeInteger:
    case kXoExternalTypeCardinal: {
        bool is_signed = type == kXoExternalTypeInteger;
        int64_t integer = 0;
        Error error = 0;
        // A number value uses the tolerance of IntegerFromDouble, text the strict digit rules of
        // ParseInteger. The octal option therefore matters for the text "017" but not for the
        // number 17.
        if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeNumber) {
            error =
                IntegerFromDouble(XoNumberFetchAsReal(static_cast<XoNumberRef>(value)), is_signed, integer);
        } else {
            std::string text;
            bool negative = false;
            uint64_t magnitude = 0;
            error = NativeText(value, options, text);
            if (error == 0) error = ParseInteger(text, ConvertOctals(options), negative, magnitude);
            if (error == 0) error = IntegerFromMagnitude(negative, magnitude, is_signed, integer);
        }
        if (error != 0) return error;
        // The helpers have already tested the range for this signedness, so neither narrowing
        // loses anything.
        if (is_signed)
            *static_cast<int32_t*>(out) = int32_t(integer);
        else
            *static_cast<uint32_t*>(out) = uint32_t(integer);
        return 0;
    }
    case kXoExternalTypeReal: {
        if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeNumber) {
            *static_cast<double*>(out) = XoNumberFetchAsReal(static_cast<XoNumberRef>(value));
            return 0;
        }
        std::string text;
        double real = 0;
        Error error = NativeText(value, options, text);
        if (error == 0) error = ParseReal(text, ConvertOctals(options), real);
        if (error == 0) *static_cast<double*>(out) = real;
        return error;
    }
    case kXoExternalTypeString:
    case kXoExternalTypeCString:
    case kXoExternalTypeChar: {
        std::string text;
        Error error = NativeText(value, options, text);
        if (error != 0) return error;
        if (type == kXoExternalTypeChar) {
            *static_cast<char*>(out) = text.empty() ? '\0' : text[0];
            return 0;
        }
        // A reader of a C string would stop at an embedded zero and miss the rest, so such text is
        // refused with 13. The counted string type carries its length and accepts it. The test
        // comes before replaceBuffer, so a refused fetch leaves the earlier buffer in place.
        if (type == kXoExternalTypeCString && text.find('\0') != std::string::npos) return 13;
        char* buffer = XoExternalCopyBytes(text.data(), text.size());
        if (buffer == nullptr) return 1;
        // The variable owns the buffer from here on. The pointer given out stays good until the
        // next native string fetch from the same variable or until the variable is destroyed.
        variable->replaceBuffer(buffer);
        if (type == kXoExternalTypeString) {
            auto* string = static_cast<XoExternalString*>(out);
            string->buffer = buffer;
            string->length = int(text.size());
        } else {
            *static_cast<const char**>(out) = buffer;
        }
        return 0;
    }
    case kXoExternalTypeUTF8String:
    case kXoExternalTypeUTF8CString: {
        XoAutoRef<XoString> text;
        Error error = ValueText(value, options, text.out());
        if (error != 0) return error;
        size_t length = 0;
        // This buffer is not put in the variable's slot, so a later fetch from the same variable
        // does not free it through replaceBuffer.
        char* buffer = XoExternalStringToC(text.get(), true, &length);
        if (buffer == nullptr) return 1;
        if (type == kXoExternalTypeUTF8String) {
            auto* string = static_cast<XoExternalString*>(out);
            string->buffer = buffer;
            string->length = int(length);
        } else {
            *static_cast<char**>(out) = buffer;
        }
        return 0;
    }
    case kXoExternalTypeUTF16String:
    case kXoExternalTypeUTF16CString: {
        XoAutoRef<XoString> text;
        Error error = ValueText(value, options, text.out());
        if (error != 0) return error;
        uint32_t length = XoStringGetLength(text.get());
        // Holds one unit more than the text for the closing zero, which the reported length leaves
        // out: a text of 3 units takes 8 bytes. The block is separate from the variable's buffer
        // and goes out to the caller with the pointer.
        auto* buffer = static_cast<uint16_t*>(std::malloc((size_t(length) + 1) * sizeof(uint16_t)));
        if (buffer == nullptr) return 1;
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = uint16_t(XoStringGetCharAtIndex(text.get(), i));
        buffer[length] = 0;
        if (type == kXoExternalTypeUTF16String) {
            auto* string = static_cast<XoExternalUTF16String*>(out);
            string->buffer = buffer;
            string->length = length;
        } else {
            *static_cast<uint16_t**>(out) = buffer;
        }
        return 0;
    }
    default:
        return 8;
    }
}

// The key text of options' type 6 (native) or 8 (UTF-8) as a name.
Error KeyName(uint32_t options, const void* key, XoNameRef& r_name) {
    // key points to a char pointer, so both it and the pointer it leads to are tested for null.
    // The name comes back with a reference the caller must release; on any error r_name is not set
    // by a successful creation.
    uint32_t type = TypeOf(options);
    if (type != kXoExternalTypeCString && type != kXoExternalTypeUTF8CString) return 8;
    if (key == nullptr) return 4;
    const char* text = *static_cast<const char* const*>(key);
    XoAutoRef<XoString> string;
    if (text == nullptr) return 4;
    if (!XoExternalStringFromC(text, type == kXoExternalTypeUTF8CString, string.out()) ||
        !XoNameCreate(string.get(), r_name)) {
        XoErrorReset();
        return 1;
    }
    return 0;
}

// The key as the options' type for iteration.
Error KeyAs(XoNameRef key, uint32_t options, void* out) {
    uint32_t type = TypeOf(options);
    XoStringRef text = XoNameGetString(key);
    switch (type) {
    case kXoExternalTypeVariable:
        return static_cast<Variable*>(out)->set(text) ? 0 : 1;
    case kXoExternalTypeBoolean:
    case kXoExternalTypeInteger:
    case kXoExternalTypeCardinal:
    case kXoExternalTypeReal: {
        // Scalar types reuse the text rules of FetchAs, so the key "12" fetched as an integer
        // gives 12 and a key that is no number gives 10. The scratch variable holds no buffer for
        // these types and can end with the block.
        XoExternalTemporaryVariable scratch;
        return FetchAs(&scratch, text, options, out);
    }
    case kXoExternalTypeString:
    case kXoExternalTypeCString:
    case kXoExternalTypeUTF8CString: {
        size_t length = 0;
        // Strings do not go through a scratch variable, since its destructor would free the buffer
        // that out points to.
        char* buffer = XoExternalStringToC(text, type == kXoExternalTypeUTF8CString, &length);
        if (buffer == nullptr) return 1;
        if (type == kXoExternalTypeString) {
            auto* string = static_cast<XoExternalString*>(out);
            string->buffer = buffer;
            string->length = int(length);
        } else {
            *static_cast<char**>(out) = buffer;
        }
        return 0;
    }
    default:
        return 8;
    }
}

// --- the functions -------------------------------------------------------------------------

Error RunOnMainThread(void* callback, void* context, uint32_t options) {
    if (callback == nullptr) return 3;
    // An immediate request runs the callback on the calling thread before returning. It takes no
    // other option bit; one more set gives 2 and the callback is not run.
    if ((options & (XO_EXTERNAL_RUN_IMMEDIATE | XO_EXTERNAL_RUN_IMMEDIATE_2)) != 0) {
        if ((options & ~uint32_t(XO_EXTERNAL_RUN_IMMEDIATE | XO_EXTERNAL_RUN_IMMEDIATE_2)) != 0) return 2;
        reinterpret_cast<XoExternalThreadCallback>(callback)(context);
        return 0;
    }
    bool deferred = (options & XO_EXTERNAL_RUN_DEFERRED) != 0;
    bool unsafe = (options & XO_EXTERNAL_RUN_UNSAFE) != 0;
    // At least one of deferred and unsafe is required, otherwise the answer is 2.
    if (!deferred && !unsafe) return 2;
    // Both flags are passed negated. Deferred alone gives false, true; unsafe alone gives true,
    // false; both together give false, false.
    return XoNotifyPush(reinterpret_cast<XoNotifyCallback>(callback), context, !deferred, !unsafe,
                        (options & XO_EXTERNAL_RUN_WITH_ARGUMENT) != 0)
               ? 0
               : 1;
}

// Declared ahead because ContextQueryChar, which fills an earlier slot of the table, forwards to
// it.
Error ContextQuery(uint32_t query, uint32_t options, void* out);

Error ContextQueryChar(uint32_t query, char* r_char) {
    // This entry has no options argument, so the delimiter queries are given the char type and
    // write a single byte. The range test needs the item, line, column and row delimiter ids to
    // stay consecutive. The other queries ignore the options, so 0 is passed.
    if (query >= kXoExternalContextItemDelimiter && query <= kXoExternalContextRowDelimiter)
        return ContextQuery(query, kXoExternalTypeChar, r_char);
    return ContextQuery(query, 0, r_char);
}

Error VariableCreate(XoExternalVariableRef* r_variable) {
    if (r_variable == nullptr) return 3;
    // The new variable starts with the empty string and belongs to the caller, who gives it up
    // through VariableRelease.
    Variable* variable = new (std::nothrow) XoExternalTemporaryVariable();
    if (variable == nullptr) return 1;
    *r_variable = variable;
    return 0;
}

Error VariableRetain(XoExternalVariableRef variable) {
    if (variable == nullptr) return 3;
    variable->retain();
    return 0;
}

Error VariableRelease(XoExternalVariableRef variable) {
    if (variable == nullptr) return 3;
    variable->release();
    return 0;
}

Error VariableQuery(XoExternalVariableRef variable, uint32_t query, void* out) {
    if (variable == nullptr) return 3;
    if (out == nullptr) return 4;
    XoAutoRef<XoValueHeader> value;
    // Reads the value only for the queries that look at it. The temporary, transient and retain
    // count queries answer without it, so they work on a variable whose read would fail, and ids
    // above 7 go straight to 19.
    if (query >= kXoExternalVariableFormat && query != kXoExternalVariableRetainCount && query <= 7 &&
        !variable->get(value.out()))
        return 1;
    switch (query) {
    case kXoExternalVariableIsTemporary:
        *static_cast<XoExternalBool*>(out) = variable->isTemporary();
        return 0;
    case kXoExternalVariableIsTransient:
        *static_cast<XoExternalBool*>(out) = variable->isTransient();
        return 0;
    case kXoExternalVariableFormat: {
        // The formats are 2 for a number, 4 for an array, 1 for the other codes up to data and 0
        // beyond. Number and array are tested first, as the range test would otherwise be free to
        // claim them; the outcome depends on the numeric order of the type codes.
        uint32_t code = XoValueGetTypeCode(value.get());
        *static_cast<uint32_t*>(out) = code == kXoValueTypeCodeNumber  ? 2
                                       : code == kXoValueTypeCodeArray ? 4
                                       : code <= kXoValueTypeCodeData  ? 1
                                                                       : 0;
        return 0;
    }
    case kXoExternalVariableRetainCount:
        *static_cast<uint32_t*>(out) = variable->isTemporary() ? variable->references : 0;
        return 0;
    case kXoExternalVariableIsAnArray:
        *static_cast<XoExternalBool*>(out) =
            XoValueGetTypeCode(value.get()) == kXoValueTypeCodeArray || XoValueIsEmpty(value.get());
        return 0;
    case kXoExternalVariableIsASequence: {
        bool sequence = XoValueIsEmpty(value.get());
        if (!sequence && XoValueGetTypeCode(value.get()) == kXoValueTypeCodeArray) {
            auto* array = static_cast<XoArrayRef>(value.get());
            uint32_t count = XoArrayGetCount(array);
            sequence = true;
            // The array holds exactly count keys, so finding each of 1 to count proves there are
            // no others. Keys 1, 2 and 4 give a count of 3, and the lookup of 3 fails. An empty
            // array passes without a lookup.
            for (uint32_t i = 1; sequence && i <= count; ++i) {
                XoAutoRef<XoName> key;
                XoValueRef element = nullptr;
                sequence = XoNameCreateWithIndex(int32_t(i), key.out()) &&
                           XoArrayFetchValue(array, false, key.get(), element);
            }
            // A missed lookup is an ordinary answer here, so any error it left behind is cleared.
            XoErrorReset();
        }
        *static_cast<XoExternalBool*>(out) = sequence;
        return 0;
    }
    case kXoExternalVariableIsEmpty:
        *static_cast<XoExternalBool*>(out) = XoValueIsEmpty(value.get());
        return 0;
    default:
        return 19;
    }
}

Error VariableClear(XoExternalVariableRef variable) {
    if (variable == nullptr) return 3;
    return variable->set(kXoEmptyString) ? 0 : 1;
}

Error VariableExchange(XoExternalVariableRef left, XoExternalVariableRef right) {
    if (left == nullptr || right == nullptr) return 3;
    XoAutoRef<XoValueHeader> a, b;
    // Both values are read and held before either variable is written. Writing left first would
    // otherwise lose the value that right is to receive.
    if (!left->get(a.out()) || !right->get(b.out())) return 1;
    return left->set(b.get()) && right->set(a.get()) ? 0 : 1;
}

Error VariableStore(XoExternalVariableRef variable, uint32_t options, const void* pointer) {
    if (variable == nullptr) return 3;
    if (pointer == nullptr) return 4;
    XoAutoRef<XoValueHeader> value;
    // value holds its own reference until the end of the function, so the variable must take one
    // of its own in set, as the value variables do.
    Error error = ValueFromC(options, pointer, value.out());
    if (error != 0) {
        XoErrorReset();
        return error;
    }
    return variable->set(value.get()) ? 0 : 1;
}

Error VariableFetch(XoExternalVariableRef variable, uint32_t options, void* out) {
    if (variable == nullptr) return 3;
    if (out == nullptr) return 4;
    XoAutoRef<XoValueHeader> value;
    // The value is held for the length of the conversion, which keeps it alive even when out is a
    // variable whose store replaces it.
    if (!variable->get(value.out())) return 4;
    Error error = FetchAs(variable, value.get(), options, out);
    // The outcome is reported by code alone; a pending engine error is cleared even after success,
    // so it cannot surface later in the script.
    XoErrorReset();
    return error;
}

Error VariableAppend(XoExternalVariableRef variable, uint32_t options, const void* pointer) {
    if (variable == nullptr) return 3;
    if (pointer == nullptr) return 4;
    // Appending works on text: the present value and the new piece are both turned into strings
    // and the joined string is stored. A variable holding "12" with integer 3 appended becomes the
    // string "123". A present value that is an array gives 12 and stays unchanged.
    XoAutoRef<XoValueHeader> current;
    XoAutoRef<XoString> head, tail, joined;
    if (!variable->get(current.out())) return 4;
    Error error = ValueText(current.get(), options, head.out());
    if (error != 0) return error;
    switch (TypeOf(options)) {
    case kXoExternalTypeBoolean:
        error = XoStringCreateWithCString(*static_cast<const XoExternalBool*>(pointer) ? "true" : "false",
                                          tail.out())
                    ? 0
                    : 1;
        break;
    case kXoExternalTypeInteger:
        // Integers are written digit by digit here instead of becoming number values, so the
        // number format bits do not touch them. With the "%f" format chosen, a real would follow
        // it but this 3 stays "3".
        error = XoStringFormat(tail.out(), "%d", *static_cast<const int32_t*>(pointer)) ? 0 : 1;
        break;
    case kXoExternalTypeCardinal:
        error = XoStringFormat(tail.out(), "%u", *static_cast<const uint32_t*>(pointer)) ? 0 : 1;
        break;
    case kXoExternalTypeReal:
        error = NumberText(*static_cast<const double*>(pointer), options, tail.out()) ? 0 : 1;
        break;
    default: {
        // String and variable types are first read as values and then turned into text, so
        // appending a variable that holds an array gives 12.
        XoAutoRef<XoValueHeader> value;
        error = ValueFromC(options, pointer, value.out());
        if (error == 0) error = ValueText(value.get(), options, tail.out());
        break;
    }
    }
    if (error == 0 && !XoStringFormat(joined.out(), "%@%@", head.get(), tail.get())) error = 1;
    if (error == 0 && !variable->set(joined.get())) error = 1;
    XoErrorReset();
    return error;
}

Error NotImplemented() {
    // Fills the two table slots between VariableAppend and VariableCountKeys, so the entries after
    // them keep their positions.
    return 2;
}

Error VariableCountKeys(XoExternalVariableRef variable, uint32_t* r_count) {
    if (variable == nullptr) return 3;
    if (r_count == nullptr) return 4;
    XoAutoRef<XoValueHeader> value;
    if (!variable->get(value.out())) return 4;
    if (XoValueGetTypeCode(value.get()) == kXoValueTypeCodeArray) {
        *r_count = XoArrayGetCount(static_cast<XoArrayRef>(value.get()));
        return 0;
    }
    // Empty text and similar empty values count as an array with no keys; another non-array value
    // gives 14.
    if (XoValueIsEmpty(value.get())) {
        *r_count = 0;
        return 0;
    }
    return 14;
}

// Gives one key, and on request its element, per call. Each call reads the variable afresh; the
// caller's iterator is the only state carried from one call to the next.
Error VariableIterateKeys(XoExternalVariableRef variable, uintptr_t* x_iterator, uint32_t options,
                          void* r_key, XoExternalVariableRef* r_element) {
    if (variable == nullptr) return 3;
    if (x_iterator == nullptr) return 5;
    XoAutoRef<XoValueHeader> value;
    if (!variable->get(value.out())) return 4;
    if (XoValueGetTypeCode(value.get()) != kXoValueTypeCodeArray) {
        *x_iterator = 0;
        return XoValueIsEmpty(value.get()) ? 0 : 14;
    }
    if (r_key == nullptr) return r_element != nullptr ? 3 : 0;
    // Works on a copy of the cursor. If the element's holder cannot be allocated, the caller's
    // iterator is unchanged and the same key can be asked for again.
    uintptr_t position = *x_iterator;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    if (!XoArrayIterate(static_cast<XoArrayRef>(value.get()), position, key, element)) return 0;
    if (r_element != nullptr) {
        // The holder is a new temporary variable with its own reference to the element. The caller
        // releases it, and storing into it does not write back to the array.
        auto* holder = new (std::nothrow) XoExternalTemporaryVariable();
        if (holder == nullptr) return 1;
        holder->set(element);
        *r_element = holder;
    }
    *x_iterator = position;
    Error error = KeyAs(key, options, r_key);
    XoErrorReset();
    return error;
}

Error VariableRemoveKey(XoExternalVariableRef variable, uint32_t options, const void* key) {
    if (variable == nullptr) return 3;
    XoAutoRef<XoValueHeader> value;
    if (!variable->get(value.out())) return 4;
    if (XoValueGetTypeCode(value.get()) != kXoValueTypeCodeArray) return 14;
    XoAutoRef<XoName> name;
    Error error = KeyName(options, key, name.out());
    if (error != 0) return error;
    XoAutoRef<XoArray> copy;
    XoValueRef present = nullptr;
    bool sensitive = CaseSensitive(options);
    // The key is looked up before copying, so a missing key gives 32 without the cost of a copy
    // and without a write to the variable.
    if (!XoArrayFetchValue(static_cast<XoArrayRef>(value.get()), sensitive, name.get(), present)) return 32;
    // The value may be shared with other holders, so the key is removed from a mutable copy, which
    // then replaces the variable's value. The array that was read is not altered.
    if (!XoArrayMutableCopy(static_cast<XoArrayRef>(value.get()), copy.out()) ||
        !XoArrayRemoveValue(copy.get(), sensitive, name.get()) || !variable->set(copy.get())) {
        XoErrorReset();
        return 32;
    }
    return 0;
}

Error VariableLookupKey(XoExternalVariableRef variable, uint32_t options, const void* key,
                        XoExternalBool ensure, XoExternalVariableRef* r_element) {
    if (variable == nullptr) return 3;
    if (r_element == nullptr) return 4;
    XoAutoRef<XoValueHeader> value;
    if (!variable->get(value.out())) return 4;
    bool is_array = XoValueGetTypeCode(value.get()) == kXoValueTypeCodeArray;
    // An empty value may stand for an array without keys and goes on; other non-arrays give 14.
    // Without ensure an empty value has nothing to find, so it answers with a null element and 0
    // before the key is even read.
    if (!is_array && !XoValueIsEmpty(value.get())) return 14;
    if (!is_array && !ensure) {
        *r_element = nullptr;
        return 0;
    }
    XoAutoRef<XoName> name;
    Error error = KeyName(options, key, name.out());
    if (error != 0) return error;
    bool sensitive = CaseSensitive(options);
    XoValueRef element = nullptr;
    // element is borrowed from the array, which value keeps alive until the holder below has taken
    // its own reference.
    bool found =
        is_array && XoArrayFetchValue(static_cast<XoArrayRef>(value.get()), sensitive, name.get(), element);
    if (!found && !ensure) {
        *r_element = nullptr;
        return 0;
    }
    // With ensure set, a missing key is added with the empty string, to a copy of the array or,
    // for an empty variable, to a new one. The changed array is stored back before the element is
    // returned, so a later count includes the key.
    if (!found) {
        XoAutoRef<XoArray> copy;
        bool stored = (is_array ? XoArrayMutableCopy(static_cast<XoArrayRef>(value.get()), copy.out())
                                : XoArrayCreateMutable(copy.out())) &&
                      XoArrayStoreValue(copy.get(), sensitive, name.get(), kXoEmptyString) &&
                      variable->set(copy.get());
        if (!stored) {
            XoErrorReset();
            return 1;
        }
        element = kXoEmptyString;
    }
    // As in VariableIterateKeys, the caller gets a separate variable to release. Changing it does
    // not change the entry in the array.
    auto* holder = new (std::nothrow) XoExternalTemporaryVariable();
    if (holder == nullptr) return 1;
    holder->set(element);
    *r_element = holder;
    return 0;
}

// --- objects -------------------------------------------------------------------------------

XoObjectProxy* ProxyOf(XoExternalObjectRef object) {
    // A handle is a proxy, not the object itself. It can outlive the object: ObjectExists then
    // reports false, and the calls that need the object find null and answer 29.
    return reinterpret_cast<XoObjectProxy*>(object);
}

Error ObjectResolve(const char* chunk, XoExternalObjectRef* r_object) {
    if (chunk == nullptr) return 24;
    // With no place for the result the call succeeds without resolving, so this form tells nothing
    // about the chunk beyond its not being null.
    if (r_object == nullptr) return 0;
    XoAutoRef<XoString> text;
    if (!XoExternalStringFromC(chunk, true, text.out())) {
        XoErrorReset();
        return 1;
    }
    ContextFor base;
    // Resolution runs in a fresh context filled from the caller's, so a failure marks this copy
    // and not the status of the running handler.
    XoExecContext context;
    context.copyFrom(base.get());
    XoObjectPtr found{nullptr, 0};
    XoErrorLockGuard lock;
    bool parsed = false;
    bool resolved = XoObjectResolveFromText(context, text.get(), found, parsed);
    XoErrorReset();
    // Text that does not parse as an object gives 27; text that parses but leads to no object
    // gives 18. The order matters, as an unparsed text is also unresolved.
    if (!parsed) return 27;
    if (!resolved) return 18;
    if (found.object == nullptr) return 18;
    XoObjectProxy* proxy = found.object->getProxy();
    if (proxy == nullptr) return 1;
    // This reference belongs to the caller and is given back through ObjectRelease.
    proxy->retain();
    *r_object = reinterpret_cast<XoExternalObjectRef>(proxy);
    return 0;
}

Error ObjectExists(XoExternalObjectRef object, XoExternalBool* r_exists) {
    if (object == nullptr) return 23;
    if (r_exists == nullptr) return 4;
    *r_exists = ProxyOf(object)->isValid();
    return 0;
}

Error ObjectRetain(XoExternalObjectRef object) {
    if (object == nullptr) return 23;
    ProxyOf(object)->retain();
    return 0;
}

Error ObjectRelease(XoExternalObjectRef object) {
    if (object == nullptr) return 23;
    ProxyOf(object)->release();
    return 0;
}

Error ObjectDispatch(XoExternalObjectRef handle, uint32_t is_function, const char* message,
                     XoExternalVariableRef* arguments, uint32_t count, uint32_t* r_status) {
    if (handle == nullptr) return 23;
    if (message == nullptr) return 25;
    // A null argument array is fine with a count of 0; with any other count it would be indexed in
    // the loop, so it gives 26.
    if (arguments == nullptr && count != 0) return 26;
    XoObject* object = ProxyOf(handle)->get();
    if (object == nullptr) return 29;
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> name;
    if (!XoExternalStringFromC(message, true, text.out()) || !XoNameCreate(text.get(), name.out())) {
        XoErrorReset();
        return 1;
    }
    XoParameter* first = nullptr;
    // tail points at the link to fill next, first the head and then the next field of the last
    // parameter. This keeps the arguments in their given order without walking the list.
    XoParameter** tail = &first;
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoValueHeader> value;
        auto* parameter = new (std::nothrow) XoParameter();
        // On failure the parameter not yet linked is deleted on its own and the linked ones
        // through the list. A null argument gives 3; a failed allocation or read gives 1.
        if (parameter == nullptr || arguments[i] == nullptr || !arguments[i]->get(value.out())) {
            delete parameter;
            XoParameterListDelete(first);
            XoErrorReset();
            return arguments[i] == nullptr ? 3 : 1;
        }
        parameter->setValue(value.get());
        *tail = parameter;
        tail = &parameter->next;
    }
    // Kind 2 sends a function call and kind 1 a message, the same numbers callHandler and
    // listHandlers use.
    uint32_t status = object->dispatch(is_function != 0 ? 2 : 1, name.get(), first);
    XoParameterListDelete(first);
    // What the receiving script did is reported through r_status, not the return value: a dispatch
    // that ends in a script error still returns 0. Xoexitall is looked at only when the status is
    // none of the three named ones, so an exit shows up in place of handled.
    if (r_status != nullptr) {
        *r_status = status == kXoMessageStatusNotHandled ? kXoExternalDispatchNotHandled
                    : status == kXoMessageStatusPassed   ? kXoExternalDispatchPassed
                    : status == kXoMessageStatusError    ? kXoExternalDispatchError
                    : Xoexitall                          ? kXoExternalDispatchExit
                                                         : kXoExternalDispatchHandled;
    }
    return 0;
}

Error Wait(void*, uint32_t options) {
    // Bit 0 of the options is the only one read. Without a screen there is nothing to wait on, and
    // the call succeeds at once.
    if (Xoscreen != nullptr) Xoscreen->waitFor(60.0, (options & 1) != 0, true);
    return 0;
}

Error BreakWait() {
    if (Xoscreen != nullptr) Xoscreen->breakWait();
    return 0;
}

// The property id of a property keyword, or the custom property id.
constexpr uint32_t kCustomPropertyId = 361;

uint32_t PropertyIdOf(const char* name) {
    // A name counts as an engine property only if its keyword row has the property type. Other
    // keywords and unknown words get the custom id, so ObjectGet and ObjectSet treat them as
    // custom properties.
    const XoKeywordRow* row = XoKeywordTableLookup(kXoKeywordTableFactor, name, std::strlen(name));
    return row != nullptr && row->token_type == kXoFactorTypeProperty ? row->code : kCustomPropertyId;
}

// Resolves the handle and names; 0 when all are there.
Error PropertyTarget(XoExternalObjectRef handle, const char* property, const char* key, XoObject*& r_object,
                     XoNameRef& r_name, XoNameRef& r_key) {
    if (handle == nullptr) return 23;
    if (property == nullptr) return 34;
    r_object = ProxyOf(handle)->get();
    if (r_object == nullptr) return 29;
    XoAutoRef<XoString> text, key_text;
    XoAutoRef<XoName> name, key_name;
    // The key is optional: a null key skips its conversion and r_key ends up null. Both names stay
    // in local holders until everything has succeeded, so a failure on the key also releases the
    // property's name. After success the caller must release both.
    if (!XoExternalStringFromC(property, true, text.out()) || !XoNameCreate(text.get(), name.out()) ||
        (key != nullptr && (!XoExternalStringFromC(key, true, key_text.out()) ||
                            !XoNameCreate(key_text.get(), key_name.out())))) {
        XoErrorReset();
        return 1;
    }
    r_name = name.take();
    r_key = key_name.take();
    return 0;
}

Error ObjectGet(XoExternalObjectRef handle, uint32_t, const char* property, const char* key,
                XoExternalVariableRef r_value) {
    // The missing variable is reported here only when handle and property are present, so their
    // codes, 23 and 34, come first. PropertyTarget fails in those cases, which means r_value is
    // not null in the code after it.
    if (handle != nullptr && property != nullptr && r_value == nullptr) return 35;
    XoObject* object = nullptr;
    XoNameRef name = nullptr, key_name = nullptr;
    Error error = PropertyTarget(handle, property, key, object, name, key_name);
    if (error != 0) return error;
    XoAutoRef<XoName> hold_name(name), hold_key(key_name);
    ContextFor base;
    XoExecContext context(object, nullptr, nullptr);
    context.copyFrom(base.get());
    XoAutoRef<XoValueHeader> value;
    // The exit flag is global. It is cleared so that an exit raised during this call can be told
    // from an earlier one, and afterwards the two are joined: if it was set before, it is set
    // again even when this call raised none.
    bool saved_exit = Xoexitall;
    Xoexitall = false;
    uint32_t id = PropertyIdOf(property);
    bool ok = false;
    if (id == kCustomPropertyId) {
        // With a key, property names the set and key the entry in it. Without one, the set is null
        // and property itself is the entry.
        ok = key_name != nullptr ? object->getCustomProperty(context, name, key_name, nullptr, value.out())
                                 : object->getCustomProperty(context, nullptr, name, nullptr, value.out());
    } else {
        // Engine properties give a typed exec value, which must be turned into a value before the
        // variable can store it.
        XoExecValue result = XoExecValueMakeNull();
        ok = object->getProperty(context, 0, id, key_name, false, result) &&
             XoExecValueToValue(context, result.type, result.payload, value.out());
    }
    bool exited = Xoexitall;
    Xoexitall = saved_exit || exited;
    XoErrorReset();
    // Failure is 33 when the script raised an exit during the call and 32 otherwise.
    if (!ok || context.hasError()) return exited ? 33 : 32;
    return r_value->set(value.get()) ? 0 : 1;
}

Error ObjectSet(XoExternalObjectRef handle, uint32_t, const char* property, const char* key,
                XoExternalVariableRef value_variable) {
    if (handle != nullptr && property != nullptr && value_variable == nullptr) return 35;
    XoObject* object = nullptr;
    XoNameRef name = nullptr, key_name = nullptr;
    Error error = PropertyTarget(handle, property, key, object, name, key_name);
    if (error != 0) return error;
    XoAutoRef<XoName> hold_name(name), hold_key(key_name);
    XoAutoRef<XoValueHeader> value;
    // The value is read before the exit flag is touched, so this early return leaves no flag to
    // restore.
    if (!value_variable->get(value.out())) return 4;
    ContextFor base;
    XoExecContext context(object, nullptr, nullptr);
    context.copyFrom(base.get());
    // Handled as in ObjectGet: setting a property can run script, and an exit raised there must
    // reach the engine without hiding one that was already pending.
    bool saved_exit = Xoexitall;
    Xoexitall = false;
    uint32_t id = PropertyIdOf(property);
    bool ok = false;
    if (id == kCustomPropertyId) {
        ok = key_name != nullptr ? object->setCustomProperty(context, name, key_name, nullptr, value.get())
                                 : object->setCustomProperty(context, nullptr, name, nullptr, value.get());
    } else {
        XoExecValue given = XoExecValueMakeNull();
        // The exec value is given a reference of its own, since value releases its own when the
        // function ends.
        XoExecValueSetValue(given, XoValueRetain(value.get()));
        ok = object->setProperty(context, 0, id, key_name, false, given);
    }
    bool exited = Xoexitall;
    Xoexitall = saved_exit || exited;
    XoErrorReset();
    if (!ok || context.hasError()) return exited ? 33 : 32;
    return 0;
}

Error EngineQuery(uint32_t query, double* r_value) {
    // The query id is tested before the pointer, so an unknown id gives 36 even with a null
    // r_value.
    if (query != 2) return 36;
    if (r_value == nullptr) return 4;
    // The engine draws at a pixel scale of 1.
    *r_value = 1.0;
    return 0;
}

Error ObjectUpdate(XoExternalObjectRef handle, uint32_t options, const int32_t* rectangle) {
    if (handle == nullptr) return 23;
    XoObject* object = ProxyOf(handle)->get();
    if (object == nullptr) return 29;
    XoControl* control = XoControl::From(object);
    // Objects that are not controls have nothing to redraw on their own; the call succeeds without
    // effect.
    if (control == nullptr) return 0;
    if ((options & 1) != 0 && rectangle != nullptr) {
        // The rectangle is left, top, right, bottom, measured from the object's corner. For an
        // object at 100, 50 the input 10, 5, 30, 25 redraws 20 by 20 at 110, 55. An empty or
        // reversed rectangle redraws nothing. With bit 0 clear or no rectangle, the whole control
        // is redrawn.
        XoRectangle at = object->getRectangle(false);
        int32_t left = rectangle[0] + at.x, top = rectangle[1] + at.y;
        int32_t width = rectangle[2] - rectangle[0], height = rectangle[3] - rectangle[1];
        if (width > 0 && height > 0)
            XoRedrawControlRect(control,
                                XoRectangle{int16_t(left), int16_t(top), uint16_t(width), uint16_t(height)});
    } else {
        XoRedrawControl(control);
    }
    return 0;
}

Error ContextEvaluate(const char* expression, uint32_t, XoExternalVariableRef*, uint32_t,
                      XoExternalVariableRef r_value) {
    if (expression == nullptr) return 24;
    if (r_value == nullptr) return 35;
    ContextFor context;
    XoAutoRef<XoString> text;
    XoAutoRef<XoValueHeader> value;
    if (!XoExternalStringFromC(expression, true, text.out())) return 1;
    // The expression runs in the calling handler's context, or in a local one when no handler
    // runs. The argument list and options are not used.
    XoExecContext& use = context.get();
    // An error in the expression marks the shared context. hasError must be read before the old
    // status returns, and the restore keeps the failure from ending the calling handler, which
    // learns of it through code 32.
    uint32_t saved = use.status;
    bool ok = use.evaluateText(text.get(), value.out()) && !use.hasError();
    use.status = saved;
    XoErrorReset();
    if (!ok) return 32;
    return r_value->set(value.get()) ? 0 : 1;
}

Error ContextExecute(const char* statements, uint32_t, XoExternalVariableRef*, uint32_t) {
    if (statements == nullptr) return 24;
    ContextFor context;
    XoAutoRef<XoString> text;
    if (!XoExternalStringFromC(statements, true, text.out())) return 1;
    XoExecContext& use = context.get();
    uint32_t saved = use.status;
    // The caller's line and column are passed along as the position of the text. The error test
    // below must come before the restore; a status other than error counts as success and is not
    // passed on to the caller.
    use.doScriptText(text.get(), use.line, use.column);
    bool failed = use.status == kXoExecStatusError;
    use.status = saved;
    XoErrorReset();
    return failed ? 32 : 0;
}

Error Delimiter(XoStringRef delimiter, uint32_t options, void* out) {
    // The char type is served first, from the first byte of the native text, so a longer delimiter
    // is cut to that byte and an empty one gives a zero byte.
    if (TypeOf(options) == kXoExternalTypeChar) {
        char* chars = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(delimiter, chars, count)) return 1;
        *static_cast<char*>(out) = count > 0 ? chars[0] : '\0';
        XoMemoryDeleteArray(chars);
        return 0;
    }
    uint32_t type = TypeOf(options);
    // Limits the rest to the string types, which relies on their ids lying between these two.
    // Booleans, numbers and variables give 8.
    if (type < kXoExternalTypeString || type > kXoExternalTypeUTF16CString) return 8;
    XoExternalTemporaryVariable scratch;
    scratch.retain();
    Error error = FetchAs(&scratch, delimiter, options, out);
    // Types 5 and 6 point into the variable's buffer, which must outlive it: give a copy.
    if (error == 0 && (type == kXoExternalTypeString || type == kXoExternalTypeCString)) {
        // Emptying scratch.buffer keeps the destructor of scratch from freeing the bytes that out
        // already points to. The block is then handed to XoExternalRegister.
        char* copy = scratch.buffer;
        scratch.buffer = nullptr;
        XoExternalRegister(copy);
    }
    return error;
}

Error HandleOut(XoObject* object, void* out) {
    XoObjectProxy* proxy = object->getProxy();
    if (proxy == nullptr) return 1;
    // Each successful query adds a reference that the caller gives back through ObjectRelease, as
    // with ObjectResolve.
    proxy->retain();
    *static_cast<XoExternalObjectRef*>(out) = reinterpret_cast<XoExternalObjectRef>(proxy);
    return 0;
}

// out must match the query: an object handle, a variable, a boolean or, for delimiters, the type
// named in the options. The options are read for delimiters only. With no handler running, the
// boolean settings read from the context answer false and the object it runs in gives 1.
Error ContextQuery(uint32_t query, uint32_t options, void* out) {
    if (out == nullptr) return 4;
    XoExecContext* context = XoExternalCurrentContext();
    switch (query) {
    case kXoExternalContextThis: {
        XoObject* object = context != nullptr ? context->object : nullptr;
        return object != nullptr ? HandleOut(object, out) : 1;
    }
    case kXoExternalContextTarget: {
        XoObject* target = Xotarget.getObject();
        return target != nullptr ? HandleOut(target, out) : 23;
    }
    case kXoExternalContextResult: {
        // The result and it variables are lent without an added reference, unlike object handles.
        // An external that wants to keep one must call VariableRetain.
        Variable* result = XoExternalResultVariable();
        if (result == nullptr) return 1;
        *static_cast<XoExternalVariableRef*>(out) = result;
        return 0;
    }
    case kXoExternalContextIt: {
        // Set only while callHandler is running a handler whose frame has such a variable; at
        // other times the answer is 1.
        Variable* it = XoExternalItVariable();
        if (it == nullptr) return 1;
        *static_cast<XoExternalVariableRef*>(out) = it;
        return 0;
    }
    case kXoExternalContextCaseSensitive:
        *static_cast<XoExternalBool*>(out) = context != nullptr && context->getCaseSensitive();
        return 0;
    case kXoExternalContextConvertOctals:
        *static_cast<XoExternalBool*>(out) = context != nullptr && context->convertOctals;
        return 0;
    case kXoExternalContextItemDelimiter:
    case kXoExternalContextLineDelimiter:
    case kXoExternalContextColumnDelimiter:
    case kXoExternalContextRowDelimiter: {
        // Outside a handler the delimiters come from a fresh local context, so the query still has
        // an answer. A delimiter that is null is given as empty text.
        ContextFor use;
        XoExecContext& c = use.get();
        XoStringRef delimiter = query == kXoExternalContextItemDelimiter     ? c.itemDelimiter
                                : query == kXoExternalContextLineDelimiter   ? c.lineDelimiter
                                : query == kXoExternalContextColumnDelimiter ? c.columnDelimiter
                                                                             : c.rowDelimiter;
        return Delimiter(delimiter != nullptr ? delimiter : kXoEmptyString, options, out);
    }
    case kXoExternalContextDefaultStack: {
        XoObject* stack = Xodefaultstack.get();
        return stack != nullptr ? HandleOut(stack, out) : 30;
    }
    case kXoExternalContextDefaultCard: {
        // The default stack is tested before its card is asked for; a missing stack and a missing
        // card both give 30.
        if (Xodefaultstack.get() == nullptr) return 30;
        XoObject* card = XoDefaultStackCurrentCard();
        return card != nullptr ? HandleOut(card, out) : 30;
    }
    case kXoExternalContextWholeMatches:
        *static_cast<XoExternalBool*>(out) = context != nullptr && context->wholeMatches;
        return 0;
    case kXoExternalContextUnicodeAware:
        *static_cast<XoExternalBool*>(out) = 1;
        return 0;
    default:
        return 20;
    }
}

Error Reserved() {
    return 2;
}

// The record is filled by position, so the order here must match the fields of
// XoExternalInterfaceTable. A function moved or dropped would put the ones after it in the wrong
// slots, which is why unsupported entries keep a placeholder that returns 2.
const XoExternalInterfaceTable kInterface = {
    XO_EXTERNAL_INTERFACE_VERSION,
    RunOnMainThread,
    ContextQueryChar,
    VariableCreate,
    VariableRetain,
    VariableRelease,
    VariableQuery,
    VariableClear,
    VariableExchange,
    VariableStore,
    VariableFetch,
    VariableAppend,
    NotImplemented,
    NotImplemented,
    VariableCountKeys,
    VariableIterateKeys,
    VariableRemoveKey,
    VariableLookupKey,
    ObjectResolve,
    ObjectExists,
    ObjectRetain,
    ObjectRelease,
    ObjectDispatch,
    Wait,
    BreakWait,
    ObjectGet,
    ObjectSet,
    EngineQuery,
    ObjectUpdate,
    ContextEvaluate,
    ContextExecute,
    ContextQuery,
    Reserved,
};

} // namespace

const void* XoExternalV1InterfaceTable() {
    // The record is a constant with static lifetime, so an external may keep the pointer it gets
    // in XoExternalV1::initialize and use it in later handler calls.
    return &kInterface;
}
