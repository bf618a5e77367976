// The objects that chunks name: resolution from the outside in (stack, background or card,
// groups, control) or from a special container ("me", "the target", "the owner of ..."), the
// counts of objects and text chunks, and the properties and custom properties of what a chunk
// names. The lookups of each level are the interface library's, so every object kind plugs into
// this one resolver.
#include "script/interpreter/chunk.h"

#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"
#include "exec/library_not_built.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/object.h"
#include "objects/parent_script.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <algorithm>
#include <utility>

namespace {

// The categories of an element's kind.
enum : uint32_t {
    kCategoryOrdinal = 26,
};

// A range test that leans on the numeric order of the chunk type constants. Callers that treat
// groups differently add their own test for kXoChunkTypeGroup.
bool IsControlObject(uint32_t type) {
    return type >= kXoChunkTypeControl && type <= kXoChunkTypeField;
}

// The library evaluators used here return nothing and report failure through the context, so this
// test follows their calls before a result is used. Carrying on after a failure would pass a stale
// or null pair to the next lookup.
bool Fails(XoExecContext& context) {
    return context.hasError();
}

// The element's key: a non-empty unsigned id or a name, with the element's error.
bool EvalId(XoExecContext& context, const XoChunkRef& element, uint16_t error, uint32_t& r_id) {
    // On false the callers return at once. r_pair is then still null, since resolvePath assigns it
    // only at the end of a successful walk.
    return context.evalExprAsNonEmptyUnsigned(element.start, error, r_id);
}

bool EvalName(XoExecContext& context, const XoChunkRef& element, uint16_t error, XoNameRef& r_name) {
    return context.evalExprAsName(element.start, error, r_name);
}

bool IsOrdinal(const XoChunkRef& element) {
    return XoChunkRefKindCategory(element.refKind) == kCategoryOrdinal;
}

// The text parsed as one chunk, with errors locked: it must parse and leave nothing but line
// ends after it.
bool ParseWholeText(XoExecContext& context, XoStringRef text, XoChunk& r_chunk) {
    // The parse binds names against the context's object and handler list, so the text is read as
    // if it stood in the running handler.
    XoScriptPoint point;
    // The lock is a counter, so nested use works, but the decrement below must be reached on every
    // path. Keep returns out of the lines between.
    Xoerrorlock++;
    // The && keeps parse from running on a point that failed to initialise.
    bool parsed = point.initFromStringWithObject(text, context.object, context.handlerList) &&
                  r_chunk.parse(point, false) == kXoParseStatusNormal;
    // Trailing line ends are skipped, so "field 1" followed by a return is accepted, while "field
    // 1 abc" is refused because a token remains.
    if (parsed) parsed = point.nextTokenSkippingLines() == kXoParseStatusEndOfText;
    Xoerrorlock--;
    return parsed;
}

} // namespace

// Moves the text part of another chunk into this one. Every text slot is replaced, so a slot that
// is null in the other chunk also clears the one here.
void XoChunk::takeTextElements(XoChunk& other) {
    for (auto slot : {&XoChunk::line, &XoChunk::token, &XoChunk::item, &XoChunk::word, &XoChunk::char_,
                      &XoChunk::codePoint, &XoChunk::codeUnit, &XoChunk::byte, &XoChunk::paragraph,
                      &XoChunk::sentence, &XoChunk::trueWord}) {
        // The old element is owned by this chunk and must go before its pointer is overwritten.
        delete (this->*slot);
        // Nulling the source slot leaves one owner for the element. Without it both chunks would
        // hold the same pointer, and the other one is a local that soon goes out of scope.
        this->*slot = std::exchange(other.*slot, nullptr);
    }
    flags |= 2;
}

// Picks the resolver by container kind. The pair is cleared at the start and again after an error,
// so callers can rely on a null object as the sign that nothing was resolved, whether or not an
// error was raised.
void XoChunk::resolveObject(XoExecContext& context, XoObjectPtr& r_pair, bool strict) {
    r_pair = XoObjectPtr{nullptr, 0};
    switch (containerKind) {
    case kXoChunkContainerPath:
    case kXoChunkContainerDestination:
        resolvePath(context, r_pair);
        break;
    case kXoChunkContainerVariable:
    case kXoChunkContainerExpression:
        // Without strict, a variable or expression container yields a null pair and no error.
        // Resolving text passes false here, so a text that is merely another variable's name is
        // not evaluated in turn.
        if (strict) resolveText(context, r_pair);
        break;
    default:
        resolveSpecial(context, r_pair);
        break;
    }
    if (Fails(context)) r_pair = XoObjectPtr{nullptr, 0};
}

