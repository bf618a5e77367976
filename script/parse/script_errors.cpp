// The script error lists.
#include "script/parse/script_errors.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/parse/script_point.h"

namespace {

// The string form of a hint value; kinds without one give no hint.
bool CopyHintText(XoValueRef value, XoStringRef& r_text) {
    // A kind above kXoValueTypeCodeArray answers true with a null text, so addValue still writes
    // the line, without a hint; false is left for a failed conversion.
    if (XoValueGetTypeCode(value) > kXoValueTypeCodeArray) {
        r_text = nullptr;
        return true;
    }
    return XoValueConvertToString(value, r_text);
}

} // namespace

XoScriptErrorList Xoparseerrors;
XoScriptErrorList Xoexecerrors;
int32_t Xoerrorlock = 0;
XoObjectHandle Xoerrorobject;

bool XoScriptErrorList::createText() {
    XoStringRef text = nullptr;
    // The new string is made before the old one is released: when this fails, the list keeps its
    // text, first position and lock.
    if (!XoStringCreateMutable(0, text)) return false;
    XoValueRelease(m_text);
    m_text = text;
    m_first_line = 0;
    m_first_column = 0;
    m_count = 0;
    m_locked = 0;
    m_reported = 0;
    return true;
}

void XoScriptErrorList::releaseText() {
    XoValueRelease(m_text);
    m_text = nullptr;
}

bool XoScriptErrorList::isRecording() const {
    return Xoerrorlock <= 0 && m_locked == 0 && m_text != nullptr;
}

bool XoScriptErrorList::isEmpty() const {
    return m_text == nullptr || XoStringIsEmpty(m_text);
}

bool XoScriptErrorList::add(uint16_t code, XoScriptPoint& point) {
    if (!isRecording()) return true;
    uint16_t line, column;
    point.getNodePosition(line, column);
    XoAutoRef<XoString> hint;
    // The token's units are copied as they stand. With a token length of 0, as after an
    // unterminated comment, the hint is empty and the line has three fields.
    if (!XoStringCreateWithChars(point.getTokenText(), static_cast<uint32_t>(point.getTokenLength()),
                                 hint.out()))
        return false;
    return appendLine(code, line, column, hint.get());
}

bool XoScriptErrorList::addAt(uint16_t code, uint16_t line, uint16_t column) {
    if (!isRecording()) return true;
    return appendLine(code, line, column, nullptr);
}

bool XoScriptErrorList::addUnsigned(uint16_t code, uint16_t line, uint16_t column, uint32_t number) {
    if (!isRecording()) return true;
    XoAutoRef<XoString> hint;
    if (!XoStringFormat(hint.out(), "%u", number)) return false;
    return appendLine(code, line, column, hint.get());
}

bool XoScriptErrorList::addCString(uint16_t code, uint16_t line, uint16_t column, const char* text) {
    if (!isRecording()) return true;
    XoAutoRef<XoString> hint;
    if (text != nullptr && !XoStringCreateWithCString(text, hint.out())) return false;
    return appendLine(code, line, column, hint.get());
}

bool XoScriptErrorList::addValue(uint16_t code, uint16_t line, uint16_t column, XoValueRef value) {
    if (!isRecording()) return true;
    XoAutoRef<XoString> hint;
    if (value != nullptr && !CopyHintText(value, hint.out())) return false;
    return appendLine(code, line, column, hint.get());
}

bool XoScriptErrorList::appendLine(uint16_t code, uint16_t line, uint16_t column, XoStringRef hint) {
    if (m_text == nullptr) return true;
    // The first position comes from the first error with a nonzero line: after errors at 0,0 and
    // 3,7 it is 3,7. It is taken ahead of the cap, so a full list can still learn it.
    if (line != 0 && m_first_line == 0) {
        m_first_line = line;
        m_first_column = column;
    }
    if (m_count >= kMaximumLines) return true;
    // The separator goes in front of a line and is left out while the text is empty, so appending
    // adds no trailing line feed.
    const char* separator = XoStringIsEmpty(m_text) ? "" : "\n";
    bool appended = false;
    if (hint == nullptr || XoStringIsEmpty(hint)) {
        appended = XoStringAppendFormat(m_text, "%s%d,%d,%d", separator, code, line, column);
    } else {
        // Only the hint's first line is kept: the list is line-oriented.
        uint32_t length = XoStringGetLength(hint);
        uint32_t cut = 0;
        // For the hint "ab\ncd" the loop stops with cut at 2 and "ab" is written; a hint that
        // begins with a line feed gives cut 0 and an empty fourth field.
        while (cut < length && XoStringGetCharAtIndex(hint, cut) != '\n')
            cut++;
        XoRange range = XoRangeMake(0, cut);
        appended =
            XoStringAppendFormat(m_text, "%s%d,%d,%d,%*@", separator, code, line, column, &range, hint);
    }
    if (!appended) return false;
    // A failed append returns before this, so a lost line does not use up one of the
    // kMaximumLines.
    m_count++;
    return true;
}

bool XoScriptErrorList::copyText(XoStringRef& r_text) const {
    if (m_text == nullptr) {
        r_text = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    return XoStringCopy(m_text, r_text);
}

void XoScriptErrorList::getFirstPosition(uint16_t& r_line, uint16_t& r_column) const {
    r_line = m_first_line;
    r_column = m_first_column;
}

bool XoScriptErrorList::setText(XoStringRef text, bool locked) {
    XoStringRef copy = nullptr;
    // appendLine appends in place, so the list needs a mutable copy of its own. Copying before the
    // release also lets the string passed in be the list's own m_text.
    if (!XoStringMutableCopy(text, copy)) return false;
    XoValueRelease(m_text);
    m_text = copy;
    m_locked = locked ? 1 : 0;
    return true;
}

bool XoScriptErrorList::clear() {
    // When createText fails, Xoerrorobject is kept along with the old text, so the object and the
    // lines still belong together.
    if (!createText()) return false;
    if (this == &Xoexecerrors) Xoerrorobject.clear();
    return true;
}

bool XoScriptErrorsInitialize() {
    Xoerrorlock = 0;
    if (!Xoparseerrors.createText()) return false;
    if (!Xoexecerrors.createText()) {
        Xoparseerrors.releaseText();
        return false;
    }
    return true;
}

void XoScriptErrorsFinalize() {
    Xoparseerrors.releaseText();
    Xoexecerrors.releaseText();
    Xoerrorobject.clear();
}
