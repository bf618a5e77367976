// The extension service of the system interface: media control strings (none on this host),
// the registry (registry_access.cpp) and the clock's rebase.
#include "foundation/text/string.h"
#include "platform/windows/windows_system_internal.h"

namespace {

class WindowsSystemService final : public XoSystemService {
  public:
    // This host has no media control interface: every command fails with its text.
    bool sendMciString(XoStringRef, XoStringRef& r_result, bool& r_error) override {
        r_error = true;
        return XoStringCreateWithCString("not supported", r_result);
    }
    void queryRegistry(XoStringRef key, XoValueRef& r_value, XoStringRef& r_type,
                       XoStringRef& r_error) override {
        XoWindowsRegistryQuery(key, r_value, r_type, r_error);
    }
    void setRegistry(XoStringRef key, XoValueRef value, XoStringRef type, XoStringRef& r_error) override {
        XoWindowsRegistrySet(key, value, type, r_error);
    }
    void deleteRegistry(XoStringRef key, XoStringRef& r_error) override {
        XoWindowsRegistryDelete(key, r_error);
    }
    void listRegistry(XoStringRef key, XoStringRef& r_list, XoStringRef& r_error) override {
        XoWindowsRegistryList(key, r_list, r_error);
    }
    void resetTime() override { XoWindowsSystemResetTime(); }
};

} // namespace

XoSystemService* XoWindowsSystemServiceGet() {
    static WindowsSystemService service;
    return &service;
}
