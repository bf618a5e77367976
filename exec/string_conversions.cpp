// Conversions between numbers and characters, code points and bytes: numToChar,
// numToNativeChar, numToCodepoint, numToByte and their inverses.
#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/text/string_index.h"
#include "foundation/values/data.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cstring>

namespace {

// What charToNum gives for a single byte under useUnicode: no 16-bit unit can be read.
constexpr uint32_t kNoUnicodeUnit = 0xFFFFFFFFu;

// Unicode ends at 0x10FFFF, so values from here up cannot be encoded as one unit or as a surrogate
// pair.
constexpr XoCodepoint kFirstNonCodepoint = 0x110000;
constexpr XoUnichar kReplacementCharacter = 0xFFFD;

// Hands the new string over, or marks the failure to make it.
void SetString(XoExecContext& context, bool made, XoStringRef string, XoStringRef& r_string) {
    // On failure r_string is left untouched, so callers must go by the status.
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_string = string;
}

// Null means the status is already set to error. Callers test for it before storing, so r_value is
// never overwritten with null.
XoValueRef NumberOrFail(XoExecContext& context, uint32_t value) {
    XoNumberRef number = nullptr;
    if (!XoNumberCreateWithUnsignedInteger(value, number)) {
        context.status = kXoExecStatusError;
        return nullptr;
    }
    return number;
}

// Counts whole characters, not 16-bit units: "e" followed by the combining accent U+0301 is two
// units but one character. The range over all units is mapped to a range of characters, whose
// length is the count.
uint32_t CharacterCount(XoStringRef string) {
    XoRange characters{0, 0};
    XoStringUnmapGraphemeIndices(string, XoRangeMake(0, XoStringGetLength(string)), characters);
    return characters.length;
}

// The native code of the first character: its native form's first byte ("?" for a character
// that has none). False when the native form cannot be made.
bool FirstNativeCode(XoStringRef string, uint32_t& r_code) {
    uint32_t length = 0;
    const char* native = XoStringGetNativeCharPtrAndLength(string, length);
    if (native == nullptr || length == 0) return false;
    // The cast through uint8_t keeps the code in 0 to 255. Where char is signed, byte 0xE9 would
    // otherwise widen to 0xFFFFFFE9 instead of 233.
    r_code = static_cast<uint8_t>(native[0]);
    return true;
}

} // namespace

