// Instruction encoding and the validator of module bytecode.
#include "modules/vm/bytecode.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <vector>

namespace {

// The parameter mode that stands for further arguments.
constexpr uint32_t kVariadicMode = 3;

// A frame holds at most this many registers: a register number beyond it could only come from
// a hostile file, whose frames would otherwise ask for gigabytes.
constexpr uint32_t kMaxRegisters = 65536;

// Reads an unsigned number stored seven bits to a byte, lowest bits first, where a set top bit
// means another byte follows. The bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300. On failure r_value
// is untouched but x_position may have moved, so the decoder passes its own copy of the position.
bool ReadOperand(const uint8_t* bytes, uint32_t& x_position, uint32_t end, uint32_t& r_value) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < 5; ++i) {
        if (x_position >= end) return false;
        uint8_t byte = bytes[x_position++];
        // Four bytes supply 28 bits, so the fifth may add only four more. A larger byte would
        // either lose bits in the shift or ask for a sixth byte.
        if (i == 4 && byte > 0x0F) return false;
        value |= uint32_t(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            r_value = value;
            return true;
        }
    }
    return false;
}

// Indexed by opcode number, so the order must follow the opcode constants.
const char* const kOpcodeNames[kXoScriptOpcodeCount] = {
    "jump",        "jump-if-false", "jump-if-true",    "assign-constant", "assign",
    "return",      "invoke",        "invoke-indirect", "fetch",           "store",
    "assign-list", "assign-array",  "reset",
};

// What a definition operand may name, by opcode.
bool DefinitionFits(const XoScriptModule* module, uint32_t opcode, uint32_t index) {
    if (index >= module->definition_count) return false;
    uint32_t kind = module->definitions[index]->kind;
    // An external definition is judged by the kind of the import it stands for. The import index
    // is checked first because it comes from the module and is used to index imported_definitions.
    if (kind == kXoScriptDefinitionKindExternal) {
        uint32_t import =
            reinterpret_cast<const XoScriptExternalDefinition*>(module->definitions[index])->index;
        if (import >= module->imported_definition_count) return false;
        kind = module->imported_definitions[import].kind;
    }
    switch (opcode) {
    case kXoScriptOpcodeInvoke:
        return kind == kXoScriptDefinitionKindHandler || kind == kXoScriptDefinitionKindForeignHandler ||
               kind == kXoScriptDefinitionKindDefinitionGroup;
    case kXoScriptOpcodeFetch:
        return kind == kXoScriptDefinitionKindConstant || kind == kXoScriptDefinitionKindVariable ||
               kind == kXoScriptDefinitionKindHandler || kind == kXoScriptDefinitionKindForeignHandler;
    // Store lands here: only a variable, local or imported, can be written to.
    default:
        return kind == kXoScriptDefinitionKindVariable;
    }
}

bool CountFits(uint32_t opcode, uint32_t count) {
    switch (opcode) {
    case kXoScriptOpcodeJump:
        return count == 1;
    case kXoScriptOpcodeJumpIfFalse:
    case kXoScriptOpcodeJumpIfTrue:
    case kXoScriptOpcodeAssignConstant:
    case kXoScriptOpcodeAssign:
    case kXoScriptOpcodeFetch:
    case kXoScriptOpcodeStore:
        return count == 2;
    case kXoScriptOpcodeReturn:
        return count <= 1;
    case kXoScriptOpcodeInvoke:
    case kXoScriptOpcodeInvokeIndirect:
        return count >= 2;
    case kXoScriptOpcodeAssignList:
        return count >= 1;
    case kXoScriptOpcodeAssignArray:
        // The count must be odd, one operand plus any number of pairs: 1, 3 and 5 pass, 2 and 4
        // fail.
        return count % 2 == 1;
    default:
        return true;
    }
}

// Which operands are registers: a mask over the first operands and whether the rest are.
bool IsRegisterOperand(uint32_t opcode, uint32_t index) {
    switch (opcode) {
    case kXoScriptOpcodeJump:
        return false;
    case kXoScriptOpcodeJumpIfFalse:
    case kXoScriptOpcodeJumpIfTrue:
    case kXoScriptOpcodeAssignConstant:
    case kXoScriptOpcodeFetch:
    case kXoScriptOpcodeStore:
        return index == 0;
    case kXoScriptOpcodeInvoke:
        // Operand 0 is the index of the definition to invoke, which DefinitionFits checks; the
        // operands after it are registers.
        return index > 0;
    default:
        return true;
    }
}

