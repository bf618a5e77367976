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
// hcAddressing set, is named "bkgnd button" inside a group and "card button" elsewhere. The
// stack's setting is asked once per name (`x_hc_addressing`: -1 not asked yet), as every control
// on an owner chain is in the same stack.
std::string TypeWord(XoObject* object, int& x_hc_addressing) {
    std::string type = object->getTypeName();
    XoObject* owner = object->getParent();
    if (object->getTypeCode() < kXoObjectTypeButton || owner == nullptr) return type;
    if (x_hc_addressing < 0) {
        XoObjectHandle stack;
        object->getStack(stack);
        XoStack* real = XoStack::From(stack.get());
        x_hc_addressing = real != nullptr && real->getHcAddressing() ? 1 : 0;
    }
    if (x_hc_addressing == 0) return type;
    std::string prefixed = owner->getTypeCode() == kXoObjectTypeGroup ? "bkgnd" : "card";
    prefixed += ' ';
    prefixed += type;
    return prefixed;
}

std::string TypeWord(XoObject* object) {
    int hc_addressing = -1;
    return TypeWord(object, hc_addressing);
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

bool XoObject::collectLongName(uint32_t form, uint32_t, XoStringRef& r_text) {
    // Each object adds "TYPE id N of " or "TYPE "NAME" of " and its owner goes on, up to a
    // stack or a template object: one text built from the object outwards, so that a long name
    // costs its length, however deep the object is nested.
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    int hc_addressing = -1;
    for (XoObject* object = this;;) {
        std::string type = TypeWord(object, hc_addressing);
        XoObject* owner = object->getParent();
        if (owner == nullptr) {
            // An object without an owner is a template object: "the templateButton".
            if (!type.empty()) type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
            if (!XoStringAppendFormat(text.get(), "the template%s", type.c_str())) return false;
            break;
        }
        XoNameRef name = object->m_name;
        bool named = !XoStringIsEmpty(XoNameGetString(name));
        // A stack is named by its file, else a named main stack by its name; a named substack
        // goes on below with the long name form; any other stack has no long form.
        if (XoStack* stack = XoStack::From(object)) {
            if (!XoStringIsEmpty(stack->getFileName()) && form != kXoObjectNameLongNameByStackName) {
                if (!XoStringAppendFormat(text.get(), "stack \"%@\"", stack->getFileName())) return false;
                break;
            }
            if (!named) break;
            if (stack->isMainStack()) {
                if (!XoStringAppendFormat(text.get(), "stack \"%@\"", name)) return false;
                break;
            }
            form = kXoObjectNameLongName;
        }
        uint32_t own_form = form;
        if (form != kXoObjectNameLongId && !named) own_form = kXoObjectNameLongId;
        if (object->getTypeCode() == kXoObjectTypeGroup && owner->getTypeCode() == kXoObjectTypeStack)
            type = "bkgnd";
        bool added = own_form == kXoObjectNameLongId
                         ? XoStringAppendFormat(text.get(), "%s id %d of ", type.c_str(),
                                                static_cast<int32_t>(object->m_id))
                         : XoStringAppendFormat(text.get(), "%s \"%@\" of ", type.c_str(), name);
        if (!added) return false;
        object = owner;
    }
    return XoStringCopy(text.get(), r_text);
}
