// The interface settings that are stored values (interface_settings.def): the globals their
// readers use and the accessors of their global property rows; and the settings with a rule of
// their own (the pen size's three names, the dashes, the locks, the pixel scale, the icons).
#pragma once

#include "exec/interface_value_types.h"
#include "exec/library_types.h"

#include <cstdint>

#define XO_SETTING_ACCESSORS(Name, Type)                                                                     \
    void XoInterfaceGet##Name(XoExecContext& context, XoNameRef key, Type& r_value);                         \
    void XoInterfaceSet##Name(XoExecContext& context, XoNameRef key, Type value);
#define XO_SETTING_BOOL(Name, variable, id, start)                                                           \
    extern bool Xo##variable;                                                                                \
    XO_SETTING_ACCESSORS(Name, bool)
#define XO_SETTING_UINT16(Name, variable, id, start, rule)                                                   \
    extern uint16_t Xo##variable;                                                                            \
    XO_SETTING_ACCESSORS(Name, uint16_t)
#define XO_SETTING_COLOUR(Name, variable, id, red, green, blue)                                              \
    extern XoInterfaceNamedColor Xo##variable;                                                               \
    void XoInterfaceGet##Name(XoExecContext& context, XoNameRef key, void* r_colour);                        \
    void XoInterfaceSet##Name(XoExecContext& context, XoNameRef key, const void* colour);
#include "exec/interface_settings.def"
#undef XO_SETTING_BOOL
#undef XO_SETTING_UINT16
#undef XO_SETTING_COLOUR

// The brush and pen colours (black until set).
extern XoInterfaceNamedColor Xobrushcolor;
extern XoInterfaceNamedColor Xopencolor;
void XoInterfaceGetBrushColor(XoExecContext& context, XoNameRef key, void* r_colour);
void XoInterfaceSetBrushColor(XoExecContext& context, XoNameRef key, const void* colour);
void XoInterfaceGetPenColor(XoExecContext& context, XoNameRef key, void* r_colour);
void XoInterfaceSetPenColor(XoExecContext& context, XoNameRef key, const void* colour);

// The image id of the brush (tool 2), eraser (7) or spray (25) shape (a built-in shape's id is
// its number + 100), 0 for other tools; the image id of the brush or pen pattern, 0 for none.
uint32_t XoInterfacePaintShapeId(uint32_t tool);
uint32_t XoInterfacePaintPatternId(bool pen);

// The dash lengths of the painting tools (none while empty): each at most 255 (233 otherwise,
// nothing changes); a list of zeros clears them.
extern uint8_t Xodashes[256];
extern uint16_t Xodashcount;
void XoInterfaceGetDashes(XoExecContext& context, XoNameRef key, XoPropertyList<int32_t>& r_dashes);
void XoInterfaceSetDashes(XoExecContext& context, XoNameRef key, const XoPropertyList<int32_t>& dashes);

extern double Xoscreengamma;        // 2.2
extern uint32_t Xopaintcompression; // "Interface.PaintCompression", rle (6)
extern uint32_t Xoselectionmode;    // 0 surround, 1 intersect
extern XoRectangle Xowindowboundingrect;
XO_SETTING_ACCESSORS(ScreenGamma, double)
XO_SETTING_ACCESSORS(PaintCompression, int32_t)
XO_SETTING_ACCESSORS(SelectionMode, int32_t)
XO_SETTING_ACCESSORS(WindowBoundingRect, XoRectangle)
XO_SETTING_ACCESSORS(DialogData, XoValueRef)   // the dialogs' data, any value
XO_SETTING_ACCESSORS(UnusedColour, XoValueRef) // fillBack, penBack: read empty, set nothing
XO_SETTING_ACCESSORS(LockMessages, bool)       // Xolockmessages
XO_SETTING_ACCESSORS(EmacsKeyBindings, bool)   // Xoemacskeybindings of the input state
XO_SETTING_ACCESSORS(LockErrorDialogs, bool)   // and the running object that set it
XO_SETTING_ACCESSORS(LockMoves, bool)          // the display's moves lock
XO_SETTING_ACCESSORS(Icon, uint32_t)           // the application icon's id
XO_SETTING_ACCESSORS(IconMenu, XoStringRef)
XO_SETTING_ACCESSORS(StatusIcon, uint32_t)
XO_SETTING_ACCESSORS(StatusIconTooltip, XoStringRef)
XO_SETTING_ACCESSORS(StatusIconMenu, XoStringRef)
XO_SETTING_ACCESSORS(PixelScale, double)    // 1; at or below 0 is 801, any other 803
XO_SETTING_ACCESSORS(UsePixelScaling, bool) // false; setting is 804
void XoInterfaceGetSystemPixelScale(XoExecContext& context, XoNameRef key, double& r_value);
void XoInterfaceGetScreenPixelScale(XoExecContext& context, XoNameRef key, double& r_value);
// The look (interface_look.cpp): lookAndFeel, the backdrop and each screen's pixel scale.
void XoInterfaceGetLookAndFeel(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoInterfaceSetLookAndFeel(XoExecContext& context, XoNameRef key, int32_t value);
void XoInterfaceGetBackdrop(XoExecContext& context, XoNameRef key, void* r_backdrop);
void XoInterfaceSetBackdrop(XoExecContext& context, XoNameRef key, const void* backdrop);
void XoInterfaceGetScreenPixelScales(XoExecContext& context, XoNameRef key, XoPropertyList<double>& r_scales);
void XoInterfaceGetSystemAppearance(XoExecContext& context, XoNameRef key, int32_t& r_value);
#undef XO_SETTING_ACCESSORS
