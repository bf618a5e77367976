// The object base class: construction, copying, destruction, the counted open and close, the
// flag accessors, the tree queries and the base behaviour of the virtual operations. Names and
// ids are in object_names.cpp, the message path in message_path.cpp and the script on demand in
// object_scripts.cpp.
#include "objects/object.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/socket.h"
#include "objects/custom_property_set.h"
#include "objects/deletion_pool.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "objects/parent_script.h"
#include "objects/undo_list.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/handler_list.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// Holds the state shared by all objects and the default answers that subclasses override. A
// constructed object gets a proxy, through which handles reach it, and joins the deletion pool.
// The first open gives it an id and the last close drops what is needed only while open.
// removeReferences cuts the handles and lists that name an object, while the destructor frees what
// it owns. Value fields hold one retain each, so the setters retain the new value before releasing
// the old. Tree queries climb the owner handles until no live owner is left or the owner's type
// stops them.
template <typename T> bool CopyArray(const T* source, uint16_t count, T*& r_copy) {
    r_copy = nullptr;
    // Nothing to copy counts as success with a null result, so callers must test the pointer as
    // well as the answer before they take over the count.
    if (source == nullptr || count == 0) return true;
    if (!XoMemoryAllocateTyped(count, r_copy)) return false;
    std::copy(source, source + count, r_copy);
    return true;
}

} // namespace

XoObject::XoObject()
    : m_name(XoValueRetainAs(kXoEmptyName)), m_script(XoValueRetainAs(kXoEmptyString)),
      m_tooltip(XoValueRetainAs(kXoEmptyString)), m_proxy(new XoObjectProxy(this)) {
    XoDeletedObjectPool::join(this);
}

// Fields not named here keep their defaults: the id is 0, so the first open assigns one, the open
// count and script depth are 0, no handlers are parsed, and the listener flags are clear, so the
// copy is in no id cache. XoDLList is built fresh, which keeps the copy out of the source's ring.
XoObject::XoObject(const XoObject& source)
    : XoDLList(), m_name(XoValueRetainAs(source.m_name)), m_script(XoValueRetainAs(source.m_script)),
      m_tooltip(XoValueRetainAs(source.m_tooltip)), m_proxy(new XoObjectProxy(this)) {
    // 1. The owner when it is still alive, else the default stack.
    XoObject* owner = source.getParent();
    m_parent.assign(owner != nullptr ? owner : Xodefaultstack.get());
    // 2-4. Identity, geometry and colours; a fresh id.
    m_rect = source.m_rect;
    m_flags = source.m_flags;
    m_text_height = source.m_text_height;
    m_color_flags = source.m_color_flags;
    if (CopyArray(source.m_colors, source.m_color_count, m_colors) &&
        CopyArray(source.m_color_names, source.m_color_count, m_color_names)) {
        m_color_count = m_colors != nullptr ? source.m_color_count : 0;
        // CopyArray copied only the name pointers. Each one needs its own retain, because the
        // destructors of both the source and the copy release it.
        for (uint16_t i = 0; i < m_color_count && m_color_names != nullptr; i++)
            if (m_color_names[i] != nullptr) XoValueRetain(m_color_names[i]);
    } else {
        XoMemoryDeallocate(m_colors);
        m_colors = nullptr;
        // The low byte of the flags word marks the colour slots and the high byte the pattern
        // slots. Clearing the low byte keeps the flags from promising colours that could not be
        // allocated, and leaves the pattern bits for the step below.
        m_color_flags &= 0xFF00;
    }
    if (CopyArray(source.m_patterns, source.m_pattern_count, m_patterns)) {
        m_pattern_count = m_patterns != nullptr ? source.m_pattern_count : 0;
        // Only the image ids are carried over. The resolved pattern pointers belong to the
        // source's open state, and the copy starts closed.
        for (uint16_t i = 0; i < m_pattern_count; i++)
            m_patterns[i].pattern = nullptr;
    } else {
        m_color_flags &= 0x00FF;
    }
    // 5-6. Script shared, no parse; state without the selection; custom properties copied.
    m_internal_flags = source.m_internal_flags & kXoInternalFlagReserved;
    m_state = source.m_state & ~kXoObjectStateSelected;
    m_border_width = source.m_border_width;
    m_shadow_offset = source.m_shadow_offset;
    XoCustomPropertySetsCopy(source.m_property_sets, m_property_sets);
    m_alt_id = source.m_alt_id;
    m_ink = source.m_ink;
    m_extra_flags = source.m_extra_flags;
    m_opacity = source.m_opacity;
    // 7. A new use of the same behavior.
    if (source.m_behavior != nullptr) m_behavior = source.m_behavior->clone(this);
    // 8. Only the font attributes whose bits are set.
    m_font_flags = source.m_font_flags;
    if ((m_font_flags & (kXoFontFlagTextFont | kXoFontFlagTextStyle | kXoFontFlagTextSize)) != 0 &&
        source.m_font_attributes != nullptr) {
        m_font_attributes = new (std::nothrow) XoObjectFontAttributes{nullptr, 0, 0};
        if (m_font_attributes != nullptr) {
            // textFont stays null when the bit is set but the source has no name, so readers
            // cannot rely on the bit alone.
            if ((m_font_flags & kXoFontFlagTextFont) != 0)
                if (source.m_font_attributes->textFont != nullptr)
                    m_font_attributes->textFont = XoValueRetainAs(source.m_font_attributes->textFont);
            if ((m_font_flags & kXoFontFlagTextStyle) != 0)
                m_font_attributes->textStyle = source.m_font_attributes->textStyle;
            if ((m_font_flags & kXoFontFlagTextSize) != 0)
                m_font_attributes->textSize = source.m_font_attributes->textSize;
        } else {
            // Without the record the bits must go too, or they would name attributes that are not
            // there. The other font bits, such as the Unicode ones, stay.
            m_font_flags &= ~(kXoFontFlagTextFont | kXoFontFlagTextStyle | kXoFontFlagTextSize);
        }
    }
    // 9. Theme; joins the current level of the pool.
    m_theme = source.m_theme;
    m_theme_class = source.m_theme_class;
    XoDeletedObjectPool::join(this);
}

