// The base object's property table: the rows every stack, card, group and control inherits,
// in their order, with the accessors of names, ids, the owner, the script and the custom
// property sets (the others are in object_colour_properties.cpp, object_text_properties.cpp,
// object_state_properties.cpp and object_geometry_properties.cpp). A property without a row
// answers "no such property" (348 on get, 361 on set).
#include "objects/custom_property_set.h"
#include "objects/object.h"
#include "objects/object_properties_array.h"
#include "objects/object_property_accessors.h"
#include "objects/object_value_types.h"
#include "objects/parent_script.h"
#include "objects/property_table.h"

#include "exec/interface_value_types.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <iterator>

namespace {

// The owner's name forms: the owner's name, short, abbreviated and long name.
enum : uint32_t {
    // These four numbers serve only as the ids of the owner rows in kRows. The getters behind
    // those rows pass the kXoObjectName forms to getNameProperty instead, so a new owner form
    // needs an id here, a getter and a row.
    kOwner = 357,
    kShortOwner = 358,
    kAbbrevOwner = 359,
    kLongOwner = 360,
};

// Marks the context as failed without raising an error code or leaving the caller. The caller has
// to return by itself, which is why many calls read "return Fail(context)" in functions that
// return nothing.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// Names and ids.

void GetNameForm(XoExecContext& context, XoObject& object, uint32_t form, uint32_t part,
                 XoStringRef& r_value) {
    // All name and id getters that yield text end here, for the object itself as well as for its
    // owner. A false answer from getNameProperty becomes the error status.
    if (!object.getNameProperty(form, part, r_value)) Fail(context);
}

// Serves both the id row and the short id row, so the two read the same number, and both rows
// write through XoObject::SetId. It cannot fail and so ignores the context.
void GetId(XoExecContext&, const XoPropertyTarget& target, uint32_t& r_value) {
    r_value = target.object->getId();
}
// The abbreviated, short and plain forms pass part 0 whatever part the target has. Only the long
// forms hand on target.part.
void GetAbbrevId(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameAbbrevId, 0, r_value);
}
// Unlike the abbreviated id, the long id takes the target's part along, so the same object can be
// asked for its long id with different parts.
void GetLongId(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameLongId, target.part, r_value);
}
// Paired with XoObject::SetName at the end of this file. The abbreviated, short and long names
// have rows without a setter, so a name can be changed through this row alone.
void GetName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameName, 0, r_value);
}
void GetShortName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameShortName, 0, r_value);
}
void GetAbbrevName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameAbbrevName, 0, r_value);
}
// Passes target.part on, as the long id does.
void GetLongName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameLongName, target.part, r_value);
}

// The owner's name in a form; empty without an owner.
void GetOwnerForm(XoExecContext& context, const XoPropertyTarget& target, uint32_t form,
                  XoStringRef& r_value) {
    // The name is asked of the parent, not of the target, while the part below still comes from
    // the target.
    XoObject* owner = target.object->getParent();
    // Having no parent is not a failure: r_value stays as the caller left it and the status is not
    // touched. The four owner rows are marked optional() in the table.
    if (owner == nullptr) return;
    // The part goes along for the long form only, in line with the getters above. With a target
    // part of 2, the long owner passes 2 and the short owner passes 0.
    GetNameForm(context, *owner, form, form == kXoObjectNameLongName ? target.part : 0, r_value);
}
void GetOwner(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetOwnerForm(context, target, kXoObjectNameName, r_value);
}
void GetShortOwner(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetOwnerForm(context, target, kXoObjectNameShortName, r_value);
}
void GetAbbrevOwner(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetOwnerForm(context, target, kXoObjectNameAbbrevName, r_value);
}
void GetLongOwner(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetOwnerForm(context, target, kXoObjectNameLongName, r_value);
}

// The script.

void GetScript(XoExecContext&, const XoPropertyTarget& target, XoStringRef& r_value) {
    // The retain gives the caller a reference of its own, apart from the one the object holds, so
    // the text outlives a later change of the script.
    r_value = XoValueRetainAs(target.object->getScript());
}

