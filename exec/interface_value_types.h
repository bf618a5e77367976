// Command and function library: the value types of the interface properties. Named colours,
// backdrops and stack-file versions pass between scripts and accessors as custom-type records
// read from and written as text; the interface enumerations; the equality and copies of named
// colours that the object colour properties share; and the tab-stop conversion of fields.
#pragma once

#include "exec/global_properties.h"
#include "foundation/text/number_format.h"
#include "graphics/geometry.h"
#include "objects/property_table.h"

#include <cstdint>
#include <span>
#include <vector>

// A colour and the name it was given by (null for the numeric forms).
struct XoInterfaceNamedColor {
    XoStringRef name;
    XoColor colour;
};

// Backdrop kinds: none, a colour, a pattern.
enum : uint32_t {
    kXoBackdropNone = 0,
    kXoBackdropColour = 1,
    kXoBackdropPattern = 2,
};
struct XoInterfaceBackdrop {
    uint32_t kind;
    XoInterfaceNamedColor colour; // kind 1
    uint32_t pattern;             // kind 2: built-in patterns 0..164 are held as id + 136
};

// A stack-file format number, 2400 to 8100 ("7.0" is 7000).
struct XoInterfaceStackFileVersion {
    uint32_t version;
};

extern const XoPropertyCustomType kXoInterfaceNamedColorType;       // "Interface.NamedColor"
extern const XoPropertyCustomType kXoInterfaceBackdropType;         // "Interface.Backdrop"
extern const XoPropertyCustomType kXoInterfaceStackFileVersionType; // "Interface.StackFileVersion"

extern const XoPropertyEnumType kXoInterfaceLookAndFeelType;
extern const XoPropertyEnumType kXoInterfacePaintCompressionType;
extern const XoPropertyEnumType kXoInterfaceProcessTypeType;
extern const XoPropertyEnumType kXoInterfaceSelectionModeType;
extern const XoPropertyEnumType kXoInterfaceSystemAppearanceType;

// Both named: the names compared caselessly and normalized; neither named: the channels; one
// named and one not: different.
bool XoInterfaceNamedColorIsEqual(const XoInterfaceNamedColor& left, const XoInterfaceNamedColor& right);
// Replaces a held colour and name (releasing the old name) by the record's, retaining its name.
void XoInterfaceNamedColorAssign(const XoInterfaceNamedColor& record, XoColor& x_colour, XoStringRef& x_name);
// A record of a colour and a name (retained; may be null).
XoInterfaceNamedColor XoInterfaceNamedColorMake(const XoColor& colour, XoStringRef name);

// Tab stops from a list of values: with `widths`, or when a value is below the previous stop,
// the stop is the previous stop plus the value, else the value itself. A value above 65535 is
// error 453 and produces nothing.
bool XoInterfaceConvertTabStops(XoExecContext& context, std::span<const uint32_t> values, bool widths,
                                std::vector<uint16_t>& r_stops);
