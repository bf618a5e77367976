// The small steps that statement parsers share: reading and skipping words, looking words up in
// the keyword tables, required and optional ("with rollback") expressions, chunks and target
// lists; and, for exec, resolving a chunk to an object of the kinds a statement accepts.
#pragma once

#include "script/parse/node.h"

#include <cstdint>
#include <initializer_list>

class XoChunk;
struct XoObjectPtr; // an object with its part

// Adds the parse error at the point (the current token as hint) and answers failure.
XoParseStatus XoSyntaxFail(XoScriptPoint& point, uint16_t code);

// Reads the next token: normal, end of line, end of text or error (a tokenizer error).
XoParseStatus XoSyntaxNext(XoScriptPoint& point);
// Consumes the next token when it is one of the words; otherwise leaves the position as it was.
bool XoSyntaxSkip(XoScriptPoint& point, std::initializer_list<const char*> words);
// Whether the current token is one of the words.
bool XoSyntaxIs(XoScriptPoint& point, std::initializer_list<const char*> words);
// The row of the current token in a keyword table, or null.
const XoKeywordRow* XoSyntaxRow(const XoScriptPoint& point, uint32_t table);
// Consumes the next token when it is a word of the table (of the factor type, unless the type is
// kXoSyntaxAnyType) and answers its code; otherwise leaves the position as it was.
inline constexpr uint32_t kXoSyntaxAnyType = 0xFFFFFFFF;
bool XoSyntaxSkipTableWord(XoScriptPoint& point, uint32_t table, uint32_t factor_type, uint32_t& r_code);
// Whether the statement ends at the position: a line end, the end of the text, or the "else" of
// a one-line if. Nothing is consumed.
bool XoSyntaxAtEnd(XoScriptPoint& point);

// A required expression (single_factor: one factor, as options and keywords take); its failure is
// the given parse error.
XoParseStatus XoSyntaxExpression(XoScriptPoint& point, uint16_t code, XoExpression*& r_expression,
                                 bool single_factor = false, bool comma_is_operator = false);
// An optional expression with rollback: parsed quietly; on failure nothing is kept, the position
// is restored and r_expression stays null.
void XoSyntaxTryExpression(XoScriptPoint& point, XoExpression*& r_expression);
// A required chunk (an object reference or a text chunk).
XoParseStatus XoSyntaxChunk(XoScriptPoint& point, uint16_t code, XoChunk*& r_chunk, bool destination = false);
// An optional chunk or target list with rollback.
void XoSyntaxTryChunk(XoScriptPoint& point, XoChunk*& r_chunk, bool destination = false);
void XoSyntaxTryTargetList(XoScriptPoint& point, XoChunk*& r_targets, bool destination = false);

// Resolves the chunk to an object. When it does not resolve, raises `code` after whatever the
// lookup raised (a `code` of 0: the status is error with no error of the statement's own). With
// `types`, the object's type must be one of them, else `wrong_type` is raised.
bool XoStatementResolveObject(XoExecContext& context, XoChunk* chunk, uint16_t code, XoObjectPtr& r_object);
bool XoStatementResolveObjectOfType(XoExecContext& context, XoChunk* chunk, uint16_t code,
                                    std::initializer_list<uint32_t> types, uint16_t wrong_type,
                                    XoObjectPtr& r_object);
// The object's type code (41 stack, 46 card, 48 group, 50 button ... 60 field).
uint32_t XoStatementObjectType(const XoObjectPtr& object);
