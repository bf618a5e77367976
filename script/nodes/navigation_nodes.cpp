// Navigation and window statements.
#include "script/nodes/navigation_nodes.h"

#include "exec/library_interface_exec.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/chunk_types.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "script/parse/statement_ids.h"

#include <cstdio>
#include <new>

namespace {

// The object codes double as a nesting order: a stack (41) holds backgrounds (45), which hold
// cards (46). parseObjectWord compares them as numbers to reject a destination written from the
// outside in, and its switch matches them against codes read from the factor keyword table, so
// they must agree with that table. The remaining names are values for a spec's kind, a field that
// can also hold an ordinal code from 8 to 25.
enum : uint32_t {
    kStack = 41,
    kBackground = 45,
    kCard = 46,
    kButton = 50,
    kWidget = 59,
    kById = kXoGoById,
    kByExpression = kXoGoByExpression,
    kMoveStart = kXoGoMoveStart,
    kMoveBack = kXoGoMoveBack,
    kMoveForth = kXoGoMoveForth,
    kMoveFinish = kXoGoMoveFinish,
    kMoveHome = kXoGoMoveHome,
    kMoveHelp = kXoGoMoveHelp,
};

// The window mode of a command word after "as", or 0.
uint32_t ModeOfStatement(uint32_t statement) {
    // The numbers returned here are the ones XoSubwindowStatement::exec switches on (6 sheet, 8
    // popup, 13 drawer and so on), so the two must change together. A result of 0 tells
    // XoGoStatement::parse that the word is no mode, and it then tries the token as a number.
    switch (statement) {
    case kXoStatementIdToplevel:
        return 1;
    case kXoStatementIdModeless:
        return 3;
    case kXoStatementIdPalette:
        return 4;
    case kXoStatementIdModal:
        return 5;
    case kXoStatementIdSheet:
        return 6;
    case kXoStatementIdPulldown:
        return 7;
    case kXoStatementIdPopup:
        return 8;
    case kXoStatementIdOption:
        return 9;
    case kXoStatementIdDrawer:
        return 13;
    default:
        return 0;
    }
}

// A drawer's edge and alignment: from the position text and the alignment text, or, without
// an alignment, from the position split at its first comma.
bool EvalDrawerPlacement(XoExecContext& context, XoExpression* position, XoExpression* aligned,
                         uint32_t& r_edge, uint32_t& r_alignment) {
    XoAutoRef<XoString> where, alignment;
    if (!context.evalExprAsStringOrNull(position, kXoExecErrorSubwindow, where.out()) ||
        !context.evalExprAsStringOrNull(aligned, kXoExecErrorSubwindow, alignment.out()))
        return false;
    // The defaults are stored before the first early exit, so a missing or empty position gives
    // edge 0 and alignment 3. In that case the alignment text is not looked at, even when the
    // statement has one.
    r_edge = 0;
    r_alignment = 3;
    if (where.get() == nullptr || XoStringGetLength(where.get()) == 0) return true;
    uint32_t comma = 0;
    // An explicit alignment switches the splitting off, and the position is then matched whole,
    // comma included. Otherwise "left,top" has its comma at 4 and a length of 8: the first part is
    // characters 0 to 3, "left", and the rest starts at 5 with length 8 - 4 - 1 = 3, "top". That
    // gives edge 6 and alignment 6. Spaces are kept, so they take part in the comparisons below.
    if (alignment.get() == nullptr &&
        XoStringFirstIndexOfChar(where.get(), ',', 0, kXoStringOptionsExact, comma)) {
        // Both parts are copied out before the position is replaced, because they are read from
        // the string that the reset lets go.
        XoStringRef first = nullptr, rest = nullptr;
        uint32_t length = XoStringGetLength(where.get());
        if (!XoStringCopySubstring(where.get(), XoRange{0, comma}, first) ||
            !XoStringCopySubstring(where.get(), XoRange{comma + 1, length - comma - 1}, rest)) {
            // The second copy can fail after the first was made; until the resets below, nothing
            // else owns that first part.
            XoValueRelease(first);
            context.raiseError(kXoExecErrorOutOfMemory, nullptr);
            return false;
        }
        where.reset(first);
        alignment.reset(rest);
    }
    // A null text matches no word, which lets the alignment tests run when there was neither an
    // alignment nor a comma.
    auto is = [](XoStringRef text, const char* word) {
        return text != nullptr && XoStringIsEqualToCString(text, word, kXoStringOptionsCaseless);
    };
    // Case is ignored, and a word outside this list leaves the edge at 0 without raising an error.
    if (is(where.get(), "right"))
        r_edge = 5;
    else if (is(where.get(), "left"))
        r_edge = 6;
    else if (is(where.get(), "top"))
        r_edge = 7;
    else if (is(where.get(), "bottom"))
        r_edge = 8;
    // The alignment is matched independently of the edge, so no combination of the two is refused
    // here; an unlisted word leaves the default 3.
    if (is(alignment.get(), "left"))
        r_alignment = 1;
    else if (is(alignment.get(), "right"))
        r_alignment = 5;
    else if (is(alignment.get(), "top"))
        r_alignment = 6;
    else if (is(alignment.get(), "bottom"))
        r_alignment = 10;
    return true;
}

} // namespace