// A variable or expression whose text is itself a chunk ("line 3 of field 2").
void XoChunk::resolveText(XoExecContext& context, XoObjectPtr& r_pair) {
    XoAutoRef<XoString> text;
    // The evaluation raises its own error, so there is nothing to add before returning.
    if (!context.evalExprAsString(textContainer(), kXoExecErrorChunkControlElement, text.out())) return;
    XoChunk inner(false);
    XoObjectPtr pair{nullptr, 0};
    // A text that does not parse leaves the pair null and falls into the same error as one that
    // names no object.
    if (ParseWholeText(context, text.get(), inner)) inner.resolveObject(context, pair, false);
    if (pair.object == nullptr) {
        // An error raised while resolving the inner chunk is more exact, so the general one is
        // added only when there is none yet.
        if (!Fails(context)) context.raiseError(kXoExecErrorChunkControlElement, text.get());
        return;
    }
    takeTextElements(inner);
    r_pair = pair;
}

// For callers that need not know whether a failure came from parsing or from resolving.
bool XoObjectResolveFromText(XoExecContext& context, XoStringRef text, XoObjectPtr& r_object) {
    bool parsed = false;
    return XoObjectResolveFromText(context, text, r_object, parsed);
}

// r_parsed separates text that is not a chunk at all (false) from a chunk that names no object
// (true with a false result). r_object is written only on success, so the caller's earlier value
// survives a failure.
bool XoObjectResolveFromText(XoExecContext& context, XoStringRef text, XoObjectPtr& r_object,
                             bool& r_parsed) {
    XoChunk reference(false);
    // Errors are locked during this parse only. Those raised by the resolution below do reach the
    // context.
    r_parsed = ParseWholeText(context, text, reference);
    if (!r_parsed) return false;
    XoObjectPtr pair{nullptr, 0};
    reference.resolveObject(context, pair, false);
    if (pair.object == nullptr) return false;
    r_object = pair;
    return true;
}

// "me", "this me", "the owner of ...", "the target" and the objects the engine keeps.
void XoChunk::resolveSpecial(XoExecContext& context, XoObjectPtr& r_pair) {
    // Work is done on a local pair, so r_pair stays null on all the early returns.
    XoObjectPtr pair{nullptr, 0};
    switch (containerKind) {
    case kXoChunkContainerOwner: {
        // The chunk after "the owner of" hangs from source and is resolved with strict set, so a
        // variable holding an object reference works there too. Nested owners recurse through the
        // same route.
        auto* inner = static_cast<XoChunk*>(source);
        XoObjectPtr owned{nullptr, 0};
        if (inner != nullptr) inner->resolveObject(context, owned, true);
        if (owned.object == nullptr) {
            if (!Fails(context)) context.raiseError(kXoExecErrorChunkControlElement, nullptr);
            return;
        }
        XoEngineEvalOwnerObject(context, owned.object, owned.part, pair);
        break;
    }
    case kXoChunkContainerMe:
        // A behavior's handler acts for the object that uses the behavior.
        if (context.parentScriptUse != nullptr)
            pair = XoObjectPtr{context.object, context.part};
        else
            pair = XoObjectPtr{meObject != nullptr ? meObject : context.object, 0};
        break;
    // Unlike "me", this ignores parentScriptUse: inside a behavior it still names meObject, while
    // "me" names the object using the behavior.
    case kXoChunkContainerThisMe:
        pair = XoObjectPtr{meObject != nullptr ? meObject : context.object, 0};
        break;
    case kXoChunkContainerTarget:
        XoEngineEvalTargetObject(context, pair);
        break;
    default:
        // The two range tests in this branch depend on the order of the container constants. A new
        // container kind placed inside a range is sent to that range's evaluator.
        if (containerKind >= kXoChunkContainerTemplateButton &&
            containerKind <= kXoChunkContainerTemplateStack) {
            XoInterfaceEvalTemplateObject(context, containerKind, pair);
            break;
        }
        if (containerKind >= kXoChunkContainerMenuObject && containerKind <= kXoChunkContainerFunction) {
            XoInterfaceEvalSpecialObject(context, containerKind, function, pair);
            break;
        }
        context.raiseError(kXoExecErrorNoObject, nullptr);
        return;
    }
    // Checked before the null test so that an evaluator's own error is not followed by a second,
    // vaguer one.
    if (Fails(context)) return;
    if (pair.object == nullptr) {
        context.raiseError(kXoExecErrorNoObject, nullptr);
        return;
    }
    // A control reached this way is addressed on its card.
    uint32_t type = pair.object->getTypeCode();
    // Groups are left out and keep the part they came with.
    if (IsControlObject(type) && type != kXoChunkTypeGroup) {
        // The incoming part serves to find the card, and is then replaced by that card's id.
        XoObject* its_card = pair.object->getCard(pair.part);
        // A control without a card gives a null pair and raises nothing here. The callers turn
        // that into an error status.
        if (its_card == nullptr) return;
        pair.part = its_card->getId();
    }
    r_pair = pair;
}

