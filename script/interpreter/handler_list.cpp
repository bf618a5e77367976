// Handler lists: parsing a whole script, lookups and script-level declarations.
#include "script/interpreter/handler_list.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_index.h"
#include "script/interpreter/variables.h"
#include "script/nodes/control_nodes.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <new>

namespace {

// The order of the arrays: by the caseless text of the names.
bool NameSortsBefore(XoNameRef a, XoNameRef b) {
    // The comparison is caseless, so "Foo" and "foo" sort as equal and neither comes before the
    // other. The binary search in findHandler compares with the same option; changing it in one
    // place alone would make lookups miss handlers.
    return XoStringCompareTo(XoNameGetString(a), XoNameGetString(b), kXoStringOptionsCaseless) < 0;
}

// Indexed by kind - 1, in the order of XoHandlerKind: a command (1) gives 'M', a setProp (4) gives
// 'S', an "after" (6) gives 'A'. Private has no letter here because it is a flag on a command or
// function, not a stored kind.
const char kKindLetters[] = "MFGSBA";

} // namespace

// Drops the one-entry lookup cache of each kind. It must run whenever the handler arrays change: a
// remembered handler may be about to be deleted, and a remembered miss may be about to become a
// hit.
void XoHandlerList::forgetLookups() {
    for (uint32_t i = 0; i < kXoHandlerKindCount; i++) {
        XoValueRelease(m_looked_up[i]);
        m_looked_up[i] = nullptr;
        m_found[i] = nullptr;
    }
}

// Total over all lists of the getProp and setProp handlers they hold. addHandler raises it and
// clear lowers it, in step with the name buckets below.
uint32_t XoHandlerListsPropertyHandlerCount = 0;

namespace {

// Counts the clears of every handler list (0 is never a generation).
uint32_t s_generations = 0;

// The getProp and setProp handlers counted by the caseless hash of their names (a bucket of the
// low bits: names that share one only make a property message be sent when it need not).
constexpr uint32_t kPropertyNameBuckets = 1024;
uint32_t s_property_handler_names[kPropertyNameBuckets] = {};

// The mask takes the low ten bits, which works because the bucket count is a power of two: a hash
// of 1029 lands in bucket 5 (1029 & 1023).
uint32_t& PropertyNameBucket(XoNameRef name) {
    return s_property_handler_names[XoNameGetHash(name) & (kPropertyNameBuckets - 1)];
}

bool IsPropertyKind(uint32_t kind) {
    return kind == kXoHandlerKindGetProp || kind == kXoHandlerKindSetProp;
}

} // namespace

// A false answer is certain: no list holds a getProp or setProp handler of this name. A true one
// is only a hint, since another name may share the bucket. The total is tested first, so that no
// hash is needed when there are no such handlers at all.
bool XoHandlerListsMayHavePropertyHandler(XoNameRef name) {
    return XoHandlerListsPropertyHandlerCount != 0 && PropertyNameBucket(name) != 0;
}

// The index is not checked, so the caller must pass a position below the number of script locals.
XoNameRef XoHandlerList::getScriptLocalName(uint32_t index) const {
    return m_script_locals[index]->name;
}

// Empties the list and gives back what it owns. The order matters: cached lookups go before the
// handlers they point to, and handlers go before the script locals, since reference nodes made by
// findVariable hold bare pointers to those variables.
void XoHandlerList::clear() {
    forgetLookups();
    // Undoes the counting done in addHandler. It has to come before the deletion below, because
    // the bucket is found through the handler's own name.
    for (uint32_t kind : {kXoHandlerKindGetProp, kXoHandlerKindSetProp})
        for (XoScriptHandler* handler : m_handlers[kind - 1]) {
            XoHandlerListsPropertyHandlerCount--;
            PropertyNameBucket(handler->getName())--;
        }
    for (auto& handlers : m_handlers) {
        for (XoScriptHandler* handler : handlers)
            delete handler;
        handlers.clear();
    }
    for (XoVariable* variable : m_script_locals)
        delete variable;
    m_script_locals.clear();
    for (XoValueRef initial : m_script_local_initials)
        XoValueRelease(initial);
    m_script_local_initials.clear();
    // The number is drawn from one counter shared by all lists, so two lists do not get the same
    // generation: if one list is cleared and then another, they receive consecutive numbers.
    m_generation = ++s_generations;
    // The variables are not deleted here, unlike the script locals: they come from
    // XoVariableEnsureGlobal and the list merely points to them.
    m_globals.clear();
    for (Constant& constant : m_constants) {
        XoValueRelease(constant.name);
        XoValueRelease(constant.value);
    }
    m_constants.clear();
    m_script_local_index.clear();
    m_global_index.clear();
    m_constant_index.clear();
    // This reference is held after a parse by index, whose handlers still have to be parsed from
    // the text.
    XoValueRelease(m_text);
    m_text = nullptr;
}

