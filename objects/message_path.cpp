// The message path: sending, the object's own turn (before handlers of its behaviors, its own
// handler, its behavior chain, after handlers), the walk to the owner, the front and back
// scripts, handler runs under the recursion limit, and the reports of errors.
#include "objects/message_path.h"

#include "exec/control_flow.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "objects/deletion_pool.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "objects/parent_script.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"
#include "script/nodes/handler_call_nodes.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <cstdio>
#include <new>

// Indexed by handler kind in notifyMessageHandled, so the order has to match the kind numbers and
// the count has to match the bound of 8 tested there. A kind of 8 or more falls back to entry 0,
// "undefined".
const char* const kXoHandlerKindNames[8] = {"undefined", "message", "function", "getprop",
                                            "setprop",   "before",  "after",    "private"};

// The object the current message was sent to. sendMessage and dispatch save it, point it at the
// receiver and put it back, so nested sends leave the outer target as it was. handleInSelf also
// watches it to notice a target deleted during its turn.
XoObjectPartRef Xotarget;
XoObjectHandle Xodefaultstack;
// While set, sendMessage returns not handled before it touches any other state. dispatch does not
// look at this flag.
bool Xolockmessages = false;
// When on, execHandler and execBehaviorHandler announce the handler they are about to run through
// notifyMessageHandled, which turns the flag off for the length of its own message.
bool Xomessagemessages = false;
XoObjectHandle Xodynamiccard;
bool Xodynamicpath = false;
// Has an effect in reportError only together with a live Xolockerrordialogsobject, which then
// receives the error dialog message in place of the object that failed.
bool Xolockerrordialogs = false;
XoObjectHandle Xolockerrordialogsobject;
uint32_t Xorecursionlimit = 400000;
bool Xorecursioncheck = true;
const void* Xostackbase = nullptr;
const char* Xocommandname = "";
bool Xoerrorstostderr = false;
XoObjectHandle Xomenuobject;
XoObjectHandle Xomenustack;
uint8_t Xomenudepth = 0;
XoPoint Xomenuclickpoint = {0, 0};
uint16_t Xoclicktolerance = 4;
// Both script lists are rings: the walks below stop when they meet the node they began with, not
// at null. An empty list is a null head.
XoScriptListNode* Xofrontscripts = nullptr;
XoScriptListNode* Xobackscripts = nullptr;

