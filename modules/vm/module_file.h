// Module files: the 4-byte header ("Tv", major 2, minor 0) and the pickled module record, one
// module after another in a stream; the list of loaded modules that reading fills; and the
// reference counting of modules.
#pragma once

#include "foundation/io/stream.h"
#include "modules/vm/module_record.h"

// Reads one module and registers it as loaded (one reference to the caller). Fails with "not a
// module", "module format not supported", "error reading module" or "module already loaded",
// or with the stream's own error.
bool XoScriptReadModule(XoStreamRef stream, XoScriptModule*& r_module);
// Reads one module without registering it as loaded (for tools that only look at files).
bool XoScriptReadModuleRecord(XoStreamRef stream, XoScriptModule*& r_module);
// Reads modules until the stream has no bytes left; each is retained into a new array of
// module pointers (free it with XoScriptReleaseModuleArray). On failure the modules already
// read stay in r_modules, which the caller releases.
bool XoScriptCreateModulesFromStream(XoStreamRef stream, XoScriptModule**& r_modules, uint32_t& r_count);
bool XoScriptCreateModulesFromData(XoDataRef data, XoScriptModule**& r_modules, uint32_t& r_count);
// Exactly the first module of the data.
bool XoScriptCreateModuleFromData(XoDataRef data, XoScriptModule*& r_module);
void XoScriptReleaseModuleArray(XoScriptModule** modules, uint32_t count);

// The record without the header, and the whole file form (header and record).
bool XoScriptWriteModule(XoStreamRef stream, const XoScriptModule* module);
bool XoScriptWriteModuleFile(XoStreamRef stream, const XoScriptModule* module);
// Frees every pickled field of the module and leaves them empty.
void XoScriptReleaseModuleRecord(XoScriptModule* module);

// A new, unloaded module object (kind 2, one reference, every field empty), for tools that
// build a record in memory before writing it.
bool XoScriptCreateEmptyModule(XoScriptModule*& r_module);

XoScriptModule* XoScriptRetainModule(XoScriptModule* module);
// Destroys the module with its last reference (null allowed).
void XoScriptReleaseModule(XoScriptModule* module);
uint32_t XoScriptGetModuleRetainCount(const XoScriptModule* module);

// The first loaded module of the name, ignoring case (lent), or false.
bool XoScriptLookupModule(XoNameRef name, XoScriptModule*& r_module);
XoScriptModule* XoScriptFirstLoadedModule();
