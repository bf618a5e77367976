// Linking and instances: the builtin module as stored, dependencies and imports with their
// refusals, shared and widget instances, properties, and the interface text.
#include "modules/vm/builtin_modules.h"
#include "modules/vm/program_exports.h"
#include "modules/vm/tests/module_vm_support.h"

#include "foundation/io/foreign_value.h"
#include "foundation/values/error.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"

#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using testing::HasSubstr;

// Checks the module linker by assembling small texts, loading the bytes, making the module usable
// and comparing what comes out, down to the wording of refusals. XoTestLink joins those steps for
// modules that must link, while the refusal cases take them one by one because there loading has
// to succeed and linking has to fail. Loaded modules are registered for the whole program and
// found by name, so a test that runs to its end releases what it loaded, and names such as
// link.user or link.widget can be used again. Instances are released before their modules.
TEST(ModuleLink, StoredBuiltinModule) {
    std::vector<uint8_t> stored(kXoScriptBuiltinModuleBytes,
                                kXoScriptBuiltinModuleBytes + kXoScriptBuiltinModuleSize);
    // "Tv", 2, 0, kind 0, the name, no dependencies, no values, 32 types, the first a foreign type
    // bound to shim 0.
    std::vector<uint8_t> start = {'T', 'v', 2, 0, 0, 11};
    // The 11 that ends the first part is the length of the name: two underscores, seven letters
    // and two more underscores.
    start.insert(start.end(), {'_', '_', 'b', 'u', 'i', 'l', 't', 'i', 'n', '_', '_', 0, 0, 32, 1, 1, '0'});
    // Stops the test here when the stored bytes are too few, since the next comparison would
    // otherwise step past their end.
    ASSERT_GE(stored.size(), start.size());
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + long(start.size())), start);
    // The stored bytes are the assembled text.
    std::ifstream in(TARVISH_MODULES_SOURCE "/builtin_module.tvasm");
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Ties the compiled-in array to the assembler source, so a change to one without the other
    // fails here.
    EXPECT_EQ(XoTestAssemble(text), stored);
    // Loaded and linked at start-up, with its shim table.
    XoScriptModule* builtin = nullptr;
    // Asked for in capitals although the stored name is in lower case, which shows that the lookup
    // ignores case.
    ASSERT_TRUE(XoScriptLookupModule(XoNAME("__BUILTIN__"), builtin));
    EXPECT_TRUE(XoScriptIsModuleUsable(builtin));
    EXPECT_EQ(builtin->shims, XoScriptBuiltinShimTable());
    EXPECT_EQ(builtin->types[3]->typeinfo, kXoNumberTypeInfo);
    EXPECT_EQ(builtin->types[12]->typeinfo, kXoDoubleTypeInfo);
}