// Stores the new text first and parses it afterwards, so a script with syntax errors is still
// kept. Such errors are reported through the result and do not set the error status; that status
// comes from a failed copy of the text, and a running script raises its own error.
void SetScript(XoExecContext& context, const XoPropertyTarget& target, XoStringRef text) {
    XoObject& object = *target.object;
    // A depth above 0 means the object's script is in use, and replacing it then is refused. The
    // test precedes every change, so a refused set leaves the old script in place.
    if (object.getScriptDepth() > 0) {
        context.raiseError(kXoExecErrorScriptRunning, nullptr);
        return;
    }
    // Empty text has to be dealt with before the last character is looked at: the length is
    // unsigned, so length - 1 would wrap round from 0 to the largest value. The parse still runs,
    // so that what was parsed from the old script does not stay behind, and it runs here for an id
    // of 0 too.
    if (XoStringIsEmpty(text)) {
        object.setScriptValue(kXoEmptyString);
        object.parseScript(false, true);
        return;
    }
    // Holds the text that will be stored, which always ends in a line feed. Both ways of filling
    // it leave one reference here, released when the function returns.
    XoAutoRef<XoString> script;
    uint32_t length = XoStringGetLength(text);
    // Text that already ends in a line feed is shared, and other text is copied and extended. For
    // "a" the length is 1, index 0 holds 'a', and the copy becomes "a" plus a line feed; for "a"
    // with a line feed the length is 2, index 1 matches, and nothing is added.
    if (XoStringGetCharAtIndex(text, length - 1) == '\n') {
        // The retain is needed because script releases its reference at the end, while text
        // belongs to the caller.
        script.reset(XoValueRetainAs(text));
    } else if (!XoStringMutableCopy(text, script.out()) || !XoStringAppendNativeChar(script.get(), '\n')) {
        // Nothing has been stored at this point, so when the copy or the append fails the object
        // keeps its previous script.
        return Fail(context);
    }
    // From here on the new text is the object's script, whatever the parse below finds.
    object.setScriptValue(script.get());
    // Objects with id 0 keep their script unparsed until first use.
    if (object.getId() == 0) return;
    // Xoparseerrors is shared and not local to this call. Without clearing it first, errors from
    // an earlier parse would be reported as if they were in this script.
    Xoparseerrors.clear();
    // The outcome is read from Xoparseerrors below, so nothing that could add or clear errors may
    // come between this call and copyText.
    object.parseScript(false, true);
    XoAutoRef<XoString> errors;
    // Error text goes to the result, where the script that did the set can read it. When there is
    // none the result is cleared, so that an older result is not taken for a message about this
    // script.
    if (Xoparseerrors.copyText(errors.out()) && !XoStringIsEmpty(errors.get()))
        context.setResult(errors.get());
    else
        context.clearResult();
    // Cleared again because the text has been copied out, so these errors do not turn up in the
    // next use of the shared list.
    Xoparseerrors.clear();
}

// Custom property sets. A keyed row names the set by its key; a plain row means the current set.

XoNameRef SetNameOf(const XoPropertyTarget& target) {
    // The name is borrowed, either from the target or from the constant, and is not retained, so
    // callers must not release it. This lets the keyed and the plain rows of the custom keys and
    // the custom properties share one getter and one setter each.
    return target.index != nullptr ? target.index : kXoEmptyName;
}

// Answers the name of the current set, not its contents. The retain gives the caller its own
// reference to the string inside the name.
void GetCustomPropertySet(XoExecContext&, const XoPropertyTarget& target, XoStringRef& r_value) {
    r_value = XoValueRetainAs(XoNameGetString(target.object->getCurrentPropertySetName()));
}