namespace {

// While a script list is being walked its nodes are only flagged, never freed, so that a
// handler that removes a script cannot pull the node the walk stands on.
uint32_t s_list_walks = 0;

// These are the two statuses that let a message travel on to the next script, behavior or owner.
// Any other status, such as handled, error or exit to top, stops it there.
bool IsPassOrNotHandled(uint32_t status) {
    return status == kXoMessageStatusPassed || status == kXoMessageStatusNotHandled;
}

// The recursion guard also keeps the room left on the running stack, which a fiber's smaller
// stack may make the tighter bound.
bool BeyondRecursionLimit() {
    return Xorecursioncheck && XoStackIsExhaustedAtCall();
}

// Adds an error entry naming the object whose script failed. An object whose long id cannot be
// fetched gets the empty string, so the entry itself is still added.
void AddLongIdError(uint16_t code, XoObject* object) {
    XoAutoRef<XoString> id;
    if (!object->getNameProperty(kXoObjectNameLongId, 0, id.out())) id.reset(XoValueRetainAs(kXoEmptyString));
    Xoexecerrors.addValue(code, 0, 0, id.get());
}

// Runs the handler; a handler of an object of the stack the debugger traces runs in trace mode,
// and the debugger hears "traceDone" when that mode began here and is still on at the end.
uint32_t RunTraced(XoObject* object, XoExecContext& context, XoScriptHandler* handler,
                   XoParameter* parameters) {
    bool traced = false;
    if (Xotracereturn && Xotracestack.isValid()) {
        XoObjectHandle stack;
        object->getStack(stack);
        traced = stack.get() == Xotracestack.get();
    }
    // Tracing that an outer handler had already turned on stays on when this one returns; only the
    // call that switched it on ends it.
    bool was_tracing = Xotracing;
    if (traced) Xotracing = true;
    uint32_t status = handler->execute(context, parameters);
    if (traced && !was_tracing && Xotracing) {
        XoDebuggerDone(context);
        Xotracing = false;
    }
    return status;
}

// Keeps the first object noted. As an error unwinds through the owners, the innermost object
// reports first and the outer ones find the slot taken.
void NoteErrorObject(XoObject* object) {
    if (!Xoerrorobject.isValid()) Xoerrorobject.assign(object);
}

// Offers the message to each live script of the ring until one answers with something other than
// passed or not handled. Each script object gets its own turn only: the null passed_from keeps
// handleMessage from walking up to its owner.
uint32_t ScriptListHandle(XoScriptListNode* list, uint32_t kind, XoNameRef message, XoParameter* parameters) {
    if (list == nullptr) return kXoMessageStatusNotHandled;
    bool saved_path = Xodynamicpath;
    uint32_t answer = kXoMessageStatusNotHandled;
    s_list_walks++;
    XoScriptListNode* head = list;
    XoScriptListNode* node = head;
    do {
        if (!node->isRemoved()) {
            // Set anew for each script, because a handler that ran before may have changed the
            // dynamic card or the flag.
            Xodynamicpath = Xodynamiccard.isValid();
            uint32_t status = node->getObject()->handleMessage(kind, message, parameters, nullptr);
            if (!IsPassOrNotHandled(status)) {
                answer = status;
                break;
            }
            // Passed outranks not handled for the whole list. If the first script passes and the
            // second has no handler, the answer is passed, so the caller knows that some script
            // saw the message.
            if (status == kXoMessageStatusPassed) answer = status;
        }
        node = node->nextNode();
    } while (node != head);
    s_list_walks--;
    Xodynamicpath = saved_path;
    // XoScriptListsDropFlagged does nothing while a walk is open, so an update served during the
    // walk would leave flagged nodes in place. The request is made again once the outermost walk
    // has ended.
    if (s_list_walks == 0) XoPendingUpdatesRequest(kXoPendingUpdateScripts);
    return answer;
}

// Frees at most one flagged node per scan and then starts again from the current head, since a
// deleted node can't be asked for its neighbour and the head may have moved. With A live and B and
// C flagged, the first scan frees B, the second frees C and the third finds nothing and ends the
// loop.
void DropFlagged(XoScriptListNode*& x_list) {
    XoScriptListNode* node = x_list;
    if (node == nullptr) return;
    // Collect first: the ring changes as nodes leave it.
    bool again = true;
    while (again && x_list != nullptr) {
        again = false;
        node = x_list;
        do {
            if (node->isRemoved()) {
                node->removeFrom(x_list);
                delete node;
                again = true;
                break;
            }
            node = node->nextNode();
        } while (node != x_list);
    }
}

// With live_only set, nodes flagged for removal are passed over, so an object removed during a
// walk counts as absent and can be inserted again before its old node is freed.
XoScriptListNode* FindNode(XoScriptListNode* list, XoObject* object, bool live_only) {
    if (list == nullptr) return nullptr;
    XoScriptListNode* node = list;
    do {
        if (node->getObject() == object && (!live_only || !node->isRemoved())) return node;
        node = node->nextNode();
    } while (node != list);
    return nullptr;
}

} // namespace

// Script lists.

uint32_t XoFrontScriptsHandle(uint32_t kind, XoNameRef message, XoParameter* parameters) {
    return ScriptListHandle(Xofrontscripts, kind, message, parameters);
}

uint32_t XoBackScriptsHandle(uint32_t kind, XoNameRef message, XoParameter* parameters) {
    return ScriptListHandle(Xobackscripts, kind, message, parameters);
}

void XoScriptListsDropFlagged() {
    // An open walk may stand on a flagged node and still needs its link to the next one, so
    // nothing is freed until the count is back to zero.
    if (s_list_walks != 0) return;
    DropFlagged(Xobackscripts);
    DropFlagged(Xofrontscripts);
}