// Calls shims directly through the table, with a place for the result and an array of argument
// addresses, so no module or instance is needed. The indexes are positions in the table and must
// follow when shims are inserted or moved.
TEST(ModuleLink, ShimsAndExports) {
    const XoScriptShim* shims = XoScriptBuiltinShimTable();
    // A type-info shim called without arguments stores its type info.
    XoTypeInfoRef type = nullptr;
    shims[4](&type, nullptr);
    EXPECT_EQ(type, kXoStringTypeInfo);
    // Shim 14 decrements the counter whose storage address it is given.
    uint32_t counter = 2;
    // Each entry of the argument array is the address of an argument's storage. This argument is
    // itself a pointer, so the shim gets the address of cell and reaches the counter in two steps.
    uint32_t* cell = &counter;
    void* arguments[] = {&cell};
    // Starts at 9 so that the 1 expected below can only have been written by the shim.
    uint8_t answer = 9;
    shims[14](&answer, arguments);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(counter, 1u);
    // A double-returning shim fills 8 bytes; a bool-returning one a single byte.
    double values[2] = {2.5, 4.0};
    void* pair[] = {&values[0], &values[1]};
    uint8_t result[8];
    // The 0xEE pattern makes bytes that the shim leaves alone visible.
    std::memset(result, 0xEE, sizeof result);
    shims[16](result, pair);
    double sum = 0;
    // Copied rather than read through a cast pointer, because a byte array need not be aligned for
    // a double.
    std::memcpy(&sum, result, sizeof sum);
    EXPECT_EQ(sum, 6.5);
    // The pattern has to be laid again because the double 6.5 covered all 8 bytes. The second byte
    // then shows that the bool shim did not write past the first.
    std::memset(result, 0xEE, sizeof result);
    shims[15](result, pair);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 0xEE);

    // The program's export table is sorted and answers its names exactly.
    size_t count = 0;
    const XoScriptProgramExport* exports = XoScriptProgramExports(count);
    // Starts at 1 so that each name is compared with the one before it. The strict comparison
    // refuses duplicates as well as wrong order.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::string(exports[i - 1].name), std::string(exports[i].name));
    EXPECT_EQ(XoScriptLookupProgramExport("XoNumberTypeInfo", 16),
              reinterpret_cast<void*>(&XoNumberTypeInfo));
    // The first 15 letters of a name that is in the table: a prefix must not match.
    EXPECT_EQ(XoScriptLookupProgramExport("XoNumberTypeInf", 15), nullptr);
    // A C library function is not reachable by name just because the program could call it; it
    // would need a row in the table.
    EXPECT_EQ(XoScriptLookupProgramExport("exit", 4), nullptr);
}

// Puts the header line before the body. The body's lines bring their own line ends.
std::string Named(const char* name, const std::string& body) {
    return std::string("module ") + name + "\n" + body;
}

// Loads each case's modules in order, tries to link the last and compares the error. The others
// are linked only as far as the last one needs them.
TEST(ModuleLink, Refusals) {
    struct Case {
        std::vector<std::string> modules; // loaded in order; the last is linked
        // Looked for as a part of the error, so a case can give just the telling piece.
        const char* message;
    };
    // Every text here must assemble and load, because the refusals belong to linking. For example,
    // link.a loads while link.b is still unknown, and the cycle is found only when link.b is made
    // usable, needs link.a and comes back to itself. In the case of XoNoSuchConstructor:x the
    // message names only the part before the colon.
    const Case cases[] = {
        {{Named("link.self", "dependency link.self 0\n")}, "cyclic module dependency"},
        {{Named("link.a", "dependency link.b 0\n"), Named("link.b", "dependency link.a 0\n")},
         "cyclic module dependency"},
        {{Named("link.lonely", "dependency link.nowhere 0\n")},
         "link.lonely not usable - dependent module not found link.nowhere"},
        {{Named("link.widget", "kind widget\n"), Named("link.user", "dependency link.widget 0\n")},
         "link.user not usable - depends on widget module link.widget"},
        {{Named("link.lib", "value 0 1\nexport Answer 0\ndefinition 0 Answer constant 0\n"),
          Named("link.user",
                "dependency link.lib 0\nimport 0 variable Answer\ndefinition 0 Answer external 0\n")},
         "link.user not usable - link.lib.Answer expected to be variable, but is constant"},
        {{Named("link.lib", "value 0 1\nexport Answer 0\ndefinition 0 Answer constant 0\n"),
          Named("link.user", "dependency link.lib 0\nimport 0 constant Question\n")},
         "link.user not usable - link.lib.Question not found"},
        {{Named("link.foreign", "type 0 foreign \"XoNoSuchTypeInfo\"\n")},
         "link.foreign not usable - unable to resolve foreign type 'XoNoSuchTypeInfo'"},
        {{Named("link.foreign", "type 0 foreign \"XoNoSuchConstructor:x\"\n")},
         "link.foreign not usable - unable to resolve foreign type constructor 'XoNoSuchConstructor'"},
        {{Named("link.variadic",
                "type 0 foreign \"XoAnyTypeInfo\"\ntype 1 handler (variadic 0) returns 0\n")},
         "Variadic parameter cannot be first, and must be last"},
    };
    for (const Case& test : cases) {
        // Names the case in a failure, which the loop would otherwise hide.
        SCOPED_TRACE(test.message);
        std::vector<XoScriptModule*> modules;
        for (const std::string& text : test.modules) {
            modules.push_back(XoTestLoad(XoTestAssemble(text)));
            ASSERT_NE(modules.back(), nullptr);
        }
        EXPECT_FALSE(XoScriptEnsureModuleUsable(modules.back()));
        // Taking the message also clears the error. The check further down that no error is
        // pending relies on this.
        EXPECT_THAT(XoTestTakeErrorMessage(), HasSubstr(test.message));
        for (XoScriptModule* module : modules) {
            // Only the last module must be unusable: a dependency such as link.lib may have been
            // linked successfully on the way.
            EXPECT_FALSE(XoScriptIsModuleUsable(module) && module == modules.back());
            XoScriptInstance* instance = nullptr;
            if (!XoScriptIsModuleUsable(module)) {
                // Creating an instance of an unusable module is refused quietly, with false and no
                // new error.
                EXPECT_FALSE(XoScriptCreateModuleInstance(module, instance));
                EXPECT_FALSE(XoErrorIsPending());
            }
        }
        // Done for every case, since later ones load other modules under the same names, such as
        // link.lib and link.foreign.
        for (XoScriptModule* module : modules)
            XoScriptReleaseModule(module);
    }
}

