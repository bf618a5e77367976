// The state rows of the base object: the id and the alternative id, the layer and number, the
// behavior, the flag and byte properties (borders, opacity, shadow, 3-D, lock location,
// traversal, visibility, enabling, selection, ink, cant-select, blend level) and the script's
// status and development listings.
#include "objects/object_property_accessors.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/message_path_list.h"
#include "objects/object_value_types.h"
#include "objects/parent_script.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Answers script reads and writes of an object's non-text properties. An accessor takes its object
// from the target, and the getters mostly read one flag or byte, while the setters at the end of
// the file store a value and usually ask for a redraw. The accessors return nothing: a failure is
// left on the execution context, either as a raised error with a code or as a bare error status
// through Fail. Changing an id or a behavior runs its refusals first, so a refused change leaves
// the object as it was. The handler and variable listings depend on the parsed handler list, which
// some of them build on demand and others take as it stands.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// The object's stack, or null for an object outside any stack.
XoObject* StackOf(XoObject& object) {
    XoObjectHandle stack;
    object.getStack(stack);
    return stack.get();
}

// The object a reference text names (a chunk that uses the whole text), or null.
XoObject* ObjectOfReference(XoExecContext& context, XoStringRef text) {
    XoScriptPoint point;
    XoChunk chunk(false);
    // The count is raised and lowered in pairs with no return in between, so it is balanced again
    // on each way out.
    Xoerrorlock++;
    bool parsed = point.initFromStringWithObject(text, context.object, context.handlerList) &&
                  chunk.parse(point, false) == kXoParseStatusNormal;
    if (parsed) {
        // The chunk must be followed by the end of the text or line. A valid reference with
        // another word after it therefore gives null, not the object named by its first part.
        uint32_t type = 0;
        XoParseStatus next = point.nextToken(type);
        parsed = next == kXoParseStatusEndOfText || next == kXoParseStatusEndOfLine;
    }
    Xoerrorlock--;
    if (!parsed) return nullptr;
    // Starts out null, so a resolve that finds nothing and leaves the pair alone ends in a null
    // result.
    XoObjectPtr pair{nullptr, 0};
    // A reference that names nothing is reported as no button or stack, not as a chunk error.
    Xoerrorlock++;
    chunk.resolveObject(context, pair, false);
    Xoerrorlock--;
    // Puts the status back to normal so that the caller can raise its own error; SetBehavior turns
    // the null result into one that carries the reference text.
    if (context.hasError()) context.status = kXoExecStatusNormal;
    return pair.object;
}

// Reads the object without a null test; SetBehavior checks for null first in the same condition.
bool IsBehaviorKind(const XoObject* object) {
    uint32_t type = object->getTypeCode();
    return type == kXoObjectTypeButton || type == kXoObjectTypeStack;
}

// Whether the behavior object of a use is running a handler now.
bool BehaviorRuns(const XoParentScriptUse* use) {
    // A missing use and a use whose behavior object is not resolved both count as not running.
    XoObject* behavior = use != nullptr ? use->getParentObject() : nullptr;
    return behavior != nullptr && behavior->getScriptDepth() > 0;
}

} // namespace

// Ids and layers.

void XoObjectProperties::GetAltId(XoExecContext&, const XoPropertyTarget& target, uint32_t& r_id) {
    r_id = target.object->m_alt_id;
}

// The cast keeps the id modulo 65536, so 65537 is stored as 1.
void XoObjectProperties::SetAltId(XoExecContext&, const XoPropertyTarget& target, uint32_t id) {
    // Stored with no check; the object record keeps 16 bits of it.
    target.object->m_alt_id = static_cast<uint16_t>(id);
}