// Removing first keeps an object from having two live nodes in the list; inserting it a second
// time moves it to the front. The return is false when no node could be allocated.
bool XoScriptListInsert(XoScriptListNode*& x_list, XoObject* object) {
    XoScriptListRemove(x_list, object);
    XoScriptListNode* node = new (std::nothrow) XoScriptListNode(object);
    if (node == nullptr) return false;
    node->insertAsFirst(x_list);
    return true;
}

void XoScriptListRemove(XoScriptListNode*& x_list, XoObject* object) {
    XoScriptListNode* node = FindNode(x_list, object, true);
    if (node == nullptr) return;
    // The count covers walks of both lists, so a removal from the back scripts is also put off
    // while the front scripts are being walked.
    if (s_list_walks != 0) {
        node->setRemoved();
        XoPendingUpdatesRequest(kXoPendingUpdateScripts);
        return;
    }
    node->removeFrom(x_list);
    delete node;
}

void XoScriptListFlagAll(XoScriptListNode* list) {
    if (list == nullptr) return;
    XoScriptListNode* node = list;
    do {
        node->setRemoved();
        node = node->nextNode();
    } while (node != list);
    XoPendingUpdatesRequest(kXoPendingUpdateScripts);
}

// Frees the nodes at once, flagged or not, without looking at the walk count, so it must not be
// called from within a walk. The head is read again each round because removeFrom updates it.
void XoScriptListsClear() {
    for (XoScriptListNode** list : {&Xofrontscripts, &Xobackscripts})
        while (*list != nullptr) {
            XoScriptListNode* node = *list;
            node->removeFrom(*list);
            delete node;
        }
}

// Flags the node even when no walk is running and leaves the freeing to a later pending update,
// unlike XoScriptListRemove, which frees at once when it can.
void XoObject::flagScriptNode(bool front) {
    XoScriptListNode* node = FindNode(front ? Xofrontscripts : Xobackscripts, this, true);
    if (node == nullptr) return;
    node->setRemoved();
    XoPendingUpdatesRequest(kXoPendingUpdateScripts);
}

// Sending.

uint32_t XoObject::sendMessage(XoNameRef message, XoParameter* parameters, bool change_default, bool send,
                               bool force) {
    XoObjectHandle stack;
    getStack(stack);
    if (Xolockmessages || Xoexitall || hasState(kXoObjectStateEmbedded) || getParent() == nullptr)
        return kXoMessageStatusNotHandled;
    // A disabled object in the browse tool takes messages only when sent or forced; in the other
    // tools it takes them as usual.
    if (hasFlag(kXoObjectFlagDisabled) && !send && !force) {
        XoStack* real_stack = XoStack::From(stack.get());
        uint32_t tool = real_stack != nullptr ? real_stack->getTool(this) : kXoToolBrowse;
        if (tool == kXoToolBrowse) return kXoMessageStatusNotHandled;
    }

    // From here on every path runs down to the matching resume, as the early returns all lie
    // above. A new return between the two would also skip restoring the default stack, the target
    // and the dynamic path.
    XoDeletedObjectPoolNode* saved_node = XoDeletedObjectPool::suspend(this);
    XoObjectHandle saved_default = Xodefaultstack;
    XoObjectPartRef saved_target = Xotarget;
    if (change_default) {
        Xodefaultstack = stack;
        Xotarget.assign(this, 0);
    }
    bool saved_path = Xodynamicpath;
    Xodynamicpath = false;

    uint32_t status;
    if (XoScreenPollAbort()) {
        Xoerrorobject.assign(this);
        status = kXoMessageStatusError;
    } else {
        if (Xoscreen != nullptr) Xoscreen->armAbortPoll(0.5);
        XoObjectHandle self(getProxy());
        status = XoFrontScriptsHandle(kXoHandlerKindCommand, message, parameters);
        // An empty proxy means there was no stack to begin with and does not block the message. A
        // stack that existed and was deleted by a front script does.
        bool stack_alive = stack.getProxy() == nullptr || stack.isValid();
        if (stack_alive && IsPassOrNotHandled(status)) {
            if (self.isValid()) {
                uint32_t own = handleMessage(kXoHandlerKindCommand, message, parameters, this);
                // When the front scripts passed and the object's path had no handler, the answer
                // stays passed; otherwise the object's own answer replaces that of the front
                // scripts.
                status = status == kXoMessageStatusPassed && own == kXoMessageStatusNotHandled ? status : own;
            } else {
                // A front script deleted the object, so there is no one left to take the message,
                // and it counts as handled.
                status = kXoMessageStatusHandled;
            }
        }
    }

    // A send that changed the default stack keeps a change its handlers made.
    bool keep_default = change_default && Xodefaultstack.get() != stack.get();
    if (!keep_default && (saved_default.getProxy() == nullptr || saved_default.isValid()))
        Xodefaultstack = std::move(saved_default);
    Xotarget = std::move(saved_target);
    Xodynamicpath = saved_path;
    XoDeletedObjectPool::resume(this, saved_node);

    // Errors are reported here only when no error lock is held and no try is open. Otherwise the
    // status alone goes back and the entries in Xoexecerrors are left for the caller.
    if (status == kXoMessageStatusError && Xoerrorlock == 0 && Xotrydepth == 0) {
        if (Xonoui || Xoerrorstostderr) {
            XoExecErrorsWriteHeader(this);
        } else if (!send) {
            reportError();
        }
        return status;
    }
    // A plain message leaves no result behind, while a send keeps the result its handlers set.
    if (!send) XoResultClear();
    return status;
}

