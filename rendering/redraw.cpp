// The update regions of stacks, the screen update and the routing of control changes.
#include "rendering/redraw.h"

#include "graphics/object_geometry.h"
#include "objects/control.h"
#include "objects/object_handle.h"
#include "rendering/screen_lock.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <vector>

uint16_t Xohandlesize = 8;

namespace {

struct PendingRegion {
    XoObjectHandle stack;
    XoRegion region = nullptr;
};

std::vector<PendingRegion> s_pending;
XoRedrawWindowPainter s_painter = nullptr;

// The entry of the stack, made when asked; null when the stack has no window to repaint or
// memory runs out.
PendingRegion* EntryOf(XoObject* stack, bool create) {
    for (auto it = s_pending.begin(); it != s_pending.end();) {
        if (!it->stack.isValid()) {
            // A deleted stack's region has nowhere to go.
            XoRegionDestroy(it->region);
            it = s_pending.erase(it);
            continue;
        }
        if (it->stack.refersTo(stack)) return &*it;
        ++it;
    }
    if (!create) return nullptr;
    XoRegion region = nullptr;
    if (!XoRegionCreate(region)) return nullptr;
    s_pending.push_back({XoObjectHandle(stack), region});
    return &s_pending.back();
}

} // namespace

void XoRedrawDirtyStackRect(XoObject* object, const XoRectangle& rect) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr || !stack->hasWindow() || rect.width == 0 || rect.height == 0) return;
    PendingRegion* entry = EntryOf(stack, true);
    if (entry == nullptr) return;
    XoRegionIncludeRect(entry->region, rect);
    XoRedrawScheduleUpdate();
}

void XoRedrawDirtyStackAll(XoObject* object) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr) return;
    XoRedrawDirtyStackRect(stack, {0, 0, stack->getRect().width, stack->getRect().height});
}

void XoRedrawDirtyAllStacks() {
    if (Xostacks == nullptr) return;
    for (uint32_t i = 0; i < Xostacks->getCount(); ++i)
        XoRedrawDirtyStackAll(Xostacks->getStackAt(i));
}

XoRegion XoRedrawTakeStackRegion(XoObject* stack) {
    PendingRegion* entry = EntryOf(stack, false);
    if (entry == nullptr) return nullptr;
    XoRegion region = entry->region;
    entry->region = nullptr;
    s_pending.erase(s_pending.begin() + (entry - s_pending.data()));
    return region;
}

void XoRedrawSetWindowPainter(XoRedrawWindowPainter painter) {
    s_painter = painter;
}

void XoRedrawUpdateScreen() {
    if (XoRedrawIsScreenLocked() || !XoRedrawIsUpdateEnabled()) return;
    std::vector<PendingRegion> pending;
    pending.swap(s_pending);
    for (PendingRegion& entry : pending) {
        XoObject* stack = entry.stack.get();
        if (stack != nullptr && s_painter != nullptr && !XoRegionIsEmpty(entry.region))
            s_painter(stack, entry.region);
        else
            XoRegionDestroy(entry.region);
    }
}

void XoRedrawControlRect(XoControl* control, const XoRectangle& rect) {
    if (control == nullptr || control->getOpenCount() == 0) return;
    // Up through the groups (and the button that embeds a combo box's entry field), each
    // clipping the area to its rectangle. The area is dirtied whether the control shows or not:
    // a control that was just hidden leaves its old pixels.
    XoRectangle area = rect;
    XoObject* owner = control->getParent();
    while (owner != nullptr &&
           (owner->getTypeCode() == kXoObjectTypeGroup || owner->getTypeCode() == kXoObjectTypeButton)) {
        area = XoRectClipTo(area, owner->getRect());
        owner = owner->getParent();
    }
    XoCard* card = XoCard::From(owner);
    if (card == nullptr || area.width == 0 || area.height == 0) return;
    card->dirtyRect(area);
}

void XoRedrawControl(XoControl* control) {
    if (control != nullptr) XoRedrawControlRect(control, control->getEffectiveRect());
}
