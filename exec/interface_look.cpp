// The interface rows of the look: lookAndFeel (the engine draws its own looks: "Appearance
// Manager" asks for a native theme, which this build has none of, so the look stays), the
// backdrop window and the pixel scale of each screen.
#include "exec/interface_settings.h"
#include "exec/interface_value_types.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"

namespace {

// The stored backdrop (its colour's name retained).
XoInterfaceBackdrop s_backdrop = {kXoBackdropNone, {nullptr, {0, 0, 0}}, 0};

bool SameBackdrop(const XoInterfaceBackdrop& a, const XoInterfaceBackdrop& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == kXoBackdropPattern) return a.pattern == b.pattern;
    if (a.kind != kXoBackdropColour) return true;
    return XoInterfaceNamedColorIsEqual(a.colour, b.colour);
}

} // namespace

void XoInterfaceGetLookAndFeel(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = Xolookandfeel;
}

void XoInterfaceSetLookAndFeel(XoExecContext&, XoNameRef, int32_t value) {
    // No native theme can be loaded: asking for one keeps the look as it is.
    if (value == kXoLookAndFeelAppearanceManager || value == Xolookandfeel) return;
    Xolookandfeel = uint16_t(value);
    XoRedrawDirtyAllStacks();
}

void XoInterfaceGetBackdrop(XoExecContext&, XoNameRef, void* r_backdrop) {
    auto& record = *static_cast<XoInterfaceBackdrop*>(r_backdrop);
    record = s_backdrop;
    if (record.kind == kXoBackdropColour) record.colour.name = XoValueRetainAs(record.colour.name);
}

void XoInterfaceSetBackdrop(XoExecContext&, XoNameRef, const void* backdrop) {
    const auto& record = *static_cast<const XoInterfaceBackdrop*>(backdrop);
    if (SameBackdrop(record, s_backdrop)) return;
    if (s_backdrop.kind == kXoBackdropColour) XoValueRelease(s_backdrop.colour.name);
    s_backdrop = record;
    if (s_backdrop.kind == kXoBackdropColour)
        s_backdrop.colour.name = XoValueRetainAs(s_backdrop.colour.name);
    if (Xoscreen == nullptr) return;
    switch (s_backdrop.kind) {
    case kXoBackdropColour:
        Xoscreen->showBackdrop(s_backdrop.colour.colour);
        break;
    case kXoBackdropPattern:
        // A pattern's window shows the display's grey: the backdrop window takes colours only.
        Xoscreen->showBackdrop({0x8080, 0x8080, 0x8080});
        break;
    default:
        Xoscreen->hideBackdrop();
        break;
    }
}

void XoInterfaceGetScreenPixelScales(XoExecContext& context, XoNameRef key,
                                     XoPropertyList<double>& r_scales) {
    // One screen: its scale.
    if (!XoPropertyListAllocate(1, r_scales)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoInterfaceGetScreenPixelScale(context, key, r_scales.items[0]);
}