// Writes one line for a given set of errors: marking them as reported comes first, so an outer
// send that sees the same error returns without printing. An object whose name cannot be read is
// marked too, but prints nothing.
void XoExecErrorsWriteHeader(XoObject* object) {
    if (Xoexecerrors.isReported() || object == nullptr) return;
    Xoexecerrors.markReported();
    uint16_t line = 0;
    uint16_t column = 0;
    Xoexecerrors.getFirstPosition(line, column);
    XoAutoRef<XoString> name;
    char* text = nullptr;
    uint32_t length = 0;
    if (object->getNameProperty(kXoObjectNameName, 0, name.out()) &&
        XoStringConvertToUTF8(name.get(), text, length)) {
        std::fprintf(stderr, "%s: Script execution error at line %d, column %d in %.*s\n", Xocommandname,
                     line, column, static_cast<int>(length), text);
        std::fflush(stderr);
    }
    XoMemoryDeleteArray(text);
}

namespace {

// A chain of parameters holding the values, in order; null when one cannot be made.
struct ParameterChain {
    XoParameter* first = nullptr;
    XoParameter** tail = &first;
    bool failed = false;
    ~ParameterChain() { XoParameterListDelete(first); }
    void add(XoValueRef value) {
        // A failure sticks. Later values are refused as well, so a chain with a gap, whose
        // parameters would have moved up one place, is never sent.
        XoParameter* parameter = failed ? nullptr : new (std::nothrow) XoParameter();
        if (parameter == nullptr) {
            failed = true;
            return;
        }
        parameter->setValue(value);
        *tail = parameter;
        tail = &parameter->next;
    }
    void addInteger(int32_t value) {
        XoAutoRef<XoNumber> number;
        if (!XoNumberCreateWithInteger(value, number.out())) {
            failed = true;
            return;
        }
        add(number.get());
    }
};

// An incomplete chain gives an error status without sending anything. Otherwise the message goes
// out neither as a send nor forced, so a disabled object in the browse tool does not get it, and
// errors are reported by sendMessage.
uint32_t SendChain(XoObject* object, XoNameRef message, ParameterChain& chain) {
    if (chain.failed) return kXoMessageStatusError;
    return object->sendMessage(message, chain.first, true, false, false);
}

} // namespace