// Subclass parts are already destroyed here, so virtual calls such as deselect run XoObject's own
// versions. Each close lowers the count by one: an object opened three times takes three calls,
// and only the third does the closing work.
XoObject::~XoObject() {
    // 1. Every open level is undone first.
    while (m_open_count > 0)
        XoObject::close();
    // 2-3. Font attributes and the behavior use.
    if (m_font_attributes != nullptr) {
        XoValueRelease(m_font_attributes->textFont);
        delete m_font_attributes;
        m_font_attributes = nullptr;
    }
    m_font_flags &= ~(kXoFontFlagTextFont | kXoFontFlagTextStyle | kXoFontFlagTextSize);
    // The use belongs to this object and is deleted with it; the behavior object it points to is
    // not deleted here.
    delete m_behavior;
    m_behavior = nullptr;
    if (Xoundolist != nullptr) Xoundolist->remove(this);
    // 4. The error object, when it is this object or already gone.
    if (Xoerrorobject.getProxy() != nullptr && (!Xoerrorobject.isValid() || Xoerrorobject.refersTo(this)))
        Xoerrorobject.clear();
    // 5. The selection.
    if (hasState(kXoObjectStateSelected)) deselect();
    // 7. What the object owns.
    freeHandlerList();
    // Releases the retains taken for each colour name; it must come before the arrays are freed,
    // since the names are read from them.
    for (uint16_t i = 0; i < m_color_count && m_color_names != nullptr; i++)
        XoValueRelease(m_color_names[i]);
    XoMemoryDeallocate(m_colors);
    XoMemoryDeallocate(m_color_names);
    XoMemoryDeallocate(m_patterns);
    XoValueRelease(m_script);
    XoCustomPropertySetsDelete(m_property_sets);
    m_property_sets = nullptr;
    XoValueRelease(m_tooltip);
    // 10. Every handle reads empty from now on.
    if (m_proxy != nullptr) {
        // After removeReferences the proxy is already null and this step is skipped, unless
        // ensureProxy gave the object a new one.
        if (m_proxy->get() == this) m_proxy->clear();
        m_proxy = nullptr;
    }
    // The sockets this object owned are closed; their reports go nowhere now.
    XoSocketsCloseForObject();
    // 11. The pool level, the name; the parent handle and the ring links go with the members.
    XoDeletedObjectPool::leave(this);
    XoValueRelease(m_name);
}

void XoObject::freeHandlerList() {
    delete m_handlers;
    m_handlers = nullptr;
}

// Setting answers whether the mask was entirely clear, clearing whether any of it was set.
bool XoObject::Change(uint32_t& x_word, bool set, uint32_t mask) {
    // With the word 0x960, clearing mask 0x800 answers true and leaves 0x160; clearing it again
    // answers false and changes nothing.
    bool changed = (x_word & mask) != 0 ? !set : set;
    x_word = set ? (x_word | mask) : (x_word & ~mask);
    return changed;
}