// An object path, from the outermost element in.
void XoChunk::resolvePath(XoExecContext& context, XoObjectPtr& r_pair) {
    // A path with no object elements leaves the pair null without an error. count() relies on this
    // to fall back to the default stack.
    if (!hasObjects()) return;
    XoObjectPtr pair{nullptr, 0};
    // The start: the default stack, or a stack made from the url's text.
    if (url == nullptr) {
        XoInterfaceEvalDefaultStack(context, pair);
    } else if (stacks != nullptr && stacks->refKind == kXoChunkRefKindExpression) {
        // With a url the start is a stack built from the url's evaluated text. This is done only
        // when the stack element is given by an expression; other url paths resolve to nothing.
        XoAutoRef<XoString> data;
        if (!context.evalExprAsString(url->start, kXoExecErrorChunkStackElement, data.out())) return;
        XoInterfaceEvalStackFromData(context, data.get(), pair);
    } else {
        return;
    }
    if (Fails(context)) return;

    // Stacks: the outermost, then a substack ("this" keeps the current one).
    if (stacks != nullptr) {
        // The starting pair may be something other than a stack, so it is first brought to its
        // stack, against which the names and ids below are looked up.
        XoObjectPtr stack{nullptr, 0};
        XoInterfaceEvalStackOfObject(context, pair, stack);
        if (Fails(context)) return;
        pair = stack;
        // The chain holds the last parsed, the outermost ("of stack B" in "stack A of stack B"), first.
        const XoChunkRef* outer = stacks;
        const XoChunkRef* inner = stacks->next;
        // At most two links are used. For "stack A of stack B" the chain is B, A: B is found by
        // the general stack lookup, and A is then sought among the substacks of B.
        for (const XoChunkRef* element : {outer, inner}) {
            if (element == nullptr) continue;
            // Compares addresses, so it is true just for the second link, however alike the two
            // elements are.
            bool substack = element == inner;
            // Skipping leaves pair as it is, so a substack that follows is sought in the current
            // stack.
            if (element->refKind == kXoChunkOrdinalCurrent) continue;
            XoObjectPtr found{nullptr, 0};
            if (element->refKind == kXoChunkRefKindId) {
                uint32_t id = 0;
                if (!EvalId(context, *element, kXoExecErrorChunkStackElement, id)) return;
                if (substack)
                    XoInterfaceEvalSubstackById(context, pair, id, found);
                else
                    XoInterfaceEvalStackById(context, pair, id, found);
            } else if (element->refKind == kXoChunkRefKindExpression) {
                XoAutoRef<XoName> name;
                if (!EvalName(context, *element, kXoExecErrorChunkStackElement, name.out())) return;
                if (substack)
                    XoInterfaceEvalSubstackByName(context, pair, name.get(), found);
                else
                    XoInterfaceEvalStackByName(context, pair, name.get(), found);
            } else {
                // Stacks are found by id or by expression only; an ordinal other than the current
                // one is an error.
                context.raiseError(kXoExecErrorChunkStackElement, nullptr);
                return;
            }
            if (Fails(context)) return;
            // The result becomes the place where the next link is looked up, which is why the
            // outer element must come first.
            pair = found;
        }
    }

    // Audio and video clips end the walk.
    if (controls != nullptr &&
        (controls->chunkType == kXoChunkTypeAudioClip || controls->chunkType == kXoChunkTypeVideoClip)) {
        // Clips are looked up in the stack, not on a card, so the background, card and group steps
        // below are skipped altogether.
        XoObjectPtr stack{nullptr, 0};
        XoInterfaceEvalStackOfObject(context, pair, stack);
        if (Fails(context)) return;
        XoObjectPtr clip{nullptr, 0};
        uint32_t type = controls->chunkType;
        if (IsOrdinal(*controls)) {
            XoInterfaceEvalClipByOrdinal(context, stack, type, controls->refKind, clip);
        } else if (controls->refKind == kXoChunkRefKindId) {
            uint32_t id = 0;
            if (!EvalId(context, *controls, kXoExecErrorChunkControlElement, id)) return;
            XoInterfaceEvalClipById(context, stack, type, id, clip);
        } else if (controls->refKind == kXoChunkRefKindExpression) {
            XoAutoRef<XoName> name;
            if (!EvalName(context, *controls, kXoExecErrorChunkControlElement, name.out())) return;
            XoInterfaceEvalClipByName(context, stack, type, name.get(), clip);
        } else {
            context.raiseError(kXoExecErrorChunkControlElement, nullptr);
            return;
        }
        // The clip lookups share this one check, and r_pair stays null if any of them failed.
        if (!Fails(context)) r_pair = clip;
        return;
    }

    // Background: itself, or (with a card element) the background that limits the card lookup.
    bool select = card != nullptr;
    if (background != nullptr) {
        // The lookup starts from the stack even when the path so far led to something inside it.
        XoObjectPtr stack{nullptr, 0};
        XoInterfaceEvalStackOfObject(context, pair, stack);
        if (Fails(context)) return;
        XoObjectPtr found{nullptr, 0};
        if (IsOrdinal(*background)) {
            XoInterfaceEvalBackgroundByOrdinal(context, stack, background->refKind, select, found);
        } else if (background->refKind == kXoChunkRefKindId) {
            uint32_t id = 0;
            if (!EvalId(context, *background, kXoExecErrorChunkGroupElement, id)) return;
            XoInterfaceEvalBackgroundById(context, stack, id, select, found);
        } else if (background->refKind == kXoChunkRefKindExpression) {
            XoAutoRef<XoName> name;
            if (!EvalName(context, *background, kXoExecErrorChunkGroupElement, name.out())) return;
            XoInterfaceEvalBackgroundByName(context, stack, name.get(), select, found);
        } else {
            context.raiseError(kXoExecErrorChunkGroupElement, nullptr);
            return;
        }
        if (Fails(context)) return;
        // With no card element this is the result, or the place where groups and controls are
        // sought. With one, it feeds the card lookup below.
        pair = found;
    }

    // Card: its id becomes the part.
    if (card != nullptr) {
        // Derived from the pair, which is the background when one was named. of_background then
        // tells the lookups to keep to it.
        XoObjectPtr stack{nullptr, 0};
        XoInterfaceEvalStackForCardLookup(context, pair, stack);
        if (Fails(context)) return;
        bool of_background = background != nullptr;
        // Starting from this pair lets the card words below do nothing and still produce a result.
        XoObjectPtr found = stack;
        if (card->refKind >= 1 && card->refKind <= 7) {
            // The card words that keep the pair ("this card" of a card, and the like).
        } else if (IsOrdinal(*card)) {
            XoInterfaceEvalCardByOrdinal(context, stack, card->refKind, (flags & 1) != 0, of_background,
                                         found);
        } else if (card->refKind == kXoChunkRefKindId) {
            uint32_t id = 0;
            if (!EvalId(context, *card, kXoExecErrorChunkCardElement, id)) return;
            XoInterfaceEvalCardById(context, stack, id, of_background, found);
        } else if (card->refKind == kXoChunkRefKindExpression) {
            XoAutoRef<XoName> name;
            if (!EvalName(context, *card, kXoExecErrorChunkCardElement, name.out())) return;
            XoInterfaceEvalCardByName(context, stack, name.get(), of_background, found);
        } else {
            context.raiseError(kXoExecErrorChunkCardElement, nullptr);
            return;
        }
        if (Fails(context)) return;
        pair = found;
        // The controls that follow are addressed on this card through the part. The null test
        // covers a lookup that found nothing without raising an error.
        if (pair.object != nullptr) pair.part = pair.object->getId();
    } else if (groups != nullptr || controls != nullptr) {
        // A group or control named without a card is sought on the current card: "button 1 of
        // stack X" means the one on that stack's current card. With neither in the path the pair
        // stays the stack or background itself.
        XoObjectPtr current{nullptr, 0};
        XoInterfaceEvalCurrentCard(context, pair, current);
        if (Fails(context)) return;
        pair = current;
    }

    // Groups, then controls, outermost first: each element read is put in front of its chain, so
    // a chain holds the outermost ("group 1 of group 2": group 2) first.
    auto walk = [&](XoChunkRef* chain, uint16_t error) {
        // pair is captured by reference, so every link is sought inside the object the previous
        // one found, and the control walk continues from where the group walk ended.
        for (XoChunkRef* link = chain; link != nullptr; link = link->next) {
            XoChunkRef& element = *link;
            // A menu lives in the menu bar, so the bar replaces the container before the lookup,
            // and before the container test below.
            if (element.chunkType == kXoChunkTypeMenu) {
                XoObjectPtr bar{nullptr, 0};
                XoInterfaceEvalMenuBar(context, pair, bar);
                if (Fails(context)) return false;
                pair = bar;
            }
            uint32_t here = pair.object != nullptr ? pair.object->getTypeCode() : 0;
            // Controls may be sought only in a card or a group. A control inside, say, a button is
            // refused here, and so is a null container, whose type reads as 0. The group walk
            // makes no such test.
            if (error == kXoExecErrorChunkControlElement && here != kXoChunkTypeCard &&
                here != kXoChunkTypeGroup) {
                context.raiseError(kXoExecErrorChunkElements, nullptr);
                return false;
            }
            XoObjectPtr found{nullptr, 0};
            if (IsOrdinal(element)) {
                XoInterfaceEvalControlByOrdinal(context, pair, element.chunkType, element.parentType,
                                                element.refKind, found);
            } else if (element.refKind == kXoChunkRefKindId) {
                uint32_t id = 0;
                if (!EvalId(context, element, error, id)) return false;
                // Passed as true only if no card was named, and for groups only if a stack was
                // named as well. So "button id 5" gives true, "group id 5" gives false, "group id
                // 5 of stack X" gives true, and naming a card makes it false.
                bool or_stack =
                    card == nullptr && (error == kXoExecErrorChunkControlElement || stacks != nullptr);
                XoInterfaceEvalControlById(context, pair, element.chunkType, element.parentType, id, or_stack,
                                           found);
            } else if (element.refKind == kXoChunkRefKindExpression) {
                XoAutoRef<XoName> name;
                if (!EvalName(context, element, error, name.out())) return false;
                XoInterfaceEvalControlByName(context, pair, element.chunkType, element.parentType, name.get(),
                                             found);
            } else {
                context.raiseError(error, nullptr);
                return false;
            }
            if (Fails(context)) return false;
            pair = found;
        }
        return true;
    };
    // The groups must be walked first, because they become the container for the controls. A
    // failed walk has raised its error and leaves r_pair null. Null chains pass straight through.
    if (!walk(groups, kXoExecErrorChunkGroupElement) || !walk(controls, kXoExecErrorChunkControlElement))
        return;
    // The single place where an ordinary path hands back its result. Every earlier exit leaves the
    // pair null, apart from the clip branch.
    r_pair = pair;
}