uint32_t XoObject::sendMessageWithValue(XoNameRef message, XoValueRef value) {
    ParameterChain chain;
    chain.add(value);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithTwoValues(XoNameRef message, XoValueRef first, XoValueRef second) {
    ParameterChain chain;
    chain.add(first);
    chain.add(second);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithThreeValues(XoNameRef message, XoValueRef first, XoValueRef second,
                                              XoValueRef third) {
    ParameterChain chain;
    for (XoValueRef value : {first, second, third})
        chain.add(value);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithFourValues(XoNameRef message, XoValueRef first, XoValueRef second,
                                             XoValueRef third, XoValueRef fourth) {
    ParameterChain chain;
    for (XoValueRef value : {first, second, third, fourth})
        chain.add(value);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithInteger(XoNameRef message, int32_t first) {
    ParameterChain chain;
    chain.addInteger(first);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithTwoIntegers(XoNameRef message, int32_t first, int32_t second) {
    ParameterChain chain;
    for (int32_t value : {first, second})
        chain.addInteger(value);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithThreeIntegers(XoNameRef message, int32_t first, int32_t second,
                                                int32_t third) {
    ParameterChain chain;
    for (int32_t value : {first, second, third})
        chain.addInteger(value);
    return SendChain(this, message, chain);
}

uint32_t XoObject::sendMessageWithFourIntegers(XoNameRef message, int32_t first, int32_t second,
                                               int32_t third, int32_t fourth) {
    ParameterChain chain;
    for (int32_t value : {first, second, third, fourth})
        chain.addInteger(value);
    return SendChain(this, message, chain);
}

// A barer form of sendMessage that works for any handler kind. It skips the tests for locked
// messages, a missing owner, the disabled state and the abort poll, and leaves both the result and
// error reporting to the caller.
uint32_t XoObject::dispatch(uint32_t kind, XoNameRef message, XoParameter* parameters) {
    XoObjectHandle stack;
    getStack(stack);
    XoObjectHandle saved_default = Xodefaultstack;
    XoObjectPartRef saved_target = Xotarget;
    Xodefaultstack = stack;
    Xotarget.assign(this, 0);
    uint32_t status = XoFrontScriptsHandle(kind, message, parameters);
    bool saved_path = Xodynamicpath;
    Xodynamicpath = Xodynamiccard.isValid();
    if (IsPassOrNotHandled(status)) {
        // The target was set to this object above, and nested sends put it back, so its validity
        // tells whether the object outlived the front scripts.
        if (Xotarget.isValid()) {
            uint32_t own = handleMessage(kind, message, parameters, this);
            status = status == kXoMessageStatusPassed && own == kXoMessageStatusNotHandled ? status : own;
        } else {
            status = kXoMessageStatusHandled;
        }
    }
    if (Xodefaultstack.get() == stack.get() &&
        (saved_default.getProxy() == nullptr || saved_default.isValid()))
        Xodefaultstack = std::move(saved_default);
    Xotarget = std::move(saved_target);
    Xodynamicpath = saved_path;
    return status;
}

// Looks for the mask in the script flags of this object and then of the behaviors above it,
// parsing each script first so that its flags are up to date. The message goes to this object, not
// to the behavior that matched. Handled is also the answer when no script matched and nothing was
// sent.
uint32_t XoObject::sendIfScriptHandles(uint8_t mask, XoNameRef message) {
    for (XoObject* object = this; object != nullptr;) {
        object->parseScript(true, false);
        if ((object->getScriptFlags() & mask) != 0) return sendMessage(message, nullptr, true, false, false);
        XoParentScriptUse* use = object->getBehaviorUse();
        object = use != nullptr ? use->getParentObject() : nullptr;
        if (object == this) break;
    }
    return kXoMessageStatusHandled;
}

// The object's turn.

uint32_t XoObject::handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                                 XoObject* passed_from) {
    uint32_t status = handleInSelf(kind, message, parameters);
    // Read after the object's own turn, so a handler that moves the object sends the message on to
    // the new owner.
    XoObject* owner = getParent();
    if (passed_from != nullptr && owner != nullptr && IsPassOrNotHandled(status)) {
        uint32_t upper = owner->handleMessage(kind, message, parameters, this);
        // Passed survives an owner chain without a handler: passed here and not handled above
        // gives passed, while passed here and handled above gives handled.
        status = status == kXoMessageStatusPassed && upper == kXoMessageStatusNotHandled ? status : upper;
    }
    if (status == kXoMessageStatusError) NoteErrorObject(this);
    return status;
}

uint32_t XoObject::handleInSelf(uint32_t kind, XoNameRef message, XoParameter* parameters) {
    bool target_was_live = Xotarget.isValid();
    XoObjectHandle self(getProxy());
    m_script_depth++;
    uint32_t answer = kXoMessageStatusNotHandled;
    uint32_t framing = kXoMessageStatusNotHandled; // the last before or after result
    bool done = false;
    if (!scriptIsParsed()) parseScript(true, false);
    // Before and after handlers run for commands only; functions and property handlers go straight
    // to the object's own script. Of their results, only an error or exit to top becomes the
    // answer. A before handler that returns handled does not keep the object's own handler from
    // running.
    if (kind == kXoHandlerKindCommand && m_behavior != nullptr) {
        framing = handleInBehaviors(kXoHandlerKindBefore, message, parameters);
        if (framing == kXoMessageStatusError || framing == kXoMessageStatusExitToTop) {
            answer = framing;
            done = true;
        }
    }
    if (!done) {
        XoScriptHandler* handler = nullptr;
        if (m_handlers != nullptr && m_handlers->findHandler(kind, message, handler) == kXoExecStatusNormal &&
            !handler->isPrivate()) {
            answer = execHandler(handler, parameters);
            // Only an error ends the turn here. After a handled or exit to top result the behavior
            // chain is skipped, yet the after handlers still run.
            done = answer == kXoMessageStatusError;
        }
    }
    // The behavior is tested again because the handler that just ran may have removed or changed
    // it.
    if (!done && m_behavior != nullptr && IsPassOrNotHandled(answer)) {
        uint32_t chain = handleInBehaviors(kind, message, parameters);
        if (chain == kXoMessageStatusError || chain != kXoMessageStatusNotHandled) answer = chain;
        done = chain == kXoMessageStatusError;
    }
    if (!done && kind == kXoHandlerKindCommand && m_behavior != nullptr) {
        framing = handleInBehaviors(kXoHandlerKindAfter, message, parameters);
        if (framing == kXoMessageStatusError || framing == kXoMessageStatusExitToTop) {
            answer = framing;
            done = true;
        }
    }
    // A target deleted during its turn counts as handled.
    if (!done && IsPassOrNotHandled(framing) && target_was_live && !Xotarget.isValid())
        answer = kXoMessageStatusHandled;
    // The handler may have deleted this object, in which case its depth counter must no longer be
    // touched.
    if (self.isValid()) m_script_depth--;
    return answer;
}

// Tries each behavior in turn until one answers with something other than passed or not handled. A
// link without a matching public handler leaves the status alone, so a pass from the first link is
// still the answer when the later ones have nothing to run.
uint32_t XoObject::handleInBehaviors(uint32_t kind, XoNameRef message, XoParameter* parameters) {
    uint32_t status = kXoMessageStatusNotHandled;
    for (XoParentScriptUse* use = m_behavior; use != nullptr; use = use->getNext()) {
        XoObject* behavior = use->getParentObject();
        // A chain that comes back to this object ends there.
        if (behavior == nullptr || behavior == this) return status;
        behavior->parseScript(true, false);
        XoHandlerList* list = behavior->getHandlerList();
        XoScriptHandler* handler = nullptr;
        if (list != nullptr && list->findHandler(kind, message, handler) == kXoExecStatusNormal &&
            !handler->isPrivate()) {
            // Each link runs with this object's own use, which holds its script locals.
            status = execBehaviorHandler(handler, parameters, m_behavior->linkFor(use));
            if (!IsPassOrNotHandled(status)) return status;
        }
    }
    return status;
}

// Running handlers.

uint32_t XoObject::execHandler(XoScriptHandler* handler, XoParameter* parameters) {
    // Tested before the context is built and any message about the handler is sent, as both would
    // use more of the stack that is running out.
    if (BeyondRecursionLimit()) {
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, handler->getFirstLine(), 1);
        Xoerrorobject.assign(this);
        return kXoMessageStatusError;
    }
    if (Xomessagemessages) notifyMessageHandled(handler->getKind(), handler->getName(), true);
    XoObjectHandle self(getProxy());
    m_script_depth++;
    XoExecContext context(this, handler->getHandlerList(), handler);
    uint32_t status = RunTraced(this, context, handler, parameters);
    // Each handler that fails adds its own object here, so an error that rises through nested
    // calls leaves a trail of long ids from the innermost outward.
    if (status == kXoMessageStatusError) AddLongIdError(kXoExecErrorDebuggerObject, this);
    if (self.isValid()) m_script_depth--;
    return status;
}

uint32_t XoObject::execBehaviorHandler(XoScriptHandler* handler, XoParameter* parameters,
                                       XoParentScriptUse* use) {
    if (BeyondRecursionLimit()) {
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, handler->getFirstLine(), 1);
        Xoerrorobject.assign(this);
        return kXoMessageStatusError;
    }
    if (Xomessagemessages) notifyMessageHandled(handler->getKind(), handler->getName(), true);
    XoObject* behavior = use->getParentObject();
    XoObjectHandle held(behavior);
    behavior->raiseScriptDepth();
    // The context pairs this object with the handler list of the behavior: the code comes from the
    // behavior but runs on behalf of this object. The script depth is raised on the behavior,
    // since it is its script that is running.
    XoExecContext context(this, behavior->getHandlerList(), handler);
    context.parentScriptUse = use;
    uint32_t status = RunTraced(this, context, handler, parameters);
    // Names the behavior rather than this object, because the failing line is in the behavior's
    // script.
    if (status == kXoMessageStatusError) AddLongIdError(kXoExecErrorDebuggerObject, behavior);
    if (held.isValid()) behavior->lowerScriptDepth();
    return status;
}

// Reports.

void XoObject::reportError() {
    XoObject* error_object = Xoerrorobject.isValid() ? Xoerrorobject.get() : this;
    XoAutoRef<XoString> parse_text;
    // Parse errors get the long id of the failing object as their last entry, then are copied out
    // and cleared, so the text stays null when there were none.
    if (!Xoparseerrors.isEmpty()) {
        XoAutoRef<XoString> id;
        if (error_object->getNameProperty(kXoObjectNameLongId, 0, id.out()))
            Xoparseerrors.addValue(kXoParseErrorCountLimit, 0, 0, id.get());
        Xoparseerrors.copyText(parse_text.out());
        Xoparseerrors.clear();
    }
    if (!Xoerrorobject.isValid()) Xoerrorobject.assign(this);
    XoAutoRef<XoString> exec_text;
    Xoexecerrors.copyText(exec_text.out());
    XoObject* receiver = Xolockerrordialogs && Xolockerrordialogsobject.isValid()
                             ? Xolockerrordialogsobject.get()
                             : Xoerrorobject.get();
    if (Xoscreen != nullptr && receiver != nullptr)
        Xoscreen->addMessage(receiver, XoNAME("errorDialog"), exec_text.get(), parse_text.get());
    // Both texts were copied before this, and clearing happens even without a screen, so the next
    // error starts with an empty list and can claim the error object afresh.
    Xoexecerrors.clear();
    Xoerrorobject.clear();
}

void XoObject::notifyMessageHandled(uint32_t kind, XoNameRef message, bool handled) {
    // Turned off first, or the handlers that receive this notice would each be announced in turn
    // without end.
    Xomessagemessages = false;
    // The notice goes through sendMessage, which clears the result when it is done. The result is
    // held here and stored back so that the script being watched does not notice the difference.
    XoAutoRef<XoValueHeader> saved_result(XoValueRetain(XoResultFetchValue()));
    XoAutoRef<XoString> kind_name;
    if (XoStringCreateWithCString(kXoHandlerKindNames[kind < 8 ? kind : 0], kind_name.out()))
        sendMessageWithTwoValues(XoNAME(handled ? "messageHandled" : "messageNotHandled"), kind_name.get(),
                                 message);
    XoResultStoreValue(saved_result.get());
    Xomessagemessages = true;
}

// Sends editScript to the card of this object with the object's long id as the first parameter,
// and the argument as the second when there is one. Without a card or an id nothing is sent.
void XoObject::editScript(XoStringRef argument) {
    XoObject* card = getCard(0);
    XoAutoRef<XoString> id;
    if (card == nullptr || !getNameProperty(kXoObjectNameLongId, 0, id.out())) return;
    if (argument != nullptr)
        card->sendMessageWithTwoValues(XoNAME("editScript"), id.get(), argument);
    else
        card->sendMessageWithValue(XoNAME("editScript"), id.get());
}
