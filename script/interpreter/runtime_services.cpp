// The runtime services the script language calls: the colour text is built here; secure mode
// (runtime/secure_mode.cpp), the display and path resolution (platform/windows/) live with the
// engine runtime.
#include "script/interpreter/runtime_services.h"

#include "foundation/text/string.h"

XoDisplay* Xoscreen = nullptr;
uint8_t Xoabort = 0;

XoDisplay::~XoDisplay() = default;

bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}
