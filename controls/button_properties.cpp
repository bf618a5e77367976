// The button's property rows over the control's, and its value types: the style, the flags of
// its look, the label and text, the menu settings, the accelerator and mnemonic, the icons, the
// hilite per card, and the formatted sizes.
#include "controls/button.h"

#include "controls/button_internal.h"
#include "controls/menu_text.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/object_value_types.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "stacks/card.h"

#include <iterator>

namespace {

using Target = XoPropertyTarget;

// The cast is unchecked, so each accessor below relies on the target holding an XoButton. That
// holds as long as their rows are reached through the button's own table for button objects.
XoButton* ButtonOf(const Target& target) {
    return static_cast<XoButton*>(target.object);
}

// Flags: a change redraws; `layout` recomputes the button's layout first.
template <uint32_t Flag> void GetFlag(XoExecContext&, const Target& target, bool& r_value) {
    r_value = ButtonOf(target)->hasFlag(Flag);
}

// Both template arguments are fixed in the row table, so each flag gets its own setter function.
// Layout is true for flags such as the borders, the icon and the name, and false for those that
// need a redraw alone.
template <uint32_t Flag, bool Layout> void SetFlag(XoExecContext&, const Target& target, bool value) {
    XoButton* button = ButtonOf(target);
    // changeFlag reports whether the flag really changed. Setting a flag to the value it already
    // has ends here, with no layout work and no redraw.
    if (!button->changeFlag(value, Flag)) return;
    // The layout is recomputed before the redraw, so the drawing is asked for with the new layout
    // in place.
    if (Layout) button->layoutChanged();
    button->redraw();
}

void GetArmed(XoExecContext&, const Target& target, bool& r_value) {
    r_value = ButtonOf(target)->hasState(kXoButtonStateArmed);
}

// Armed is a state bit rather than a flag, so it goes through changeState. Setting the same value
// again causes no redraw.
void SetArmed(XoExecContext&, const Target& target, bool value) {
    XoButton* button = ButtonOf(target);
    if (button->changeState(value, kXoButtonStateArmed)) button->redraw();
}

void GetVisited(XoExecContext&, const Target& target, bool& r_value) {
    r_value = ButtonOf(target)->hasState(kXoButtonStateVisited);
}

// A real change also calls updateIcon, because the visited state has an icon slot of its own. That
// comes before the redraw so that the icon is up to date when the button is drawn.
void SetVisited(XoExecContext&, const Target& target, bool value) {
    XoButton* button = ButtonOf(target);
    if (!button->changeState(value, kXoButtonStateVisited)) return;
    button->updateIcon();
    button->redraw();
}

void GetStyle(XoExecContext&, const Target& target, int32_t& r_style) {
    r_style = ButtonOf(target)->getStyle();
}

// Nothing is redrawn or laid out here, unlike in SetFlag: all consequences of a new style are left
// to setStyle.
void SetStyle(XoExecContext&, const Target& target, int32_t style) {
    ButtonOf(target)->setStyle(style);
}

// One body serves both label rows. The plain form gives the button's own label, and an empty
// string when the has-label flag is off, whatever getLabel would return. The effective form takes
// the answer of getEffectiveLabel.
template <bool Effective> void GetLabel(XoExecContext&, const Target& target, XoStringRef& r_label) {
    XoButton* button = ButtonOf(target);
    // The pull must come before the label is read, so that text held in the entry field is taken
    // into account. SetLabel and XoButton::save make the same call first.
    XoButtonPullEntryFieldText(button);
    XoStringRef label = Effective                                ? button->getEffectiveLabel()
                        : button->hasFlag(kXoButtonFlagHasLabel) ? button->getLabel()
                                                                 : kXoEmptyString;
    // The button's getters lend their string, so it is retained here and the caller gets a
    // reference it must release. A null label comes out as the empty string, so the result is not
    // null.
    r_label = XoValueRetainAs(label != nullptr ? label : kXoEmptyString);
}

void SetLabel(XoExecContext&, const Target& target, XoStringRef label) {
    XoButton* button = ButtonOf(target);
    XoButtonPullEntryFieldText(button);
    button->setLabel(label);
}

// Builds on GetLabel, so the entry field pull and the choice between plain and effective label
// apply here too. The auto reference releases the retained label once it has been encoded.
template <bool Effective>
void GetUnicodeLabel(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoAutoRef<XoString> label;
    GetLabel<Effective>(context, target, label.out());
    XoControlEncodeUnicode(context, label.get(), r_data);
}

// If the data can't be decoded the label stays as it was. Otherwise the work goes through
// SetLabel, which keeps its entry field pull.
void SetUnicodeLabel(XoExecContext& context, const Target& target, XoDataRef data) {
    XoAutoRef<XoString> label;
    if (XoControlDecodeUnicode(context, data, label.out())) SetLabel(context, target, label.get());
}

void GetText(XoExecContext&, const Target& target, XoStringRef& r_text) {
    XoStringRef text = ButtonOf(target)->getText();
    r_text = XoValueRetainAs(text != nullptr ? text : kXoEmptyString);
}

void SetText(XoExecContext&, const Target& target, XoStringRef text) {
    ButtonOf(target)->setText(text);
}

// The text is borrowed from the button for the length of the call, so unlike GetText nothing is
// retained.
void GetUnicodeText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoStringRef text = ButtonOf(target)->getText();
    XoControlEncodeUnicode(context, text != nullptr ? text : kXoEmptyString, r_data);
}