bool XoHandlerList::parseString(XoObject* object, XoStringRef script) {
    XoScriptPoint point;
    if (!point.initFromStringWithObject(script, object, this)) return false;
    XoDataRef text = point.getText();
    // Holds the text with a reference of its own for the whole parse, during which the list's
    // former contents, its former text included, are released.
    XoAutoRef<XoData> held(XoValueRetainAs(text));
    return parse(object, held.get());
}

// Replaces the contents of the list with those of the script. A matching registered index is tried
// first; without one, or when it turns out not to fit, the whole text is parsed. On success the
// arrays are sorted, ready for findHandler.
bool XoHandlerList::parse(XoObject* object, XoDataRef script) {
    if (!Xoparseerrors.isEmpty()) Xoparseerrors.clear();
    // Moves the old locals out of the reach of clear(), so that their values survive. declareLocal
    // then takes them back by name, and the guard below deletes the rest on whichever path the
    // function returns.
    if (Xopreservevariables) m_preserved.swap(m_script_locals);
    clear();
    // The former script locals that no declaration took over are freed once parsing ends.
    struct PreservedRelease {
        std::vector<XoVariable*>& preserved;
        ~PreservedRelease() {
            // Entries that declareLocal took over were set to null there, so deleting them here
            // does nothing.
            for (XoVariable* variable : preserved)
                delete variable;
            preserved.clear();
        }
    } release{m_preserved};
    m_object = object;
    XoScriptPoint point;
    if (!point.initFromData(script, object, this)) return false;
    const XoUnichar* units = point.getEnd() - point.getLength();
    // A text of a registered index: its handlers are made when first needed. Both settings
    // change what a parse makes of the text; an index holds for neither.
    if (!Xoexplicitvariables && !Xopreservevariables) {
        if (const XoScriptIndexScript* index = XoScriptIndexFind(units, point.getLength())) {
            if (parseText(point, index, nullptr)) {
                m_text = XoValueRetainAs(point.getText());
                sort();
                return true;
            }
            // The index does not describe the text after all: the whole parse says what it is.
            if (!Xoparseerrors.isEmpty()) Xoparseerrors.clear();
            // The failed attempt may have added handlers and declarations and has moved the point,
            // so both are set up afresh. Without this the whole parse would meet its own handlers
            // as duplicates.
            clear();
            m_object = object;
            if (!point.initFromData(script, object, this)) return false;
        }
    }
    XoScriptIndexScript* record = nullptr;
    // Filled during the whole parse and handed to the recorder only after success, so a script
    // that fails to parse leaves no record. Recording is subject to the same two settings as using
    // an index.
    XoScriptIndexScript recorded;
    if (XoScriptIndexGetRecorder() != nullptr && !Xoexplicitvariables && !Xopreservevariables) {
        recorded.units = point.getLength();
        XoScriptIndexHash(units, point.getLength(), recorded.hash);
        record = &recorded;
    }
    if (!parseText(point, nullptr, record)) {
        // Lookups binary-search the arrays: a failed script leaves none of its handlers behind,
        // so that the list is never left unsorted.
        clear();
        return false;
    }
    if (record != nullptr) XoScriptIndexGetRecorder()->push_back(std::move(recorded));
    sort();
    return true;
}