// Deleting a spec deletes the rest of its chain as well, so the owner frees the head alone and
// must not delete a spec that is still linked from another.
XoGoSpec::~XoGoSpec() {
    delete expression;
    delete next;
}

// The statement owns all its operands. Deleting m_stacks, the head of the list, frees every stack
// spec through the next pointers.
XoGoStatement::~XoGoStatement() {
    delete m_background;
    delete m_stacks;
    delete m_card;
    delete m_window;
    delete m_widget;
}

// Takes ownership of the expression whether or not it succeeds: when no spec can be allocated the
// expression is deleted here, so callers just return an error and must not free it themselves. The
// expression may be null, as it is for ordinals and for moves without a count. The new spec is not
// linked to anything; callers put it in a list or a member.
XoGoSpec* XoGoStatement::newSpec(uint32_t kind, uint32_t type, XoExpression* expression) {
    XoGoSpec* spec = new (std::nothrow) XoGoSpec();
    if (spec == nullptr) {
        delete expression;
        return nullptr;
    }
    spec->kind = kind;
    spec->type = type;
    spec->expression = expression;
    return spec;
}

// Handles one object word of the destination together with what identifies it: an ordinal read
// before it, or an expression after it. The ordinal is used up, and x_last_type remembers the type
// so that the next object word can be checked against it.
XoParseStatus XoGoStatement::parseObjectWord(XoScriptPoint& point, uint32_t type, uint32_t& x_ordinal,
                                             uint32_t& x_last_type) {
    // Objects must be named from the inside out. A card (46) followed by a stack (41) passes,
    // while a stack followed by a card fails because 46 > 41. Equal types pass, which allows
    // several stack specs in a row. The test uses the type as read, before a URL or field word is
    // turned into a card below.
    if (x_last_type != 0 && type > x_last_type) return XoSyntaxFail(point, kXoParseErrorGoOrder);
    // A waiting ordinal becomes the spec's kind, and no expression is read: the ordinal already
    // says which object is meant.
    uint32_t kind = x_ordinal;
    XoExpression* expression = nullptr;
    if (kind == 0) {
        // Here the word is itself the start of an expression, so it is pushed back and read again
        // as part of it. The value of that expression then identifies a card.
        if (type == kXoChunkTypeUrl || type >= kXoChunkTypeField) {
            // The whole expression names a card.
            point.backUp();
            if (XoSyntaxExpression(point, kXoParseErrorGoExpression, expression) != kXoParseStatusNormal)
                return kXoParseStatusError;
            kind = kByExpression;
            type = kCard;
        } else {
            uint32_t property = 0;
            // A property word between the object word and the expression selects lookup by id;
            // without one, the expression is looked up as kByExpression.
            kind = XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeProperty, property)
                       ? kById
                       : kByExpression;
            if (XoSyntaxExpression(point, kXoParseErrorGoExpression, expression) != kXoParseStatusNormal)
                return kXoParseStatusError;
        }
    }
    // Cleared so that an ordinal applies to one object word and is not carried over to the next.
    x_ordinal = 0;
    XoGoSpec* spec = nullptr;
    switch (type) {
    case kStack:
        if ((spec = newSpec(kind, type, expression)) == nullptr) return kXoParseStatusError;
        // Each stack goes to the front of the list. As objects are read from the inside out, the
        // stack read last, the outermost, ends up at the head: reading A and then B gives B, then
        // A.
        spec->next = m_stacks;
        m_stacks = spec;
        break;
    case kBackground:
        // A later background replaces an earlier one. The assignment that follows also stores null
        // when newSpec fails, so the destructor does not see the deleted pointer.
        delete m_background;
        if ((m_background = newSpec(kind, type, expression)) == nullptr) return kXoParseStatusError;
        break;
    case kCard:
        delete m_card;
        if ((m_card = newSpec(kind, type, expression)) == nullptr) return kXoParseStatusError;
        break;
    default:
        // No spec was made for this type, so the expression read above is still owned here.
        delete expression;
        return XoSyntaxFail(point, kXoParseErrorGoType);
    }
    x_last_type = type;
    return kXoParseStatusNormal;
}

