// Registry access by scripts: registry paths split into a root, a key and a value name, values
// made from the stored type and bytes, over the registry store of platform/win32api.
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/registry_store.h"
#include "platform/windows/windows_system_internal.h"
#include "script/interpreter/exec_context.h"

#include <string>
#include <vector>

namespace {

enum : uint32_t {
    kTypeNone = 0,
    kTypeString = 1,
    kTypeExpandString = 2,
    kTypeBinary = 3,
    kTypeLink = 6,
    kTypeMultiString = 7,
};

struct RootRow {
    const char* name;
    uint32_t root;
};
// The 32- and 64-bit views of the machine root are one view on this host.
constexpr RootRow kRoots[] = {
    {"HKEY_CLASSES_ROOT", kXoRegistryClassesRoot},
    {"HKEY_CURRENT_USER", kXoRegistryCurrentUser},
    {"HKEY_LOCAL_MACHINE", kXoRegistryLocalMachine},
    {"HKEY_LOCAL_MACHINE_32", kXoRegistryLocalMachine},
    {"HKEY_LOCAL_MACHINE_64", kXoRegistryLocalMachine},
    {"HKEY_USERS", kXoRegistryUsers},
    {"HKEY_PERFORMANCE_DATA", kXoRegistryPerformanceData},
    {"HKEY_CURRENT_CONFIG", kXoRegistryCurrentConfig},
    {"HKEY_DYN_DATA", kXoRegistryDynData},
};

struct TypeRow {
    const char* name;
    uint32_t code;
};
constexpr TypeRow kTypes[] = {
    {"binary", 3},
    {"dword", 4},
    {"dwordlittleendian", 4},
    {"dwordbigendian", 5},
    {"expandsz", 2},
    {"link", 6},
    {"multisz", 7},
    {"none", 0},
    {"resourcelist", 8},
    {"string", 1},
    {"sz", 1},
    {"qword", 11},
    {"qwordlittleendian", 11},
};

bool Error(XoStringRef& r_error, const char* text) {
    return XoStringCreateWithCString(text, r_error);
}

std::u16string UnitsOf(XoStringRef string) {
    std::u16string units(XoStringGetLength(string), u'\0');
    XoStringGetChars(string, {0, uint32_t(units.size())}, units.data());
    return units;
}

// The UTF-8 text of a name; false for a name the store cannot keep as it is (a NUL, or a
// surrogate without its pair), which would otherwise land under another name.
bool Utf8Of(const std::u16string& units, std::string& r_text) {
    for (size_t i = 0; i < units.size(); i++) {
        char16_t unit = units[i];
        if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
            i++;
        }
    }
    XoAutoRef<XoString> string;
    char* text = nullptr;
    if (!XoStringCreateWithChars(units.data(), uint32_t(units.size()), string.out()) ||
        !XoStringConvertToUTF8String(string.get(), text))
        return false;
    r_text = text;
    XoMemoryDeleteArray(text);
    return true;
}

bool FindRoot(const std::u16string& name, uint32_t& r_root) {
    for (const RootRow& row : kRoots) {
        std::u16string candidate(row.name, row.name + std::char_traits<char>::length(row.name));
        if (candidate.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; i++) {
            char16_t c = name[i] >= u'a' && name[i] <= u'z' ? char16_t(name[i] - 32) : name[i];
            same = c == candidate[i];
        }
        if (same) {
            r_root = row.root;
            return true;
        }
    }
    return false;
}

