// The object's property operations: rows looked up in the class's table (then the mode table)
// and read or set through the typed property access; custom properties with their getProp and
// setProp messages and the typed wrappers engine code uses.
#include "objects/custom_property_set.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/property_table.h"

#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

namespace {

// The contexts of the getProp and setProp sends now running, innermost last (at most 100).
constexpr uint32_t kPropertyMessageDepth = 100;
// Borrowed pointers: each is the context of a sendPropertyMessage call still on the stack, so only
// the slots below g_property_message_count may be read.
XoExecContext* g_property_message_contexts[kPropertyMessageDepth];
uint32_t g_property_message_count = 0;

// A row in the class's table hides a row in the mode table for the same request. The result is
// null when neither table has one, and callers must also check that the row has the getter or
// setter they need.
const XoPropertyInfo* FindRow(const XoObject& object, uint32_t property_id, bool effective, bool is_array) {
    const XoPropertyInfo* row =
        XoPropertyTableLookup(object.getPropertyTable(), property_id, effective, is_array, 0);
    if (row == nullptr)
        row = XoPropertyTableLookup(object.getModePropertyTable(), property_id, effective, is_array, 0);
    return row;
}

// An empty index name counts as no index at all, so it selects the plain row of a property, not
// its array row.
bool IsArrayRequest(XoNameRef index) {
    return index != nullptr && !XoNameIsEmpty(index);
}

// The two parameters of a custom property message, on the sender's stack: the key (or the empty
// name) and, for setProp, the new value.
struct PropertyMessageParameters {
    XoParameter key;
    XoParameter value;
    PropertyMessageParameters(XoNameRef key_name, XoValueRef new_value) {
        key.setValue(XoNameGetString(key_name));
        // A getProp has no new value: the key stays unlinked and the handler sees one parameter.
        if (new_value == nullptr) return;
        value.setValue(new_value);
        key.next = &value;
    }
    // key.next points into this same object, so a copy would link to the value of the original,
    // which may be gone by then.
    PropertyMessageParameters(const PropertyMessageParameters&) = delete;
    PropertyMessageParameters& operator=(const PropertyMessageParameters&) = delete;
};

} // namespace

// A cheap test by name that may answer true when no handler in the object's path takes the
// message; false means that sending is pointless. Locked messages win over message reporting. The
// name asked for is the one sendPropertyMessage sends: the set's name when there is one, else the
// property's.
bool XoCustomPropertyMessageCanBeHandled(XoNameRef set_name, XoNameRef property_name) {
    if (Xolockmessages) return false;
    if (Xomessagemessages) return true;
    bool by_set = set_name != nullptr && set_name != kXoEmptyName;
    return XoHandlerListsMayHavePropertyHandler(by_set ? set_name : property_name);
}

namespace {

// XoCustomPropertyMessageIsSent once some script holds a property handler or messages are reported.
[[gnu::noinline]] bool MessageIsSentToSomeHandler(const XoExecContext& context, const XoObject* target,
                                                  XoNameRef set_name, XoNameRef property_name) {
    if (!XoCustomPropertyMessageCanBeHandled(set_name, property_name)) return false;
    // Only a handler running for the target object itself can hold the message back; code of
    // another object, or a context without a handler, sends it.
    if (context.object != target || context.handler == nullptr) return true;
    bool by_set = set_name != nullptr && !XoNameIsEmpty(set_name);
    // A handler that touches the property it is named after reaches the stored value directly;
    // otherwise a getProp handler reading its own property would call itself without end. Only the
    // name is compared, not the kind, so a setProp handler reading the same property sends no
    // getProp either.
    return !XoNameIsEqualToCaseless(context.handler->getName(), by_set ? set_name : property_name);
}

} // namespace

bool XoCustomPropertyMessageIsSent(const XoExecContext& context, const XoObject* target, XoNameRef set_name,
                                   XoNameRef property_name) {
    // Answered without a call (or a register saved) while no script holds a property handler.
    if (XoHandlerListsPropertyHandlerCount == 0 && !Xomessagemessages) return false;
    // Reached with a count of zero too when messages are being reported, so that the send is still
    // seen although no script can answer it.
    return MessageIsSentToSomeHandler(context, target, set_name, property_name);
}

// The base class has no mode rows. It returns an empty table and not null, so FindRow can search
// it without a check.
const XoPropertyTable* XoObject::getModePropertyTable() const {
    return &kXoEmptyPropertyTable;
}

