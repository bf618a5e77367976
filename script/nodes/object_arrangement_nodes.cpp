// Object arrangement and object state statements.
#include "script/nodes/object_arrangement_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"

#include <vector>

namespace {

// The first five values are object type codes and the last three are codes for m_preposition.
// IsControl depends on the numeric order of the type codes, and 3 matches the value m_preposition
// starts with in XoSelectStatement, so neither can be renumbered alone.
enum : uint32_t {
    kStack = 41,
    kCard = 46,
    kGroup = 48,
    kButton = 50,
    kField = 60,
    kPrepositionAt = 3,
    kPrepositionBefore = 4,
    kPrepositionAfter = 1,
};

// The test takes the whole inclusive range 48 to 60 rather than a list of types. A button (50)
// passes, while a card (46) and a stack (41) do not.
bool IsControl(const XoObjectPtr& object) {
    uint32_t type = XoStatementObjectType(object);
    return type >= kGroup && type <= kField;
}

// "front" (1) or "back" (0) of the layer table.
bool SkipFrontOrBack(XoScriptPoint& point, uint32_t& r_where) {
    // r_where gets the code of the word found. Callers compare it with 1 to tell front from back,
    // and treat a false result as a parse error.
    return XoSyntaxSkipTableWord(point, kXoKeywordTableLayer, kXoSyntaxAnyType, r_where);
}

// Resolves every target of a list; false with an error raised at the first that does not.
bool ResolveAll(XoExecContext& context, XoChunk* targets, uint16_t code,
                std::vector<XoObjectPtr>& r_objects) {
    // Objects are appended in the order the targets were written. When one fails, r_objects still
    // holds those before it, so callers must return on false and not use the partial list.
    for (XoChunk* target = targets; target != nullptr; target = target->nextTarget) {
        XoObjectPtr object{nullptr, 0};
        if (!XoStatementResolveObject(context, target, code, object)) return false;
        r_objects.push_back(object);
    }
    return true;
}

} // namespace

// The derived statements share this destructor. It frees m_target as a list because "group" and
// "grab" can store several chained targets there. A bare "group", "ungroup" or "revert" reaches it
// with m_target still null.
XoTargetStatement::~XoTargetStatement() {
    XoChunkListDelete(m_target);
}

// Group and ungroup.

XoParseStatus XoGroupStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The result is ignored on purpose of the grammar: targets are optional here, and exec takes a
    // null m_target to mean the current selection.
    XoSyntaxTryTargetList(point, m_target);
    return kXoParseStatusNormal;
}

void XoGroupStatement::exec(XoExecContext& context) {
    if (m_target == nullptr) {
        XoInterfaceExecGroupSelection(context);
        return;
    }
    std::vector<XoObjectPtr> controls;
    // Every target is resolved and checked before anything is grouped, so one bad target in the
    // list leaves all the objects as they were.
    for (XoChunk* target = m_target; target != nullptr; target = target->nextTarget) {
        XoObjectPtr object{nullptr, 0};
        // A target that is not a control fails without a message of its own.
        if (!target->getObject(context, object) || !IsControl(object)) {
            context.status = kXoExecStatusError;
            return;
        }
        controls.push_back(object);
    }
    // The array belongs to the local vector and is valid only until exec returns. It has at least
    // one entry, because a null m_target was dealt with above.
    XoInterfaceExecGroupControls(context, controls.data(), static_cast<uint32_t>(controls.size()));
}

XoParseStatus XoUngroupStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // One chunk is read here, not a list, and it may be absent, in which case exec ungroups the
    // selection.
    XoSyntaxTryChunk(point, m_target);
    return kXoParseStatusNormal;
}

void XoUngroupStatement::exec(XoExecContext& context) {
    if (m_target == nullptr) {
        XoInterfaceExecUngroupSelection(context);
        return;
    }
    XoObjectPtr group{nullptr, 0};
    // The target must be a group. Separate error codes are passed for a target that does not
    // resolve and for one of another type.
    if (!XoStatementResolveObjectOfType(context, m_target, kXoExecErrorUngroupResolve, {kGroup},
                                        kXoExecErrorUngroupNotGroup, group))
        return;
    XoInterfaceExecUngroupObject(context, group.object);
}

// Grab, compact, revert, focus.

