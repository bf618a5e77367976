// The mode hooks: the points at which the engine asks the mode it runs in (here the installer)
// for what the engine itself does not have. The script language asks for the nodes of statement
// and function ids that its factories have no class for; this mode adds none.
#pragma once

#include <cstdint>

class XoExpression;
class XoStatement;

// A new unparsed statement node for the id, or null when the mode has none (always, here).
XoStatement* XoModeNewStatement(int16_t id);
// A new unparsed function node for the id, or null when the mode has none (always, here).
XoExpression* XoModeNewFunction(int16_t id);