// A missing row or getter adds to Xoexecerrors but leaves the context's status alone, while a
// failing getter shows through the context. Callers must therefore test the returned bool, and
// pass in a context without an error, since an earlier one would make a good read return false.
bool XoObject::getProperty(XoExecContext& context, uint32_t part, uint32_t property_id, XoNameRef index,
                           bool effective, XoExecValue& r_value) {
    bool is_array = IsArrayRequest(index);
    const XoPropertyInfo* row = FindRow(*this, property_id, effective, is_array);
    if (row == nullptr || row->getter == nullptr) {
        Xoexecerrors.addAt(kXoExecErrorPropertyNotReadable, 0, 0);
        return false;
    }
    XoPropertyTarget target{this, part, is_array ? index : nullptr};
    XoPropertyInvokeGetter(context, *row, target, r_value);
    return !context.hasError();
}

// Takes over the caller's reference in `value`: it is released here when there is no setter and
// goes to XoPropertyInvokeSetter otherwise. The caller must not release it, whatever the result.
// Errors are reported in the same two ways as in getProperty.
bool XoObject::setProperty(XoExecContext& context, uint32_t part, uint32_t property_id, XoNameRef index,
                           bool effective, XoExecValue value) {
    bool is_array = IsArrayRequest(index);
    const XoPropertyInfo* row = FindRow(*this, property_id, effective, is_array);
    if (row == nullptr || row->setter == nullptr) {
        XoExecValueRelease(value);
        Xoexecerrors.addAt(kXoExecErrorPropertyNotSettable, 0, 0);
        return false;
    }
    XoPropertyTarget target{this, part, is_array ? index : nullptr};
    XoPropertyInvokeSetter(context, *row, target, value);
    return !context.hasError();
}

// Custom properties.

XoNameRef XoObject::getCurrentPropertySetName() const {
    return XoCustomPropertySetsCurrentName(m_property_sets);
}

// Never adds a set, so reading a property that does not exist leaves the object unchanged.
bool XoObject::findPropertySet(XoNameRef name, bool current_when_empty, XoCustomPropertySet*& r_set) const {
    return XoCustomPropertySetsFind(m_property_sets, name, current_when_empty, r_set);
}

// May add a set to m_property_sets, so it belongs on paths that go on to store something.
bool XoObject::findOrCreatePropertySet(XoNameRef name, bool current_when_empty, XoCustomPropertySet*& r_set) {
    return XoCustomPropertySetsFindOrCreate(m_property_sets, name, current_when_empty, r_set);
}

// A getProp handler's answer comes first, then the stored value, then the empty string. On success
// r_value holds a reference that the caller must release; on failure it is not written. A request
// with a path is refused before anything is sent.
bool XoObject::getCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                 XoProperListRef path, XoValueRef& r_value) {
    if (path != nullptr) return false;
    XoAutoRef<XoValueHeader> value;
    uint32_t status = sendGetProp(context, set_name, property_name, value.out());
    if (status == kXoMessageStatusHandled) {
        r_value = value.take();
        return true;
    }
    // Only a message that was passed on or found no handler falls through to the stored value; any
    // other status, such as an error in the handler, fails the read.
    if (status != kXoMessageStatusPassed && status != kXoMessageStatusNotHandled) return false;
    XoCustomPropertySet* set = nullptr;
    XoValueRef stored = nullptr;
    // `stored` is still owned by the set, hence the retain before it is handed out.
    if (findPropertySet(set_name, true, set) && set->fetchElement(context, property_name, stored)) {
        r_value = XoValueRetain(stored);
        return true;
    }
    // A property that was never set is not an error; the caller cannot tell it from one that holds
    // the empty string.
    r_value = XoValueRetainAs(kXoEmptyString);
    return true;
}

// Stores the value only if no setProp handler took the message. A handler that handles it replaces
// the store, and the call still returns true.
bool XoObject::setCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                 XoProperListRef path, XoValueRef value) {
    if (path != nullptr) return false;
    XoCustomPropertySet* set = nullptr;
    // With no message to send no script can run in between, so neither the value nor the object
    // needs holding.
    if (!XoCustomPropertyMessageIsSent(context, this, set_name, property_name))
        return findOrCreatePropertySet(set_name, true, set) &&
               set->storeElement(context, property_name, value != nullptr ? value : kXoEmptyString);
    // The handler may run any script, including one that drops the caller's last reference, so the
    // value is held until it is stored. Null has become the empty string by now, which also gives
    // the handler its second parameter.
    XoAutoRef<XoValueHeader> held(XoValueRetain(value != nullptr ? value : kXoEmptyString));
    XoObjectHandle self(this);
    uint32_t status =
        sendPropertyMessage(context, kXoHandlerKindSetProp, set_name, property_name, held.get());
    if (status != kXoMessageStatusPassed && status != kXoMessageStatusNotHandled)
        return status == kXoMessageStatusHandled;
    // A setProp handler may have deleted the object: nothing is stored then.
    if (!self.isValid()) return true;
    // The set is looked up only after the message, because the handler may have changed the
    // object's sets and an earlier pointer could be stale.
    return findOrCreatePropertySet(set_name, true, set) &&
           set->storeElement(context, property_name, held.get());
}

