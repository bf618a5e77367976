// Fuzz target of registry paths as scripts give them ("ROOT\key\...\value name"): the bytes are
// UTF-16LE units, the path up to the first NUL unit, then the value. Each path is queried,
// listed, set and deleted without a fault in stores of a temporary machine. A set that succeeds
// stores the value where the path names it: the query of the same path answers it, and the
// listing of the key above shows the key under its own name, so that no two different paths
// share a place (a string value reads back without its trailing NULs). The roots are emptied
// after each input.
#include "platform/tests/fuzz/platform_fuzz.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"

#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kTypeString = 1;

XoStringRef Units(const std::u16string& units) {
    XoStringRef text = nullptr;
    if (!XoStringCreateWithChars(units.data(), uint32_t(units.size()), text)) std::abort();
    return text;
}

// Whether the newline-separated list holds the name, caselessly.
bool ListHolds(XoStringRef list, const std::u16string& name) {
    XoAutoRef<XoString> wanted(Units(name));
    uint32_t length = XoStringGetLength(list);
    uint32_t start = 0;
    for (uint32_t i = 0; i <= length; i++) {
        if (i < length && XoStringGetCharAtIndex(list, i) != '\n') continue;
        XoAutoRef<XoString> line;
        if (XoStringCopySubstring(list, {start, i - start}, line.out()) &&
            XoStringIsEqualTo(line.get(), wanted.get(), kXoStringOptionsCaseless))
            return true;
        start = i + 1;
    }
    return false;
}

// Deletes every key below each root the fuzzer may have written.
void EmptyRoots() {
    for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT", "HKEY_USERS",
                             "HKEY_CURRENT_CONFIG"}) {
        XoAutoRef<XoString> root_text;
        XoAutoRef<XoString> list;
        XoAutoRef<XoString> error;
        if (!XoStringCreateWithCString(root, root_text.out()) ||
            !XoSystemListRegistry(root_text.get(), list.out(), error.out()) || list.get() == nullptr)
            continue;
        uint32_t length = XoStringGetLength(list.get());
        uint32_t start = 0;
        for (uint32_t i = 0; i <= length; i++) {
            if (i < length && XoStringGetCharAtIndex(list.get(), i) != '\n') continue;
            XoAutoRef<XoString> name;
            XoAutoRef<XoString> key;
            XoAutoRef<XoString> ignored;
            if (i > start && XoStringCopySubstring(list.get(), {start, i - start}, name.out()) &&
                XoStringFormat(key.out(), "%s\\%@", root, name.get()))
                XoSystemDeleteRegistry(key.get(), ignored.out());
            start = i + 1;
        }
    }
    XoErrorReset();
}

} // namespace

int XoRegistryPathFuzzInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); i++)
        units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    size_t nul = units.find(u'\0');
    std::u16string path_units = units.substr(0, nul);
    std::u16string value_units = nul == std::u16string::npos ? std::u16string(u"v") : units.substr(nul + 1);
    XoAutoRef<XoString> path(Units(path_units));
    XoAutoRef<XoString> value(Units(value_units));

    {
        XoAutoRef<XoValueHeader> read;
        XoAutoRef<XoString> type;
        XoAutoRef<XoString> error;
        XoSystemQueryRegistry(path.get(), read.out(), type.out(), error.out());
    }
    {
        XoAutoRef<XoString> list;
        XoAutoRef<XoString> error;
        XoSystemListRegistry(path.get(), list.out(), error.out());
    }
    XoAutoRef<XoString> set_error;
    bool set = XoSystemSetRegistry(path.get(), value.get(), kTypeString, set_error.out()) &&
               set_error.get() == nullptr && !value_units.empty();
    if (set) {
        // A string value reads back without its trailing NULs.
        std::u16string expected_units = value_units;
        while (!expected_units.empty() && expected_units.back() == u'\0')
            expected_units.pop_back();
        XoAutoRef<XoString> expected(Units(expected_units));
        XoAutoRef<XoValueHeader> read;
        XoAutoRef<XoString> type;
        XoAutoRef<XoString> error;
        if (!XoSystemQueryRegistry(path.get(), read.out(), type.out(), error.out()) ||
            error.get() != nullptr || read.get() == nullptr ||
            XoValueGetTypeCode(read.get()) != kXoValueTypeCodeString ||
            !XoStringIsEqualTo(reinterpret_cast<XoStringRef>(read.get()), expected.get(),
                               kXoStringOptionsExact))
            std::abort();
        // The key that holds the value is listed under its own name in the key above it.
        size_t key_end = path_units.rfind(u'\\');
        size_t key_start = key_end == 0 ? std::u16string::npos : path_units.rfind(u'\\', key_end - 1);
        // (A name with a line end in it spans lines of the listing.)
        std::u16string key_name = key_start == std::u16string::npos || key_start + 1 >= key_end
                                      ? std::u16string()
                                      : path_units.substr(key_start + 1, key_end - key_start - 1);
        if (!key_name.empty() && key_name.find_first_of(u"\r\n") == std::u16string::npos) {
            XoAutoRef<XoString> above(Units(path_units.substr(0, key_start)));
            XoAutoRef<XoString> list;
            XoAutoRef<XoString> list_error;
            if (!XoSystemListRegistry(above.get(), list.out(), list_error.out()) || list.get() == nullptr ||
                !ListHolds(list.get(), key_name))
                std::abort();
        }
    }
    {
        XoAutoRef<XoString> error;
        XoSystemDeleteRegistry(path.get(), error.out());
    }
    EmptyRoots();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/io/system_process.h"
#include "platform/win32api/registry_store.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize() && XoSInitialize();
    return started ? XoRegistryPathFuzzInput(data, size) : 0;
}
#endif
