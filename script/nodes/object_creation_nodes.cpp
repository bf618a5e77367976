// "create", "clone", "delete" and "clear", "copy" and "cut", "paste", "undo", "redo", "define".
#include "script/nodes/object_creation_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_interface_exec.h"
#include "exec/library_pasteboard.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "network/network_services.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/chunk_types.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

XoDeleteStatement::~XoDeleteStatement() {
    delete m_path;
    XoChunkListDelete(m_targets);
    delete m_variable;
}

XoParseStatus XoDeleteStatement::parseVariable(XoScriptPoint& point) {
    uint32_t type = 0;
    XoNameRef name = nullptr;
    XoExpression* reference = nullptr;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier ||
        (name = point.getTokenName()) == nullptr ||
        point.findVariable(name, reference) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorDeleteVariable, point);
        return kXoParseStatusError;
    }
    // Subscripts name an element to remove.
    m_variable = static_cast<XoVariableReference*>(reference);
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
    if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
    if (read != kXoParseStatusNormal) return kXoParseStatusError;
    for (const char* word : {"variable", "var", "local", "global", "constant"})
        if (point.tokenIsCString(word)) return parseVariable(point);
    if (point.tokenIsCString("session")) {
        m_session = true;
        return kXoParseStatusNormal;
    }
    bool file =
        point.tokenIsCString("file") || point.tokenIsCString("folder") || point.tokenIsCString("directory");
    if (file || point.tokenIsCString("url")) {
        m_url = file ? kPathFile : kPathUrl;
        if (point.parseExpression(false, false, m_path) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorDeletePath, point);
            return kXoParseStatusError;
        }
        return kXoParseStatusNormal;
    }
    point.backUp();
    // The targets are tried quietly; a failed list leaves none, and the selection is deleted.
    XoScriptPoint saved;
    saved.assign(point);
    XoParseStatus listed;
    {
        XoErrorLockGuard quiet;
        listed = parseTargetList(point, m_targets, true);
    }
    if (listed != kXoParseStatusNormal) {
        XoChunkListDelete(m_targets);
        point.assign(saved);
        if (XoErrorIsPending()) return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoDeleteStatement::exec(XoExecContext& context) {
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
    if (m_targets->isVariableTextChunk()) {
        execVariableChunks(context);
        return;
    }
    XoObjectPtr first{nullptr, 0};
    if (!XoStatementResolveObject(context, m_targets, 0, first)) return;
    if (m_targets->isTextChunk()) {
        // Every range is found before any text is deleted.
        std::vector<XoFieldTextRecord> records;
        for (XoChunk* target = m_targets; target != nullptr; target = target->nextTarget) {
            if (!target->isTextChunk()) {
                context.raiseError(kXoExecErrorDeleteMixed, nullptr);
                break;
            }
            XoFieldTextRecord record;
            if (!target->markFieldText(context, record)) break;
            records.push_back(record);
        }
        if (context.status != kXoExecStatusError)
            XoInterfaceExecDeleteObjectChunks(context, records.data(), static_cast<uint32_t>(records.size()));
        for (XoFieldTextRecord& record : records)
            XoValueRelease(record.value);
        return;
    }
    std::vector<XoObjectPtr> objects{first};
    for (XoChunk* target = m_targets->nextTarget; target != nullptr; target = target->nextTarget) {
        XoObjectPtr object{nullptr, 0};
        if (!XoStatementResolveObject(context, target, 0, object)) return;
        objects.push_back(object);
    }
    XoInterfaceExecDeleteObjects(context, objects.data(), static_cast<uint32_t>(objects.size()));
}

void XoDeleteStatement::execVariableChunks(XoExecContext& context) {
    // Every range is found before anything is deleted.
    struct Records {
        XoVariableChunk* chunks = nullptr;
        uint32_t count = 0;
        ~Records() {
            for (uint32_t i = 0; i < count; i++)
                delete chunks[i].container;
            XoMemoryDeleteArray(chunks);
        }
    } records;
    for (XoChunk* target = m_targets; target != nullptr; target = target->nextTarget) {
        if (!target->isVariableTextChunk()) {
            context.raiseError(kXoExecErrorDeleteMixed, nullptr);
            return;
        }
        XoVariableChunk chunk;
        if (!target->markVariableChunk(context, chunk)) return;
        void* grown = records.chunks;
        uint32_t count = records.count;
        if (!XoMemoryResizeArray(count + 1, sizeof(XoVariableChunk), grown, count)) {
            delete chunk.container;
            context.raiseError(kXoExecErrorOutOfMemory, nullptr);
            return;
        }
        records.chunks = static_cast<XoVariableChunk*>(grown);
        records.chunks[records.count++] = chunk;
    }
    XoEngineExecDeleteVariableChunks(context, records.chunks, records.count);
}

// Create.

namespace {

// The object types "create" makes.
constexpr uint32_t kObjectTypes[] = {41, 45, 46, 48, 50, 51, 52, 53, 54, 55, 56, 59, 60};
enum : uint32_t { kStack = 41, kCard = 46, kGroup = 48, kWidget = 59 };

} // namespace

XoCreateStatement::~XoCreateStatement() {
    delete m_name;
    delete m_target;
    delete m_kind;
    delete m_container;
}

XoParseStatus XoCreateStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"invisible", "hidden", "inv"})) m_flags &= ~kVisible;
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return kXoParseStatusError;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorCreateNothing);
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableFactor);
    if (row == nullptr) return XoSyntaxFail(point, kXoParseErrorCreateWord);
    if (row->token_type == kXoFactorTypeChunk) {
        if (row->code == kXoChunkTypeAlias)
            m_flags |= kAlias;
        else if (std::find(std::begin(kObjectTypes), std::end(kObjectTypes), row->code) !=
                 std::end(kObjectTypes))
            m_type = row->code;
        else
            return XoSyntaxFail(point, kXoParseErrorCreateObject);
    } else if (row->token_type == kXoFactorTypeProperty && row->code == kXoPropertyIdScript) {
        if (!XoSyntaxSkip(point, {"only"}) || !XoSyntaxSkip(point, {"stack"}))
            return XoSyntaxFail(point, kXoParseErrorCreateObject);
        m_flags |= kScriptOnly;
    } else if (row->token_type == kXoFactorTypeProperty && row->code == kXoPropertyIdDefaultfolder) {
        m_flags |= kFolder;
    } else {
        return XoSyntaxFail(point, kXoParseErrorCreateWord);
    }
    if ((m_flags & (kAlias | kFolder)) != 0) {
        // The path is required: its own errors are not recorded, only this one where it failed.
        XoParseStatus parsed;
        {
            XoErrorLockGuard quiet;
            parsed = point.parseExpression(false, false, m_name);
        }
        if (parsed != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorCreateName);
        if ((m_flags & kFolder) != 0) return kXoParseStatusNormal;
        if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorCreateAliasTo);
        if (!XoSyntaxSkip(point, {"file"})) XoSyntaxSkip(point, {"folder", "directory"});
        return XoSyntaxExpression(point, kXoParseErrorCreateAliasTarget, m_target);
    }
    XoSyntaxTryExpression(point, m_name);
    if (m_type == kWidget &&
        (!XoSyntaxSkip(point, {"as"}) ||
         XoSyntaxExpression(point, kXoParseErrorCreateObject, m_kind) != kXoParseStatusNormal))
        return XoSyntaxFail(point, kXoParseErrorCreateObject);
    if (XoSyntaxSkip(point, {"in"}) || (m_type == kStack && XoSyntaxSkip(point, {"with"}))) {
        uint16_t code =
            (m_flags & kScriptOnly) != 0 ? kXoParseErrorCreateObject : kXoParseErrorImportContainer;
        if ((m_flags & kScriptOnly) != 0) return XoSyntaxFail(point, code);
        return XoSyntaxChunk(point, code, m_container);
    }
    return kXoParseStatusNormal;
}