// r_value is written only when a handler handled the message, and then holds a reference for the
// caller.
uint32_t XoObject::sendGetProp(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                               XoValueRef& r_value) {
    // Nothing could answer it, or a handler reads its own property: the message is not sent.
    if (!XoCustomPropertyMessageIsSent(context, this, set_name, property_name))
        return kXoMessageStatusNotHandled;
    uint32_t status = sendPropertyMessage(context, kXoHandlerKindGetProp, set_name, property_name, nullptr);
    if (status != kXoMessageStatusHandled) return status;
    // The handler left the value in the result.
    r_value = XoValueRetain(XoResultFetchValue());
    // A handled message that left no value in the result counts as an error, not as an empty
    // property.
    return r_value != nullptr ? kXoMessageStatusHandled : kXoMessageStatusError;
}

// Only sends: on a passed or not handled status, nothing has been stored.
uint32_t XoObject::sendSetProp(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                               XoValueRef value) {
    if (!XoCustomPropertyMessageIsSent(context, this, set_name, property_name))
        return kXoMessageStatusNotHandled;
    return sendPropertyMessage(context, kXoHandlerKindSetProp, set_name, property_name, value);
}

// Tries the front scripts first, then the object's own message path. The parameters live in this
// frame and are linked by pointer, so they are valid only until the call returns.
uint32_t XoObject::sendPropertyMessage(XoExecContext& context, uint32_t kind, XoNameRef set_name,
                                       XoNameRef property_name, XoValueRef value) {
    // Property "width" in set "prefs" is sent as message "prefs" with key "width"; without a set
    // it is sent as "width" with the empty name as key.
    bool by_set = set_name != nullptr && !XoNameIsEmpty(set_name);
    XoNameRef message = by_set ? set_name : property_name;
    XoNameRef key = by_set ? property_name : kXoEmptyName;
    PropertyMessageParameters parameters(key, value);

    XoObjectHandle self(this);
    XoObjectPartRef saved_target = Xotarget;
    Xotarget.assign(this, 0);
    // A send nested deeper than the array still goes out but is not recorded; `pushed` keeps the
    // count balanced for it.
    bool pushed = g_property_message_count < kPropertyMessageDepth;
    if (pushed) g_property_message_contexts[g_property_message_count++] = &context;

    uint32_t status = XoFrontScriptsHandle(kind, message, &parameters.key);
    if (status == kXoMessageStatusPassed || status == kXoMessageStatusNotHandled) {
        // A front script may have deleted the object, and then its own path must not be entered.
        if (self.isValid()) {
            uint32_t own = handleMessage(kind, message, &parameters.key, this);
            // A pass by a front script is kept when the object's path has no handler: passed then
            // not handled gives passed, while passed then handled gives handled.
            status = status == kXoMessageStatusPassed && own == kXoMessageStatusNotHandled ? status : own;
        } else {
            // With the object gone the message counts as handled, so that callers do not go on to
            // its stored properties.
            status = kXoMessageStatusHandled;
        }
    }

    if (pushed) g_property_message_count--;
    // The old target comes back if it still exists or if there was none. If its object was deleted
    // during the send, Xotarget is left as it is rather than set to a dead reference.
    if (saved_target.isValid() || saved_target.getHandle().getProxy() == nullptr)
        Xotarget = std::move(saved_target);
    return status;
}

// Typed wrappers.

namespace {

// Reads the property as the execution type and hands the payload to `take`.
template <typename Take>
bool GetAs(XoObject& object, XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
           uint32_t type, Take take) {
    // The null index in the call below asks for the plain property, so array rows are out of reach
    // of the typed wrappers.
    XoExecValue value = XoExecValueMakeNull();
    if (!object.getProperty(context, part, property_id, nullptr, effective, value)) return false;
    if (!XoExecValueConvertInPlace(context, value, type)) return false;
    // Nothing is released here: for strings, numbers, arrays and other values, the reference in
    // the payload passes to the wrapper's caller. `take` runs only on success, so the caller's
    // variable is untouched on failure.
    take(value.payload);
    return true;
}

// Sets the property from a value of the execution type that `fill` writes.
template <typename Fill>
bool SetAs(XoObject& object, XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
           uint32_t type, Fill fill) {
    // `fill` must write the payload member that matches `type`, and for a reference type it must
    // supply a reference of its own, as setProperty takes it over.
    XoExecValue value;
    value.type = type;
    fill(value.payload);
    if (object.setProperty(context, part, property_id, nullptr, effective, value)) return true;
    // A missing setter leaves the context's status clear, so it is set here; callers that look
    // only at the context then see every failure.
    context.status = kXoExecStatusError;
    return false;
}

} // namespace