// Reads what follows "in" and ends the statement, since parse returns this result directly. It
// leaves one of three outcomes: m_this_stack set, m_window holding the expression for a named
// window, or neither of them.
XoParseStatus XoGoStatement::parseIn(XoScriptPoint& point) {
    XoSyntaxSkip(point, {"the"});
    if (XoSyntaxSkip(point, {"this", "current"})) {
        XoSyntaxSkip(point, {"stack"});
        m_this_stack = true;
        return kXoParseStatusNormal;
    }
    if (XoSyntaxSkip(point, {"stack", "window"}))
        return XoSyntaxExpression(point, kXoParseErrorGoWindow, m_window);
    // "in a new window": the card opens in a window of its own.
    while (XoSyntaxSkip(point, {"a", "new", "stack", "window", "without", "dialog"})) {
    }
    return kXoParseStatusNormal;
}

// Reads the destination token by token as a small state machine. "expecting" is true while an
// object is still needed, at the start and after an "of", and false once one is complete.
// "ordinal" holds an ordinal waiting for its object word, and "last_type" the type read before.
// For a card 3 of a stack "A", the card word makes a card spec and clears expecting, the "of" sets
// it again, and the stack word adds a stack spec and clears it.
XoParseStatus XoGoStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"invisible", "hidden", "inv"}))
        m_visibility = 2;
    else if (XoSyntaxSkip(point, {"visible", "vis"}))
        m_visibility = 1;
    bool expecting = true;
    uint32_t ordinal = 0;
    uint32_t last_type = 0;
    for (;;) {
        uint32_t token_type = 0;
        XoParseStatus read = point.nextToken(token_type);
        if (read == kXoParseStatusError) return read;
        // The end of the statement leaves the loop rather than returning, because the check after
        // the loop must still deal with a lone ordinal or an unfinished destination.
        if (read != kXoParseStatusNormal) break;
        const XoKeywordRow* go = XoSyntaxRow(point, kXoKeywordTableGoDestination);
        const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableFactor);
        if (token_type != kXoTokenTypeIdentifier || (go == nullptr && row == nullptr)) {
            if (token_type == kXoTokenTypeIdentifier || !expecting) {
                // The token is put back first in both cases. With a complete destination it
                // belongs to whatever is parsed next; otherwise it is the first token of the card
                // expression read below.
                point.backUp();
                if (!expecting) return kXoParseStatusNormal;
                if (hasSpec()) return XoSyntaxFail(point, kXoParseErrorGoExtra);
                // An unknown word names a card.
                XoExpression* expression = nullptr;
                if (XoSyntaxExpression(point, kXoParseErrorGoExpression, expression) != kXoParseStatusNormal)
                    return kXoParseStatusError;
                if ((m_card = newSpec(kByExpression, kCard, expression)) == nullptr)
                    return kXoParseStatusError;
                return kXoParseStatusNormal;
            }
            // A bare literal can only start a destination. After an "of", where a spec already
            // exists, a container has to be introduced by its object word.
            if (hasSpec()) return XoSyntaxFail(point, kXoParseErrorGoExtra);
            // A literal or a number names a stack.
            point.backUp();
            XoExpression* expression = nullptr;
            if (XoSyntaxExpression(point, kXoParseErrorGoExpression, expression) != kXoParseStatusNormal)
                return kXoParseStatusError;
            XoGoSpec* spec = newSpec(kByExpression, kStack, expression);
            if (spec == nullptr) return kXoParseStatusError;
            spec->next = m_stacks;
            m_stacks = spec;
            last_type = kStack;
            expecting = false;
            continue;
        }
        // The go table is consulted before the factor table, so a word found in both acts as a
        // move. The recent ordinal is the exception: it drops through to the ordinal and object
        // handling below.
        if (go != nullptr && go->code != kXoChunkOrdinalRecent) {
            switch (go->code) {
            case kMoveStart:
            case kMoveFinish:
                delete m_card;
                if ((m_card = newSpec(go->code, kCard, nullptr)) == nullptr) return kXoParseStatusError;
                XoSyntaxSkip(point, {"card", "cd"});
                return kXoParseStatusNormal;
            case kMoveBack:
            case kMoveForth: {
                // The "in" form moves inside a widget and creates no spec, just a direction and a
                // widget chunk. That is why exec tests m_widget before it asks for a spec.
                if (XoSyntaxSkip(point, {"in"})) {
                    m_direction = go->code;
                    return XoSyntaxChunk(point, kXoParseErrorGoWidget, m_widget);
                }
                // The count is optional; when there is none the spec carries a null expression.
                XoExpression* count = nullptr;
                XoSyntaxTryExpression(point, count);
                delete m_card;
                if ((m_card = newSpec(go->code, kCard, count)) == nullptr) return kXoParseStatusError;
                return kXoParseStatusNormal;
            }
            case kMoveHome:
            case kMoveHelp: {
                // Home and help are stored as stack specs with the move code as their kind and no
                // expression.
                XoGoSpec* spec = newSpec(go->code, kStack, nullptr);
                if (spec == nullptr) return kXoParseStatusError;
                spec->next = m_stacks;
                m_stacks = spec;
                return kXoParseStatusNormal;
            }
            default:
                return XoSyntaxFail(point, kXoParseErrorGoWord);
            }
        }
        // A word that is only in the go table has no factor row, so it is treated as a chunk word
        // with its go code.
        uint32_t type = row != nullptr ? row->token_type : kXoFactorTypeChunk;
        uint32_t code = row != nullptr ? row->code : go->code;
        if (type == kXoFactorTypeThe || type == kXoFactorTypeTo) continue;
        // Codes 8 to 25 are ordinals. The ordinal waits for an object word, or for the end of the
        // statement, where it selects a card.
        if (type == kXoFactorTypeChunk && code >= 8 && code <= 25) {
            ordinal = code;
            continue;
        }
        if (type == kXoFactorTypeChunk) {
            if (parseObjectWord(point, code, ordinal, last_type) != kXoParseStatusNormal)
                return kXoParseStatusError;
            expecting = false;
            continue;
        }
        if (type == kXoFactorTypeOf) {
            expecting = true;
            continue;
        }
        if (type == kXoFactorTypePreposition) {
            // A preposition cannot follow an "of" or open the statement, since an object is still
            // due.
            if (expecting) return XoSyntaxFail(point, kXoParseErrorGoPreposition);
            if (point.tokenIsCString("as")) {
                XoParseStatus mode_read = point.nextToken(token_type);
                if (mode_read == kXoParseStatusNormal) {
                    const XoKeywordRow* command = XoSyntaxRow(point, kXoKeywordTableCommand);
                    uint32_t mode = command != nullptr && command->token_type == kXoFactorTypeCommand
                                        ? ModeOfStatement(command->code)
                                        : 0;
                    // A window mode may also be given as a number from 1 to 15. This is tried when
                    // the token gave no mode as a command word, so "as 4" stores the same mode as
                    // "as palette".
                    if (mode == 0 && token_type == kXoTokenTypeNumber) {
                        XoStringRef text = point.getTokenString();
                        int32_t number = 0;
                        if (text != nullptr && XoStringToInteger(text, number) && number >= 1 && number <= 15)
                            mode = static_cast<uint32_t>(number);
                    }
                    if (mode != 0) {
                        m_mode = mode;
                        return kXoParseStatusNormal;
                    }
                }
                return XoSyntaxFail(point, kXoParseErrorGoMode);
            }
            // Any other preposition is not part of the destination and is put back. The loop then
            // drops "without" and "dialog" if they are next, and anything else stays unread for
            // the caller.
            point.backUp();
            while (XoSyntaxSkip(point, {"without", "dialog"})) {
            }
            return kXoParseStatusNormal;
        }
        if (type == kXoFactorTypeIn) return parseIn(point);
        if (type == kXoFactorTypePlural) {
            // Of the plural words, just the marked one is accepted. It does not count as an
            // object, so expecting stays as it was.
            if (code != kXoChunkTypeMarked) return XoSyntaxFail(point, kXoParseErrorGoExtra);
            m_marked = true;
            continue;
        }
        // Any other word.
        point.backUp();
        if (!expecting) return kXoParseStatusNormal;
        if (hasSpec()) return XoSyntaxFail(point, kXoParseErrorGoExtra);
        XoExpression* expression = nullptr;
        if (XoSyntaxExpression(point, kXoParseErrorGoExpression, expression) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if ((m_card = newSpec(kByExpression, kCard, expression)) == nullptr) return kXoParseStatusError;
        return kXoParseStatusNormal;
    }
    if (expecting) {
        // The text ended while an object was still due. An ordinal by itself is enough and selects
        // a card; with no ordinal waiting, as after a trailing "of", there is nothing to go to. An
        // ordinal already used by an object word was reset to 0 and so fails here too.
        if (ordinal < 8 || ordinal > 25) return XoSyntaxFail(point, kXoParseErrorGoNothing);
        delete m_card;
        if ((m_card = newSpec(ordinal, kCard, nullptr)) == nullptr) return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Evaluates all operands first and then makes exactly one move, so a failing expression returns
// before anything has been navigated.
void XoGoStatement::exec(XoExecContext& context) {
    context.clearResult();
    if (m_widget != nullptr) {
        XoObjectPtr widget{nullptr, 0};
        if (!XoStatementResolveObjectOfType(context, m_widget, kXoExecErrorGoWidget, {kWidget},
                                            kXoExecErrorGoWidget, widget))
            return;
        XoInterfaceExecGoInWidget(context, widget.object, m_direction == kMoveForth);
        return;
    }
    if (!hasSpec()) {
        context.raiseError(kXoExecErrorGoNothing, nullptr);
        return;
    }
    // The stack, background and card of the destination, or the recent-card move it names.
    XoInterfaceGoDestination destination;
    if (!XoInterfaceEvalGoDestination(context, m_stacks, m_background, m_card, m_marked, destination)) return;
    XoAutoRef<XoString> window;
    // With "this stack" the window expression is not evaluated and window stays null, which sends
    // the statement to the last branch below, where m_this_stack is passed on.
    if (!m_this_stack && !context.evalExprAsStringOrNull(m_window, kXoExecErrorGoWindow, window.out()))
        return;
    // The operands have been evaluated by now, so the statement's own position is put in the
    // context for the move itself.
    context.line = line;
    context.column = column;
    // The order of these tests decides what wins. Home comes first, then the recent-card moves,
    // which take neither mode nor visibility. A named window comes before a mode, so m_mode has no
    // effect when both are present. The kind of m_card tells apart the relative moves; a relative
    // destination of another kind goes to the recent card.
    if (destination.home)
        XoInterfaceExecGoHome(context, destination.card);
    else if (destination.relative && m_card != nullptr &&
             (m_card->kind == kMoveStart || m_card->kind == kMoveFinish))
        XoInterfaceExecGoRecentEnd(context, m_card->kind == kMoveStart);
    else if (destination.relative && m_card != nullptr &&
             (m_card->kind == kMoveBack || m_card->kind == kMoveForth))
        XoInterfaceExecGoRecentOffset(context, m_card->kind == kMoveForth, destination.count);
    else if (destination.relative)
        XoInterfaceExecGoRecentCard(context);
    else if (window.get() != nullptr)
        XoInterfaceExecGoCardInWindow(context, destination.card, window.get(), m_visibility, m_this_stack);
    else
        XoInterfaceExecGoCardAsMode(context, destination.card, m_mode, m_visibility, m_this_stack);
}

// Push and pop.

XoPushStatement::~XoPushStatement() {
    delete m_card;
}

// Leaves m_card null for the forms that name no particular card; m_recent then tells exec whether
// the recent or the current card is meant.
XoParseStatus XoPushStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"recent"})) {
        m_recent = true;
        XoSyntaxSkip(point, {"card", "cd"});
        return kXoParseStatusNormal;
    }
    if (XoSyntaxSkip(point, {"card", "cd"})) {
        // The word "card" alone means the current card. If more follows, the word is the beginning
        // of a chunk, so it is put back and read again with the rest.
        if (XoSyntaxAtEnd(point)) return kXoParseStatusNormal;
        point.backUp();
    }
    return XoSyntaxChunk(point, kXoParseErrorPushCard, m_card);
}

