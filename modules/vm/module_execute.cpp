// The interpreter of module handlers. Code reaching here has been validated, so operand counts,
// register numbers, jump targets and definition indices are trusted as they are.
#include "modules/vm/module_execute.h"
#include "modules/vm/bytecode.h"
#include "modules/vm/foreign_handlers.h"
#include "modules/vm/runtime_errors.h"

#include "foundation/io/foreign_value.h"
#include "foundation/io/handler_value.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <cstring>

namespace {

// An unchecked cast: nothing here looks at the definition's kind, so the caller must have tested
// it or rely on validated bytecode before reading the fields of T.
template <typename T> const T* As(const XoScriptDefinition* definition) {
    return reinterpret_cast<const T*>(definition);
}

// Takes only handler and foreign handler definitions, since every kind other than a handler is
// read as a foreign one. The type index counts in the given module's own table, so after following
// an external the owner's module must be passed, not the caller's.
const XoScriptHandlerType* HandlerTypeOf(const XoScriptModule* module, const XoScriptDefinition* definition) {
    uint32_t index = definition->kind == kXoScriptDefinitionKindHandler
                         ? As<XoScriptHandlerDefinition>(definition)->type
                         : As<XoScriptForeignHandlerDefinition>(definition)->type;
    return reinterpret_cast<const XoScriptHandlerType*>(module->types[index]);
}

XoTypeInfoRef TypeAt(const XoScriptModule* module, uint32_t index) {
    return module->types[index]->typeinfo;
}

// The name table can be shorter than the parameter list and can hold null entries, so both are
// checked. The names are used for error reports, where an unnamed parameter must not become a
// failure of its own.
XoNameRef ParameterName(const XoScriptHandlerType* type, uint32_t index) {
    if (index < type->parameter_name_count && type->parameter_names[index] != nullptr)
        return type->parameter_names[index];
    return XoNAME("");
}

// One activation of a handler, allocated as a single block with its registers right behind it.
// Parameters take the first registers and locals follow; a null register means unassigned.
// return_address is an offset into the caller's module bytecode, and result_register and
// argument_registers index the caller's registers, so none of the three has a meaning in the first
// frame, which has no caller. The frame owns one reference to every value in its registers.
struct Frame {
    Frame* caller;
    XoScriptInstance* instance;
    XoScriptModule* module;
    const XoScriptHandlerDefinition* handler;
    const XoScriptHandlerType* type;
    uint32_t parameter_count;
    uint32_t return_address;
    uint32_t result_register;
    uint32_t register_count;
    uint32_t* argument_registers; // only when the handler has out or in-out parameters
    XoValueRef* registers;
};

// Tells pushCall whether the argument registers have to be remembered for the copy back in
// doReturn; a handler with in parameters only saves that allocation.
bool HasOutParameters(const XoScriptHandlerType* type, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (type->parameters[i].mode == kXoHandlerTypeFieldModeOut ||
            type->parameters[i].mode == kXoHandlerTypeFieldModeInOut)
            return true;
    return false;
}

// Sets up neither caller, argument_registers nor the register contents: the rest of the code
// relies on the block coming back zeroed, because a null register means unassigned and FreeFrame
// releases every register, even of a frame whose arguments were only partly filled in.
Frame* NewFrame(XoScriptInstance* instance, const XoScriptHandlerDefinition* handler) {
    XoScriptModule* module = instance->module;
    const XoScriptHandlerType* type =
        reinterpret_cast<const XoScriptHandlerType*>(module->types[handler->type]);
    uint32_t count = handler->register_count;
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(Frame) + sizeof(XoValueRef) * count, block)) return nullptr;
    Frame* frame = static_cast<Frame*>(block);
    frame->instance = instance;
    frame->module = module;
    frame->handler = handler;
    frame->type = type;
    frame->parameter_count = XoScriptHandlerTypeParameterCount(type);
    frame->register_count = count;
    // Frame plus one steps over the header to the register array, which is why the allocation adds
    // count value references to the size of the frame. The registers must not be freed separately.
    frame->registers = reinterpret_cast<XoValueRef*>(frame + 1);
    return frame;
}

// Drops the frame's references, so any value still needed from its registers must have been stored
// elsewhere with a reference of its own before this call.
void FreeFrame(Frame* frame) {
    for (uint32_t i = 0; i < frame->register_count; ++i)
        XoValueRelease(frame->registers[i]);
    XoMemoryDelete(frame->argument_registers);
    XoMemoryDelete(frame);
}

// The declared type of a register, parameters first and then locals. With 2 parameters and 3 local
// types, register 3 gives local type 1, while register 5 lies past the table and gives null.
// XoScriptConvertForStore accepts any value for a null type, so such registers are untyped.
XoTypeInfoRef RegisterType(const Frame* frame, uint32_t index) {
    if (index < frame->parameter_count) return TypeAt(frame->module, frame->type->parameters[index].type);
    index -= frame->parameter_count;
    if (index < frame->handler->local_type_count)
        return TypeAt(frame->module, frame->handler->local_types[index]);
    return nullptr;
}

// Uses the same numbering as RegisterType, but the local name table has its own length and may
// have gaps, so a register can have a type and no name.
XoNameRef RegisterName(const Frame* frame, uint32_t index) {
    if (index < frame->parameter_count) return ParameterName(frame->type, index);
    index -= frame->parameter_count;
    if (index < frame->handler->local_name_count && frame->handler->local_names[index] != nullptr)
        return frame->handler->local_names[index];
    return XoNAME("");
}

const XoScriptDefinition* AsDefinition(const XoScriptHandlerDefinition* handler) {
    return reinterpret_cast<const XoScriptDefinition*>(handler);
}

