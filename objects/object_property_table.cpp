// The base object's property table: the rows every stack, card, group and control inherits,
// with their accessors. The rows built so far serve the names and ids, the owner, the script
// and the custom property sets; a property without a row answers "no such property" (348 on
// get, 361 on set).
#include "objects/custom_property_set.h"
#include "objects/object.h"
#include "objects/property_table.h"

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
    kOwner = 357,
    kShortOwner = 358,
    kAbbrevOwner = 359,
    kLongOwner = 360,
};

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// Names and ids.

void GetNameForm(XoExecContext& context, XoObject& object, uint32_t form, uint32_t part,
                 XoStringRef& r_value) {
    if (!object.getNameProperty(form, part, r_value)) Fail(context);
}

void GetId(XoExecContext&, const XoPropertyTarget& target, uint32_t& r_value) {
    r_value = target.object->getId();
}
void GetAbbrevId(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameAbbrevId, 0, r_value);
}
void GetLongId(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameLongId, target.part, r_value);
}
void GetName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameName, 0, r_value);
}
void GetShortName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameShortName, 0, r_value);
}
void GetAbbrevName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameAbbrevName, 0, r_value);
}
void GetLongName(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    GetNameForm(context, *target.object, kXoObjectNameLongName, target.part, r_value);
}

// The owner's name in a form; empty without an owner.
void GetOwnerForm(XoExecContext& context, const XoPropertyTarget& target, uint32_t form,
                  XoStringRef& r_value) {
    XoObject* owner = target.object->getParent();
    if (owner == nullptr) return;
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
    r_value = XoValueRetainAs(target.object->getScript());
}

void SetScript(XoExecContext& context, const XoPropertyTarget& target, XoStringRef text) {
    XoObject& object = *target.object;
    if (object.getScriptDepth() > 0) {
        context.raiseError(kXoExecErrorScriptRunning, nullptr);
        return;
    }
    if (XoStringIsEmpty(text)) {
        object.setScriptValue(kXoEmptyString);
        object.parseScript(false, true);
        return;
    }
    XoAutoRef<XoString> script;
    uint32_t length = XoStringGetLength(text);
    if (XoStringGetCharAtIndex(text, length - 1) == '\n') {
        script.reset(XoValueRetainAs(text));
    } else if (!XoStringMutableCopy(text, script.out()) || !XoStringAppendNativeChar(script.get(), '\n')) {
        return Fail(context);
    }
    object.setScriptValue(script.get());
    // Objects with id 0 keep their script unparsed until first use.
    if (object.getId() == 0) return;
    Xoparseerrors.clear();
    object.parseScript(false, true);
    XoAutoRef<XoString> errors;
    if (Xoparseerrors.copyText(errors.out()) && !XoStringIsEmpty(errors.get()))
        context.setResult(errors.get());
    else
        context.clearResult();
    Xoparseerrors.clear();
}

// Custom property sets. A keyed row names the set by its key; a plain row means the current set.

XoNameRef SetNameOf(const XoPropertyTarget& target) {
    return target.index != nullptr ? target.index : kXoEmptyName;
}

void GetCustomPropertySet(XoExecContext&, const XoPropertyTarget& target, XoStringRef& r_value) {
    r_value = XoValueRetainAs(XoNameGetString(target.object->getCurrentPropertySetName()));
}

void SetCustomPropertySet(XoExecContext& context, const XoPropertyTarget& target, XoStringRef name) {
    XoAutoRef<XoName> set_name;
    if (!XoNameCreate(name, set_name.out()) ||
        !XoCustomPropertySetsMakeCurrent(target.object->propertySets(), set_name.get()))
        Fail(context);
}

void GetCustomPropertySets(XoExecContext& context, const XoPropertyTarget& target,
                           XoPropertyList<XoStringRef>& r_names) {
    if (!XoCustomPropertySetsGetNames(target.object->getPropertySets(), r_names)) Fail(context);
}

void SetCustomPropertySets(XoExecContext& context, const XoPropertyTarget& target,
                           const XoPropertyList<XoStringRef>& names) {
    if (!XoCustomPropertySetsSetNames(target.object->propertySets(), names)) Fail(context);
}

void GetCustomKeys(XoExecContext& context, const XoPropertyTarget& target, XoStringRef& r_value) {
    XoCustomPropertySet* set = nullptr;
    if (!target.object->findPropertySet(SetNameOf(target), true, set)) return;
    if (!set->getKeys(r_value)) Fail(context);
}