namespace {

// The offset counts UTF-16 units from the start of the text, not from the start of the line. Line
// and column go with it, so that a point moved to the position can go on reporting correct places.
XoScriptIndexPosition PositionOf(const XoScriptPoint& point, const XoUnichar* units) {
    return {static_cast<uint32_t>(point.getPosition() - units), point.getLine(), point.getColumn()};
}

// Globals made while a recorded handler is parsed, in order.
std::vector<std::string>* s_recorded_globals = nullptr;

} // namespace

void XoHandlerListNoteGlobal(XoNameRef name) {
    // Does nothing unless parseText is in the middle of parsing a handler it is recording, so
    // globals made at other times are not noted.
    if (s_recorded_globals == nullptr || name == nullptr) return;
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToWellFormedUTF8(XoNameGetString(name), bytes, count)) return;
    s_recorded_globals->emplace_back(bytes, count);
    // The conversion allocates the bytes; the string in the list has its own copy by now.
    XoMemoryDeleteArray(bytes);
}

// Takes ownership of the handler and may delete it at once, so the caller must not use the pointer
// afterwards. Duplicates are judged within one kind: a command and a function may share a name.
void XoHandlerList::addHandler(XoScriptHandler* handler) {
    uint32_t kind = handler->getKind();
    // Of two handlers whose names differ only in case, the first stays.
    if (hasHandler(kind, handler->getName())) {
        delete handler;
    } else {
        m_handlers[kind - 1].push_back(handler);
        if (IsPropertyKind(kind)) {
            // Counted here and not at creation, so that a discarded duplicate is never counted and
            // clear() subtracts exactly what was added.
            XoHandlerListsPropertyHandlerCount++;
            PropertyNameBucket(handler->getName())++;
        }
    }
    forgetLookups();
}

