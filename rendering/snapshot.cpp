// Object snapshots and overlap tests.
#include "rendering/snapshot.h"

#include "graphics/object_geometry.h"
#include "images/formats/image_budget.h"
#include "objects/control.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "rendering/drawing_context.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cmath>
#include <vector>

namespace {

// Opens a closed object and its closed owners below the stack for one drawing, lending the
// default stack's current card as owner to an object without one; the destructor undoes it.
class TemporaryOpen {
  public:
    explicit TemporaryOpen(XoObject* object) : m_object(object) {
        if (object->getTypeCode() > kXoObjectTypeCard && object->getParent() == nullptr) {
            XoStack* stack = XoStack::From(Xodefaultstack.get());
            if (stack != nullptr && stack->getCurrentCard() != nullptr) {
                object->setParent(stack->getCurrentCard());
                m_borrowed_owner = true;
            }
        }
        for (XoObject* o = object;
             o != nullptr && !o->isRoot() && o->getTypeCode() >= kXoObjectTypeCard && o->getOpenCount() == 0;
             o = o->getParent())
            m_opened.push_back(o);
        for (XoObject* o : m_opened)
            o->open();
    }
    ~TemporaryOpen() {
        for (XoObject* o : m_opened)
            o->close();
        if (m_borrowed_owner) m_object->setParent(nullptr);
    }
    TemporaryOpen(const TemporaryOpen&) = delete;
    TemporaryOpen& operator=(const TemporaryOpen&) = delete;

  private:
    XoObject* m_object;
    bool m_borrowed_owner = false;
    std::vector<XoObject*> m_opened;
};

// The area a snapshot covers, before a region clips it.
XoRectangle SnapshotArea(XoObject* object) {
    if (XoCard* card = XoCard::From(object)) {
        card->syncSizeWithStack();
        return card->getRect();
    }
    XoControl* control = XoControl::From(object);
    return control != nullptr ? control->getEffectiveRect() : XoRectangle{0, 0, 0, 0};
}

// Draws the object over the area into the context.
void DrawObject(XoObject* object, XoContext& context, const XoRectangle& area) {
    if (XoCard* card = XoCard::From(object)) {
        card->draw(&context, area);
        return;
    }
    XoControl* control = XoControl::From(object);
    if (control == nullptr) return;
    context.setOpacity(255);
    context.setInk(kXoInkBlendSrcOver);
    control->draw(&context, area, true, false);
}

// A new cleared bitmap and an offscreen context over it, mapping `area` (scaled) onto it.
struct Canvas {
    XoImageBitmap* bitmap = nullptr;
    XoOffscreenContext* context = nullptr;
    ~Canvas() { delete context; }
};

bool MakeCanvas(uint32_t width, uint32_t height, const XoRectangle& area, double sx, double sy,
                Canvas& r_canvas) {
    if (!XoImageBitmapCreate(width, height, r_canvas.bitmap)) return false;
    XoImageBitmapClear(r_canvas.bitmap);
    XoGContext* graphics = nullptr;
    if (!XoGContextCreateWithPixels(width, height, r_canvas.bitmap->stride, r_canvas.bitmap->pixels, true,
                                    graphics)) {
        XoImageBitmapDestroy(r_canvas.bitmap);
        r_canvas.bitmap = nullptr;
        return false;
    }
    XoGContextScaleCTM(graphics, float(sx), float(sy));
    XoGContextTranslateCTM(graphics, -area.x, -area.y);
    r_canvas.context = new XoOffscreenContext(graphics);
    XoGContextRelease(graphics);
    r_canvas.context->clipRect(area);
    return true;
}

uint32_t RoundUp(double value) {
    return value <= 0 ? 0 : uint32_t(std::ceil(value - 1e-9));
}

} // namespace

