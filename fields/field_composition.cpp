// Input-method composition in a field: the text an input method is composing stands in the
// field at the caret, replaced as the input method changes it, underlined, with the caret at the
// composition's own cursor. It leaves no undo record and sends no "textChanged"; what the input
// method commits is typed after the composed text is deleted (one undoable typing). A key that
// reaches the field, a press in it or the loss of the focus ends a composition, keeping what was
// composed as typed text and telling the input method to drop its own copy. The state is
// engine-wide: one field composes at a time. The event queue's composition events (type 13)
// arrive through Xoimecompositionhook, set here.
#include "fields/field.h"
#include "fields/field_ranges.h"

#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "installer/mode_hooks.h"
#include "objects/object_handle.h"
#include "runtime/event_queue.h"
#include "stacks/stack.h"

#include <algorithm>
#include <vector>

XoObjectHandle Xocomposingfield;

namespace {

// The composition: its start (an index of the field's text), its length and cursor (UTF-16
// units of the composed text) and the converted clause (offsets into it).
struct Composition {
    bool composing = false;
    int32_t start = 0;
    int32_t length = 0;
    int32_t cursor = 0;
    int32_t clause_start = 0;
    int32_t clause_end = 0;
};

Composition s_composition;

void Reset() {
    s_composition = Composition{};
    Xocomposingfield.clear();
}

// The text an input method composes, without the breaks a composition cannot hold.
bool CompositionString(const XoUnichar* chars, uint32_t count, XoStringRef& r_text) {
    std::vector<XoUnichar> units;
    units.reserve(count);
    for (uint32_t i = 0; i < count; i++)
        if (chars[i] != u'\n' && chars[i] != u'\r' && chars[i] != 0x2029 && chars[i] != 0)
            units.push_back(chars[i]);
    return XoStringCreateWithChars(units.data(), uint32_t(units.size()), r_text);
}

// Whether a field takes what an input method composes: open, focused, unlocked, not a list.
bool TakesComposition(XoField* field) {
    return field != nullptr && field->getOpenCount() > 0 && field->hasState(kXoObjectStateFocused) &&
           !field->hasFlag(kXoFieldFlagLockText) && !field->isListField() &&
           field->getParagraphs() != nullptr;
}

bool BelongsTo(XoField* field, XoStack* stack) {
    XoObjectHandle owner;
    field->getStack(owner);
    return stack == nullptr || owner.refersTo(stack);
}

// A composition event of the event queue: composing, the composition starts or goes on with
// its text and cursor, and the input method learns where the caret stands; otherwise the
// composition ends and the characters (the input method's result) are typed.
void ImeCompose(XoStack* stack, bool composing, uint32_t caret_bytes, const XoUnichar* chars,
                uint32_t count) {
    XoField* field = XoField::From(Xocomposingfield.get());
    if (field == nullptr || !field->isComposing()) field = XoField::From(Xofocusfield.get());
    if (!TakesComposition(field) || !BelongsTo(field, stack)) return;
    XoObjectHandle alive(field);
    if (composing) {
        // Without inline input the input method shows the composition itself.
        if (!Xoallowinlineinput) return;
        field->beginComposition();
        if (!field->replaceCompositionText(chars, count)) return;
        field->setCompositionCursor(caret_bytes);
        XoRectangle caret;
        if (field->compositionCaretRect(-1, caret))
            XoModeUpdateIme(field, true, caret.x, caret.y, caret.height);
        return;
    }
    field->endComposition(true, false);
    if (!alive.isValid() || count == 0) return;
    XoAutoRef<XoString> text;
    if (XoStringCreateWithChars(chars, count, text.out())) field->typeText(text.get());
}

[[maybe_unused]] const bool kRegistered = (Xoimecompositionhook = ImeCompose, true);

} // namespace

bool XoField::isComposing() const {
    if (!s_composition.composing || !Xocomposingfield.refersTo(this)) return false;
    if (getOpenCount() == 0 || m_paragraphs == nullptr) {
        // The field closed under its composition: what was composed stays as its text.
        Reset();
        return false;
    }
    return true;
}

void XoField::beginComposition() {
    if (isComposing()) return;
    if (XoField* other = From(Xocomposingfield.get()); other != nullptr && other != this)
        other->endComposition(false, false);
    Reset();
    s_composition.composing = true;
    s_composition.start = caretIndex();
    Xocomposingfield.assign(this);
}

