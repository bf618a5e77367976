// The paint tools' shared state, their paints from the global settings, the stamp shapes of the
// brush, eraser and spray (an image of the stack, or a built-in shape), and rectangle helpers.
#include "images/paint_support.h"

#include "exec/interface_settings.h"
#include "graphics/context.h"
#include "images/image.h"
#include "images/mutable_image_rep.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "stacks/stack.h"

#include <algorithm>
#include <array>
#include <cmath>

// Turns the user's tool, colour and pattern settings into what the paint tools draw with.
// MakePaint reads the shared state's right-button flag and the global settings into an
// XoPaintSource, which callers sample pixel by pixel with at or hand to a drawing context with
// apply. XoPaintCopyShape looks up a tool's stamp, first among the images of the stacks and then
// among built-in shapes drawn on first use and cached. The state and the shape cache are function
// statics shared by the whole process, so the right-button flag must be set before a paint is
// made.
XoPaintState& XoPaintStateGet() {
    static XoPaintState s_state;
    return s_state;
}

bool XoToolIsPaintTool(uint32_t tool) {
    switch (tool) {
    case kXoPaintToolBrush:
    case kXoPaintToolBucket:
    case kXoPaintToolCurve:
    case kXoPaintToolEraser:
    case kXoPaintToolPencil:
    case kXoPaintToolPolygon:
    case kXoPaintToolSelect:
    case kXoPaintToolSpray:
        return true;
    default:
        return false;
    }
}

bool XoToolPaintsImages(uint32_t tool) {
    switch (tool) {
    case kXoPaintToolLine:
    case kXoPaintToolOval:
    case kXoPaintToolRectangle:
    case kXoPaintToolRegularPolygon:
    case kXoPaintToolRoundRectangle:
        return true;
    default:
        return XoToolIsPaintTool(tool);
    }
}

// Answers false while there is no screen object.
bool XoPaintScriptedDrag() {
    return Xoscreen != nullptr && Xoscreen->isSimulatingInput();
}

// Rectangles.

XoRectangle XoPaintSpan(XoPoint a, XoPoint b) {
    // The extent counts both end pixels, hence the + 1: two equal points give a 1 by 1 rectangle,
    // and x 3 to 7 gives width 5.
    int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int32_t right = std::max(a.x, b.x), bottom = std::max(a.y, b.y);
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1)};
}

