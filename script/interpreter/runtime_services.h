// What the script language calls in the engine runtime: the secure-mode checks, the display's
// colour parser and abort-key poll, the colour text and path resolution. The number texts and
// the point and rectangle readers are foundation/text/number_format.h.
#pragma once

#include "foundation/values/value.h"
#include "script/interpreter/exec_value.h"

#include <cstdint>

// The secure-mode mask: a set bit forbids its category (bit 0 disk, 1 network, 2 process, 5
// printing, 6 privacy). The engine starts with none forbidden; the runtime sets it.
extern uint32_t Xosecuremodemask;

// Each answers false and adds its error (679 disk, 680 network, 681 process, 684 printing, 685
// privacy) at the line and column when secure mode forbids the category.
bool XoSecureModeCheckDisk(uint16_t line, uint16_t column);
bool XoSecureModeCheckNetwork(uint16_t line, uint16_t column);
bool XoSecureModeCheckProcess(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrinting(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrivacy(uint16_t line, uint16_t column);

// The display. The runtime's display class derives from it; while there is none (Xoscreen is
// null) nothing parses as a colour and the abort key is never pressed.
class XoDisplay {
  public:
    virtual ~XoDisplay();
    // A colour name or three comma-separated channel values; true only for a complete parse.
    virtual bool parseColor(XoStringRef text, XoColor& r_colour) = 0;
    // Whether the abort key combination was pressed since the last poll.
    virtual bool pollAbortKey() = 0;
};
extern XoDisplay* Xoscreen;

// Set when a joined text could not be made (memory ran out): the engine is then stopping what
// it does, and input handles refuse to read.
extern uint8_t Xoabort;

// "%d,%d,%d" of the high bytes of the three channels.
bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string);

// The absolute, canonical form of an engine path.
bool XoSystemResolvePath(XoStringRef path, XoStringRef& r_resolved);
