// The stack class: construction, the rings it owns, its turn on the message path, its externals,
// destruction and the id counter behind XoStackNewId.
#include "stacks/stack.h"

#include "runtime/display.h"

#include "externals/external_handlers.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/group.h"
#include "stacks/stack_list.h"

#include <cstdio>
#include <new>

namespace {

// Passed and not handled both leave a message looking for a handler. handleMessage uses this test
// to decide whether the owner still gets its turn; a handled message or an error stops there.
bool IsPassOrNotHandled(uint32_t status) {
    return status == kXoMessageStatusPassed || status == kXoMessageStatusNotHandled;
}

// Deletes every object of a ring, each unlinked from the head first.
template <typename T> void DeleteRing(T*& x_ring) {
    // removeFrom is given the head by reference and moves it on, so the loop ends when the ring is
    // empty. Unlinking before the delete matters for substacks: the destructor's leaveOwnerRing
    // then no longer finds the substack in its owner's ring, and so does not release the substack
    // hold of an owner that is itself being torn down.
    while (x_ring != nullptr) {
        T* object = x_ring;
        object->removeFrom(x_ring);
        delete object;
    }
}

} // namespace

// Answers 0 for null or for an object that is not a stack, so a caller has to treat 0 as no id.
uint32_t XoStackNewId(XoObject* stack) {
    XoStack* owner = XoStack::From(stack);
    return owner != nullptr ? owner->newId() : 0;
}

XoObject* XoStackFindCardOrControlById(XoObject* stack, uint32_t id) {
    XoStack* owner = XoStack::From(stack);
    return owner != nullptr ? owner->findCardOrControlById(id) : nullptr;
}

// The four strings hold a reference to an empty value from the start, never null, so the setters
// and the destructor release them without a test. m_document_file_name is the exception and is
// tested for null before its release.
XoStack::XoStack()
    : m_title(XoValueRetainAs(kXoEmptyString)), m_externals(XoValueRetainAs(kXoEmptyString)),
      m_file_name(XoValueRetainAs(kXoEmptyString)), m_menubar(XoValueRetainAs(kXoEmptyName)) {
    m_id = kXoStackFirstId;
    m_rect = XoRectangle{0, 0, 256, 256};
    m_flags = kXoObjectFlagVisible | kXoObjectFlagOpaque | kXoStackFlagResizable | kXoStackFlagDecorations;
}

// The copy takes the source's settings, cards and groups; substacks and clips are not copied here.
// The file name starts empty, so matchesName cannot find the copy under the source's path.
XoStack::XoStack(const XoStack& source)
    : XoObject(source), m_title(XoValueRetainAs(source.m_title)),
      m_externals(XoValueRetainAs(source.m_externals)), m_file_name(XoValueRetainAs(kXoEmptyString)),
      m_menubar(XoValueRetainAs(source.m_menubar)) {
    m_id = source.m_id;
    if (XoNameIsEmpty(m_name)) nameFromClock();
    m_min_width = source.m_min_width;
    m_min_height = source.m_min_height;
    m_max_width = source.m_max_width;
    m_max_height = source.m_max_height;
    m_decorations = source.m_decorations;
    m_window_blend_level = source.m_window_blend_level;
    m_is_menu_stack = source.m_is_menu_stack;
    m_menu_item_offset = source.m_menu_item_offset;
    m_window_shape = source.m_window_shape;
    if (const XoStackLinkColors* colors = source.m_link_colors) {
        // Both structs name the same strings after this, so the loop below takes one more
        // reference to each non-null name on behalf of the new owner.
        auto* copy = new (std::nothrow) XoStackLinkColors(*colors);
        if (copy != nullptr) {
            for (XoStringRef name : {copy->colorName, copy->hiliteColorName, copy->visitedColorName})
                if (name != nullptr) XoValueRetain(name);
            m_link_colors = copy;
        }
    }
    // The mask lets the script-only mark through and drops the other bits, which describe the
    // source alone.
    m_stack_bits = source.m_stack_bits & kXoStackBitsScriptOnly;
    // The scroll is not copied, so the height it took from the source is given back: a source 380
    // high with a scroll of 20 makes a copy 400 high.
    m_rect.height = static_cast<uint16_t>(m_rect.height + source.m_scroll);
    if (source.m_stack_file_count != 0) {
        XoAutoRef<XoString> text;
        // The list travels as text and is parsed again, so the copy gets an array and string
        // references of its own. Sharing m_stack_files would have both destructors free the same
        // array in freeStackFiles.
        if (source.getStackFiles(text.out())) setStackFiles(text.get());
    }
    // Cards keep their ids; the first becomes current.
    if (source.m_cards != nullptr) {
        // The ring has no end mark, so the walk stops on coming back to the head. If a card cannot
        // be allocated the walk ends there and the copy keeps the cards made so far.
        const XoCard* card = source.m_cards;
        do {
            XoCard* copy = new (std::nothrow) XoCard(*card);
            if (copy == nullptr) break;
            copy->setIdValue(card->getId());
            appendCard(copy);
            card = card->nextCard();
        } while (card != source.m_cards);
        m_current_card = m_cards;
    }
    // Controls keep their ids; the cards' layer entries name them by id.
    if (source.m_controls != nullptr) {
        XoObject* control = source.m_controls;
        do {
            // Only groups are copied; a control of another class in the ring is passed over. The
            // parent is set by hand because appendControl, unlike appendCard, does not set it.
            if (XoGroup* group = XoGroup::From(control); group != nullptr) {
                if (XoGroup* copy = new (std::nothrow) XoGroup(*group, true); copy != nullptr) {
                    copy->setIdValue(group->getId());
                    copy->setParent(this);
                    appendControl(copy);
                }
            }
            control = static_cast<XoObject*>(control->next());
        } while (control != source.m_controls);
    }
}