// Zero, the present id and an object with no owner are ignored quietly: no error is raised and no
// message is sent. An object with an owner but no stack skips the checks against the stack and
// simply takes the id.
void XoObject::SetId(XoExecContext& context, uint32_t id) {
    if (id == 0 || id == m_id || getParent() == nullptr) return;
    uint32_t old = m_id;
    XoObject* stack = StackOf(*this);
    if (stack != nullptr) {
        if (XoStackIsEditingGroup(stack)) {
            context.raiseError(kXoExecErrorIdEditingGroup, nullptr);
            return;
        }
        // A stack's id is the counter its new objects are numbered from: it may only rise, or
        // objects made later would take ids already in use.
        bool lowers_counter = stack == this && id < XoStackGetIdCounter(stack);
        // An id above the counter is taken without searching for a holder, and the counter moves
        // up with it: 1020 against a counter of 1010 leaves the counter at 1020. An id equal to
        // the counter goes through the search below.
        if (id > XoStackGetIdCounter(stack)) {
            XoStackSetIdCounter(stack, id);
        } else if (lowers_counter || XoStackHasObjectWithId(stack, id)) {
            context.raiseErrorWithNumber(kXoExecErrorIdInUse, id);
            return;
        }
        // Both stack calls run while m_id still holds the old id, as the new one is stored only
        // after them.
        XoStackRenumberObject(stack, this, id);
        XoStackUncacheObject(stack, this);
    }
    m_id = id;
    // Sent last, when the object already answers to the new id; the old one survives only in the
    // local copy taken at the start.
    sendMessageWithTwoIntegers(XoNAME("idChanged"), static_cast<int32_t>(old), static_cast<int32_t>(id));
}

// The storage behind r_layer is the uint32_t that LayerParse and LayerFormat use. An object with
// no owner reads as layer 0 without an error, but an owned object with no card raises one and
// leaves the storage unwritten.
void XoObjectProperties::GetLayer(XoExecContext& context, const XoPropertyTarget& target, void* r_layer) {
    uint32_t& layer = *static_cast<uint32_t*>(r_layer);
    XoObject& object = *target.object;
    if (object.getParent() == nullptr) {
        layer = 0;
        return;
    }
    XoObject* card = object.getCard(target.part);
    if (card == nullptr) {
        context.raiseError(kXoExecErrorNoCard, nullptr);
        return;
    }
    layer = XoCardGetLayerOf(card, &object);
}

// Unlike the getter, this treats a missing owner as an error: no owner, no card and a refusal by
// the card all end in the same one. The value may be one of the constants LayerParse stores for
// "top" and "bottom", which go to the card unchanged.
void XoObjectProperties::SetLayer(XoExecContext& context, const XoPropertyTarget& target, const void* layer) {
    XoObject& object = *target.object;
    XoObject* card = object.getParent() != nullptr ? object.getCard(target.part) : nullptr;
    if (card == nullptr || !XoCardSetLayerOf(card, &object, *static_cast<const uint32_t*>(layer)))
        context.raiseError(kXoExecErrorLayerSet, nullptr);
}

// An object that is on no card has number 0, and that is not an error.
void XoObjectProperties::GetNumber(XoExecContext&, const XoPropertyTarget& target, uint32_t& r_number) {
    XoObject* card = target.object->getCard(target.part);
    r_number = card != nullptr ? XoCardGetNumberOf(card, target.object) : 0;
}

// Behavior.

void XoObjectProperties::GetBehavior(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef& r_text) {
    // The reference the use holds, whether or not it is resolved yet (a stack read alone keeps the
    // behavior it names until that stack is loaded): a stack behavior has no button id.
    XoParentScriptUse* use = target.object->getBehaviorUse();
    XoNameRef stack_name = use != nullptr ? use->getStackName() : nullptr;
    // No use, or a use without a stack name, gives null text and leaves the status alone.
    if (stack_name == nullptr) {
        r_text = nullptr;
        return;
    }
    uint32_t id = use->getObjectId();
    // Id 0 marks a stack behavior. With stack name Main, id 0 gives stack "Main" and id 1003 gives
    // button id 1003 of stack "Main".
    bool made = id == 0 ? XoStringFormat(r_text, "stack \"%@\"", stack_name)
                        : XoStringFormat(r_text, "button id %u of stack \"%@\"", id, stack_name);
    if (!made) Fail(context);
}

