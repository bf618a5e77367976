// The foundation's start-up and shutdown order.
#include "foundation/values/units.h"
#include "foundation/values/value.h"

namespace {

// Starts and stops the foundation's units by walking two fixed tables of functions. Start-up calls
// the initialisers in table order and stops at the first that returns false. Shutdown calls the
// finalisers in an order of its own, which is not the plain reverse of start-up, so a unit needs
// an entry in both tables. No record is kept of which units are running.
struct Unit {
    bool (*initialize)();
    void (*finalize)();
};

// Start-up order. The first unit that fails ends start-up; nothing is undone.
constexpr Unit kStartup[] = {
    {XoUnicodeInitialize, XoUnicodeFinalize},
    {XoValuesInitialize, XoValuesFinalize},
    {XoStringsInitialize, XoStringsFinalize},
    {XoNamesInitialize, XoNamesFinalize},
    {XoErrorsInitialize, XoErrorsFinalize},
    {XoTypeInfosInitialize, XoTypeInfosFinalize},
    {XoForeignTypesInitialize, XoForeignTypesFinalize},
    {XoNumbersInitialize, XoNumbersFinalize},
    {XoArraysInitialize, XoArraysFinalize},
    {XoListsInitialize, XoListsFinalize},
    {XoSetsInitialize, XoSetsFinalize},
    {XoDataInitialize, XoDataFinalize},
    {XoRecordsInitialize, XoRecordsFinalize},
    {XoLocalesInitialize, XoLocalesFinalize},
    {XoProperListsInitialize, XoProperListsFinalize},
    {XoStreamsInitialize, XoStreamsFinalize},
    {XoJavaBridgeInitialize, XoJavaBridgeFinalize},
    {XoObjcBridgeInitialize, XoObjcBridgeFinalize},
};

// Shutdown order: the values unit comes last, after the bridges.
constexpr void (*kShutdown[])() = {
    XoStreamsFinalize,    XoProperListsFinalize, XoLocalesFinalize, XoRecordsFinalize, XoDataFinalize,
    XoSetsFinalize,       XoListsFinalize,       XoArraysFinalize,  XoNumbersFinalize, XoForeignTypesFinalize,
    XoTypeInfosFinalize,  XoErrorsFinalize,      XoNamesFinalize,   XoStringsFinalize, XoUnicodeFinalize,
    XoJavaBridgeFinalize, XoObjcBridgeFinalize,  XoValuesFinalize,
};

} // namespace

bool XoFoundationInitialize() {
    for (const Unit& unit : kStartup)
        if (!unit.initialize()) return false;
    return true;
}

// Runs the whole table without asking how far start-up got, so after a failed start it also
// reaches units whose initialisers never ran.
void XoFoundationFinalize() {
    for (auto finalize : kShutdown)
        finalize();
}