// A foreign value of a foreign bool or C bool type: its byte (0 or 1 decide; any other byte
// decides neither way), or -1 for any other value.
int ForeignBoolByte(XoValueRef value) {
    if (XoValueGetTypeCode(value) != kXoValueTypeCodeForeignValue) return -1;
    XoResolvedTypeInfo resolved;
    if (!XoTypeInfoResolve(XoValueGetTypeInfo(value), resolved)) {
        // The question is only whether this is a bool, so a failed resolve counts as no. The error
        // is cleared because a pending one would be taken for a real failure later on.
        XoErrorReset();
        return -1;
    }
    if (resolved.named_type != kXoBoolTypeInfo && resolved.named_type != kXoCBoolTypeInfo) return -1;
    return *static_cast<const uint8_t*>(XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)));
}

// A foreign value whose type can import it becomes its bridge value; anything else stays.
bool BridgeValue(XoValueRef value, XoValueRef& r_value) {
    // Used for the elements of list and array literals. On success r_value carries a new reference
    // on either path, imported or retained, so the caller releases it without asking which one was
    // taken.
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeForeignValue) {
        XoResolvedTypeInfo resolved;
        if (!XoTypeInfoResolve(XoValueGetTypeInfo(value), resolved)) return false;
        const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
        if (descriptor != nullptr && descriptor->import_value != nullptr)
            return descriptor->import_value(
                descriptor, XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)), false,
                r_value);
    }
    r_value = XoValueRetain(value);
    return true;
}

// Runs one handler to its end, together with the bytecode handlers it calls. run decodes one
// instruction at a time and dispatch carries it out on the registers of m_frame. A call to a
// module handler pushes a frame and moves m_cursor, and doReturn pops it, so such calls do not
// nest on the native stack. Failure travels through m_error rather than through results: a step
// raises an error, calls fail, and the loop stops. An object serves a single run, as its flags are
// never cleared.
class Interpreter {
  public:
    Interpreter(XoValueRef* arguments, uint32_t argument_count, XoValueRef* r_result)
        : m_arguments(arguments), m_argument_count(argument_count), m_result(r_result) {}

    bool run(XoScriptInstance* instance, const XoScriptHandlerDefinition* handler) {
        // Even when the first frame cannot be filled, finish has to run, because it frees that
        // frame and completes the error.
        if (!pushFirst(instance, handler)) return finish();
        while (!m_error && m_frame != nullptr) {
            // Kept before decoding, which moves m_cursor past the instruction. Jumps count from
            // this start address, whereas return addresses and error positions use the moved
            // cursor.
            m_address = uint32_t(m_cursor - m_frame->module->bytecode);
            XoScriptBytecodeDecode(m_cursor, m_opcode, m_operands, m_count);
            dispatch();
        }
        return finish();
    }

  private:
    // --- registers -------------------------------------------------------------------------

    bool fail() {
        // Only sets the flag that ends the loop; the error itself must be raised by whoever
        // detected it. It returns false so that callers can end with it directly.
        m_error = true;
        return false;
    }

    // Hands out a borrowed reference that lasts only as long as the register keeps the value. A
    // caller that may overwrite the register first must retain it. An unassigned register raises
    // an error and leaves r_value untouched.
    bool read(Frame* frame, uint32_t index, XoValueRef& r_value) {
        XoValueRef value = frame->registers[index];
        if (value == nullptr)
            return XoScriptThrowVariableUsedBeforeAssigned(frame->module, AsDefinition(frame->handler),
                                                           RegisterName(frame, index)),
                   fail();
        r_value = value;
        return true;
    }

    // Stores into the register through its declared type; takes a reference of its own.
    bool store(Frame* frame, uint32_t index, XoValueRef value) {
        XoValueRef stored = nullptr;
        bool conforms = true;
        XoTypeInfoRef type = RegisterType(frame, index);
        if (!XoScriptConvertForStore(type, value, stored, conforms)) {
            // A mismatch has not been raised yet, so it is reported here with the variable's name.
            // In the other case the conversion failed for a different reason and no type message
            // is added.
            if (!conforms)
                XoScriptThrowVariableValueType(frame->module, AsDefinition(frame->handler),
                                               RegisterName(frame, index), type, value);
            return fail();
        }
        // The old value goes only after the conversion has taken its own reference to the new one.
        // This lets a register be assigned to itself, and a failed store leaves the former value
        // in place.
        XoValueRelease(frame->registers[index]);
        frame->registers[index] = stored;
        return true;
    }

    // --- frames ----------------------------------------------------------------------------

    bool pushFirst(XoScriptInstance* instance, const XoScriptHandlerDefinition* handler) {
        Frame* frame = NewFrame(instance, handler);
        if (frame == nullptr) return fail();
        frame->caller = nullptr;
        // The frame is made current before any check so that unwind finds it after a failure, adds
        // its backtrace level and frees it.
        m_frame = frame;
        if (m_argument_count != frame->parameter_count)
            return XoScriptThrowWrongNumberOfArguments(frame->module, AsDefinition(handler)), fail();
        for (uint32_t i = 0; i < frame->parameter_count; ++i) {
            // An out parameter starts unassigned whatever the caller passed; doReturn later
            // insists that the handler has given it a value.
            if (frame->type->parameters[i].mode == kXoHandlerTypeFieldModeOut) continue;
            if (!argument(frame, i, m_arguments[i])) return fail();
        }
        m_cursor = frame->module->bytecode + handler->start_address;
        return true;
    }