// Changes which set is current, and with it the set that the plain customKeys and customProperties
// rows work on afterwards.
void SetCustomPropertySet(XoExecContext& context, const XoPropertyTarget& target, XoStringRef name) {
    XoAutoRef<XoName> set_name;
    // The second call runs only if the name was created, so set_name is never passed on
    // empty-handed. Either failure ends in the same error status.
    if (!XoNameCreate(name, set_name.out()) ||
        !XoCustomPropertySetsMakeCurrent(target.object->propertySets(), set_name.get()))
        Fail(context);
}

// Reads the names of the sets as a list, while the singular property above deals with the current
// one alone.
void GetCustomPropertySets(XoExecContext& context, const XoPropertyTarget& target,
                           XoPropertyList<XoStringRef>& r_names) {
    if (!XoCustomPropertySetsGetNames(target.object->getPropertySets(), r_names)) Fail(context);
}

// Takes the whole list of names in one call instead of adding or removing single sets. The setters
// reach the sets through propertySets(), whereas the getter above uses getPropertySets().
void SetCustomPropertySets(XoExecContext& context, const XoPropertyTarget& target,
                           const XoPropertyList<XoStringRef>& names) {
    if (!XoCustomPropertySetsSetNames(target.object->propertySets(), names)) Fail(context);
}

void GetCustomKeys(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    XoCustomPropertySet* set = nullptr;
    // A set that does not exist is no error: r_value is left alone and the status stays as it was.
    // Only a failure to build the key list sets the error status.
    if (!target.object->findPropertySet(SetNameOf(target), true, set)) return;
    if (!set->getKeys(r_value)) Fail(context);
}

// Empty keys and other keys take different paths: the first empties a set that exists, the second
// creates the set if need be and then gives it the keys.
void SetCustomKeys(XoExecContext& context, const XoPropertyTarget& target, XoStringRef keys) {
    XoCustomPropertySet* set = nullptr;
    if (XoStringIsEmpty(keys)) {
        // Uses findPropertySet and not findOrCreatePropertySet, so that clearing the keys of an
        // unknown set does not bring that set into being. The set itself is emptied and not
        // removed.
        if (target.object->findPropertySet(SetNameOf(target), true, set)) set->clear();
        return;
    }
    // The order matters: set is still null until the first call succeeds, and the short circuit
    // keeps setKeys from being called through it after a failure.
    if (!target.object->findOrCreatePropertySet(SetNameOf(target), true, set) || !set->setKeys(keys))
        Fail(context);
}

void GetCustomProperties(XoExecContext& context, const XoPropertyTarget& target, XoValueRef& r_value) {
    XoCustomPropertySet* set = nullptr;
    // As with the keys, a missing set gives no value and no error.
    if (!target.object->findPropertySet(SetNameOf(target), true, set)) return;
    // A separate variable is needed because copyProperties fills an XoArrayRef, while r_value is
    // the more general XoValueRef. It also keeps r_value untouched when the copy fails.
    XoArrayRef array = nullptr;
    if (!set->copyProperties(array)) return Fail(context);
    // Handed over without a further retain: the reference filled in by copyProperties passes to
    // the caller.
    r_value = array;
}

// Replaces the properties of a set from an array. Any value that is not an array, such as a number
// or a piece of text, counts as a request to clear the set.
void SetCustomProperties(XoExecContext& context, const XoPropertyTarget& target, XoValueRef value) {
    XoCustomPropertySet* set = nullptr;
    // This test also guards the cast further down, which does no checking of its own. As in
    // SetCustomKeys, clearing never creates a set.
    if (!XoValueIsArray(value)) {
        if (target.object->findPropertySet(SetNameOf(target), true, set)) set->clear();
        return;
    }
    // Reached with arrays only, so the cast is valid here. An empty array also takes this path,
    // and so creates the set if it is missing, unlike a value that is not an array.
    if (!target.object->findOrCreatePropertySet(SetNameOf(target), true, set) ||
        !set->setProperties(reinterpret_cast<XoArrayRef>(value)))
        Fail(context);
}

using P = XoObjectProperties;
// A short name for the type given to each colour row below. It is a reference, so the rows refer
// to the shared type object and not to a copy.
constexpr const XoPropertyCustomType& kNamedColor = kXoInterfaceNamedColorType;

