// The script point: the cursor every parser of the script language reads script text with, and
// its tokenizer. The text is UTF-16 followed by one zero code unit; the tokenizer drops blanks and
// comments, joins continued lines and reports line ends (or ";") and the end of the text apart
// from tokens, so that statement parsers can treat a line as the end of a statement. Keywords are
// found by looking the current token up in a keyword table (script/parse/keyword_tables.h).
#pragma once

#include "foundation/values/value.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoExecContext;
class XoExpression;
class XoHandlerList;
class XoObject;
class XoScriptHandler;

// The result of the scanning operations and of every parse operation of the language.
enum XoParseStatus : uint32_t {
    kXoParseStatusError = 0,
    kXoParseStatusNormal = 1,    // a token was read
    kXoParseStatusEndOfLine = 2, // a line end or ";"
    kXoParseStatusEndOfText = 3,
    kXoParseStatusNoMatch = 4,
    kXoParseStatusComplete = 5, // operators only: needs no operand, or read its right side itself
};

// Character classes, which are also the token types.
enum XoTokenType : uint32_t {
    kXoTokenTypeOther = 0,
    kXoTokenTypeEndOfText = 2,
    kXoTokenTypeLineEnd = 3,
    kXoTokenTypeBlank = 4,
    kXoTokenTypeComment = 5,
    kXoTokenTypeOperator = 6,
    kXoTokenTypeMinus = 7,
    kXoTokenTypeNumber = 8,
    kXoTokenTypeLeftParen = 9,
    kXoTokenTypeRightParen = 10,
    kXoTokenTypeLeftBracket = 11,
    kXoTokenTypeRightBracket = 12,
    kXoTokenTypeComma = 13,
    kXoTokenTypeSemicolon = 14,
    kXoTokenTypeIdentifier = 15,
    kXoTokenTypeContinuation = 16,
    kXoTokenTypeLiteral = 17,
    kXoTokenTypeLeftBrace = 18,
    kXoTokenTypeRightBrace = 19,
    kXoTokenTypeServerText = 20, // token type only: server-page text outside the script tags
    kXoTokenTypeQuestionMark = 21,
};

// The code point at x_index of `units` (count units): a high surrogate followed, within the
// count, by a low surrogate gives the combined code point and advances the index by 2; anything
// else gives the unit and advances by 1. An index at or past the count gives 0 and stays.
XoCodepoint XoScriptDecodeCodePoint(const XoUnichar* units, uint32_t count, uint32_t& x_index);

class XoScriptPoint {
  public:
    // An empty text at line 0, column 0 with no object, handler list or handler.
    XoScriptPoint();
    ~XoScriptPoint();
    XoScriptPoint(const XoScriptPoint&) = delete;
    XoScriptPoint& operator=(const XoScriptPoint&) = delete;

    // Construction. Each starts the point at the first code unit with no token; the flags are
    // cleared. They fail (pending error) only when memory runs out, leaving the point unchanged.
    // `data` holds UTF-16 code units ending with a zero unit; data that does not end so is
    // copied with the terminator added, never read past its end.
    bool initFromData(XoDataRef data, XoObject* object, XoHandlerList* handler_list);
    bool initFromStringWithObject(XoStringRef string, XoObject* object, XoHandlerList* handler_list);
    bool initFromContext(const XoExecContext& context);
    bool initFromContextAndString(const XoExecContext& context, XoStringRef string);
    bool initFromString(XoStringRef string);

    // A second point over the same text (retained) with every field copied except the token,
    // which is empty with type 0. `r_copy` must be a fresh point.
    void copy(XoScriptPoint& r_copy) const;
    // Every field of `other`, token name included; what is dropped is released.
    void assign(const XoScriptPoint& other);

    // Scanning.
    XoParseStatus nextToken(uint32_t& r_type);
    XoParseStatus nextTokenSkippingLines();
    XoParseStatus skipToEndOfLine();
    XoParseStatus backUp();
    // Keyword lookup of the current token in a table: 1 with the row, 4 for a literal, an empty
    // token, a token with a character that has no native form, or no matching row.
    XoParseStatus lookupKeyword(uint32_t table_id, const XoKeywordRow*& r_row) const;
    // Reads the next token and consumes it when it is a keyword of the table with the given row
    // type (and, when `code` is not 0, that code); else steps back and answers 4.
    XoParseStatus skipKeyword(uint32_t table_id, uint32_t row_type, uint32_t code);

    // The token as a name, made on first request and kept until the next token; null with the
    // out-of-memory error pending when it cannot be made. Lent.
    XoNameRef getTokenName();
    // That name's string, or null as above. Lent.
    XoStringRef getTokenString();
    // Whether the token equals the text compared normalised and caselessly.
    bool tokenIsCString(const char* text);
    void clearToken();

    // Cursor primitives; reading past the end yields the zero code point.
    void advance(uint32_t count);
    XoCodepoint peek() const;
    XoCodepoint peekAt(uint32_t count) const;
    void setPosition(const XoUnichar* position);
    XoCodepoint getCodePoint() const { return m_code_point; }

    static uint32_t charClass(XoCodepoint codepoint);
    static bool isIdentifierChar(XoCodepoint codepoint, bool first);

