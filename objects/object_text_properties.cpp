// The text rows of the base object: font, size, style (whole and word by word), text height and
// alignment, the encoding, and the theme and theme class, with their effective forms.
#include "objects/object_property_accessors.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/object_value_types.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <string_view>

namespace {

// Gives scripts the text look of an object, both what is set on the object itself and what is in
// effect. An own-value getter can answer that nothing is set by making the result pointer null,
// while the effective getters return a value to use. Font, size and style setters pass through the
// object's virtual setters, which store with setFontAttributes and then let FontChanged decide on
// recomputing, laying out and redrawing. Single style words are tested and changed with the shared
// style helpers and end in the same style setter.
constexpr uint32_t kTextAlignMask = 0x600;

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// After a font, size, style or theme change: the object recomputes its font when it is open or
// is a stack with an owner, and its text is laid out again when the font changed.
void FontChanged(XoObject& object, bool force) {
    bool stack = object.getTypeCode() == kXoObjectTypeStack;
    // A closed object keeps its new attributes but computes nothing for them now.
    if (object.getOpenCount() == 0 && !(stack && object.getParent() != nullptr)) return;
    // Layout and redraw hang on the result, so a change that leaves the font the same costs
    // neither. The theme setters pass force as true, the font, size and style setters as false.
    if (object.recomputeFont(nullptr, force)) {
        object.textLayoutChanged();
        XoObjectProperties::RedrawIfOpenControl(object);
    }
}

} // namespace

// r_height comes in pointing at the caller's storage, which must be valid. A stored 0 means no
// height of its own, and is answered by making the pointer null instead of writing 0.
void XoObjectProperties::GetTextHeight(XoExecContext&, const XoPropertyTarget& target, uint16_t*& r_height) {
    if (target.object->m_text_height == 0) {
        r_height = nullptr;
        return;
    }
    *r_height = target.object->m_text_height;
}

void XoObjectProperties::GetEffectiveTextHeight(XoExecContext&, const XoPropertyTarget& target,
                                                uint16_t& r_height) {
    r_height = target.object->getEffectiveTextHeight();
}

void XoObjectProperties::SetTextHeight(XoExecContext& context, const XoPropertyTarget& target,
                                       const uint16_t* height) {
    target.object->SetTextHeight(context, height);
}

// The pointer is left in place in every case: alignment has no unset state, as zero bits are the
// value of "left".
void XoObjectProperties::GetTextAlign(XoExecContext&, const XoPropertyTarget& target, int32_t*& r_align) {
    *r_align = static_cast<int32_t>(target.object->m_flags & kTextAlignMask);
}

void XoObjectProperties::GetEffectiveTextAlign(XoExecContext&, const XoPropertyTarget& target,
                                               int32_t& r_align) {
    r_align = static_cast<int32_t>(target.object->m_flags & kTextAlignMask);
}

void XoObjectProperties::SetTextAlign(XoExecContext&, const XoPropertyTarget& target, const int32_t* align) {
    XoObject& object = *target.object;
    // The mask 0x600 is 1536 and spans the row values 512, 1024 and 1536 for center, right and
    // justify. A null pointer gives 0, the same as left, and the other flag bits are carried over.
    uint32_t bits = align != nullptr ? static_cast<uint32_t>(*align) & kTextAlignMask : 0;
    uint32_t flags = (object.m_flags & ~kTextAlignMask) | bits;
    if (flags == object.m_flags) return;
    object.m_flags = flags;
    RedrawIfOpenControl(object);
}

// The retain gives the caller a reference of its own to the name's string. An object with no font
// of its own gives null.
void XoObjectProperties::GetTextFont(XoExecContext&, const XoPropertyTarget& target, XoStringRef& r_font) {
    XoNameRef font = target.object->getOwnTextFont();
    r_font = font != nullptr ? XoValueRetainAs(XoNameGetString(font)) : nullptr;
}

void XoObjectProperties::GetEffectiveTextFont(XoExecContext&, const XoPropertyTarget& target,
                                              XoStringRef& r_font) {
    XoNameRef name = nullptr;
    // getFontAttributes fills in all three values together; the size and style are dropped here.
    uint16_t size = 0;
    uint16_t style = 0;
    target.object->getFontAttributes(name, size, style);
    r_font = name != nullptr ? XoValueRetainAs(XoNameGetString(name)) : nullptr;
}