bool KeyPathOf(const std::u16string& key, XoWin32RegistryPath& r_path) {
    r_path.clear();
    if (key.empty()) return true;
    size_t start = 0;
    for (;;) {
        size_t end = key.find(u'\\', start);
        std::string name;
        if (!Utf8Of(key.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start),
                    name))
            return false;
        r_path.push_back(std::move(name));
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

// Root, subkey and value name of a value path; false when it holds no backslash.
struct ValuePath {
    std::u16string root;
    std::u16string subkey;
    std::u16string name;
    bool has_subkey;
};
bool SplitValuePath(XoStringRef path, ValuePath& r_path) {
    std::u16string text = UnitsOf(path);
    size_t first = text.find(u'\\');
    if (first == std::u16string::npos) return false;
    size_t last = text.rfind(u'\\');
    r_path.root = text.substr(0, first);
    r_path.name = text.substr(last + 1);
    r_path.has_subkey = last > first;
    r_path.subkey = r_path.has_subkey ? text.substr(first + 1, last - first - 1) : std::u16string();
    return true;
}

// Root and key of a key path (the key is empty without a backslash).
void SplitKeyPath(XoStringRef path, std::u16string& r_root, std::u16string& r_key) {
    std::u16string text = UnitsOf(path);
    size_t first = text.find(u'\\');
    r_root = text.substr(0, first);
    r_key = first == std::u16string::npos ? std::u16string() : text.substr(first + 1);
}

// UTF-16 units of stored bytes (little-endian), trailing NULs handled by type.
bool StringOfBytes(const std::vector<uint8_t>& bytes, uint32_t type, XoStringRef& r_string) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); i++)
        units[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (type != kTypeLink) {
        size_t kept = units.size();
        while (kept > 0 && units[kept - 1] == 0)
            kept--;
        // A multi-string keeps one final NUL after its last string.
        if (type == kTypeMultiString && kept < units.size()) kept++;
        units.resize(kept);
    }
    return XoStringCreateWithChars(units.data(), uint32_t(units.size()), r_string);
}