void SetUnicodeText(XoExecContext& context, const Target& target, XoDataRef data) {
    XoAutoRef<XoString> text;
    if (XoControlDecodeUnicode(context, data, text.out())) ButtonOf(target)->setText(text.get());
}

void GetLabelWidth(XoExecContext&, const Target& target, uint16_t& r_width) {
    r_width = ButtonOf(target)->getLabelWidth();
}

void SetLabelWidth(XoExecContext&, const Target& target, uint16_t width) {
    ButtonOf(target)->setLabelWidth(width);
}

// The family is signed in the button but unsigned as a property. The casts here and in SetFamily
// undo each other: a family of -1 reads as 65535, and setting 65535 hands -1 to setFamilyValue.
// The stack file record keeps only the low four bits, so 20 would be read back from it as 4.
void GetFamily(XoExecContext&, const Target& target, uint16_t& r_family) {
    r_family = uint16_t(ButtonOf(target)->getFamily());
}

void SetFamily(XoExecContext&, const Target& target, uint16_t family) {
    ButtonOf(target)->setFamilyValue(int16_t(family));
}

void GetMenuHistory(XoExecContext&, const Target& target, uint16_t& r_history) {
    r_history = ButtonOf(target)->getMenuHistory();
}

void SetMenuHistory(XoExecContext&, const Target& target, uint16_t history) {
    ButtonOf(target)->setMenuHistory(history);
}

// The value is written through the pointer the caller supplies, which must therefore already point
// at storage. The pointer itself is not replaced.
void GetMenuLines(XoExecContext&, const Target& target, uint16_t*& r_lines) {
    *r_lines = ButtonOf(target)->getMenuLines();
}

void SetMenuLines(XoExecContext&, const Target& target, const uint16_t* lines) {
    ButtonOf(target)->setMenuLines(lines);
}

void GetMenuMouseButton(XoExecContext&, const Target& target, uint16_t& r_button) {
    r_button = ButtonOf(target)->getMenuMouseButton();
}

// Only the low byte is passed on, so 258 becomes 2. Saving narrows it further to four bits, since
// the record packs it into one byte with the family.
void SetMenuMouseButton(XoExecContext&, const Target& target, uint16_t button) {
    ButtonOf(target)->setMenuMouseButton(uint8_t(button & 0xFF));
}