bool XoField::replaceCompositionText(const XoUnichar* chars, uint32_t count) {
    if (!isComposing()) beginComposition();
    if (m_paragraphs == nullptr || hasFlag(kXoFieldFlagLockText)) return false;
    XoAutoRef<XoString> text;
    if (!CompositionString(chars, count, text.out())) return false;
    bool edited = hasState(kXoFieldStateEdited);
    if (s_composition.length == 0) {
        // The composition takes the selection's place.
        if (deleteSelectedText()) relayout(false);
        s_composition.start = caretIndex();
    }
    int32_t start = s_composition.start;
    if (!replaceText(0, start, start + s_composition.length, text.get(), true)) return false;
    setState(edited, kXoFieldStateEdited);
    s_composition.length = int32_t(XoStringGetLength(text.get()));
    s_composition.cursor = std::min(s_composition.cursor, s_composition.length);
    s_composition.clause_start = std::min(s_composition.clause_start, s_composition.length);
    s_composition.clause_end = std::min(s_composition.clause_end, s_composition.length);
    setCompositionCursor(uint32_t(s_composition.length) * 2);
    return true;
}

void XoField::setCompositionCursor(uint32_t bytes) {
    if (!isComposing()) return;
    s_composition.cursor = std::min(int32_t(bytes / 2), s_composition.length);
    int32_t from = s_composition.start + s_composition.cursor, to = from;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(m_paragraphs, from, to);
    placeCaret(paragraph, from, false);
    scrollToCaret();
    redrawAll();
}

void XoField::setConvertedClause(int32_t start, int32_t end) {
    if (!isComposing()) return;
    if (start > end) std::swap(start, end);
    s_composition.clause_start = std::clamp(start, 0, s_composition.length);
    s_composition.clause_end = std::clamp(end, 0, s_composition.length);
    redrawAll();
}

bool XoField::getCompositionRange(int32_t& r_start, int32_t& r_end) const {
    if (!isComposing()) return false;
    r_start = s_composition.start;
    r_end = s_composition.start + s_composition.length;
    return true;
}

void XoField::deleteCompositionText() {
    if (!isComposing() || s_composition.length == 0) return;
    bool edited = hasState(kXoFieldStateEdited);
    int32_t start = s_composition.start;
    replaceText(0, start, start + s_composition.length, nullptr, true);
    setState(edited, kXoFieldStateEdited);
    s_composition.length = s_composition.cursor = 0;
    s_composition.clause_start = s_composition.clause_end = 0;
    int32_t from = start, to = start;
    placeCaret(XoFieldParagraphAtIndex(m_paragraphs, from, to), from, false);
}

void XoField::endComposition(bool commit, bool notify) {
    if (!isComposing()) return;
    XoAutoRef<XoString> kept;
    if (!commit && s_composition.length > 0)
        XoFieldTextOfRange(m_paragraphs, s_composition.start, s_composition.start + s_composition.length,
                           kept.out());
    deleteCompositionText();
    Reset();
    XoObjectHandle alive(this);
    if (notify) XoModeUpdateIme(this, false, 0, 0, 0);
    if (!alive.isValid()) return;
    // What was composed stays as typed text: one undoable typing.
    if (kept.get() != nullptr && XoStringGetLength(kept.get()) > 0) typeText(kept.get());
    showCaret();
}

void XoField::cancelComposition(bool notify) {
    if (!isComposing()) return;
    deleteCompositionText();
    Reset();
    XoObjectHandle alive(this);
    if (notify) XoModeUpdateIme(this, false, 0, 0, 0);
    if (alive.isValid()) showCaret();
}

bool XoField::compositionCaretRect(int32_t offset, XoRectangle& r_rect) {
    if (m_focus_paragraph == nullptr) return false;
    XoParagraphRect caret;
    if (!isComposing() || s_composition.length == 0) {
        caret = getCaretRectangle();
    } else {
        if (offset < 0) offset = s_composition.cursor;
        if (offset > s_composition.length) return false;
        int32_t from = s_composition.start + offset, to = from;
        XoParagraph* paragraph = XoFieldParagraphAtIndex(m_paragraphs, from, to);
        caret = paragraph->getCaretRect(from, m_fixed_height, false, 0);
        caret.x += getTextOriginX();
        caret.y += getParagraphTop(paragraph);
    }
    r_rect = XoRectangle{int16_t(caret.x), int16_t(caret.y), uint16_t(std::max(caret.width, 1)),
                         uint16_t(std::max(caret.height, 0))};
    return true;
}

bool XoField::getConvertedClause(int32_t& r_start, int32_t& r_end) const {
    if (!isComposing()) return false;
    r_start = s_composition.clause_start;
    r_end = s_composition.clause_end;
    return true;
}

void XoField::activateInputMethod(bool on) {
    XoModeActivateIme(this, on && !hasFlag(kXoFieldFlagLockText) && !isListField());
}
