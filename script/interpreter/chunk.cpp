// Chunk expressions: the element chain and its parse, read from the inside out ("word 2 of line
// 3 of x": each element's type code may not exceed the one before it), and the predicates that
// statements and evaluation ask.
#include "script/interpreter/chunk.h"

#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/node_factory.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <cstdio>
#include <initializer_list>
#include <new>

// A reference owns its position expressions and the rest of its chain, so deleting the head of a
// slot frees the elements behind it.
XoChunkRef::~XoChunkRef() {
    delete start;
    delete end;
    // Chains are short (stacks, groups, controls), so the recursion stays shallow.
    delete next;
}

// The kind set here steers the parse: a destination has to end in a variable or an object, while a
// path may also end in a general expression.
XoChunk::XoChunk(bool destination)
    : containerKind(destination ? kXoChunkContainerDestination : kXoChunkContainerPath) {}

// Frees the parts of this chunk but not nextTarget, so a target list has to be freed with
// XoChunkListDelete. The object in meObject is not deleted either.
XoChunk::~XoChunk() {
    for (XoChunkRef* ref : {url, stacks, background, card, groups, controls, elements, line, token, item,
                            word, char_, codePoint, codeUnit, byte, paragraph, sentence, trueWord})
        delete ref;
    delete source;
    delete destVariable;
}

// The variable that a put or delete finally changes, looked for through nested chunks: "char 1 of
// x" held as the source of another chunk still leads to x. Null when the text comes from no
// variable.
XoVariableReference* XoChunk::rootVariable() {
    if (destVariable != nullptr) return destVariable->rootVariable();
    return source != nullptr ? source->rootVariable() : nullptr;
}

// Gives the address of the member that holds a text type, so that parseElement can fill it and
// textElement can read it. Null for a type that is not text.
XoChunkRef** XoChunk::textSlot(uint32_t chunk_type) {
    switch (chunk_type) {
    case kXoChunkTypeLine:
        return &line;
    case kXoChunkTypeParagraph:
        return &paragraph;
    case kXoChunkTypeSentence:
        return &sentence;
    case kXoChunkTypeItem:
        return &item;
    case kXoChunkTypeWord:
        return &word;
    case kXoChunkTypeTrueWord:
        return &trueWord;
    case kXoChunkTypeToken:
        return &token;
    case kXoChunkTypeChar:
        return &char_;
    case kXoChunkTypeCodePoint:
        return &codePoint;
    case kXoChunkTypeCodeUnit:
        return &codeUnit;
    case kXoChunkTypeByte:
        return &byte;
    default:
        return nullptr;
    }
}

XoChunkRef* XoChunk::textElement(uint32_t chunk_type) const {
    // The cast is only there to share textSlot; the slot is read and not changed.
    XoChunkRef** slot = const_cast<XoChunk*>(this)->textSlot(chunk_type);
    return slot != nullptr ? *slot : nullptr;
}

uint32_t XoChunk::innermostTextType() const {
    static constexpr uint32_t kOrder[] = {kXoChunkTypeByte,      kXoChunkTypeCodeUnit, kXoChunkTypeCodePoint,
                                          kXoChunkTypeChar,      kXoChunkTypeItem,     kXoChunkTypeTrueWord,
                                          kXoChunkTypeWord,      kXoChunkTypeToken,    kXoChunkTypeSentence,
                                          kXoChunkTypeParagraph, kXoChunkTypeLine};
    for (uint32_t type : kOrder)
        if (textElement(type) != nullptr) return type;
    return 0;
}

// URLs and elements are not counted, so callers for whom they matter, such as XoChunk::mark, test
// them separately.
bool XoChunk::hasObjects() const {
    return stacks != nullptr || background != nullptr || card != nullptr || groups != nullptr ||
           controls != nullptr;
}

// A byte counts here but not in hasTextElements, so "byte 1 of x" has text chunks but no text
// elements.
bool XoChunk::hasTextChunks() const {
    return hasTextElements() || byte != nullptr;
}