bool XoChunk::getObject(XoExecContext& context, XoObject*& r_object, uint32_t& r_part, bool strict) {
    XoObjectPtr pair{nullptr, 0};
    resolveObject(context, pair, strict);
    if (pair.object == nullptr) {
        // A null pair can come without an error, so the status is set here; no error text is
        // added. The outputs are left untouched.
        context.status = kXoExecStatusError;
        return false;
    }
    r_object = pair.object;
    r_part = pair.part;
    return true;
}

bool XoChunk::getObject(XoExecContext& context, XoObjectPtr& r_object) {
    uint32_t part = 0;
    XoObject* object = nullptr;
    // Always strict, so variables holding object references are accepted.
    if (!getObject(context, object, part, true)) return false;
    r_object = XoObjectPtr{object, part};
    return true;
}

// For callers that can use a whole object only. Failures are recorded with this chunk's line and
// column, on top of whatever the resolution raised.
bool XoChunk::resolveObjectOnly(XoExecContext& context, XoObject*& r_object, uint32_t& r_part) {
    // Container functions that name a text range count as text even without text elements. Testing
    // before resolving avoids looking up an object that would be refused anyway.
    if (hasTextChunks() || (containerKind == kXoChunkContainerFunction && isTextChunk())) {
        Xoexecerrors.addAt(kXoExecErrorChunkTextNotObject, XoExpression::line, column);
        context.status = kXoExecStatusError;
        return false;
    }
    XoObjectPtr pair{nullptr, 0};
    resolveObject(context, pair, true);
    if (pair.object == nullptr) {
        Xoexecerrors.addAt(kXoExecErrorChunkNoObject, XoExpression::line, column);
        context.status = kXoExecStatusError;
        return false;
    }
    r_object = pair.object;
    r_part = pair.part;
    return true;
}