// Definitions 0 and 1 are the imported types, and the exports name definitions by number. The two
// numbers of a property are its getter and setter, each a definition number plus one, with 0 for
// none. So Total (3 3) reads and writes Count, definition 2; Fixed (4 0) reads through the handler
// Get, definition 3, and cannot be set; Label (7 7) uses the String variable Name, definition 6.
// Get fetches definition 2 into register 0 and returns it, so Fixed answers whatever Count holds.
const char kLibrary[] = "module link.counter\n"
                        "kind library\n"
                        "dependency __builtin__ 0\n"
                        "import 0 type Number\n"
                        "import 0 type String\n"
                        "definition 0 Number external 0\n"
                        "definition 1 String external 1\n"
                        "type 0 defined 0\n"
                        "type 1 defined 1\n"
                        "type 2 handler () returns 0\n"
                        "type 3 handler (in 0 pValue) returns 0\n"
                        "value 0 12\n"
                        "export Count 2\n"
                        "export Total 4\n"
                        "export Fixed 5\n"
                        "export Label 7\n"
                        "export Get 3\n"
                        "export Twelve 8\n"
                        "definition 2 Count variable 0\n"
                        "definition 3 Get handler 2\n"
                        "  fetch 0 2\n"
                        "  return 0\n"
                        "end handler\n"
                        "definition 4 Total property 3 3\n"
                        "definition 5 Fixed property 4 0\n"
                        "definition 6 Name variable 1\n"
                        "definition 7 Label property 7 7\n"
                        "definition 8 Twelve constant 0\n";

