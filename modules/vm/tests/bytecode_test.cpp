// The bytecode validator: the worked example of a stored handler, each refusal, the register
// counts and variable slots it assigns.
#include "modules/vm/bytecode.h"
#include "modules/vm/tests/module_test_support.h"

#include <gtest/gtest.h>

namespace {

// A module around one handler: type 0 a foreign type, type 1 the handler's type with the given
// parameters, two constants, variable 0, and the handler as definition 1 (so a definition index
// of 3 is one past the end).
std::string ModuleAround(const std::string& code, const std::string& parameters = "in 0 pValue",
                         const std::string& locals = "") {
    // `code` is spliced in directly before `end handler`, so it must end with a newline. The
    // locals clause is left out when `locals` is empty. Definition 0 is a variable, 1 the handler
    // itself and 2 a constant, which lets a case aim an instruction at each kind of definition.
    return "module test.m\n"
           "value 0 1\n"
           "value 1 \"x\"\n"
           "type 0 foreign \"x\"\n"
           "type 1 handler (" +
           parameters +
           ") returns 0\n"
           "definition 0 vCount variable 0\n"
           "definition 1 Run handler 1" +
           (locals.empty() ? "" : " locals (" + locals + ")") + "\n" + code +
           "end handler\n"
           "definition 2 Answer constant 0\n";
}

// Validates the module's bytecode: the register count of definition 1, or -1 when refused
// (then with the malformed-bytecode message).
int RegisterCount(const std::string& text) {
    // -2 marks a module that did not load. It is kept apart from -1 so that a case expecting a
    // refusal cannot pass when the validator was never reached.
    XoScriptModule* module = XoTestLoad(XoTestAssemble(text));
    EXPECT_NE(module, nullptr);
    if (module == nullptr) return -2;
    int count = -1;
    // The count is assigned by the validator, so it is read only once validation has succeeded.
    // The cast relies on definition 1 being a handler, which holds for text built by ModuleAround.
    if (XoScriptValidateModuleBytecode(module))
        count = int(reinterpret_cast<XoScriptHandlerDefinition*>(module->definitions[1])->register_count);
    else
        EXPECT_EQ(XoTestTakeErrorMessage(), "test.m is not valid - malformed bytecode");
    // The count is already copied into an int, since the definition it came from is reached
    // through the module released here.
    XoScriptReleaseModule(module);
    return count;
}

TEST(Bytecode, WorkedExampleOfAStoredHandler) {
    // Sin: one parameter, one local, code 0..13 calling definition 14, a foreign handler.
    std::string text = "module com.example.math\n"
                       "type 0 foreign \"3\"\n"
                       "type 1 handler (in 0 pOperand) returns 0\n"
                       "type 2 foreign-handler (in 0 Operand, out 0 Value) returns 0\n";
    // Fourteen variables fill definitions 0 to 13, so the foreign handler lands on index 14, the
    // 0x0E operand in the bytes below. They also give the slot count something to count.
    for (int i = 0; i < 14; ++i)
        text += "definition " + std::to_string(i) + " v" + std::to_string(i) + " variable 0\n";
    // In each leading byte the low nibble is the opcode and the high nibble the operand count.
    // 0x46 is therefore opcode 6 (invoke) with four operands: 0x0E 0x03 0x00 0x01, that is
    // definition 14, result register 3 and argument registers 0 and 1.
    text += "definition 14 XoMathEvalSinNumber foreign-handler 2 \"721\"\n"
            "definition 15 Sin handler 1 locals (0 tVar)\n"
            "  bytes 0x1C 0x01 0x46 0x0E 0x03 0x00 0x01 0x24 0x04 0x01 0x15 0x04 0x05\n"
            "end handler\n";
    XoScriptModule* module = XoTestLoad(XoTestAssemble(text));
    ASSERT_NE(module, nullptr);
    auto* sin = reinterpret_cast<XoScriptHandlerDefinition*>(module->definitions[15]);
    EXPECT_EQ(sin->start_address, 0u);
    // The finish address is exclusive: the thirteen bytes sit at 0 to 12.
    EXPECT_EQ(sin->finish_address, 13u);
    ASSERT_TRUE(XoScriptValidateModuleBytecode(module));
    // The parameter and the local take registers 0 and 1, but the code also uses temporaries 3 and
    // 4. The highest register, 4, plus one gives 5.
    EXPECT_EQ(sin->register_count, 5u);
    // Slots are handed to variable definitions from 0 upwards, so the fourteenth variable holds
    // slot 13. The two handlers take none.
    EXPECT_EQ(module->slot_count, 14u);
    EXPECT_EQ(reinterpret_cast<XoScriptVariableDefinition*>(module->definitions[13])->slot_index, 13u);

    // The instructions the bytes hold.
    const uint8_t* cursor = module->bytecode;
    uint32_t operands[kXoScriptMaxOperands];
    struct Expected {
        uint32_t opcode;
        std::vector<uint32_t> operands;
    };
    const Expected expected[] = {{kXoScriptOpcodeReset, {1}},
                                 {kXoScriptOpcodeInvoke, {14, 3, 0, 1}},
                                 {kXoScriptOpcodeAssign, {4, 1}},
                                 {kXoScriptOpcodeReturn, {4}},
                                 {kXoScriptOpcodeReturn, {}}};
    for (const Expected& instruction : expected) {
        uint32_t opcode = 0;
        uint32_t count = 0;
        // This decoder is given no end address and moves `cursor` itself, so it is run here only
        // on code that has passed validation.
        XoScriptBytecodeDecode(cursor, opcode, operands, count);
        EXPECT_EQ(opcode, instruction.opcode);
        EXPECT_EQ(std::vector<uint32_t>(operands, operands + count), instruction.operands);
    }
    // The instruction sizes 2 + 5 + 3 + 2 + 1 add up to 13, so the five decoded instructions cover
    // the whole handler.
    EXPECT_EQ(cursor, module->bytecode + 13);
    std::string disassembly;
    std::string error;
    ASSERT_TRUE(XoModuleDisassemble(XoTestAssemble(text), disassembly, error));
    EXPECT_NE(disassembly.find("  reset 1\n  invoke 14 3 0 1\n  assign 4 1\n  return 4\n  return\n"),
              std::string::npos);
    XoScriptReleaseModule(module);
}

TEST(Bytecode, CountNibbleOfFifteen) {
    // 0xF6 0x00: an invoke with 15 operands; 0x26: an invoke with 2.
    uint8_t long_form[] = {0xF6, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint32_t operands[kXoScriptMaxOperands];
    uint32_t opcode = 0, count = 0, position = 0;
    // The checked decoder is also given the size of the code, and moves `position` past what it
    // read. A count nibble of 15 means that one more byte follows, which is added to 15; here that
    // is 15 + 0.
    ASSERT_TRUE(
        XoScriptBytecodeDecodeChecked(long_form, position, sizeof long_form, opcode, operands, count));
    EXPECT_EQ(opcode, uint32_t(kXoScriptOpcodeInvoke));
    EXPECT_EQ(count, 15u);
    EXPECT_EQ(position, uint32_t(sizeof long_form));
    uint8_t short_form[] = {0x26, 0x01, 0x02};
    // The first decode left `position` at 17, so it has to go back to the start for the new
    // buffer.
    position = 0;
    ASSERT_TRUE(XoScriptBytecodeDecodeChecked(short_form, position, 3, opcode, operands, count));
    EXPECT_EQ(count, 2u);
    uint8_t encoded[kXoScriptMaxInstructionSize];
    // Encoding the operands just decoded must give back the same bytes: one leading byte, then one
    // byte for each of these small operands.
    EXPECT_EQ(XoScriptBytecodeEncode(kXoScriptOpcodeInvoke, operands, 2, encoded), 3u);
    EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + 3), std::vector<uint8_t>(short_form, short_form + 3));
    // Jump offsets: bit 0 the sign.
    EXPECT_EQ(XoScriptJumpOffset(6), 3);
    // 7 is 3 shifted left by one with the sign bit set, hence -3; 6 is the same magnitude without
    // it. XoScriptJumpOperand is the inverse.
    EXPECT_EQ(XoScriptJumpOffset(7), -3);
    EXPECT_EQ(XoScriptJumpOperand(-3), 7u);
}