// A button without a menu name reads as the empty name, not as null, and the caller owns the
// reference it receives.
void GetMenuName(XoExecContext&, const Target& target, XoNameRef& r_name) {
    XoNameRef name = ButtonOf(target)->getMenuName();
    r_name = XoValueRetainAs(name != nullptr ? name : kXoEmptyName);
}

void SetMenuName(XoExecContext&, const Target& target, XoNameRef name) {
    ButtonOf(target)->setMenuName(name);
}

void GetMenuMode(XoExecContext&, const Target& target, int32_t& r_mode) {
    r_mode = ButtonOf(target)->getMenuMode();
}

// The narrowing loses nothing for values that come from kMenuModeRows, which run from 0 to 11.
void SetMenuMode(XoExecContext&, const Target& target, int32_t mode) {
    ButtonOf(target)->setMenuMode(uint8_t(mode));
}

void GetAccelText(XoExecContext&, const Target& target, XoStringRef& r_text) {
    XoStringRef text = ButtonOf(target)->getAccelText();
    r_text = XoValueRetainAs(text != nullptr ? text : kXoEmptyString);
}

void SetAccelText(XoExecContext&, const Target& target, XoStringRef text) {
    ButtonOf(target)->setAccelText(text);
}

void GetUnicodeAccelText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoStringRef text = ButtonOf(target)->getAccelText();
    XoControlEncodeUnicode(context, text != nullptr ? text : kXoEmptyString, r_data);
}

// Turns the key code back into text in three ranges: 0, meaning no key, gives an empty string; 1
// to 255 is a single native character, so 65 gives "A"; from 256 up the key's name is looked up. A
// code without a name also gives an empty string, so it reads the same as no key.
void GetAccelKey(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    uint32_t key = ButtonOf(target)->getAccelKey();
    bool made;
    if (key == 0) {
        made = XoStringCopy(kXoEmptyString, r_text);
    } else if (key < 256) {
        char c = char(key);
        made = XoStringCreateWithNativeChars(&c, 1, r_text);
    } else {
        const char* name = XoKeyToKeyName(key);
        made = XoStringCreateWithCString(name != nullptr ? name : "", r_text);
    }
    // Each branch creates a new string and may fail to. The failure is reported once here, through
    // the context, because the function has no return value.
    if (!made) context.status = kXoExecStatusError;
}

// Empty text leaves the code at 0, which clears the key. Otherwise the first character gives a
// provisional code, and longer text is then tried as a key name.
void SetAccelKey(XoExecContext&, const Target& target, XoStringRef text) {
    XoButton* button = ButtonOf(target);
    uint32_t key = 0;
    uint32_t length = XoStringGetLength(text);
    if (length != 0) {
        key = XoStringGetCharAtIndex(text, 0);
        // A character beyond the native set is kept as its Unicode key code.
        uint8_t native = 0;
        // Codes from 256 up also stand for named keys, so a character in that range can't be kept
        // as it is. It becomes its native code if it has one; otherwise it is moved up by
        // 0x1000000, so U+4E00 becomes 0x1004E00 when the native set lacks it.
        if (key >= 256) key = XoUnicharToNativeChar(XoUnichar(key), native) ? native : 0x1000000 + key;
        // A known key name replaces the provisional code. If the lookup gives 0 the first
        // character stands, so "Qx" acts as "Q" unless it names a key.
        if (length > 1)
            if (uint32_t named = XoKeyNameToKeyString(text); named != 0) key = named;
    }
    // Key and modifiers are set together by setAccelerator, so the current modifiers are passed
    // back to keep them. SetAccelMods does the same with the key.
    button->setAccelerator(key, button->getAccelMods());
}

// Shift 1, control 2, alt 4; command and option are control and alt.
void GetAccelMods(XoExecContext&, const Target& target, uint32_t& r_mods) {
    r_mods = ButtonOf(target)->getAccelMods() & 0x7;
}

