// The installer mode adds no statements or functions of its own: its verbs are reached through
// the "_internal" statement.
#include "installer/mode_hooks.h"

XoStatement* XoModeNewStatement(int16_t) {
    return nullptr;
}

XoExpression* XoModeNewFunction(int16_t) {
    return nullptr;
}
