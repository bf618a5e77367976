// The runtime services the script language calls: the colour text is built here; secure mode,
// the display and path resolution come with the engine runtime.
#include "script/interpreter/runtime_services.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"

XoDisplay* Xoscreen = nullptr;
uint8_t Xoabort = 0;

XoDisplay::~XoDisplay() = default;

// The engine starts with secure mode off and this build has no way to switch it on, so no
// category is forbidden.
bool XoSecureModeCheckDisk(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckNetwork(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckProcess(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckPrinting(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckPrivacy(uint16_t, uint16_t) {
    return true;
}

bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}

bool XoSystemResolvePath(XoStringRef, XoStringRef&) {
    return XoErrorThrowUnimplemented(XoSTR("XoSystemResolvePath"));
}