// The order matters: the stack closes while its objects still exist, then leaves the rings, caches
// and histories that point to it or its cards, then deletes its children, and frees its own
// strings and window towards the end.
XoStack::~XoStack() {
    setFlag(false, kXoStackFlagDestroyStack);
    // handleMessage reads this state: without it, a message reaching a windowless stack during the
    // teardown could load the external libraries again.
    setState(true, kXoStackStateBeingDeleted);
    // A stack being freed runs no script: its close sends no message.
    {
        bool saved_lock = Xolockmessages;
        Xolockmessages = true;
        // The open count is read once and bounds the loop, so a close that does not lower the
        // count cannot keep it running for ever.
        for (uint32_t opens = getOpenCount(); opens > 0 && isOpen(); opens--)
            close();
        Xolockmessages = saved_lock;
    }
    // Opens still left are taken off by the base class's close alone, without the stack's own
    // closing work.
    while (isOpen())
        XoObject::close();
    releaseSubstackOpen(true);
    leaveOwnerRing();
    // The id cache holds plain pointers to cards and controls, and findCardOrControlById trusts a
    // cached entry before any search, so it goes before deleteChildren frees those objects.
    deleteIdCache();
    Xorecentcards.removeStack(this);
    Xopushedcards.removeStack(this);
    deleteChildren();
    m_owner_stack.clear();
    XoUsingRemove(this);
    leaveEngineLists();
    freeStackFiles();
    setLinkColors(nullptr);
    XoValueRelease(m_title);
    XoValueRelease(m_externals);
    XoValueRelease(m_file_name);
    XoValueRelease(m_menubar);
    if (m_document_file_name != nullptr) XoValueRelease(m_document_file_name);
    // This still notifies the attachments that the window is gone, which is why freeAttachments
    // comes last.
    unloadExternals();
    if (m_window != nullptr && Xoscreen != nullptr) Xoscreen->destroyStackWindow(this);
    freeAttachments();
}

void XoStack::deleteChildren() {
    // The rings a group's editing put aside are the ones to delete.
    endGroupEditing(true);
    DeleteRing(m_substacks);
    DeleteRing(m_controls);
    DeleteRing(m_audio_clips);
    DeleteRing(m_video_clips);
    // Cleared before the cards go, so that nothing run by a card's destructor can reach a deleted
    // card through m_current_card.
    m_current_card = nullptr;
    DeleteRing(m_cards);
}

// Leaves the ring it is in: the dispatcher's main stacks, its main stack's substacks, or the
// dispatcher's menu or transient stacks.
void XoStack::leaveOwnerRing() {
    // The first ring that holds the stack settles the matter. Being the dispatcher's menu is
    // different: that reference is cleared and the search goes on, since the same stack may also
    // sit in a ring.
    if (Xodispatcher != nullptr) {
        if (Xodispatcher->isMainStack(this)) {
            Xodispatcher->removeStack(this);
            return;
        }
        if (Xodispatcher->isTransientStack(this)) {
            Xodispatcher->removeTransientStack(this);
            return;
        }
        if (Xodispatcher->getMenu() == this) Xodispatcher->clearMenu();
    }
    XoStack* owner = From(getParent());
    if (owner != nullptr && XoDLList::RingContains(owner->m_substacks, this)) {
        owner->removeSubstack(this);
        // The last substack gone, its main stack gives back the substack hold.
        if (owner->m_substacks == nullptr) owner->releaseSubstackOpen(true);
        return;
    }
    // Reached by a stack found in none of the rings above, which includes a substack that
    // DeleteRing has already unlinked.
    if (Xodispatcher != nullptr) Xodispatcher->removeMenuStack(this);
}

