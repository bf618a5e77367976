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
#include <unordered_set>
#include <vector>

uint16_t Xohandlesize = 8;

namespace {

struct PendingRegion {
    XoObjectHandle stack;
    XoRegion region = nullptr;
    // The rectangles added so far; past kExactRectangles the region gathers whole cells of
    // kCellSize pixels, each added once (a region of thousands of small rectangles would cost
    // each addition as much as the region has rectangles). The cells added, by their row and
    // column in the card's 16-bit coordinates.
    uint32_t added = 0;
    std::unordered_set<uint32_t> cells;
    // The rectangles and cells not yet in the region: united at once when the region is read,
    // or when kWaitingLimit of them wait.
    std::vector<XoRectangle> waiting;
};

constexpr uint32_t kExactRectangles = 256;
constexpr int32_t kCellSize = 32;
constexpr size_t kWaitingLimit = 4096;

// The waiting rectangles join the region.
void Unite(PendingRegion& entry) {
    if (entry.waiting.empty()) return;
    if (!XoRegionIncludeRects(entry.region, entry.waiting.data(), uint32_t(entry.waiting.size())))
        // Without memory for the batch, one by one.
        for (const XoRectangle& rect : entry.waiting)
            XoRegionIncludeRect(entry.region, rect);
    entry.waiting.clear();
}

// The rectangle waits for the region; it goes in at once when it cannot wait.
void Include(PendingRegion& entry, const XoRectangle& rect) {
    try {
        entry.waiting.push_back(rect);
    } catch (const std::bad_alloc&) {
        XoRegionIncludeRect(entry.region, rect);
        return;
    }
    if (entry.waiting.size() >= kWaitingLimit) Unite(entry);
}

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
    s_pending.push_back({XoObjectHandle(stack), region, 0, {}, {}});
    return &s_pending.back();
}

} // namespace

namespace {

// Adds the rectangle as the cells of the grid it touches, those not added yet; a rectangle of
// many cells is added as it is.
void IncludeCells(PendingRegion& entry, const XoRectangle& rect) {
    auto cell_of = [](int32_t value) { return (value + 32768) / kCellSize; };
    int32_t left = cell_of(rect.x), top = cell_of(rect.y);
    int32_t right = cell_of(std::min<int32_t>(int32_t(rect.x) + rect.width - 1, 32767));
    int32_t bottom = cell_of(std::min<int32_t>(int32_t(rect.y) + rect.height - 1, 32767));
    if (int64_t(right - left + 1) * (bottom - top + 1) > 64) {
        Include(entry, rect);
        return;
    }
    for (int32_t row = top; row <= bottom; row++)
        for (int32_t column = left; column <= right; column++) {
            if (!entry.cells.insert(uint32_t(row) << 16 | uint32_t(column)).second) continue;
            Include(entry, {int16_t(column * kCellSize - 32768), int16_t(row * kCellSize - 32768),
                            uint16_t(kCellSize), uint16_t(kCellSize)});
        }
}

} // namespace

void XoRedrawDirtyStackRect(XoObject* object, const XoRectangle& rect) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr || !stack->hasWindow() || rect.width == 0 || rect.height == 0) return;
    PendingRegion* entry = EntryOf(stack, true);
    if (entry == nullptr) return;
    if (entry->added < kExactRectangles) {
        entry->added++;
        Include(*entry, rect);
    } else {
        try {
            IncludeCells(*entry, rect);
        } catch (const std::bad_alloc&) {
            Include(*entry, rect);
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
    Unite(*entry);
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
        Unite(entry);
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