TEST(ModuleLink, InstancesAndProperties) {
    XoScriptModule* module = XoTestLink(kLibrary);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(XoScriptIsModuleALibrary(module));
    XoScriptInstance* first = nullptr;
    XoScriptInstance* second = nullptr;
    ASSERT_TRUE(XoScriptCreateModuleInstance(module, first));
    ASSERT_TRUE(XoScriptCreateModuleInstance(module, second));
    // A library has one shared instance, so both calls answer the same pointer, yet each gives a
    // reference that is released at the end.
    EXPECT_EQ(first, second);
    // A variable starts at its type's default; a property through a handler getter reads it.
    XoValueRef value = nullptr;
    ASSERT_TRUE(XoScriptGetInstanceProperty(first, XoNAME("total"), value));
    EXPECT_EQ(XoTestDescribe(value), "0");
    XoValueRelease(value);
    // Setting a property does not take the value over, so it serves three attempts and is released
    // once after the last.
    XoValueRef twelve = XoTestNumber(12);
    EXPECT_TRUE(XoScriptSetInstanceProperty(first, XoNAME("Total"), twelve));
    // Total stored the 12 straight into Count, and Fixed reads it back through Get, so both ways
    // reach the same variable.
    ASSERT_TRUE(XoScriptGetInstanceProperty(first, XoNAME("Fixed"), value));
    EXPECT_EQ(XoTestDescribe(value), "12");
    XoValueRelease(value);
    // The refusals of properties.
    EXPECT_FALSE(XoScriptSetInstanceProperty(first, XoNAME("Fixed"), twelve));
    EXPECT_EQ(XoTestTakeErrorMessage(), "Cannot set read-only property link.counter.Fixed");
    // A failed read gives no value to release.
    EXPECT_FALSE(XoScriptGetInstanceProperty(first, XoNAME("Missing"), value));
    EXPECT_EQ(XoTestTakeErrorMessage(), "No property Missing in module link.counter");
    // Label writes to a String variable, and the number 12 is refused rather than converted.
    EXPECT_FALSE(XoScriptSetInstanceProperty(first, XoNAME("Label"), twelve));
    EXPECT_THAT(XoTestTakeErrorMessage(),
                HasSubstr("Value is not of correct type for setting property - expected type"));
    XoValueRelease(twelve);
    // Lookups and the types of exports.
    XoTypeInfoRef getter = nullptr;
    XoTypeInfoRef setter = nullptr;
    ASSERT_TRUE(XoScriptGetModulePropertyTypes(module, XoNAME("Total"), getter, setter));
    // Equal because getter and setter of Total are the same variable.
    EXPECT_EQ(getter, setter);
    XoValueRef constant = nullptr;
    ASSERT_TRUE(XoScriptGetModuleConstantValue(module, XoNAME("twelve"), constant));
    EXPECT_EQ(XoTestDescribe(constant), "12");
    XoValueRelease(constant);
    XoProperListRef names = nullptr;
    ASSERT_TRUE(XoScriptListExportedDefinitions(module, kXoScriptDefinitionKindProperty, names));
    // Total, Fixed and Label; the variable, the handler and the constant are exports of other
    // kinds.
    EXPECT_EQ(XoProperListGetLength(names), 3u);
    XoValueRelease(names);
    XoScriptReleaseInstance(first);
    XoScriptReleaseInstance(second);
    XoScriptReleaseModule(module);
}

// The variable is of type any, which has no default to start from, unlike a Number variable, which
// starts at 0. The numbers 2 2 of Thing mean definition 1, vThing.
TEST(ModuleLink, PropertyUsedBeforeAssigned) {
    // A String variable without a default read as a property before it is set.
    std::string text = "module link.empty\n"
                       "dependency __builtin__ 0\n"
                       "import 0 type any\n"
                       "definition 0 any external 0\n"
                       "type 0 defined 0\n"
                       "export Thing 2\n"
                       "definition 1 vThing variable 0\n"
                       "definition 2 Thing property 2 2\n";
    XoScriptModule* module = XoTestLink(text);
    ASSERT_NE(module, nullptr);
    XoScriptInstance* instance = nullptr;
    ASSERT_TRUE(XoScriptCreateModuleInstance(module, instance));
    XoValueRef value = nullptr;
    // The read fails instead of handing out null, and the message names the exported property, not
    // the variable behind it.
    EXPECT_FALSE(XoScriptGetInstanceProperty(instance, XoNAME("Thing"), value));
    EXPECT_EQ(XoTestTakeErrorMessage(),
              "Properties must be set before begin used - property link.empty.Thing");
    XoScriptReleaseInstance(instance);
    XoScriptReleaseModule(module);
}

