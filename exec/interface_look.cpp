// The interface rows of the look: lookAndFeel (the engine draws its own looks: "Appearance
// Manager" asks for a native theme, which this build has none of, so the look stays), the
// backdrop window and the pixel scale of each screen.
#include "exec/interface_settings.h"
#include "exec/interface_value_types.h"
#include "foundation/values/value_record.h"
#include "images/image_pattern.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"

namespace {

// The stored backdrop (its colour's name retained) and the pattern of its image (a use of the
// pattern cache, null when the backdrop is no pattern or its image has no picture).
XoInterfaceBackdrop s_backdrop = {kXoBackdropNone, {nullptr, {0, 0, 0}}, 0};
XoPattern* s_backdrop_pattern = nullptr;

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
    if (record.kind == kXoBackdropColour)
        record.colour = XoInterfaceNamedColorMake(record.colour.colour, record.colour.name);
}

void XoInterfaceSetBackdrop(XoExecContext& context, XoNameRef, const void* backdrop) {
    const auto& record = *static_cast<const XoInterfaceBackdrop*>(backdrop);
    if (SameBackdrop(record, s_backdrop)) return;
    if (s_backdrop.kind == kXoBackdropColour) XoValueRelease(s_backdrop.colour.name);
    XoPatternCache::release(s_backdrop_pattern);
    s_backdrop = record;
    // A colour given by numbers has no name.
    if (s_backdrop.kind == kXoBackdropColour)
        s_backdrop.colour = XoInterfaceNamedColorMake(s_backdrop.colour.colour, s_backdrop.colour.name);
    // The pattern's image is found from the running object (else the default stack) as icons
    // are; the built-in patterns have no picture in this build.
    if (s_backdrop.kind == kXoBackdropPattern)
        s_backdrop_pattern = XoObjectAcquirePattern(
            context.object != nullptr ? context.object : Xodefaultstack.get(), s_backdrop.pattern);
    if (Xoscreen == nullptr) return;
    switch (s_backdrop.kind) {
    case kXoBackdropColour:
        Xoscreen->showBackdrop(s_backdrop.colour.colour, nullptr);
        break;
    case kXoBackdropPattern:
        // A pattern without a picture shows the display's grey.
        Xoscreen->showBackdrop(kXoDisplayGray, s_backdrop_pattern);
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