XoRectangle XoPaintUnion(const XoRectangle& a, const XoRectangle& b) {
    // An empty rectangle must not take part: {0, 0, 0, 0} joined with one at (50, 60) would
    // otherwise stretch the result back to the origin.
    if (XoPaintIsEmpty(a)) return b;
    if (XoPaintIsEmpty(b)) return a;
    int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

XoRectangle XoPaintGrow(const XoRectangle& rect, int32_t by) {
    // A negative amount shrinks. The extent stops at 0 instead of wrapping in the unsigned field:
    // width 3 grown by -2 gives 0, not 65535.
    return XoRectangle{int16_t(rect.x - by), int16_t(rect.y - by), uint16_t(std::max(0, rect.width + 2 * by)),
                       uint16_t(std::max(0, rect.height + 2 * by))};
}

XoRectangle XoPaintClip(const XoRectangle& rect, uint32_t width, uint32_t height) {
    // The sums are made in 32 bits, so x + width can't wrap. With x -5 and width 20 on a picture
    // 10 wide, left becomes 0 and right 10. A rectangle wholly outside comes back as all zeros.
    int32_t left = std::max<int32_t>(rect.x, 0), top = std::max<int32_t>(rect.y, 0);
    int32_t right = std::min<int32_t>(rect.x + rect.width, int32_t(width));
    int32_t bottom = std::min<int32_t>(rect.y + rect.height, int32_t(height));
    if (right <= left || bottom <= top) return XoRectangle{0, 0, 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// Paints.

namespace {

uint32_t OpaqueColour(const XoColor& colour) {
    // Keeps the high byte of each 16-bit channel, so 0x80FF becomes 0x80. With full alpha the
    // premultiplied and plain forms are the same.
    return 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
           uint32_t(colour.blue >> 8);
}

// The image of the id in the owner's stack, or else in the default stack.
XoImage* FindImageById(XoImage* owner, uint32_t id) {
    XoObjectHandle stack_handle;
    if (owner != nullptr) owner->getStack(stack_handle);
    for (XoObject* candidate : {stack_handle.get(), Xodefaultstack.get()}) {
        XoStack* stack = XoStack::From(candidate);
        XoObject* object = stack != nullptr ? stack->findCardOrControlById(id) : nullptr;
        // An object of another type with this id doesn't end the search; the default stack is
        // still tried.
        if (object != nullptr && object->getTypeCode() == kXoObjectTypeImage)
            return static_cast<XoImage*>(object);
    }
    return nullptr;
}

// That image's picture as a premultiplied bitmap.
bool CopyImageById(XoImage* owner, uint32_t id, XoImageBitmap*& r_bitmap) {
    XoImage* image = FindImageById(owner, id);
    if (image == nullptr || !image->copyBitmap(r_bitmap)) return false;
    XoImageBitmapPremultiply(r_bitmap);
    return true;
}

void MakePaint(XoImage* owner, bool pen, XoPaintSource& r_paint) {
    // The right button wins over any pattern. The colour must be cleared too, because it starts as
    // opaque black and at and apply don't look at the transparent flag.
    if (XoPaintStateGet().right_button) {
        r_paint.transparent = true;
        r_paint.colour = 0;
        return;
    }
    uint32_t pattern = XoInterfacePaintPatternId(pen);
    // A pattern whose image can't be found or copied falls back to the plain colour.
    if (pattern != 0 && CopyImageById(owner, pattern, r_paint.pattern)) return;
    r_paint.colour = OpaqueColour(pen ? Xopencolor.colour : Xobrushcolor.colour);
}

} // namespace

uint32_t XoPaintSource::at(int32_t x, int32_t y) const {
    if (pattern == nullptr || pattern->width == 0 || pattern->height == 0) return colour;
    // The remainder of a negative number is negative in C++, so the width is added and the
    // remainder taken again: with width 8, x -1 gives -1, then 7, and x 9 gives 1. The pattern
    // thus tiles without a seam across zero.
    uint32_t px =
        uint32_t(((x % int32_t(pattern->width)) + int32_t(pattern->width)) % int32_t(pattern->width));
    uint32_t py =
        uint32_t(((y % int32_t(pattern->height)) + int32_t(pattern->height)) % int32_t(pattern->height));
    return XoImageBitmapRow(pattern, py)[px];
}

void XoPaintSource::apply(XoGContext* context, bool stroke) const {
    if (pattern != nullptr) {
        XoGImage* image = nullptr;
        XoGRaster raster = XoImageBitmapToRaster(pattern, true);
        raster.format = kXoGRasterFormatPremultiplied;
        // If the image can't be made, the code below paints the plain colour, which is still the
        // default opaque black when MakePaint stopped at the pattern.
        if (XoGImageCreateWithRaster(raster, image)) {
            if (stroke)
                XoGContextSetStrokePattern(context, image, XoGAffineTransformMakeIdentity(), 0);
            else
                XoGContextSetFillPattern(context, image, XoGAffineTransformMakeIdentity(), 0);
            XoGImageRelease(image);
            return;
        }
    }
    float alpha = float(colour >> 24) / 255, red = 0, green = 0, blue = 0;
    // The context is given plain channels, so the premultiplication is divided out: 0x80400000 has
    // alpha 128/255 and red 64/255, which gives red 0.5. Zero alpha skips the division and leaves
    // black.
    if (alpha > 0) {
        red = float((colour >> 16) & 0xFF) / 255 / alpha;
        green = float((colour >> 8) & 0xFF) / 255 / alpha;
        blue = float(colour & 0xFF) / 255 / alpha;
    }
    if (stroke)
        XoGContextSetStrokeRGBA(context, red, green, blue, alpha);
    else
        XoGContextSetFillRGBA(context, red, green, blue, alpha);
}

void XoPaintMakeFill(XoImage* owner, XoPaintSource& r_paint) {
    MakePaint(owner, false, r_paint);
}

void XoPaintMakeStroke(XoImage* owner, XoPaintSource& r_paint) {
    MakePaint(owner, (Xomodifierstate & kXoEventModifierAlt) == 0, r_paint);
}

// Shapes.

namespace {

constexpr uint32_t kShapeSizes[12] = {1, 16, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24};

// Round shapes 1-12, square shapes 13-24, spray shapes 25-36 (one pixel in about six of a disc,
// the same pixels every time), each of the twelve sizes.
XoPaintShape MakeBuiltIn(uint32_t number) {
    XoPaintShape shape;
    // Number 30 gives kind 29 / 12 = 2 (spray) and size index 29 % 12 = 5, which is 6 pixels. The
    // number must be at least 1, as the subtraction is unsigned.
    uint32_t kind = (number - 1) / 12, size = kShapeSizes[(number - 1) % 12];
    // A null bitmap tells XoPaintBuiltInShape that this failed, so the next request tries again.
    if (!XoImageBitmapCreate(size, size, shape.bitmap)) return shape;
    XoImageBitmapClear(shape.bitmap);
    uint32_t seed = number * 2654435761u;
    double radius = double(size) / 2;
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            // Distances are measured from pixel centres. At size 4 the corner lies 1.5 off on both
            // axes, and 4.5 exceeds the squared radius 4, so it is left out; at size 3 the corner
            // gives 2 against 2.25 and stays.
            double dx = x + 0.5 - radius, dy = y + 0.5 - radius;
            bool inside = kind == 1 || size <= 2 || dx * dx + dy * dy <= radius * radius;
            if (kind == 2) {
                // The generator steps for each pixel, inside the disc or not, and starts from the
                // shape's number, so the speckle is repeatable. The higher bits are used because
                // the low bits of such a generator repeat quickly.
                seed = seed * 1103515245u + 12345u;
                inside = inside && (size == 1 || (seed >> 16) % 6 == 0);
            }
            if (inside) XoImageBitmapRow(shape.bitmap, y)[x] = 0xFF000000;
        }
    shape.bitmap->has_transparency = size > 2 || kind == 2;
    // Hot spots count from 1: size 5 gives 3, the middle pixel, and size 4 also gives 3, the pixel
    // just after the centre.
    shape.hot_x = int16_t(size / 2 + 1);
    shape.hot_y = int16_t(size / 2 + 1);
    return shape;
}

} // namespace

const XoPaintShape* XoPaintBuiltInShape(uint32_t number) {
    static std::array<XoPaintShape, 36> s_shapes;
    if (number < 1 || number > 36) return nullptr;
    // The cache keeps ownership of the bitmap, so callers must copy it rather than destroy it.
    XoPaintShape& shape = s_shapes[number - 1];
    if (shape.bitmap == nullptr) shape = MakeBuiltIn(number);
    return shape.bitmap != nullptr ? &shape : nullptr;
}

bool XoPaintCopyShape(XoImage* owner, uint32_t tool, XoImageBitmap*& r_shape, int16_t& r_hot_x,
                      int16_t& r_hot_y) {
    uint32_t id = XoInterfacePaintShapeId(tool);
    if (id == 0) return false;
    // An image of the stack with the id is the shape; the ids of the built-in shapes fall back to
    // them when the stack has none.
    if (XoImage* image = FindImageById(owner, id)) {
        // Once an image with the id exists, a failed copy is final; the built-in shape isn't
        // tried.
        if (!CopyImageById(owner, id, r_shape)) return false;
        r_hot_x = image->getHotSpotX();
        r_hot_y = image->getHotSpotY();
        return true;
    }
    // Ids 101 to 136 stand for shapes 1 to 36; with any other id there is no built-in shape and
    // the call fails.
    const XoPaintShape* shape = id > 100 ? XoPaintBuiltInShape(id - 100) : nullptr;
    if (shape == nullptr || !XoImageBitmapCopy(shape->bitmap, r_shape)) return false;
    r_hot_x = shape->hot_x;
    r_hot_y = shape->hot_y;
    return true;
}