TEST(Bytecode, ValidatorCases) {
    struct Case {
        const char* what;
        std::string code;
        int registers; // -1: refused
    };
    // An accepted case expects its highest register plus one, and at least 1 for the parameter:
    // `return 6` gives 7. Operands hold seven bits a byte, low bits first, with the top bit
    // meaning more follow, so 0x80 at the end is cut short. Register 0xFFFFFFFF plus one would
    // wrap to 0 in 32 bits. In 0x10 0x02 the operand 2 is offset +1 from the jump itself, which
    // lands on its own operand byte. 0xFC 0xF3 asks for 15 + 243 = 258 operands.
    const Case cases[] = {
        {"a single return", "  return\n", 1},
        {"a return of a temporary", "  return 6\n", 7},
        {"jump to the start", "L0:\n  jump-if-true 0 L0\n  return\n", 1},
        {"jump to the finish", "  jump End\n  return\nEnd:\n", -1},
        {"last instruction a jump back", "L0:\n  assign 0 0\n  jump L0\n", -1},
        {"constant index at the count", "  assign-constant 1 2\n  return\n", -1},
        {"constant index below the count", "  assign-constant 1 1\n  return\n", 2},
        {"invoke past the definitions", "  invoke 3 1 0\n  return\n", -1},
        {"invoke of a variable", "  invoke 0 1 0\n  return\n", -1},
        {"invoke of the handler itself", "  invoke 1 1 0\n  return\n", 2},
        {"fetch of a constant", "  fetch 1 2\n  return\n", 2},
        {"store into a constant", "  store 1 2\n  return\n", -1},
        {"store into a variable", "  store 1 0\n  return\n", 2},
        {"assign array with two operands", "  assign-array 1 2\n  return\n", -1},
        {"assign array with three operands", "  assign-array 1 2 3\n  return\n", 4},
        {"assign list without operands", "  assign-list\n  return\n", -1},
        {"reset of nothing", "  reset\n  return\n", 1},
        {"return of two registers", "  return 1 2\n", -1},
        {"opcode 13", "  bytes 0x0D\n  return\n", -1},
        {"operand cut off by the finish", "  bytes 0x15 0x80\n", -1},
        {"count byte cut off", "  return\n  bytes 0xF6\n", -1},
        {"register 0xFFFFFFFF", "  bytes 0x15 0xFF 0xFF 0xFF 0xFF 0x0F\n", -1},
        {"an operand wider than 32 bits", "  bytes 0x15 0xFF 0xFF 0xFF 0xFF 0x1F\n", -1},
        {"register beyond what a frame holds", "  return 70000\n", -1},
        {"jump into an instruction", "  bytes 0x10 0x02 0x05 0x05\n", -1},
        {"more than 256 operands", "  bytes 0xFC 0xF3\n  return\n", -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(RegisterCount(ModuleAround(test.code)), test.registers);
    }
}

TEST(Bytecode, RegistersStartAtParametersAndLocals) {
    // Three parameters, whatever their direction, and two locals make 5, although the code itself
    // touches no register.
    EXPECT_EQ(RegisterCount(ModuleAround("  return\n", "in 0 a, out 0 b, inout 0 c", "0 x, 0 y")), 5);
    // A trailing variadic parameter is not itself a parameter.
    EXPECT_EQ(RegisterCount(ModuleAround("  return\n", "in 0 a, variadic 0")), 1);
}

// The last text gives two handlers the same byte of code: A's single return occupies 0 to 1 and B
// claims that range again. The group case lists its own index, 0, as its member.
TEST(Bytecode, HandlerRangesAndDefinitionFields) {
    // An empty range, a range past the code, and definitions whose fields point nowhere.
    const std::string refused[] = {
        "module test.m\ntype 0 handler () returns 0\ndefinition 0 H handler 0 range 0 0\n  return\nend "
        "handler\n",
        "module test.m\ntype 0 handler () returns 0\ndefinition 0 H handler 0 range 0 9\n  return\nend "
        "handler\n",
        "module test.m\ntype 0 foreign \"x\"\ndefinition 0 H handler 0\n  return\nend handler\n",
        "module test.m\ndefinition 0 C constant 0\n",
        "module test.m\ndefinition 0 V variable 3\n",
        "module test.m\ndefinition 0 E external 0\n",
        "module test.m\ntype 0 foreign \"x\"\ndefinition 0 F foreign-handler 0 \"f\"\n",
        "module test.m\ntype 0 foreign \"x\"\ndefinition 0 P property 2 0\n",
        "module test.m\ntype 0 foreign \"x\"\ndefinition 0 P property 1 0\n",
        "module test.m\ndefinition 0 G group (0)\n",
        "module test.m\ntype 0 handler () returns 0\ndefinition 0 A handler 0\n  return\nend handler\n"
        "definition 1 B handler 0 range 0 1\nend handler\n",
    };
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        XoScriptModule* module = XoTestLoad(XoTestAssemble(text));
        // These modules must load, so that the refusal below is shown to come from the validator
        // and not from the loader.
        ASSERT_NE(module, nullptr);
        EXPECT_FALSE(XoScriptValidateModuleBytecode(module));
        EXPECT_EQ(XoTestTakeErrorMessage(), "test.m is not valid - malformed bytecode");
        XoScriptReleaseModule(module);
    }
}

} // namespace