bool XoChunk::hasTextElements() const {
    return line != nullptr || token != nullptr || item != nullptr || word != nullptr || char_ != nullptr ||
           codePoint != nullptr || codeUnit != nullptr || paragraph != nullptr || sentence != nullptr ||
           trueWord != nullptr;
}

// Without a text part, only a container function can still stand for text. The functions listed
// here name a field or another object rather than a stretch of text, so they give false.
bool XoChunk::isTextChunk() const {
    if (hasTextChunks()) return true;
    if (containerKind != kXoChunkContainerFunction) return false;
    switch (function) {
    case kXoFunctionIdClickfield:
    case kXoFunctionIdDragdestination:
    case kXoFunctionIdDragsource:
    case kXoFunctionIdFocusedobject:
    case kXoFunctionIdFoundfield:
    case kXoFunctionIdMousecontrol:
    case kXoFunctionIdSelectedfield:
    case kXoFunctionIdSelectedimage:
        return false;
    default:
        return true;
    }
}

bool XoChunk::isWholeVariable() const {
    return destVariable != nullptr && source == nullptr && !hasTextChunks();
}

// A set bit of value 2 in flags rules the chunk out even when it has a variable and text parts.
bool XoChunk::isVariableTextChunk() const {
    return destVariable != nullptr && hasTextChunks() && (flags & 2) == 0;
}

uint32_t XoChunkTypeToTextUnit(uint32_t chunk_type) {
    // The bounds keep the index inside the ten table entries, which relies on the codes from
    // paragraph to byte being consecutive.
    if (chunk_type < kXoChunkTypeParagraph || chunk_type > kXoChunkTypeByte) return 0;
    static constexpr uint32_t kUnits[] = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10}; // paragraph .. byte
    // The units do not simply rise with the codes: the code three above paragraph gives 5, and the
    // next one gives 4.
    return kUnits[chunk_type - kXoChunkTypeParagraph];
}

// The tests run upward, so each covers the kinds left by the one before: 7 gives 8, while 8 and 25
// both give 26. Id and expression stand for themselves, and what remains gives 73.
uint32_t XoChunkRefKindCategory(uint32_t ref_kind) {
    if (ref_kind == 0) return 0;
    if (ref_kind <= 7) return 8;
    if (ref_kind <= 25) return 26;
    if (ref_kind == kXoChunkRefKindId || ref_kind == kXoChunkRefKindExpression) return ref_kind;
    return 73;
}

// Parse.

namespace {

// Records the error and gives the status to return. A failure inside a nested parse adds its entry
// first, and each caller that also uses Fail adds a wider one after it.
XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// Types that may stand several times in one chunk, as in "group 1 of group 2". They are chained
// through next, and the order check in parse lets them repeat.
bool MayRepeat(uint32_t code) {
    return code == kXoChunkTypeStack || code == kXoChunkTypeGroup || code == kXoChunkTypeControl ||
           code == kXoChunkTypeElement;
}

bool IsControlType(uint32_t code) {
    // Relies on the codes of the control kinds lying together, from the general control to the
    // field.
    return code >= kXoChunkTypeControl && code <= kXoChunkTypeField;
}

bool IsTextType(uint32_t code) {
    return code >= kXoChunkTypeFirstText && code <= kXoChunkTypeLastText;
}

// Consumes "of" or "on" when it comes next.
bool SkipOf(XoScriptPoint& point) {
    return point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0) == kXoParseStatusNormal;
}

// Consumes the function word "me" when it comes next.
bool SkipMe(XoScriptPoint& point) {
    return point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeFunction, kXoFunctionIdMe) ==
           kXoParseStatusNormal;
}

