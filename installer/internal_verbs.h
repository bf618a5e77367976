// The verbs of the "_internal" statement: small statement objects with their own parse and exec,
// found by their words in the mode's table (the installer verbs) and then in the table common to
// every mode. The statement node of the script language parses through XoInternalParseVerb and
// runs the verb it answers.
#pragma once

#include "script/parse/node.h"

#include <cstdint>

struct XoPayloadArchive;

// A verb's statement object: up to three expressions, deleted with it.
class XoInternalVerb : public XoStatement {
  public:
    ~XoInternalVerb() override;
    // The fourth operation of a verb: it answers true for every verb.
    virtual bool isInternalVerb() const { return true; }

  protected:
    XoExpression* m_expressions[3] = {};
};

struct XoInternalVerbRow {
    const char* verb;
    // The second word, or null.
    const char* second;
    XoInternalVerb* (*factory)();
};

extern const XoInternalVerbRow kXoInstallerVerbTable[24];
extern const XoInternalVerbRow kXoCommonVerbTable[1];

// Parses what follows "_internal": the verb's words (exact case), its arguments and the end of
// the statement. Parse errors 494 (no verb, or an unknown one), 496 (words after the verb) and
// the verb's own; on success r_verb is the parsed verb, owned by the caller.
XoParseStatus XoInternalParseVerb(XoScriptPoint& point, XoInternalVerb*& r_verb);

// The open payload archive (at most one), or null.
extern XoPayloadArchive* Xopayloadarchive;
// Closes the open archive, if any (also at shutdown).
void XoInstallerClosePayload();