void XoObjectProperties::SetTextFont(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef font) {
    target.object->SetTextFont(context, font);
}

void XoObjectProperties::GetTextSize(XoExecContext&, const XoPropertyTarget& target, uint16_t*& r_size) {
    // Size 0 stands for no size of its own, answered with a null pointer as for the text height.
    uint16_t size = target.object->getOwnTextSize();
    if (size == 0) {
        r_size = nullptr;
        return;
    }
    *r_size = size;
}

void XoObjectProperties::GetEffectiveTextSize(XoExecContext&, const XoPropertyTarget& target,
                                              uint16_t& r_size) {
    r_size = target.object->getEffectiveTextSize();
}

void XoObjectProperties::SetTextSize(XoExecContext& context, const XoPropertyTarget& target,
                                     const uint16_t* size) {
    target.object->SetTextSize(context, size);
}

// The storage is the bare uint16_t that TextStyleParse and TextStyleFormat work on.
void XoObjectProperties::GetTextStyle(XoExecContext&, const XoPropertyTarget& target, void* r_style) {
    *static_cast<uint16_t*>(r_style) = target.object->getOwnTextStyle();
}

void XoObjectProperties::GetEffectiveTextStyle(XoExecContext&, const XoPropertyTarget& target,
                                               void* r_style) {
    *static_cast<uint16_t*>(r_style) = target.object->getEffectiveTextStyle();
}

void XoObjectProperties::SetTextStyle(XoExecContext& context, const XoPropertyTarget& target,
                                      const void* style) {
    target.object->SetTextStyle(context, *static_cast<const uint16_t*>(style));
}

namespace {

// The key of the keyed textStyle row as native text; false (with error 346) when it names no
// style word.
bool StyleWordOf(XoExecContext& context, XoNameRef key, std::string_view& r_word) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(XoNameGetString(key), length);
    if (chars == nullptr) {
        Fail(context);
        return false;
    }
    // The view points into the key's own characters, so it is good only as long as the key lives.
    r_word = std::string_view(chars, length);
    bool holds = false;
    // The style passed in does not matter here; the call is made to learn whether the word is
    // known. Words such as "light" or "plain", which a whole style list accepts, are refused as
    // keys.
    if (XoTextStyleTestWord(r_word, kXoTextStylePlain, holds)) return true;
    context.raiseError(kXoExecErrorTextStyleWord, XoNameGetString(key));
    return false;
}

// Stands in plain for an object with no style of its own, so that a single word is added to plain
// and not to 0.
uint16_t StyleOrPlain(const XoObject& object) {
    uint16_t style = object.getOwnTextStyle();
    return style != 0 ? style : uint16_t{kXoTextStylePlain};
}

} // namespace

void XoObjectProperties::GetTextStyleWord(XoExecContext& context, const XoPropertyTarget& target,
                                          bool& r_holds) {
    std::string_view word;
    if (!StyleWordOf(context, target.index, word)) return;
    // The result can be ignored because StyleWordOf has already passed the word through the same
    // test.
    XoTextStyleTestWord(word, StyleOrPlain(*target.object), r_holds);
}

// Setting "bold" on an object with no style gives plain with bold weight, and that becomes the
// object's own style. XoTextStyleChangeWord knows the same words as the test in StyleWordOf, so
// the local style is filled in whenever this point is passed.
void XoObjectProperties::SetTextStyleWord(XoExecContext& context, const XoPropertyTarget& target, bool set) {
    std::string_view word;
    if (!StyleWordOf(context, target.index, word)) return;
    uint16_t style = 0;
    XoTextStyleChangeWord(word, StyleOrPlain(*target.object), set, style);
    target.object->SetTextStyle(context, style);
}

// 1 and 0 are the "unicode" and "native" values of kEncodingRows.
void XoObjectProperties::GetEncoding(XoExecContext&, const XoPropertyTarget& target, int32_t& r_encoding) {
    r_encoding = (target.object->m_font_flags & kXoFontFlagUnicode) != 0 ? 1 : 0;
}

void XoObjectProperties::GetTheme(XoExecContext&, const XoPropertyTarget& target, int32_t& r_theme) {
    r_theme = static_cast<int32_t>(target.object->m_theme);
}