void XoCreateStatement::exec(XoExecContext& context) {
    if ((m_flags & kFolder) != 0) {
        XoAutoRef<XoString> path;
        if (!context.evalExprAsString(m_name, kXoExecErrorCreatePath, path.out())) return;
        XoFilesExecCreateFolder(context, path.get());
        return;
    }
    if ((m_flags & kAlias) != 0) {
        XoAutoRef<XoString> alias, target;
        if (!context.evalExprAsString(m_name, kXoExecErrorCreateAliasName, alias.out()) ||
            !context.evalExprAsString(m_target, kXoExecErrorCreatePath, target.out()))
            return;
        XoFilesExecCreateAlias(context, target.get(), alias.get());
        return;
    }
    XoAutoRef<XoString> name;
    if (!context.evalExprAsStringOrNull(m_name, kXoExecErrorCreatePath, name.out())) return;
    bool invisible = (m_flags & kVisible) == 0;
    if ((m_flags & kScriptOnly) != 0) {
        XoInterfaceExecCreateScriptOnlyStack(context, name.get());
        return;
    }
    XoObjectPtr container{nullptr, 0};
    if (m_type == kStack) {
        if (m_container == nullptr) {
            XoInterfaceExecCreateStack(context, nullptr, name.get(), invisible);
            return;
        }
        if (!XoStatementResolveObjectOfType(context, m_container, kXoExecErrorImportContainer,
                                            {kGroup, kStack}, kXoExecErrorImportContainer, container))
            return;
        if (XoStatementObjectType(container) == kGroup)
            XoInterfaceExecCreateStackWithGroup(context, container.object, name.get(), invisible);
        else
            XoInterfaceExecCreateStack(context, container.object, name.get(), invisible);
        return;
    }
    if (m_type == kCard) {
        if (m_container != nullptr &&
            !XoStatementResolveObjectOfType(context, m_container, kXoExecErrorImportContainer, {kStack},
                                            kXoExecErrorImportContainer, container))
            return;
        XoInterfaceExecCreateCard(context, name.get(), container.object, invisible);
        return;
    }
    XoAutoRef<XoName> kind;
    if (m_type == kWidget && !context.evalExprAsName(m_kind, kXoExecErrorCreatePath, kind.out())) return;
    if (m_container != nullptr &&
        !XoStatementResolveObjectOfType(context, m_container, kXoExecErrorImportContainer, {kGroup, kCard},
                                        kXoExecErrorImportContainer, container))
        return;
    if (m_type == kWidget)
        XoInterfaceExecCreateWidget(context, name.get(), kind.get(), container.object, invisible);
    else
        XoInterfaceExecCreateControl(context, name.get(), m_type, container.object, invisible);
}

