// Units whose kinds are not built yet start and stop as no-ops in their place in the order.
// Each moves to its own file when its kind arrives.
#include "foundation/values/units.h"