XoParseStatus XoGrabStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The end test comes first, so a bare "grab" is refused before the list parser runs. Both
    // failures report the same error code.
    if (XoSyntaxAtEnd(point) || parseTargetList(point, m_target, false) != kXoParseStatusNormal)
        return XoSyntaxFail(point, kXoParseErrorGrabTarget);
    return kXoParseStatusNormal;
}

void XoGrabStatement::exec(XoExecContext& context) {
    XoObjectPtr object{nullptr, 0};
    if (!XoStatementResolveObject(context, m_target, kXoExecErrorGrabNotControl, object)) return;
    // Only the lower bound is compared here: a card (46) is refused, while a group (48) or any
    // higher code goes on to the grab.
    if (XoStatementObjectType(object) < kGroup) {
        context.raiseError(kXoExecErrorGrabNotControl, nullptr);
        return;
    }
    XoInterfaceExecGrab(context, object.object);
}

XoParseStatus XoCompactStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The stack is required, so the status of the chunk parse is the status of the whole
    // statement.
    return XoSyntaxChunk(point, kXoParseErrorCompactStack, m_target);
}

void XoCompactStatement::exec(XoExecContext& context) {
    XoObjectPtr stack{nullptr, 0};
    if (!XoStatementResolveObjectOfType(context, m_target, kXoExecErrorCompactResolve, {kStack},
                                        kXoExecErrorCompactNotStack, stack))
        return;
    XoInterfaceExecCompactStack(context, stack.object);
}

XoParseStatus XoRevertStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The stack is optional, but XoSyntaxChunk reports an error when it finds none, so the bare
    // form has to be accepted before that call.
    if (XoSyntaxAtEnd(point)) return kXoParseStatusNormal;
    return XoSyntaxChunk(point, kXoParseErrorRevertStack, m_target);
}

void XoRevertStatement::exec(XoExecContext& context) {
    if (m_target == nullptr) {
        XoInterfaceExecRevert(context);
        return;
    }
    XoObjectPtr stack{nullptr, 0};
    if (!XoStatementResolveObject(context, m_target, kXoExecErrorSaveResolve, stack)) return;
    XoInterfaceExecRevertStack(context, stack.object);
}

XoParseStatus XoFocusStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"on"});
    // "nothing" leaves m_target null, and exec reads that as the request to drop the focus. A
    // missing target is different: it falls through to the chunk parse and is an error.
    if (XoSyntaxSkip(point, {"nothing"})) return kXoParseStatusNormal;
    return XoSyntaxChunk(point, kXoParseErrorFocusTarget, m_target);
}

void XoFocusStatement::exec(XoExecContext& context) {
    if (m_target == nullptr) {
        XoInterfaceExecFocusOnNothing(context);
        return;
    }
    XoObjectPtr object{nullptr, 0};
    if (!XoStatementResolveObject(context, m_target, kXoExecErrorFocusNotControl, object)) return;
    // An object that resolves but is no control, such as a card, gets the same error code as one
    // that does not resolve.
    if (!IsControl(object)) {
        context.raiseError(kXoExecErrorFocusNotControl, nullptr);
        return;
    }
    XoInterfaceExecFocusOnObject(context, object.object);
}

// Place.

XoPlaceStatement::~XoPlaceStatement() {
    // Either pointer is still null if parse stopped early, and deleting a null pointer does
    // nothing.
    delete m_group;
    delete m_card;
}

XoParseStatus XoPlaceStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxChunk(point, kXoParseErrorPlaceGroup, m_group) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // Skips any run of linking words between the group and the card: table prepositions, "of",
    // "in", "to", and "onto", which is compared by its text. The first other word is put back,
    // because it begins the card. In "place group 1 onto card 2", "onto" is consumed and "card" is
    // read again by the chunk parse below.
    while (XoSyntaxNext(point) == kXoParseStatusNormal) {
        const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableFactor);
        bool preposition =
            row != nullptr &&
            (row->token_type == kXoFactorTypePreposition || row->token_type == kXoFactorTypeOf ||
             row->token_type == kXoFactorTypeIn || row->token_type == kXoFactorTypeTo);
        if (!preposition && !point.tokenIsCString("onto")) {
            point.backUp();
            break;
        }
    }
    return XoSyntaxChunk(point, kXoParseErrorPlaceCard, m_card);
}