uint32_t XoStack::getTypeCode() const {
    return kXoObjectTypeStack;
}

const char* XoStack::getTypeName() const {
    return "stack";
}

bool XoStack::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onStack(this);
}

bool XoStack::visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    // With kXoVisitSubstacks the walk is deep: each card is visited with its contents, and the
    // substacks follow. Without it a card is shown only as itself and the control ring is visited
    // entire. A false from a visit ends this stack's walk at once, yet the answer is true either
    // way.
    bool whole = (flags & kXoVisitSubstacks) != 0;
    if (m_cards != nullptr) {
        XoCard* card = m_cards;
        do {
            if (!(whole ? card->visit(flags, part, visitor) : card->visitSelf(visitor))) return true;
            card = card->nextCard();
        } while (card != m_cards);
    }
    if (m_controls != nullptr) {
        XoObject* control = m_controls;
        do {
            // In a deep walk, a control whose parent is not the stack itself is skipped here. The
            // `part` goes to the cards; controls and substacks are given 0.
            if ((!whole || control->getParent() == this) && !control->visit(flags, 0, visitor)) return true;
            control = static_cast<XoObject*>(control->next());
        } while (control != m_controls);
    }
    if (whole && m_substacks != nullptr) {
        XoStack* substack = m_substacks;
        do {
            if (!substack->visit(flags, 0, visitor)) return true;
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != m_substacks);
    }
    return true;
}

uint32_t XoStack::load(XoObjectInputStream&, uint32_t) {
    // Stacks are read through the stack record, never through the object load.
    return 2;
}

void XoStack::getStack(XoObjectHandle& r_stack) {
    r_stack.assign(this);
}

// A null passed_from means the message was sent to this stack directly: it may be tried in the
// stack's script and in its externals, but it does not go on to the owner. On an error the stack
// records itself in Xoerrorobject only when no valid object is there yet, so the object that
// failed first stays named.
uint32_t XoStack::handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                                XoObject* passed_from) {
    // 1. A stack without a window (one that is not open, or any stack of a display without
    // windows) loads its externals for any message but "startUp". The window that would load
    // them does not exist: the libraries load without it, and the attachments hear of no window.
    if (m_window == nullptr && !XoStringIsEmpty(m_externals) && !hasState(kXoStackStateBeingDeleted) &&
        !XoNameIsEqualToCaseless(message, XoNAME("startUp")))
        loadExternalLibraries();
    // 2. On the dynamic path a message from below goes to the dynamic card of the stack that
    // opened it; one sent here directly is not handled.
    uint32_t status;
    XoObject* dynamic_card = Xodynamiccard.get();
    XoObjectHandle dynamic_stack;
    if (dynamic_card != nullptr) dynamic_card->getStack(dynamic_stack);
    if (Xodynamicpath && dynamic_card != nullptr && dynamic_stack.get() != this) {
        if (passed_from != nullptr) {
            // Cleared before forwarding, because the dynamic card passes the message on up its own
            // path; with the flag still set, a stack met on the way could divert it again.
            Xodynamicpath = false;
            status = dynamic_card->handleMessage(kind, message, parameters, this);
        } else {
            status = kXoMessageStatusNotHandled;
        }
    } else {
        status = handleInSelf(kind, message, parameters);
    }
    // 3. The externals; a pass stays a pass when they do not handle the message, and a target
    // they delete makes it handled.
    if (m_external_handlers != nullptr && (status == kXoMessageStatusNotHandled ||
                                           (status == kXoMessageStatusPassed && passed_from != nullptr))) {
        // Noted before the external runs, so that only a target lost during the call counts as
        // deleted by it. A target that was already gone leaves the status alone.
        bool target_was_live = Xotarget.isValid();
        uint32_t external = m_external_handlers->handle(this, kind, message, parameters);
        if (!(status == kXoMessageStatusPassed && external == kXoMessageStatusNotHandled)) status = external;
        if (IsPassOrNotHandled(status) && target_was_live && !Xotarget.isValid())
            status = kXoMessageStatusHandled;
    }
    // 4. On to the owner: a main stack under the home stack passes to the dispatcher, skipping
    // the home stack's own script; any other stack passes to its owner.
    if (passed_from != nullptr && IsPassOrNotHandled(status)) {
        XoObject* owner = getParent();
        // A main stack may have the home stack as its parent. When the mode routes messages to the
        // parent, that parent is kept and the home stack does get the message.
        if (owner != nullptr && Xodispatcher != nullptr && isMainStack() && owner != Xodispatcher &&
            !XoModeRoutesStackMessagesToParent())
            owner = Xodispatcher;
        if (owner != nullptr) {
            uint32_t upper = owner->handleMessage(kind, message, parameters, this);
            // A pass outranks an owner that does not handle the message: passed here and not
            // handled above gives passed, while not handled here and handled above gives handled.
            status = status == kXoMessageStatusPassed && upper == kXoMessageStatusNotHandled ? status : upper;
        }
    }
    // 5.
    if (status == kXoMessageStatusError && !Xoerrorobject.isValid()) Xoerrorobject.assign(this);
    return status;
}

