// Paints, gradient stops, dashes and blend codes.
#include "graphics/paint.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "graphics/image.h"
#include "graphics/internal/cairo_matrix.h"
#include "graphics/internal/cairo_surface.h"
#include "graphics/internal/device_area.h"
#include "graphics/internal/gradient_source.h"
#include "graphics/internal/raster_paint.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

// Turns colours, images and gradients into reference-counted paints that later load themselves
// into a raster paint. A create function hands the caller one reference; `apply` then installs a
// colour, a cairo pattern or a device shader. Linear, radial and two-circle gradients become cairo
// patterns, a sweep is shaded pixel by pixel, and generalized gradients go to their own shader.
// Repeated or mirrored unit gradients are first rewritten as longer stop lists, so that the
// ordinary gradient paints can draw them. Stops use the same counting as paints and can be shared
// between them. Dashes are a separate counted record whose lengths are checked only when applied.
const char* const kXoGBlendModeNames[kXoGBlendModeCount] = {
    "clear",
    "copy",
    "source over",
    "source in",
    "source out",
    "source atop",
    "destination over",
    "destination in",
    "destination out",
    "destination atop",
    "xor",
    "plus darker",
    "plus lighter",
    "multiply",
    "screen",
    "overlay",
    "darken",
    "lighten",
    "color dodge",
    "color burn",
    "soft light",
    "hard light",
    "difference",
    "exclusion",
    "hue",
    "saturation",
    "color",
    "luminosity",
};

namespace {

// Paint records come from the memory primitives, so that failures are injected like any other.
template <typename T, typename... Arguments> bool Make(T*& r_object, Arguments&&... arguments) {
    // The object is built inside a raw block, so it must be torn down in two steps: an explicit
    // destructor call, then `XoMemoryDelete`. The `destroy` overrides do this. When the block
    // cannot be had, no constructor runs, so no image or stops have been retained and `r_object`
    // keeps its old value.
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(T), block)) return false;
    r_object = new (block) T(std::forward<Arguments>(arguments)...);
    return true;
}

// Maps 0..1 to 0..255 by truncation, not rounding: 0.5 gives 127.5 and so 127.
uint32_t Channel(float value) {
    float scaled = value * 255;
    // Written as a negated comparison so that not-a-number also lands here. Converting it, or a
    // negative value, to an unsigned integer would be undefined.
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255 : static_cast<uint32_t>(scaled);
}

// Packs alpha in the top byte, then red, green and blue, without premultiplying: opaque red (1, 0,
// 0, 1) becomes 0xFFFF0000. `AddStop` and `ColourAt` rely on this layout.
uint32_t ArgbOf(float red, float green, float blue, float alpha) {
    return Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

void AddStop(cairo_pattern_t* pattern, double offset, uint32_t colour) {
    cairo_pattern_add_color_stop_rgba(pattern, offset, ((colour >> 16) & 0xFF) / 255.0,
                                      ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0,
                                      (colour >> 24) / 255.0);
}

cairo_extend_t ExtendOf(uint32_t tile) {
    switch (tile) {
    case kXoGGradientTileMirror:
        return CAIRO_EXTEND_REFLECT;
    case kXoGGradientTileRepeat:
        return CAIRO_EXTEND_REPEAT;
    // Clamp and any unknown code both extend the end colours.
    default:
        return CAIRO_EXTEND_PAD;
    }
}

// A source that draws nothing: what a gradient without stops or with a singular transform shows.
cairo_pattern_t* Transparent() {
    return cairo_pattern_create_rgba(0, 0, 0, 0);
}

// The interpolated colour at t of normalised stops (not premultiplied, channel by channel).
uint32_t ColourAt(const float* offsets, const uint32_t* colours, uint32_t count, float t) {
    if (t <= offsets[0]) return colours[0];
    for (uint32_t i = 1; i < count; ++i) {
        if (t > offsets[i]) continue;
        float span = offsets[i] - offsets[i - 1];
        // Keeps the division below from meeting a zero span.
        if (span <= 0) return colours[i];
        float f = (t - offsets[i - 1]) / span;
        uint32_t a = colours[i - 1], b = colours[i], out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            float from = float((a >> shift) & 0xFF), to = float((b >> shift) & 0xFF);
            // Rounds to nearest, so halfway from 0 to 255 is 127.5 and gives 128. The result stays
            // between the two channel values, so it cannot spill into the neighbouring byte.
            out |= uint32_t(std::lround(from + (to - from) * f)) << shift;
        }
        return out;
    }
    return colours[count - 1];
}