bool XoObjectSnapshot(XoObject* object, const XoRectangle* region, const XoPoint* size, double scale,
                      bool with_effects, XoImageBitmap*& r_bitmap) {
    (void)with_effects; // controls have no bitmap effects in this build: the area is the same
    if (object == nullptr || object->getTypeCode() < kXoObjectTypeCard) return false;
    if (scale <= 0) scale = 1;
    XoRectangle area = SnapshotArea(object);
    if (region != nullptr) area = XoRectClipTo(area, *region);
    if (area.width == 0 || area.height == 0) return false;
    double width = size != nullptr ? size->x : area.width, height = size != nullptr ? size->y : area.height;
    uint32_t bitmap_width = RoundUp(width * scale), bitmap_height = RoundUp(height * scale);
    // The image library's pixel budget holds before anything is allocated.
    if (!XoImageSizeIsWithinBudget(bitmap_width, bitmap_height)) return false;
    double sx = scale, sy = scale;
    if (size != nullptr) {
        sx *= double(size->x) / area.width;
        sy *= double(size->y) / area.height;
    }
    Canvas canvas;
    if (!MakeCanvas(bitmap_width, bitmap_height, area, sx, sy, canvas)) return false;
    {
        TemporaryOpen opened(object);
        DrawObject(object, *canvas.context, area);
    }
    delete canvas.context;
    canvas.context = nullptr;
    r_bitmap = canvas.bitmap;
    return true;
}

// --- overlap ---------------------------------------------------------------------------------

XoRectangle XoObjectShapeBounds(const XoObjectShape& shape) {
    switch (shape.kind) {
    case 2: {
        const auto* bitmap = static_cast<const XoImageBitmap*>(shape.bitmap);
        double scale = shape.scale == 0 ? 1 : shape.scale;
        XoRectangle mask = {shape.origin.x, shape.origin.y, 0, 0};
        if (bitmap != nullptr) {
            mask.width = uint16_t(std::min<uint32_t>(RoundUp(bitmap->width / scale), 65535));
            mask.height = uint16_t(std::min<uint32_t>(RoundUp(bitmap->height / scale), 65535));
        }
        return XoRectClipTo(mask, shape.rectangle);
    }
    case 1:
    case 3:
        return shape.rectangle;
    default:
        return {0, 0, 0, 0};
    }
}