void XoStack::loadExternals() {
    notifyAttachments(kXoStackAttachmentWindowCreated);
    loadExternalLibraries();
}

void XoStack::loadExternalLibraries() {
    // An existing list makes this a no-op, so handleMessage can call it for every message to a
    // windowless stack.
    if (XoStringIsEmpty(m_externals) || m_external_handlers != nullptr || !XoSecureModeCanUseExternals())
        return;
    m_external_handlers = new (std::nothrow) XoExternalHandlerList();
    if (m_external_handlers == nullptr) return;
    uint32_t length = XoStringGetLength(m_externals);
    // One library file per line, with empty lines skipped: "a\n\nb" loads "a" from 0 to 1, finds
    // nothing at 2, then loads "b" from 3 to 4.
    for (uint32_t start = 0; start < length;) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(m_externals, end) != '\n')
            end++;
        XoAutoRef<XoString> file;
        if (end > start && XoStringCopySubstring(m_externals, XoRange{start, end - start}, file.out()))
            m_external_handlers->load(file.get());
        start = end + 1;
    }
    // A list that loaded nothing is dropped, so null means no externals. The next call then tries
    // the files again.
    if (m_external_handlers->isEmpty()) {
        delete m_external_handlers;
        m_external_handlers = nullptr;
    }
}

void XoStack::unloadExternals() {
    notifyAttachments(kXoStackAttachmentWindowGone);
    delete m_external_handlers;
    m_external_handlers = nullptr;
}

// Refuses a stack that has no parent, is running a script, is the menu object, is editing a group,
// or is the dispatcher's first stack or menu. A refusal adds an error carrying the long name, or
// an empty string when that name cannot be made.
bool XoStack::isDeletable(bool check_cant_delete) {
    bool own = getParent() != nullptr && getScriptDepth() == 0 && !Xomenuobject.refersTo(this) &&
               !(check_cant_delete && hasFlag(kXoStackFlagCantDelete)) && !isEditingGroup() &&
               (Xodispatcher == nullptr ||
                (Xodispatcher->getFirstStack() != this && Xodispatcher->getMenu() != this));
    if (!own) {
        XoAutoRef<XoString> name;
        if (!getNameProperty(kXoObjectNameLongName, 0, name.out()))
            name.reset(XoValueRetainAs(kXoEmptyString));
        Xoexecerrors.addValue(kXoExecErrorObjectNotDeletable, 0, 0, name.get());
        return false;
    }
    // Every card, control and substack must be deletable too.
    for (XoObject* ring :
         {static_cast<XoObject*>(m_cards), m_controls, static_cast<XoObject*>(m_substacks)}) {
        if (ring == nullptr) continue;
        XoObject* object = ring;
        do {
            // The false means that a substack's own can't-delete flag does not stop the deletion
            // of its main stack; its other conditions still do.
            if (!object->isDeletable(false)) return false;
            object = static_cast<XoObject*>(object->next());
        } while (object != ring);
    }
    return true;
}

bool XoStack::imageChanged(XoObject*, bool) {
    return false;
}

XoStack* XoStack::From(XoObject* object) {
    // Only the class has its type code: the cast is asked only then.
    if (object == nullptr || object->getTypeCode() != kXoObjectTypeStack) return nullptr;
    return dynamic_cast<XoStack*>(object);
}

