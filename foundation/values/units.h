// Start-up and shutdown entry points of the foundation's units, in the order
// XoFoundationInitialize runs them. Each unit creates its constants at start-up and
// releases them at shutdown. Not for use outside the foundation.
#pragma once

// Whether ICU's data is reachable (foundation/text/unicode_data.cpp).
bool XoUnicodeDataAttached();
bool XoUnicodeInitialize();
void XoUnicodeFinalize();
bool XoValuesInitialize();
void XoValuesFinalize();
bool XoStringsInitialize();
void XoStringsFinalize();
bool XoNamesInitialize();
void XoNamesFinalize();
bool XoErrorsInitialize();
void XoErrorsFinalize();
bool XoTypeInfosInitialize();
void XoTypeInfosFinalize();
bool XoForeignTypesInitialize();
void XoForeignTypesFinalize();
bool XoNumbersInitialize();
void XoNumbersFinalize();
bool XoArraysInitialize();
void XoArraysFinalize();
bool XoListsInitialize();
void XoListsFinalize();
bool XoSetsInitialize();
void XoSetsFinalize();
bool XoDataInitialize();
void XoDataFinalize();
bool XoRecordsInitialize();
void XoRecordsFinalize();
bool XoLocalesInitialize();
void XoLocalesFinalize();
bool XoProperListsInitialize();
void XoProperListsFinalize();
bool XoStreamsInitialize();
void XoStreamsFinalize();
bool XoJavaBridgeInitialize();
void XoJavaBridgeFinalize();
bool XoObjcBridgeInitialize();
void XoObjcBridgeFinalize();