void XoPlaceStatement::exec(XoExecContext& context) {
    XoObjectPtr group{nullptr, 0}, card{nullptr, 0};
    // The group is resolved before the card, and the || stops at the first failure, so at most one
    // of the two reports an error.
    if (!XoStatementResolveObjectOfType(context, m_group, kXoExecErrorPlaceGroup, {kGroup},
                                        kXoExecErrorPlaceNotGroup, group) ||
        !XoStatementResolveObjectOfType(context, m_card, kXoExecErrorPlaceCard, {kCard},
                                        kXoExecErrorPlaceNotCard, card))
        return;
    XoInterfaceExecPlaceGroupOnCard(context, group.object, card.object);
}

// Remove and insert.

XoRemoveStatement::~XoRemoveStatement() {
    delete m_object;
    delete m_card;
}

XoParseStatus XoRemoveStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"the"});
    if (XoSyntaxSkip(point, {"all"})) {
        m_all = true;
        XoSyntaxNext(point);
    } else if (XoSyntaxSkip(point, {"script"})) {
        // m_script tells exec that m_object is the owner of a script and may be of any type. This
        // form goes on to the shared "from front|back" ending below, and m_card stays null.
        m_script = true;
        XoSyntaxSkip(point, {"of", "on"});
        if (XoSyntaxChunk(point, kXoParseErrorRemoveTarget, m_object) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else {
        // Neither flag is set for "remove GROUP from CARD". This form returns from inside its
        // branch, because what follows "from" is a card and not "front" or "back".
        if (XoSyntaxChunk(point, kXoParseErrorRemoveTarget, m_object) != kXoParseStatusNormal)
            return kXoParseStatusError;
        // The body is empty because the skip itself moves the point past each "from" it finds.
        while (XoSyntaxSkip(point, {"from"})) {
        }
        return XoSyntaxChunk(point, kXoParseErrorRemoveTarget, m_card);
    }
    if (!XoSyntaxSkip(point, {"from"})) return XoSyntaxFail(point, kXoParseErrorRemoveFrom);
    if (!SkipFrontOrBack(point, m_where)) return XoSyntaxFail(point, kXoParseErrorRemoveFrontBack);
    return kXoParseStatusNormal;
}

void XoRemoveStatement::exec(XoExecContext& context) {
    // This must be tested first: the "all" form stores no object, so m_object is null and must not
    // be resolved.
    if (m_all) {
        XoEngineExecRemoveAllScriptsFrom(context, m_where == 1);
        return;
    }
    XoObjectPtr object{nullptr, 0};
    if (m_script) {
        if (!XoStatementResolveObject(context, m_object, kXoExecErrorRemoveResolve, object)) return;
        XoEngineExecRemoveScriptFrom(context, object.object, m_where == 1);
        return;
    }
    XoObjectPtr card{nullptr, 0};
    // Without "script" the types are strict: m_object has to be a group and m_card a card. The
    // card uses one error code for both kinds of failure.
    if (!XoStatementResolveObjectOfType(context, m_object, kXoExecErrorRemoveResolve, {kGroup},
                                        kXoExecErrorRemoveNotGroup, object) ||
        !XoStatementResolveObjectOfType(context, m_card, kXoExecErrorRemoveCard, {kCard},
                                        kXoExecErrorRemoveCard, card))
        return;
    XoInterfaceExecRemoveGroupFromCard(context, object.object, object.part, card.object);
}

XoInsertStatement::~XoInsertStatement() {
    delete m_object;
}

XoParseStatus XoInsertStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"the"});
    // Only "the" is optional. "script" and then "of" or "on" must follow in that order, and a lack
    // of either gives the same error.
    if (!XoSyntaxSkip(point, {"script"}) || !XoSyntaxSkip(point, {"of", "on"}))
        return XoSyntaxFail(point, kXoParseErrorInsertScript);
    if (XoSyntaxChunk(point, kXoParseErrorInsertObject, m_object) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"into"})) return XoSyntaxFail(point, kXoParseErrorInsertInto);
    if (!SkipFrontOrBack(point, m_where)) return XoSyntaxFail(point, kXoParseErrorInsertFrontBack);
    return kXoParseStatusNormal;
}

