// Array key texts: native characters on the stack, a string only when the text needs one.
#include "script/interpreter/array_key.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <cstring>

XoArrayKeyText::~XoArrayKeyText() {
    XoValueRelease(m_string);
}

// Moves the text from the stack buffer into a mutable string. From then on pieces go to the
// string, and m_chars and m_length are no longer kept up to date.
bool XoArrayKeyText::spill() {
    return XoStringCreateMutable(m_length, m_string) &&
           XoStringAppendNativeChars(m_string, m_chars, m_length);
}

bool XoArrayKeyText::appendNativeChars(const char* chars, uint32_t count) {
    // Comparing with the room left avoids a sum that could wrap, and m_length never exceeds
    // kLocalChars. With 90 of 96 characters used, a piece of 6 still fits and one of 7 spills.
    if (m_string == nullptr && count <= kLocalChars - m_length) {
        std::memcpy(m_chars + m_length, chars, count);
        m_length += count;
        return true;
    }
    if (m_string == nullptr && !spill()) return false;
    return XoStringAppendNativeChars(m_string, chars, count);
}

bool XoArrayKeyText::appendString(XoStringRef string) {
    if (m_string == nullptr) {
        // A string without native characters gives null here and forces the spill, even when it is
        // short.
        if (const char* chars = XoStringGetNativeCharPtr(string))
            return appendNativeChars(chars, XoStringGetLength(string));
        if (!spill()) return false;
    }
    return XoStringAppend(m_string, string);
}

bool XoArrayKeyText::appendReal(XoExecContext& context, double value) {
    char text[kXoRealTextLimit];
    uint32_t length = XoRealFormatToChars(text, sizeof(text), value, context.numberFormatWidth,
                                          context.numberFormatTrailing, context.numberFormatForce);
    if (length != 0) return appendNativeChars(text, length);
    // A format too wide for the stack.
    XoAutoRef<XoString> formatted;
    return context.formatReal(value, formatted.out()) && appendString(formatted.get());
}

// Once spilled, the buffer holds only the beginning of the text, so the string has to be asked
// first.
bool XoArrayKeyText::makeName(XoNameRef& r_name) {
    if (m_string != nullptr) return XoNameCreate(m_string, r_name);
    return XoNameCreateWithNativeChars(m_chars, m_length, r_name);
}