class SolidPaint final : public XoGPaint {
  public:
    explicit SolidPaint(uint32_t colour) : m_colour(colour) {}
    // Drops any pattern or device shader left by an earlier paint, so that the plain colour is
    // what draws. Alpha needs no separate call because it is the top byte of `m_colour`.
    bool apply(XoGRasterPaint& paint) const override {
        paint.setPattern(nullptr);
        paint.setDeviceShader(nullptr);
        paint.colour = m_colour;
        return true;
    }

  private:
    void destroy() override {
        this->~SolidPaint();
        XoMemoryDelete(this);
    }
    uint32_t m_colour;
};

// Tiles an image in both directions. It holds a reference to the image for its whole life, and
// builds a new cairo pattern at each `apply`.
class PatternPaint final : public XoGPaint {
  public:
    PatternPaint(XoGImage* image, const XoGAffineTransform& transform, uint32_t filter)
        : m_image(XoGImageRetain(image)), m_transform(transform), m_filter(filter) {}
    bool apply(XoGRasterPaint& paint) const override {
        if (!XoGImageIsValid(m_image)) return false;
        // Cairo's pattern matrix runs from user space to pattern space, the opposite way from
        // `m_transform`, hence the inversion. A transform that flattens the plane has no inverse
        // and draws nothing, which counts as success.
        cairo_matrix_t inverse = XoGAffineTransformToMatrix(m_transform);
        cairo_pattern_t* pattern = nullptr;
        if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
            pattern = Transparent();
        } else {
            cairo_surface_t* surface = XoGBitmapCreateSurface(XoGImageGetBitmap(m_image));
            if (surface == nullptr) return false;
            pattern = cairo_pattern_create_for_surface(surface);
            // The pattern holds its own reference to the surface, so the local one can go at once.
            cairo_surface_destroy(surface);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_matrix(pattern, &inverse);
        }
        // Cairo reports a failed creation through an object in an error state, not through null.
        // Checking here means a bad pattern is never handed to the raster paint.
        if (cairo_pattern_status(pattern) != CAIRO_STATUS_SUCCESS) {
            cairo_pattern_destroy(pattern);
            return false;
        }
        // Filter codes above 3 leave the quality already set in the raster paint as it is.
        if (m_filter <= 3) paint.filterQuality = static_cast<uint8_t>(m_filter);
        paint.setDeviceShader(nullptr);
        // Hands over the pattern: this method does not destroy it afterwards.
        paint.setPattern(pattern);
        paint.setAlpha(255);
        return true;
    }

  private:
    ~PatternPaint() override { XoGImageRelease(m_image); }
    void destroy() override {
        this->~PatternPaint();
        XoMemoryDelete(this);
    }
    XoGImage* m_image;
    XoGAffineTransform m_transform;
    uint32_t m_filter;
};

// The sweep gradient, shaded per device pixel over the area a draw can reach.
class SweepShader final : public XoGDeviceShader {
  public:
    static bool Create(float cx, float cy, const XoGGradientStops& stops, const XoGAffineTransform& transform,
                       SweepShader*& r_shader) {
        float* offsets = nullptr;
        uint32_t* colours = nullptr;
        // Normalising can add one stop at 0 and one at 1, hence two spare entries. They also keep
        // the request above zero for an empty stop list.
        uint32_t room = stops.count() + 2;
        if (!XoMemoryAllocateTyped(room, offsets)) return false;
        if (!XoMemoryAllocateTyped(room, colours)) {
            XoMemoryDeallocate(offsets);
            return false;
        }
        uint32_t count =
            XoGGradientNormalizeStops(stops.offsets(), stops.colours(), stops.count(), offsets, colours);
        // Device shaders free themselves with delete.
        r_shader = new (std::nothrow) SweepShader(cx, cy, offsets, colours, count, transform);
        // From here the shader owns both arrays and frees them in its destructor. Only when it
        // could not be allocated are they freed below.
        if (r_shader != nullptr) return true;
        XoMemoryDeallocate(offsets);
        XoMemoryDeallocate(colours);
        return XoErrorThrowOutOfMemory();
    }