bool XoObject::changeExtraFlags(bool set, uint8_t mask) {
    // Change works on 32-bit words, so the byte goes through a wider copy. The mask is a byte too,
    // so nothing is lost on the way back.
    uint32_t word = m_extra_flags;
    bool changed = Change(word, set, mask);
    m_extra_flags = static_cast<uint8_t>(word);
    return changed;
}

// The virtual operations' base behaviour.

void XoObject::forgetMenuStack(XoObject*) {}
uint32_t XoObject::getTypeCode() const {
    return kXoObjectTypeBase;
}
const char* XoObject::getTypeName() const {
    return "control";
}

const XoPropertyTable* XoObject::getPropertyTable() const {
    return &kXoObjectPropertyTable;
}

// Either order stops at the first false answer. With post-order set, a child that answers false
// also keeps this object from being visited; without it, a false answer from the object itself
// skips its children.
bool XoObject::visit(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    bool post_order = (flags & kXoVisitPostOrder) != 0;
    bool answer = true;
    if (!post_order && !(answer = visitSelf(visitor))) return false;
    if ((flags & kXoVisitRecursive) != 0 && !(answer = visitChildren(flags, part, visitor))) return false;
    if (post_order) answer = visitSelf(visitor);
    return answer;
}

bool XoObject::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onObject(this);
}
bool XoObject::visitChildren(uint32_t, uint32_t, XoObjectVisitor*) {
    return true;
}

void XoObject::open() {
    // The count goes up even when nothing else happens, so every open needs its own close.
    if (m_open_count++ != 0) return;
    if (m_id == 0 && getParent() != nullptr) {
        XoObjectHandle stack;
        getStack(stack);
        // An object with no live owner or no stack keeps id 0 and is tried again the next time it
        // opens from closed.
        if (stack.get() != nullptr) m_id = XoStackNewId(stack.get());
    }
    // The font and the patterns are resolved by the rendering layer; the native layer opens.
    layerOpen();
}

void XoObject::close() {
    // A close without a matching open is ignored, so the unsigned count cannot wrap below 0. Going
    // from 2 to 1 does nothing more; going from 1 to 0 runs the steps below.
    if (m_open_count == 0 || --m_open_count != 0) return;
    layerClose();
    if (hasState(kXoObjectStateMenuPopped)) closeMenu(false, true);
    // Only the resolved pointers are dropped. The image ids stay, so the slots remain set for the
    // next open.
    for (uint16_t i = 0; i < m_pattern_count; i++)
        m_patterns[i].pattern = nullptr;
    m_font = nullptr;
    if (hasState(kXoObjectStateSelected)) deselect();
    if (Xodragdest.refersTo(this)) Xodragdest.clear();
    if (Xodropfield.refersTo(this)) Xodropfield.clear();
    // The handler list is parsed again on demand, unless a handler still runs.
    if (m_script_depth == 0) freeHandlerList();
}

void XoObject::focusIn() {}

// Only tests whether the object may take the focus and changes no state: it must be visible,
// enabled, open to traversal and not focused already.
bool XoObject::focusNext() {
    return hasFlag(kXoObjectFlagTraversalOn) && !hasState(kXoObjectStateFocused) &&
           hasFlag(kXoObjectFlagVisible) && !hasFlag(kXoObjectFlagDisabled);
}

bool XoObject::focusPrevious() {
    return focusNext();
}
void XoObject::focusOut() {}

// The base class only passes the request up; it answers false when the climb runs out of owners.
bool XoObject::moveMouseFocusTo(XoObject* control) {
    XoObject* owner = getParent();
    return owner != nullptr && owner->moveMouseFocusTo(control);
}

void XoObject::handleMouseLeave() {}
bool XoObject::handleDoubleDown(uint16_t) {
    return false;
}
bool XoObject::handleDoubleUp(uint16_t) {
    return false;
}

uint16_t XoObject::getTransientMargin() const {
    return 0;
}
void XoObject::setRect(const XoRectangle& rect) {
    m_rect = rect;
}
void XoObject::select() {
    setState(true, kXoObjectStateSelected);
}
void XoObject::deselect() {
    setState(false, kXoObjectStateSelected);
}
bool XoObject::del(bool) {
    return true;
}
void XoObject::paste() {}
void XoObject::undo(XoUndoRecord*) {}
void XoObject::freeUndo(XoUndoRecord*) {}

