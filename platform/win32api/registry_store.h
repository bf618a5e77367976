// The registry over SQLite 3. HKEY_CURRENT_USER lives in a per-user store
// ($XDG_DATA_HOME/tarvish/registry.sqlite3, ~/.local/share by default); HKEY_LOCAL_MACHINE,
// HKEY_CLASSES_ROOT, HKEY_USERS and HKEY_CURRENT_CONFIG in a machine store
// (<system root>/var/lib/tarvish/registry.sqlite3, writable by root only). Keys and values are
// rows; names keep their case and compare caselessly (full Unicode case folding); a value keeps
// its type number and raw bytes. Every change is one transaction in WAL mode with a busy
// timeout, so processes writing at once never lose or corrupt an entry.
//
// Results are Windows error numbers: 0 success, 2 not found, 5 access denied, 1009 a store that
// cannot be read, 1010 a key that cannot be opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum XoWin32RegistryRoot : uint32_t {
    kXoRegistryClassesRoot = 0x80000000,
    kXoRegistryCurrentUser = 0x80000001,
    kXoRegistryLocalMachine = 0x80000002,
    kXoRegistryUsers = 0x80000003,
    kXoRegistryPerformanceData = 0x80000004,
    kXoRegistryCurrentConfig = 0x80000005,
    kXoRegistryDynData = 0x80000006,
};

enum : long {
    kXoRegistryOk = 0,
    kXoRegistryNotFound = 2,
    kXoRegistryAccessDenied = 5,
    kXoRegistryBadStore = 1009,
    kXoRegistryBadKey = 1010,
};

// A key path is its names below the root (UTF-8); an empty list is the root itself.
using XoWin32RegistryPath = std::vector<std::string>;

// Whether the key exists (0) or not (2).
long XoWin32RegistryOpenKey(uint32_t root, const XoWin32RegistryPath& key);
// Whether the key could be opened to be deleted: 0 when it exists in a store this user may
// change, 5 when the store is read-only to this user, 2 when the key is missing.
long XoWin32RegistryOpenKeyForDelete(uint32_t root, const XoWin32RegistryPath& key);
// A value of an existing key; 2 when the key or the value is missing. The empty name is the
// key's default value.
long XoWin32RegistryQueryValue(uint32_t root, const XoWin32RegistryPath& key, const std::string& name,
                               uint32_t& r_type, std::vector<uint8_t>& r_data);
// Creates the key and the keys above it when missing, then sets the value.
long XoWin32RegistrySetValue(uint32_t root, const XoWin32RegistryPath& key, const std::string& name,
                             uint32_t type, const std::vector<uint8_t>& data);
// Creates the key and the keys above it when missing.
long XoWin32RegistryCreateKey(uint32_t root, const XoWin32RegistryPath& key);
long XoWin32RegistryDeleteValue(uint32_t root, const XoWin32RegistryPath& key, const std::string& name);
// Removes the key with its subkeys and values (a root cannot be removed).
long XoWin32RegistryDeleteKey(uint32_t root, const XoWin32RegistryPath& key);
// The names of the key's subkeys, caselessly sorted.
long XoWin32RegistryListSubkeys(uint32_t root, const XoWin32RegistryPath& key,
                                std::vector<std::string>& r_names);
// Closes the cached connections (tests change the stores' places between cases).
void XoWin32RegistryCloseStores();