// The one loop behind all three ways of reading a script. With an index it makes pending handlers
// and jumps over their bodies; with a record it parses them and notes what an index needs; with
// neither it just parses. Declarations between handlers are parsed in each case, as the index
// holds none.
bool XoHandlerList::parseText(XoScriptPoint& point, const XoScriptIndexScript* index,
                              XoScriptIndexScript* record) {
    const XoUnichar* units = point.getEnd() - point.getLength();
    size_t next = 0;
    for (;;) {
        XoScriptIndexPosition top = PositionOf(point, units);
        // The test is "at or past", although makeIndexedHandler accepts only the exact position.
        // If the next entry starts at 120 and the loop stands at 125, the entry is tried and
        // refused, and the index is given up instead of the entry being silently passed over.
        if (index != nullptr && next < index->handlers.size() &&
            top.offset >= index->handlers[next].start.offset) {
            if (!makeIndexedHandler(point, index->handlers[next])) return false;
            next++;
            continue;
        }
        uint32_t type;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusEndOfText) break;
        if (read == kXoParseStatusError) {
            Xoparseerrors.add(kXoParseErrorScriptToken, point);
            return false;
        }
        if (read == kXoParseStatusEndOfLine) {
            if (point.skipToEndOfLine() == kXoParseStatusError) {
                Xoparseerrors.add(kXoParseErrorScriptLineEnd, point);
                return false;
            }
            continue;
        }
        const XoKeywordRow* row;
        if (point.lookupKeyword(kXoKeywordTableHandler, row) != kXoParseStatusNormal) {
            // Text outside handlers that is no declaration is ignored.
            point.skipToEndOfLine();
            continue;
        }
        if (row->token_type == kXoFactorTypeHandlerKind) {
            // A handler the index does not know of: not this index's text.
            if (index != nullptr) return false;
            uint32_t kind = row->code;
            bool is_private = false;
            // The word "private" is a prefix: the real kind is read from the word after it, which
            // must be a command or function word. "private getProp" is therefore an error.
            if (kind == kXoHandlerKindPrivate) {
                is_private = true;
                if (point.nextToken(type) != kXoParseStatusNormal ||
                    point.lookupKeyword(kXoKeywordTableHandler, row) != kXoParseStatusNormal ||
                    row->token_type != kXoFactorTypeHandlerKind ||
                    (row->code != kXoHandlerKindCommand && row->code != kXoHandlerKindFunction)) {
                    Xoparseerrors.add(kXoParseErrorHandler, point);
                    return false;
                }
                kind = row->code;
            }
            XoScriptHandler* handler =
                new (std::nothrow) XoScriptHandler(static_cast<XoHandlerKind>(kind), is_private);
            std::vector<std::string> globals;
            // Points the recorder of globals at a vector on this stack frame. It is reset right
            // after the parse, before the failure check, so that no later call writes into a
            // vector that is gone.
            s_recorded_globals = record != nullptr ? &globals : nullptr;
            bool parsed =
                handler != nullptr && handler->parse(point, IsPropertyKind(kind)) == kXoParseStatusNormal;
            s_recorded_globals = nullptr;
            if (!parsed) {
                delete handler;
                Xoparseerrors.add(kXoParseErrorHandler, point);
                return false;
            }
            // Must come before addHandler, which may delete the handler. A duplicate is recorded
            // too: the loop meets its text again when the index is used, and needs an entry to get
            // past it.
            if (record != nullptr) {
                XoScriptIndexHandler entry;
                entry.kind = static_cast<uint8_t>(kind);
                entry.is_private = is_private;
                entry.start = top;
                entry.resume = PositionOf(point, units);
                entry.end_line = handler->getEndLine();
                entry.statements = handler->countStatements();
                entry.globals = std::move(globals);
                record->handlers.push_back(std::move(entry));
            }
            addHandler(handler);
            continue;
        }
        if (row->token_type == kXoFactorTypeDeclaration) {
            // The statement object serves only to parse the line. What it declares stays in the
            // list, so the object is deleted whether or not parsing succeeded.
            XoStatement* declaration = XoNewDeclarationStatement(row->code);
            bool declared = declaration != nullptr && declaration->parse(point) == kXoParseStatusNormal;
            delete declaration;
            if (!declared) {
                Xoparseerrors.add(kXoParseErrorDeclaration, point);
                return false;
            }
            continue;
        }
        // A word of the handler table that is neither a handler kind nor a declaration: the rest
        // of its line is skipped like other text outside handlers.
        point.skipToEndOfLine();
    }
    // Entries left over at the end of the text mean that the index promised handlers that were not
    // found, so it does not fit.
    return index == nullptr || next == index->handlers.size();
}