    // Converts one value to the parameter's type and puts it into a fresh frame, so there is no
    // older value to release. A mismatch is reported against the callee and its parameter name. It
    // does not set m_error; both callers do that.
    bool argument(Frame* callee, uint32_t index, XoValueRef value) {
        XoTypeInfoRef type = TypeAt(callee->module, callee->type->parameters[index].type);
        XoValueRef stored = nullptr;
        bool conforms = true;
        if (!XoScriptConvertForStore(type, value, stored, conforms)) {
            if (!conforms)
                XoScriptThrowArgumentValueType(callee->module, AsDefinition(callee->handler),
                                               ParameterName(callee->type, index), type, value);
            return false;
        }
        callee->registers[index] = stored;
        return true;
    }

    // Pushes a frame for a handler called from bytecode with the argument registers.
    bool pushCall(XoScriptInstance* instance, const XoScriptHandlerDefinition* handler,
                  uint32_t result_register, const uint32_t* argument_registers, uint32_t argument_count) {
        // Everything that can fail happens before the frame is linked in. Until then m_frame and
        // m_cursor still describe the caller, so a bad argument is traced to the calling
        // instruction.
        Frame* caller = m_frame;
        Frame* frame = NewFrame(instance, handler);
        if (frame == nullptr) return fail();
        // The callee's module is current while the arguments are checked and converted, and the
        // previous one is put back on success and failure alike.
        XoScriptModule* previous = XoScriptGetCurrentModule();
        XoScriptSetCurrentModule(frame->module);
        bool ok = true;
        if (argument_count != frame->parameter_count) {
            ok = XoScriptThrowWrongNumberOfArguments(frame->module, AsDefinition(handler));
        }
        for (uint32_t i = 0; ok && i < frame->parameter_count; ++i) {
            if (frame->type->parameters[i].mode == kXoHandlerTypeFieldModeOut) continue;
            XoValueRef value = nullptr;
            // The value is read from the caller's frame and converted for the callee's. The loop
            // ends at the first argument that is unassigned or does not fit.
            ok = read(caller, argument_registers[i], value) && argument(frame, i, value);
        }
        // argument_registers points into m_operands, which the next decoded instruction
        // overwrites. The numbers are copied because doReturn needs them to write out and in-out
        // values back to the caller.
        if (ok && HasOutParameters(frame->type, frame->parameter_count)) {
            ok = XoMemoryNewTyped(argument_count, frame->argument_registers);
            if (ok)
                std::memcpy(frame->argument_registers, argument_registers, sizeof(uint32_t) * argument_count);
        }
        XoScriptSetCurrentModule(previous);
        // The new frame is not yet reachable from m_frame, so unwind would miss it and it has to
        // be freed here.
        if (!ok) {
            FreeFrame(frame);
            return fail();
        }
        frame->caller = caller;
        // m_cursor already stands behind the invoke instruction, so this is the place where the
        // caller goes on after the return.
        frame->return_address = uint32_t(m_cursor - caller->module->bytecode);
        frame->result_register = result_register;
        m_frame = frame;
        m_cursor = frame->module->bytecode + handler->start_address;
        return true;
    }

    // --- the instructions ------------------------------------------------------------------

    void dispatch() {
        // The results of the steps are ignored on purpose, as run looks at m_error after each
        // instruction. Operand 0 is the destination for the assign, fetch and reset instructions,
        // but the source for a store to a module variable.
        switch (m_opcode) {
        case kXoScriptOpcodeJump:
            jump(m_operands[0]);
            break;
        case kXoScriptOpcodeJumpIfFalse:
        case kXoScriptOpcodeJumpIfTrue:
            conditional(m_opcode == kXoScriptOpcodeJumpIfTrue);
            break;
        case kXoScriptOpcodeAssignConstant:
            store(m_frame, m_operands[0], m_frame->module->values[m_operands[1]]);
            break;
        case kXoScriptOpcodeAssign: {
            XoValueRef value = nullptr;
            if (read(m_frame, m_operands[1], value)) store(m_frame, m_operands[0], value);
            break;
        }
        case kXoScriptOpcodeReturn:
            doReturn();
            break;
        case kXoScriptOpcodeInvoke:
            invoke();
            break;
        case kXoScriptOpcodeInvokeIndirect:
            invokeIndirect();
            break;
        case kXoScriptOpcodeFetch:
            fetch();
            break;
        case kXoScriptOpcodeStore:
            storeVariable();
            break;
        case kXoScriptOpcodeAssignList:
            assignList();
            break;
        case kXoScriptOpcodeAssignArray:
            assignArray();
            break;
        // Resetting registers is what remains once the cases above are excluded; an opcode that
        // gets its own instruction later needs a case here, or its operands are treated as
        // registers to reset.
        default:
            reset();
            break;
        }
    }

    void jump(uint32_t operand) {
        // The offset counts from the start of the jump instruction, not from its end: a jump at
        // address 40 with offset -12 continues at 28. The address is widened to a signed 64-bit
        // value so that a negative offset cannot wrap around in unsigned arithmetic.
        m_cursor = m_frame->module->bytecode + int64_t(m_address) + XoScriptJumpOffset(operand);
    }

    // Shared by both conditional jumps, with when as the value that makes the jump happen. If the
    // value differs, m_cursor is left alone and execution goes on with the next instruction.
    void conditional(bool when) {
        XoValueRef value = nullptr;
        if (!read(m_frame, m_operands[0], value)) return;
        if (XoValueGetTypeCode(value) == kXoValueTypeCodeBoolean) {
            // Booleans are compared by identity with kXoTrue, so every other value of that type
            // code counts as false.
            if ((value == kXoTrue) == when) jump(m_operands[1]);
            return;
        }
        int byte = ForeignBoolByte(value);
        if (byte < 0) {
            XoScriptThrowNotABooleanValue(value);
            fail();
            return;
        }
        // A foreign bool holding 1 jumps for JumpIfTrue and one holding 0 for JumpIfFalse. A byte
        // such as 2 matches neither, so both instructions fall through without an error.
        if (byte == (when ? 1 : 0)) jump(m_operands[1]);
    }

