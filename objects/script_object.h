// A stand-alone object that runs a script: an object of the base class under the dispatcher
// (the root of stand-alone objects), so that messages sent to it travel the whole
// path: front scripts, the object with its behaviors, the root with the back scripts. The
// script runner and the tests of the script language use it until stacks hold their objects.
#pragma once

#include "objects/object.h"

class XoRootObject;

class XoScriptObject : public XoObject {
  public:
    XoScriptObject();
    ~XoScriptObject() override;

    // Replaces the script and parses it; on failure the parse errors say why and no handler
    // is left.
    bool setScript(XoStringRef script);
};

// The root that stand-alone objects hang from: the dispatcher, made on first use (or by
// XoObjectsInitialize), deleted by XoObjectsFinalize.
XoRootObject* XoStandaloneRoot();
void XoStandaloneRootDelete();