    // Renders the sweep into a temporary image covering the draw area and makes that image the
    // source. The cost therefore grows with the area in pixels. An empty area, no stops or a
    // singular matrix give a transparent source and still answer true; false means that the image
    // could not be created.
    bool setSource(cairo_t* cr, bool stroke) const override {
        XoGIntegerEdgeRectangle area = XoGRasterDrawArea(cr, stroke);
        if (XoGIntegerEdgeRectangleIsEmpty(area) || m_count == 0) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
            return true;
        }
        double left = area.left, top = area.top;
        int width = area.right - area.left, height = area.bottom - area.top;
        cairo_surface_t* shaded = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        if (cairo_surface_status(shaded) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(shaded);
            return false;
        }
        // Device pixels back to gradient space.
        cairo_matrix_t device;
        cairo_get_matrix(cr, &device);
        cairo_matrix_t local = XoGAffineTransformToMatrix(m_transform);
        cairo_matrix_t full;
        // Cairo applies the first operand first, so this goes from gradient space to user space
        // and then to device space. The inverse takes a device pixel all the way back in one step.
        cairo_matrix_multiply(&full, &local, &device);
        if (cairo_matrix_invert(&full) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(shaded);
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
            return true;
        }
        // Cairo requires a flush before its pixels are touched directly and a dirty mark
        // afterwards.
        cairo_surface_flush(shaded);
        uint8_t* data = cairo_image_surface_get_data(shaded);
        int stride = cairo_image_surface_get_stride(shaded);
        for (int y = 0; y < height; ++y) {
            // Rows are found through the stride, which cairo chooses and which may exceed width
            // times four.
            uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < width; ++x) {
                // Samples the centre of the pixel, not its corner.
                double u = left + x + 0.5, v = top + y + 0.5;
                cairo_matrix_transform_point(&full, &u, &v);
                double angle = std::atan2(v - m_cy, u - m_cx);
                // `atan2` answers -pi..pi; negative angles move up one turn so that the ramp runs
                // once from 0 to 1. A point at (0, -1) from the centre gives -pi/2, then 3pi/2, so
                // t is 0.75. The start and end of the ramp meet on the positive x axis.
                if (angle < 0) angle += 2 * M_PI;
                uint32_t colour = ColourAt(m_offsets, m_colours, m_count, float(angle / (2 * M_PI)));
                // The stops are blended unpremultiplied, while cairo's ARGB32 images hold
                // premultiplied pixels.
                XoGPremultiplyPixels(&colour, &row[x], 1);
            }
        }
        cairo_surface_mark_dirty(shaded);
        // The source is placed in device space; the matrix is put back for the draw.
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, shaded, left, top);
        cairo_set_matrix(cr, &device);
        // The context keeps its own reference to the image through the source.
        cairo_surface_destroy(shaded);
        return true;
    }

  private:
    SweepShader(float cx, float cy, float* offsets, uint32_t* colours, uint32_t count,
                const XoGAffineTransform& t)
        : m_cx(cx), m_cy(cy), m_offsets(offsets), m_colours(colours), m_count(count), m_transform(t) {}
    ~SweepShader() override {
        XoMemoryDeallocate(m_offsets);
        XoMemoryDeallocate(m_colours);
    }
    float m_cx, m_cy;
    float* m_offsets;
    uint32_t* m_colours;
    uint32_t m_count;
    XoGAffineTransform m_transform;
};

// Gradients: stops, a tile code and the transform from gradient space into user space.
class GradientPaint : public XoGPaint {
  public:
    GradientPaint(uint32_t kind, XoGGradientStops* stops, uint32_t tile, const XoGAffineTransform& transform,
                  const float (&geometry)[6])
        : m_kind(kind), m_stops(stops), m_tile(tile), m_transform(transform) {
        m_stops->retain();
        std::copy(geometry, geometry + 6, m_geometry);
    }

