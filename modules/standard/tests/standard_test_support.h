// Running cases of the standard modules' handlers through the VM: each table becomes one
// assembled module whose handler CaseN assigns the case's constants, invokes the standard
// handler and answers the list [result, out and inout arguments after the call].
#pragma once

#include "modules/vm/module_link.h"
#include "modules/vm/tests/module_vm_support.h"

#include "foundation/io/foreign_value.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"

#include <map>
#include <string>
#include <vector>

// Turns a table of cases into the text of one VM module, runs it and compares described results
// with expected strings. XoStandardRunCases drives it: XoStandardCasesModule asks
// XoStandardHandlerType for each handler's signature and writes a matching caller, and
// XoStandardDescribe renders what the caller returns. A case's position in the table ties it all
// together, since row 3 becomes handler Case3 and is checked against row 3's expectation.
struct XoStandardCase {
    const char* handler;
    std::vector<std::string> arguments; // module constants; "_" for an out parameter
    std::string expected;               // the description of the list, or "error: MESSAGE"
};

// The value with foreign data turned into the value it bridges to, described.
inline std::string XoStandardDescribe(XoValueRef value);

// Calls XoStandardDescribe and is called by it, hence the declaration ahead of both. Foreign
// values are converted here and the converted value goes round again; other values, null included,
// pass straight through.
inline std::string XoStandardDescribeElement(XoValueRef value) {
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeForeignValue) {
        XoResolvedTypeInfo resolved;
        if (!XoTypeInfoResolve(XoValueGetTypeInfo(value), resolved)) return "<unresolved>";
        const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
        XoValueRef plain = nullptr;
        // The null test must come first, as the function pointer is called right after it. A type
        // without a conversion and a conversion that fails both read "<foreign>".
        if (descriptor->import_value == nullptr ||
            !descriptor->import_value(descriptor,
                                      XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)),
                                      false, plain))
            return "<foreign>";
        std::string text = XoStandardDescribe(plain);
        // The converted value is released here once its text has been built; the value passed in
        // stays untouched.
        XoValueRelease(plain);
        return text;
    }
    return XoStandardDescribe(value);
}

// Data, lists and foreign values are handled here, and the rest is left to XoTestDescribe. Lists
// need their own branch so that foreign elements inside them, at whatever depth, are converted as
// well.
inline std::string XoStandardDescribe(XoValueRef value) {
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeData) {
        std::string text = "data:";
        XoDataRef data = static_cast<XoDataRef>(value);
        static const char kHex[] = "0123456789ABCDEF";
        // Two digits are appended per byte, high half first: the bytes 61 00 62 give
        // "data:610062", the same form the case tables use to write data constants.
        for (uint32_t i = 0; i < XoDataGetLength(data); ++i)
            text += {kHex[XoDataGetBytePtr(data)[i] >> 4], kHex[XoDataGetBytePtr(data)[i] & 15]};
        return text;
    }
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeProperList) {
        XoProperListRef list = static_cast<XoProperListRef>(value);
        std::string text = "[";
        for (uint32_t i = 0; i < XoProperListGetLength(list); ++i)
            text += (i > 0 ? ", " : "") + XoStandardDescribeElement(XoProperListFetchElementAtIndex(list, i));
        return text + "]";
    }
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeForeignValue)
        return XoStandardDescribeElement(value);
    return XoTestDescribe(value);
}

// The handler type of an exported handler or foreign handler.
inline XoTypeInfoRef XoStandardHandlerType(XoScriptModule* module, const char* name) {
    XoScriptDefinition* definition = nullptr;
    // This function returns a value, so the ASSERT macros can't be used in it. A missing handler
    // is recorded as a failure and null is returned, which the caller has to test.
    EXPECT_TRUE(XoScriptLookupExportedDefinition(module, XoNAME(name), 0, definition)) << name;
    if (definition == nullptr) return nullptr;
    // Handlers and foreign handlers both begin with their kind and type index.
    uint32_t type = reinterpret_cast<const XoScriptForeignHandlerDefinition*>(definition)->type;
    return module->types[type]->typeinfo;
}

