// The standard modules' registration records and their shims in the shared table.
#include "modules/standard/standard_module_bytes.h"
#include "modules/standard/standard_modules.h"

#include "modules/vm/module_link.h"

namespace {

// Publishes the standard modules to the VM from one fixed table and fills their part of the shared
// shim table. Each row gives a module's stored bytes, the address of its size, and callbacks that
// are null where a module has none. Registration walks the rows in order, builds one static record
// per row and hands the record's address to the VM, with the same shim table and count in every
// record.
struct StandardModule {
    const uint8_t* bytes;
    const uint32_t* size;
    bool (*initialize)();
    void (*finalize)();
};

// In the builtin list's registration order (the reverse of the order start-up reads them in);
// the canvas, engine, widget, browser, emscripten and Objective-C modules are not built.
const StandardModule kModules[] = {
    {kXoStandardUnittestImplBytes, &kXoStandardUnittestImplSize, nullptr, nullptr},
    {kXoStandardUnittestBytes, &kXoStandardUnittestSize, nullptr, nullptr},
    {kXoStandardTypeconvertBytes, &kXoStandardTypeconvertSize, nullptr, nullptr},
    {kXoStandardTypeBytes, &kXoStandardTypeSize, nullptr, nullptr},
    {kXoStandardSystemBytes, &kXoStandardSystemSize, nullptr, nullptr},
    {kXoStandardStringBytes, &kXoStandardStringSize, nullptr, nullptr},
    {kXoStandardStreamBytes, &kXoStandardStreamSize, nullptr, nullptr},
    {kXoStandardSortBytes, &kXoStandardSortSize, nullptr, nullptr},
    {kXoStandardMathfoundationBytes, &kXoStandardMathfoundationSize, nullptr, nullptr},
    {kXoStandardMathBytes, &kXoStandardMathSize, &XoStandardMathInitialize, &XoStandardMathFinalize},
    {kXoStandardLogicBytes, &kXoStandardLogicSize, nullptr, nullptr},
    {kXoStandardListBytes, &kXoStandardListSize, nullptr, nullptr},
    {kXoStandardJavaBytes, &kXoStandardJavaSize, &XoStandardJavaInitialize, &XoStandardJavaFinalize},
    {kXoStandardForeignBytes, &kXoStandardForeignSize, &XoStandardForeignInitialize,
     &XoStandardForeignFinalize},
    {kXoStandardFileBytes, &kXoStandardFileSize, nullptr, nullptr},
    {kXoStandardDateBytes, &kXoStandardDateSize, nullptr, nullptr},
    {kXoStandardCodeunitBytes, &kXoStandardCodeunitSize, nullptr, nullptr},
    {kXoStandardCharBytes, &kXoStandardCharSize, nullptr, nullptr},
    {kXoStandardByteBytes, &kXoStandardByteSize, nullptr, nullptr},
    {kXoStandardBitwiseBytes, &kXoStandardBitwiseSize, nullptr, nullptr},
    {kXoStandardBinaryBytes, &kXoStandardBinarySize, nullptr, nullptr},
    {kXoStandardAssertBytes, &kXoStandardAssertSize, nullptr, nullptr},
    {kXoStandardArrayBytes, &kXoStandardArraySize, nullptr, nullptr},
    {kXoStandardArithmeticBytes, &kXoStandardArithmeticSize, nullptr, nullptr},
};

constexpr size_t kModuleCount = sizeof kModules / sizeof kModules[0];
// Static storage, because the VM is given the address of each record. It also starts zeroed, so
// next is null before the first registration.
XoScriptBuiltinModuleInfo s_records[kModuleCount];

} // namespace

// No size is passed, so the table must reach the highest index any family writes; the system
// family alone writes up to 821.
void XoStandardShimsInstall(XoScriptShim* table) {
    XoStandardNumberShimsInstall(table);
    XoStandardListShimsInstall(table);
    XoStandardTextShimsInstall(table);
    XoStandardTypeShimsInstall(table);
    XoStandardSystemShimsInstall(table);
}

void XoStandardModulesRegister(const XoScriptShim* table, uint32_t count) {
    for (size_t i = 0; i < kModuleCount; ++i) {
        XoScriptBuiltinModuleInfo& record = s_records[i];
        // A record that already has a successor is skipped, so a repeated call does not overwrite
        // its fields while it is linked.
        if (record.next != nullptr) continue;
        // The size is read through its pointer only here, so the table above needs nothing but
        // addresses.
        record = {nullptr,
                  nullptr,
                  kModules[i].bytes,
                  *kModules[i].size,
                  kModules[i].initialize,
                  kModules[i].finalize,
                  table,
                  count};
        XoScriptRegisterBuiltinModule(&record);
    }
}