// Reads just the handler word and the name, checks them against the entry, then skips the body.
// False makes parse() fall back to the whole text; no parse error is needed for that.
bool XoHandlerList::makeIndexedHandler(XoScriptPoint& point, const XoScriptIndexHandler& entry) {
    const XoUnichar* units = point.getEnd() - point.getLength();
    XoScriptIndexPosition top = PositionOf(point, units);
    // Line and column are compared along with the offset, because the pending handler later starts
    // from this position and reports its errors by it.
    if (top.offset != entry.start.offset || top.line != entry.start.line || top.column != entry.start.column)
        return false;
    // The handler word, "private" first when the index says so, then the name.
    uint32_t type;
    const XoKeywordRow* row;
    if (point.nextToken(type) != kXoParseStatusNormal ||
        point.lookupKeyword(kXoKeywordTableHandler, row) != kXoParseStatusNormal ||
        row->token_type != kXoFactorTypeHandlerKind)
        return false;
    if (entry.is_private) {
        if (row->code != kXoHandlerKindPrivate || point.nextToken(type) != kXoParseStatusNormal ||
            point.lookupKeyword(kXoKeywordTableHandler, row) != kXoParseStatusNormal ||
            row->token_type != kXoFactorTypeHandlerKind)
            return false;
    }
    // After a "private" prefix the row is that of the second word, so this compares the real kind
    // in both cases.
    if (row->code != entry.kind) return false;
    // Taken before the name is read, while the point is still at the handler word.
    uint16_t first_line = point.getLine();
    XoNameRef name = nullptr;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier ||
        (name = point.getTokenName()) == nullptr)
        return false;
    // The globals its parse would have made, made now as then.
    for (const std::string& global : entry.globals) {
        XoAutoRef<XoString> text;
        XoAutoRef<XoName> global_name;
        if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(global.data()),
                                     static_cast<uint32_t>(global.size()), kXoStringEncodingUTF8, false,
                                     text.out()) ||
            !XoNameCreate(text.get(), global_name.out()) ||
            XoVariableEnsureGlobal(global_name.get()) == nullptr)
            return false;
    }
    XoScriptHandler* handler =
        new (std::nothrow) XoScriptHandler(static_cast<XoHandlerKind>(entry.kind), entry.is_private);
    if (handler == nullptr) return false;
    // The three counts are a snapshot of what was declared above the handler. With two script
    // locals so far, script_locals is 2, and those at positions 0 and 1 are the ones it may see;
    // one declared further down gets position 2 and stays outside, just as in a parse from top to
    // bottom.
    XoScriptHandler::Pending pending;
    pending.start = entry.start;
    pending.resume = entry.resume.offset;
    pending.statements = entry.statements;
    pending.script_locals = static_cast<uint32_t>(m_script_locals.size());
    pending.globals = static_cast<uint32_t>(m_globals.size());
    pending.constants = static_cast<uint32_t>(m_constants.size());
    if (!handler->setPending(this, name, first_line, entry.end_line, pending)) {
        delete handler;
        return false;
    }
    addHandler(handler);
    // Continues where the recorded parse of this handler stopped. All three parts of the position
    // have to move together, and the token of the name is dropped so that the next read starts
    // from the new place.
    point.setPosition(units + entry.resume.offset);
    point.setLine(entry.resume.line);
    point.setColumn(entry.resume.column);
    point.clearToken();
    return true;
}

// Has to follow the last addHandler: handlers are appended in script order, while findHandler
// needs each array in name order. Cached lookups hold pointers rather than positions, so moving
// entries does not upset them.
void XoHandlerList::sort() {
    for (auto& handlers : m_handlers)
        std::stable_sort(handlers.begin(), handlers.end(), [](XoScriptHandler* a, XoScriptHandler* b) {
            return NameSortsBefore(a->getName(), b->getName());
        });
}

bool XoHandlerList::isSorted() const {
    // Checking neighbours is enough to prove the whole array ordered. Arrays of zero or one
    // handler pass.
    for (const auto& handlers : m_handlers)
        for (size_t i = 1; i < handlers.size(); i++)
            if (NameSortsBefore(handlers[i]->getName(), handlers[i - 1]->getName())) return false;
    return true;
}

// Needs sorted arrays. r_handler is written only when a handler is found, so on
// kXoExecStatusNotFound the caller's value is unchanged.
uint32_t XoHandlerList::findHandler(uint32_t kind, XoNameRef name, XoScriptHandler*& r_handler) const {
    if (kind < 1 || kind > kXoHandlerKindCount || name == nullptr) return kXoExecStatusNotFound;
    // Compares the name by address, not by text, so repeated calls with the same name object skip
    // the search. Misses are remembered as well, as a null handler. A name that differs in case is
    // another object and takes the search below.
    if (name == m_looked_up[kind - 1]) {
        if (m_found[kind - 1] == nullptr) return kXoExecStatusNotFound;
        r_handler = m_found[kind - 1];
        return kXoExecStatusNormal;
    }
    const auto& handlers = m_handlers[kind - 1];
    XoStringRef text = XoNameGetString(name);
    XoScriptHandler* found = nullptr;
    size_t low = 0;
    size_t high = handlers.size();
    while (low < high) {
        // Halves the range [low, high). With five handlers the first look is at position 2; if
        // that name sorts after the one wanted, high becomes 2 and positions 0 and 1 remain. The
        // loop ends without a hit when the range is empty.
        size_t middle = low + (high - low) / 2;
        int32_t order =
            XoStringCompareTo(XoNameGetString(handlers[middle]->getName()), text, kXoStringOptionsCaseless);
        if (order == 0) {
            found = handlers[middle];
            break;
        }
        if (order > 0)
            high = middle;
        else
            low = middle + 1;
    }
    XoValueRelease(m_looked_up[kind - 1]);
    // The cache keeps a reference to the name. Were it to hold a bare pointer, a freed name's
    // address could be reused by a different name and give the wrong handler.
    m_looked_up[kind - 1] = XoValueRetainAs(name);
    m_found[kind - 1] = found;
    if (found == nullptr) return kXoExecStatusNotFound;
    r_handler = found;
    return kXoExecStatusNormal;
}