// The container kind of a function word that names an object (or, for the container functions,
// a field's text); 0 for every other function.
uint32_t ObjectContainerKind(uint32_t function) {
    switch (function) {
    case kXoFunctionIdMe:
        return kXoChunkContainerMe;
    case kXoFunctionIdMenubutton:
        return kXoChunkContainerMenuObject;
    case kXoFunctionIdTarget:
        return kXoChunkContainerTarget;
    case kXoFunctionIdSelectedgraphic:
        return kXoChunkContainerSelectedObject;
    case kXoFunctionIdCurrentwindow:
        return kXoChunkContainerTopStack;
    case kXoFunctionIdClickstack:
        return kXoChunkContainerClickStack;
    case kXoFunctionIdMousestack:
        return kXoChunkContainerMouseStack;
    case kXoFunctionIdOwner:
        return kXoChunkContainerOwner;
    case kXoFunctionIdClickcharchunk:
    case kXoFunctionIdClickchunk:
    case kXoFunctionIdClickfield:
    case kXoFunctionIdClickline:
    case kXoFunctionIdClicktext:
    case kXoFunctionIdDragdestination:
    case kXoFunctionIdDragsource:
    case kXoFunctionIdDropchunk:
    case kXoFunctionIdFocusedobject:
    case kXoFunctionIdFoundchunk:
    case kXoFunctionIdFoundfield:
    case kXoFunctionIdFoundline:
    case kXoFunctionIdFoundtext:
    case kXoFunctionIdMousecharchunk:
    case kXoFunctionIdMousechunk:
    case kXoFunctionIdMousecontrol:
    case kXoFunctionIdMouseline:
    case kXoFunctionIdMousetext:
    case kXoFunctionIdSelectedchunk:
    case kXoFunctionIdSelectedfield:
    case kXoFunctionIdSelectedimage:
    case kXoFunctionIdSelectedline:
    case kXoFunctionIdHilitedtext:
        return kXoChunkContainerFunction;
    default:
        // Template functions and template kinds are matched by distance: the function two above
        // the template button gives the kind two above it. Both lists must therefore keep the same
        // order.
        if (function >= kXoFunctionIdTemplatebutton && function <= kXoFunctionIdTemplatestack)
            return kXoChunkContainerTemplateButton + (function - kXoFunctionIdTemplatebutton);
        return 0;
    }
}

} // namespace

// A function word that names an object: "me", "the target", "the owner of ...", "the
// templateButton", "the clickField" ... The word has been read.
XoParseStatus XoChunk::parseObjectFunction(XoScriptPoint& point, uint32_t code, bool the_seen) {
    uint32_t kind = ObjectContainerKind(code);
    if (kind == kXoChunkContainerFunction) {
        // In "char 1 of the clickText" the function is the text's expression, so the expression
        // parser reads the word again instead of this chunk keeping it.
        if (containerKind != kXoChunkContainerDestination && hasTextElements()) return parseSource(point);
        function = code;
    } else if (kind == kXoChunkContainerOwner) {
        // "Of" is consumed when present, and may be missing only where "the" came before.
        if (!SkipOf(point) && !the_seen) return Fail(kXoParseErrorProperty, point);
        auto* inner = new (std::nothrow) XoChunk(false);
        if (inner == nullptr) {
            XoErrorThrowOutOfMemory();
            return kXoParseStatusError;
        }
        // The inner chunk is attached before it is parsed, so that after a failure this chunk's
        // destructor frees it.
        source = inner;
        if (inner->parse(point, false) != kXoParseStatusNormal)
            return Fail(kXoParseErrorPropertyObject, point);
    } else if (kind == kXoChunkContainerMe) {
        meObject = point.getObject();
    }
    containerKind = kind;
    // The inner chunk has already read up to the end of the owner's object, so no brackets are
    // looked for here.
    if (kind == kXoChunkContainerOwner) return kXoParseStatusNormal;
    // An empty "()" may follow.
    uint32_t type = 0;
    // The end of the line after the word is a normal end of the chunk.
    if (point.nextToken(type) != kXoParseStatusNormal) return kXoParseStatusNormal;
    if (type != kXoTokenTypeLeftParen) {
        // The token belongs to whatever follows the chunk, so it is given back.
        point.backUp();
        return kXoParseStatusNormal;
    }
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeRightParen)
        return Fail(kXoParseErrorChunkSource, point);
    return kXoParseStatusNormal;
}

