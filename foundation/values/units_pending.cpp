// Units whose kinds are not built yet start and stop as no-ops in their place in the order.
// Each moves to its own file when its kind arrives.
#include "foundation/values/units.h"

bool XoForeignTypesInitialize() { return true; }
void XoForeignTypesFinalize() {}
bool XoListsInitialize() { return true; }
void XoListsFinalize() {}
bool XoSetsInitialize() { return true; }
void XoSetsFinalize() {}
bool XoDataInitialize() { return true; }
void XoDataFinalize() {}
bool XoRecordsInitialize() { return true; }
void XoRecordsFinalize() {}
bool XoLocalesInitialize() { return true; }
void XoLocalesFinalize() {}
bool XoProperListsInitialize() { return true; }
void XoProperListsFinalize() {}
bool XoStreamsInitialize() { return true; }
void XoStreamsFinalize() {}
bool XoJavaBridgeInitialize() { return true; }
void XoJavaBridgeFinalize() {}
bool XoObjcBridgeInitialize() { return true; }
void XoObjcBridgeFinalize() {}