    void doReturn() {
        Frame* frame = m_frame;
        XoValueRef value = kXoNull;
        // A return without an operand yields null, which still has to conform to the declared
        // return type below.
        if (m_count == 1 && !read(frame, m_operands[0], value)) return;
        // Out and in-out parameters must have been assigned (the first frame's as well).
        for (uint32_t i = 0; i < frame->parameter_count; ++i) {
            uint32_t mode = frame->type->parameters[i].mode;
            if ((mode == kXoHandlerTypeFieldModeOut || mode == kXoHandlerTypeFieldModeInOut) &&
                frame->registers[i] == nullptr) {
                XoScriptThrowVariableUsedBeforeAssigned(frame->module, AsDefinition(frame->handler),
                                                        ParameterName(frame->type, i));
                fail();
                return;
            }
        }
        XoTypeInfoRef return_type = TypeAt(frame->module, frame->type->return_type);
        XoAutoRef<XoValueHeader> converted;
        bool conforms = true;
        // The conversion takes place while the callee is still the current frame, so a wrong
        // return value is traced to the return instruction and not to the call.
        if (!XoScriptConvertForStore(return_type, value, converted.out(), conforms)) {
            if (!conforms)
                XoScriptThrowReturnValueType(frame->module, AsDefinition(frame->handler), return_type, value);
            fail();
            return;
        }
        Frame* caller = frame->caller;
        // The end of the run: there is no caller frame, so results go to the arrays handed to the
        // interpreter. Each out or in-out slot has its old reference released and receives a new
        // one, which the caller of the run then owns. In arguments stay untouched.
        if (caller == nullptr) {
            if (m_result != nullptr) *m_result = XoValueRetain(value);
            for (uint32_t i = 0; m_arguments != nullptr && i < frame->parameter_count; ++i) {
                uint32_t mode = frame->type->parameters[i].mode;
                if (mode != kXoHandlerTypeFieldModeOut && mode != kXoHandlerTypeFieldModeInOut) continue;
                XoValueRelease(m_arguments[i]);
                m_arguments[i] = XoValueRetain(frame->registers[i]);
            }
            // finish needs this flag besides m_error to tell a completed run from one that stopped
            // early.
            m_returned = true;
            FreeFrame(frame);
            m_frame = nullptr;
            return;
        }
        // The caller becomes current before the stores, so a result that does not fit the caller's
        // register is traced to the call. From here on frame is reachable only through the local
        // variable and must be freed below.
        m_frame = caller;
        m_cursor = caller->module->bytecode + frame->return_address;
        bool ok = store(caller, frame->result_register, converted.get());
        // Out values are stored after the result and in parameter order. When one register is
        // named twice the last store wins, so an out argument sharing the result's register
        // replaces the result.
        for (uint32_t i = 0; ok && frame->argument_registers != nullptr && i < frame->parameter_count; ++i) {
            uint32_t mode = frame->type->parameters[i].mode;
            if (mode == kXoHandlerTypeFieldModeOut || mode == kXoHandlerTypeFieldModeInOut)
                ok = store(caller, frame->argument_registers[i], frame->registers[i]);
        }
        if (!ok) {
            // The callee's frame is gone; the error belongs to the caller's instruction.
            m_address = frame->return_address;
        }
        // Freed last, because the stores above still read the callee's registers and its
        // argument_registers.
        FreeFrame(frame);
    }

    // Follows an external to its definition and the instance it runs in.
    static const XoScriptDefinition* Follow(XoScriptInstance*& x_instance,
                                            const XoScriptDefinition* definition) {
        // A definition that is not external stays with the instance passed in. An external goes
        // through the import table of that instance's module and switches x_instance to the shared
        // instance of the defining module. Callers must use x_instance afterwards, since type,
        // value and slot indices of the definition count in that module. The import must have been
        // resolved beforehand.
        if (definition->kind != kXoScriptDefinitionKindExternal) return definition;
        const XoScriptImportedDefinition& import =
            x_instance->module->imported_definitions[As<XoScriptExternalDefinition>(definition)->index];
        x_instance = import.resolved_module->shared_instance;
        return import.resolved_definition;
    }

    bool callDefinition(XoScriptInstance* instance, const XoScriptDefinition* definition,
                        uint32_t result_register, const uint32_t* argument_registers,
                        uint32_t argument_count) {
        // A module handler only gets its frame pushed here and runs in later turns of the loop, so
        // true does not mean it has finished. A foreign handler has completed on return. Any other
        // kind must not get here, as it would be read as a foreign handler.
        if (definition->kind == kXoScriptDefinitionKindHandler)
            return pushCall(instance, As<XoScriptHandlerDefinition>(definition), result_register,
                            argument_registers, argument_count);
        return callForeign(
            instance,
            const_cast<XoScriptForeignHandlerDefinition*>(As<XoScriptForeignHandlerDefinition>(definition)),
            result_register, argument_registers, argument_count);
    }