// Tells whether the chunk is nothing but "me" or "this me", with no element keys and no text part.
bool XoChunk::isPlainMe() const {
    return (containerKind == kXoChunkContainerMe || containerKind == kXoChunkContainerThisMe) &&
           elements == nullptr && !hasTextChunks();
}

// Does resolveSpecial's work for these two containers without touching the context, so no error is
// raised and null means that no object is named. Changes to how "me" resolves must be made in both
// places.
XoObject* XoChunk::resolvePlainMe(const XoExecContext& context) const {
    XoObject* object = nullptr;
    uint32_t part = 0;
    // Under a behavior "me" is the using object with its part. In the other case the part stays 0,
    // as in resolveSpecial.
    if (containerKind == kXoChunkContainerMe && context.parentScriptUse != nullptr) {
        object = context.object;
        part = context.part;
    } else if (containerKind == kXoChunkContainerMe || containerKind == kXoChunkContainerThisMe) {
        object = meObject != nullptr ? meObject : context.object;
    }
    if (object == nullptr) return nullptr;
    // A control off every card names no object (resolveSpecial's rule).
    uint32_t type = object->getTypeCode();
    // The part matters here, because it is what getCard uses to find the card. Groups are exempt,
    // as they are there.
    if (IsControlObject(type) && type != kXoChunkTypeGroup && object->getCard(part) == nullptr)
        return nullptr;
    return object;
}