// The incoming value has one bit per row of kModifierRows. Bits 0 to 2 are stored as they are,
// while command (0x10) and option (0x20) are folded into control and alt. Shift with command
// arrives as 0x11 and is stored as 3, so it reads back as shift with control.
void SetAccelMods(XoExecContext&, const Target& target, uint32_t mods) {
    uint8_t stored = uint8_t(mods & 0x7);
    if ((mods & 0x10) != 0) stored |= kXoMenuModifierControl;
    if ((mods & 0x20) != 0) stored |= kXoMenuModifierAlt;
    XoButton* button = ButtonOf(target);
    button->setAccelerator(button->getAccelKey(), stored);
}

void GetMnemonic(XoExecContext&, const Target& target, uint16_t& r_mnemonic) {
    r_mnemonic = ButtonOf(target)->getMnemonic();
}

// Only the low byte is kept, so 321 becomes 65. The record also stores the mnemonic as a single
// byte.
void SetMnemonic(XoExecContext&, const Target& target, uint16_t mnemonic) {
    ButtonOf(target)->setMnemonic(uint8_t(mnemonic & 0xFF));
}

void GetFormattedWidth(XoExecContext&, const Target& target, int16_t& r_width) {
    r_width = ButtonOf(target)->getFormattedWidth();
}

void GetFormattedHeight(XoExecContext&, const Target& target, int16_t& r_height) {
    r_height = ButtonOf(target)->getFormattedHeight();
}

void GetDefault(XoExecContext&, const Target& target, bool& r_value) {
    r_value = ButtonOf(target)->hasFlag(kXoButtonFlagDefault);
}

// Reading tests the flag directly, but setting goes through setDefault and not SetFlag, so any
// layout or redraw is that method's business.
void SetDefault(XoExecContext&, const Target& target, bool value) {
    ButtonOf(target)->setDefault(value);
}

void GetIconGravity(XoExecContext&, const Target& target, int32_t& r_gravity) {
    r_gravity = ButtonOf(target)->getIconGravity();
}

// The values in kGravityRows run from 0 to 12, so the narrowing to a byte loses nothing, and they
// also fit the five bits that loadExtended keeps.
void SetIconGravity(XoExecContext&, const Target& target, int32_t gravity) {
    ButtonOf(target)->setIconGravity(uint8_t(gravity));
}

// "Interface.ButtonIcon": {kind, value}; kind 0 an image id, kind 1 an image name.
struct IconValue {
    // Kind decides which of the other two fields counts. With kind 1 the value owns a reference to
    // name; with kind 0 name is null and there is nothing to release.
    uint32_t kind;
    uint32_t id;
    XoStringRef name;
};
// The value lives in the property system's fixed custom storage, so a field added to IconValue
// must still fit there.
static_assert(sizeof(IconValue) <= kXoPropertyCustomStorageSize);

// Text that is strictly an integer becomes an id, so "12" gives {0, 12, null}. All other text, the
// empty string included, is taken as an image name. An image whose name is a number can't be
// reached by name this way.
bool IconParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& value = *static_cast<IconValue*>(r_storage);
    int32_t id = 0;
    if (XoStringParseIntegerStrict(text, id)) {
        value = {0, uint32_t(id), nullptr};
        return true;
    }
    // The value needs its own reference to the name because it may outlive the text. On failure
    // the storage is left unwritten, so there is nothing for IconFree to release.
    XoStringRef name = nullptr;
    if (!XoStringCopy(text, name)) {
        context.status = kXoExecStatusError;
        return false;
    }
    value = {1, 0, name};
    return true;
}

bool IconFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& value = *static_cast<const IconValue*>(storage);
    if (value.kind == 1) {
        r_text = XoValueRetainAs(value.name != nullptr ? value.name : kXoEmptyString);
        return true;
    }
    // The id is printed as signed, the counterpart of the cast in IconParse: "-1" is held as
    // 4294967295 and comes out as "-1" again.
    if (XoStringFormat(r_text, "%d", int32_t(value.id))) return true;
    context.status = kXoExecStatusError;
    return false;
}