// Reads the text's expression. The caller has already read its first token, so the point steps
// back before the expression parser starts.
XoParseStatus XoChunk::parseSource(XoScriptPoint& point) {
    point.backUp();
    if (point.parseExpression(true, true, source) != kXoParseStatusNormal) {
        delete source;
        // The destructor also deletes source, so the pointer must not keep the freed expression.
        source = nullptr;
        return Fail(kXoParseErrorChunkSource, point);
    }
    // Only a plain path changes its kind here; another kind set earlier is kept.
    if (containerKind == kXoChunkContainerPath) containerKind = kXoChunkContainerExpression;
    return kXoParseStatusNormal;
}

// Reads one element after its type word and stores it in the slot of its type. An ordinal read
// before the type word comes in through x_ordinal and is cleared once used, so that it cannot
// apply to the next element as well.
XoParseStatus XoChunk::parseElement(XoScriptPoint& point, uint32_t code, uint32_t& x_ordinal) {
    auto* element = new (std::nothrow) XoChunkRef;
    if (element == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    element->chunkType = code;
    uint32_t type = 0;
    const XoKeywordRow* row = nullptr;
    if (code == kXoChunkTypeBackground || code == kXoChunkTypeCard) {
        // "card button 3": one button element whose parent is the card.
        if (point.nextToken(type) == kXoParseStatusNormal) {
            if (point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal &&
                row->token_type == kXoFactorTypeChunk && IsControlType(row->code)) {
                element->parentType = code;
                element->chunkType = row->code;
            } else {
                // The word after "card" or "background" is not a control, so it is read again as
                // the position.
                point.backUp();
            }
        }
    }
    if (x_ordinal != 0) {
        element->refKind = x_ordinal;
        x_ordinal = 0;
    } else {
        element->refKind = kXoChunkRefKindExpression;
        // A property word before the position, as in "button id 3", makes it a reference by id and
        // is consumed. Another token is given back as the start of the expression.
        if (point.nextToken(type) == kXoParseStatusNormal) {
            if (point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal &&
                row->token_type == kXoFactorTypeProperty)
                element->refKind = kXoChunkRefKindId;
            else
                point.backUp();
        }
        if (point.parseExpression(!IsTextType(element->chunkType), false, element->start) !=
            kXoParseStatusNormal) {
            // The element is in no slot yet, so nothing else would free it.
            delete element;
            return Fail(kXoParseErrorChunkElement, point);
        }
    }
    // The type is taken from the element, not from code, because "card button 3" has become a
    // button and goes into controls, not card.
    uint32_t stored = element->chunkType;
    XoChunkRef** slot = nullptr;
    if (IsTextType(stored))
        slot = textSlot(stored);
    else if (stored == kXoChunkTypeUrl || stored == kXoChunkTypeUrlHeader)
        slot = &url;
    else if (stored == kXoChunkTypeStack)
        slot = &stacks;
    else if (stored == kXoChunkTypeBackground)
        slot = &background;
    else if (stored == kXoChunkTypeCard)
        slot = &card;
    else if (stored == kXoChunkTypeGroup)
        slot = &groups;
    else if (stored == kXoChunkTypeElement)
        slot = &elements;
    else if (IsControlType(stored) || stored == kXoChunkTypeAudioClip || stored == kXoChunkTypeVideoClip)
        slot = &controls;
    // An element with no slot is reported and dropped, and the parse goes on as if it had been
    // stored.
    if (slot == nullptr) {
        std::fprintf(stderr, "XoChunk: ERROR bad chunk type %u\n", stored);
        delete element;
        return kXoParseStatusNormal;
    }
    // A repeatable element goes to the front of its chain, so the outer one, read later, comes
    // first: "group 1 of group 2" leaves group 2 at the head with group 1 as its next. In the
    // other cases the new element takes the place of what the slot held, which is deleted first.
    if (MayRepeat(stored) &&
        (stored != kXoChunkTypeControl || *slot == nullptr || (*slot)->chunkType == stored)) {
        element->next = *slot;
    } else {
        delete *slot;
    }
    *slot = element;
    return kXoParseStatusNormal;
}

// A destination's container word names a variable of the handler being parsed; an unknown one
// becomes a new local unless variables must be declared. Constants and "the" words are refused.
XoParseStatus XoChunk::parseDestinationVariable(XoScriptPoint& point, bool the_seen) {
    XoNameRef name = point.getTokenName();
    if (name == nullptr) return kXoParseStatusError;
    // Keeps a reference to the name, as it is used across several lookups after the token has been
    // read.
    XoAutoRef<XoName> variable_name(XoValueRetainAs(name));
    if (the_seen) return Fail(kXoParseErrorChunkNotVariable, point);
    XoExpression* reference = nullptr;
    XoParseStatus status = point.findVariable(variable_name.get(), reference);
    if (status == kXoParseStatusNoMatch) {
        XoExpression* constant = nullptr;
        XoParseStatus declared = point.findDeclaredConstant(variable_name.get(), constant);
        // Only whether the constant exists matters here, so the expression made for it is thrown
        // away.
        delete constant;
        uint32_t builtin = 0;
        // A new local is made only when variables need no declaration and the name is neither a
        // declared nor a built-in constant; otherwise a put could hide a constant behind a
        // variable.
        if (Xoexplicitvariables || declared == kXoParseStatusNormal || point.findBuiltinConstant(builtin))
            return Fail(kXoParseErrorChunkNotVariable, point);
        status = point.findOrDeclareVariable(variable_name.get(), kXoEmptyName, reference);
    }
    if (status != kXoParseStatusNormal) return Fail(kXoParseErrorChunkNotVariable, point);
    // The reference reads its own subscripts ("x[1]").
    if (reference->parse(point, false) != kXoParseStatusNormal) {
        // The reference becomes this chunk's only at the assignment to destVariable, so until then
        // a failure has to free it here.
        delete reference;
        return Fail(kXoParseErrorChunkNotVariable, point);
    }
    destVariable = reference;
    containerKind = kXoChunkContainerVariable;
    return kXoParseStatusNormal;
}

namespace {

// Whether the next token is a built-in function word that names no object; the position is left
// as it was.
bool FunctionFollows(XoScriptPoint& point) {
    // The look ahead moves the point, so a copy is kept and restored whatever the answer is.
    XoScriptPoint saved;
    saved.assign(point);
    uint32_t type = 0;
    const XoKeywordRow* row = nullptr;
    bool function = point.nextToken(type) == kXoParseStatusNormal && type == kXoTokenTypeIdentifier &&
                    point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal &&
                    row->token_type == kXoFactorTypeFunction && ObjectContainerKind(row->code) == 0;
    point.assign(saved);
    return function;
}

} // namespace

XoParseStatus XoChunk::parse(XoScriptPoint& point, bool the) {
    initPosition(point);
    bool the_seen = the;
    // True while the chunk cannot end yet, because a container is still expected. An object
    // element clears it, "of" sets it again, and a text element leaves it as it was.
    bool need = true;
    uint32_t ordinal = 0;
    uint32_t last_type = 0;
    bool made = false;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        if (read != kXoParseStatusNormal) {
            if (read == kXoParseStatusError) return kXoParseStatusError;
            // Running out of tokens is a normal end only when no container is due: "button 1" may
            // stop here, but "char 1 of" may not.
            if (!need) return kXoParseStatusNormal;
            return Fail(kXoParseErrorChunkIncomplete, point);
        }
        const XoKeywordRow* row = nullptr;
        bool found = type == kXoTokenTypeIdentifier &&
                     point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal;
        if (type != kXoTokenTypeIdentifier) {
            // A number, literal or bracket: the end of the chunk, or the text it is taken from.
            if (!need) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            // After an object only a further object can follow "of", so "button 1 of 5" is
            // refused.
            if (hasObjects()) return Fail(kXoParseErrorChunkIncomplete, point);
            if (containerKind == kXoChunkContainerDestination)
                return Fail(kXoParseErrorChunkDestination, point);
            return parseSource(point);
        }
        if (!found || row->token_type == kXoFactorTypeProperty) {
            // An unknown word or a property ends a complete chunk. Where a container is due, it is
            // the variable of a destination or the start of the text's expression.
            if (!need) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            if (containerKind == kXoChunkContainerDestination && !hasObjects())
                return parseDestinationVariable(point, the_seen);
            return parseSource(point);
        }
        switch (row->token_type) {
        case kXoFactorTypeThe:
            // "char 1 of the selectedText": the rest is the text's expression, "the" included.
            if (containerKind != kXoChunkContainerDestination && hasTextElements() && !hasObjects())
                return parseSource(point);
            // "the monthNames" and other functions written with "the" are the text's expression.
            if (containerKind != kXoChunkContainerDestination && !hasObjects() && FunctionFollows(point))
                return parseSource(point);
            // Remembered until the next element, because "the" is allowed before a function but
            // refused before a destination variable.
            the_seen = true;
            continue;
        case kXoFactorTypeChunk: {
            uint32_t code = row->code;
            // SkipMe comes last in the test because it consumes "me" when it matches, which must
            // not happen unless the other conditions hold.
            if (code == kXoChunkOrdinalCurrent && need && !hasObjects() && SkipMe(point)) {
                // "this me": the object whose script is running, not the one using it as behavior.
                containerKind = kXoChunkContainerThisMe;
                meObject = point.getObject();
                return kXoParseStatusNormal;
            }
            if (code <= 7 || code == 27 || code == 28) return Fail(kXoParseErrorChunkOrdinal, point);
            if (code >= 8 && code <= 25) {
                // The ordinal waits here until the type word it belongs to has been read.
                ordinal = code;
                continue;
            }
            if (last_type != 0 && (last_type < code || (last_type == code && !MayRepeat(code))))
                return Fail(kXoParseErrorChunkOrder, point);
            if (parseElement(point, code, ordinal) != kXoParseStatusNormal) return kXoParseStatusError;
            made = true;
            // "The" belonged to this element and must not count for the container that follows.
            the_seen = false;
            last_type = code;
            // An object is complete in itself, while a text element still needs something to be
            // taken from.
            if (code < kXoChunkTypeFirstText) need = false;
            continue;
        }
        case kXoFactorTypeOf:
            need = true;
            continue;
        case kXoFactorTypeIn:
            // Where a container is due, "in" reads like "of"; otherwise it belongs to the words
            // after the chunk.
            if (need) continue;
            point.backUp();
            return kXoParseStatusNormal;
        case kXoFactorTypeTo: {
            // "To" makes a range only straight after a text element, as in "char 2 to 4 of x".
            // Elsewhere it is given back for the statement to read.
            if (!made || !IsTextType(last_type)) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            XoChunkRef* element = textElement(last_type);
            // Only a plain position can become a range, so "first char to 4" is refused, and so is
            // a second "to" on the same element.
            if (element == nullptr || element->refKind != kXoChunkRefKindExpression)
                return Fail(kXoParseErrorChunkRangeKind, point);
            element->refKind = kXoChunkRefKindRange;
            // The element is already in its slot, so the destructor frees it if the end cannot be
            // read.
            if (point.parseExpression(false, false, element->end) != kXoParseStatusNormal)
                return Fail(kXoParseErrorChunkRangeEnd, point);
            continue;
        }
        case kXoFactorTypePreposition:
            if (need) return Fail(kXoParseErrorChunkPreposition, point);
            point.backUp();
            return kXoParseStatusNormal;
        case kXoFactorTypePlural:
            if (row->code != kXoChunkTypeMarked) return Fail(kXoParseErrorChunkIncomplete, point);
            flags |= 1;
            continue;
        case kXoFactorTypeFunction:
            // An object word counts as the container only where one is due and no object came
            // before it. Otherwise it is handled like the other functions below.
            if (need && !hasObjects() && ObjectContainerKind(row->code) != 0)
                return parseObjectFunction(point, row->code, the_seen);
            [[fallthrough]];
        default:
            // Functions, operators and brackets: the end of the chunk, or the text it is taken from.
            if (!need) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            if (hasObjects()) return Fail(kXoParseErrorChunkIncomplete, point);
            if (containerKind == kXoChunkContainerDestination)
                return Fail(kXoParseErrorChunkDestination, point);
            return parseSource(point);
        }
    }
}