XoObject* XoStack::findCardOrControlById(uint32_t id) const {
    // The cache is asked first, then the cards, then the controls and the insides of groups.
    // Whatever the search finds is cached, so a repeated lookup skips the walk.
    if (XoObject* cached = findCachedObject(id); cached != nullptr) return cached;
    for (XoObject* ring : {static_cast<XoObject*>(m_cards), m_controls}) {
        if (ring == nullptr) continue;
        XoObject* object = ring;
        do {
            if (object->getId() == id) {
                cacheObject(object);
                return object;
            }
            if (XoGroup* group = XoGroup::From(object); group != nullptr) {
                if (XoObject* inner = group->findDeep(kXoObjectTypeAnyControl, id); inner != nullptr) {
                    cacheObject(inner);
                    return inner;
                }
            }
            object = static_cast<XoObject*>(object->next());
        } while (object != ring);
    }
    return nullptr;
}

// A card given as `after` is honoured only if it is in this ring; otherwise the new card goes to
// the end. Inserting before the next card also serves the last one: in A, B, C, placing D after C
// inserts it before the head A, which is the ring's end, and m_cards still names A.
void XoStack::appendCard(XoCard* card, XoCard* after) {
    card->unlink();
    card->setParent(this);
    m_card_ring_changes++;
    // The current card is in the ring: only another card is looked for.
    if (after != nullptr && (after == m_current_card || XoDLList::RingContains(m_cards, after)))
        card->insertBefore(after->nextCard());
    else
        card->appendTo(m_cards);
    if (m_current_card == nullptr) m_current_card = card;
}

void XoStack::removeCard(XoCard* card) {
    if (!XoDLList::RingContains(m_cards, card)) return;
    // The successor is read while the card is still linked. A card alone in the ring is its own
    // neighbour, so it leaves null rather than itself.
    if (m_current_card == card) m_current_card = card->isAlone() ? nullptr : card->nextCard();
    card->removeFrom(m_cards);
    m_card_ring_changes++;
}

// `seen` is the value of m_card_ring_changes at the time the caller knew the card was in the ring.
// If it is still the same, no walk is needed; after one append or removal, say from 5 to 6, the
// ring is searched. The null test covers deleteChildren, which empties the ring without counting.
bool XoStack::ringHoldsCard(const XoCard* card, uint32_t seen) const {
    return card != nullptr &&
           (seen == m_card_ring_changes ? m_cards != nullptr : XoDLList::RingContains(m_cards, card));
}

uint32_t XoStack::countCards() const {
    uint32_t count = 0;
    if (m_cards == nullptr) return 0;
    const XoDLList* node = m_cards;
    do {
        count++;
        node = node->next();
    } while (node != m_cards);
    return count;
}

// The parent is left as it was, unlike in appendCard and appendSubstack, so the caller sets it.
void XoStack::appendControl(XoObject* control) {
    control->unlink();
    control->appendTo(m_controls);
}

void XoStack::removeControl(XoObject* control) {
    if (XoDLList::RingContains(m_controls, control)) control->removeFrom(m_controls);
}

void XoStack::appendSubstack(XoStack* substack) {
    substack->unlink();
    substack->setParent(this);
    substack->appendTo(m_substacks);
}

void XoStack::removeSubstack(XoStack* substack) {
    if (XoDLList::RingContains(m_substacks, substack)) substack->removeFrom(m_substacks);
}

bool XoStack::isMainStack() const {
    return Xodispatcher != nullptr && Xodispatcher->isMainStack(this);
}

XoStack* XoStack::getMainStack() {
    // Asked before the parent, since a main stack can have the home stack as its parent and would
    // otherwise answer with that one.
    if (isMainStack()) return this;
    XoStack* owner = From(getParent());
    return owner != nullptr ? owner : this;
}

XoStack* XoStack::matchesName(uint32_t type, XoNameRef name) {
    if (type != kXoObjectTypeStack) return nullptr;
    if (hasName(name)) return this;
    // An unsaved stack has an empty file name; without this test an empty name would match it.
    if (XoStringIsEmpty(m_file_name)) return nullptr;
    return XoStringIsEqualTo(m_file_name, XoNameGetString(name), kXoStringOptionsCaseless) ? this : nullptr;
}

void XoStack::setFilename(XoStringRef path) {
    // The new string is retained before the old one is released, because the path passed in may be
    // the very string held here. Null is stored as the empty string.
    XoStringRef held = XoValueRetainAs(path != nullptr ? path : kXoEmptyString);
    XoValueRelease(m_file_name);
    m_file_name = held;
}

