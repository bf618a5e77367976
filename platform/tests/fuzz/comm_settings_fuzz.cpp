// Fuzz target of the serial port control strings: any text is read or refused without a fault;
// a refused text leaves the settings alone, and the settings a text gives, written back in the
// long form, read back the same.
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/win32api/comm_ports.h"

#include <cstdlib>
#include <string>

namespace {

bool Same(const XoWin32CommSettings& a, const XoWin32CommSettings& b) {
    return a.baud == b.baud && a.parity == b.parity && a.data_bits == b.data_bits &&
           a.stop_bits == b.stop_bits && a.xon == b.xon && a.dtr == b.dtr && a.rts == b.rts;
}

std::string LongForm(const XoWin32CommSettings& settings) {
    auto on = [](bool value) { return value ? "on" : "off"; };
    return "baud=" + std::to_string(settings.baud) + " parity=" + settings.parity +
           " data=" + std::to_string(settings.data_bits) + " stop=" + std::to_string(settings.stop_bits) +
           " xon=" + on(settings.xon) + " dtr=" + on(settings.dtr) + " rts=" + on(settings.rts);
}

} // namespace

int XoCommSettingsFuzzInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string control(reinterpret_cast<const char*>(data), size);
    const XoWin32CommSettings start;
    XoWin32CommSettings settings;
    if (!XoWin32ParseCommSettings(control, settings)) {
        if (!Same(settings, start)) std::abort();
        return 0;
    }
    if (settings.data_bits < 5 || settings.data_bits > 8 ||
        (settings.stop_bits != 1 && settings.stop_bits != 2) ||
        std::string("neoms").find(settings.parity) == std::string::npos)
        std::abort();
    XoWin32CommSettings again;
    if (!XoWin32ParseCommSettings(LongForm(settings), again) || !Same(again, settings)) std::abort();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoCommSettingsFuzzInput(data, size);
}
#endif