void SetCustomKeys(XoExecContext& context, const XoPropertyTarget& target, XoStringRef keys) {
    XoCustomPropertySet* set = nullptr;
    if (XoStringIsEmpty(keys)) {
        if (target.object->findPropertySet(SetNameOf(target), true, set)) set->clear();
        return;
    }
    if (!target.object->findOrCreatePropertySet(SetNameOf(target), true, set) || !set->setKeys(keys))
        Fail(context);
}

void GetCustomProperties(XoExecContext& context, const XoPropertyTarget& target, XoValueRef& r_value) {
    XoCustomPropertySet* set = nullptr;
    if (!target.object->findPropertySet(SetNameOf(target), true, set)) return;
    XoArrayRef array = nullptr;
    if (!set->copyProperties(array)) return Fail(context);
    r_value = array;
}

void SetCustomProperties(XoExecContext& context, const XoPropertyTarget& target, XoValueRef value) {
    XoCustomPropertySet* set = nullptr;
    if (!XoValueIsArray(value)) {
        if (target.object->findPropertySet(SetNameOf(target), true, set)) set->clear();
        return;
    }
    if (!target.object->findOrCreatePropertySet(SetNameOf(target), true, set) ||
        !set->setProperties(reinterpret_cast<XoArrayRef>(value)))
        Fail(context);
}

constexpr XoPropertyInfo kRows[] = {
    XoPropertyRow<&GetId, nullptr>(kXoPropertyIdId),
    XoPropertyRow<&GetId, nullptr>(kXoObjectNameShortId),
    XoPropertyRow<&GetAbbrevId, nullptr>(kXoObjectNameAbbrevId),
    XoPropertyRow<&GetLongId, nullptr>(kXoObjectNameLongId),
    XoPropertyRow<&GetName, &XoObject::SetName>(kXoPropertyIdName),
    XoPropertyRow<&GetAbbrevName, nullptr>(kXoObjectNameAbbrevName),
    XoPropertyRow<&GetShortName, nullptr>(kXoObjectNameShortName),
    XoPropertyRow<&GetLongName, nullptr>(kXoObjectNameLongName),
    XoPropertyRow<&GetScript, &SetScript>(kXoPropertyIdScript),
    XoPropertyRow<&GetOwner, nullptr>(kOwner).optional(),
    XoPropertyRow<&GetShortOwner, nullptr>(kShortOwner).optional(),
    XoPropertyRow<&GetAbbrevOwner, nullptr>(kAbbrevOwner).optional(),
    XoPropertyRow<&GetLongOwner, nullptr>(kLongOwner).optional(),
    XoPropertyRow<&GetCustomPropertySet, &SetCustomPropertySet>(kXoPropertyIdCustompropertyset),
    XoPropertyRow<&GetCustomPropertySets, &SetCustomPropertySets>(kXoPropertyIdCustompropertysets),
    XoPropertyRow<&GetCustomKeys, &SetCustomKeys>(kXoPropertyIdCustomkeys).keyed(),
    XoPropertyRow<&GetCustomProperties, &SetCustomProperties>(kXoPropertyIdCustomproperties).keyed(),
    XoPropertyRow<&GetCustomProperties, &SetCustomProperties>(kXoPropertyIdCustomproperties),
    XoPropertyRow<&GetCustomKeys, &SetCustomKeys>(kXoPropertyIdCustomkeys),
};

} // namespace

const XoPropertyTable kXoObjectPropertyTable = {nullptr, static_cast<uint32_t>(std::size(kRows)), kRows};

void XoObject::SetName(XoExecContext& context, XoStringRef text) {
    // Line feeds become underscores.
    XoAutoRef<XoString> cleaned;
    if (!XoStringMutableCopy(text, cleaned.out())) return Fail(context);
    if (!XoStringFindAndReplaceChar(cleaned.get(), '\n', '_', kXoStringOptionsExact)) return Fail(context);
    XoAutoRef<XoName> name;
    if (!XoNameCreate(cleaned.get(), name.out())) return Fail(context);
    if (XoStringIsEqualTo(XoNameGetString(m_name), XoNameGetString(name.get()), kXoStringOptionsExact))
        return;
    XoAutoRef<XoName> old(XoValueRetainAs(m_name));
    setNameValue(name.get());
    sendMessageWithTwoValues(XoNAME("nameChanged"), XoNameGetString(old.get()), XoNameGetString(name.get()));
}