    // A sweep gets a device shader; the other kinds get a cairo pattern. Whichever of the two is
    // not used is cleared, so that nothing from an earlier paint remains. The tile code plays no
    // part in a sweep, since an angle never leaves the 0..1 ramp.
    bool apply(XoGRasterPaint& paint) const override {
        paint.setAlpha(255);
        if (m_kind == 3) {
            SweepShader* shader = nullptr;
            if (!SweepShader::Create(m_geometry[0], m_geometry[1], *m_stops, m_transform, shader))
                return false;
            paint.setPattern(nullptr);
            paint.setDeviceShader(shader);
            // Gives up the reference from `Create`; the raster paint must hold its own from
            // `setDeviceShader`.
            shader->release();
            return true;
        }
        cairo_pattern_t* pattern = makePattern();
        if (pattern == nullptr) return false;
        paint.setDeviceShader(nullptr);
        paint.setPattern(pattern);
        return true;
    }

    // The stops pointer is lent without a retain, so it is good only while something keeps the
    // stops alive, such as this paint.
    void describe(XoGGradientDescription& r) const {
        r.kind = m_kind;
        r.tile = m_tile;
        r.stops = m_stops;
        std::copy(m_geometry, m_geometry + 6, r.geometry);
    }

  protected:
    ~GradientPaint() override { m_stops->release(); }

  private:
    void destroy() override {
        this->~GradientPaint();
        XoMemoryDelete(this);
    }

    // Builds a new pattern that the caller owns. Null means that memory ran out; an empty stop
    // list or a singular transform gives a transparent pattern instead.
    cairo_pattern_t* makePattern() const {
        cairo_matrix_t inverse = XoGAffineTransformToMatrix(m_transform);
        uint32_t count = m_stops->count();
        if (count == 0 || cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return Transparent();
        const float* g = m_geometry;
        // A radial gradient is the two-circle form with both centres equal and an inner radius of
        // 0. Kind 2 takes both circles from the geometry as given.
        cairo_pattern_t* pattern = m_kind == 0 ? cairo_pattern_create_linear(g[0], g[1], g[2], g[3])
                                   : m_kind == 1
                                       ? cairo_pattern_create_radial(g[0], g[1], 0, g[0], g[1], g[2])
                                       : cairo_pattern_create_radial(g[0], g[1], g[2], g[3], g[4], g[5]);
        float* offsets = nullptr;
        uint32_t* colours = nullptr;
        if (!XoMemoryAllocateTyped(count + 2, offsets) || !XoMemoryAllocateTyped(count + 2, colours)) {
            XoMemoryDeallocate(offsets);
            cairo_pattern_destroy(pattern);
            return nullptr;
        }
        uint32_t normalised =
            XoGGradientNormalizeStops(m_stops->offsets(), m_stops->colours(), count, offsets, colours);
        for (uint32_t i = 0; i < normalised; ++i)
            AddStop(pattern, offsets[i], colours[i]);
        // Cairo has copied each stop by now, so the arrays are only scratch space.
        XoMemoryDeallocate(offsets);
        XoMemoryDeallocate(colours);
        cairo_pattern_set_extend(pattern, ExtendOf(m_tile));
        cairo_pattern_set_matrix(pattern, &inverse);
        return pattern;
    }

    uint32_t m_kind; // 0 linear, 1 radial, 2 conical, 3 sweep
    // A counted reference, taken in the constructor and dropped in the destructor, so several
    // paints can share one stop list.
    XoGGradientStops* m_stops;
    uint32_t m_tile;
    XoGAffineTransform m_transform;
    float m_geometry[6] = {};
};

// A gradient of the generalized shader: its record as the shader reads it.
class GeneralizedGradientPaint final : public XoGPaint {
  public:
    GeneralizedGradientPaint(uint32_t kind, XoGGradientStops* stops, bool mirror, bool wrap, uint32_t repeat,
                             const XoGAffineTransform& transform, uint32_t filter)
        : m_kind(kind), m_stops(stops), m_repeat(repeat), m_filter(filter), m_mirror(mirror), m_wrap(wrap),
          m_transform(transform) {
        m_stops->retain();
    }
    // Drawn by the generalized shader, per device pixel.
    bool apply(XoGRasterPaint& paint) const override {
        // The record borrows the arrays of `m_stops` and copies nothing.
        XoGGeneralizedGradient gradient = {m_kind,           m_stops->offsets(), m_stops->colours(),
                                           m_stops->count(), m_transform,        m_repeat,
                                           m_filter,         m_mirror,           m_wrap};
        if (!XoGGeneralizedGradientShaderInstall(gradient, paint)) return false;
        paint.setAlpha(255);
        return true;
    }
    // Fits this paint into the common description: `kind` is 4, the shader's own kind goes to
    // `generalizedKind`, and the first two geometry slots carry the mirror flag and the filter
    // code, not coordinates. Mirroring never shows in `tile`.
    void describe(XoGGradientDescription& r) const {
        r.kind = 4;
        r.tile = m_wrap ? kXoGGradientTileRepeat : kXoGGradientTileClamp;
        r.stops = m_stops;
        r.generalizedKind = m_kind;
        r.repeat = m_repeat;
        r.geometry[0] = m_mirror ? 1 : 0;
        r.geometry[1] = float(m_filter);
    }

