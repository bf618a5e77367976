// The verb tables and the parse of "_internal": the first row whose words match makes the verb.
#include "installer/internal_verbs.h"

#include "foundation/text/string.h"
#include "installer/installer_verbs.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_point.h"

// Slots that parse never filled are still null from the member initializer, and deleting null does
// nothing. A verb whose parse failed halfway, such as showBalloon with a title but no message, is
// therefore freed correctly too.
XoInternalVerb::~XoInternalVerb() {
    for (XoExpression* expression : m_expressions)
        delete expression;
}

namespace {

// Each instantiation has the signature of the row's factory pointer, so a table can name a class
// without making an object. Null when memory runs out, which XoInternalParseVerb checks before it
// uses the verb.
template <typename Verb> XoInternalVerb* Make() {
    return new (std::nothrow) Verb();
}

// The current token is an identifier whose text is exactly the word.
bool TokenIsWord(XoScriptPoint& point, uint32_t type, const char* word) {
    return type == kXoTokenTypeIdentifier &&
           XoStringIsEqualToCString(point.getTokenString(), word, kXoStringOptionsExact);
}

// The row of the table that the words at the point match; the second word is consumed only when
// it matches. The first word has been read.
const XoInternalVerbRow* MatchRow(XoScriptPoint& point, const XoInternalVerbRow* rows, uint32_t count,
                                  XoStringRef first) {
    for (uint32_t i = 0; i < count; i++) {
        const XoInternalVerbRow& row = rows[i];
        // The tables are searched from the top, and the case of the word must match.
        if (!XoStringIsEqualToCString(first, row.verb, kXoStringOptionsExact)) continue;
        if (row.second == nullptr) return &row;
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusNormal && TokenIsWord(point, type, row.second)) return &row;
        // Putting the word back lets the next row with the same first word read it again: for
        // "payload close" the "open" row reads "close", returns it, and the row after it matches.
        // It also leaves the point just after the first word for the second table.
        if (read == kXoParseStatusNormal) point.backUp();
    }
    return nullptr;
}

} // namespace

// The row count is repeated in the header's declaration and in the MatchRow call, so a new row
// changes all three. A row without a second word matches at once, so a two-word row sharing its
// first word would have to stand above it.
const XoInternalVerbRow kXoInstallerVerbTable[24] = {
    {"payload", "open", Make<XoPayloadOpenVerb>},
    {"payload", "close", Make<XoPayloadCloseVerb>},
    {"payload", "list", Make<XoPayloadListVerb>},
    {"payload", "describe", Make<XoPayloadDescribeVerb>},
    {"payload", "extract", Make<XoPayloadExtractVerb>},
    {"payload", "patch", Make<XoPayloadPatchVerb>},
    {"payload", "install", Make<XoPayloadInstallVerb>},
    {"payload", "weigh", Make<XoPayloadWeighVerb>},
    {"manifest", "lines", Make<XoManifestLinesVerb>},
    {"listTasksWithModule", nullptr, Make<XoListTasksWithModuleVerb>},
    {"canDeleteKey", nullptr, Make<XoCanDeleteKeyVerb>},
    {"canDeleteFile", nullptr, Make<XoCanDeleteFileVerb>},
    {"canCreateIn", nullptr, Make<XoCanCreateInVerb>},
    {"awaitingWorker", nullptr, Make<XoAwaitingWorkerVerb>},
    {"confineWrites", nullptr, Make<XoConfineWritesVerb>},
    {"makeExecutable", nullptr, Make<XoMakeExecutableVerb>},
    {"resolvePath", nullptr, Make<XoResolvePathVerb>},
    {"trapSignals", nullptr, Make<XoTrapSignalsVerb>},
    {"caughtSignal", nullptr, Make<XoCaughtSignalVerb>},
    {"bounce", nullptr, Make<XoBounceVerb>},
    {"bounceCancel", nullptr, Make<XoBounceVerb>},
    {"showBalloon", nullptr, Make<XoShowBalloonVerb>},
    {"uninstallerImage", nullptr, Make<XoUninstallerImageVerb>},
    {"takeMutex", nullptr, Make<XoTakeMutexVerb>},
};

const XoInternalVerbRow kXoCommonVerbTable[1] = {
    {"vectorpath", "getbbox", Make<XoVectorPathBoundsVerb>},
};

XoParseStatus XoInternalParseVerb(XoScriptPoint& point, XoInternalVerb*& r_verb) {
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier)
        return XoSyntaxFail(point, kXoParseErrorInternalVerb);
    XoStringRef first = point.getTokenString();
    // Held across both searches, because MatchRow reads further tokens from the point while it
    // still compares this word.
    XoValueRetain(first);
    const XoInternalVerbRow* row = MatchRow(point, kXoInstallerVerbTable, 24, first);
    if (row == nullptr) row = MatchRow(point, kXoCommonVerbTable, 1, first);
    XoValueRelease(first);
    if (row == nullptr) return XoSyntaxFail(point, kXoParseErrorInternalVerb);
    XoInternalVerb* verb = row->factory();
    if (verb == nullptr) return XoSyntaxFail(point, kXoParseErrorInternalVerb);
    // Set before parse moves the point on into the operands.
    verb->initPosition(point);
    // The verb's parse reports its own error, so none is added here. r_verb is written only once
    // everything has succeeded.
    if (verb->parse(point) != kXoParseStatusNormal) {
        delete verb;
        return kXoParseStatusError;
    }
    // A verb's parse stops after its last operand. In "_internal caughtSignal now" it reads
    // nothing, and the leftover "now" is refused here.
    if (!XoSyntaxAtEnd(point)) {
        delete verb;
        return XoSyntaxFail(point, kXoParseErrorInternalEnd);
    }
    r_verb = verb;
    return kXoParseStatusNormal;
}
