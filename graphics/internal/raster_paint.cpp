// The raster back end's paint.
#include "graphics/internal/raster_paint.h"

#include "foundation/values/memory.h"

// The paint owns one reference each to its pattern, device shader and mask filter, and owns its
// dash array outright. The setters swap these resources and the destructor gives them up by
// running the same setters with null. Pattern and device shader are independent slots: setting one
// does not clear the other.
XoGRasterPaint::~XoGRasterPaint() {
    setPattern(nullptr);
    setDeviceShader(nullptr);
    setMaskFilter(nullptr);
    clearDashes();
}

void XoGRasterPaint::setMaskFilter(XoGMaskFilter* filter) {
    // Retaining before releasing keeps the object alive when the filter passed in is the one
    // already installed.
    if (filter != nullptr) filter->retain();
    if (maskFilter != nullptr) maskFilter->release();
    maskFilter = filter;
}

// No reference is added here, so handing in the pattern already held needs an extra reference from
// the caller.
void XoGRasterPaint::setPattern(cairo_pattern_t* taken) {
    if (pattern != nullptr) cairo_pattern_destroy(pattern);
    pattern = taken;
}

void XoGRasterPaint::setDeviceShader(XoGDeviceShader* shader) {
    if (shader != nullptr) shader->retain();
    if (deviceShader != nullptr) deviceShader->release();
    deviceShader = shader;
}

bool XoGRasterPaint::setDashes(const double* intervals, uint32_t count, double phase) {
    double* copy = nullptr;
    // The copy is made before the old dashes go: a failed allocation leaves the paint unchanged,
    // and the intervals may even be the paint's own array.
    if (!XoMemoryAllocateTyped(count, copy)) return false;
    for (uint32_t i = 0; i < count; ++i)
        copy[i] = intervals[i];
    clearDashes();
    dashes = copy;
    dashCount = count;
    dashPhase = phase;
    return true;
}

void XoGRasterPaint::clearDashes() {
    XoMemoryDeallocate(dashes);
    dashes = nullptr;
    dashCount = 0;
    dashPhase = 0;
}

cairo_filter_t XoGRasterFilterOf(uint8_t quality) {
    switch (quality) {
    case 0:
        return CAIRO_FILTER_NEAREST;
    case 1:
        return CAIRO_FILTER_BILINEAR;
    case 2:
        return CAIRO_FILTER_GOOD;
    // Qualities of 3 and above all land here.
    default:
        return CAIRO_FILTER_BEST;
    }
}

bool XoGRasterOperatorIsUnbounded(cairo_operator_t op) {
    // With these four, an empty source still changes the destination; IN, for example, would erase
    // everything in the clip around the shape.
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN ||
           op == CAIRO_OPERATOR_DEST_ATOP;
}

cairo_operator_t XoGBlendModeToRasterMode(uint32_t code) {
    // The blend code is the index, so the order of entries is fixed: code 3 gives IN, code 11 and
    // code 12 both give ADD.
    static constexpr cairo_operator_t kOperators[] = {
        CAIRO_OPERATOR_CLEAR,       CAIRO_OPERATOR_OVER,
        CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_IN,
        CAIRO_OPERATOR_OUT,         CAIRO_OPERATOR_ATOP,
        CAIRO_OPERATOR_DEST_OVER,   CAIRO_OPERATOR_DEST_IN,
        CAIRO_OPERATOR_DEST_OUT,    CAIRO_OPERATOR_DEST_ATOP,
        CAIRO_OPERATOR_XOR,         CAIRO_OPERATOR_ADD,
        CAIRO_OPERATOR_ADD,         CAIRO_OPERATOR_MULTIPLY,
        CAIRO_OPERATOR_SCREEN,      CAIRO_OPERATOR_OVERLAY,
        CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,
        CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,
        CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_HARD_LIGHT,
        CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,
        CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION,
        CAIRO_OPERATOR_HSL_COLOR,   CAIRO_OPERATOR_HSL_LUMINOSITY,
    };
    static_assert(sizeof kOperators / sizeof kOperators[0] == 28);
    return code < 28 ? kOperators[code] : CAIRO_OPERATOR_OVER;
}