  private:
    ~GeneralizedGradientPaint() override { m_stops->release(); }
    void destroy() override {
        this->~GeneralizedGradientPaint();
        XoMemoryDelete(this);
    }
    uint32_t m_kind;
    XoGGradientStops* m_stops;
    uint32_t m_repeat;
    uint32_t m_filter;
    bool m_mirror;
    bool m_wrap;
    XoGAffineTransform m_transform;
};

// Shared by the linear, radial, conical and sweep creators. It refuses null stops, because the
// constructor retains them unconditionally, and sets `r_paint` only on success.
bool MakeGradient(uint32_t kind, XoGGradientStops* stops, uint32_t tile, const XoGAffineTransform& transform,
                  const float (&geometry)[6], XoGPaint*& r_paint) {
    if (stops == nullptr) return false;
    GradientPaint* paint = nullptr;
    if (!Make(paint, kind, stops, tile, transform, geometry)) return false;
    r_paint = paint;
    return true;
}

} // namespace

// The answer of a class that does not override it, such as `XoGGradientStops`, which takes only
// the counting from this base and cannot draw.
bool XoGPaint::apply(XoGRasterPaint&) const {
    return false;
}

void XoGPaint::destroy() {
    this->~XoGPaint();
    XoMemoryDelete(this);
}

XoGGradientStops::~XoGGradientStops() {
    XoMemoryDeallocate(m_offsets);
    XoMemoryDeallocate(m_colours);
}

void XoGGradientStops::destroy() {
    this->~XoGGradientStops();
    XoMemoryDelete(this);
}

// Makes three allocations, and each failure frees the ones before it. A count of 0 is accepted:
// one entry is still requested so that no allocation has size zero, and a gradient with such stops
// draws nothing.
bool XoGGradientStops::Create(const float* offsets, const uint32_t* colours, uint32_t count,
                              XoGGradientStops*& r_stops) {
    float* offset_copy = nullptr;
    uint32_t* colour_copy = nullptr;
    if (!XoMemoryAllocateTyped(std::max(count, 1u), offset_copy)) return false;
    if (!XoMemoryAllocateTyped(std::max(count, 1u), colour_copy)) {
        XoMemoryDeallocate(offset_copy);
        return false;
    }
    std::copy(offsets, offsets + count, offset_copy);
    std::copy(colours, colours + count, colour_copy);
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoGGradientStops), block)) {
        XoMemoryDeallocate(offset_copy);
        XoMemoryDeallocate(colour_copy);
        return false;
    }
    XoGGradientStops* stops = new (block) XoGGradientStops;
    stops->m_offsets = offset_copy;
    stops->m_colours = colour_copy;
    stops->m_count = count;
    r_stops = stops;
    return true;
}

// The outputs must not overlap the inputs, because an added first stop makes writing run ahead of
// reading. Offsets 0.25, 0.2, 0.8 become 0, 0.25, 0.25, 0.8, 1: the end colours are repeated at 0
// and 1, and 0.2 is raised to its predecessor.
uint32_t XoGGradientNormalizeStops(const float* offsets, const uint32_t* colours, uint32_t count,
                                   float* r_offsets, uint32_t* r_colours) {
    if (count == 0) return 0;
    uint32_t n = 0;
    float previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        float offset = offsets[i];
        // Not-a-number fails the first comparison and becomes 0; the next line then lifts it to
        // the previous offset.
        offset = offset > 0 ? (offset < 1 ? offset : 1) : 0;
        offset = std::max(offset, previous);
        if (i == 0 && offset > 0) {
            r_offsets[n] = 0;
            r_colours[n++] = colours[0];
        }
        r_offsets[n] = offset;
        r_colours[n++] = colours[i];
        previous = offset;
    }
    if (previous < 1) {
        r_offsets[n] = 1;
        r_colours[n++] = colours[count - 1];
    }
    return n;
}

