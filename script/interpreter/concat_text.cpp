// Concatenation texts: native characters on the stack, a string only when the text needs one.
#include "script/interpreter/concat_text.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <cstring>

XoConcatText::~XoConcatText() {
    XoValueRelease(m_string);
}

bool XoConcatText::spill() {
    return XoStringCreateMutable(m_length, m_string) &&
           XoStringAppendNativeChars(m_string, m_chars, m_length);
}

bool XoConcatText::appendNativeChars(const char* chars, uint32_t count) {
    if (m_string == nullptr && count <= kLocalChars - m_length) {
        // Pieces are mostly a few characters: a loop costs less than a call.
        char* at = m_chars + m_length;
        for (uint32_t i = 0; i < count; i++)
            at[i] = chars[i];
        m_length += count;
        return true;
    }
    if (m_string == nullptr && !spill()) return false;
    return XoStringAppendNativeChars(m_string, chars, count);
}

bool XoConcatText::appendString(XoStringRef string) {
    if (m_string == nullptr) {
        if (const char* chars = XoStringGetNativeCharPtr(string))
            return appendNativeChars(chars, XoStringGetLength(string));
        if (!spill()) return false;
    }
    return XoStringAppend(m_string, string);
}

bool XoConcatText::appendReal(XoExecContext& context, double value) {
    // A whole number goes straight into the characters on the stack when they have room.
    if (m_string == nullptr && kLocalChars - m_length >= kXoWholeTextLimit) {
        uint32_t length =
            XoRealFormatToChars(m_chars + m_length, kLocalChars - m_length, value, context.numberFormatWidth,
                                context.numberFormatTrailing, context.numberFormatForce);
        if (length != 0) {
            m_length += length;
            return true;
        }
    }
    char text[kXoRealTextLimit];
    uint32_t length = XoRealFormatToChars(text, sizeof(text), value, context.numberFormatWidth,
                                          context.numberFormatTrailing, context.numberFormatForce);
    if (length != 0) return appendNativeChars(text, length);
    // A format too wide for the stack.
    XoAutoRef<XoString> formatted;
    return context.formatReal(value, formatted.out()) && appendString(formatted.get());
}

const char* XoConcatText::nativeChars(uint32_t& r_length) const {
    if (m_string == nullptr) {
        r_length = m_length;
        return m_chars;
    }
    r_length = XoStringGetLength(m_string);
    return XoStringGetNativeCharPtr(m_string);
}

bool XoConcatText::makeName(XoNameRef& r_name) {
    if (m_string != nullptr) return XoNameCreate(m_string, r_name);
    return XoNameCreateWithNativeChars(m_chars, m_length, r_name);
}

bool XoConcatText::appendTo(XoStringRef string) const {
    if (m_string != nullptr) return XoStringAppend(string, m_string);
    return XoStringAppendNativeChars(string, m_chars, m_length);
}

bool XoConcatText::makeValue(bool as_data, XoValueRef& r_value) const {
    uint32_t length = m_length;
    const char* chars = m_chars;
    if (m_string != nullptr) {
        if (!as_data) {
            XoStringRef copy = nullptr;
            if (!XoStringCopy(m_string, copy)) return false;
            r_value = copy;
            return true;
        }
        // Bytes gave native text only.
        chars = XoStringGetNativeCharPtr(m_string);
        length = XoStringGetLength(m_string);
        if (chars == nullptr) return false;
    }
    if (as_data) {
        XoDataRef data = nullptr;
        if (!XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(chars), length, data)) return false;
        r_value = data;
        return true;
    }
    XoStringRef string = nullptr;
    if (!XoStringCreateWithNativeChars(chars, length, string)) return false;
    r_value = string;
    return true;
}
