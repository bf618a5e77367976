// The update regions of stacks, the screen update and the routing of control changes.
#include "rendering/redraw.h"

#include "graphics/object_geometry.h"
#include "objects/control.h"
#include "objects/object_handle.h"
#include "rendering/screen_lock.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <new>
#include <vector>

uint16_t Xohandlesize = 8;

namespace {

struct PendingRegion {
    XoObjectHandle stack;
    XoRegion region = nullptr;
    // The rectangles added so far; past kExactRectangles the region gathers whole cells of
    // kCellSize pixels, each added once (a region of thousands of small rectangles would cost
    // each addition as much as the region has rectangles).
    uint32_t added = 0;
    std::vector<bool> cells;
    uint32_t columns = 0, rows = 0;
};

constexpr uint32_t kExactRectangles = 256;
constexpr int32_t kCellSize = 32;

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

// Adds the rectangle as the cells of the grid over the stack's card that it touches, those not
// added yet.
void IncludeCells(PendingRegion& entry, const XoStack& stack, const XoRectangle& rect) {
    const XoRectangle card = stack.getRect();
    if (entry.cells.empty()) {
        entry.columns = (uint32_t(card.width) + kCellSize - 1) / kCellSize;
        entry.rows = (uint32_t(card.height) + kCellSize - 1) / kCellSize;
        entry.cells.assign(size_t(entry.columns) * entry.rows, false);
    }
    // Only the part on the card can be shown.
    int32_t left = std::max<int32_t>(rect.x, 0), top = std::max<int32_t>(rect.y, 0);
    int32_t right = std::min<int32_t>(int32_t(rect.x) + rect.width, int32_t(entry.columns) * kCellSize);
    int32_t bottom = std::min<int32_t>(int32_t(rect.y) + rect.height, int32_t(entry.rows) * kCellSize);
    for (int32_t row = top / kCellSize; row * kCellSize < bottom; row++)
        for (int32_t column = left / kCellSize; column * kCellSize < right; column++) {
            size_t at = size_t(row) * entry.columns + size_t(column);
            if (entry.cells[at]) continue;
            entry.cells[at] = true;
            XoRegionIncludeRect(entry.region, {int16_t(column * kCellSize), int16_t(row * kCellSize),
                                               uint16_t(kCellSize), uint16_t(kCellSize)});
        }
}

void XoRedrawDirtyStackRect(XoObject* object, const XoRectangle& rect) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr || !stack->hasWindow() || rect.width == 0 || rect.height == 0) return;
    PendingRegion* entry = EntryOf(stack, true);
    if (entry == nullptr) return;
    if (entry->added < kExactRectangles) {
        entry->added++;
        XoRegionIncludeRect(entry->region, rect);
    } else {
        try {
            IncludeCells(*entry, *stack, rect);
        } catch (const std::bad_alloc&) {
            XoRegionIncludeRect(entry->region, rect);
        }
    }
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