// Releases the name that IconParse copied. Resetting to kind 0 afterwards means a second call on
// the same storage releases nothing.
void IconFree(XoExecContext&, void* x_storage) {
    auto& value = *static_cast<IconValue*>(x_storage);
    if (value.kind == 1) XoValueRelease(value.name);
    value = {0, 0, nullptr};
}

// The result is an id even if the icon was set by name, because the button stores only ids. It
// holds no reference, so IconFree has nothing to release for it.
template <XoButtonIconSlot Slot> void GetIcon(XoExecContext&, const Target& target, void* r_storage) {
    *static_cast<IconValue*>(r_storage) = {0, ButtonOf(target)->getIconId(Slot), nullptr};
}

template <XoButtonIconSlot Slot> void SetIcon(XoExecContext&, const Target& target, const void* storage) {
    const auto& value = *static_cast<const IconValue*>(storage);
    XoButton* button = ButtonOf(target);
    // A name is resolved once, at the time of setting, and just the resulting id is kept. The name
    // still belongs to the storage, and IconFree releases it later.
    uint32_t id = value.kind == 1 ? button->resolveImageName(value.name) : value.id;
    button->setIconId(Slot, id);
}

// The hilite of the reference's card (0 the current card), as a tri-state.
void GetHilite(XoExecContext&, const Target& target, void* r_storage) {
    // The part of the target is the card id handed to getHilite. The answer is narrowed to 0 or 1,
    // so the third value of the tri-state type is not reported from here.
    XoButton* button = ButtonOf(target);
    *static_cast<uint32_t*>(r_storage) = button->getHilite(target.part) ? 1 : 0;
}

void SetHilite(XoExecContext&, const Target& target, const void* storage) {
    XoButton* button = ButtonOf(target);
    uint32_t value = *static_cast<const uint32_t*>(storage);
    // setHilite has to come first, because the state tested next is the one it leaves behind. The
    // group and family are told only when the call returns true and a radio button ends up
    // hilited, so turning one off leaves its neighbours alone.
    if (button->setHilite(target.part, value) && button->hasState(kXoObjectStateHilited) &&
        button->getShape() == kXoButtonShapeRadio) {
        button->tellGroupOfHilite(target.part);
        button->unhiliteFamily();
    }
    // These two run whatever setHilite returned. The icon is updated first because the hilited
    // state has an icon slot of its own.
    button->updateIcon();
    button->redraw();
}

// Two names share the value 0: "standard" and the empty string. The numbers are what getStyle and
// setStyle exchange with these rows, so changing one changes the meaning of the property.
constexpr XoPropertyEnumRow kStyleRows[] = {
    {"standard", 0, false},    {"", 0, false},          {"menu", 5, false},
    {"popup", 8, false},       {"checkbox", 3, false},  {"radiobutton", 4, false},
    {"roundrect", 1, false},   {"rectangle", 7, false}, {"oval", 6, false},
    {"transparent", 9, false}, {"shadow", 10, false},   {"opaque", 11, false},
};

// The values leave a gap between 1 and 7. The record stores modes above 5 one lower, so "pulldown"
// is 7 here and 6 in a stack file.
constexpr XoPropertyEnumRow kMenuModeRows[] = {
    {"tabbed", 1, false},   {"pulldown", 7, false},  {"popup", 8, false}, {"option", 9, false},
    {"cascade", 10, false}, {"combobox", 11, false}, {"", 0, false},
};

// The rows are not in order of value: "top" is 2 but comes after "bottom", which is 4. The 0 of
// the empty name is also what XoButton::save treats as no gravity to write.
constexpr XoPropertyEnumRow kGravityRows[] = {
    {"", 0, false},
    {"left", 1, false},
    {"right", 3, false},
    {"bottom", 4, false},
    {"top", 2, false},
    {"topLeft", 5, false},
    {"topRight", 6, false},
    {"bottomLeft", 7, false},
    {"bottomRight", 8, false},
    {"center", 9, false},
    {"resize", 10, false},
    {"resizeAspect", 11, false},
    {"resizeAspectFill", 12, false},
};