bool XoHandlerList::hasHandler(uint32_t kind, XoNameRef name) const {
    if (kind < 1 || kind > kXoHandlerKindCount) return false;
    // A plain scan rather than findHandler's binary search, because addHandler calls this while
    // the arrays are still in script order.
    for (XoScriptHandler* handler : m_handlers[kind - 1])
        if (XoNameIsEqualToCaseless(handler->getName(), name)) return true;
    return false;
}

// Looks among the script locals first, then the declared globals, then the special names. The new
// reference node belongs to the caller; r_reference is not touched unless the status is normal.
XoParseStatus XoHandlerList::findVariable(XoNameRef name, bool skip_unquoted, XoExpression*& r_reference) {
    XoExpression* reference = nullptr;
    // m_visible hides later declarations: with m_visible.script_locals at 2, a local at position 2
    // is not matched. skip_unquoted also passes over locals that were created holding their own
    // name as value.
    uint32_t local = m_script_local_index.find(name, [&](uint32_t position) {
        const XoVariable* variable = m_script_locals[position];
        return position < m_visible.script_locals && !(skip_unquoted && variable->isUnquoted()) &&
               XoNameIsEqualToCaseless(variable->name, name);
    });
    // A script local shadows a declared global of the same name, so the globals are not searched
    // once a local is found.
    uint32_t declared = local != XoNameIndex::kNone ? XoNameIndex::kNone : findGlobal(name);
    if (local != XoNameIndex::kNone)
        reference = new (std::nothrow)
            XoVariableReference(m_script_locals[local], static_cast<uint16_t>(local), true);
    else if (declared != XoNameIndex::kNone)
        reference = new (std::nothrow) XoVariableReference(m_globals[declared], 0, false);
    if (reference == nullptr) {
        XoStringRef text = XoNameGetString(name);
        // "msg", "each" and names starting with '$' are global without a declaration. The variable
        // is made on demand but not added to m_globals, so it does not count as declared by the
        // script.
        bool special = XoStringIsEqualToCString(text, "msg", kXoStringOptionsCaseless) ||
                       XoStringIsEqualToCString(text, "each", kXoStringOptionsCaseless) ||
                       (XoStringGetLength(text) > 0 && XoStringGetCharAtIndex(text, 0) == '$');
        if (!special) return kXoParseStatusNoMatch;
        XoVariable* global = XoVariableEnsureGlobal(name);
        if (global == nullptr) return kXoParseStatusError;
        reference = new (std::nothrow) XoVariableReference(global, 0, false);
    }
    if (reference == nullptr) return kXoParseStatusError;
    r_reference = reference;
    return kXoParseStatusNormal;
}

