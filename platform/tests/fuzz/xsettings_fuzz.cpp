// Fuzz target of the settings manager's list (the _XSETTINGS_SETTINGS property's bytes): a list
// is read whole or refused with a reason; whatever is read stays within the ranges the engine
// takes (times and distances of 16 bits, a resolution of at most 4096 dots per inch, a colour of
// 24 bits).
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/x11/x11_settings.h"

#include <cstdlib>
#include <string>

int XoXSettingsFuzzInput(const uint8_t* data, size_t size) {
    XoXSettings settings;
    std::string error;
    if (!XoXSettingsParse(data, size, settings, error)) {
        if (error.empty() || settings.count != 0) std::abort();
        return 0;
    }
    if (settings.count > size / 12) std::abort();
    if (settings.double_click_time &&
        (*settings.double_click_time == 0 || *settings.double_click_time > 65535))
        std::abort();
    if (settings.double_click_distance && *settings.double_click_distance > 65535) std::abort();
    if (settings.drag_threshold && *settings.drag_threshold > 65535) std::abort();
    if (settings.cursor_blink_time && *settings.cursor_blink_time > 65535) std::abort();
    if (settings.dpi && (*settings.dpi <= 0 || *settings.dpi > 4096)) std::abort();
    if (settings.selection_colour && *settings.selection_colour > 0xFFFFFF) std::abort();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoXSettingsFuzzInput(data, size);
}
#endif
