// The desktop's settings as a settings manager publishes them (the _XSETTINGS_SETTINGS property
// of the owner of the _XSETTINGS_S<screen> selection): the reading of that property's bytes and
// the settings the engine takes from it (double-click time and distance, drag threshold, caret
// blink, resolution, the selection colour). A setting that is absent, of another type or out of
// range leaves the engine's own value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct XoXSettings {
    uint32_t serial = 0;
    std::optional<uint32_t> double_click_time;     // Net/DoubleClickTime, ms
    std::optional<uint32_t> double_click_distance; // Net/DoubleClickDistance, pixels
    std::optional<uint32_t> drag_threshold;        // Net/DndDragThreshold, pixels
    std::optional<bool> cursor_blink;              // Net/CursorBlink
    std::optional<uint32_t> cursor_blink_time;     // Net/CursorBlinkTime, ms for a whole cycle
    std::optional<double> dpi;                     // Xft/DPI (stored in 1024ths)
    // The selection's background colour, 0xRRGGBB: the colour setting Net/SelectedBgColor, else
    // "selected_bg_color" of the colour scheme text Gtk/ColorScheme.
    std::optional<uint32_t> selection_colour;
    uint32_t count = 0; // settings read, of any name
};

// Reads the property's bytes: false (with `r_error`) for data that is not a settings list —
// an unknown byte order, a count or a length that runs past the end, an unknown type; nothing
// is taken from a list that fails part-way.
bool XoXSettingsParse(const uint8_t* data, size_t size, XoXSettings& r_settings, std::string& r_error);
// "#rgb", "#rrggbb" or "#rrrrggggbbbb" as 0xRRGGBB; false for anything else.
bool XoXSettingsParseColourText(const std::string& text, uint32_t& r_colour);
