// The selection clipboard of fields, as desktop users know it: the text selected with the mouse
// in a field goes on the selection clipboard (`Xoselection`: the X PRIMARY selection, so that
// other programs paste it with their middle button), a mouse selection that ends empty gives the
// engine's up, and a middle click in an editable field in the browse tool pastes the selection
// clipboard at the click. Only where the display has a selection clipboard.
#include "fields/field.h"
#include "fields/field_ranges.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "services/clipboard/clipboard.h"

namespace {

// Texts shorter than this are offered character by character as keys.
constexpr uint32_t kKeyedPasteLimit = 32;

bool HasSelectionClipboard() {
    return Xoscreen != nullptr && Xoscreen->hasFeature(kXoDisplayFeatureSelectionClipboard) &&
           XoClipboardsCreate() && Xoselection != nullptr;
}

bool IsHighSurrogate(XoUnichar unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

} // namespace

void XoField::offerSelection() {
    if (isListField() || !HasSelectionClipboard()) return;
    XoAutoRef<XoData> styled;
    if (hasSelection() && selectionAsStyledData(styled.out())) {
        if (!Xoselection->lock()) return;
        Xoselection->clear();
        Xoselection->addStyledText(styled.get());
        Xoselection->unlock();
    } else if (Xoselection->isOwned() && !Xoselection->isEmpty()) {
        Xoselection->clear();
    }
}

bool XoField::pasteSelectionAt(int16_t x, int16_t y) {
    if (hasFlag(kXoFieldFlagLockText) || isListField() || m_paragraphs == nullptr || !HasSelectionClipboard())
        return false;
    XoAutoRef<XoString> text;
    if (!Xoselection->lock()) return false;
    bool got = Xoselection->copyAsText(text.out());
    Xoselection->unlock();
    if (!got || text.get() == nullptr || XoStringIsEmpty(text.get())) return false;
    return pasteTextAtPress(x, y, text.get());
}

bool XoField::pasteTextAtPress(int16_t x, int16_t y, XoStringRef text) {
    XoParagraph* paragraph = nullptr;
    int32_t index = 0;
    if (!indexAtPoint(x, y, paragraph, index)) return false;
    int32_t at = XoFieldIndexOfParagraph(m_paragraphs, paragraph) + index;
    // The text goes where the button was pressed, a selection of this field given up.
    XoObjectHandle alive(this);
    if (!setSelection(at, at, true, false) || !alive.isValid()) return false;
    uint32_t length = XoStringGetLength(text);
    if (length >= kKeyedPasteLimit) return typeText(text);
    // A short text goes as keys: the characters a "keyDown" handler answers are left out.
    XoAutoRef<XoString> kept;
    if (!XoStringCreateMutable(length, kept.out())) return false;
    for (uint32_t i = 0; i < length;) {
        XoUnichar unit = 0;
        XoStringGetChars(text, XoRange{i, 1}, &unit);
        uint32_t count = IsHighSurrogate(unit) && i + 1 < length ? 2 : 1;
        XoAutoRef<XoString> character;
        if (!XoStringCopySubstring(text, XoRange{i, count}, character.out())) return false;
        i += count;
        uint32_t status = sendMessageWithValue(XoNAME("keyDown"), character.get());
        if (!alive.isValid()) return true;
        sendMessageWithValue(XoNAME("keyUp"), character.get());
        if (!alive.isValid()) return true;
        if (status != kXoMessageStatusHandled && !XoStringAppend(kept.get(), character.get())) return false;
    }
    return XoStringIsEmpty(kept.get()) || typeText(kept.get());
}