bool XoChunk::count(XoExecContext& context, uint32_t chunk_type, uint32_t parent_type, uint32_t& r_count) {
    // Bytes lie within the text range but are counted on binary data, so they are taken out and
    // handled below.
    if (chunk_type >= kXoChunkTypeFirstText && chunk_type <= kXoChunkTypeLastText &&
        chunk_type != kXoChunkTypeByte) {
        XoAutoRef<XoString> text;
        if (!context.evalExprAsString(this, kXoExecErrorChunkUrl, text.out())) return false;
        // The chunk is evaluated as a value and the count runs over its whole text, from 0 to its
        // length.
        if (XoTextChunkCount(context, chunk_type, text.get(), 0, XoStringGetLength(text.get()), r_count))
            return true;
        context.status = kXoExecStatusError;
        return false;
    }
    if (chunk_type == kXoChunkTypeByte) {
        // Evaluating as data makes the length the byte count directly, with no scan needed.
        XoAutoRef<XoData> data;
        if (!context.evalExprAsData(this, kXoExecErrorChunkUrl, data.out())) return false;
        r_count = XoDataGetLength(data.get());
        return true;
    }
    if (chunk_type == kXoChunkTypeElement) {
        XoAutoRef<XoValueHeader> value;
        if (!context.evalExprAsValue(this, kXoExecErrorChunkUrl, value.out())) return false;
        // A value that is not an array has no elements, so it counts as 0 and is not an error.
        r_count =
            XoValueIsArray(value.get()) ? XoArrayGetCount(reinterpret_cast<XoArrayRef>(value.get())) : 0;
        return true;
    }
    // Objects: in the object the chunk names, or in the default stack when it names none.
    XoObjectPtr pair{nullptr, 0};
    resolveObject(context, pair, true);
    // A null object means one of three things: an error, which is passed on; a named stack that
    // was not found, which becomes an error; or no object named, which falls back to the default
    // stack.
    if (pair.object == nullptr) {
        if (Fails(context)) return false;
        if (stacks != nullptr) {
            context.status = kXoExecStatusError;
            return false;
        }
        XoInterfaceEvalDefaultStack(context, pair);
        if (Fails(context)) return false;
    }
    uint32_t counted = 0;
    // Marked cards have their own chunk type, and the flag beside it tells the library to count
    // with the mark in view.
    XoInterfaceCountObjects(context, pair, chunk_type, parent_type, chunk_type == kXoChunkTypeMarked,
                            counted);
    if (Fails(context)) return false;
    // r_count is assigned only after the error check, so a failed count leaves the caller's value
    // alone.
    r_count = counted;
    return true;
}

bool XoChunk::isLineLevel() const {
    if (containerKind == kXoChunkContainerFunction && !hasTextChunks() &&
        (function == kXoFunctionIdClickline || function == kXoFunctionIdFoundline ||
         function == kXoFunctionIdMouseline || function == kXoFunctionIdSelectedline))
        return true;
    // A new text element slot must be added to this test as well as to takeTextElements, or a
    // chunk using it would pass as a whole line.
    return line != nullptr && paragraph == nullptr && sentence == nullptr && item == nullptr &&
           word == nullptr && trueWord == nullptr && token == nullptr && char_ == nullptr &&
           codePoint == nullptr && codeUnit == nullptr && byte == nullptr;
}