    bool callForeign(XoScriptInstance* instance, XoScriptForeignHandlerDefinition* definition,
                     uint32_t result_register, const uint32_t* argument_registers, uint32_t argument_count) {
        const XoScriptHandlerType* type =
            HandlerTypeOf(instance->module, reinterpret_cast<XoScriptDefinition*>(definition));
        uint32_t parameters = XoScriptHandlerTypeParameterCount(type);
        // Fixed arrays are enough because the arguments are operands of a single instruction, and
        // there are at most kXoScriptMaxOperands of those.
        XoValueRef values[kXoScriptMaxOperands];
        XoValueRef outs[kXoScriptMaxOperands];
        for (uint32_t i = 0; i < argument_count; ++i) {
            values[i] = nullptr;
            outs[i] = nullptr;
            // The register behind an out argument may be unassigned, so it is not read and its
            // value stays null, as XoScriptCallForeignHandler expects. The other values are
            // borrowed from the registers, which is why leaving early on a failed read has nothing
            // to release.
            bool is_out = i < parameters && type->parameters[i].mode == kXoHandlerTypeFieldModeOut;
            if (!is_out && !read(m_frame, argument_registers[i], values[i])) return false;
        }
        XoValueRef result = nullptr;
        if (!XoScriptCallForeignHandler(instance, definition, values, argument_count, result, outs))
            return fail();
        bool ok = store(m_frame, result_register, result);
        XoValueRelease(result);
        // The loop goes on after a failed store, since every returned out value is a reference of
        // ours and must be released even when it is no longer stored.
        for (uint32_t i = 0; i < argument_count; ++i) {
            if (ok && outs[i] != nullptr) ok = store(m_frame, argument_registers[i], outs[i]);
            XoValueRelease(outs[i]);
        }
        return ok;
    }

    void invoke() {
        XoScriptInstance* instance = m_frame->instance;
        // The operands are the definition index, the result register and then the argument
        // registers, hence the offset of 2. The index belongs to the calling frame's module, while
        // Follow may change the instance the callee runs in.
        const XoScriptDefinition* definition = Follow(instance, m_frame->module->definitions[m_operands[0]]);
        // A group is replaced by one of its members first; choose has already raised the error if
        // none can be picked.
        if (definition->kind == kXoScriptDefinitionKindDefinitionGroup &&
            !choose(instance, As<XoScriptDefinitionGroupDefinition>(definition), definition))
            return;
        callDefinition(instance, definition, m_operands[1], m_operands + 2, m_count - 2);
    }

    // The member of the group whose parameters fit the arguments best (x_instance follows it).
    bool choose(XoScriptInstance*& x_instance, const XoScriptDefinitionGroupDefinition* group,
                const XoScriptDefinition*& r_member) {
        uint32_t argument_count = m_count - 2;
        const uint32_t* arguments = m_operands + 2;
        const XoScriptDefinition* best = nullptr;
        XoScriptInstance* best_instance = nullptr;
        uint32_t best_score = 0;
        bool tie = false;
        // Each member starts again from the group's instance, because a member may itself be an
        // external that leads to another module. Its owner is kept beside it so that the winner
        // runs in the right instance.
        for (uint32_t m = 0; m < group->handler_count; ++m) {
            XoScriptInstance* instance = x_instance;
            const XoScriptDefinition* member =
                Follow(instance, x_instance->module->definitions[group->handlers[m]]);
            const XoScriptHandlerType* type = HandlerTypeOf(instance->module, member);
            uint32_t parameters = XoScriptHandlerTypeParameterCount(type);
            // Members with a different number of parameters drop out without an error.
            if (parameters != argument_count) continue;
            // The score counts in and in-out arguments that conform without having exactly the
            // parameter's type, so lower is better and 0 is an exact match. Out parameters have no
            // incoming value and do not count.
            uint32_t score = 0;
            bool fits = true;
            for (uint32_t i = 0; fits && i < parameters; ++i) {
                if (type->parameters[i].mode == kXoHandlerTypeFieldModeOut) continue;
                XoValueRef value = nullptr;
                if (!read(m_frame, arguments[i], value)) return false;
                XoTypeInfoRef parameter_type = TypeAt(instance->module, type->parameters[i].type);
                XoTypeInfoRef value_type = XoValueGetTypeInfo(value);
                if (value_type == parameter_type) continue;
                if (XoTypeInfoConforms(value_type, parameter_type))
                    score += 1;
                else
                    fits = false;
                // A failed conformance test merely rules the member out, so whatever error it left
                // is cleared before the next one is tried.
                XoErrorReset();
            }
            if (!fits) continue;
            // A strictly better member also clears an earlier tie. Scores of 2, 2 and 1 select the
            // third member, while 1, 2 and 1 end in a tie between the first and the third, which
            // is treated as no match.
            if (best == nullptr || score < best_score) {
                best = member;
                best_instance = instance;
                best_score = score;
                tie = false;
            } else if (score == best_score) {
                tie = true;
            }
        }
        if (best != nullptr && !tie) {
            r_member = best;
            x_instance = best_instance;
            return true;
        }
        noMatch(x_instance, group, arguments, argument_count);
        return fail();
    }

    void noMatch(XoScriptInstance* instance, const XoScriptDefinitionGroupDefinition* group,
                 const uint32_t* arguments, uint32_t argument_count) {
        // Builds two comma-separated lists for the message, the names of the members and the types
        // of the arguments. If building a string fails it returns early with that error, and
        // choose marks the run as failed either way.
        XoAutoRef<XoString> handlers;
        XoAutoRef<XoString> types;
        if (!XoStringCreateMutable(0, handlers.out()) || !XoStringCreateMutable(0, types.out())) return;
        for (uint32_t m = 0; m < group->handler_count; ++m) {
            XoScriptInstance* owner = instance;
            const XoScriptDefinition* member =
                Follow(owner, instance->module->definitions[group->handlers[m]]);
            XoNameRef name =
                XoScriptDefinitionName(owner->module, XoScriptDefinitionIndex(owner->module, member));
            if ((m > 0 && !XoStringAppendNativeChar(handlers.get(), ',')) ||
                !XoStringAppend(handlers.get(), XoNameGetString(name)))
                return;
        }
        for (uint32_t i = 0; i < argument_count; ++i) {
            // Registers are read directly and not through read, since an unassigned one is legal
            // for an out argument. It is described with the type of null instead of raising a
            // second error.
            XoValueRef value = m_frame->registers[arguments[i]];
            XoAutoRef<XoString> description;
            if (!XoValueCopyDescription(XoValueGetTypeInfo(value != nullptr ? value : kXoNull),
                                        description.out()) ||
                (i > 0 && !XoStringAppendNativeChar(types.get(), ',')) ||
                !XoStringAppend(types.get(), description.get()))
                return;
        }
        XoScriptThrowNoMatchingHandler(handlers.get(), types.get());
    }