// The type of the result depends on useUnicode: for 65 it is either two bytes of data, 0x41 0x00,
// or the one-character string "A".
void XoStringsEvalNumToChar(XoExecContext& context, uint32_t code, XoValueRef& r_value) {
    if (context.useUnicode) {
        // The low 16 bits as a UTF-16 unit in the host's (little-endian) byte order.
        uint16_t unit = static_cast<uint16_t>(code);
        uint8_t bytes[2];
        std::memcpy(bytes, &unit, sizeof(bytes));
        XoDataRef data = nullptr;
        if (!XoDataCreateWithBytes(bytes, 2, data)) {
            context.status = kXoExecStatusError;
            return;
        }
        r_value = data;
        return;
    }
    // Larger codes wrap to their low byte: 321 is 0x141, which gives 0x41, "A".
    // XoStringsEvalNumToNativeChar gives "?" for the same code.
    char native = static_cast<char>(code & 0xFF);
    XoStringRef string = nullptr;
    if (!XoStringCreateWithNativeChars(&native, 1, string)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = string;
}

void XoStringsEvalNumToNativeChar(XoExecContext& context, uint32_t code, XoStringRef& r_string) {
    char native = code > 255 ? '?' : static_cast<char>(code);
    XoStringRef string = nullptr;
    bool made = XoStringCreateWithNativeChars(&native, 1, string);
    SetString(context, made, string, r_string);
}

void XoStringsEvalNumToCodepoint(XoExecContext& context, uint32_t code, XoStringRef& r_string) {
    // Preset to the answer for a code out of range, so 0x110000 gives the single unit U+FFFD. A
    // valid code overwrites it: 0x1F600 becomes the pair 0xD83D 0xDE00 with a count of 2.
    XoUnichar units[2] = {kReplacementCharacter, 0};
    uint32_t count = 1;
    if (code < kFirstNonCodepoint) count = XoStringCodepointToSurrogates(code, units);
    XoStringRef string = nullptr;
    bool made = XoStringCreateWithChars(units, count, string);
    SetString(context, made, string, r_string);
}

void XoStringsEvalNumToByte(XoExecContext& context, int32_t code, XoDataRef& r_data) {
    // Negative and large codes wrap: -1 gives 255 and 256 gives 0.
    uint8_t byte = static_cast<uint8_t>(code & 0xFF);
    XoDataRef data = nullptr;
    if (!XoDataCreateWithBytes(&byte, 1, data)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = data;
}

void XoStringsEvalCharToNum(XoExecContext& context, XoValueRef value, XoValueRef& r_value) {
    // Native text is its own bytes: its first character is read in place, without making the
    // data a string converts to.
    if (!context.useUnicode && XoValueGetTypeCode(value) == kXoValueTypeCodeString &&
        XoStringIsNative(static_cast<XoStringRef>(value))) {
        uint32_t length = 0;
        const char* chars = XoStringGetNativeCharPtrAndLength(static_cast<XoStringRef>(value), length);
        // Without a native pointer control falls through to the general conversion below, so this
        // shortcut never decides a failure by itself.
        if (chars != nullptr) {
            if (length == 0) {
                r_value = XoValueRetainAs(kXoEmptyString);
                return;
            }
            XoValueRef number = NumberOrFail(context, static_cast<uint8_t>(chars[0]));
            if (number != nullptr) r_value = number;
            return;
        }
    }
    XoAutoRef<XoData> data;
    if (!context.convertToData(value, data.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    uint32_t length = XoDataGetLength(data.get());
    if (length == 0) {
        // Empty input gives the empty string and not a number, which is why the result is a
        // general value reference.
        r_value = XoValueRetainAs(kXoEmptyString);
        return;
    }
    const uint8_t* bytes = XoDataGetBytePtr(data.get());
    uint32_t code = bytes[0];
    if (context.useUnicode) {
        uint16_t unit = 0;
        // The unit is copied in host byte order, mirroring XoStringsEvalNumToChar, so the bytes
        // 0x41 0x00 read back as 65. The length test keeps a single byte from being read past its
        // end.
        if (length >= 2) std::memcpy(&unit, bytes, sizeof(unit));
        code = length >= 2 ? unit : kNoUnicodeUnit;
    }
    XoValueRef number = NumberOrFail(context, code);
    if (number != nullptr) r_value = number;
}

void XoStringsEvalNativeCharToNum(XoExecContext& context, XoStringRef string, uint32_t& r_code) {
    if (XoStringIsEmpty(string)) {
        r_code = 0;
        return;
    }
    uint32_t code = 0;
    // The count is tested first, so the code is read only for exactly one character. Both failures
    // set just the status, with no error raised.
    if (CharacterCount(string) != 1 || !FirstNativeCode(string, code)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_code = code;
}

// Accepts one unit, or two that form a valid surrogate pair, and sets no status for anything else.
// Zero is therefore ambiguous: it stands for empty text, for longer text such as "AB" and for the
// character U+0000.
void XoStringsEvalCodepointToNum(XoExecContext&, XoStringRef string, uint32_t& r_code) {
    uint32_t length = XoStringGetLength(string);
    if (length == 1)
        r_code = XoStringGetCharAtIndex(string, 0);
    else if (length == 2 && XoStringIsValidSurrogatePair(string, 0))
        r_code = XoStringGetCodepointAtIndex(string, 0);
    else
        r_code = 0;
}

void XoStringsEvalByteToNum(XoExecContext& context, XoStringRef string, int32_t& r_integer) {
    if (XoStringIsEmpty(string)) {
        r_integer = 0;
        return;
    }
    uint32_t code = 0;
    // Unlike XoStringsEvalNativeCharToNum, a wrong number of characters raises a specific error
    // here; only a failed native form ends in the bare status.
    if (CharacterCount(string) != 1) {
        context.raiseError(kXoExecErrorByteToNum, nullptr);
        return;
    }
    if (!FirstNativeCode(string, code)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_integer = static_cast<int32_t>(code);
}