bool XoChunk::accessTextProperty(XoExecContext& context, const XoObjectPtr& pair, uint32_t property_id,
                                 XoNameRef index, bool effective, bool get, XoExecValue& x_value) {
    uint32_t type = pair.object != nullptr ? pair.object->getTypeCode() : 0;
    // A button's lines have only the menu-item rows, and only to set.
    if (type == kXoChunkTypeButton && !get) return setMenuItemProperty(context, property_id, pair, x_value);
    if (type != kXoChunkTypeField) {
        // On a set this function owns the value, so the exits before the library call must release
        // it. On a get there is nothing to release yet.
        if (!get) XoExecValueRelease(x_value);
        context.raiseError(type == kXoChunkTypeButton ? kXoExecErrorPropertyNotReadable
                                                      : kXoExecErrorChunkTextOfObject,
                           nullptr);
        return false;
    }
    // A set pads the text with the lines or items the chunk names beyond its end.
    XoObjectChunkMark marked;
    if (!markResolvedObject(context, pair, !get, false, marked)) {
        if (!get) XoExecValueRelease(x_value);
        if (!Fails(context)) context.status = kXoExecStatusError;
        return false;
    }
    // Takes over the reference to the text that marking returned and drops it on return, while the
    // mark stays usable for the call below.
    XoAutoRef<XoString> held(marked.mark.text);
    XoInterfaceAccessFieldChunkProperty(context, marked.object, marked.part, marked.mark, isLineLevel(),
                                        property_id, index, effective, get, x_value);
    // The value is not released here: once the library call has been made, x_value is no longer
    // this function's to free.
    if (Fails(context)) return false;
    // Listeners hear only of sets that succeeded.
    if (!get) marked.object->signalObjectListeners(property_id);
    return true;
}

bool XoChunk::accessProperty(XoExecContext& context, uint32_t property_id, XoNameRef index, bool effective,
                             bool get, XoExecValue& x_value) {
    XoObjectPtr pair{nullptr, 0};
    // This must come before the hasTextChunks() test, because resolving a variable's text can add
    // text elements to this chunk.
    resolveObject(context, pair, true);
    if (pair.object == nullptr) {
        if (!get) XoExecValueRelease(x_value);
        if (!Fails(context)) context.status = kXoExecStatusError;
        return false;
    }
    // Text chunks (and the container functions that name a range) are properties of a field's
    // or a button's text.
    if (hasTextChunks() || (containerKind == kXoChunkContainerFunction && isTextChunk()))
        return accessTextProperty(context, pair, property_id, index, effective, get, x_value);
    // On a set the value is moved into setProperty and x_value is left null, so nothing later can
    // release it twice.
    bool done = get ? pair.object->getProperty(context, pair.part, property_id, index, effective, x_value)
                    : pair.object->setProperty(context, pair.part, property_id, index, effective,
                                               std::exchange(x_value, XoExecValueMakeNull()));
    if (!done) {
        context.status = kXoExecStatusError;
        return false;
    }
    if (!get) pair.object->signalObjectListeners(property_id);
    return true;
}

bool XoChunk::setMenuItemProperty(XoExecContext& context, uint32_t property_id, const XoObjectPtr& button,
                                  XoExecValue& x_value) {
    // The disabled, enabled and hilited rows of a button's lines edit the marks of its menu items.
    bool disabled = property_id == kXoPropertyIdDisabled || property_id == kXoPropertyIdEnabled;
    if (!disabled && property_id != kXoPropertyIdHighlight) {
        XoExecValueRelease(x_value);
        context.raiseError(kXoExecErrorPropertyNotSettable, nullptr);
        return false;
    }
    // Marks are on or off, so the value must convert to a boolean before the menu item is touched.
    if (!XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeBool)) return false;
    bool on = x_value.payload.boolValue != 0;
    // Setting enabled to false gives on = true, and the call below disables the item. Setting it
    // to true gives on = false and enables it.
    if (property_id == kXoPropertyIdEnabled) on = !on;
    XoObjectChunkMark marked;
    // Marked without padding, unlike a field set, so naming a line beyond the end adds no lines to
    // the button's text.
    if (!markResolvedObject(context, button, false, false, marked)) {
        if (!Fails(context)) context.status = kXoExecStatusError;
        return false;
    }
    XoAutoRef<XoString> held(marked.mark.text);
    // As for deletion, a line beyond the end marks the empty range at the start.
    bool beyond = marked.mark.padding != 0;
    XoFieldTextRecord menu_item;
    menu_item.object = marked.object;
    menu_item.part = marked.part;
    menu_item.chunkType = marked.chunkType;
    // The mark may run backwards, so the ends are put in order: a start of 9 and a finish of 4
    // give the range 4 to 9.
    menu_item.start = beyond ? 0 : std::min(marked.mark.start, marked.mark.finish);
    menu_item.finish = beyond ? 0 : std::max(marked.mark.start, marked.mark.finish);
    if (disabled)
        on ? XoInterfaceDisableMenuItem(context, menu_item) : XoInterfaceEnableMenuItem(context, menu_item);
    else
        on ? XoInterfaceHiliteMenuItem(context, menu_item) : XoInterfaceUnhiliteMenuItem(context, menu_item);
    return !Fails(context);
}