// Clone.

XoCloneStatement::~XoCloneStatement() {
    delete m_target;
    delete m_name;
}

XoParseStatus XoCloneStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"invisible", "hidden", "inv"})) m_visible = false;
    if (XoSyntaxChunk(point, kXoParseErrorCloneTarget, m_target) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"as"})) return XoSyntaxExpression(point, kXoParseErrorCloneName, m_name);
    return kXoParseStatusNormal;
}

void XoCloneStatement::exec(XoExecContext& context) {
    XoObjectPtr object{nullptr, 0};
    XoAutoRef<XoString> name;
    if (!XoStatementResolveObject(context, m_target, kXoExecErrorCloneTarget, object) ||
        !context.evalExprAsStringOrNull(m_name, kXoExecErrorCloneName, name.out()))
        return;
    XoInterfaceExecClone(context, object.object, name.get(), !m_visible);
}

// Copy and cut.

XoCopyCutStatement::~XoCopyCutStatement() {
    XoChunkListDelete(m_targets);
    delete m_destination;
}

XoParseStatus XoCopyCutStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxTryTargetList(point, m_targets);
    if (XoSyntaxSkip(point, {"to"}))
        return XoSyntaxChunk(point, kXoParseErrorCopyDestination, m_destination, true);
    return kXoParseStatusNormal;
}

void XoCopyCutStatement::exec(XoExecContext& context) {
    if (m_targets == nullptr) {
        if (m_cut)
            XoPasteboardExecCut(context);
        else
            XoPasteboardExecCopy(context);
        return;
    }
    XoObjectPtr first{nullptr, 0};
    if (!XoStatementResolveObject(context, m_targets, 0, first)) return;
    if (m_targets->isTextChunk()) {
        if (m_targets->nextTarget != nullptr) {
            context.raiseError(kXoExecErrorDeleteMixed, nullptr);
            return;
        }
        // The text named, without the delimiter after it.
        XoFieldTextRecord range;
        if (!m_targets->markFieldText(context, range, false)) {
            if (context.status != kXoExecStatusError) context.raiseError(kXoExecErrorCopyRange, nullptr);
            return;
        }
        XoAutoRef<XoValueHeader> held(range.value);
        if (XoStatementObjectType(first) != 60) {
            context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
            return;
        }
        if (m_cut)
            XoPasteboardExecCutTextToClipboard(context, range);
        else
            XoPasteboardExecCopyTextToClipboard(context, range);
        return;
    }
    std::vector<XoObjectPtr> objects;
    for (XoChunk* target = m_targets; target != nullptr; target = target->nextTarget) {
        if (target->isTextChunk()) {
            context.raiseError(kXoExecErrorDeleteMixed, nullptr);
            return;
        }
        XoObjectPtr object = first;
        if (target != m_targets && !XoStatementResolveObject(context, target, kXoExecErrorCopyTarget, object))
            return;
        objects.push_back(object);
    }
    uint32_t count = static_cast<uint32_t>(objects.size());
    if (m_destination != nullptr) {
        XoObjectPtr destination{nullptr, 0};
        if (!XoStatementResolveObject(context, m_destination, kXoExecErrorCopyTarget, destination)) return;
        if (m_cut)
            XoInterfaceExecCutObjectsToContainer(context, objects.data(), count, destination);
        else
            XoInterfaceExecCopyObjectsToContainer(context, objects.data(), count, destination);
        return;
    }
    if (m_cut)
        XoPasteboardExecCutObjectsToClipboard(context, objects.data(), count);
    else
        XoPasteboardExecCopyObjectsToClipboard(context, objects.data(), count);
}

// Paste, undo.

void XoPasteStatement::exec(XoExecContext& context) {
    XoPasteboardExecPaste(context);
}

void XoUndoStatement::exec(XoExecContext& context) {
    XoInterfaceExecUndo(context);
}

// Define and undefine.

XoDefineStatement::~XoDefineStatement() {
    delete m_target;
}

XoParseStatus XoDefineStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier ||
        XoSyntaxRow(point, kXoKeywordTableFactor) != nullptr)
        return XoSyntaxFail(point, kXoParseErrorDefineName);
    XoSyntaxSkip(point, {"of", "on"});
    return XoSyntaxChunk(point, kXoParseErrorDefineObject, m_target);
}
