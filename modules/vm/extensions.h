// Extensions: modules that scripts load at run time (a main module and its support modules),
// the list of loaded extensions, the library handlers that answer script messages at the end of
// the message path, the conversions between script values and module types, and the resolution
// of foreign libraries and resource files for extension modules.
#pragma once

#include "modules/vm/module_link.h"

class XoExecContext;
class XoParameter;

// Engine start-up and shutdown.
bool XoExtensionsInitialize();
void XoExtensionsFinalize();

// The names of the loaded extensions, newest first.
bool XoExtensionListLoaded(XoProperListRef& r_names);

// The last stop of the message path: the newest library exporting a handler of the message's
// name runs it with the parameters. Answers an execution status: normal, not handled (10) or
// error (0).
uint32_t XoExtensionHandleMessage(XoNameRef message, XoParameter* parameters);

// A script value converted to the module type, or "cannot convert value".
bool XoExtensionConvertFromScriptType(XoExecContext& context, XoValueRef value, XoTypeInfoRef type,
                                      XoValueRef& r_value);
// A module value converted for scripts in place, or "unrepresentable value".
bool XoExtensionConvertToScriptType(XoExecContext& context, XoValueRef& x_value);
// Moves the pending error, with its backtrace, into the execution error list.
void XoExtensionCatchError(XoExecContext& context);

bool XoExtensionGetResourcePath(const XoScriptModule* module, XoStringRef& r_path);
bool XoExtensionResolveResourceFile(XoStringRef relative, XoStringRef& r_path);
bool XoExtensionResolveLibrary(XoScriptModule* module, XoStringRef name, XoCustomValueRef& r_library);