namespace {

// The position of the object's stack window on the screen; a stack without a window sits at
// its rectangle's origin.
XoPoint StackOrigin(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    if (XoStack* s = XoStack::From(stack.get())) return {s->getRect().x, s->getRect().y};
    return {0, 0};
}

// The object's rectangle; a card's follows its stack's size.
XoRectangle RectOf(XoObject* object) {
    if (XoCard* card = XoCard::From(object)) card->syncSizeWithStack();
    return object->getRect();
}

XoRectangle ToScreen(const XoRectangle& rect, XoPoint origin) {
    return XoRectOffset(rect, origin.x, origin.y);
}

bool Overlaps(const XoRectangle& a, const XoRectangle& b) {
    return a.width != 0 && a.height != 0 && b.width != 0 && b.height != 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

XoRectangle Intersection(const XoRectangle& a, const XoRectangle& b) {
    int32_t left = std::max<int32_t>(a.x, b.x), top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width);
    int32_t bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// A shape's pixels over an area of its stack: the mask shape's own bitmap, or the object drawn
// into a new bitmap of the area.
struct Rendering {
    const XoImageBitmap* bitmap = nullptr;
    XoImageBitmap* owned = nullptr;
    int32_t origin_x = 0, origin_y = 0;
    double scale = 1;
    ~Rendering() { XoImageBitmapDestroy(owned); }

    // The alpha at a point of the stack (0 outside the bitmap).
    uint32_t alphaAt(int32_t x, int32_t y) const {
        int32_t bx = int32_t(std::floor((x - origin_x) * scale)),
                by = int32_t(std::floor((y - origin_y) * scale));
        if (bx < 0 || by < 0 || uint32_t(bx) >= bitmap->width || uint32_t(by) >= bitmap->height) return 0;
        return XoImageBitmapRow(bitmap, uint32_t(by))[bx] >> 24;
    }
};

bool RenderShape(XoObject* object, const XoObjectShape& shape, const XoRectangle& area,
                 Rendering& r_rendering) {
    if (shape.kind == 2 && shape.bitmap != nullptr) {
        r_rendering.bitmap = static_cast<const XoImageBitmap*>(shape.bitmap);
        r_rendering.origin_x = shape.origin.x;
        r_rendering.origin_y = shape.origin.y;
        r_rendering.scale = shape.scale == 0 ? 1 : shape.scale;
        return true;
    }
    Canvas canvas;
    if (!MakeCanvas(area.width, area.height, area, 1, 1, canvas)) return false;
    {
        TemporaryOpen opened(object);
        XoControl* control = XoControl::From(object);
        if (control != nullptr) control->draw(canvas.context, area, true, false);
    }
    delete canvas.context;
    canvas.context = nullptr;
    r_rendering.owned = canvas.bitmap;
    r_rendering.bitmap = canvas.bitmap;
    r_rendering.origin_x = area.x;
    r_rendering.origin_y = area.y;
    return true;
}

// The shapes of both objects, released at the end in every case.
struct HeldShape {
    XoObject* object;
    XoObjectShape shape{};
    bool held = false;
    explicit HeldShape(XoObject* o) : object(o) { held = o->getShape(shape); }
    ~HeldShape() {
        if (held) object->releaseShape(shape);
    }
};

} // namespace

bool XoObjectIntersects(XoObject* first, XoObject* second, uint32_t threshold) {
    if (threshold > 255 || first == nullptr || second == nullptr) return false;
    XoPoint origin_a = StackOrigin(first), origin_b = StackOrigin(second);
    if (!Overlaps(ToScreen(RectOf(first), origin_a), ToScreen(RectOf(second), origin_b))) return false;
    if (threshold == 0) return true;

    HeldShape a(first), b(second);
    if (!a.held || !b.held) return false;
    XoRectangle overlap = Intersection(ToScreen(XoObjectShapeBounds(a.shape), origin_a),
                                       ToScreen(XoObjectShapeBounds(b.shape), origin_b));
    if (overlap.width == 0 || overlap.height == 0) return false;
    if (a.shape.kind == 1 && b.shape.kind == 1) return true;

    // Against an opaque rectangle, any pixel of the other above the threshold counts.
    if (a.shape.kind == 1 || b.shape.kind == 1) {
        HeldShape& other = a.shape.kind == 1 ? b : a;
        XoPoint origin = a.shape.kind == 1 ? origin_b : origin_a;
        XoRectangle local = XoRectOffset(overlap, -origin.x, -origin.y);
        Rendering rendering;
        if (!RenderShape(other.object, other.shape, local, rendering)) return false;
        for (int32_t y = local.y; y < local.y + local.height; ++y)
            for (int32_t x = local.x; x < local.x + local.width; ++x)
                if (rendering.alphaAt(x, y) > threshold) return true;
        return false;
    }

    // Both drawn: a pixel where both reach the threshold.
    XoRectangle local_a = XoRectOffset(overlap, -origin_a.x, -origin_a.y);
    XoRectangle local_b = XoRectOffset(overlap, -origin_b.x, -origin_b.y);
    Rendering rendering_a, rendering_b;
    if (!RenderShape(first, a.shape, local_a, rendering_a) ||
        !RenderShape(second, b.shape, local_b, rendering_b))
        return false;
    for (int32_t dy = 0; dy < overlap.height; ++dy)
        for (int32_t dx = 0; dx < overlap.width; ++dx)
            if (rendering_a.alphaAt(local_a.x + dx, local_a.y + dy) >= threshold &&
                rendering_b.alphaAt(local_b.x + dx, local_b.y + dy) >= threshold)
                return true;
    return false;
}