void XoPushStatement::exec(XoExecContext& context) {
    if (m_card == nullptr) {
        if (m_recent)
            XoInterfaceExecPushRecentCard(context);
        else
            XoInterfaceExecPushCurrentCard(context);
        return;
    }
    // The chunk must resolve to an existing card; an object of another type stops the statement
    // and nothing is pushed.
    XoObjectPtr card{nullptr, 0};
    if (!XoStatementResolveObjectOfType(context, m_card, kXoExecErrorPushResolve, {kCard},
                                        kXoExecErrorPushNotCard, card))
        return;
    XoInterfaceExecPushCard(context, card.object);
}

XoPopStatement::~XoPopStatement() {
    delete m_destination;
}

// Without a destination the statement ends after the object word and m_destination stays null,
// which exec takes as the form that passes no value on. Otherwise m_preposition keeps the keyword
// code from which exec derives the put mode.
XoParseStatus XoPopStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t code = 0;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeChunk, code))
        return XoSyntaxFail(point, kXoParseErrorPopCard);
    if (XoSyntaxAtEnd(point)) return kXoParseStatusNormal;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypePreposition, m_preposition) ||
        !XoSyntaxIs(point, {"after", "before", "into"})) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorPopPreposition);
    }
    return XoSyntaxChunk(point, kXoParseErrorPopDestination, m_destination, true);
}