// Target lists: chunks joined by "and", ending at the line end, at "else" or before "to".
XoParseStatus XoStatement::parseTargetList(XoScriptPoint& point, XoChunk*& r_head, bool destination) {
    XoChunk* head = nullptr;
    // Points at the link to fill next, so the targets stay in the order they were written without
    // a special case for the first.
    XoChunk** tail = &head;
    bool after_and = false;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) {
            // A line may not end after "and". An empty list, however, is accepted and gives a null
            // head. On failure r_head is not written.
            if (after_and) break;
            r_head = head;
            return kXoParseStatusNormal;
        }
        if (read != kXoParseStatusNormal) break;
        point.backUp();
        if (point.tokenIsCString("else")) {
            r_head = head;
            return kXoParseStatusNormal;
        }
        auto* chunk = new (std::nothrow) XoChunk(destination);
        if (chunk == nullptr) {
            XoErrorThrowOutOfMemory();
            break;
        }
        *tail = chunk;
        // The chunk is linked before it is parsed, so a failed parse frees it together with the
        // rest of the list.
        tail = &chunk->nextTarget;
        if (chunk->parse(point, false) != kXoParseStatusNormal) break;
        read = point.nextToken(type);
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) {
            r_head = head;
            return kXoParseStatusNormal;
        }
        // "Else" and "to" belong to the statement around the list, so they are given back to it.
        if (read == kXoParseStatusNormal && (point.tokenIsCString("else") || point.tokenIsCString("to"))) {
            point.backUp();
            r_head = head;
            return kXoParseStatusNormal;
        }
        if (read != kXoParseStatusNormal || !point.tokenIsCString("and")) {
            // A wrong separator has its own error, so this path returns here instead of also
            // adding the general one below.
            XoChunkListDelete(head);
            Xoparseerrors.add(kXoParseErrorTargetSeparator, point);
            return kXoParseStatusError;
        }
        after_and = true;
    }
    // Each break above leads here: a failed read or parse, a lack of memory, or an "and" with
    // nothing after it. The partial list is freed.
    XoChunkListDelete(head);
    Xoparseerrors.add(kXoParseErrorTargetList, point);
    return kXoParseStatusError;
}

// The next pointer is read before the delete because the destructor does not follow it. The
// caller's pointer ends as null.
void XoChunkListDelete(XoChunk*& x_first) {
    while (x_first != nullptr) {
        XoChunk* following = x_first->nextTarget;
        delete x_first;
        x_first = following;
    }
}

// Makes an empty chunk that is not a destination, still to be parsed. Null is returned, with the
// error thrown, when memory runs out.
XoExpression* NewChunkNode() {
    auto* chunk = new (std::nothrow) XoChunk(false);
    if (chunk == nullptr) XoErrorThrowOutOfMemory();
    return chunk;
}
