// "rename" and the "files" and "folders" functions.
#include "script/nodes/file_nodes.h"

#include "exec/library_files.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_words.h"
#include "script/parse/chunk_types.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <iterator>

namespace {

XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

} // namespace

// Rename.

XoRenameStatement::~XoRenameStatement() {
    delete m_old;
    delete m_new;
}

XoParseStatus XoRenameStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    bool found = false;
    if (XoSkipOneOf(point, {"file"}, found) != kXoParseStatusNormal ||
        XoSkipOneOf(point, {"folder", "directory"}, found) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (point.parseExpression(false, false, m_old) != kXoParseStatusNormal)
        return Fail(kXoParseErrorRenamePath, point);
    if (XoSkipOneOf(point, {"to"}, found) != kXoParseStatusNormal) return kXoParseStatusError;
    if (point.parseExpression(false, false, m_new) != kXoParseStatusNormal)
        return Fail(kXoParseErrorRenamePath, point);
    return kXoParseStatusNormal;
}

void XoRenameStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> old_path;
    XoAutoRef<XoString> new_path;
    if (!context.evalExprAsString(m_old, kXoExecErrorRenameOld, old_path.out()) ||
        !context.evalExprAsString(m_new, kXoExecErrorRenameNew, new_path.out()))
        return;
    XoFilesExecRename(context, old_path.get(), new_path.get());
}

// Files and folders.

XoFilesFunction::~XoFilesFunction() {
    delete m_folder;
    delete m_kind;
}

XoParseStatus XoFilesFunction::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    if (the) return kXoParseStatusNormal;
    XoExpression* arguments[2] = {};
    if (parseVariadicArguments(point, 0, 2, arguments) != kXoParseStatusNormal)
        return Fail(m_files ? kXoParseErrorFiles : kXoParseErrorFolders, point);
    m_folder = arguments[0];
    m_kind = arguments[1];
    return kXoParseStatusNormal;
}

void XoFilesFunction::eval(XoExecContext& context, XoExecValue& r_value) {
    XoAutoRef<XoString> folder;
    if (m_folder != nullptr &&
        !context.evalExprAsString(m_folder, m_files ? kXoExecErrorFilesFolder : kXoExecErrorFoldersFolder,
                                  folder.out()))
        return;
    bool detailed = false;
    bool utf8 = false;
    if (m_kind != nullptr) {
        uint16_t code = m_files ? kXoExecErrorFilesKind : kXoExecErrorFoldersKind;
        XoAutoRef<XoString> kind;
        if (!context.evalExprAsString(m_kind, code, kind.out())) return;
        if (XoStringIsEqualToCString(kind.get(), "detailed", kXoStringOptionsNormalizedCaseless)) {
            detailed = true;
        } else if (XoStringIsEqualToCString(kind.get(), "detailed-utf8",
                                            kXoStringOptionsNormalizedCaseless)) {
            detailed = true;
            utf8 = true;
        } else if (!XoStringIsEmpty(kind.get())) {
            context.raiseError(code, nullptr);
            return;
        }
    }
    XoStringRef listing = nullptr;
    XoFilesEvalFilesOrFolders(context, folder.get(), m_files, detailed, utf8, listing);
    if (context.hasError()) {
        XoValueRelease(listing);
        return;
    }
    r_value.payload.string = listing != nullptr ? listing : XoValueRetainAs(kXoEmptyString);
    r_value.type = kXoExecValueTypeString;
}
