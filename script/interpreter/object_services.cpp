// The object-model operations the script language calls: those whose behaviour is plain data
// are built here; the others fail as not built until the object model provides them.
#include "script/interpreter/object_services.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

namespace {

// An operation without a context: the unimplemented error is left pending and the execution
// error list records the operation's name, so the failure is seen wherever it surfaces.
bool NotBuilt(const char* operation) {
    // The entry is added before the error is thrown, and the throw's own result becomes this
    // function's result. Callers that return bool, such as XoControl::countUntil, pass it straight
    // on, while the others drop it and return a fixed value of their own type.
    Xoexecerrors.addCString(kXoExecErrorNotBuilt, 0, 0, operation);
    return XoErrorThrowUnimplemented(XoSTR(operation));
}

} // namespace

// The null comes with a pending error, so it does not by itself mean that the proxy's object is
// gone.
XoObject* XoObjectProxy::get(XoObjectProxy*) {
    NotBuilt("XoObjectProxy::get");
    return nullptr;
}
bool XoObjectProxy::isValid(XoObjectProxy*) {
    return NotBuilt("XoObjectProxy::isValid");
}
// No count changes here or in release: the proxy argument is not even named, and the pending error
// is the one effect.
void XoObjectProxy::retain(XoObjectProxy*) {
    NotBuilt("XoObjectProxy::retain");
}
void XoObjectProxy::release(XoObjectProxy*) {
    NotBuilt("XoObjectProxy::release");
}

void XoObjectHandle::assign(XoObject*) {
    NotBuilt("XoObjectHandle::assign");
}

XoObject::~XoObject() = default;

// The 0 only fills the return type; the pending error is what tells a caller that no type code was
// found.
uint32_t XoObject::getTypeCode() const {
    NotBuilt("XoObject::getTypeCode");
    return 0;
}

// With a context at hand the failure is raised through it instead of NotBuilt. The value parameter
// is left unwritten, so a caller must test the result before reading it.
bool XoObject::getProperty(XoExecContext& context, uint32_t, uint32_t, XoNameRef, bool, XoExecValue&) {
    context.raiseNotBuilt("XoObject::getProperty");
    return false;
}

bool XoObject::setProperty(XoExecContext& context, uint32_t, uint32_t, XoNameRef, bool, const XoExecValue&) {
    context.raiseNotBuilt("XoObject::setProperty");
    return false;
}

const XoObjectPropertyTable* XoObject::getPropertyTable() const {
    NotBuilt("XoObject::getPropertyTable");
    return nullptr;
}

bool XoObject::getCustomProperty(XoExecContext& context, XoNameRef, XoNameRef, XoProperListRef, XoValueRef&) {
    context.raiseNotBuilt("XoObject::getCustomProperty");
    return false;
}

bool XoObject::setCustomProperty(XoExecContext& context, XoNameRef, XoNameRef, XoProperListRef, XoValueRef) {
    context.raiseNotBuilt("XoObject::setCustomProperty");
    return false;
}

XoNameRef XoObject::getCurrentPropertySetName() {
    NotBuilt("XoObject::getCurrentPropertySetName");
    return kXoEmptyName;
}

XoObject* XoObject::getCard(uint32_t) {
    NotBuilt("XoObject::getCard");
    return nullptr;
}

// The handle keeps whatever it held before the call, and with no return value the pending error is
// the sole sign of failure.
void XoObject::getStack(XoObjectHandle&) {
    NotBuilt("XoObject::getStack");
}

XoStackWindow* XoObject::getStackWindow() {
    NotBuilt("XoObject::getStackWindow");
    return nullptr;
}

bool XoObject::getNamePropertyOfWhole(uint32_t, XoStringRef&) {
    return NotBuilt("XoObject::getNamePropertyOfWhole");
}

// An error status is returned, so a message sent here counts as failed, not as one that no handler
// took. The parameters are not read or changed.
uint32_t XoObject::sendMessage(XoNameRef, XoParameter*, uint32_t) {
    NotBuilt("XoObject::sendMessage");
    return kXoExecStatusError;
}

uint32_t XoObject::execHandler(XoScriptHandler*, XoParameter*) {
    NotBuilt("XoObject::execHandler");
    return kXoExecStatusError;
}

void XoObject::signalObjectListeners(uint32_t) {
    NotBuilt("XoObject::signalObjectListeners");
}

bool XoObject::GetLongId(XoObject*, XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoObject::GetLongId");
    return false;
}

bool XoControl::countUntil(uint32_t, XoControl*, uint16_t&) {
    return NotBuilt("XoControl::countUntil");
}

XoParentScriptUse::~XoParentScriptUse() = default;

XoParentScript* XoParentScriptUse::getParentScript() {
    NotBuilt("XoParentScriptUse::getParentScript");
    return nullptr;
}

void XoBehaviorLocalsDiscard(XoObject*) {
    NotBuilt("XoBehaviorLocalsDiscard");
}

XoVariable* XoBehaviorLocalsGet(XoBehaviorRecord*, uint32_t) {
    NotBuilt("XoBehaviorLocalsGet");
    return nullptr;
}

// Neither array is read, so the locals stay as they were.
void XoBehaviorLocalsRemap(XoObject*, const int32_t*, uint32_t, const XoValueRef*, uint32_t) {
    NotBuilt("XoBehaviorLocalsRemap");
}

// Gives a fixed font name. Should the string not be created, the status is set directly and no
// entry is added here to the error list.
void XoDispatch::GetTextFont(XoExecContext& context, XoStringRef& r_font) {
    if (!XoStringCreateWithCString("Helvetica", r_font)) context.status = kXoExecStatusError;
}

void XoDispatch::GetTextSize(XoExecContext&, uint32_t& r_size) {
    r_size = 14;
}

// The count is in bytes. The local void pointer is needed because a uint8_t pointer cannot bind to
// a void pointer reference. On failure r_bytes is left untouched, so it is meaningful only after
// true.
bool XoMemoryNewByteArray(uint32_t count, uint8_t*& r_bytes) {
    void* block = nullptr;
    if (!XoMemoryNew(count, block)) return false;
    r_bytes = static_cast<uint8_t*>(block);
    return true;
}