XoParseStatus XoHandlerList::declareLocal(XoNameRef name, XoValueRef initial_value,
                                          XoExpression*& r_reference, bool initialise_now) {
    // The position of a local becomes the slot number in its reference, so the number of locals is
    // capped at kXoVariableSlotCount.
    if (m_script_locals.size() >= kXoVariableSlotCount) {
        Xoparseerrors.addValue(kXoParseErrorCountLimit, 0, 0, name);
        return kXoParseStatusError;
    }
    XoVariable* variable = nullptr;
    // A local kept from the former script is reused with its value, matched without regard to
    // case. Its entry is nulled because ownership passes here; otherwise the guard in parse()
    // would delete a variable in use. With initialise_now a fresh variable is made instead.
    if (!initialise_now)
        for (XoVariable*& preserved : m_preserved)
            if (preserved != nullptr && XoNameIsEqualToCaseless(preserved->name, name)) {
                variable = preserved;
                preserved = nullptr;
                break;
            }
    if (variable == nullptr) variable = XoVariable::Create(name);
    XoVariableReference* reference =
        variable != nullptr
            ? new (std::nothrow)
                  XoVariableReference(variable, static_cast<uint16_t>(m_script_locals.size()), true)
            : nullptr;
    if (reference == nullptr) {
        delete variable;
        return kXoParseStatusError;
    }
    // Without initialise_now the variable is left as it is and the initial value is just stored
    // below. With it, a local given no value gets its own name as text and is marked unquoted,
    // which findVariable can be told to skip.
    if (initialise_now) {
        if (initial_value != nullptr)
            variable->setValue(initial_value);
        else {
            variable->setValue(name);
            variable->unquoted = 1;
        }
    }
    // The variables, the initial values and the index grow together, so that one position means
    // the same local in all three. A null is stored for a missing initial value to keep them
    // aligned.
    m_script_locals.push_back(variable);
    m_script_local_initials.push_back(initial_value != nullptr ? XoValueRetain(initial_value) : nullptr);
    m_script_local_index.add(name);
    r_reference = reference;
    return kXoParseStatusNormal;
}

uint32_t XoHandlerList::findGlobal(XoNameRef name) const {
    // Positions at or beyond m_visible.globals are treated as not declared, so the result can be
    // kNone for a global that a later line of the script declares.
    return m_global_index.find(name, [&](uint32_t position) {
        return position < m_visible.globals && XoNameIsEqualToCaseless(m_globals[position]->name, name);
    });
}

void XoHandlerList::declareGlobal(XoNameRef name) {
    // Declaring a global twice adds nothing, which keeps one entry for each visible name.
    if (findGlobal(name) != XoNameIndex::kNone) return;
    if (XoVariable* global = XoVariableEnsureGlobal(name)) {
        m_globals.push_back(global);
        m_global_index.add(global->name);
    }
}

bool XoHandlerList::declareConstant(XoNameRef name, XoValueRef value) {
    // The list holds its own references to the name and the value, released in clear(). The index
    // entry must follow at once, as its positions are those of m_constants.
    m_constants.push_back({XoValueRetainAs(name), XoValueRetain(value)});
    m_constant_index.add(name);
    return true;
}

XoValueRef XoHandlerList::findConstant(XoNameRef name) const {
    uint32_t found = m_constant_index.find(name, [&](uint32_t position) {
        return position < m_visible.constants && XoNameIsEqualToCaseless(m_constants[position].name, name);
    });
    // The value is lent: the list still owns it, and it goes away with the next clear().
    return found != XoNameIndex::kNone ? m_constants[found].value : nullptr;
}

bool XoHandlerList::listHandlers(bool include_private, XoStringRef& r_text) const {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    bool first = true;
    for (uint32_t kind = 1; kind <= kXoHandlerKindCount; kind++)
        for (XoScriptHandler* handler : m_handlers[kind - 1]) {
            if (handler->isPrivate() && !include_private) continue;
            if (!XoStringAppendFormat(text.get(), "%s%s%c %@ %d %d", first ? "" : "\n",
                                      handler->isPrivate() ? "P" : "", kKindLetters[kind - 1],
                                      handler->getName(), handler->getFirstLine(), handler->getEndLine()))
                return false;
            first = false;
        }
    // Ownership passes to the caller only here; when an append fails, the partial text is released
    // and r_text is left alone. An empty list gives an empty string, not a failure.
    r_text = text.take();
    return true;
}

uint32_t XoHandlerList::countStatements() const {
    uint32_t count = 0;
    for (const auto& handlers : m_handlers)
        for (XoScriptHandler* handler : handlers)
            count += handler->countStatements();
    return count;
}