bool XoObject::getBooleanProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                  bool& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeBool,
                 [&](const XoExecValuePayload& p) { r_value = p.boolValue != 0; });
}

bool XoObject::getIntegerProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                  int32_t& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeInteger,
                 [&](const XoExecValuePayload& p) { r_value = p.integer; });
}

bool XoObject::getUnsignedProperty(XoExecContext& context, uint32_t part, uint32_t property_id,
                                   bool effective, uint32_t& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeUnsigned,
                 [&](const XoExecValuePayload& p) { r_value = p.unsignedValue; });
}

bool XoObject::getDoubleProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                 double& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeReal,
                 [&](const XoExecValuePayload& p) { r_value = p.real; });
}

// On success the caller owns the returned number and must release it.
bool XoObject::getNumberProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                 XoNumberRef& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeNumber,
                 [&](const XoExecValuePayload& p) { r_value = p.number; });
}

// On success the caller owns the returned string and must release it.
bool XoObject::getStringProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                 XoStringRef& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeString,
                 [&](const XoExecValuePayload& p) { r_value = p.string; });
}

// On success the caller owns the returned array and must release it.
bool XoObject::getArrayProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                XoArrayRef& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeArray,
                 [&](const XoExecValuePayload& p) { r_value = p.array; });
}

bool XoObject::getValueProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                XoValueRef& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypeValue,
                 [&](const XoExecValuePayload& p) { r_value = p.value; });
}

bool XoObject::getPointProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                XoPoint& r_value) {
    return GetAs(*this, context, part, property_id, effective, kXoExecValueTypePoint,
                 [&](const XoExecValuePayload& p) { r_value = p.point; });
}

bool XoObject::setBooleanProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                  bool value) {
    return SetAs(*this, context, part, property_id, effective, kXoExecValueTypeBool,
                 [&](XoExecValuePayload& p) { p.boolValue = value ? 1 : 0; });
}

bool XoObject::setIntegerProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                  int32_t value) {
    return SetAs(*this, context, part, property_id, effective, kXoExecValueTypeInteger,
                 [&](XoExecValuePayload& p) { p.integer = value; });
}

bool XoObject::setUnsignedProperty(XoExecContext& context, uint32_t part, uint32_t property_id,
                                   bool effective, uint32_t value) {
    return SetAs(*this, context, part, property_id, effective, kXoExecValueTypeUnsigned,
                 [&](XoExecValuePayload& p) { p.unsignedValue = value; });
}

bool XoObject::setStringProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                 XoStringRef value) {
    return SetAs(*this, context, part, property_id, effective, kXoExecValueTypeString,
                 [&](XoExecValuePayload& p) {
                     // setProperty uses up one reference, so a new one is taken and the caller
                     // keeps its own. Null sets the empty string.
                     p.string = XoValueRetainAs(value != nullptr ? value : kXoEmptyString);
                 });
}

// As with strings, the caller keeps its reference and null sets the empty string.
bool XoObject::setValueProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                XoValueRef value) {
    return SetAs(
        *this, context, part, property_id, effective, kXoExecValueTypeValue,
        [&](XoExecValuePayload& p) { p.value = XoValueRetain(value != nullptr ? value : kXoEmptyString); });
}

// Null sets the empty data value, not the empty string, so that the payload matches its type.
bool XoObject::setDataProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                               XoDataRef value) {
    return SetAs(
        *this, context, part, property_id, effective, kXoExecValueTypeData,
        [&](XoExecValuePayload& p) { p.data = XoValueRetainAs(value != nullptr ? value : kXoEmptyData); });
}

bool XoObject::setPointProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                                XoPoint value) {
    return SetAs(*this, context, part, property_id, effective, kXoExecValueTypePoint,
                 [&](XoExecValuePayload& p) { p.point = value; });
}

// For code without a context of its own: sets the plain, non-effective property of part 0. The
// result of setStringProperty can be ignored because SetAs marks each failure in the context,
// which is tested instead.
bool XoObject::setStringPropertyOK(uint32_t property_id, XoStringRef text) {
    XoExecContext context(this, nullptr, nullptr);
    setStringProperty(context, 0, property_id, false, text);
    return !context.hasError();
}