bool XoGPaintCreateWithSolidColor(float red, float green, float blue, float alpha, XoGPaint*& r_paint) {
    SolidPaint* paint = nullptr;
    if (!Make(paint, ArgbOf(red, green, blue, alpha))) return false;
    r_paint = paint;
    return true;
}

// The image is not checked here. An invalid one is found at each `apply`, which then answers
// false.
bool XoGPaintCreateWithPattern(XoGImage* image, const XoGAffineTransform& transform, uint32_t filter,
                               XoGPaint*& r_paint) {
    PatternPaint* paint = nullptr;
    if (!Make(paint, image, transform, filter)) return false;
    r_paint = paint;
    return true;
}

XoGPaint* XoGPaintRetain(XoGPaint* paint) {
    if (paint != nullptr) paint->retain();
    return paint;
}

void XoGPaintRelease(XoGPaint* paint) {
    if (paint != nullptr) paint->release();
}

bool XoGGradientStopsCreate(const float* offsets, const uint32_t* colours, uint32_t count,
                            XoGGradientStops*& r_stops) {
    return XoGGradientStops::Create(offsets, colours, count, r_stops);
}

bool XoGGradientStopsCreateWithFloatColors(const float* offsets, const float* colours, uint32_t count,
                                           XoGGradientStops*& r_stops) {
    uint32_t* argb = nullptr;
    if (!XoMemoryAllocateTyped(std::max(count, 1u), argb)) return false;
    for (uint32_t i = 0; i < count; ++i)
        argb[i] = ArgbOf(colours[4 * i], colours[4 * i + 1], colours[4 * i + 2], colours[4 * i + 3]);
    bool made = XoGGradientStops::Create(offsets, argb, count, r_stops);
    // `Create` has made its own copy of the colours, so the temporary goes whether or not it
    // succeeded.
    XoMemoryDeallocate(argb);
    return made;
}

bool XoGPaintCreateWithLinearGradient(float x0, float y0, float x1, float y1, XoGGradientStops* stops,
                                      uint32_t tile, const XoGAffineTransform& transform,
                                      XoGPaint*& r_paint) {
    return MakeGradient(0, stops, tile, transform, {x0, y0, x1, y1, 0, 0}, r_paint);
}

bool XoGPaintCreateWithRadialGradient(float cx, float cy, float radius, XoGGradientStops* stops,
                                      uint32_t tile, const XoGAffineTransform& transform,
                                      XoGPaint*& r_paint) {
    return MakeGradient(1, stops, tile, transform, {cx, cy, radius, 0, 0, 0}, r_paint);
}

// Conical here means a gradient between two circles. Kind 2 of `XoGPaintCreateWithGradient` is a
// sweep, so the two numberings must not be mixed.
bool XoGPaintCreateWithConicalGradient(float x0, float y0, float r0, float x1, float y1, float r1,
                                       XoGGradientStops* stops, uint32_t tile,
                                       const XoGAffineTransform& transform, XoGPaint*& r_paint) {
    return MakeGradient(2, stops, tile, transform, {x0, y0, r0, x1, y1, r1}, r_paint);
}

bool XoGPaintCreateWithSweepGradient(float cx, float cy, XoGGradientStops* stops, uint32_t tile,
                                     const XoGAffineTransform& transform, XoGPaint*& r_paint) {
    return MakeGradient(3, stops, tile, transform, {cx, cy, 0, 0, 0, 0}, r_paint);
}

bool XoGPaintCreateWithGeneralizedGradient(uint32_t kind, XoGGradientStops* stops, bool mirror, bool wrap,
                                           uint32_t repeat, const XoGAffineTransform& transform,
                                           uint32_t filter, XoGPaint*& r_paint) {
    if (stops == nullptr) return false;
    GeneralizedGradientPaint* paint = nullptr;
    if (!Make(paint, kind, stops, mirror, wrap, std::min(repeat, kXoGGradientRepeatLimit), transform, filter))
        return false;
    r_paint = paint;
    return true;
}

