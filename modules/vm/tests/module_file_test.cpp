// Module files: their bytes, the reader's refusals, streams of several modules, the loaded list,
// and the assembler's round trips through the file form.
#include "modules/vm/module_link.h"
#include "modules/vm/tests/module_test_support.h"

#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/name.h"

#include <gtest/gtest.h>

// Defined in module_file_fuzz.cpp and repeated here, as no header declares it. It has to stay
// outside the unnamed namespace and keep the same parameter types, or the call would not link to
// that definition.
int XoModuleFileFuzzInput(const uint8_t* data, size_t size);

namespace {

// The builtin modules (read at start-up) stay loaded while the VM runs.
size_t BuiltinCount() {
    // Tests compare the loaded count with this number instead of a fixed one, so adding a builtin
    // module does not break them. The lambda captures nothing, which lets it serve as a plain
    // function pointer; the counter travels through the context pointer instead.
    size_t count = 0;
    XoScriptForEachBuiltinModule(
        [](void* context, XoScriptModule*) {
            ++*static_cast<size_t*>(context);
            return true;
        },
        &count);
    return count;
}

// Takes ints so that characters and numbers can stand side by side. Each one is cut to its low
// eight bits, so an entry above 255 would silently change: 256 would become 0.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(uint8_t(value));
    return bytes;
}