// Every refusal comes before the new use is acquired, so a failed set keeps the current behavior.
// Empty text removes the behavior, any other text must name a button or a stack, and neither
// change is allowed while the current behavior is running a handler.
void XoObjectProperties::SetBehavior(XoExecContext& context, const XoPropertyTarget& target,
                                     XoStringRef text) {
    XoObject& object = *target.object;
    XoParentScriptUse* current = object.getBehaviorUse();
    if (XoStringIsEmpty(text)) {
        if (BehaviorRuns(current)) return context.raiseError(kXoExecErrorBehaviorRunning, nullptr);
        object.setBehaviorUse(nullptr);
        return;
    }
    // A text that names nothing and a text that names another kind of object raise the same error,
    // with the text attached.
    XoObject* behavior = ObjectOfReference(context, text);
    if (behavior == nullptr || !IsBehaviorKind(behavior))
        return context.raiseError(kXoExecErrorBehaviorObject, text);
    // Comes before the running test, so naming the behavior the object already has does nothing,
    // even from inside one of that behavior's handlers.
    if (current != nullptr && current->getParentObject() == behavior) return;
    if (BehaviorRuns(current)) return context.raiseError(kXoExecErrorBehaviorRunning, nullptr);
    // A chain that loops without this object (read from a file that way) ends the walk too.
    std::vector<const XoObject*> seen;
    // The walk starts at the new behavior itself, so an object cannot be its own behavior. If A
    // uses B and B is now given A, the walk goes from A to B, meets the object being changed and
    // raises the cycle error. A link with no use or an unresolved one ends the chain.
    for (XoObject* link = behavior; link != nullptr;) {
        if (link == &object) return context.raiseError(kXoExecErrorBehaviorCycle, text);
        if (std::find(seen.begin(), seen.end(), link) != seen.end()) break;
        seen.push_back(link);
        XoParentScriptUse* next = link->getBehaviorUse();
        link = next != nullptr ? next->getParentObject() : nullptr;
    }
    // Acquired last, so that no earlier error path has a use to give back.
    XoParentScriptUse* use = XoParentScriptAcquireFor(&object, behavior);
    if (use == nullptr) return Fail(context);
    object.setBehaviorUse(use);
}

// Flags and bytes.

void XoObjectProperties::GetLockLocation(XoExecContext&, const XoPropertyTarget& target, bool& r_locked) {
    r_locked = target.object->hasFlag(kXoObjectFlagLockLocation);
}

void XoObjectProperties::SetLockLocation(XoExecContext&, const XoPropertyTarget& target, bool locked) {
    // changeFlag tells whether the bit really changed, so setting the present value costs no
    // redraw.
    if (target.object->changeFlag(locked, kXoObjectFlagLockLocation)) RedrawIfOpenControl(*target.object);
}

void XoObjectProperties::GetShowBorder(XoExecContext&, const XoPropertyTarget& target, bool& r_show) {
    r_show = target.object->hasFlag(kXoObjectFlagShowBorder);
}

void XoObjectProperties::GetShowFocusBorder(XoExecContext&, const XoPropertyTarget& target, bool& r_show) {
    // The bit is stored the other way round: set means hidden. SetShowFocusBorder negates its
    // argument to match.
    r_show = (target.object->m_extra_flags & kXoExtraFlagFocusBorderHidden) == 0;
}

void XoObjectProperties::GetBorderWidth(XoExecContext&, const XoPropertyTarget& target, uint16_t& r_width) {
    r_width = target.object->m_border_width;
}

void XoObjectProperties::GetOpaque(XoExecContext&, const XoPropertyTarget& target, bool& r_opaque) {
    r_opaque = target.object->hasFlag(kXoObjectFlagOpaque);
}

// Answers in the boolean form even when the shadow was set by number. After a set to 5 this reads
// as true, and the 5 is found through the shadow offset.
void XoObjectProperties::GetShadow(XoExecContext&, const XoPropertyTarget& target, void* r_shadow) {
    *static_cast<XoObjectShadow*>(r_shadow) = {
        true, static_cast<int16_t>(target.object->hasFlag(kXoObjectFlagShadow))};
}

// Splits the value into its two parts for the object's own setter, which treats a boolean and a
// number differently.
void XoObjectProperties::SetShadow(XoExecContext& context, const XoPropertyTarget& target,
                                   const void* shadow) {
    const auto& value = *static_cast<const XoObjectShadow*>(shadow);
    target.object->SetShadow(context, value.isBoolean, value.value);
}

void XoObjectProperties::GetShadowOffset(XoExecContext&, const XoPropertyTarget& target, int16_t& r_offset) {
    r_offset = target.object->m_shadow_offset;
}

void XoObjectProperties::SetShadowOffset(XoExecContext&, const XoPropertyTarget& target, int16_t offset) {
    // Stored as a signed byte, so offsets from -128 to 127 read back as they were set.
    target.object->m_shadow_offset = static_cast<int8_t>(offset & 0xFF);
    RedrawIfOpenControl(*target.object);
}

void XoObjectProperties::GetThreeD(XoExecContext&, const XoPropertyTarget& target, bool& r_three_d) {
    r_three_d = target.object->hasFlag(kXoObjectFlagThreeD);
}