void XoInsertStatement::exec(XoExecContext& context) {
    XoObjectPtr object{nullptr, 0};
    // The object's type is not checked here, so a script can be inserted from any object that
    // resolves.
    if (!XoStatementResolveObject(context, m_object, kXoExecErrorInsertScript, object)) return;
    XoEngineExecInsertScriptOfObjectInto(context, object.object, m_where == 1);
}

// Relayer.

XoRelayerStatement::~XoRelayerStatement() {
    delete m_control;
    delete m_layer;
    delete m_target;
}

// Parsing settles two values that exec relies on: m_relation, from the words after the control,
// and m_kind, from the form of the target. "relayer CONTROL to front of layer 5" gives m_relation
// 3, m_kind 1 and the expression 5 in m_layer.
XoParseStatus XoRelayerStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxChunk(point, kXoParseErrorRelayerControl, m_control) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"to"})) {
        uint32_t where = 0;
        if (!SkipFrontOrBack(point, where)) return XoSyntaxFail(point, kXoParseErrorRelayerTo);
        // Maps the table codes to relations: front (1) becomes 3 and back (0) becomes 4, which
        // keeps them apart from before (1) and after (2).
        m_relation = where == 1 ? 3 : 4;
        if (!XoSyntaxSkip(point, {"of"})) return XoSyntaxFail(point, kXoParseErrorRelayerTarget);
    } else if (XoSyntaxSkip(point, {"before"})) {
        m_relation = 1;
    } else if (XoSyntaxSkip(point, {"after"})) {
        m_relation = 2;
    }
    // With no relation word the statement ends after the control. m_kind stays 0, so exec resolves
    // the control and then takes its default branch.
    if (m_relation == 0) return kXoParseStatusNormal;
    uint32_t code = 0;
    // A property word other than "layer" has been consumed by the time its code is known. It must
    // be put back, or the later attempts would start one word too far on.
    if (XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeProperty, code)) {
        if (code != kXoPropertyIdLayer) {
            point.backUp();
        } else {
            m_kind = 1;
            return XoSyntaxExpression(point, kXoParseErrorRelayerTarget, m_layer);
        }
    }
    // "owner" needs no operand, so nothing is stored beyond the kind. Any other function word is
    // put back for the chunk parse.
    if (XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeFunction, code)) {
        if (code == kXoFunctionIdOwner) {
            m_kind = 3;
            return kXoParseStatusNormal;
        }
        point.backUp();
    }
    m_kind = 2;
    return XoSyntaxChunk(point, kXoParseErrorRelayerTarget, m_target);
}

void XoRelayerStatement::exec(XoExecContext& context) {
    XoObjectPtr control{nullptr, 0};
    if (!XoStatementResolveObject(context, m_control, kXoExecErrorRelayerControl, control)) return;
    switch (m_kind) {
    case 1: {
        uint32_t layer = 0;
        // The layer is an expression evaluated on each run, so a value that does not convert to an
        // unsigned number fails here and not while parsing.
        if (!context.evalExprAsUnsigned(m_layer, kXoExecErrorRelayerLayer, layer)) return;
        XoInterfaceExecRelayerToLayer(context, m_relation, control.object, control.part, layer);
        return;
    }
    case 2: {
        XoObjectPtr target{nullptr, 0};
        if (!XoStatementResolveObject(context, m_target, kXoExecErrorRelayerTarget, target)) return;
        XoInterfaceExecRelayerToObject(context, m_relation, control.object, control.part, target);
        return;
    }
    case 3:
        XoInterfaceExecRelayerToOwner(context, m_relation, control.object, control.part);
        return;
    default:
        return;
    }
}

// Select.

XoSelectStatement::~XoSelectStatement() {
    XoChunkListDelete(m_targets);
}

