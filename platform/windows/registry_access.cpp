// Registry access by scripts, over the registry store of platform/win32api.
#include "foundation/text/string.h"
#include "platform/windows/windows_system_internal.h"

namespace {

void NotSupported(XoStringRef& r_error) {
    XoStringCreateWithCString("not supported", r_error);
}

} // namespace

void XoWindowsRegistryQuery(XoStringRef, XoValueRef&, XoStringRef&, XoStringRef& r_error) {
    NotSupported(r_error);
}
void XoWindowsRegistrySet(XoStringRef, XoValueRef, XoStringRef, XoStringRef& r_error) {
    NotSupported(r_error);
}
void XoWindowsRegistryDelete(XoStringRef, XoStringRef& r_error) {
    NotSupported(r_error);
}
void XoWindowsRegistryList(XoStringRef, XoStringRef&, XoStringRef& r_error) {
    NotSupported(r_error);
}