// The numbers are bit positions, not masks: "command" at 4 is the 0x10 that SetAccelMods tests,
// and "option" at 5 is its 0x20. Reading yields only bits 0 to 2, so neither of those two names is
// reported back.
constexpr XoPropertySetRow kModifierRows[] = {
    {"shift", 0}, {"control", 1}, {"command", 4}, {"alt", 2}, {"option", 5},
};

} // namespace

// The row count comes from the array itself, here and in the types below, so a new row needs no
// other change.
const XoPropertyEnumType kXoButtonStyleType = {"Interface.ButtonStyle", std::size(kStyleRows), kStyleRows};
const XoPropertyEnumType kXoButtonMenuModeType = {"Interface.ButtonMenuMode", std::size(kMenuModeRows),
                                                  kMenuModeRows};
const XoPropertyEnumType kXoButtonGravityType = {"Interface.ButtonGravity", std::size(kGravityRows),
                                                 kGravityRows};
const XoPropertySetType kXoButtonAcceleratorModifiersType = {"Interface.AcceleratorModifiers",
                                                             std::size(kModifierRows), kModifierRows};
// The storage size and the three functions belong together: whatever IconParse puts into an
// IconValue, IconFree must be able to release.
const XoPropertyCustomType kXoButtonIconType = {"Interface.ButtonIcon", sizeof(IconValue), IconParse,
                                                IconFormat, IconFree};