// Checks one handler's code and works out how many registers its frame needs. It borrows both
// pointers, and run() changes nothing but the handler's register_count, and that only on success.
class HandlerCheck {
  public:
    HandlerCheck(XoScriptModule* module, XoScriptHandlerDefinition* handler)
        : m_module(module), m_handler(handler) {}

    bool run() {
        const XoScriptModule* module = m_module;
        XoScriptHandlerDefinition* handler = m_handler;
        // This has to come first, because the parameter count below is read by casting this type
        // to a handler type.
        if (handler->type >= module->type_count ||
            module->types[handler->type]->kind != kXoScriptTypeKindHandler)
            return false;
        for (uint32_t i = 0; i < handler->local_type_count; ++i)
            if (handler->local_types[i] >= module->type_count) return false;
        uint32_t start = handler->start_address;
        uint32_t finish = handler->finish_address;
        // The range is half open and cannot be empty, so the first pass decodes at least one
        // instruction. Keeping finish within bytecode_size keeps both passes inside the block.
        if (start >= finish || finish > module->bytecode_size) return false;
        // Parameters and locals set the least number of registers, even if no instruction names
        // them. The sum is 64 bits wide so that two large 32-bit counts cannot wrap round to a
        // small one.
        uint64_t registers =
            uint64_t(XoScriptHandlerTypeParameterCount(
                reinterpret_cast<const XoScriptHandlerType*>(module->types[handler->type]))) +
            handler->local_type_count;
        if (registers > kMaxRegisters) return false;
        // First pass: the instruction starts, which are the only valid jump targets.
        std::vector<bool> starts(finish - start, false);
        // Sized for the largest operand count the decoder accepts, as it writes operands without
        // knowing the size of the buffer.
        std::vector<uint32_t> operands(kXoScriptMaxOperands);
        uint32_t last_opcode = kXoScriptOpcodeCount;
        for (uint32_t position = start; position < finish;) {
            starts[position - start] = true;
            uint32_t count = 0;
            if (!XoScriptBytecodeDecodeChecked(module->bytecode, position, finish, last_opcode,
                                               operands.data(), count))
                return false;
        }
        // After the loop last_opcode holds the final instruction's opcode. Requiring a return
        // there keeps execution from running past finish into whatever code follows.
        if (last_opcode != kXoScriptOpcodeReturn) return false;
        // Second pass: each instruction's operands.
        for (uint32_t position = start; position < finish;) {
            uint32_t address = position;
            uint32_t opcode = 0;
            uint32_t count = 0;
            // The result can be ignored: the first pass already decoded the same bytes from the
            // same positions.
            XoScriptBytecodeDecodeChecked(module->bytecode, position, finish, opcode, operands.data(), count);
            // The decoder accepts any four-bit opcode, and CountFits answers true for ones it does
            // not know, so the range test is needed as well.
            if (opcode >= kXoScriptOpcodeCount || !CountFits(opcode, count)) return false;
            for (uint32_t i = 0; i < count; ++i) {
                if (!IsRegisterOperand(opcode, i)) continue;
                if (operands[i] == 0xFFFFFFFFu || operands[i] >= kMaxRegisters) return false;
                // The highest register named raises the total. With two parameters and one local
                // the count starts at 3, and an operand naming register 7 makes it 8.
                registers = std::max<uint64_t>(registers, uint64_t(operands[i]) + 1);
            }
            switch (opcode) {
            case kXoScriptOpcodeJump:
            case kXoScriptOpcodeJumpIfFalse:
            case kXoScriptOpcodeJumpIfTrue: {
                // The offset is the last operand of all three jumps and counts from the start of
                // the jump itself, not from the next instruction. A jump at address 40 with offset
                // -12 goes to 28; if the handler starts at 20, starts[8] must be set. The range is
                // tested before starts is indexed.
                int64_t target = int64_t(address) + XoScriptJumpOffset(operands[count - 1]);
                if (target < int64_t(start) || target >= int64_t(finish) || !starts[size_t(target - start)])
                    return false;
                break;
            }
            case kXoScriptOpcodeAssignConstant:
                if (operands[1] >= module->value_count) return false;
                break;
            case kXoScriptOpcodeInvoke:
                if (!DefinitionFits(module, opcode, operands[0])) return false;
                break;
            case kXoScriptOpcodeFetch:
            case kXoScriptOpcodeStore:
                if (!DefinitionFits(module, opcode, operands[1])) return false;
                break;
            default:
                break;
            }
        }
        handler->register_count = uint32_t(registers);
        return true;
    }