// Changes only the list of files. Libraries already loaded stay until unloadExternals, because
// loadExternalLibraries does nothing while a handler list exists.
void XoStack::setExternals(XoStringRef externals) {
    XoStringRef held = XoValueRetainAs(externals != nullptr ? externals : kXoEmptyString);
    XoValueRelease(m_externals);
    m_externals = held;
}

void XoStack::freeStackFiles() {
    for (uint16_t i = 0; i < m_stack_file_count; i++) {
        XoValueRelease(m_stack_files[i].stackName);
        XoValueRelease(m_stack_files[i].file);
    }
    // The pointer, count and flag are reset together, so the stack is left with a valid empty list
    // and a second call does no harm.
    XoMemoryDeallocate(m_stack_files);
    m_stack_files = nullptr;
    m_stack_file_count = 0;
    setFlag(false, kXoStackFlagHasStackFiles);
}

bool XoStack::getStackFiles(XoStringRef& r_text) const {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    // Entries are joined by line feeds with none at the end, as in "Lib,lib.txt\nBase,base.txt";
    // no entries give an empty text.
    for (uint16_t i = 0; i < m_stack_file_count; i++)
        if (!XoStringAppendFormat(text.get(), i == 0 ? "%@,%@" : "\n%@,%@", m_stack_files[i].stackName,
                                  m_stack_files[i].file))
            return false;
    return XoStringCopy(text.get(), r_text);
}

// Existing cards are kept; a card is cloned from the template only when there is none. If that
// fails, the script and the mark are already set, so the caller should discard the stack, as
// XoStackCreateFromScript does.
bool XoStack::makeScriptOnly(XoStringRef script) {
    setScriptValue(script);
    m_stack_bits |= kXoStackBitsScriptOnly;
    if (m_cards == nullptr) {
        XoCard* card = XoCard::CloneTemplate(false, this);
        if (card == nullptr) return false;
        appendCard(card);
        card->setIdValue(newId());
    }
    return true;
}

bool XoStack::setScriptFromCommandLine(XoStringRef script) {
    setScriptValue(script);
    if (!parseScript(false, true)) {
        uint16_t line = 0;
        uint16_t column = 0;
        Xoparseerrors.getFirstPosition(line, column);
        std::fprintf(stderr, "%s: Script parsing error at line %d, column %d\n", Xocommandname, line, column);
        return false;
    }
    XoHandlerList* handlers = getHandlerList();
    uint32_t count = 0;
    // Handler kinds count from 1 up to and including kXoHandlerKindCount. A null list skips the
    // loop and leaves 0, so a script that parses but defines nothing is refused below.
    for (uint32_t kind = 1; handlers != nullptr && kind <= kXoHandlerKindCount; kind++)
        count += handlers->getCount(kind);
    if (count == 0) {
        std::fprintf(stderr, "%s: Script has no handlers\n", Xocommandname);
        return false;
    }
    return true;
}

// Answers whether the flags really changed: with flags 5, setting 4 gives false, while setting 2
// gives 7 and true.
bool XoStack::changeStackFlags(bool set, uint32_t bits) {
    uint32_t old = m_stack_flags;
    m_stack_flags = set ? m_stack_flags | bits : m_stack_flags & ~bits;
    return old != m_stack_flags;
}

// Either an open count or a window is enough for a mode other than closed. The iconified state
// hides m_mode without altering it, so the mode shows again once that state is cleared.
uint32_t XoStack::getMode() const {
    if (getOpenCount() == 0 && m_window == nullptr) return 0;
    if (hasState(kXoStackStateIconified)) return 12;
    return m_mode;
}

bool XoStackCreateFromScript(XoStringRef name, XoStringRef script, XoStack*& r_stack) {
    if (Xodispatcher == nullptr) return false;
    XoStack* stack = new (std::nothrow) XoStack();
    if (stack == nullptr) return false;
    XoAutoRef<XoName> stack_name;
    // Up to here the dispatcher does not know the stack, so a failure needs only the delete.
    // r_stack is written on success alone.
    if (!XoNameCreate(name, stack_name.out()) || !stack->makeScriptOnly(script)) {
        delete stack;
        return false;
    }
    stack->setNameValue(stack_name.get());
    stack->setFlag(false, kXoObjectFlagVisible);
    Xodispatcher->appendStack(stack);
    if (!stack->parseScript(false, true)) {
        // The stack is already with the dispatcher by now; the destructor takes it out again
        // through leaveOwnerRing.
        delete stack;
        return false;
    }
    r_stack = stack;
    return true;
}