    // The expression parser of the language (built with the expression nodes): reads one
    // expression into r_root. Answers 1 or 0.
    XoParseStatus parseExpression(bool single_factor, bool comma_is_operator, XoExpression*& r_root);

    // Constants (built with the expression parser). parseConstant: 1 with a literal node for the
    // current token when it names a constant (one the handler being parsed or its list declares
    // first, then a built-in one), 4 when it names none, 0 when memory runs out.
    XoParseStatus parseConstant(XoExpression*& r_expression);
    // The row of the built-in constants table that the current token names.
    bool findBuiltinConstant(uint32_t& r_index) const;
    // Whether the token, compared exactly, is the text of a string constant or the name of the
    // true, false or infinity constant.
    bool tokenMatchesConstant();

    // Names, resolved in the handler being parsed or, at script level, its handler list (built
    // with handlers and variables). Each answers 1 with a new node, 4 when the name is unknown
    // (findVariable, findDeclaredConstant), 0 on failure.
    XoParseStatus findDeclaredConstant(XoNameRef name, XoExpression*& r_literal);
    XoParseStatus findVariable(XoNameRef name, XoExpression*& r_reference);
    // Looks the name up and otherwise declares a local (a script local at script level) holding
    // `initial`, or, for an unquoted literal, one that reads as the name until it is set.
    XoParseStatus findOrDeclareVariable(XoNameRef name, XoValueRef initial, XoExpression*& r_reference);
    XoParseStatus findOrDeclareUnquoted(XoNameRef name, XoExpression*& r_reference);

    // The position rule of nodes and errors: the line, and the column less the code units
    // between the previous token start and the position, at least 1.
    void getNodePosition(uint16_t& r_line, uint16_t& r_column) const;

    // Field access.
    XoDataRef getText() const { return m_text; }
    uint32_t getLength() const { return m_length; }
    XoObject* getObject() const { return m_object; }
    XoHandlerList* getHandlerList() const { return m_handler_list; }
    XoScriptHandler* getHandler() const { return m_handler; }
    void setHandler(XoScriptHandler* handler) { m_handler = handler; }
    const XoUnichar* getPosition() const { return m_position; }
    const XoUnichar* getTokenStart() const { return m_token_start; }
    const XoUnichar* getPreviousTokenStart() const { return m_previous_token_start; }
    const XoUnichar* getEnd() const { return m_end; }
    const XoUnichar* getTokenText() const { return m_token_text; }
    int32_t getTokenLength() const { return m_token_length; }
    uint32_t getTokenType() const { return m_token_type; }
    uint16_t getLine() const { return m_line; }
    uint16_t getColumn() const { return m_column; }
    void setLine(uint16_t line) { m_line = line; }
    void setColumn(uint16_t column) { m_column = column; }
    bool getEscapes() const { return m_escapes != 0; }
    void setEscapes(bool escapes) { m_escapes = escapes ? 1 : 0; }
    bool getServerMode() const { return m_server_mode != 0; }
    void setServerMode(bool server_mode) { m_server_mode = server_mode ? 1 : 0; }
    bool getInTag() const { return m_in_tag != 0; }

  private:
    void reset(XoDataRef text, uint32_t length, XoObject* object, XoHandlerList* handler_list,
               XoScriptHandler* handler, uint16_t line_and_column);
    bool initFromStringText(XoStringRef string, XoObject* object, XoHandlerList* handler_list,
                            XoScriptHandler* handler, uint16_t line_and_column);
    // Moves the position to `target` (not past the end), the column following the units passed.
    void moveTo(const XoUnichar* target);
    // Moves over the line end at the position (CR LF as one) and starts a new line.
    void passLineEnd();
    bool atLineEnd() const;
    bool atPair(XoUnichar first, XoUnichar second) const;
    XoCodepoint codePointAt(const XoUnichar* at, uint8_t* r_size) const;
    void decode();
    XoParseStatus skipSpace();
    XoParseStatus skipCommentToLineEnd();
    XoParseStatus skipBlockComment();
    XoParseStatus scanServerText(uint32_t& r_type, bool& r_token);
    void scanNumber();
    void scanIdentifier();
    XoParseStatus scanLiteral();

    XoDataRef m_text;
    uint32_t m_length;
    XoObject* m_object;
    XoHandlerList* m_handler_list;
    XoScriptHandler* m_handler;
    const XoUnichar* m_position;
    const XoUnichar* m_token_start;
    const XoUnichar* m_previous_token_start;
    const XoUnichar* m_end;
    const XoUnichar* m_token_text;
    int32_t m_token_length;
    XoNameRef m_token_name;
    uint16_t m_line;
    uint16_t m_column;
    uint8_t m_escapes;
    uint32_t m_token_type;
    XoCodepoint m_code_point;
    uint8_t m_code_point_size;
    uint8_t m_server_mode;
    uint8_t m_in_tag;
    uint8_t m_saved_in_tag;
    // The current token's native text and keyword hash, made at its first keyword lookup (the
    // parsers look one token up in several tables): valid while m_native_for and
    // m_native_length are the token's text and length; m_native_ok is false for a token with
    // no native form.
    mutable const XoUnichar* m_native_for;
    mutable int32_t m_native_length;
    mutable uint32_t m_native_hash;
    mutable bool m_native_ok;
    mutable char m_native[64];
};