std::vector<uint8_t> BytesOfString(XoStringRef string) {
    std::u16string units = UnitsOf(string);
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() * 2 + 2);
    for (char16_t unit : units) {
        bytes.push_back(uint8_t(unit));
        bytes.push_back(uint8_t(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

} // namespace

uint32_t XoRegistryTypeFromName(XoStringRef name) {
    if (name == nullptr) return kTypeString;
    for (const TypeRow& row : kTypes)
        if (XoStringIsEqualToCString(name, row.name, kXoStringOptionsCaseless)) return row.code;
    return kTypeString;
}

const char* XoRegistryTypeToName(uint32_t code) {
    for (const TypeRow& row : kTypes)
        if (row.code == code) return row.name;
    return "";
}

bool XoWindowsRegistryQuery(XoStringRef path, XoValueRef& r_value, XoStringRef& r_type,
                            XoStringRef& r_error) {
    r_value = nullptr;
    r_type = nullptr;
    r_error = nullptr;
    ValuePath parts;
    if (!SplitValuePath(path, parts)) {
        r_value = XoValueRetain(kXoEmptyString);
        return Error(r_error, "no key");
    }
    uint32_t root = 0;
    XoWin32RegistryPath key;
    std::string name;
    if (!FindRoot(parts.root, root) || !KeyPathOf(parts.subkey, key) || !Utf8Of(parts.name, name) ||
        XoWin32RegistryOpenKey(root, key) != kXoRegistryOk)
        return Error(r_error, "bad key");
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    long found = XoWin32RegistryQueryValue(root, key, name, type, bytes);
    if (found == kXoRegistryNotFound) {
        // The last part may name a key rather than a value.
        XoWin32RegistryPath as_key = key;
        if (!name.empty()) as_key.push_back(name);
        if (XoWin32RegistryOpenKey(root, as_key) == kXoRegistryOk) {
            r_value = XoValueRetain(kXoEmptyString);
            return XoStringCreateWithCString("none", r_type);
        }
    }
    if (found != kXoRegistryOk) {
        XoSystemSetErrno(int(found));
        return Error(r_error, "can't find key");
    }
    if (bytes.empty()) return true;
    if (!XoStringCreateWithCString(XoRegistryTypeToName(type), r_type)) return false;
    if (type == kTypeNone) {
        r_value = XoValueRetain(kXoEmptyString);
        return true;
    }
    if (type == kTypeString || type == kTypeExpandString || type == kTypeMultiString || type == kTypeLink) {
        XoStringRef text = nullptr;
        if (!StringOfBytes(bytes, type, text)) return false;
        r_value = text;
        return true;
    }
    XoDataRef data = nullptr;
    if (!XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data)) return false;
    r_value = data;
    return true;
}

bool XoWindowsRegistrySet(XoStringRef path, XoValueRef value, uint32_t type, XoStringRef& r_error) {
    r_error = nullptr;
    ValuePath parts;
    uint32_t root = 0;
    // A path without a backslash is a root alone: a known one names no subkey.
    if (!SplitValuePath(path, parts)) parts = {UnitsOf(path), {}, {}, false};
    if (!FindRoot(parts.root, root)) return Error(r_error, "bad key");
    if (!parts.has_subkey) return Error(r_error, "bad key specified");
    XoWin32RegistryPath key;
    std::string name;
    if (!KeyPathOf(parts.subkey, key) || !Utf8Of(parts.name, name)) return Error(r_error, "bad key");
    long created = XoWin32RegistryCreateKey(root, key);
    if (created != kXoRegistryOk) {
        XoSystemSetErrno(int(created));
        return Error(r_error, "can't create key");
    }
    bool is_string = value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeString;
    bool is_data = value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeData;
    bool empty = value == nullptr || (is_string && XoStringIsEmpty(static_cast<XoStringRef>(value))) ||
                 (is_data && XoDataIsEmpty(static_cast<XoDataRef>(value)));
    if (empty && type != kTypeNone) {
        long removed = XoWin32RegistryDeleteValue(root, key, name);
        if (removed == kXoRegistryOk) return true;
        XoSystemSetErrno(int(removed));
        return Error(r_error, "can't delete value");
    }
    std::vector<uint8_t> bytes;
    if (type == kTypeString || type == kTypeExpandString || type == kTypeLink || type == kTypeMultiString) {
        if (!is_string) return false;
        bytes = BytesOfString(static_cast<XoStringRef>(value));
    } else if (type != kTypeNone) {
        if (!is_data) return false;
        auto data = static_cast<XoDataRef>(value);
        const uint8_t* first = XoDataGetBytePtr(data);
        bytes.assign(first, first + XoDataGetLength(data));
    }
    long written = XoWin32RegistrySetValue(root, key, name, type, bytes);
    if (written == kXoRegistryOk) return true;
    XoSystemSetErrno(int(written));
    return Error(r_error, "can't set value");
}

bool XoWindowsRegistryDelete(XoStringRef path, XoStringRef& r_error) {
    r_error = nullptr;
    std::u16string root_name;
    std::u16string key;
    SplitKeyPath(path, root_name, key);
    if (key.empty()) return Error(r_error, "no key");
    uint32_t root = 0;
    XoWin32RegistryPath key_path;
    if (!FindRoot(root_name, root) || !KeyPathOf(key, key_path)) return Error(r_error, "bad key");
    long removed = XoWin32RegistryDeleteKey(root, key_path);
    if (removed != kXoRegistryOk) {
        XoSystemSetErrno(int(removed));
        return Error(r_error, "could not delete key");
    }
    XoResultClear();
    return true;
}

bool XoWindowsRegistryList(XoStringRef path, XoStringRef& r_list, XoStringRef& r_error) {
    r_error = nullptr;
    std::u16string root_name;
    std::u16string key;
    SplitKeyPath(path, root_name, key);
    uint32_t root = 0;
    std::vector<std::string> names;
    XoWin32RegistryPath key_path;
    if (!FindRoot(root_name, root) || !KeyPathOf(key, key_path) ||
        XoWin32RegistryListSubkeys(root, key_path, names) != kXoRegistryOk)
        return Error(r_error, "bad key");
    std::string lines;
    for (const std::string& name : names) {
        if (!lines.empty()) lines += '\n';
        lines += name;
    }
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(lines.data()), uint32_t(lines.size()),
                                   kXoStringEncodingUTF8, false, r_list);
}