namespace {

// The slot is a template argument, so each icon property gets its own getter and setter and the
// target need not say which slot is meant.
template <XoButtonIconSlot Slot> constexpr XoPropertyInfo IconRowOf(uint32_t id) {
    return XoPropertyRow<&GetIcon<Slot>, &SetIcon<Slot>>(id, kXoButtonIconType);
}

// A row with a null setter can only be read, such as the formatted sizes. Label and Unicode label
// have two rows under one id, a plain one that can be set and an effective one that can't, so both
// must keep their form marker to be told apart.
constexpr XoPropertyInfo kButtonRows[] = {
    XoPropertyRow<&GetStyle, &SetStyle>(kXoPropertyIdStyle, kXoButtonStyleType),
    XoPropertyRow<&GetFlag<kXoButtonFlagAutoArm>, &SetFlag<kXoButtonFlagAutoArm, false>>(
        kXoPropertyIdAutoarm),
    XoPropertyRow<&GetFlag<kXoButtonFlagAutoHilite>, &SetFlag<kXoButtonFlagAutoHilite, false>>(
        kXoPropertyIdAutohilight),
    XoPropertyRow<&GetFlag<kXoButtonFlagArmBorder>, &SetFlag<kXoButtonFlagArmBorder, true>>(
        kXoPropertyIdArmborder),
    XoPropertyRow<&GetFlag<kXoButtonFlagArmFill>, &SetFlag<kXoButtonFlagArmFill, false>>(
        kXoPropertyIdArmfill),
    XoPropertyRow<&GetFlag<kXoButtonFlagHiliteBorder>, &SetFlag<kXoButtonFlagHiliteBorder, true>>(
        kXoPropertyIdHiliteborder),
    XoPropertyRow<&GetFlag<kXoButtonFlagHiliteFill>, &SetFlag<kXoButtonFlagHiliteFill, false>>(
        kXoPropertyIdHilitefill),
    XoPropertyRow<&GetFlag<kXoButtonFlagShowHilite>, &SetFlag<kXoButtonFlagShowHilite, false>>(
        kXoPropertyIdShowhilite),
    XoPropertyRow<&GetArmed, &SetArmed>(kXoPropertyIdArm),
    XoPropertyRow<&GetFlag<kXoButtonFlagSharedHilite>, &SetFlag<kXoButtonFlagSharedHilite, false>>(
        kXoPropertyIdSharedhilite),
    XoPropertyRow<&GetFlag<kXoButtonFlagShowIcon>, &SetFlag<kXoButtonFlagShowIcon, true>>(
        kXoPropertyIdShowicon),
    XoPropertyRow<&GetFlag<kXoButtonFlagShowName>, &SetFlag<kXoButtonFlagShowName, true>>(
        kXoPropertyIdShowname),
    XoPropertyRow<&GetLabel<false>, &SetLabel>(kXoPropertyIdLabel).plainForm(),
    XoPropertyRow<&GetLabel<true>, nullptr>(kXoPropertyIdLabel).effectiveForm(),
    XoPropertyRow<&GetUnicodeLabel<false>, &SetUnicodeLabel>(kXoPropertyIdUnicodelabel).plainForm(),
    XoPropertyRow<&GetUnicodeLabel<true>, nullptr>(kXoPropertyIdUnicodelabel).effectiveForm(),
    XoPropertyRow<&GetLabelWidth, &SetLabelWidth>(kXoPropertyIdLabelwidth),
    XoPropertyRow<&GetFamily, &SetFamily>(kXoPropertyIdFamily),
    XoPropertyRow<&GetVisited, &SetVisited>(kXoPropertyIdVisited),
    XoPropertyRow<&GetMenuHistory, &SetMenuHistory>(kXoPropertyIdMenuhistory),
    XoPropertyRow<&GetMenuLines, &SetMenuLines>(kXoPropertyIdMenulines),
    XoPropertyRow<&GetMenuMouseButton, &SetMenuMouseButton>(kXoPropertyIdMenumousebutton),
    XoPropertyRow<&GetMenuName, &SetMenuName>(kXoPropertyIdMenuname),
    XoPropertyRow<&GetAccelText, &SetAccelText>(kXoPropertyIdAcceleratortext),
    XoPropertyRow<&GetUnicodeAccelText, nullptr>(kXoPropertyIdUnicodeacceleratortext),
    XoPropertyRow<&GetAccelKey, &SetAccelKey>(kXoPropertyIdAcceleratorkey).optional(),
    XoPropertyRow<&GetAccelMods, &SetAccelMods>(kXoPropertyIdAcceleratormodifiers,
                                                kXoButtonAcceleratorModifiersType),
    XoPropertyRow<&GetMnemonic, &SetMnemonic>(kXoPropertyIdMnemonic),
    XoPropertyRow<&GetFormattedWidth, nullptr>(kXoPropertyIdFormattedwidth),
    XoPropertyRow<&GetFormattedHeight, nullptr>(kXoPropertyIdFormattedheight),
    XoPropertyRow<&GetDefault, &SetDefault>(kXoPropertyIdDefault),
    XoPropertyRow<&GetText, &SetText>(kXoPropertyIdText),
    XoPropertyRow<&GetUnicodeText, &SetUnicodeText>(kXoPropertyIdUnicodetext),
    XoPropertyRow<&GetIconGravity, &SetIconGravity>(kXoPropertyIdIcongravity, kXoButtonGravityType),
    IconRowOf<kXoButtonIconPlain>(kXoPropertyIdIcon),
    IconRowOf<kXoButtonIconArmed>(kXoPropertyIdArmedicon),
    IconRowOf<kXoButtonIconDisabled>(kXoPropertyIdDisabledicon),
    IconRowOf<kXoButtonIconHilited>(kXoPropertyIdHilitedicon),
    IconRowOf<kXoButtonIconVisited>(kXoPropertyIdVisitedicon),
    IconRowOf<kXoButtonIconHover>(kXoPropertyIdHovericon),
    XoPropertyRow<&GetHilite, &SetHilite>(kXoPropertyIdHighlight, kXoObjectTriStateType),
    XoPropertyRow<&GetMenuMode, &SetMenuMode>(kXoPropertyIdMenumode, kXoButtonMenuModeType),
};

} // namespace

// The first field links to the control's table, which supplies the properties that have no row
// here.
const XoPropertyTable kXoButtonPropertyTable = {&kXoControlPropertyTable, std::size(kButtonRows),
                                                kButtonRows};
