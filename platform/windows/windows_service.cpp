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
    bool queryRegistry(XoStringRef key, XoValueRef& r_value, XoStringRef& r_type,
                       XoStringRef& r_error) override {
        return XoWindowsRegistryQuery(key, r_value, r_type, r_error);
    }
    bool setRegistry(XoStringRef key, XoValueRef value, uint32_t type, XoStringRef& r_error) override {
        return XoWindowsRegistrySet(key, value, type, r_error);
    }
    bool deleteRegistry(XoStringRef key, XoStringRef& r_error) override {
        return XoWindowsRegistryDelete(key, r_error);
    }
    bool listRegistry(XoStringRef key, XoStringRef& r_list, XoStringRef& r_error) override {
        return XoWindowsRegistryList(key, r_list, r_error);
    }
    void resetTime() override { XoWindowsSystemResetTime(); }
};

} // namespace

XoSystemService* XoWindowsSystemServiceGet() {
    static WindowsSystemService service;
    return &service;
}