void XoPopStatement::exec(XoExecContext& context) {
    if (m_destination == nullptr) {
        XoInterfaceExecPopCard(context);
        return;
    }
    XoValueRef card = nullptr;
    // The card is popped before the destination is written, so a put that fails does not leave the
    // card on the stack of pushed cards.
    XoInterfaceExecPopCardTo(context, card);
    // The pop returns nothing, so its failure is visible only in the context's status; the value
    // must not be used after an error.
    if (context.status == kXoExecStatusError) return;
    XoAutoRef<XoValueHeader> held(card);
    // The preposition's keyword code (after 1, before 4, into 7) as a put mode.
    uint32_t mode = m_preposition == 1   ? kXoPutModeAfter
                    : m_preposition == 4 ? kXoPutModeBefore
                                         : kXoPutModeInto;
    // putValue may have raised an error of its own. The general one is added just when it failed
    // without setting the error status, so a more exact error is not covered by it.
    if (!m_destination->putValue(context, card, mode) && context.status != kXoExecStatusError)
        context.raiseError(kXoExecErrorPopPut, nullptr);
}

// Window modes.

XoSubwindowStatement::~XoSubwindowStatement() {
    delete m_target;
    delete m_parent;
    delete m_at;
    delete m_aligned;
    delete m_kind;
    delete m_properties;
}