bool XoChunk::getProperty(XoExecContext& context, uint32_t property_id, XoNameRef index, bool effective,
                          XoExecValue& r_value) {
    return accessProperty(context, property_id, index, effective, true, r_value);
}

bool XoChunk::setProperty(XoExecContext& context, uint32_t property_id, XoNameRef index, bool effective,
                          XoExecValue value) {
    // value is this function's own copy, so the exchange and releases in accessProperty act on it
    // and not on the caller's variable. The caller gives the value up and must not release it
    // afterwards.
    return accessProperty(context, property_id, index, effective, false, value);
}

// Evaluates the keys in brackets into a flat list of path steps. Keys are evaluated outermost
// first, and r_path is assigned only when all of them succeeded.
bool XoChunk::evalElementPath(XoExecContext& context, XoProperListRef& r_path) {
    XoAutoRef<XoProperList> path;
    if (!XoProperListCreateMutable(path.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    // The chain holds the innermost element first; the path runs outermost first.
    XoChunkRef* in_order[16];
    uint32_t count = 0;
    // The links run one way only, so they are collected first and then read backwards. For
    // x["a"]["b"] the chain is "b", "a" and the path becomes "a", "b".
    for (XoChunkRef* element = elements; element != nullptr && count < 16; element = element->next)
        in_order[count++] = element;
    // i is unsigned, so the test comes before the decrement: with count 2 the body sees 1, then 0,
    // and a count of 0 runs nothing.
    for (uint32_t i = count; i-- > 0;) {
        XoAutoRef<XoValueHeader> value;
        if (!context.evalExprAsValue(in_order[i]->start, kXoExecErrorChunkUrl, value.out())) return false;
        // An array used as a key stands for several steps. Its entries are spliced into the path,
        // so a key holding "a" and "b" adds the same two steps as writing them separately.
        if (XoValueIsArray(value.get())) {
            XoAutoRef<XoProperList> list;
            if (!XoArrayConvertToProperList(reinterpret_cast<XoArrayRef>(value.get()), list.out()) ||
                (list.get() != nullptr && !XoProperListAppendList(path.get(), list.get()))) {
                context.status = kXoExecStatusError;
                return false;
            }
            continue;
        }
        XoAutoRef<XoString> text;
        // Other keys go in as text, so the number 3 and the string "3" lead to the same step.
        if (!context.convertToString(value.get(), text.out()) ||
            !XoProperListPushElementOntoBack(path.get(), text.get())) {
            context.status = kXoExecStatusError;
            return false;
        }
    }
    r_path = path.take();
    return true;
}

// name changes its role with second: alone it is the property, looked up in the object's current
// set; with second it is the set and second is the property.
bool XoChunk::accessCustomProperty(XoExecContext& context, XoNameRef name, XoNameRef second, bool get,
                                   XoValueRef& x_value) {
    XoObject* object = nullptr;
    uint32_t part = 0;
    // Custom properties belong to whole objects, so a text chunk is refused here and its error
    // recorded.
    if (!resolveObjectOnly(context, object, part)) return false;
    XoAutoRef<XoProperList> path;
    // Without keys the path stays null, and the property is accessed as a whole.
    if (elements != nullptr && !evalElementPath(context, path.out())) return false;
    XoNameRef set_name = second != nullptr ? name : object->getCurrentPropertySetName();
    XoNameRef property_name = second != nullptr ? second : name;
    // Holds a reference for the length of the call, so the name survives if the object's current
    // set changes while the property is accessed.
    XoAutoRef<XoName> held_set(XoValueRetainAs(set_name));
    bool done = get ? object->getCustomProperty(context, held_set.get(), property_name, path.get(), x_value)
                    : object->setCustomProperty(context, held_set.get(), property_name, path.get(), x_value);
    if (!done) {
        // The accessors may fail without raising an error, so the status makes sure the caller
        // sees the failure.
        if (!Fails(context)) context.status = kXoExecStatusError;
        return false;
    }
    // Listeners get the one id for custom properties in general, not the name of the property that
    // changed.
    if (!get) object->signalObjectListeners(kXoPropertyIdCustomproperties);
    return true;
}

bool XoChunk::getCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                XoValueRef& r_value) {
    // With a set name both names are passed on in order. Without one the property name moves into
    // first place and the null second selects the object's current set.
    return set_name != nullptr ? accessCustomProperty(context, set_name, property_name, true, r_value)
                               : accessCustomProperty(context, property_name, nullptr, true, r_value);
}

bool XoChunk::setCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                XoValueRef value) {
    return set_name != nullptr ? accessCustomProperty(context, set_name, property_name, false, value)
                               : accessCustomProperty(context, property_name, nullptr, false, value);
}