// Works in unit space: the gradient runs from the origin over length 1, or once round it for kind
// 2, and `transform` places it. Plain cases use the stops directly, repeats and mirroring expand
// them, and the rest goes to the generalized shader.
bool XoGPaintCreateWithGradient(uint32_t kind, const float* offsets, const uint32_t* colours, uint32_t count,
                                bool mirror, bool wrap, uint32_t repeat, const XoGAffineTransform& transform,
                                uint32_t filter, XoGPaint*& r_paint) {
    repeat = std::min(repeat, kXoGGradientRepeatLimit);
    XoGGradientStops* stops = nullptr;
    if (kind > 2 || filter != 0) {
        if (!XoGGradientStopsCreate(offsets, colours, count, stops)) return false;
        bool made = XoGPaintCreateWithGeneralizedGradient(kind, stops, mirror, wrap, repeat, transform,
                                                          filter, r_paint);
        // The paint holds its own reference, so the creation reference is dropped on success and
        // failure alike.
        stops->release();
        return made;
    }
    // A repeat of 0 counts as 1.
    uint32_t r = std::max(repeat, 1u);
    uint32_t tile = wrap ? kXoGGradientTileRepeat : kXoGGradientTileClamp;
    float length = 1;
    if (r == 1 && !mirror) {
        if (!XoGGradientStopsCreate(offsets, colours, count, stops)) return false;
    } else {
        // With mirroring and wrapping, one forward and one reversed copy are enough, as the repeat
        // tile supplies the others. For a repeat of 4 the length is 0.5, so each copy spans 0.25
        // as four copies over length 1 would. The length must be worked out before `r` is
        // replaced. A sweep has no tile to lean on and keeps all its copies.
        if (mirror && wrap && kind != 2) {
            length = 2.0f / static_cast<float>(r);
            r = 2;
        }
        // The expanded ramp: r copies of the stops, every odd one reversed when mirrored. The
        // repeat is at most 255, and the product is checked all the same.
        uint64_t total = uint64_t{r} * count;
        if (total > UINT32_MAX / sizeof(float)) return XoErrorThrowOutOfMemory();
        float* expanded_offsets = nullptr;
        uint32_t* expanded_colours = nullptr;
        uint32_t size = std::max(static_cast<uint32_t>(total), 1u);
        if (!XoMemoryAllocateTyped(size, expanded_offsets)) return false;
        if (!XoMemoryAllocateTyped(size, expanded_colours)) {
            XoMemoryDeallocate(expanded_offsets);
            return false;
        }
        float t = 1.0f / static_cast<float>(r);
        for (uint32_t v = 0; v < r; ++v)
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t k = v * count + i;
                if (mirror && v % 2 == 1) {
                    // Reads the stops backwards as well as flipping each offset, which keeps
                    // rising offsets rising; otherwise normalising would flatten them. With two
                    // copies, a stop at 0.25 lands at 0.125 in the first and at 0.875 in the
                    // second.
                    expanded_offsets[k] = (1 - offsets[count - 1 - i]) * t + static_cast<float>(v) * t;
                    expanded_colours[k] = colours[count - 1 - i];
                } else {
                    // Squeezes copy v into its own slice. Where one copy ends at 1 and the next
                    // starts at 0 the offsets coincide, which gives a hard edge between repeats.
                    expanded_offsets[k] = offsets[i] * t + static_cast<float>(v) * t;
                    expanded_colours[k] = colours[i];
                }
            }
        bool made =
            XoGGradientStopsCreate(expanded_offsets, expanded_colours, static_cast<uint32_t>(total), stops);
        XoMemoryDeallocate(expanded_offsets);
        XoMemoryDeallocate(expanded_colours);
        if (!made) return false;
    }
    bool made = false;
    if (kind == 0)
        made = XoGPaintCreateWithLinearGradient(0, 0, length, 0, stops, tile, transform, r_paint);
    else if (kind == 1)
        made = XoGPaintCreateWithRadialGradient(0, 0, length, stops, tile, transform, r_paint);
    else
        made = XoGPaintCreateWithSweepGradient(0, 0, stops, tile, transform, r_paint);
    stops->release();
    return made;
}

