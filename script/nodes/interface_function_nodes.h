// The interface, font and clipboard functions built from the shapes of function_nodes.h: no
// argument ("the mouseLoc", "the clickText", "the screenDepth") or one argument ("the
// globalLoc of p", "fontSizes(f)"). They answer what the interface layer gives.
#pragma once

#include "script/nodes/function_nodes.h"

// Declares one final class with a public default constructor and nothing else, so whatever sets a
// function apart from its siblings has to come from that constructor and the chosen base. The
// constructor is only declared, and creating a node without a definition for it fails at link
// time. The body supplies the closing semicolon of the class, which is why the uses below have
// none. Each line but the last must end in a backslash, and a line comment placed inside the body
// would swallow the lines joined after it.
#define XO_FUNCTION_CLASS(Name, Base)                                                                        \
    class Name final : public Base {                                                                         \
      public:                                                                                                \
        Name();                                                                                              \
    };

// The second argument fixes the shape of the call: XoNoArgumentFunction for the first group,
// XoOneArgumentFunction for the short group at the end. This first use, for example, becomes a
// final class XoCapsLockKeyFunction derived from XoNoArgumentFunction. Both groups are kept in
// alphabetical order, which helps reading but has no effect on the code. The event key classes,
// such as XoEventShiftKeyFunction, are separate types from XoShiftKeyFunction and its like, so
// changing one leaves the other alone. A new function needs a line before the #undef and its own
// constructor definition.
XO_FUNCTION_CLASS(XoCapsLockKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickCharFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickCharChunkFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickChunkFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickFieldFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickHFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickLineFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickLocFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickStackFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickTextFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClickVFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoClipboardFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoColorNamesFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoCommandKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoControlKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoDragDestinationFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoDragSourceFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoDropChunkFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoEventCapsLockKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoEventCommandKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoEventControlKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoEventOptionKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoEventShiftKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFocusedObjectFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFoundChunkFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFoundFieldFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFoundLineFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFoundLocFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoFoundTextFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoKeysDownFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMainStacksFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMenuObjectFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMenusFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseCharFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseCharChunkFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseChunkFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseClickFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseColorFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseControlFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseHFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseLineFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseLocFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseStackFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseTextFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMouseVFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoMovingControlsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoOpenStacksFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoOptionKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoScreenColorsFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoScreenDepthFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoScreenLocFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoScreenNameFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoScreenTypeFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoScreenVendorFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoSelectedFieldFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoSelectedImageFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoSelectedObjectFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoShiftKeyFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoStacksFunction, XoNoArgumentFunction)
XO_FUNCTION_CLASS(XoWaitDepthFunction, XoNoArgumentFunction)

XO_FUNCTION_CLASS(XoFlushEventsFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoFontLanguageFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoFontSizesFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoGlobalLocFunction, XoOneArgumentFunction)
XO_FUNCTION_CLASS(XoLocalLocFunction, XoOneArgumentFunction)

#undef XO_FUNCTION_CLASS