void XoObject::removeReferences() {
    // The owner handle is needed to find the stack, so this must run while the object is still
    // attached to its owner.
    if (isInIdCache()) {
        XoObjectHandle stack;
        getStack(stack);
        if (stack.get() != nullptr) XoStackUncacheObject(stack.get(), this);
    }
    if (Xoscreen != nullptr) Xoscreen->cancelMessages(this, nullptr);
    // True flags the object's node in the front scripts and false the one in the back scripts.
    // Nodes are only flagged here, so a walk over the lists stays valid; XoScriptListsDropFlagged
    // frees them between turns of the main loop.
    flagScriptNode(true);
    flagScriptNode(false);
    XoDebuggerClearBreakpoints(this);
    // The bit is tested before it is cleared below, as it is what tells that other objects may use
    // this one as their behavior.
    if ((m_internal_flags & kXoInternalFlagIsBehavior) != 0) XoParentScriptDetachObject(this);
    m_internal_flags &= ~kXoInternalFlagIsBehavior;
    if (m_proxy != nullptr) {
        // Clearing empties every handle at once. Dropping the pointer as well lets ensureProxy
        // make a new proxy if the object comes back.
        m_proxy->clear();
        m_proxy = nullptr;
    }
}

// The call climbs through virtual getStack, so the first owner whose class overrides it decides
// the answer.
void XoObject::getStack(XoObjectHandle& r_stack) {
    XoObject* owner = getParent();
    if (owner != nullptr)
        owner->getStack(r_stack);
    else
        r_stack = Xodefaultstack;
}

void XoObject::textLayoutChanged() {}
// The native layers of widgets come with the module runtime; an object without one ignores
// these.
void XoObject::layerToolChanged(uint32_t) {}
void XoObject::layerChanged() {}
void XoObject::layerVisibilityChanged(bool) {}
void XoObject::layerGeometryChanged(const XoRectangle&) {}
void XoObject::layerViewportChanged(const XoRectangle&) {}
void XoObject::layerScrollChanged() {}
void XoObject::layerOpen() {}
void XoObject::layerClose() {}
void XoObject::layerAttach() {}
void XoObject::layerDetach() {}

bool XoObject::getShape(XoObjectShape& r_shape) {
    // Kind 3 is a plain rectangle without a bitmap, which is why the base releaseShape has nothing
    // to free.
    r_shape = XoObjectShape{3, m_rect, {0, 0}, nullptr, 1.0};
    return true;
}

void XoObject::releaseShape(XoObjectShape&) {}

bool XoObject::recomputeFont(XoFont* parent_font, bool force) {
    // Engine fonts come with the rendering layer; until then every object holds the font it
    // inherits (none), so a font only "changes" when forced.
    if (parent_font != nullptr && m_font != parent_font) {
        m_font = parent_font;
        return true;
    }
    return force;
}

// The property operations are in object_properties.cpp.

XoRectangle XoObject::getRectangle(bool effective) const {
    if (!effective) return m_rect;
    int32_t margin = getTransientMargin();
    XoRectangle rect = m_rect;
    rect.x = static_cast<int16_t>(rect.x + margin);
    rect.y = static_cast<int16_t>(rect.y + margin);
    // The margin comes off both sides: a 100 by 50 rectangle at 10,20 with margin 4 becomes 92 by
    // 42 at 14,24. The sum is signed and held at 0, so a width of 6 gives 0 and does not wrap to a
    // huge unsigned value.
    rect.width = static_cast<uint16_t>(std::max<int32_t>(0, rect.width - 2 * margin));
    rect.height = static_cast<uint16_t>(std::max<int32_t>(0, rect.height - 2 * margin));
    return rect;
}

void XoObject::relayerChild(XoObject*, XoObject*) {}
void XoObject::removeChild(XoObject*) {}
void XoObject::addChild(XoObject*, XoObject*) {}
XoRectangle XoObject::mapRectToLayer(const XoRectangle& rect) const {
    return rect;
}

void XoObject::scheduleDelete(bool keep) {
    if (!keep) XoDeletedObjectPool::scheduleDelete(this);
}

bool XoObject::ensureProxy() {
    if (m_proxy == nullptr) m_proxy = new (std::nothrow) XoObjectProxy(this);
    return m_proxy != nullptr;
}

bool XoObject::isDeletable(bool) {
    // A running handler or an open menu still uses the object, so either one blocks deletion, as
    // does having no live owner.
    if (getParent() != nullptr && m_script_depth == 0 && !Xomenuobject.refersTo(this)) return true;
    XoAutoRef<XoString> name;
    // The error line is added even when the long name cannot be built; it then carries an empty
    // string.
    if (!getNameProperty(kXoObjectNameLongName, 0, name.out())) name.reset(XoValueRetainAs(kXoEmptyString));
    Xoexecerrors.addValue(kXoExecErrorObjectNotDeletable, 0, 0, name.get());
    return false;
}