void XoObjectProperties::GetEffectiveTheme(XoExecContext&, const XoPropertyTarget& target, int32_t& r_theme) {
    r_theme = static_cast<int32_t>(target.object->getEffectiveTheme());
}

void XoObjectProperties::SetTheme(XoExecContext& context, const XoPropertyTarget& target, int32_t theme) {
    target.object->SetTheme(context, theme);
}

void XoObjectProperties::GetThemeClass(XoExecContext&, const XoPropertyTarget& target, int32_t& r_class) {
    r_class = static_cast<int32_t>(target.object->m_theme_class);
}

void XoObjectProperties::GetEffectiveThemeClass(XoExecContext&, const XoPropertyTarget& target,
                                                int32_t& r_class) {
    r_class = static_cast<int32_t>(target.object->getThemeClass());
}

void XoObjectProperties::SetThemeClass(XoExecContext&, const XoPropertyTarget& target, int32_t theme_class) {
    XoObject& object = *target.object;
    object.m_theme_class = static_cast<uint32_t>(theme_class);
    FontChanged(object, true);
    // FontChanged redraws only when the font came out different, while a new theme class may
    // change the look without touching the font. SetTheme redraws for the same reason.
    RedrawIfOpenControl(object);
}

// The virtual setters' base behaviour.

void XoObject::SetTextHeight(XoExecContext&, const uint16_t* height) {
    // Null removes the object's own height, as 0 is the unset mark that GetTextHeight looks for.
    m_text_height = height != nullptr ? *height : 0;
    textLayoutChanged();
    XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetTextFont(XoExecContext& context, XoStringRef font) {
    XoAutoRef<XoString> name_text(XoValueRetainAs(font));
    uint32_t comma = 0;
    // Only the part before the first comma is used as the font name: in "Sans,rest" the comma is
    // at 4, so the first 4 characters are kept. Without a comma the whole text stands.
    if (XoStringFirstIndexOfChar(font, ',', 0, kXoStringOptionsExact, comma) &&
        !XoStringCopySubstring(font, XoRange{0, comma}, name_text.out()))
        return Fail(context);
    XoAutoRef<XoName> name;
    // Empty text, or text that starts with a comma, creates no name, and the null name is passed
    // on as the font.
    if (!XoStringIsEmpty(name_text.get()) && !XoNameCreate(name_text.get(), name.out())) return Fail(context);
    // The flag says which attribute is meant; the zeros for size and style only fill their places,
    // as in the two setters below.
    if (!setFontAttributes(kXoFontFlagTextFont, name.get(), 0, 0)) return Fail(context);
    FontChanged(*this, false);
}

void XoObject::SetTextSize(XoExecContext& context, const uint16_t* size) {
    // A null size is stored as 0, which GetTextSize reports as no size of its own.
    if (!setFontAttributes(kXoFontFlagTextSize, nullptr, size != nullptr ? *size : 0, 0))
        return Fail(context);
    // A new size gives the text height back to the size.
    m_text_height = 0;
    // Follows the reset of the height, so a new layout already sees it cleared.
    FontChanged(*this, false);
}

void XoObject::SetTextStyle(XoExecContext& context, uint16_t style) {
    if (!setFontAttributes(kXoFontFlagTextStyle, nullptr, 0, style)) return Fail(context);
    FontChanged(*this, false);
}

void XoObject::SetTheme(XoExecContext&, int32_t theme) {
    m_theme = static_cast<uint32_t>(theme);
    FontChanged(*this, true);
    XoObjectProperties::RedrawIfOpenControl(*this);
}

// Adds nothing to the stored class, so for a plain object the own and the effective class read the
// same.
uint32_t XoObject::getThemeClass() const {
    return m_theme_class;
}

uint32_t XoObject::getThemePart() const {
    return 0;
}

// The lowest bit is the disabled state, and the highest is set when the effective theme is 2,
// "legacy" in kThemeRows. A disabled object under that theme gives 0x80000001.
uint32_t XoObject::getThemeState() {
    uint32_t state = hasFlag(kXoObjectFlagDisabled) ? 1 : 0;
    // The mouse and focus states need the stack under the mouse, which windows give.
    if (getEffectiveTheme() == 2) state |= 0x80000000u;
    return state;
}