// The record of a module named "a.b" with nothing in it.
const std::vector<uint8_t> kEmptyModule =
    Bytes({'T', 'v', 2, 0, 0, 3, 'a', '.', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

// Checks the bytes in both directions, then the life of a loaded module. Loading gives one
// reference. The lookup finds the module under another case and adds no reference, as the single
// release afterwards is enough to unload it and make the next lookup fail.
TEST(ModuleFile, EmptyModuleIsItsBytes) {
    EXPECT_EQ(XoTestAssemble("module a.b\n"), kEmptyModule);
    XoScriptModule* module = XoTestLoad(kEmptyModule);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(XoTestUtf8(XoNameGetString(module->name)), "a.b");
    EXPECT_EQ(module->references, 1u);
    EXPECT_EQ(module->object_kind, uint32_t(kXoScriptObjectKindModule));
    XoScriptModule* found = nullptr;
    EXPECT_TRUE(XoScriptLookupModule(XoNAME("A.B"), found));
    EXPECT_EQ(found, module);
    XoScriptReleaseModule(module);
    EXPECT_FALSE(XoScriptLookupModule(XoNAME("a.b"), found));
}

// Each case must fail with its exact message and leave the loaded list as it was, so a record
// refused halfway is not left linked in.
TEST(ModuleFile, ReaderRefusals) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Loses only its last three bytes, so the header is whole and the failure is reported as an
    // error in reading the module, unlike the two-byte input at the end of the test.
    std::vector<uint8_t> truncated(kEmptyModule.begin(), kEmptyModule.end() - 3);
    std::vector<uint8_t> kind_eleven = Bytes({'T', 'v', 2, 0, 0, 1, 'x', 0, 0, 0, 0, 0, 1, 11, 0, 0, 0, 0});
    std::vector<uint8_t> kind_zero = Bytes({'T', 'v', 2, 0, 0, 1, 'x', 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    std::vector<uint8_t> type_kind_six = Bytes({'T', 'v', 2, 0, 0, 1, 'x', 0, 0, 1, 6, 0, 0, 0, 0, 0, 0, 0});
    const Case cases[] = {
        {Bytes({'T', 'v', 2, 1}), "module format not supported"},
        {Bytes({'T', 'v', 3, 0}), "module format not supported"},
        {Bytes({'T', 'x', 2, 0}), "not a module"},
        {Bytes({'X', 'v', 2, 0}), "not a module"},
        {truncated, "error reading module"},
        {kind_eleven, "error reading module"},
        {kind_zero, "error reading module"},
        {type_kind_six, "error reading module"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        EXPECT_EQ(XoTestLoad(test.bytes), nullptr);
        EXPECT_EQ(XoTestTakeErrorMessage(), test.message);
        EXPECT_EQ(XoTestLoadedCount(), BuiltinCount());
    }
    // A header cut short fails with the stream's error.
    EXPECT_EQ(XoTestLoad(Bytes({'T', 'v'})), nullptr);
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
}

// Records stand back to back with nothing between them, so joining the bytes of three assembled
// modules is already a valid stream.
TEST(ModuleFile, StreamOfModules) {
    std::vector<uint8_t> stream;
    for (const char* name : {"m.one", "m.two", "m.three"}) {
        std::vector<uint8_t> bytes = XoTestAssemble(std::string("module ") + name + "\n");
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoDataCreateWithBytes(stream.data(), uint32_t(stream.size()), data));
    XoScriptModule** modules = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(XoScriptCreateModulesFromData(data, modules, count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(XoTestUtf8(XoNameGetString(modules[2]->name)), "m.three");
    // The array holds the only reference: releasing it unloads them.
    EXPECT_EQ(modules[0]->references, 1u);
    EXPECT_EQ(XoTestLoadedCount(), BuiltinCount() + 3);
    // Has to happen before the same stream is read again below: while these modules are loaded,
    // their names would be refused as already loaded.
    XoScriptReleaseModuleArray(modules, count);
    XoValueRelease(data);
    EXPECT_EQ(XoTestLoadedCount(), BuiltinCount());

    // A trailing byte makes the next read fail; the modules read before stay in the array.
    stream.push_back('T');
    ASSERT_TRUE(XoDataCreateWithBytes(stream.data(), uint32_t(stream.size()), data));
    // A failed call still fills the array and the count, so the caller must release them after an
    // error too; otherwise the three modules would stay loaded.
    EXPECT_FALSE(XoScriptCreateModulesFromData(data, modules, count));
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
    EXPECT_EQ(count, 3u);
    XoScriptReleaseModuleArray(modules, count);
    EXPECT_EQ(XoTestLoadedCount(), BuiltinCount());
    XoValueRelease(data);
}

// The names differ only in case, so the second load is refused. The first module stays at the head
// of the list, ahead of the builtin modules loaded at start-up, which also shows that new modules
// are added at the front.
TEST(ModuleFile, NameLoadedTwiceIgnoringCase) {
    XoScriptModule* first = XoTestLoad(XoTestAssemble("module com.Example.Thing\n"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(XoTestLoad(XoTestAssemble("module COM.example.thing\n")), nullptr);
    EXPECT_EQ(XoTestTakeErrorMessage(), "module already loaded");
    EXPECT_EQ(XoScriptFirstLoadedModule(), first);
    EXPECT_EQ(XoTestLoadedCount(), BuiltinCount() + 1);
    XoScriptReleaseModule(first);
}

TEST(ModuleFile, EmptyDefinitionNames) {
    XoScriptModule* module = XoTestLoad(XoTestAssemble("module m.n\n"
                                                       "value 0 1\n"
                                                       "definition 0 - constant 0\n"
                                                       "definition 1 - constant 0\n"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->definition_count, 2u);
    // When no definition has a name, the name table is left out altogether instead of holding two
    // empty strings.
    EXPECT_EQ(module->definition_name_count, 0u);
    XoScriptReleaseModule(module);
}

// Every item of the text form, in the form the disassembler writes it.
const char kEveryItem[] = "module com.example.every\n"
                          "kind library\n"
                          "dependency __builtin__ 0\n"
                          "dependency com.example.other 7\n"
                          "value 0 null\n"
                          "value 1 true\n"
                          "value 2 false\n"
                          "value 3 -42\n"
                          "value 4 2.5\n"
                          "value 5 \"a \\\"quoted\\\" line\\n\"\n"
                          "value 6 name:\"Key\"\n"
                          "value 7 data:00FF10\n"
                          "value 8 [1, \"two\", [3]]\n"
                          "value 9 {\"a\": 1, \"b\": [true]}\n"
                          "type 0 foreign \"3\"\n"
                          "type 1 defined 0\n"
                          "type 2 optional 1\n"
                          "type 3 handler (in 1 pValue, out 1 rValue, inout 2 xCount) returns 1\n"
                          "type 4 foreign-handler (in 1, variadic 1) returns 1\n"
                          "type 5 record (x 1, y 1)\n"
                          "import 1 handler Helper\n"
                          "import 1 foreign-handler Native\n"
                          "export Number 0\n"
                          "export Run 5\n"
                          "definition 0 Number type 0\n"
                          "definition 1 Helper external 0\n"
                          "definition 2 Answer constant 3\n"
                          "definition 3 Count variable 1\n"
                          "definition 4 Print foreign-handler 4 \"c:libc.so.6>printf\"\n"
                          "definition 5 Run handler 3 locals (1 tIndex, 2 tName) unsafe\n"
                          "  reset 4 5\n"
                          "L3:\n"
                          "  assign-constant 4 3\n"
                          "  jump-if-false 4 L15\n"
                          "  jump-if-true 4 L3\n"
                          "  assign 5 4\n"
                          "L15:\n"
                          "  invoke 1 6 0 1 2\n"
                          "  invoke-indirect 6 7 0\n"
                          "  fetch 6 3\n"
                          "  store 6 3\n"
                          "  assign-list 7 4 5\n"
                          "  assign-array 7 8 4\n"
                          "  jump L41\n"
                          "L41:\n"
                          "  return 7\n"
                          "end handler\n"
                          "definition 6 Total property 4 6\n"
                          "definition 7 Changed event 3\n"
                          "definition 8 Both group (5, 1)\n"
                          "definition 9 Syntax syntax 2 (5: 1 2, 1:)\n"
                          "definition 10 - handler 3\n"
                          "  return\n"
                          "end handler\n"
                          "source-file every.mod\n"
                          "position 0 0 3\n"
                          "position 12 0 5\n";

// Comparing the text exactly works because kEveryItem is already in the disassembler's form, down
// to its labels, which are bytecode offsets. Opcodes and operands take one byte each here: "reset
// 4 5" fills bytes 0 to 2, so the next instruction is L3; the four after it take 3 bytes each, and
// 3 + 12 gives L15. Changing an instruction in Run therefore means renaming the labels behind it.
TEST(ModuleFile, AssembleWriteReadDisassemble) {
    std::vector<uint8_t> bytes = XoTestAssemble(kEveryItem);
    std::string text;
    std::string error;
    ASSERT_TRUE(XoModuleDisassemble(bytes, text, error)) << error;
    EXPECT_EQ(text, kEveryItem);
    EXPECT_EQ(XoTestAssemble(text), bytes);

    // The record read back holds what the text says.
    XoScriptModule* module = XoTestLoad(bytes);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->module_kind, uint32_t(kXoScriptModuleKindLibrary));
    EXPECT_EQ(module->dependencies[1].version, 7u);
    EXPECT_EQ(module->value_count, 10u);
    EXPECT_EQ(module->type_count, 6u);
    EXPECT_EQ(module->imported_definitions[1].kind, uint32_t(kXoScriptDefinitionKindForeignHandler));
    // The cast is valid because definition 5 is a handler. It is the first one with code, so it
    // starts at 0; attribute 1 is the "unsafe" at the end of its line.
    auto* run = reinterpret_cast<XoScriptHandlerDefinition*>(module->definitions[5]);
    EXPECT_EQ(run->start_address, 0u);
    EXPECT_EQ(run->attributes, 1u);
    EXPECT_EQ(run->local_type_count, 2u);
    auto* last = reinterpret_cast<XoScriptHandlerDefinition*>(module->definitions[10]);
    // Handler code lies end to end in definition order. Definitions 6 to 9 have none, so the
    // unnamed handler starts where Run finishes and itself ends at the end of the bytecode.
    EXPECT_EQ(last->start_address, run->finish_address);
    EXPECT_EQ(last->finish_address, module->bytecode_size);
    EXPECT_EQ(module->position_count, 2u);
    EXPECT_EQ(module->positions[1].line, 5u);
    XoScriptReleaseModule(module);
}

// A blank line separates the modules in the text. The first has no kind line because the default
// kind is not written. Modules read for disassembly must not stay loaded, which the count checks.
TEST(ModuleFile, StreamsDisassembleModuleByModule) {
    std::vector<uint8_t> bytes = XoTestAssemble("module s.one\n");
    std::vector<uint8_t> second = XoTestAssemble("module s.two\nkind widget\n");
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::string text;
    std::string error;
    ASSERT_TRUE(XoModuleDisassemble(bytes, text, error)) << error;
    EXPECT_EQ(text, "module s.one\n\nmodule s.two\nkind widget\n");
    EXPECT_EQ(XoTestLoadedCount(), BuiltinCount());
}

TEST(ModuleFile, AssemblerErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"module m\ntype 1 foreign \"0\"\n", "line 2: type 1 out of order"},
        {"module m\nbogus\n", "line 2: unknown item \"bogus\""},
        {"kind library\n", "line 1: the module has no name"},
        {"module m\ntype 0 handler () returns 0\ndefinition 0 H handler 0\n  jump Nowhere\nend handler\n",
         "line 4: unknown label \"Nowhere\""},
        {"module m\ntype 0 handler () returns 0\ndefinition 0 H handler 0\n  return\n",
         "line 4: handler without \"end handler\""},
        {"module m\nvalue 0 [1, 2\n", "line 2: malformed list"},
    };
    for (const Case& test : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(XoModuleAssemble(test.text, bytes, error)) << test.text;
        EXPECT_EQ(error, test.error);
    }
    // The assembler reports through its string alone; a pending error left behind would leak into
    // later tests.
    EXPECT_FALSE(XoErrorIsPending());
}

// Hostile files: counts beyond the input, values nested past the pickle limit and long runs of
// definitions are refused, each after reading no more than the input holds.
TEST(ModuleFile, HostileFilesAreRefused) {
    std::vector<uint8_t> huge_count =
        Bytes({'T', 'v', 2, 0, 0, 1, 'x', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1});
    std::vector<uint8_t> deep = Bytes({'T', 'v', 2, 0, 0, 1, 'x', 0, 1});
    // Each turn opens a list inside the previous one, so 200 levels cost only 400 bytes. The
    // closing byte after the loop is the innermost element.
    for (int i = 0; i < 200; ++i) {
        deep.push_back(16); // a proper list of one element
        deep.push_back(1);
    }
    deep.push_back(0);
    std::vector<uint8_t> many = Bytes({'T', 'v', 2, 0, 0, 1, 'x', 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x3F});
    // Adds 100000 entries of two bytes, and the input stops there, with nothing of what has to
    // follow the definitions.
    for (int i = 0; i < 100000; ++i) {
        many.push_back(3);
        many.push_back(0);
    }
    // Goes through pointers because a braced list of vectors would copy them, the last one being
    // over 200000 bytes long.
    for (const std::vector<uint8_t>* bytes : {&huge_count, &deep, &many}) {
        EXPECT_EQ(XoTestLoad(*bytes), nullptr);
        EXPECT_TRUE(XoErrorIsPending());
        XoErrorReset();
        EXPECT_EQ(XoTestLoadedCount(), BuiltinCount());
    }
}

// Runs the stored seeds through the same function the fuzzer calls. That function aborts on a
// broken rule instead of failing an expectation, so a bad seed ends the whole test program. It
// compares the loaded list with its state on entry, so modules that are already loaded do no harm.
TEST(ModuleFile, FuzzSeeds) {
    XoRunSeedCorpus(TARVISH_MODULE_CORPUS, XoModuleFileFuzzInput);
}

} // namespace
