// The bytecode of module handlers: the instruction encoding (opcode and operand count in the
// first byte, operands as 7-bit varints), jump offsets, and the validator that checks every
// handler once at link time so that execution can decode without checks.
#pragma once

#include "modules/vm/module_record.h"

#include <cstdint>

enum XoScriptOpcode : uint8_t {
    kXoScriptOpcodeJump = 0,
    kXoScriptOpcodeJumpIfFalse = 1,
    kXoScriptOpcodeJumpIfTrue = 2,
    kXoScriptOpcodeAssignConstant = 3,
    kXoScriptOpcodeAssign = 4,
    kXoScriptOpcodeReturn = 5,
    kXoScriptOpcodeInvoke = 6,
    kXoScriptOpcodeInvokeIndirect = 7,
    kXoScriptOpcodeFetch = 8,
    kXoScriptOpcodeStore = 9,
    kXoScriptOpcodeAssignList = 10,
    kXoScriptOpcodeAssignArray = 11,
    kXoScriptOpcodeReset = 12,
};
inline constexpr uint32_t kXoScriptOpcodeCount = 13;

// The operand buffer of decoding: no instruction carries more.
inline constexpr uint32_t kXoScriptMaxOperands = 256;
// Bytes one encoded instruction takes at most.
inline constexpr uint32_t kXoScriptMaxInstructionSize = 2 + 5 * kXoScriptMaxOperands;

// Decodes the instruction at the cursor and advances it. No bounds checks: only for code the
// validator has accepted.
inline void XoScriptBytecodeDecode(const uint8_t*& x_cursor, uint32_t& r_opcode, uint32_t* r_operands,
                                   uint32_t& r_count) {
    const uint8_t* cursor = x_cursor;
    uint8_t first = *cursor++;
    r_opcode = first & 0x0F;
    uint32_t count = first >> 4;
    if (count == 15) count = uint32_t(*cursor++) + 15;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        uint32_t shift = 0;
        uint8_t byte;
        do {
            byte = *cursor++;
            value |= uint32_t(byte & 0x7F) << shift;
            shift += 7;
        } while ((byte & 0x80) != 0);
        r_operands[i] = value;
    }
    r_count = count;
    x_cursor = cursor;
}

// The same with every bound checked: false when the count bytes or an operand would end at or
// beyond `end`, when an operand does not fit 32 bits, or when there are more operands than the
// buffer holds. `x_position` advances past the instruction.
bool XoScriptBytecodeDecodeChecked(const uint8_t* bytes, uint32_t& x_position, uint32_t end,
                                   uint32_t& r_opcode, uint32_t* r_operands, uint32_t& r_count);

// Encodes one instruction into `buffer` (kXoScriptMaxInstructionSize bytes at least) and
// answers its length; 0 when the count is beyond kXoScriptMaxOperands.
uint32_t XoScriptBytecodeEncode(uint32_t opcode, const uint32_t* operands, uint32_t count, uint8_t* buffer);

// Jump operands: bit 0 the sign, the other bits the magnitude.
inline int64_t XoScriptJumpOffset(uint32_t operand) {
    return (operand & 1) != 0 ? -int64_t(operand >> 1) : int64_t(operand >> 1);
}
inline uint32_t XoScriptJumpOperand(int64_t offset) {
    return offset < 0 ? (uint32_t(-offset) << 1) | 1u : uint32_t(offset) << 1;
}

// The mnemonic of an opcode in the assembler's text ("jump", "jump-if-false", ...), or null.
const char* XoScriptOpcodeName(uint32_t opcode);

// Checks every handler of the module, assigns the variable slots and the handlers' register
// counts. Fails with "%{name} is not valid - malformed bytecode".
bool XoScriptValidateModuleBytecode(XoScriptModule* module);

// The parameters a handler type of the module declares, a trailing variadic one not counted.
uint32_t XoScriptHandlerTypeParameterCount(const XoScriptHandlerType* type);