XoParseStatus XoSelectStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"the"});
    // "select the text of ..." sets only m_text. m_preposition keeps its starting value 3, and
    // that pair is what exec tests for selecting the whole text.
    if (XoSyntaxSkip(point, {"text"})) {
        m_text = true;
    } else {
        XoParseStatus read = XoSyntaxNext(point);
        if (read == kXoParseStatusError) return read;
        if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorSelectToken);
        // "empty" leaves m_targets null, which is how exec recognises the request to clear the
        // selection.
        if (point.tokenIsCString("empty")) return kXoParseStatusNormal;
        const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableFactor);
        if (row != nullptr && row->token_type == kXoFactorTypePreposition) {
            // The code is kept for exec, and "text" may follow the preposition. "select before
            // text of field 1" gives m_preposition 4 and m_text true.
            m_preposition = row->code;
            m_text = XoSyntaxSkip(point, {"text"});
        } else {
            // The word was no preposition, so it is the start of the first target and has to be
            // read again.
            point.backUp();
        }
    }
    XoSyntaxSkip(point, {"of", "on"});
    // A null list must be refused even when the parser reports success, because exec would take it
    // for "select empty" and clear the selection.
    if (parseTargetList(point, m_targets, true) != kXoParseStatusNormal || m_targets == nullptr)
        return XoSyntaxFail(point, kXoParseErrorSelectTargets);
    return kXoParseStatusNormal;
}

void XoSelectStatement::exec(XoExecContext& context) {
    if (m_targets == nullptr) {
        XoInterfaceExecSelectEmpty(context);
        return;
    }
    XoObjectPtr first{nullptr, 0};
    // Whole-text selection applies to one field or one button, taken from the head of the list.
    // Any other type raises an error.
    if (m_text && m_preposition == kPrepositionAt) {
        if (!XoStatementResolveObject(context, m_targets, kXoExecErrorSelectResolve, first)) return;
        uint32_t type = XoStatementObjectType(first);
        if (type == kField)
            XoInterfaceExecSelectAllTextOfField(context, first.object, first.part);
        else if (type == kButton)
            XoInterfaceExecSelectAllTextOfButton(context, first.object, first.part);
        else
            context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
        return;
    }
    // Several targets without "text" select the objects themselves. This is tested before the text
    // range case, so a list never reaches that branch unless "text" was written.
    if (m_targets->nextTarget != nullptr && !m_text) {
        std::vector<XoObjectPtr> objects;
        if (!ResolveAll(context, m_targets, kXoExecErrorSelectResolve, objects)) return;
        XoInterfaceExecSelectObjects(context, objects.data(), static_cast<uint32_t>(objects.size()));
        return;
    }
    // A text range is needed if the target names a chunk of text, or if the preposition is before
    // or after. The latter holds even for a plain field, since a position in its text is meant.
    if (m_targets->hasTextChunks() || m_preposition == kPrepositionBefore ||
        m_preposition == kPrepositionAfter) {
        XoFieldTextRecord range;
        if (!m_targets->markFieldText(context, range, false)) {
            // markFieldText can fail with or without raising an error. The general error is raised
            // only in the second case, so that a more exact one is not overlaid.
            if (context.status != kXoExecStatusError) context.raiseError(kXoExecErrorSelectResolve, nullptr);
            return;
        }
        // Holds the value in the record until this branch returns, whichever of the exits below is
        // taken.
        XoAutoRef<XoValueHeader> held(range.value);
        // The record gives start and finish, while XoRange takes start and length: 4 and 9 become
        // {4, 5}.
        XoRange selected{range.start, range.finish - range.start};
        if (XoStatementObjectType(XoObjectPtr{range.object, range.part}) == kField)
            XoInterfaceExecSelectTextOfField(context, m_preposition, range.object, range.part, selected);
        else if (XoStatementObjectType(XoObjectPtr{range.object, range.part}) == kButton)
            XoInterfaceExecSelectTextOfButton(context, m_preposition, range.object, range.part, selected);
        else
            context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
        return;
    }
    if (!XoStatementResolveObject(context, m_targets, kXoExecErrorSelectResolve, first)) return;
    // A single object goes through the same call as a list, as an array of one.
    XoInterfaceExecSelectObjects(context, &first, 1);
}

// Disable, enable, hilite, unhilite.

XoObjectFlagStatement::~XoObjectFlagStatement() {
    XoChunkListDelete(m_targets);
}

XoParseStatus XoObjectFlagStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // exec uses m_targets without a null test, so an empty list has to be turned away here.
    if (parseTargetList(point, m_targets, false) != kXoParseStatusNormal || m_targets == nullptr)
        return XoSyntaxFail(point, kXoParseErrorObjectFlagTargets);
    return kXoParseStatusNormal;
}