// Each row ties an id to a getter and a setter; nullptr as the setter makes it read-only. An id
// may have several rows, told apart by plainForm(), effectiveForm() or keyed(), and several ids
// may share accessors, as the border width and line size do. The numbered rows count up with the
// template index: pixels start at 231, colours at 239 and patterns at 248, so 234 is pixel 3, 241
// is colour 2 and 250 is pattern 2. Most effective rows are read-only, but those for location,
// rectangle, size and edges can be set.
constexpr XoPropertyInfo kRows[] = {
    XoPropertyRow<&GetId, &XoObject::SetId>(kXoPropertyIdId),
    XoPropertyRow<&GetId, &XoObject::SetId>(kXoObjectNameShortId),
    XoPropertyRow<&GetAbbrevId, nullptr>(kXoObjectNameAbbrevId),
    XoPropertyRow<&GetLongId, nullptr>(kXoObjectNameLongId),
    XoPropertyRow<&GetName, &XoObject::SetName>(kXoPropertyIdName),
    XoPropertyRow<&GetAbbrevName, nullptr>(kXoObjectNameAbbrevName),
    XoPropertyRow<&GetShortName, nullptr>(kXoObjectNameShortName),
    XoPropertyRow<&GetLongName, nullptr>(kXoObjectNameLongName),
    XoPropertyRow<&P::GetAltId, &P::SetAltId>(kXoPropertyIdAltid),
    XoPropertyRow<&P::GetLayer, &P::SetLayer>(kXoPropertyIdLayer, kXoObjectLayerType),
    XoPropertyRow<&GetScript, &SetScript>(kXoPropertyIdScript),
    XoPropertyRow<&P::GetBehavior, &P::SetBehavior>(kXoPropertyIdBehavior).optional(),
    XoPropertyRow<&XoObjectGetBehaviorUses>(kXoPropertyIdQelbehavioruses),
    XoPropertyRow<&P::GetNumber, nullptr>(kXoPropertyIdNum),
    XoPropertyRow<&P::GetPixel<0>, &P::SetPixel<0>>(231).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<0>, nullptr>(231).effectiveForm(),
    XoPropertyRow<&P::GetPixel<1>, &P::SetPixel<1>>(232).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<1>, nullptr>(232).effectiveForm(),
    XoPropertyRow<&P::GetPixel<2>, &P::SetPixel<2>>(233).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<2>, nullptr>(233).effectiveForm(),
    XoPropertyRow<&P::GetPixel<3>, &P::SetPixel<3>>(234).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<3>, nullptr>(234).effectiveForm(),
    XoPropertyRow<&P::GetPixel<4>, &P::SetPixel<4>>(235).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<4>, nullptr>(235).effectiveForm(),
    XoPropertyRow<&P::GetPixel<5>, &P::SetPixel<5>>(236).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<5>, nullptr>(236).effectiveForm(),
    XoPropertyRow<&P::GetPixel<6>, &P::SetPixel<6>>(237).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<6>, nullptr>(237).effectiveForm(),
    XoPropertyRow<&P::GetPixel<7>, &P::SetPixel<7>>(238).plainForm(),
    XoPropertyRow<&P::GetEffectivePixel<7>, nullptr>(238).effectiveForm(),
    XoPropertyRow<&P::GetNothing, &P::SetNothing>(kXoPropertyIdPenback),
    XoPropertyRow<&P::GetNothing, &P::SetNothing>(kXoPropertyIdFillback),
    XoPropertyRow<&P::GetNoPattern, &P::SetPattern<0>>(kXoPropertyIdPenpat),
    XoPropertyRow<&P::GetNoPattern, &P::SetPattern<0>>(kXoPropertyIdBrushpattern),
    XoPropertyRow<&P::GetColour<0>, &P::SetColour<0>>(kXoPropertyIdPencolor, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<0>, nullptr>(kXoPropertyIdPencolor, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<1>, &P::SetColour<1>>(kXoPropertyIdBrushcolor, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<1>, nullptr>(kXoPropertyIdBrushcolor, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<0>, &P::SetColour<0>>(239, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<0>, nullptr>(239, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<1>, &P::SetColour<1>>(240, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<1>, nullptr>(240, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<2>, &P::SetColour<2>>(241, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<2>, nullptr>(241, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<3>, &P::SetColour<3>>(242, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<3>, nullptr>(242, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<4>, &P::SetColour<4>>(243, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<4>, nullptr>(243, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<5>, &P::SetColour<5>>(244, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<5>, nullptr>(244, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<6>, &P::SetColour<6>>(245, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<6>, nullptr>(245, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetColour<7>, &P::SetColour<7>>(246, kNamedColor).plainForm(),
    XoPropertyRow<&P::GetEffectiveColour<7>, nullptr>(246, kNamedColor).effectiveForm(),
    XoPropertyRow<&P::GetPattern<0>, &P::SetPattern<0>>(248).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<0>, nullptr>(248).effectiveForm(),
    XoPropertyRow<&P::GetPattern<1>, &P::SetPattern<1>>(249).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<1>, nullptr>(249).effectiveForm(),
    XoPropertyRow<&P::GetPattern<2>, &P::SetPattern<2>>(250).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<2>, nullptr>(250).effectiveForm(),
    XoPropertyRow<&P::GetPattern<3>, &P::SetPattern<3>>(251).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<3>, nullptr>(251).effectiveForm(),
    XoPropertyRow<&P::GetPattern<4>, &P::SetPattern<4>>(252).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<4>, nullptr>(252).effectiveForm(),
    XoPropertyRow<&P::GetPattern<5>, &P::SetPattern<5>>(253).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<5>, nullptr>(253).effectiveForm(),
    XoPropertyRow<&P::GetPattern<6>, &P::SetPattern<6>>(254).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<6>, nullptr>(254).effectiveForm(),
    XoPropertyRow<&P::GetPattern<7>, &P::SetPattern<7>>(255).plainForm(),
    XoPropertyRow<&P::GetEffectivePattern<7>, nullptr>(255).effectiveForm(),
    XoPropertyRow<&P::GetColors, &P::SetColors>(kXoPropertyIdColors).plainForm(),
    XoPropertyRow<&P::GetEffectiveColors, nullptr>(kXoPropertyIdColors).effectiveForm(),
    XoPropertyRow<&P::GetPatterns, &P::SetPatterns>(kXoPropertyIdPatterns).plainForm(),
    XoPropertyRow<&P::GetEffectivePatterns, nullptr>(kXoPropertyIdPatterns).effectiveForm(),
    XoPropertyRow<&P::GetLockLocation, &P::SetLockLocation>(kXoPropertyIdLocked),
    XoPropertyRow<&P::GetTextHeight, &P::SetTextHeight>(kXoPropertyIdTextheight).plainForm(),
    XoPropertyRow<&P::GetEffectiveTextHeight, nullptr>(kXoPropertyIdTextheight).effectiveForm(),
    XoPropertyRow<&P::GetTextAlign, &P::SetTextAlign>(kXoPropertyIdTextalign, kXoObjectTextAlignType)
        .plainForm(),
    XoPropertyRow<&P::GetEffectiveTextAlign, nullptr>(kXoPropertyIdTextalign, kXoObjectTextAlignType)
        .effectiveForm(),
    XoPropertyRow<&P::GetTextFont, &P::SetTextFont>(kXoPropertyIdTextfont).optional().plainForm(),
    XoPropertyRow<&P::GetEffectiveTextFont, nullptr>(kXoPropertyIdTextfont).effectiveForm(),
    XoPropertyRow<&P::GetTextSize, &P::SetTextSize>(kXoPropertyIdTextsize).plainForm(),
    XoPropertyRow<&P::GetEffectiveTextSize, nullptr>(kXoPropertyIdTextsize).effectiveForm(),
    XoPropertyRow<&P::GetTextStyle, &P::SetTextStyle>(kXoPropertyIdTextstyle, kXoObjectTextStyleType)
        .plainForm(),
    XoPropertyRow<&P::GetEffectiveTextStyle, nullptr>(kXoPropertyIdTextstyle, kXoObjectTextStyleType)
        .effectiveForm(),
    XoPropertyRow<&P::GetShowBorder, &XoObject::SetShowBorder>(kXoPropertyIdShowborder),
    XoPropertyRow<&P::GetShowFocusBorder, &XoObject::SetShowFocusBorder>(kXoPropertyIdShowfocusborder),
    XoPropertyRow<&P::GetBorderWidth, &XoObject::SetBorderWidth>(kXoPropertyIdBorderwidth),
    XoPropertyRow<&P::GetBorderWidth, &XoObject::SetBorderWidth>(kXoPropertyIdLinesize),
    XoPropertyRow<&P::GetBorderWidth, &XoObject::SetBorderWidth>(kXoPropertyIdPenwidth),
    XoPropertyRow<&P::GetBorderWidth, &XoObject::SetBorderWidth>(kXoPropertyIdPenheight),
    XoPropertyRow<&P::GetOpaque, &XoObject::SetOpaque>(kXoPropertyIdOpaque),
    XoPropertyRow<&P::GetOpaque, &XoObject::SetOpaque>(kXoPropertyIdFilled),
    XoPropertyRow<&P::GetShadow, &P::SetShadow>(kXoPropertyIdShadow, kXoObjectShadowType),
    XoPropertyRow<&P::GetShadowOffset, &P::SetShadowOffset>(kXoPropertyIdShadowoffset),
    XoPropertyRow<&P::GetThreeD, &XoObject::SetThreeD>(kXoPropertyIdThreed),
    XoPropertyRow<&P::GetVisible, &XoObject::SetVisible>(kXoPropertyIdVis).plainForm(),
    XoPropertyRow<&P::GetEffectiveVisible, nullptr>(kXoPropertyIdVis).effectiveForm(),
    XoPropertyRow<&P::GetInvisible, &XoObject::SetInvisible>(kXoPropertyIdHidden).plainForm(),
    XoPropertyRow<&P::GetEffectiveInvisible, nullptr>(kXoPropertyIdHidden).effectiveForm(),
    XoPropertyRow<&P::GetEnabled, &XoObject::SetEnabled>(kXoPropertyIdEnabled),
    XoPropertyRow<&P::GetDisabled, &XoObject::SetDisabled>(kXoPropertyIdDisabled),
    XoPropertyRow<&P::GetSelected, &P::SetSelected>(kXoPropertyIdSelected),
    XoPropertyRow<&P::GetTraversalOn, &P::SetTraversalOn>(kXoPropertyIdTraversalon),
    XoPropertyRow<&GetOwner, nullptr>(kOwner).optional(),
    XoPropertyRow<&GetShortOwner, nullptr>(kShortOwner).optional(),
    XoPropertyRow<&GetAbbrevOwner, nullptr>(kAbbrevOwner).optional(),
    XoPropertyRow<&GetLongOwner, nullptr>(kLongOwner).optional(),
    XoPropertyRow<&GetCustomPropertySet, &SetCustomPropertySet>(kXoPropertyIdCustompropertyset),
    XoPropertyRow<&GetCustomPropertySets, &SetCustomPropertySets>(kXoPropertyIdCustompropertysets),
    XoPropertyRow<&P::GetInk, &XoObject::SetInk>(kXoPropertyIdInk, kXoObjectInkNamesType),
    XoPropertyRow<&P::GetCantSelect, &XoObject::SetCantSelect>(kXoPropertyIdCantselect).plainForm(),
    XoPropertyRow<&P::GetEffectiveCantSelect, nullptr>(kXoPropertyIdCantselect).effectiveForm(),
    XoPropertyRow<&P::GetBlendLevel, &XoObject::SetBlendLevel>(kXoPropertyIdBlendlevel),
    XoPropertyRow<&P::GetPoint<false, 0>, &P::SetPointOf<false, 0>>(kXoPropertyIdLoc).plainForm(),
    XoPropertyRow<&P::GetPoint<true, 0>, &P::SetPointOf<true, 0>>(kXoPropertyIdLoc).effectiveForm(),
    XoPropertyRow<&P::GetRect<false>, &P::SetRectangle<false>>(kXoPropertyIdRect).plainForm(),
    XoPropertyRow<&P::GetRect<true>, &P::SetRectangle<true>>(kXoPropertyIdRect).effectiveForm(),
    XoPropertyRow<&P::GetWidth<false>, &P::SetWidthOf<false>>(kXoPropertyIdWidth).plainForm(),
    XoPropertyRow<&P::GetWidth<true>, &P::SetWidthOf<true>>(kXoPropertyIdWidth).effectiveForm(),
    XoPropertyRow<&P::GetHeight<false>, &P::SetHeightOf<false>>(kXoPropertyIdHeight).plainForm(),
    XoPropertyRow<&P::GetHeight<true>, &P::SetHeightOf<true>>(kXoPropertyIdHeight).effectiveForm(),
    XoPropertyRow<&P::GetEdge<false, 0>, &P::SetEdge<false, 0>>(kXoPropertyIdLeft).plainForm(),
    XoPropertyRow<&P::GetEdge<false, 2>, &P::SetEdge<false, 2>>(kXoPropertyIdRight).plainForm(),
    XoPropertyRow<&P::GetEdge<false, 3>, &P::SetEdge<false, 3>>(kXoPropertyIdBottom).plainForm(),
    XoPropertyRow<&P::GetEdge<false, 1>, &P::SetEdge<false, 1>>(kXoPropertyIdTop).plainForm(),
    XoPropertyRow<&P::GetPoint<false, 1>, &P::SetPointOf<false, 1>>(kXoPropertyIdTopleft).plainForm(),
    XoPropertyRow<&P::GetPoint<false, 2>, &P::SetPointOf<false, 2>>(kXoPropertyIdTopright).plainForm(),
    XoPropertyRow<&P::GetPoint<false, 3>, &P::SetPointOf<false, 3>>(kXoPropertyIdBotleft).plainForm(),
    XoPropertyRow<&P::GetPoint<false, 4>, &P::SetPointOf<false, 4>>(kXoPropertyIdBotright).plainForm(),
    XoPropertyRow<&P::GetEdge<true, 0>, &P::SetEdge<true, 0>>(kXoPropertyIdLeft).effectiveForm(),
    XoPropertyRow<&P::GetEdge<true, 2>, &P::SetEdge<true, 2>>(kXoPropertyIdRight).effectiveForm(),
    XoPropertyRow<&P::GetEdge<true, 3>, &P::SetEdge<true, 3>>(kXoPropertyIdBottom).effectiveForm(),
    XoPropertyRow<&P::GetEdge<true, 1>, &P::SetEdge<true, 1>>(kXoPropertyIdTop).effectiveForm(),
    XoPropertyRow<&P::GetPoint<true, 1>, &P::SetPointOf<true, 1>>(kXoPropertyIdTopleft).effectiveForm(),
    XoPropertyRow<&P::GetPoint<true, 2>, &P::SetPointOf<true, 2>>(kXoPropertyIdTopright).effectiveForm(),
    XoPropertyRow<&P::GetPoint<true, 3>, &P::SetPointOf<true, 3>>(kXoPropertyIdBotleft).effectiveForm(),
    XoPropertyRow<&P::GetPoint<true, 4>, &P::SetPointOf<true, 4>>(kXoPropertyIdBotright).effectiveForm(),
    XoPropertyRow<&P::GetEncoding, nullptr>(kXoPropertyIdEncoding, kXoObjectEncodingType),
    XoPropertyRow<&P::GetTextStyleWord, &P::SetTextStyleWord>(kXoPropertyIdTextstyle).keyed(),
    XoPropertyRow<&GetCustomKeys, &SetCustomKeys>(kXoPropertyIdCustomkeys).keyed(),
    XoPropertyRow<&GetCustomProperties, &SetCustomProperties>(kXoPropertyIdCustomproperties).keyed(),
    XoPropertyRow<&GetCustomProperties, &SetCustomProperties>(kXoPropertyIdCustomproperties),
    XoPropertyRow<&GetCustomKeys, &SetCustomKeys>(kXoPropertyIdCustomkeys),
    XoPropertyRow<&XoObjectGetPropertiesArray, &XoObjectSetPropertiesArray>(kXoPropertyIdProperties)
        .plainForm(),
    XoPropertyRow<&XoObjectGetEffectivePropertiesArray>(kXoPropertyIdProperties).effectiveForm(),
    XoPropertyRow<&P::GetTheme, &P::SetTheme>(kXoPropertyIdTheme, kXoObjectThemeType).plainForm(),
    XoPropertyRow<&P::GetEffectiveTheme, nullptr>(kXoPropertyIdTheme, kXoObjectThemeType).effectiveForm(),
    XoPropertyRow<&P::GetThemeClass, &P::SetThemeClass>(kXoPropertyIdThemeclass, kXoObjectControlTypeType)
        .plainForm(),
    XoPropertyRow<&P::GetEffectiveThemeClass, nullptr>(kXoPropertyIdThemeclass, kXoObjectControlTypeType)
        .effectiveForm(),
    XoPropertyRow<&P::GetScriptStatus, nullptr>(kXoPropertyIdScriptstatus, kXoObjectScriptStatusType),
    XoPropertyRow<&P::GetAvailableHandlers, nullptr>(kXoPropertyIdQelavailablehandlers)
        .optional()
        .plainForm(),
    XoPropertyRow<&P::GetEffectiveAvailableHandlers, nullptr>(kXoPropertyIdQelavailablehandlers)
        .optional()
        .effectiveForm(),
    XoPropertyRow<&P::GetAvailableVariables, nullptr>(kXoPropertyIdQelavailablevariables).keyed(),
    XoPropertyRow<&P::GetAvailableVariables, nullptr>(kXoPropertyIdQelavailablevariables),
};

} // namespace

// The count is taken from the array itself, so adding or removing a row needs no change here.
const XoPropertyTable kXoObjectPropertyTable = {nullptr, static_cast<uint32_t>(std::size(kRows)), kRows};

// Cleans the text, compares it with the present name, and only then stores it and sends
// nameChanged. A failure in any of the early steps returns before the object is changed.
void XoObject::SetName(XoExecContext& context, XoStringRef text) {
    // Line feeds become underscores.
    XoAutoRef<XoString> cleaned;
    // The replacement works in place, so it needs a mutable copy; the caller's text stays as it
    // was.
    if (!XoStringMutableCopy(text, cleaned.out())) return Fail(context);
    // One character is swapped for one, so the length does not change: "a", a line feed and "b"
    // become "a_b".
    if (!XoStringFindAndReplaceChar(cleaned.get(), '\n', '_', kXoStringOptionsExact)) return Fail(context);
    XoAutoRef<XoName> name;
    if (!XoNameCreate(cleaned.get(), name.out())) return Fail(context);
    // Compares the cleaned text, so setting "a", a line feed and "b" on an object already named
    // "a_b" does nothing and sends no message. The comparison is exact, so going from "card" to
    // "Card" does count as a change.
    if (XoStringIsEqualTo(XoNameGetString(m_name), XoNameGetString(name.get()), kXoStringOptionsExact))
        return;
    // Keeps the old name alive past the next line, where the object gives it up; without this
    // reference the string sent with the message could already be gone.
    XoAutoRef<XoName> old(XoValueRetainAs(m_name));
    // Comes before the message, so that a handler asking for the name gets the new one.
    setNameValue(name.get());
    // The old name goes first and the new one second. Both strings come from references held in
    // this function, not from m_name, so they stay valid even if a handler renames the object
    // again.
    sendMessageWithTwoValues(XoNAME("nameChanged"), XoNameGetString(old.get()), XoNameGetString(name.get()));
}