// Clears the description first, so a false answer leaves no old values behind. A null paint fails
// both casts and answers false.
bool XoGPaintDescribeGradient(const XoGPaint* paint, XoGGradientDescription& r_description) {
    r_description = {};
    if (auto* gradient = dynamic_cast<const GradientPaint*>(paint)) {
        gradient->describe(r_description);
        return true;
    }
    if (auto* generalized = dynamic_cast<const GeneralizedGradientPaint*>(paint)) {
        generalized->describe(r_description);
        return true;
    }
    return false;
}

// --- dashes ---------------------------------------------------------------------------------------

struct XoGDashes {
    float phase;
    // Owned by the record and freed with it on the last release.
    float* lengths;
    uint32_t count;
    uint32_t references;
};

// Copies the lengths without judging them, so a list that cannot be dashed is still created and is
// refused later by `XoGDashesApply`. The record starts with one reference, which belongs to the
// caller.
bool XoGDashesCreate(float phase, const float* lengths, uint32_t count, XoGDashes*& r_dashes) {
    float* copy = nullptr;
    if (!XoMemoryAllocateTyped(std::max(count, 1u), copy)) return false;
    std::copy(lengths, lengths + count, copy);
    XoGDashes* dashes = nullptr;
    if (!Make(dashes, XoGDashes{phase, copy, count, 1})) {
        // The temporary record has no destructor that would free the lengths, so they are released
        // by hand.
        XoMemoryDeallocate(copy);
        return false;
    }
    r_dashes = dashes;
    return true;
}

XoGDashes* XoGDashesRetain(XoGDashes* dashes) {
    if (dashes != nullptr) ++dashes->references;
    return dashes;
}

// The lengths go before the record, since the pointer to them lives inside it.
void XoGDashesRelease(XoGDashes* dashes) {
    if (dashes == nullptr || --dashes->references != 0) return;
    XoMemoryDeallocate(dashes->lengths);
    XoMemoryDelete(dashes);
}

// This and the two getters below treat null as a solid line: phase 0, count 0 and no lengths.
float XoGDashesGetPhase(const XoGDashes* dashes) {
    return dashes != nullptr ? dashes->phase : 0;
}

uint32_t XoGDashesGetCount(const XoGDashes* dashes) {
    return dashes != nullptr ? dashes->count : 0;
}

const float* XoGDashesGetLengths(const XoGDashes* dashes) {
    return dashes != nullptr ? dashes->lengths : nullptr;
}

bool XoGDashesApply(const XoGDashes* dashes, XoGRasterPaint& paint) {
    if (dashes == nullptr || dashes->count == 0) {
        paint.clearDashes();
        return true;
    }
    // Keeps the doubling below from overflowing 32 bits.
    if (dashes->count >= (1u << 30)) return false;
    // An odd list swaps dashes and gaps on its second pass, so only two passes make a full period.
    // For the single length 3 that period is 6: phase 4 then stays 4 and starts in the gap,
    // whereas folding by 3 would give 1 and start in the dash.
    uint32_t count = dashes->count % 2 == 1 ? dashes->count * 2 : dashes->count;
    double* intervals = nullptr;
    if (!XoMemoryAllocateTyped(count, intervals)) return false;
    double sum = 0;
    bool usable = std::isfinite(dashes->phase);
    for (uint32_t i = 0; i < count; ++i) {
        double length = dashes->lengths[i % dashes->count];
        // The negated test catches not-a-number along with negative lengths; infinity needs the
        // second check.
        if (!(length >= 0) || !std::isfinite(length)) usable = false;
        intervals[i] = length;
        sum += length;
    }
    // The back end's dash state must never fail: the list is refused here instead.
    usable = usable && sum > 0 && std::isfinite(sum);
    // Folds the phase into one period. `fmod` keeps the sign of the phase, so -1 with a sum of 6
    // stays -1 and the next line turns it into 5.
    double phase = usable ? std::fmod(double{dashes->phase}, sum) : 0;
    if (phase < 0) phase += sum;
    // For an unusable list `setDashes` is not called, so the raster paint keeps the dashes it had.
    bool installed = usable && paint.setDashes(intervals, count, phase);
    XoMemoryDeallocate(intervals);
    return installed;
}