bool XoObject::imageChanged(XoObject*, bool) {
    return false;
}
uint32_t XoObject::getMinimumStackFileVersion() const {
    return 2400;
}

// Non-virtual operations.

void XoObject::setRectAndGeometry(const XoRectangle& rect) {
    setRect(rect);
    // m_rect is read back instead of passing rect on, because setRect is virtual and an override
    // may store a different rectangle.
    layerGeometryChanged(mapRectToLayer(m_rect));
}

bool XoObject::hasName(XoNameRef name) const {
    return XoNameIsEqualToCaseless(m_name, name);
}

void XoObject::setNameValue(XoNameRef name) {
    // Retaining first keeps the name alive when the caller passes the one already held. Null
    // becomes the empty name, so m_name is never null.
    XoNameRef held = XoValueRetainAs(name != nullptr ? name : kXoEmptyName);
    XoValueRelease(m_name);
    m_name = held;
}

// When the name cannot be created, the old one stays in place.
bool XoObject::setNameFromCString(const char* text) {
    XoAutoRef<XoName> name;
    if (!XoNameCreateWithNativeChars(text, static_cast<uint32_t>(std::char_traits<char>::length(text)),
                                     name.out()))
        return false;
    setNameValue(name.get());
    return true;
}

bool XoObject::isVisible(bool effective) const {
    if (!hasFlag(kXoObjectFlagVisible)) return false;
    if (!effective) return true;
    // Only the unbroken run of groups above the object is checked. The climb ends at the first
    // owner of another type, so a hidden card or stack does not make its controls count as
    // invisible.
    for (XoObject* owner = getParent(); owner != nullptr && owner->getTypeCode() == kXoObjectTypeGroup;
         owner = owner->getParent())
        if (!owner->hasFlag(kXoObjectFlagVisible)) return false;
    return true;
}

bool XoObject::isSelectable(bool own_only) const {
    if ((m_extra_flags & kXoExtraFlagCantSelect) != 0) return false;
    if (own_only) return true;
    // Codes of 45 and above cover cards and groups, so a card's setting reaches its controls while
    // a stack (41) ends the climb.
    for (XoObject* owner = getParent(); owner != nullptr && owner->getTypeCode() >= kXoObjectTypeBackground;
         owner = owner->getParent())
        if ((owner->getExtraFlags() & kXoExtraFlagCantSelect) != 0) return false;
    return true;
}

XoObject* XoObject::getCard(uint32_t id) {
    XoObjectHandle stack;
    getStack(stack);
    return stack.get() != nullptr ? XoStackGetCard(stack.get(), id) : nullptr;
}

XoStackWindow* XoObject::getStackWindow() {
    return nullptr;
}

void XoObject::signalObjectListeners(uint32_t property_id) {
    if ((m_listener_flags & kXoListenerFlagHasListeners) == 0 || property_id == 363) return;
    m_listener_flags |= kXoListenerFlagPropertyChanged;
}

void XoObject::signalObjectChange(uint32_t kinds) {
    if ((m_listener_flags & kXoListenerFlagHasListeners) == 0) return;
    // The shift moves bits 0 to 5 of kinds onto bits 1 to 6, leaving bit 0 (has listeners) and bit
    // 7 (in the id cache) untouched. Kinds 0x1 sets 0x2, the property-changed flag, and kinds 0x40
    // is masked away.
    m_listener_flags |= static_cast<uint8_t>((kinds & 0x3F) << 1);
}

void XoObject::setScriptValue(XoStringRef script) {
    XoStringRef held = XoValueRetainAs(script != nullptr ? script : kXoEmptyString);
    XoValueRelease(m_script);
    m_script = held;
}

void XoObject::setTooltipValue(XoStringRef tooltip) {
    XoStringRef held = XoValueRetainAs(tooltip != nullptr ? tooltip : kXoEmptyString);
    XoValueRelease(m_tooltip);
    m_tooltip = held;
}

void XoObject::setBehaviorUse(XoParentScriptUse* use) {
    // Passing the use already held must stop here, or it would be deleted and then kept as a
    // dangling pointer.
    if (use == m_behavior) return;
    delete m_behavior;
    m_behavior = use;
    // The chains of the objects that use this one as their behavior follow its new behavior.
    if ((m_internal_flags & kXoInternalFlagIsBehavior) != 0) XoParentScriptRebuildChainsOf(this);
}
