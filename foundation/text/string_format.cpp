// The foundation's printf: the C library's conversions plus %@, which inserts the text of any
// foundation value (%*@ takes a pointer to an XoRange first and inserts that range of it).
//
// Each conversion is parsed and its arguments taken with their real types through va_arg
// (int, long, long long, intmax_t, ptrdiff_t, size_t, double, long double, pointers, C
// strings); the conversion alone is then formatted by snprintf. Argument sizes therefore
// follow the host's own calling convention, whatever size modifier the caller wrote.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace {

// The modifier as the caller wrote it. AppendIntegerOfSize turns it into the type read from the
// argument list and HostModifier into the text snprintf sees. The two must agree for each value,
// because snprintf reads its argument with the type its format names.
enum class Size {
    kNone,
    kChar,
    kShort,
    kLong,
    kLongLong,
    kIntMax,
    kPtrDiff,
    kSize,
    kLongDouble,
    kInt64,
    kInt32
};

// Size modifiers, longest first so "hh" wins over "h" and "ll" over "l".
struct Modifier {
    const char* text = nullptr;
    // The table is searched in order and the first match wins, so a new entry that begins with an
    // existing one must stand before it.
    Size size;
};
constexpr Modifier kModifiers[] = {
    {"hh", Size::kChar},   {"h", Size::kShort},   {"ll", Size::kLongLong}, {"l", Size::kLong},
    {"j", Size::kIntMax},  {"t", Size::kPtrDiff}, {"z", Size::kSize},      {"L", Size::kLongDouble},
    {"I64", Size::kInt64}, {"I32", Size::kInt32},
};

// Picks the argument type and the formatter. kPercent and kValue are handled by AppendConversion
// itself and never reach snprintf.
enum class Class { kSigned, kUnsigned, kChar, kFloat, kPointer, kString, kPercent, kValue };

struct ConversionChar {
    char conversion;
    Class type;
};
// The complete set of accepted conversion characters. A character absent from here, such as 'n',
// makes ParseConversion fail and with it the whole format.
constexpr ConversionChar kConversions[] = {
    {'d', Class::kSigned},   {'i', Class::kSigned},   {'o', Class::kUnsigned}, {'u', Class::kUnsigned},
    {'x', Class::kUnsigned}, {'X', Class::kUnsigned}, {'c', Class::kChar},     {'a', Class::kFloat},
    {'A', Class::kFloat},    {'e', Class::kFloat},    {'E', Class::kFloat},    {'f', Class::kFloat},
    {'F', Class::kFloat},    {'g', Class::kFloat},    {'G', Class::kFloat},    {'p', Class::kPointer},
    {'s', Class::kString},   {'%', Class::kPercent},  {'@', Class::kValue},
};

// One parsed conversion. `c_format` is what snprintf gets: the flags, width and precision as
// written, the host's own modifier and the conversion character.
struct Conversion {
    // Just past the conversion character, where FormatInto resumes.
    const char* end = nullptr;
    // A "*" stays in c_format, so snprintf must be handed an int for each star that is set here.
    bool star_width = false;
    bool star_precision = false;
    Size size = Size::kNone;
    Class type = Class::kSigned;
    // Holds the terminator too; ParseConversion refuses a conversion that would not fit.
    char c_format[64] = {};
};

// Gives the C library's spelling of a modifier for the class. Modifiers that mean nothing for the
// class are dropped, so "%hs" is formatted as "%s".
const char* HostModifier(Class type, Size size) {
    switch (type) {
    case Class::kSigned:
    case Class::kUnsigned:
        switch (size) {
        case Size::kChar:
            return "hh";
        case Size::kShort:
            return "h";
        case Size::kLong:
            return "l";
        case Size::kLongLong:
        // These three are read as long long by AppendIntegerOfSize, so "%I64d" and "%Ld" both
        // become "%lld".
        case Size::kInt64:
        case Size::kLongDouble:
            return "ll";
        case Size::kIntMax:
            return "j";
        case Size::kPtrDiff:
            return "t";
        case Size::kSize:
            return "z";
        // No modifier and I32 both mean a plain int here, matching the default case of
        // AppendIntegerOfSize.
        default:
            return "";
        }
    case Class::kChar:
    case Class::kString:
        return size == Size::kLong ? "l" : "";
    case Class::kFloat:
        return size == Size::kLongDouble ? "L" : "";
    default:
        return "";
    }
}