// The argument to isVisible is the whole difference between the plain getters and the effective
// ones. The two invisible getters negate the same calls, so a pair cannot disagree.
void XoObjectProperties::GetVisible(XoExecContext&, const XoPropertyTarget& target, bool& r_visible) {
    r_visible = target.object->isVisible(false);
}

void XoObjectProperties::GetEffectiveVisible(XoExecContext&, const XoPropertyTarget& target,
                                             bool& r_visible) {
    r_visible = target.object->isVisible(true);
}

void XoObjectProperties::GetInvisible(XoExecContext&, const XoPropertyTarget& target, bool& r_invisible) {
    r_invisible = !target.object->isVisible(false);
}

void XoObjectProperties::GetEffectiveInvisible(XoExecContext&, const XoPropertyTarget& target,
                                               bool& r_invisible) {
    r_invisible = !target.object->isVisible(true);
}

// No enabled bit is stored; both this and GetDisabled read the disabled flag, so they are
// opposites by construction.
void XoObjectProperties::GetEnabled(XoExecContext&, const XoPropertyTarget& target, bool& r_enabled) {
    r_enabled = !target.object->hasFlag(kXoObjectFlagDisabled);
}

void XoObjectProperties::GetDisabled(XoExecContext&, const XoPropertyTarget& target, bool& r_disabled) {
    r_disabled = target.object->hasFlag(kXoObjectFlagDisabled);
}

void XoObjectProperties::GetSelected(XoExecContext&, const XoPropertyTarget& target, bool& r_selected) {
    r_selected = target.object->hasState(kXoObjectStateSelected);
}

void XoObjectProperties::SetSelected(XoExecContext&, const XoPropertyTarget& target, bool selected) {
    XoObject& object = *target.object;
    // select and deselect run only on a real change of state, so repeating a set does not repeat
    // their work.
    if (object.hasState(kXoObjectStateSelected) == selected) return;
    if (selected)
        object.select();
    else
        object.deselect();
}

void XoObjectProperties::GetTraversalOn(XoExecContext&, const XoPropertyTarget& target, bool& r_on) {
    r_on = target.object->hasFlag(kXoObjectFlagTraversalOn);
}

void XoObjectProperties::SetTraversalOn(XoExecContext&, const XoPropertyTarget& target, bool on) {
    XoObject& object = *target.object;
    bool changed = object.changeFlag(on, kXoObjectFlagTraversalOn);
    // Kept apart from the changed test: turning traversal off clears the focused state even if the
    // flag was off already. Turning it on does not give focus.
    if (!on) object.setState(false, kXoObjectStateFocused);
    if (changed) RedrawIfOpenControl(object);
}

void XoObjectProperties::GetInk(XoExecContext&, const XoPropertyTarget& target, int32_t& r_ink) {
    r_ink = target.object->m_ink;
}

// Tells only about the object's own bit; an owner that forbids selection shows up in the effective
// form.
void XoObjectProperties::GetCantSelect(XoExecContext&, const XoPropertyTarget& target, bool& r_cant) {
    r_cant = (target.object->m_extra_flags & kXoExtraFlagCantSelect) != 0;
}

// True when the object or an owner below the stack has the bit, so a control whose own bit is
// clear still reads true inside a group that has it. The loop stops before looking at a stack or a
// root object, so their bits do not count, and a stack as the target reads false.
void XoObjectProperties::GetEffectiveCantSelect(XoExecContext&, const XoPropertyTarget& target,
                                                bool& r_cant) {
    r_cant = false;
    for (XoObject* object = target.object;
         object != nullptr && object->getTypeCode() != kXoObjectTypeStack && !object->isRoot();
         object = object->getParent())
        if ((object->m_extra_flags & kXoExtraFlagCantSelect) != 0) r_cant = true;
}

// The object keeps opacity and the script sees the reverse: opacity 75 reads as blend level 25.
// SetBlendLevel does the same sum the other way.
void XoObjectProperties::GetBlendLevel(XoExecContext&, const XoPropertyTarget& target, uint16_t& r_level) {
    r_level = static_cast<uint16_t>(100 - target.object->m_opacity);
}

// The script.

void XoObjectProperties::GetScriptStatus(XoExecContext&, const XoPropertyTarget& target, int32_t& r_status) {
    XoObject& object = *target.object;
    if ((object.m_script_flags & kXoScriptFlagParseFailed) != 0)
        r_status = 3;
    else if (!XoStringIsEmpty(object.m_script) && object.m_handlers == nullptr)
        r_status = 1;
    else
        r_status = 0;
}

