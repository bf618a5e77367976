// Names and ids of objects in every form: name, short, abbreviated and long name and id.
#include "objects/object.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "stacks/stack.h"

#include <cctype>
#include <string>

namespace {

bool IsLongForm(uint32_t form) {
    return form == kXoObjectNameLongName || form == kXoObjectNameLongId ||
           form == kXoObjectNameLongNameByStackName;
}

// The class's type name; a control other than a group with an owner, in a stack with
// hcAddressing set, is named "bkgnd button" inside a group and "card button" elsewhere.
std::string TypeWord(XoObject* object) {
    std::string type = object->getTypeName();
    XoObject* owner = object->getParent();
    if (object->getTypeCode() < kXoObjectTypeButton || owner == nullptr) return type;
    XoObjectHandle stack;
    object->getStack(stack);
    XoStack* real = XoStack::From(stack.get());
    if (real == nullptr || !real->getHcAddressing()) return type;
    std::string prefixed = owner->getTypeCode() == kXoObjectTypeGroup ? "bkgnd" : "card";
    prefixed += ' ';
    prefixed += type;
    return prefixed;
}

} // namespace

bool XoObject::getNameProperty(uint32_t form, uint32_t part, XoStringRef& r_text) {
    if (form < kXoObjectNameName || (form > kXoObjectNameLongId && form != kXoObjectNameLongNameByStackName))
        return false;
    std::string type = TypeWord(this);
    bool named = !XoStringIsEmpty(XoNameGetString(m_name));
    if (IsLongForm(form)) return collectLongName(form, part, r_text);
    switch (form) {
    case kXoObjectNameName:
    case kXoObjectNameAbbrevName:
        if (named) return XoStringFormat(r_text, "%s \"%@\"", type.c_str(), m_name);
        break;
    case kXoObjectNameShortName:
        if (named) return XoStringCopy(XoNameGetString(m_name), r_text);
        break;
    case kXoObjectNameId:
    case kXoObjectNameShortId:
        return XoStringFormat(r_text, "%u", m_id);
    default:
        break;
    }
    return XoStringFormat(r_text, "%s id %d", type.c_str(), static_cast<int32_t>(m_id));
}

bool XoObject::collectLongName(uint32_t form, uint32_t part, XoStringRef& r_text) {
    std::string type = TypeWord(this);
    XoObject* owner = getParent();
    if (owner == nullptr) {
        // An object without an owner is a template object: "the templateButton".
        if (!type.empty()) type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
        return XoStringFormat(r_text, "the template%s", type.c_str());
    }
    bool named = !XoStringIsEmpty(XoNameGetString(m_name));
    // A stack is named by its file, else a named main stack by its name; a named substack goes
    // on below with the long name form; any other stack has no long form.
    if (XoStack* stack = XoStack::From(this)) {
        if (!XoStringIsEmpty(stack->getFileName()) && form != kXoObjectNameLongNameByStackName)
            return XoStringFormat(r_text, "stack \"%@\"", stack->getFileName());
        if (!named) return XoStringCopy(kXoEmptyString, r_text);
        if (stack->isMainStack()) return XoStringFormat(r_text, "stack \"%@\"", m_name);
        form = kXoObjectNameLongName;
    }
    uint32_t own_form = form;
    if (form != kXoObjectNameLongId && !named) own_form = kXoObjectNameLongId;
    if (getTypeCode() == kXoObjectTypeGroup && owner->getTypeCode() == kXoObjectTypeStack) type = "bkgnd";
    XoAutoRef<XoString> owner_text;
    if (!owner->getNameProperty(form, part, owner_text.out())) return false;
    if (own_form == kXoObjectNameLongId)
        return XoStringFormat(r_text, "%s id %d of %@", type.c_str(), static_cast<int32_t>(m_id),
                              owner_text.get());
    return XoStringFormat(r_text, "%s \"%@\" of %@", type.c_str(), m_name, owner_text.get());
}
