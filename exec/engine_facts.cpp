// The engine's facts that come from its runtime: the mode, the machine, the last system error,
// the command line it was started with, the interrupt request, the pending messages (with the
// cancel of one), the beep sound, and the limits of the main-loop fiber and of script recursion.
#include "exec/library_engine.h"
#include "exec/library_interface_query.h"

#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "runtime/engine_fiber.h"
#include "runtime/engine_startup.h"
#include "runtime/predefined_names.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

void Failed(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// The bytes of stack the running fiber uses below its base.
uint32_t StackInUse() {
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    XoFiber* fiber = XoFiber::Current();
    uintptr_t base = fiber != nullptr && fiber->getStackSize() > 0 ? fiber->getStackHighest()
                                                                   : reinterpret_cast<uintptr_t>(Xostackbase);
    if (base == 0 || base < here) return 0;
    return static_cast<uint32_t>(std::min<uintptr_t>(base - here, UINT32_MAX));
}

} // namespace

void XoEngineEvalEnvironment(XoExecContext& context, XoNameRef& r_name) {
    XoNameRef name = XoPredefinedName(Xonoui ? kXoNameInstallerCommandLine : kXoNameInstaller);
    if (name != nullptr) {
        r_name = XoValueRetainAs(name);
        return;
    }
    const char* text = kXoPredefinedNameTexts[Xonoui ? kXoNameInstallerCommandLine : kXoNameInstaller];
    if (!XoNameCreateWithNativeChars(text, static_cast<uint32_t>(std::strlen(text)), r_name)) Failed(context);
}

void XoEngineEvalMachine(XoExecContext& context, XoStringRef& r_string) {
    if (!XoSystemGetMachine(r_string)) Failed(context);
}

void XoEngineEvalSystemVersion(XoExecContext& context, XoStringRef& r_string) {
    if (!XoSystemGetVersion(r_string)) Failed(context);
}

void XoEngineEvalSysError(XoExecContext&, uint32_t& r_code) {
    r_code = XoSystemGet()->getSystemError();
}

void XoEngineEvalCommandName(XoExecContext& context, XoStringRef& r_string) {
    if (!XoStringCopy(Xocommandnametext != nullptr ? Xocommandnametext : kXoEmptyString, r_string))
        Failed(context);
}

void XoEngineEvalCommandArguments(XoExecContext& context, XoArrayRef& r_array) {
    if (Xocommandarguments != nullptr) {
        r_array = XoValueRetainAs(Xocommandarguments);
        return;
    }
    if (!XoArrayCreateMutable(r_array)) Failed(context);
}

void XoEngineEvalCommandArgumentAtIndex(XoExecContext& context, uint32_t index, XoStringRef& r_string) {
    if (index == 0) {
        context.raiseError(kXoExecErrorCommandArgumentIndex, nullptr);
        return;
    }
    XoValueRef value = nullptr;
    if (Xocommandarguments != nullptr && index <= INT32_MAX &&
        XoArrayFetchValueAtIndex(Xocommandarguments, static_cast<int32_t>(index), value) &&
        XoValueGetTypeCode(value) == kXoValueTypeCodeString) {
        r_string = XoValueRetainAs(reinterpret_cast<XoStringRef>(value));
        return;
    }
    if (!XoStringCopy(kXoEmptyString, r_string)) Failed(context);
}

void XoEngineEvalInterrupt(XoExecContext&, bool& r_result) {
    r_result = Xointerruptrequest != 0;
}

void XoEngineExecCancelMessage(XoExecContext&, uint32_t message_id) {
    if (message_id != 0 && Xoscreen != nullptr) Xoscreen->cancelMessageById(message_id);
}

void XoEngineEvalPendingMessages(XoExecContext& context, XoStringRef& r_string) {
    if (Xoscreen == nullptr) {
        if (!XoStringCopy(kXoEmptyString, r_string)) Failed(context);
        return;
    }
    if (!Xoscreen->listPendingMessages(context, r_string)) Failed(context);
}