  private:
    XoScriptModule* m_module;
    XoScriptHandlerDefinition* m_handler;
};

bool TypeIndexFits(const XoScriptModule* module, uint32_t index, uint32_t kind) {
    return index < module->type_count && module->types[index]->kind == kind;
}

// The fields of the other definitions that execution and linking follow.
bool DefinitionFieldsFit(const XoScriptModule* module, const XoScriptDefinition* definition) {
    switch (definition->kind) {
    case kXoScriptDefinitionKindExternal:
        return reinterpret_cast<const XoScriptExternalDefinition*>(definition)->index <
               module->imported_definition_count;
    case kXoScriptDefinitionKindType:
        return reinterpret_cast<const XoScriptTypeDefinition*>(definition)->type < module->type_count;
    case kXoScriptDefinitionKindConstant:
        return reinterpret_cast<const XoScriptConstantDefinition*>(definition)->value < module->value_count;
    case kXoScriptDefinitionKindVariable:
        return reinterpret_cast<const XoScriptVariableDefinition*>(definition)->type < module->type_count;
    case kXoScriptDefinitionKindForeignHandler:
        return TypeIndexFits(module,
                             reinterpret_cast<const XoScriptForeignHandlerDefinition*>(definition)->type,
                             kXoScriptTypeKindForeignHandler);
    case kXoScriptDefinitionKindEvent:
        return TypeIndexFits(module, reinterpret_cast<const XoScriptEventDefinition*>(definition)->type,
                             kXoScriptTypeKindHandler);
    case kXoScriptDefinitionKindProperty: {
        const XoScriptPropertyDefinition* property =
            reinterpret_cast<const XoScriptPropertyDefinition*>(definition);
        // Accessors are stored as definition index plus one, with 0 for none, hence the > in the
        // bound. With five definitions, accessor 5 means index 4 and 6 is refused. The kind is
        // compared directly, so an external definition does not pass as an accessor.
        for (uint32_t accessor : {property->getter, property->setter}) {
            if (accessor == 0) continue;
            if (accessor > module->definition_count) return false;
            uint32_t kind = module->definitions[accessor - 1]->kind;
            if (kind != kXoScriptDefinitionKindVariable && kind != kXoScriptDefinitionKindHandler)
                return false;
        }
        return true;
    }
    case kXoScriptDefinitionKindDefinitionGroup: {
        const XoScriptDefinitionGroupDefinition* group =
            reinterpret_cast<const XoScriptDefinitionGroupDefinition*>(definition);
        // Members are handlers or foreign handlers (or externals of those), never groups.
        for (uint32_t i = 0; i < group->handler_count; ++i) {
            uint32_t member = group->handlers[i];
            // Besides the member's index, this checks the import index of an external member,
            // which the lookup below relies on.
            if (!DefinitionFits(module, kXoScriptOpcodeInvoke, member)) return false;
            uint32_t kind = module->definitions[member]->kind;
            if (kind == kXoScriptDefinitionKindExternal)
                kind = module
                           ->imported_definitions[reinterpret_cast<const XoScriptExternalDefinition*>(
                                                      module->definitions[member])
                                                      ->index]
                           .kind;
            // Invoke accepts groups, so DefinitionFits alone would let a group contain itself or
            // another group.
            if (kind == kXoScriptDefinitionKindDefinitionGroup) return false;
        }
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// The first byte holds the opcode in its low four bits and the operand count in its high four:
// 0x23 0x04 0x05 is opcode 3 with operands 4 and 5. x_position, r_opcode and r_count change only
// on success, while r_operands may be partly overwritten on failure. It must have room for
// kXoScriptMaxOperands values.
bool XoScriptBytecodeDecodeChecked(const uint8_t* bytes, uint32_t& x_position, uint32_t end,
                                   uint32_t& r_opcode, uint32_t* r_operands, uint32_t& r_count) {
    uint32_t position = x_position;
    if (position >= end) return false;
    uint8_t first = bytes[position++];
    uint32_t count = first >> 4;
    // A count field of 15 means that the next byte holds the count less 15, so 20 operands are
    // written as 15 and then 5.
    if (count == 15) {
        if (position >= end) return false;
        count = uint32_t(bytes[position++]) + 15;
    }
    if (count > kXoScriptMaxOperands) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadOperand(bytes, position, end, r_operands[i])) return false;
    r_opcode = first & 0x0F;
    r_count = count;
    x_position = position;
    return true;
}

// Returns the number of bytes written, or 0 if the opcode or count cannot be encoded. The buffer's
// size is not passed in, so the caller must provide up to two bytes plus five for each operand.
uint32_t XoScriptBytecodeEncode(uint32_t opcode, const uint32_t* operands, uint32_t count, uint8_t* buffer) {
    if (count > kXoScriptMaxOperands || opcode > 15) return 0;
    uint32_t length = 0;
    if (count < 15) {
        buffer[length++] = uint8_t(opcode | (count << 4));
    } else {
        buffer[length++] = uint8_t(opcode | 0xF0);
        // The excess has to fit in one byte, so kXoScriptMaxOperands must not go above 270.
        buffer[length++] = uint8_t(count - 15);
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = operands[i];
        // The test comes at the end so that the value 0 still produces one byte.
        do {
            uint8_t byte = uint8_t(value & 0x7F);
            value >>= 7;
            if (value != 0) byte |= 0x80;
            buffer[length++] = byte;
        } while (value != 0);
    }
    return length;
}

const char* XoScriptOpcodeName(uint32_t opcode) {
    return opcode < kXoScriptOpcodeCount ? kOpcodeNames[opcode] : nullptr;
}

// Only the last parameter can be the variadic marker, and it is left out: three parameters ending
// in mode 3 count as two.
uint32_t XoScriptHandlerTypeParameterCount(const XoScriptHandlerType* type) {
    uint32_t count = type->parameter_count;
    if (count > 0 && type->parameters[count - 1].mode == kVariadicMode) --count;
    return count;
}

// Besides checking, this fills in the slot_index of variables, the register_count of handlers and
// the module's slot_count. On failure an error is thrown and slot_count is left alone, but
// definitions visited before the bad one may already have been changed.
bool XoScriptValidateModuleBytecode(XoScriptModule* module) {
    uint32_t slots = 0;
    // Handlers never share code, so their ranges add up to the block at most; a file whose
    // ranges overlap over and over would make checking them quadratic.
    uint64_t covered = 0;
    for (uint32_t i = 0; i < module->definition_count; ++i)
        if (module->definitions[i]->kind == kXoScriptDefinitionKindHandler) {
            const XoScriptHandlerDefinition* handler =
                reinterpret_cast<const XoScriptHandlerDefinition*>(module->definitions[i]);
            // A reversed range is skipped so the subtraction cannot wrap; HandlerCheck refuses
            // that handler later.
            if (handler->finish_address > handler->start_address)
                covered += handler->finish_address - handler->start_address;
        }
    // In a block of 100 bytes, handlers covering 0 to 60 and 50 to 100 add up to 110 and are
    // refused before any code is decoded.
    bool valid = covered <= module->bytecode_size;
    for (uint32_t i = 0; valid && i < module->definition_count; ++i) {
        XoScriptDefinition* definition = module->definitions[i];
        // Slots are numbered from 0 without gaps, in definition order. The variable still goes on
        // to DefinitionFieldsFit below, which checks its type.
        if (definition->kind == kXoScriptDefinitionKindVariable)
            reinterpret_cast<XoScriptVariableDefinition*>(definition)->slot_index = slots++;
        if (definition->kind == kXoScriptDefinitionKindHandler)
            valid = HandlerCheck(module, reinterpret_cast<XoScriptHandlerDefinition*>(definition)).run();
        else
            valid = DefinitionFieldsFit(module, definition);
    }
    if (!valid)
        return XoErrorThrowGenericWithMessage(XoSTR("%{name} is not valid - malformed bytecode"), "name",
                                              module->name, nullptr);
    module->slot_count = slots;
    return true;
}
