// Secure mode: one bitmask in which a set bit forbids a category of operations to scripts.
// Raising checks add the category's execution error (at the given script line and column) and
// answer false; plain tests only answer whether the category is allowed. Permissions only
// narrow during a run.
#pragma once

#include <cstdint>

enum XoSecureModeCategory : uint32_t {
    kXoSecureModeDisk = 1u << 0,
    kXoSecureModeNetwork = 1u << 1,
    kXoSecureModeProcess = 1u << 2,
    kXoSecureModeRegistryRead = 1u << 3,
    kXoSecureModeRegistryWrite = 1u << 4,
    kXoSecureModePrinting = 1u << 5,
    kXoSecureModePrivacy = 1u << 6,
    kXoSecureModeAppleScript = 1u << 7,
    kXoSecureModeDoAlternate = 1u << 8,
    kXoSecureModeExternal = 1u << 9,
    kXoSecureModeExtension = 1u << 10,
    // Every category: what "-files" and XONOFILES set.
    kXoSecureModeAll = (1u << 11) - 1,
};

// 0 (everything allowed) at start.
extern uint32_t Xosecuremode;

// The categories in bit order, as the set type "Engine.SecurityCategories" names them.
extern const char* const kXoSecureModeCategoryNames[11];

// Forbids the categories (never allows one again).
void XoSecureModeForbid(uint32_t categories);

bool XoSecureModeCheckDisk(uint16_t line, uint16_t column);
bool XoSecureModeCheckNetwork(uint16_t line, uint16_t column);
bool XoSecureModeCheckProcess(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrinting(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrivacy(uint16_t line, uint16_t column);
bool XoSecureModeCheckAppleScript(uint16_t line, uint16_t column);
bool XoSecureModeCheckDoAlternate(uint16_t line, uint16_t column);
// The registry commands raise their own error (682, the same for reading and writing).
bool XoSecureModeCheckRegistryRead(uint16_t line, uint16_t column);
bool XoSecureModeCheckRegistryWrite(uint16_t line, uint16_t column);

bool XoSecureModeCanAccessDisk();
bool XoSecureModeCanAccessNetwork();
bool XoSecureModeCanPrint();
bool XoSecureModeCanDoAlternate();
bool XoSecureModeCanUseExternals();
bool XoSecureModeCanLoadExtensions();
bool XoSecureModeCanUseAppleScript();
bool XoSecureModeCanReadRegistry();
bool XoSecureModeCanWriteRegistry();