// Parses the conversion that starts at the "%" of `start`; false for a character the
// formatter does not accept.
bool ParseConversion(const char* start, Conversion& r_conversion) {
    Conversion conversion;
    const char* p = start + 1;
    // strchr also finds the terminating zero of its set, so without the test for 0 the scan would
    // run past the end of the format.
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr)
        ++p;
    if (*p == '*') {
        conversion.star_width = true;
        ++p;
    } else {
        while (*p >= '0' && *p <= '9')
            ++p;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            conversion.star_precision = true;
            ++p;
        } else {
            // A "." without digits is accepted and copied as written; the C library reads it as a
            // precision of zero.
            while (*p >= '0' && *p <= '9')
                ++p;
        }
    }
    // Remembered because c_format takes the text up to here and then the host's modifier in place
    // of the caller's.
    const char* modifier_start = p;
    for (const Modifier& modifier : kModifiers) {
        size_t length = std::strlen(modifier.text);
        if (std::strncmp(p, modifier.text, length) == 0) {
            conversion.size = modifier.size;
            p += length;
            break;
        }
    }
    const ConversionChar* found = nullptr;
    for (const ConversionChar& candidate : kConversions)
        if (*p != 0 && candidate.conversion == *p) found = &candidate;
    // Also the way out for a format that ends inside a conversion: *p is then the terminating
    // zero, which matches no entry.
    if (found == nullptr) return false;
    conversion.type = found->type;
    conversion.end = p + 1;
    size_t head = size_t(modifier_start - start);
    const char* host = HostModifier(found->type, conversion.size);
    // The 2 stands for the conversion character and the terminator. With "ll" a head of 60
    // characters just fills the 64 bytes, and one of 61 is refused.
    if (head + std::strlen(host) + 2 > sizeof(conversion.c_format)) return false;
    // For "%-8.3I64d" the head is the 5 characters "%-8.3"; "ll" makes it 7 long, 'd' goes to
    // index 7 and the zero to index 8, giving "%-8.3lld".
    std::memcpy(conversion.c_format, start, head);
    std::strcpy(conversion.c_format + head, host);
    size_t length = std::strlen(conversion.c_format);
    conversion.c_format[length] = *p;
    conversion.c_format[length + 1] = 0;
    // Written only on success, so a failed parse leaves the caller's conversion untouched.
    r_conversion = conversion;
    return true;
}

// Formats one value by the conversion into the string; false with nothing pending when the C
// library refuses it.
template <typename T>
bool AppendFormatted(XoStringRef result, const Conversion& conversion, int width, int precision, T value) {
    // May run twice, once to measure and once into a larger block. That works because the value
    // was already taken from the argument list; a va_arg in here would consume a second argument.
    // Width comes before precision, the order in which the C library expects the stars.
    auto format = [&](char* buffer, size_t size) {
        if (conversion.star_width && conversion.star_precision)
            return std::snprintf(buffer, size, conversion.c_format, width, precision, value);
        if (conversion.star_width) return std::snprintf(buffer, size, conversion.c_format, width, value);
        if (conversion.star_precision)
            return std::snprintf(buffer, size, conversion.c_format, precision, value);
        return std::snprintf(buffer, size, conversion.c_format, value);
    };
    char local[128];
    int length = format(local, sizeof(local));
    // A negative result is the C library's refusal, for example of a wide character in "%ls" that
    // the current C locale cannot convert.
    if (length < 0) return false;
    // snprintf returns the full length without the terminator, even when it cut the text. A length
    // of 127 therefore fits in the local buffer, while 128 needs a block of 129 bytes.
    if (size_t(length) < sizeof(local)) return XoStringAppendNativeChars(result, local, uint32_t(length));
    void* block = nullptr;
    if (!XoMemoryAllocate(size_t(length) + 1, block)) return false;
    char* buffer = static_cast<char*>(block);
    format(buffer, size_t(length) + 1);
    // The outcome is kept so that the block is freed whether or not the append succeeds.
    bool appended = XoStringAppendNativeChars(result, buffer, uint32_t(length));
    XoMemoryDeallocate(buffer);
    return appended;
}

// Takes one integer in the signedness of the conversion. The list is passed by pointer so that the
// caller sees it advanced; after a by-value va_list has been read in a callee, its state in the
// caller is indeterminate.
template <typename Signed, typename Unsigned>
bool AppendInteger(XoStringRef result, const Conversion& conversion, int width, int precision,
                   va_list* arguments) {
    if (conversion.type == Class::kSigned)
        return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, Signed));
    return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, Unsigned));
}

bool AppendIntegerOfSize(XoStringRef result, const Conversion& conversion, int width, int precision,
                         va_list* arguments) {
    switch (conversion.size) {
    case Size::kLong:
        return AppendInteger<long, unsigned long>(result, conversion, width, precision, arguments);
    case Size::kLongLong:
    case Size::kInt64:
    case Size::kLongDouble:
        return AppendInteger<long long, unsigned long long>(result, conversion, width, precision, arguments);
    case Size::kIntMax:
        return AppendInteger<intmax_t, uintmax_t>(result, conversion, width, precision, arguments);
    case Size::kPtrDiff:
        return AppendInteger<ptrdiff_t, std::make_unsigned_t<ptrdiff_t>>(result, conversion, width, precision,
                                                                         arguments);
    case Size::kSize:
        return AppendInteger<std::make_signed_t<size_t>, size_t>(result, conversion, width, precision,
                                                                 arguments);
    // char and short arguments also land here, since they are promoted to int when passed through
    // "...". The "hh" or "h" in c_format makes snprintf narrow the value again.
    default:
        return AppendInteger<int, unsigned>(result, conversion, width, precision, arguments);
    }
}

