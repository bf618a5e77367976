// "delete" and "clear". The forms are tried in order: a variable, the session, a file, folder or
// url, then a list of targets; without targets the selection is deleted.
#include "script/nodes/object_statements.h"

#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_interface_exec.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "network/network_services.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

#include <new>

// The statement owns its parsed pieces: the path expression, the variable reference and the whole
// list of targets linked through nextTarget.
XoDeleteStatement::~XoDeleteStatement() {
    delete m_path;
    XoChunkListDelete(m_targets);
    delete m_variable;
}

// Called once the kind word has been read. That word isn't stored, so "local x" and "global x"
// both reach exec as a plain variable reference.
XoParseStatus XoDeleteStatement::parseVariable(XoScriptPoint& point) {
    uint32_t type = 0;
    XoNameRef name = nullptr;
    XoExpression* reference = nullptr;
    // The tests depend on their order: the token's name is fetched only for an identifier, and
    // looked up only when it isn't null.
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier ||
        (name = point.getTokenName()) == nullptr || point.findVariable(name, reference) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorDeleteVariable, point);
        return kXoParseStatusError;
    }
    // Subscripts name an element to remove.
    m_variable = static_cast<XoVariableReference*>(reference);
    // The reference is already held by m_variable here, so the destructor frees it even when its
    // subscripts fail to parse.
    if (m_variable->parse(point, false) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorDeleteVariable, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

XoParseStatus XoDeleteStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    // A bare "delete" is valid: every member keeps its initial value, and exec then falls through
    // to deleting the selection.
    if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
    if (read != kXoParseStatusNormal) return kXoParseStatusError;
    for (const char* word : {"variable", "var", "local", "global", "constant"})
        if (point.tokenIsCString(word)) return parseVariable(point);
    if (point.tokenIsCString("session")) {
        m_session = true;
        return kXoParseStatusNormal;
    }
    bool file = point.tokenIsCString("file") || point.tokenIsCString("folder") || point.tokenIsCString("directory");
    if (file || point.tokenIsCString("url")) {
        // "file", "folder" and "directory" all become kPathFile and share one call in exec; only
        // "url" takes the network route.
        m_url = file ? kPathFile : kPathUrl;
        if (point.parseExpression(false, false, m_path) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorDeletePath, point);
            return kXoParseStatusError;
        }
        return kXoParseStatusNormal;
    }
    // The token read for the keyword tests belongs to the first target, so it goes back before the
    // list is parsed.
    point.backUp();
    // The targets are tried quietly; a failed list leaves none, and the selection is deleted.
    XoScriptPoint saved;
    // Saved after the back-up, so a failed list puts the point back in front of the token that
    // follows "delete".
    saved.assign(point);
    XoParseStatus listed;
    {
        // The guard lasts only for this block, so errors are no longer held back when the result
        // is checked.
        XoErrorLockGuard quiet;
        listed = parseTargetList(point, m_targets, true);
    }
    if (listed != kXoParseStatusNormal) {
        XoChunkListDelete(m_targets);
        point.assign(saved);
        // A failed list alone isn't an error, but one that is pending still stops the parse.
        if (XoErrorIsPending()) return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoDeleteStatement::exec(XoExecContext& context) {
    // A successful parse fills in at most one form, and with none filled in the selection is
    // deleted.
    if (m_variable != nullptr) {
        XoEngineExecDeleteVariable(context, m_variable);
        return;
    }
    if (m_session) {
        context.raiseError(kXoExecErrorDeleteSession, nullptr);
        return;
    }
    if (m_path != nullptr) {
        XoAutoRef<XoString> path;
        // If the path doesn't evaluate to a string, nothing is deleted.
        if (!context.evalExprAsString(m_path, kXoExecErrorDeletePath, path.out())) return;
        if (m_url == kPathUrl)
            XoNetworkExecDeleteUrl(context, path.get());
        else
            XoFilesExecDeleteFile(context, path.get());
        return;
    }
    if (m_targets == nullptr) {
        XoInterfaceExecDelete(context);
        return;
    }
    execTargets(context);
}

void XoDeleteStatement::execTargets(XoExecContext& context) {
    // The first target decides whether the list is handled at all; the loop below holds the later
    // ones to the same kind.
    if (!m_targets->isVariableTextChunk()) {
        // Field text and objects need the object model.
        context.raiseNotBuilt(m_targets->isTextChunk() ? "deleting text of fields" : "deleting objects");
        return;
    }
    // Every range is found before anything is deleted.
    struct Records {
        XoVariableChunk* chunks = nullptr;
        uint32_t count = 0;
        // Runs on every way out, early returns included, and frees the containers of the ranges
        // marked so far.
        ~Records() {
            for (uint32_t i = 0; i < count; i++) delete chunks[i].container;
            XoMemoryDeleteArray(chunks);
        }
    } records;
    for (XoChunk* target = m_targets; target != nullptr; target = target->nextTarget) {
        // With a variable chunk first and a field chunk second, the first is only marked when this
        // error is raised, so no text has changed.
        if (!target->isVariableTextChunk()) {
            context.raiseError(kXoExecErrorDeleteMixed, nullptr);
            return;
        }
        XoVariableChunk chunk;
        if (!target->markVariableChunk(context, chunk)) return;
        void* grown = records.chunks;
        uint32_t count = records.count;
        if (!XoMemoryResizeArray(count + 1, sizeof(XoVariableChunk), grown, count)) {
            // This chunk isn't in the array yet, so the Records destructor wouldn't free its
            // container.
            delete chunk.container;
            context.raiseError(kXoExecErrorOutOfMemory, nullptr);
            return;
        }
        records.chunks = static_cast<XoVariableChunk*>(grown);
        // From here the record owns the container. For a third target the array grows to 3, the
        // chunk goes into index 2 and count becomes 3.
        records.chunks[records.count++] = chunk;
    }
    XoEngineExecDeleteVariableChunks(context, records.chunks, records.count);
}