void XoObjectProperties::GetAvailableHandlers(XoExecContext& context, const XoPropertyTarget& target,
                                              XoStringRef& r_text) {
    XoObject& object = *target.object;
    // The parse builds the handler list read below, and runs with the error lock raised as in
    // ObjectOfReference.
    Xoerrorlock++;
    object.parseScript(false, false);
    Xoerrorlock--;
    // With no handler list, the result stays as the caller set it and no error is raised.
    if (object.m_handlers == nullptr) return;
    if (!object.m_handlers->listHandlers(true, r_text)) Fail(context);
}

// Joins the listings of the objects on the message path, in path order. Nothing is parsed here, so
// an object without a handler list, the target included, adds nothing.
void XoObjectProperties::GetEffectiveAvailableHandlers(XoExecContext& context, const XoPropertyTarget& target,
                                                       XoStringRef& r_text) {
    XoMessagePathList path;
    if (!XoMessagePathList::Build(target.object, path)) return Fail(context);
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Fail(context);
    for (const XoMessagePathList::Node& node : path.getNodes()) {
        XoObject* object = node.object.get();
        // A node's handle may no longer lead to an object; such a node is skipped.
        if (object == nullptr || object->m_handlers == nullptr) continue;
        XoAutoRef<XoString> handlers;
        // The flag is true for the target alone, the value GetAvailableHandlers passes for the
        // object's own listing; the other objects on the path are listed with false.
        if (!object->m_handlers->listHandlers(object == target.object, handlers.out())) return Fail(context);
        if (XoStringIsEmpty(handlers.get())) continue;
        // The newline goes in front of a listing and only after earlier text, and empty listings
        // were skipped above. The join therefore adds no leading, trailing or doubled newline.
        if ((!XoStringIsEmpty(text.get()) && !XoStringAppendNativeChar(text.get(), '\n')) ||
            !XoStringAppend(text.get(), handlers.get()))
            return Fail(context);
    }
    // take gives up the local reference, so the mutable string is not released a second time when
    // the holder goes out of scope.
    if (!XoStringCopyAndRelease(text.take(), r_text)) Fail(context);
}

// Has two forms. Without a key it lists the script's locals and then its globals; with one it
// lists the variables of a single handler. A script with no handler list, a key without a comma
// and a handler that is not found each leave the result untouched and raise no error.
void XoObjectProperties::GetAvailableVariables(XoExecContext& context, const XoPropertyTarget& target,
                                               XoStringRef& r_text) {
    XoObject& object = *target.object;
    Xoerrorlock++;
    object.parseScript(false, false);
    Xoerrorlock--;
    XoHandlerList* handlers = object.m_handlers;
    if (handlers == nullptr) return;
    if (target.index == nullptr) {
        XoAutoRef<XoString> locals;
        XoAutoRef<XoString> globals;
        // The newline is put in even when a list is empty, so two empty lists give a lone newline.
        if (!handlers->listScriptLocals(locals.out()) || !handlers->listScriptGlobals(globals.out()) ||
            !XoStringFormat(r_text, "%@\n%@", locals.get(), globals.get()))
            Fail(context);
        return;
    }
    // The key: a kind letter, a comma and the handler's name.
    XoStringRef key = XoNameGetString(target.index);
    uint32_t comma = 0;
    if (!XoStringFirstIndexOfChar(key, ',', 0, kXoStringOptionsExact, comma)) return;
    uint32_t kind = kXoHandlerKindCommand;
    // Only the first character decides the kind, in either case. A key that starts with the comma
    // has no letter and takes the default.
    switch (comma > 0 ? XoStringGetCharAtIndex(key, 0) : 0) {
    case 'A':
    case 'a':
        kind = kXoHandlerKindAfter;
        break;
    case 'B':
    case 'b':
        kind = kXoHandlerKindBefore;
        break;
    case 'F':
    case 'f':
        kind = kXoHandlerKindFunction;
        break;
    case 'G':
    case 'g':
        kind = kXoHandlerKindGetProp;
        break;
    case 'S':
    case 's':
        kind = kXoHandlerKindSetProp;
        break;
    // Any other letter keeps the command kind set above.
    default:
        break;
    }
    XoAutoRef<XoString> name_text;
    XoAutoRef<XoName> name;
    uint32_t length = XoStringGetLength(key);
    // The name is all that follows the first comma. For "f,total" the length is 7 and the comma is
    // at 1, so the range starts at 2 and holds 5 characters.
    if (!XoStringCopySubstring(key, XoRange{comma + 1, length - comma - 1}, name_text.out()) ||
        !XoNameCreate(name_text.get(), name.out()))
        return Fail(context);
    XoScriptHandler* handler = nullptr;
    if (handlers->findHandler(kind, name.get(), handler) != 1 || handler == nullptr) return;
    if (!handler->listVariableNames(true, r_text)) Fail(context);
}