void XoObjectFlagStatement::exec(XoExecContext& context) {
    // Any property other than "disabled" is handled as hilite in the branches below, so a third
    // property would need a case of its own.
    bool disabled = m_property == kXoPropertyIdDisabled;
    if (m_targets->isTextChunk()) {
        // A menu item of a button.
        XoFieldTextRecord item;
        if (!m_targets->markFieldText(context, item, false)) return;
        XoAutoRef<XoValueHeader> held(item.value);
        if (XoStatementObjectType(XoObjectPtr{item.object, item.part}) != kButton) {
            context.raiseError(kXoExecErrorObjectFlagTarget, nullptr);
            return;
        }
        // m_property picks the pair of calls and m_value picks the one in it: disabled with true
        // disables the item, disabled with false enables it, and hilite works the same way.
        if (disabled)
            m_value ? XoInterfaceDisableMenuItem(context, item) : XoInterfaceEnableMenuItem(context, item);
        else
            m_value ? XoInterfaceHiliteMenuItem(context, item) : XoInterfaceUnhiliteMenuItem(context, item);
        return;
    }
    XoObjectPtr object{nullptr, 0};
    // Only the head of the target list is resolved and changed.
    if (!XoStatementResolveObject(context, m_targets, kXoExecErrorObjectFlagTarget, object)) return;
    if (disabled)
        m_value ? XoInterfaceExecDisableObject(context, object)
                : XoInterfaceExecEnableObject(context, object);
    else
        m_value ? XoInterfaceExecHiliteObject(context, object)
                : XoInterfaceExecUnhiliteObject(context, object);
}

// Save.

XoSaveStatement::~XoSaveStatement() {
    delete m_stack;
    delete m_file;
    delete m_format;
}

XoParseStatus XoSaveStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxChunk(point, kXoParseErrorSaveStack, m_stack) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // "as" is optional, but once it is read a file expression must follow.
    if (XoSyntaxSkip(point, {"as"}) &&
        XoSyntaxExpression(point, kXoParseErrorSaveFile, m_file) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"with"})) return kXoParseStatusNormal;
    // "newest" sets a flag and returns before m_format can be filled, so m_newest and m_format
    // never both apply.
    if (XoSyntaxSkip(point, {"newest"})) {
        if (!XoSyntaxSkip(point, {"format"})) return XoSyntaxFail(point, kXoParseErrorSaveWith);
        m_newest = true;
        return kXoParseStatusNormal;
    }
    if (!XoSyntaxSkip(point, {"format"})) return XoSyntaxFail(point, kXoParseErrorSaveWith);
    return XoSyntaxExpression(point, kXoParseErrorSaveWith, m_format);
}

void XoSaveStatement::exec(XoExecContext& context) {
    XoObjectPtr stack{nullptr, 0};
    XoAutoRef<XoString> file, version;
    // The stack, the file and the version are evaluated in that order, and the first failure ends
    // the statement before anything is saved.
    if (!XoStatementResolveObjectOfType(context, m_stack, kXoExecErrorSaveResolve, {kStack},
                                        kXoExecErrorSaveNotStack, stack) ||
        !context.evalExprAsStringOrNull(m_file, kXoExecErrorSaveFile, file.out()) ||
        !context.evalExprAsStringOrNull(m_format, kXoExecErrorSaveVersion, version.out()))
        return;
    // The choice depends on which clauses were written, not on what they evaluate to: the tests
    // are on the expression pointers. "save STACK as FILE with newest format" has m_file set and
    // m_format null, so it reaches the m_newest branch.
    if (m_file != nullptr) {
        if (m_format != nullptr)
            XoInterfaceExecSaveStackAsWithVersion(context, stack.object, file.get(), version.get());
        else if (m_newest)
            XoInterfaceExecSaveStackAsWithNewestVersion(context, stack.object, file.get(), version.get());
        else
            XoInterfaceExecSaveStackAs(context, stack.object, file.get(), version.get());
    } else if (m_format != nullptr) {
        XoInterfaceExecSaveStackWithVersion(context, stack.object, file.get(), version.get());
    } else if (m_newest) {
        XoInterfaceExecSaveStackWithNewestVersion(context, stack.object, file.get(), version.get());
    } else {
        XoInterfaceExecSaveStack(context, stack.object, file.get(), version.get());
    }
}