namespace {

uint16_t AtLeastOne(uint32_t value) {
    return static_cast<uint16_t>(value < 2 ? 1 : std::min<uint32_t>(value, UINT16_MAX));
}

} // namespace

void XoEngineGetIdleRate(XoExecContext&, uint16_t& r_value) {
    r_value = static_cast<uint16_t>(Xoidlerate);
}

void XoEngineSetIdleRate(XoExecContext&, uint16_t value) {
    Xoidlerate = AtLeastOne(value);
}

void XoEngineGetIdleTicks(XoExecContext&, uint16_t& r_value) {
    r_value = static_cast<uint16_t>(Xoidlerate * 60 / 1000);
}

void XoEngineSetIdleTicks(XoExecContext&, uint16_t value) {
    Xoidlerate = AtLeastOne(uint32_t(value) * 1000 / 60);
}

void XoEngineGetSyncRate(XoExecContext&, uint16_t& r_value) {
    r_value = static_cast<uint16_t>(Xosyncrate);
}

void XoEngineSetSyncRate(XoExecContext&, uint16_t value) {
    Xosyncrate = AtLeastOne(value);
}

void XoEngineGetMoveSpeed(XoExecContext&, uint16_t& r_value) {
    r_value = static_cast<uint16_t>(Xomovespeed);
}

void XoEngineSetMoveSpeed(XoExecContext&, uint16_t value) {
    Xomovespeed = value;
}

void XoEngineGetAllowInterrupts(XoExecContext&, bool& r_value) {
    r_value = Xoallowinterrupts;
}

void XoEngineSetAllowInterrupts(XoExecContext&, bool value) {
    Xoallowinterrupts = value;
}

void XoInterfaceEvalFlushEvents(XoExecContext& context, XoNameRef kind, XoStringRef& r_string) {
    static const char* const kKinds[] = {"all",     "mouseDown", "mouseUp",  "keyDown",   "keyUp",
                                         "autokey", "disk",      "activate", "highlevel", "system"};
    for (uint32_t i = 0; i < std::size(kKinds); i++)
        if (XoStringIsEqualToCString(XoNameGetString(kind), kKinds[i], kXoStringOptionsCaseless)) {
            if (Xoscreen != nullptr) Xoscreen->flushEvents(i);
            break;
        }
    if (!XoStringCopy(kXoEmptyString, r_string)) Failed(context);
}

void XoInterfaceGetBeepSound(XoExecContext& context, XoNameRef, XoStringRef& r_sound) {
    bool made = Xoscreen != nullptr ? Xoscreen->getBeepSound(r_sound) : XoStringCopy(kXoEmptyString, r_sound);
    if (!made) Failed(context);
}

void XoInterfaceSetBeepSound(XoExecContext& context, XoNameRef, XoStringRef sound) {
    if (Xoscreen == nullptr || !Xoscreen->setBeepSound(sound)) Failed(context);
}

void XoEngineGetStackLimit(XoExecContext&, uint32_t& r_value) {
    r_value = Xopendingstacklimit;
}

void XoEngineSetStackLimit(XoExecContext&, uint32_t value) {
    // Takes effect between turns of the main loop, on a new fiber of that size.
    Xopendingstacklimit = value;
}

void XoEngineGetEffectiveStackLimit(XoExecContext&, uint32_t& r_value) {
    r_value = Xostacklimit;
}

void XoEngineGetRecursionLimit(XoExecContext&, uint32_t& r_value) {
    r_value = Xorecursionlimit;
}

void XoEngineSetRecursionLimit(XoExecContext&, uint32_t value) {
    uint64_t in_use = StackInUse();
    uint64_t limit = std::max<uint64_t>(value, std::max<uint64_t>(65536, 3 * in_use));
    uint64_t ceiling = Xostacklimit > kXoFiberMinimumSize ? Xostacklimit - kXoFiberMinimumSize : 0;
    Xorecursionlimit = static_cast<uint32_t>(std::min(limit, ceiling));
}