    void invokeIndirect() {
        XoValueRef value = nullptr;
        if (!read(m_frame, m_operands[0], value)) return;
        if (XoValueGetTypeCode(value) != kXoValueTypeCodeHandler) {
            XoScriptThrowNotAHandlerValue(value);
            fail();
            return;
        }
        XoHandlerRef handler = static_cast<XoHandlerRef>(value);
        XoScriptInstance* instance = nullptr;
        const XoScriptDefinition* definition = nullptr;
        // A handler value made from a module handler joins the normal call path and can be run by
        // this loop. Other handler values are called natively through XoHandlerInvoke below.
        if (XoScriptHandlerValueIsModuleHandler(handler, instance, definition)) {
            // The handler value may go with the register the call overwrites: keep it.
            XoAutoRef<XoHandler> kept(XoValueRetainAs(handler));
            callDefinition(instance, definition, m_operands[1], m_operands + 2, m_count - 2);
            return;
        }
        uint32_t count = m_count - 2;
        // The native call gets an array of its own references, because the handler may replace
        // entries for out and in-out parameters. All arguments are read here, so every argument
        // register must be assigned, even for an out parameter.
        XoValueRef arguments[kXoScriptMaxOperands];
        for (uint32_t i = 0; i < count; ++i) {
            XoValueRef argument = nullptr;
            if (!read(m_frame, m_operands[2 + i], argument)) {
                // Only the entries before i have been filled, so only those are released.
                for (uint32_t j = 0; j < i; ++j)
                    XoValueRelease(arguments[j]);
                return;
            }
            arguments[i] = XoValueRetain(argument);
        }
        XoAutoRef<XoHandler> kept(XoValueRetainAs(handler));
        XoValueRef result = nullptr;
        bool ok = XoHandlerInvoke(handler, arguments, count, result);
        if (!ok) fail();
        // The parameter modes come from the handler value's type. If that type is missing or does
        // not resolve to a handler type, the call still counts as successful, but no argument is
        // written back and the resolve error is cleared.
        XoTypeInfoRef type = XoHandlerGetTypeInfo(handler);
        XoResolvedTypeInfo resolved{};
        bool typed =
            ok && type != nullptr && XoTypeInfoResolve(type, resolved) && XoTypeInfoIsHandler(resolved.type);
        if (ok && !typed) XoErrorReset();
        if (ok) ok = store(m_frame, m_operands[1], result != nullptr ? result : kXoNull);
        // As with foreign handlers, the first failed store stops further writing but not the
        // releasing. The argument references are dropped on every path, including a failed call.
        for (uint32_t i = 0; i < count; ++i) {
            if (ok && typed && i < XoHandlerTypeInfoGetParameterCount(resolved.type) &&
                XoHandlerTypeInfoGetParameterMode(resolved.type, i) != kXoHandlerTypeFieldModeIn)
                ok = store(m_frame, m_operands[2 + i], arguments[i]);
            XoValueRelease(arguments[i]);
        }
        XoValueRelease(result);
    }

    void fetch() {
        XoScriptInstance* instance = m_frame->instance;
        // Operand 0 is the destination and operand 1 the definition. Values, slots and names are
        // then looked up in the module of the followed instance, which can differ from the
        // frame's.
        const XoScriptDefinition* definition = Follow(instance, m_frame->module->definitions[m_operands[1]]);
        XoScriptModule* module = instance->module;
        switch (definition->kind) {
        case kXoScriptDefinitionKindConstant:
            store(m_frame, m_operands[0], module->values[As<XoScriptConstantDefinition>(definition)->value]);
            return;
        case kXoScriptDefinitionKindVariable: {
            // Variables live in the instance and not in the module, so two instances of a module
            // do not share them. A null slot means the variable was never assigned.
            XoValueRef value = instance->slots[As<XoScriptVariableDefinition>(definition)->slot_index];
            if (value == nullptr) {
                XoScriptThrowModuleVariableUsedBeforeAssigned(
                    module, XoScriptDefinitionName(module, XoScriptDefinitionIndex(module, definition)));
                fail();
                return;
            }
            store(m_frame, m_operands[0], value);
            return;
        }
        case kXoScriptDefinitionKindForeignHandler: {
            auto* foreign = const_cast<XoScriptForeignHandlerDefinition*>(
                As<XoScriptForeignHandlerDefinition>(definition));
            bool available = true;
            // Binding is attempted on first use and skipped once binding_kind is set. With
            // available passed in, a function that cannot be found is no error: the register
            // receives null, so code can fetch a handler to test whether it exists. Other binding
            // failures end the run.
            if (foreign->binding_kind == kXoScriptBindingKindNone &&
                !XoScriptBindForeignHandler(instance, foreign, &available)) {
                fail();
                return;
            }
            if (!available) {
                store(m_frame, m_operands[0], kXoNull);
                return;
            }
            break;
        }
        default:
            break;
        }
        // Reached by handlers and by foreign handlers that are bound; the definition is wrapped as
        // a handler value tied to its instance, which invokeIndirect can later take apart again.
        XoHandlerRef handler = nullptr;
        if (!XoScriptFetchHandlerValue(instance, definition, handler)) {
            fail();
            return;
        }
        store(m_frame, m_operands[0], handler);
    }