TEST(ModuleLink, WidgetInstancesAreDistinct) {
    // Begins with a std::string because two plain character arrays cannot be joined with a plus.
    // The prelude takes definitions 0 to 7, so the variable is number 8.
    std::string text = std::string("module link.widget\nkind widget\n") + kXoTestPrelude +
                       "definition 8 vCount variable 0\n";
    XoScriptModule* module = XoTestLink(text);
    ASSERT_NE(module, nullptr);
    XoScriptInstance* first = nullptr;
    XoScriptInstance* second = nullptr;
    ASSERT_TRUE(XoScriptCreateModuleInstance(module, first));
    ASSERT_TRUE(XoScriptCreateModuleInstance(module, second));
    EXPECT_NE(first, second);
    // Must hold before slots[0] is read. The one variable takes the one slot; the imported types
    // take none.
    ASSERT_EQ(first->slot_count, 1u);
    EXPECT_EQ(XoTestDescribe(first->slots[0]), "0");
    EXPECT_EQ(XoTestDescribe(second->slots[0]), "0");
    // Widget instances belong to whoever created them, so the module keeps none to share.
    EXPECT_EQ(module->shared_instance, nullptr);
    XoScriptReleaseInstance(first);
    XoScriptReleaseInstance(second);
    XoScriptReleaseModule(module);
}

// The middle module defines nothing of its own: it imports Throw and exports it as Raise. The user
// module must end up with the builtin definition itself, not with the link in between.
TEST(ModuleLink, ImportsFollowReexportsAndForeignHandlers) {
    // An import of kind handler is matched by an exported foreign handler; an export that is
    // itself an external is followed to what it names.
    XoScriptModule* middle = XoTestLink("module link.middle\n"
                                        "dependency __builtin__ 0\n"
                                        "import 0 foreign-handler Throw\n"
                                        "export Raise 0\n"
                                        "definition 0 Raise external 0\n");
    ASSERT_NE(middle, nullptr);
    // Needs link.middle to be loaded already, since dependencies are found by name among the
    // loaded modules.
    XoScriptModule* user = XoTestLink("module link.user\n"
                                      "dependency link.middle 0\n"
                                      "import 0 handler Raise\n"
                                      "definition 0 Raise external 0\n");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->imported_definitions[0].resolved_definition->kind,
              uint32_t(kXoScriptDefinitionKindForeignHandler));
    XoScriptModule* builtin = nullptr;
    ASSERT_TRUE(XoScriptLookupModule(XoNAME("__builtin__"), builtin));
    EXPECT_EQ(user->imported_definitions[0].resolved_module, builtin);
    // The dependency's shared instance is held by the importer.
    EXPECT_EQ(user->dependencies[0].instance, middle->shared_instance);
    // Goes first because it still holds the shared instance of the middle module.
    XoScriptReleaseModule(user);
    XoScriptReleaseModule(middle);
}

// Writes the interface to a memory stream and compares the whole text, so spacing and order count
// too.
TEST(ModuleLink, InterfaceText) {
    XoScriptModule* module = XoTestLink(kLibrary);
    ASSERT_NE(module, nullptr);
    XoStreamRef stream = nullptr;
    ASSERT_TRUE(XoMemoryOutputStreamCreate(stream));
    ASSERT_TRUE(XoScriptWriteModuleInterface(module, stream));
    void* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(XoMemoryOutputStreamFinish(stream, bytes, size));
    // Built with the size, so the bytes need no terminating zero.
    std::string text(static_cast<char*>(bytes), size);
    // Finishing the stream hands the buffer to the caller, who frees it apart from the stream.
    XoMemoryDeleteArray(bytes);
    XoValueRelease(stream);
    // Count, Get and Twelve are listed. The three properties do not appear, nor does Name, which
    // is not exported.
    EXPECT_EQ(text, "import module link.counter\n"
                    "  variable Count as Number\n"
                    "  handler Get() returns Number\n"
                    "  constant Twelve\n"
                    "end module\n");
    XoScriptReleaseModule(module);
}

} // namespace