// The virtual setters' base behaviour.

void XoObject::SetShowBorder(XoExecContext&, bool show) {
    if (changeFlag(show, kXoObjectFlagShowBorder)) XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetShowFocusBorder(XoExecContext&, bool show) {
    if (changeExtraFlags(!show, kXoExtraFlagFocusBorderHidden))
        XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetBorderWidth(XoExecContext&, uint16_t width) {
    // Keeps the low 8 bits, so widths up to 255 are held as given. The redraw is asked for without
    // comparing the old width.
    m_border_width = static_cast<uint8_t>(width & 0xFF);
    XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetOpaque(XoExecContext&, bool opaque) {
    if (changeFlag(opaque, kXoObjectFlagOpaque)) XoObjectProperties::RedrawIfOpenControl(*this);
}

// A boolean only switches the flag and keeps the stored offset, so turning the shadow off and on
// again brings back the same offset. A number switches the shadow on, even when it is 0, and
// becomes the offset.
void XoObject::SetShadow(XoExecContext&, bool is_boolean, int16_t value) {
    if (is_boolean) {
        if (changeFlag(value != 0, kXoObjectFlagShadow)) XoObjectProperties::RedrawIfOpenControl(*this);
        return;
    }
    setFlag(true, kXoObjectFlagShadow);
    m_shadow_offset = static_cast<int8_t>(value & 0xFF);
}

void XoObject::SetThreeD(XoExecContext&, bool three_d) {
    if (changeFlag(three_d, kXoObjectFlagThreeD)) XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetVisible(XoExecContext&, uint32_t, bool visible) {
    // Setting the present value stops here, so listeners and the layer hear only of real changes.
    // The flag is already new when they are told.
    if (!changeFlag(visible, kXoObjectFlagVisible)) return;
    signalObjectListeners(273);
    layerVisibilityChanged(visible);
    XoObjectProperties::RedrawIfOpenControl(*this);
    // Comes last, once the flag and the layer both reflect the change.
    XoObjectSyncMouseFocus(this, true);
}

// Goes through SetVisible, so the listeners, the layer and the mouse focus are handled in one
// place. SetEnabled leans on SetDisabled in the same way.
void XoObject::SetInvisible(XoExecContext& context, uint32_t part, bool invisible) {
    SetVisible(context, part, !invisible);
}

void XoObject::SetDisabled(XoExecContext&, uint32_t part, bool disabled) {
    if (!changeFlag(disabled, kXoObjectFlagDisabled)) return;
    // An object that is disabled while it has the focus gives it up through its card, if it has
    // one. Enabling leaves the focus alone.
    if (disabled && hasState(kXoObjectStateFocused)) {
        XoObject* card = getCard(part);
        if (card != nullptr) card->focusOut();
    }
    XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetEnabled(XoExecContext& context, uint32_t part, bool enabled) {
    SetDisabled(context, part, !enabled);
}

void XoObject::SetInk(XoExecContext&, int32_t ink) {
    // Compares after narrowing to a byte, the form that is stored; the ink rows run from 0 to 49,
    // so they fit.
    if (m_ink == static_cast<uint8_t>(ink)) return;
    m_ink = static_cast<uint8_t>(ink);
    XoObjectProperties::RedrawIfOpenControl(*this);
}

// The bit also reaches the objects this one owns, as GetEffectiveCantSelect looks up through the
// owners.
void XoObject::SetCantSelect(XoExecContext&, bool cant_select) {
    changeExtraFlags(cant_select, kXoExtraFlagCantSelect);
    XoObjectProperties::RedrawIfOpenControl(*this);
}

void XoObject::SetBlendLevel(XoExecContext&, uint16_t level) {
    // Level 30 gives opacity 70, and levels above 100 count as fully transparent. Without the
    // test, level 250 would give -150, which the cast to a byte turns into 106.
    uint8_t opacity = level <= 100 ? static_cast<uint8_t>(100 - level) : 0;
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    XoObjectProperties::RedrawIfOpenControl(*this);
}