// The module text of the cases against the standard module.
inline std::string XoStandardCasesModule(const char* module_name, const std::vector<XoStandardCase>& cases) {
    XoScriptModule* standard = nullptr;
    EXPECT_TRUE(XoScriptLookupModule(XoNAME(module_name), standard)) << module_name;
    if (standard == nullptr) return {};
    std::map<std::string, uint32_t> imports;
    // The fixed head takes imports and definitions 0 and 1, which is why numbering below starts at
    // 2. Type 1 is an optional any, type 2 the parameterless signature shared by the generated
    // handlers, and type 4 an optional Pointer.
    std::string head = "module test.cases\ndependency __builtin__ 0\ndependency " + std::string(module_name) +
                       " 0\nimport 0 type any\nimport 0 type Pointer\ndefinition 0 any external 0\n"
                       "definition 1 Pointer external 1\ntype 0 defined 0\ntype 1 optional 0\n"
                       "type 2 handler () returns 1\ntype 3 defined 1\ntype 4 optional 3\n";
    std::string imports_text;
    std::string definitions;
    std::string values;
    uint32_t next_definition = 2;
    uint32_t next_value = 0;
    for (const XoStandardCase& item : cases) {
        // Several cases may use the same handler, which is imported just once.
        if (imports.count(item.handler) != 0) continue;
        imports[item.handler] = next_definition;
        imports_text += "import 1 handler " + std::string(item.handler) + "\n";
        // One number serves as both definition and import index. That holds only because each
        // import adds exactly one definition, in the same order, and because this loop finishes
        // before the generated handlers take numbers of their own.
        definitions += "definition " + std::to_string(next_definition) + " " + item.handler + " external " +
                       std::to_string(next_definition) + "\n";
        ++next_definition;
    }
    std::string handlers;
    std::string exports;
    for (size_t c = 0; c < cases.size(); ++c) {
        const XoStandardCase& item = cases[c];
        XoTypeInfoRef type = XoStandardHandlerType(standard, item.handler);
        // Skipping leaves a gap in the CaseN names but doesn't shift the later ones, as they are
        // numbered by table position.
        if (type == nullptr) continue;
        uint32_t count = XoHandlerTypeInfoGetParameterCount(type);
        EXPECT_EQ(count, item.arguments.size()) << item.handler;
        // Registers: the arguments, the result, the answer.
        // A parameter of a foreign type that bridges to no value (the repeat iterators) gets a
        // register of its own type; the others hold any value.
        std::string locals;
        // With two parameters, r0 and r1 hold the arguments, r2 the result and r3 the list that is
        // returned.
        for (uint32_t i = 0; i < count + 2; ++i) {
            const char* local_type = "1";
            if (i < count) {
                XoResolvedTypeInfo resolved;
                XoTypeInfoRef parameter = XoHandlerTypeInfoGetParameterType(type, i);
                if (XoTypeInfoResolve(parameter, resolved) &&
                    XoTypeInfoGetKind(resolved.type) == kXoTypeInfoKindForeign &&
                    XoForeignTypeInfoGetDescriptor(resolved.type)->import_value == nullptr)
                    local_type = "4";
            }
            locals += (i > 0 ? ", " : "") + std::string(local_type) + " t" + std::to_string(i);
        }
        std::string code;
        std::string answer = " r" + std::to_string(count);
        for (uint32_t i = 0; i < count && i < item.arguments.size(); ++i) {
            XoHandlerTypeFieldMode mode = XoHandlerTypeInfoGetParameterMode(type, i);
            // An out parameter gets no constant, so its "_" never reaches the module text. An
            // inout parameter passes both tests: it is given a constant and is also listed in the
            // answer.
            if (mode != kXoHandlerTypeFieldModeOut) {
                values += "value " + std::to_string(next_value) + " " + item.arguments[i] + "\n";
                // Constants are numbered across the whole module, not per case. The counter moves
                // on here, after the value line above has used the same number.
                code += "  assign-constant r" + std::to_string(i) + " " + std::to_string(next_value++) + "\n";
            }
            if (mode != kXoHandlerTypeFieldModeIn) answer += " r" + std::to_string(i);
        }
        code += "  reset r" + std::to_string(count) + "\n  invoke " + std::to_string(imports[item.handler]);
        // Invoke takes the result register first and then the arguments, so two parameters give
        // "r2 r0 r1".
        for (uint32_t i = 0; i <= count; ++i)
            code += " r" + std::to_string(i == 0 ? count : i - 1);
        // For a handler with one in and one out parameter the body ends "assign-list r3 r2 r1" and
        // "return r3", which is described as [result, out value].
        code += "\n  assign-list r" + std::to_string(count + 1) + answer + "\n  return r" +
                std::to_string(count + 1) + "\n";
        uint32_t index = next_definition++;
        handlers += "definition " + std::to_string(index) + " Case" + std::to_string(c) +
                    " handler 2 locals (" + locals + ")\n" + code + "end handler\n";
        exports += "export Case" + std::to_string(c) + " " + std::to_string(index) + "\n";
    }
    // The imports must follow the head, whose own two imports hold indices 0 and 1.
    return head + values + imports_text + exports + definitions + handlers;
}

// Runs every case and compares its outcome.
inline void XoStandardRunCases(const char* module_name, const std::vector<XoStandardCase>& cases) {
    // The cases share one instance and run in table order, so a case may depend on what earlier
    // rows did, as the file tests do.
    XoTestInstance instance(XoStandardCasesModule(module_name, cases));
    ASSERT_TRUE(instance) << XoTestTakeErrorMessage();
    for (size_t c = 0; c < cases.size(); ++c) {
        std::string name = "Case" + std::to_string(c);
        XoValueRef result = instance.call(name.c_str());
        // A null result means the handler raised an error. Its message is taken here, so it can't
        // be mistaken for the outcome of a later case.
        std::string outcome =
            result == nullptr ? "error: " + XoTestTakeErrorMessage() : XoStandardDescribe(result);
        XoValueRelease(result);
        std::string arguments;
        for (const std::string& argument : cases[c].arguments)
            arguments += (arguments.empty() ? "" : ", ") + argument;
        EXPECT_EQ(outcome, cases[c].expected) << cases[c].handler << "(" << arguments << ")";
    }
}