// The optional clauses are read in a fixed order: at, in, aligned, with. They are accepted for
// every mode, and exec evaluates those that its mode uses: the parent for sheets and drawers, the
// alignment for drawers, the properties for widgets.
XoParseStatus XoSubwindowStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The widget form fills m_kind and leaves m_target null. Exec therefore has to test m_kind
    // before it touches m_target.
    if (XoSyntaxSkip(point, {"widget"})) {
        if (XoSyntaxExpression(point, kXoParseErrorSubwindow, m_kind) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else if (XoSyntaxChunk(point, kXoParseErrorSubwindow, m_target) != kXoParseStatusNormal) {
        return kXoParseStatusError;
    }
    // The meaning of this expression depends on the mode: exec reads it as a point for popups and
    // as an edge text for drawers.
    if (XoSyntaxSkip(point, {"at"}) &&
        XoSyntaxExpression(point, kXoParseErrorSubwindow, m_at, false, true) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"in"})) {
        if (XoSyntaxSkip(point, {"this"})) {
            if (!XoSyntaxSkip(point, {"stack"})) return XoSyntaxFail(point, kXoParseErrorSubwindow);
            m_this_stack = true;
        } else if (!XoSyntaxSkip(point, {"stack"}) ||
                   XoSyntaxExpression(point, kXoParseErrorSubwindow, m_parent) != kXoParseStatusNormal) {
            return XoSyntaxFail(point, kXoParseErrorSubwindow);
        }
    }
    if (XoSyntaxSkip(point, {"aligned"})) {
        XoSyntaxSkip(point, {"to"});
        if (XoSyntaxExpression(point, kXoParseErrorSubwindow, m_aligned) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    if (XoSyntaxSkip(point, {"with"})) {
        XoSyntaxSkip(point, {"properties"});
        if (XoSyntaxExpression(point, kXoParseErrorSubwindow, m_properties) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Works in three steps: the widget form is finished first, then the target is settled as an object
// or a stack name, and last the mode picks the call. After the second step either object.object is
// set or text is, and each mode has one call for either case.
void XoSubwindowStatement::exec(XoExecContext& context) {
    if (m_kind != nullptr) {
        XoAutoRef<XoName> kind;
        XoPoint point{};
        // The pointer is handed to evalExprAsPointOr together with a null default, so that a
        // statement without an "at" can be told apart from one that gives a real point such as
        // 0,0.
        XoPoint* at = &point;
        XoAutoRef<XoArray> properties;
        if (!context.evalExprAsName(m_kind, kXoExecErrorSubwindow, kind.out()) ||
            !context.evalExprAsPointOr(m_at, nullptr, kXoExecErrorSubwindow, at) ||
            !context.evalExprAsArrayOr(m_properties, kXoEmptyArray, kXoExecErrorSubwindow, properties.out()))
            return;
        XoInterfaceExecPopupWidget(context, kind.get(), at, properties.get());
        return;
    }
    context.clearResult();
    // A button or a stack the chunk names is used as it is; otherwise its text names a stack.
    XoObjectPtr object{nullptr, 0};
    {
        // Failing to find an object is an expected outcome here, as the target may just be a
        // stack's name. Errors are held back and the old status is restored; otherwise the failed
        // attempt would leave the context in error before the name is tried.
        XoErrorLockGuard quiet;
        uint32_t status = context.status;
        if (!m_target->getObject(context, object)) object.object = nullptr;
        context.status = status;
    }
    uint32_t type = XoStatementObjectType(object);
    XoAutoRef<XoName> name;
    // An object of another type, a card for example, is dropped and the target's value is used as
    // a stack name. The target is then evaluated a second time, so an expression with side effects
    // runs them twice.
    if (type != kButton && type != kStack) {
        object.object = nullptr;
        if (!context.evalExprAsName(m_target, kXoExecErrorSubwindow, name.out())) return;
    }
    // The text is taken from the name without a reference of its own, so "name" has to stay in
    // scope until the calls below are done.
    XoStringRef text = name.get() != nullptr ? XoNameGetString(name.get()) : nullptr;
    XoPoint point{};
    XoPoint* at = &point;
    if (type == kButton) {
        // A button can be the target of a popup (mode 8) and of no other mode.
        if (m_mode != 8) {
            context.raiseError(kXoExecErrorSubwindowButton, nullptr);
            return;
        }
        if (!context.evalExprAsPointOr(m_at, nullptr, kXoExecErrorSubwindow, at)) return;
        XoInterfacePopupButton(context, object.object, at);
        return;
    }
    switch (m_mode) {
    // These modes use just the target; any position, parent or alignment in the statement is not
    // evaluated.
    case 1:
    case 3:
    case 4:
    case 5:
        if (object.object != nullptr)
            XoInterfaceExecOpenStackInMode(context, object.object, m_mode);
        else
            XoInterfaceExecOpenStackByNameInMode(context, text, m_mode);
        return;
    case 6:
    case 13: {
        XoAutoRef<XoName> parent;
        // Sheets and drawers share the parent: a stack named after "in", or null when there is
        // none, with m_this_stack passed separately.
        if (!context.evalExprAsNameOrNull(m_parent, kXoExecErrorSubwindow, parent.out())) return;
        XoStringRef parent_text = parent.get() != nullptr ? XoNameGetString(parent.get()) : nullptr;
        if (m_mode == 6) {
            if (object.object != nullptr)
                XoInterfaceExecSheetStack(context, object.object, parent_text, m_this_stack);
            else
                XoInterfaceExecSheetStackByName(context, text, parent_text, m_this_stack);
            return;
        }
        uint32_t edge = 0, alignment = 3;
        // For a drawer the "at" expression is an edge such as "left", optionally with an alignment
        // after a comma, and not a point.
        if (!EvalDrawerPlacement(context, m_at, m_aligned, edge, alignment)) return;
        if (object.object != nullptr)
            XoInterfaceExecDrawerStack(context, object.object, parent_text, m_this_stack, edge, alignment);
        else
            XoInterfaceExecDrawerStackByName(context, text, parent_text, m_this_stack, edge, alignment);
        return;
    }
    case 7:
    case 8:
    case 9:
        // These three modes share the same calls and differ in the mode number passed along.
        if (!context.evalExprAsPointOr(m_at, nullptr, kXoExecErrorSubwindow, at)) return;
        if (object.object != nullptr)
            XoInterfaceExecPopupStack(context, object.object, at, m_mode);
        else
            XoInterfaceExecPopupStackByName(context, text, at, m_mode);
        return;
    default:
        std::fputs("Subwindow: ERROR bad mode\n", stderr);
        return;
    }
}