// The text of a value for %@: "(null)", a string itself, or the value's description.
bool AppendValue(XoStringRef result, const XoRange& range, XoValueRef value) {
    if (value == nullptr) {
        XoAutoRef<XoString> null_text;
        // The range applies to this text as well: {1, 4} of "(null)" inserts "null".
        return XoStringCreateWithCString("(null)", null_text.out()) &&
               XoStringAppendSubstring(result, null_text.get(), range);
    }
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeString)
        return XoStringAppendSubstring(result, static_cast<XoStringRef>(value), range);
    // Remembered so that an error already pending before the call is not mistaken for a failure to
    // make this description.
    XoErrorRef pending = XoErrorPeek();
    XoAutoRef<XoString> description;
    if (!XoValueCopyDescription(value, description.out())) {
        // A kind without a description contributes nothing; a failure to make one fails.
        return XoErrorPeek() == pending;
    }
    return XoStringAppendSubstring(result, description.get(), range);
}

bool AppendConversion(XoStringRef result, const Conversion& conversion, va_list* arguments) {
    // Returns before anything is read from the list, so "%%" uses up no argument.
    if (conversion.type == Class::kPercent) return XoStringAppendNativeChar(result, '%');
    if (conversion.type == Class::kValue) {
        // Flags and widths have no effect; "*" as width brings the range, as precision nothing.
        XoRange range = XoRangeMake(0, kXoRangeToEnd);
        if (conversion.star_width) {
            // The range pointer comes before the value in the list and must be read first. A null
            // pointer is consumed all the same and leaves the whole text selected.
            const XoRange* given = va_arg(*arguments, const XoRange*);
            if (given != nullptr) range = *given;
        }
        return AppendValue(result, range, va_arg(*arguments, XoValueRef));
    }
    // Width, precision and value are read in the order C callers pass them. The first two need
    // statements of their own, because the evaluation order of arguments within one call is
    // unspecified.
    int width = conversion.star_width ? va_arg(*arguments, int) : 0;
    int precision = conversion.star_precision ? va_arg(*arguments, int) : 0;
    switch (conversion.type) {
    case Class::kSigned:
    case Class::kUnsigned:
        return AppendIntegerOfSize(result, conversion, width, precision, arguments);
    case Class::kChar:
        if (conversion.size == Size::kLong)
            return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, wint_t));
        // A char arrives promoted to int, just as a float arrives as a double below; reading the
        // narrower type with va_arg would be undefined.
        return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, int));
    case Class::kFloat:
        if (conversion.size == Size::kLongDouble)
            return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, long double));
        return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, double));
    case Class::kPointer:
        return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, void*));
    case Class::kString:
        if (conversion.size == Size::kLong)
            return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, const wchar_t*));
        return AppendFormatted(result, conversion, width, precision, va_arg(*arguments, const char*));
    default:
        return false;
    }
}

// Alternates between runs of plain text and conversions: "a%db" appends "a", then the number, then
// "b". On failure the text appended so far stays in the result, so the caller has to discard it.
bool FormatInto(XoStringRef result, const char* format, va_list* arguments) {
    // A null format counts as an empty one and succeeds.
    const char* p = format != nullptr ? format : "";
    while (*p != 0) {
        const char* percent = std::strchr(p, '%');
        const char* run_end = percent != nullptr ? percent : p + std::strlen(p);
        if (run_end > p && !XoStringAppendNativeChars(result, p, uint32_t(run_end - p))) return false;
        if (percent == nullptr) break;
        Conversion conversion;
        if (!ParseConversion(percent, conversion) || !AppendConversion(result, conversion, arguments))
            return false;
        p = conversion.end;
    }
    return true;
}

} // namespace

bool XoStringFormatV(XoStringRef& r_string, const char* format, va_list arguments) {
    XoAutoRef<XoString> result;
    if (!XoStringCreateMutable(0, result.out())) return false;
    // FormatInto needs a pointer to a va_list. Where va_list is an array type, the parameter has
    // decayed to a pointer and its address would have the wrong type; a local copy has the right
    // one on every host.
    va_list copy;
    va_copy(copy, arguments);
    bool formatted = FormatInto(result.get(), format, &copy);
    va_end(copy);
    XoStringRef frozen = nullptr;
    // On either failure `result` still holds its reference and releases the partial text, and
    // r_string keeps its old value.
    if (!formatted || !XoStringCopyAndRelease(result.get(), frozen)) return false;
    result.take(); // the frozen string took the reference over
    r_string = frozen;
    return true;
}

bool XoStringFormat(XoStringRef& r_string, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool formatted = XoStringFormatV(r_string, format, arguments);
    va_end(arguments);
    return formatted;
}

// The text is completed in a string of its own before the target is touched. A failed format
// therefore leaves the target as it was, and a target passed as its own %@ argument is read before
// it grows.
bool XoStringAppendFormatV(XoStringRef string, const char* format, va_list arguments) {
    XoAutoRef<XoString> text;
    return XoStringFormatV(text.out(), format, arguments) && XoStringAppend(string, text.get());
}

bool XoStringAppendFormat(XoStringRef string, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The outcome waits in a local because va_end must run in the function that called va_start,
    // before it returns.
    bool appended = XoStringAppendFormatV(string, format, arguments);
    va_end(arguments);
    return appended;
}
