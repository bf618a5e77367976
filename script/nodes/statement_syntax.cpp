// Shared parse and resolve steps of the statement nodes.
#include "script/nodes/statement_syntax.h"

#include "exec/library_types.h"
#include "objects/object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <algorithm>

XoParseStatus XoSyntaxFail(XoScriptPoint& point, uint16_t code) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

XoParseStatus XoSyntaxNext(XoScriptPoint& point) {
    uint32_t type = 0;
    return point.nextToken(type);
}

bool XoSyntaxIs(XoScriptPoint& point, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* word) { return point.tokenIsCString(word); });
}

bool XoSyntaxSkip(XoScriptPoint& point, std::initializer_list<const char*> words) {
    if (XoSyntaxNext(point) != kXoParseStatusNormal) {
        return false;
    }
    if (XoSyntaxIs(point, words)) return true;
    point.backUp();
    return false;
}

const XoKeywordRow* XoSyntaxRow(const XoScriptPoint& point, uint32_t table) {
    const XoKeywordRow* row = nullptr;
    if (point.lookupKeyword(table, row) != kXoParseStatusNormal) return nullptr;
    return row;
}

bool XoSyntaxSkipTableWord(XoScriptPoint& point, uint32_t table, uint32_t factor_type, uint32_t& r_code) {
    if (XoSyntaxNext(point) != kXoParseStatusNormal) return false;
    const XoKeywordRow* row = XoSyntaxRow(point, table);
    if (row != nullptr && (factor_type == kXoSyntaxAnyType || row->token_type == factor_type)) {
        r_code = row->code;
        return true;
    }
    point.backUp();
    return false;
}

bool XoSyntaxAtEnd(XoScriptPoint& point) {
    XoParseStatus read = XoSyntaxNext(point);
    // Reading a line end does not move past it.
    if (read != kXoParseStatusNormal) return read != kXoParseStatusError;
    bool is_else = point.tokenIsCString("else");
    point.backUp();
    return is_else;
}

XoParseStatus XoSyntaxExpression(XoScriptPoint& point, uint16_t code, XoExpression*& r_expression,
                                 bool single_factor, bool comma_is_operator) {
    // A form given twice ("with message a with message b") keeps the last; a failed parse hands
    // back what it had built, which goes here, so that no caller holds half a tree.
    delete r_expression;
    r_expression = nullptr;
    if (point.parseExpression(single_factor, comma_is_operator, r_expression) != kXoParseStatusNormal) {
        delete r_expression;
        r_expression = nullptr;
        return XoSyntaxFail(point, code);
    }
    return kXoParseStatusNormal;
}

void XoSyntaxTryExpression(XoScriptPoint& point, XoExpression*& r_expression) {
    XoScriptPoint saved;
    saved.assign(point);
    XoExpression* expression = nullptr;
    XoParseStatus parsed;
    {
        XoErrorLockGuard quiet;
        parsed = point.parseExpression(false, false, expression);
    }
    if (parsed == kXoParseStatusNormal) {
        delete r_expression;
        r_expression = expression;
        return;
    }
    delete expression;
    point.assign(saved);
}

XoParseStatus XoSyntaxChunk(XoScriptPoint& point, uint16_t code, XoChunk*& r_chunk, bool destination) {
    XoChunk* chunk = new (std::nothrow) XoChunk(destination);
    if (chunk == nullptr) return kXoParseStatusError;
    if (chunk->parse(point, false) != kXoParseStatusNormal) {
        delete chunk;
        return XoSyntaxFail(point, code);
    }
    r_chunk = chunk;
    return kXoParseStatusNormal;
}

void XoSyntaxTryChunk(XoScriptPoint& point, XoChunk*& r_chunk, bool destination) {
    XoScriptPoint saved;
    saved.assign(point);
    XoChunk* chunk = new (std::nothrow) XoChunk(destination);
    if (chunk == nullptr) return;
    XoParseStatus parsed;
    {
        XoErrorLockGuard quiet;
        parsed = chunk->parse(point, false);
    }
    if (parsed == kXoParseStatusNormal) {
        r_chunk = chunk;
        return;
    }
    delete chunk;
    point.assign(saved);
}

void XoSyntaxTryTargetList(XoScriptPoint& point, XoChunk*& r_targets, bool destination) {
    XoScriptPoint saved;
    saved.assign(point);
    XoChunk* targets = nullptr;
    XoParseStatus parsed;
    {
        XoErrorLockGuard quiet;
        parsed = XoStatement::parseTargetList(point, targets, destination);
    }
    if (parsed == kXoParseStatusNormal) {
        r_targets = targets;
        return;
    }
    XoChunkListDelete(targets);
    point.assign(saved);
}

bool XoStatementResolveObject(XoExecContext& context, XoChunk* chunk, uint16_t code, XoObjectPtr& r_object) {
    XoObjectPtr object{nullptr, 0};
    if (chunk == nullptr || !chunk->getObject(context, object) || object.object == nullptr) {
        // The statement's own error follows the lookup's (91 no such stack, then 106 for clone).
        if (code != 0)
            context.raiseError(code, nullptr);
        else
            context.status = kXoExecStatusError;
        return false;
    }
    r_object = object;
    return true;
}

bool XoStatementResolveObjectOfType(XoExecContext& context, XoChunk* chunk, uint16_t code,
                                    std::initializer_list<uint32_t> types, uint16_t wrong_type,
                                    XoObjectPtr& r_object) {
    XoObjectPtr object{nullptr, 0};
    if (!XoStatementResolveObject(context, chunk, code, object)) return false;
    if (std::find(types.begin(), types.end(), XoStatementObjectType(object)) == types.end()) {
        context.raiseError(wrong_type, nullptr);
        return false;
    }
    r_object = object;
    return true;
}

uint32_t XoStatementObjectType(const XoObjectPtr& object) {
    return object.object != nullptr ? object.object->getTypeCode() : 0;
}