    void storeVariable() {
        XoValueRef value = nullptr;
        if (!read(m_frame, m_operands[0], value)) return;
        XoScriptInstance* instance = m_frame->instance;
        const XoScriptDefinition* definition = Follow(instance, m_frame->module->definitions[m_operands[1]]);
        const XoScriptVariableDefinition* variable = As<XoScriptVariableDefinition>(definition);
        XoScriptModule* module = instance->module;
        // The type comes from the variable's own module, so a write through an import is checked
        // against the declaration there.
        XoTypeInfoRef type = TypeAt(module, variable->type);
        XoValueRef stored = nullptr;
        bool conforms = true;
        if (!XoScriptConvertForStore(type, value, stored, conforms)) {
            if (!conforms)
                XoScriptThrowModuleVariableValueType(
                    module, XoScriptDefinitionName(module, XoScriptDefinitionIndex(module, definition)), type,
                    value);
            fail();
            return;
        }
        // The slot changes only after the conversion has succeeded, so a value that does not fit
        // leaves the variable as it was.
        XoValueRef& slot = instance->slots[variable->slot_index];
        XoValueRelease(slot);
        slot = stored;
    }

    void assignList() {
        XoAutoRef<XoProperList> list;
        if (!XoProperListCreateMutable(list.out())) return void(fail());
        // Operand 0 is the destination and the others are elements; a count of 1 gives an empty
        // list. The destination is written last, so it may also appear among the elements.
        for (uint32_t i = 1; i < m_count; ++i) {
            XoValueRef value = nullptr;
            XoAutoRef<XoValueHeader> element;
            if (!read(m_frame, m_operands[i], value)) return;
            if (!BridgeValue(value, element.out()) ||
                !XoProperListPushElementOntoBack(list.get(), element.get()))
                return void(fail());
        }
        // Registers receive an immutable copy, while the mutable list used for building goes away
        // with its reference.
        XoAutoRef<XoProperList> frozen;
        if (!XoProperListCopy(list.get(), frozen.out())) return void(fail());
        store(m_frame, m_operands[0], frozen.get());
    }

    void assignArray() {
        XoAutoRef<XoArray> array;
        if (!XoArrayCreateMutable(array.out())) return void(fail());
        // Keys and values alternate after the destination: a count of 5 gives the pairs (1, 2) and
        // (3, 4). The test on i + 1 keeps the value operand within the count.
        for (uint32_t i = 1; i + 1 < m_count; i += 2) {
            XoValueRef key = nullptr;
            XoValueRef value = nullptr;
            if (!read(m_frame, m_operands[i], key) || !read(m_frame, m_operands[i + 1], value)) return;
            if (XoValueGetTypeCode(key) != kXoValueTypeCodeString) {
                XoScriptThrowNotAStringValue(key);
                return void(fail());
            }
            XoAutoRef<XoName> name;
            XoAutoRef<XoValueHeader> element;
            // Array keys are names, so the string is turned into one first. Only the value is
            // bridged; a key must already be a string.
            if (!XoNameCreate(static_cast<XoStringRef>(key), name.out()) ||
                !BridgeValue(value, element.out()) ||
                !XoArrayStoreValue(array.get(), false, name.get(), element.get()))
                return void(fail());
        }
        XoAutoRef<XoArray> frozen;
        if (!XoArrayCopy(array.get(), frozen.out())) return void(fail());
        store(m_frame, m_operands[0], frozen.get());
    }

    // Returns each listed register to the default of its declared type. A register without a type,
    // or whose type has no default, becomes null and must be assigned before it is read again.
    void reset() {
        for (uint32_t i = 0; i < m_count; ++i) {
            uint32_t index = m_operands[i];
            XoTypeInfoRef type = RegisterType(m_frame, index);
            XoValueRef initial = type != nullptr ? XoTypeInfoGetDefault(type) : nullptr;
            XoValueRelease(m_frame->registers[index]);
            m_frame->registers[index] = initial != nullptr ? XoValueRetain(initial) : nullptr;
        }
    }

    // --- the end of a run ------------------------------------------------------------------

    bool finish() {
        // A normal end needs both conditions. In that case doReturn has freed the last frame
        // already; on any other path unwind still has frames to free.
        if (!m_error && m_returned) return true;
        unwind();
        return false;
    }

    // Gives the error a backtrace level for every frame, innermost first, and frees the frames.
    void unwind() {
        XoErrorRef error = nullptr;
        // The error is taken out of the pending state so that levels can be added to it. If a step
        // failed without raising anything, a generic error is raised and caught, so that the
        // caller does not see a bare false.
        if (!XoErrorCatch(error)) {
            XoErrorThrowGeneric(XoSTR("error propagated without error object"));
            XoErrorCatch(error);
        }
        bool innermost = true;
        uint32_t below = 0;
        // Once set, no more levels are added and the error is not thrown again, but the loop still
        // has to free all the frames.
        bool dropped = error == nullptr;
        for (Frame* frame = m_frame; frame != nullptr;) {
            // The innermost frame is located by m_cursor, which is null if the run failed before
            // its first instruction. Every outer frame is located by the return address saved in
            // the frame it called.
            if (innermost) below = m_cursor != nullptr ? uint32_t(m_cursor - frame->module->bytecode) : 0;
            const XoScriptModule* module = frame->module;
            if (!dropped && module->position_count > 0) {
                const XoScriptPosition* chosen = &module->positions[0];
                // Both addresses lie behind the instruction in question, hence the strict
                // comparison. With positions at 0, 10 and 25 and a failing instruction from 10 to
                // 24, below is 25 and the position at 10 is chosen. The last match in table order
                // wins, so the table has to be in ascending order. If none matches, the first
                // entry stands.
                for (uint32_t i = 0; i < module->position_count; ++i)
                    if (module->positions[i].address < below) chosen = &module->positions[i];
                XoValueRef file = chosen->file < module->source_file_count
                                      ? module->source_files[chosen->file]
                                      : XoNAME("");
                if (!XoErrorUnwind(error, file, int32_t(chosen->line), 1)) dropped = true;
            }
            innermost = false;
            // Both links are read before FreeFrame, which releases the memory they are in.
            below = frame->return_address;
            Frame* caller = frame->caller;
            FreeFrame(frame);
            frame = caller;
        }
        m_frame = nullptr;
        if (dropped) {
            XoValueRelease(error);
            return;
        }
        XoErrorThrow(error);
        XoValueRelease(error);
    }

    // Borrowed from the caller of the run. The array is read when the first frame is filled and
    // written by doReturn for out and in-out parameters only; it may be null when there are no
    // parameters.
    XoValueRef* m_arguments;
    uint32_t m_argument_count;
    XoValueRef* m_result;
    bool m_error = false;
    bool m_returned = false;
    Frame* m_frame = nullptr;
    uint32_t m_address = 0;
    const uint8_t* m_cursor = nullptr;
    uint32_t m_opcode = 0;
    uint32_t m_count = 0;
    uint32_t m_operands[kXoScriptMaxOperands];
};

} // namespace

// Every typed store goes through here: registers, arguments, return values and module variables.
// On success r_stored holds a new reference; on failure it is untouched. A false result with
// r_conforms false means a plain type mismatch for which nothing was raised, leaving the caller to
// name the variable, argument or return value. A false result with r_conforms true means something
// else went wrong.
bool XoScriptConvertForStore(XoTypeInfoRef type, XoValueRef value, XoValueRef& r_stored, bool& r_conforms) {
    r_conforms = true;
    XoTypeInfoRef value_type = XoValueGetTypeInfo(value);
    if (type == nullptr || type == value_type) {
        r_stored = XoValueRetain(value);
        return true;
    }
    XoResolvedTypeInfo target;
    XoResolvedTypeInfo source;
    if (!XoTypeInfoResolve(type, target) || !XoTypeInfoResolve(value_type, source)) return false;
    if (!XoResolvedTypeInfoConforms(source, target)) {
        // A pending error means the conformance test itself failed, which must not be reported as
        // a mismatch.
        if (XoErrorIsPending()) return false;
        r_conforms = false;
        return false;
    }
    bool source_foreign = XoTypeInfoGetKind(source.type) == kXoTypeInfoKindForeign;
    bool target_foreign = XoTypeInfoGetKind(target.type) == kXoTypeInfoKindForeign;
    const XoForeignTypeDescriptor* source_descriptor =
        source_foreign ? XoForeignTypeInfoGetDescriptor(source.type) : nullptr;
    const XoForeignTypeDescriptor* target_descriptor =
        target_foreign ? XoForeignTypeInfoGetDescriptor(target.type) : nullptr;
    // No conversion is needed if neither side is foreign or both have the same layout. Descriptors
    // are also compared by content, because equal foreign types can have descriptors at different
    // addresses.
    if ((!source_foreign && !target_foreign) ||
        (source_foreign && target_foreign &&
         (source_descriptor == target_descriptor ||
          std::memcmp(source_descriptor, target_descriptor, sizeof(XoForeignTypeDescriptor)) == 0))) {
        r_stored = XoValueRetain(value);
        return true;
    }
    // Holds the imported value for the rest of the function. A foreign value bound for a different
    // foreign type takes two steps, imported to a plain value here and exported to the target type
    // below, and value only borrows it in between.
    XoAutoRef<XoValueHeader> plain;
    if (source_foreign) {
        if (source_descriptor->import_value == nullptr) return false;
        if (!source_descriptor->import_value(
                source_descriptor, XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)), false,
                plain.out()))
            return false;
        if (!target_foreign) {
            r_stored = plain.take();
            return true;
        }
        value = plain.get();
    }
    // An optional foreign target keeps null as null. This has to come before the export, which
    // would otherwise be asked to make foreign contents from it.
    if (value == kXoNull && target.is_optional) {
        r_stored = XoValueRetain(kXoNull);
        return true;
    }
    XoForeignValueRef exported = nullptr;
    // A foreign value keeps a named or foreign type, never an alias.
    if (!XoForeignValueExport(target.named_type != nullptr ? target.named_type : target.type, value,
                              exported))
        return false;
    r_stored = exported;
    return true;
}

// Entry from native code. The definition must be of the handler kind, since it is cast without a
// check. Calls can nest, so the previous current module is remembered and restored.
bool XoScriptExecuteHandler(XoScriptInstance* instance, const XoScriptDefinition* handler,
                            XoValueRef* arguments, uint32_t argument_count, XoValueRef* r_result) {
    XoScriptModule* module = instance->module;
    // The after callback depends on this flag too, so it never runs for an instance whose before
    // callback did not.
    bool widget = XoScriptIsModuleAWidget(module) && XoScriptGetWidgetBeforeCallback() != nullptr;
    void* widget_state = widget ? XoScriptGetWidgetBeforeCallback()(instance, instance->host) : nullptr;
    XoScriptModule* previous = XoScriptGetCurrentModule();
    XoScriptSetCurrentModule(module);
    // Keep the instance alive for the run, whatever the code releases.
    XoScriptRetainInstance(instance);
    Interpreter interpreter(arguments, argument_count, r_result);
    bool ok = interpreter.run(instance, As<XoScriptHandlerDefinition>(handler));
    // Runs after failed executions as well, so that what the before callback set up is always
    // handed back through widget_state. It comes before the release because it still uses the
    // instance and its host.
    if (widget && XoScriptGetWidgetAfterCallback() != nullptr)
        XoScriptGetWidgetAfterCallback()(instance, instance->host, widget_state);
    XoScriptSetCurrentModule(previous);
    XoScriptReleaseInstance(instance);
    return ok;
}
