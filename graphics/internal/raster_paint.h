// The raster back end's paint: what one fill, stroke or image draw is made with (colour and
// alpha or a source pattern, antialiasing, filter quality, the stroke's width, miter limit,
// join, cap and dashes, and the blend operator). The layer's paints apply themselves to it; the
// canvas turns it into the back end's state when it draws.
#pragma once

#include "graphics/mask.h"

#include <cairo.h>
#include <cstdint>

enum class XoGStrokeJoin : uint8_t { kMiter, kRound, kBevel };
enum class XoGStrokeCap : uint8_t { kButt, kRound, kSquare };

// A source computed per device pixel (the sweep gradient, the generalized gradient shader):
// installed as the context's source for a draw of the current path under the current matrix.
class XoGDeviceShader {
  public:
    void retain() { ++m_references; }
    void release() {
        if (--m_references == 0) delete this;
    }
    // Makes the shader the source of the next fill (or stroke) of cr's current path; false when
    // memory runs out.
    virtual bool setSource(cairo_t* cr, bool stroke) const = 0;

  protected:
    XoGDeviceShader() = default;
    virtual ~XoGDeviceShader() = default;

  private:
    uint32_t m_references = 1;
};

struct XoGRasterPaint {
    XoGRasterPaint() = default;
    ~XoGRasterPaint();
    XoGRasterPaint(const XoGRasterPaint&) = delete;
    XoGRasterPaint& operator=(const XoGRasterPaint&) = delete;

    uint8_t alpha() const { return static_cast<uint8_t>(colour >> 24); }
    void setAlpha(uint32_t value) { colour = (colour & 0x00FFFFFF) | (value & 0xFF) << 24; }
    // Installs a pattern (taking over the caller's reference) or a device shader (retained),
    // releasing what was there.
    void setPattern(cairo_pattern_t* taken);
    void setDeviceShader(XoGDeviceShader* shader);
    // A filter of the draw's coverage (the stipple of stippled fills and strokes), retained.
    void setMaskFilter(XoGMaskFilter* filter);
    // Dash intervals (an even number, validated) and a phase; false when memory runs out.
    bool setDashes(const double* intervals, uint32_t count, double phase);
    void clearDashes();

    uint32_t colour = 0xFF000000; // ARGB, not premultiplied; the alpha also scales a pattern
    cairo_pattern_t* pattern = nullptr;
    XoGDeviceShader* deviceShader = nullptr;
    XoGMaskFilter* maskFilter = nullptr;
    bool antialias = false;
    uint8_t filterQuality = 0; // 0 none, 1 low, 2 medium, 3 high
    float strokeWidth = 0;
    float miterLimit = 4;
    XoGStrokeJoin join = XoGStrokeJoin::kMiter;
    XoGStrokeCap cap = XoGStrokeCap::kButt;
    double* dashes = nullptr;
    uint32_t dashCount = 0;
    double dashPhase = 0;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
};

// The back end's filter for a filter quality.
cairo_filter_t XoGRasterFilterOf(uint8_t quality);
// Operators the back end applies outside the drawn shape too (within the clip): they are drawn
// through a coverage mask instead.
bool XoGRasterOperatorIsUnbounded(cairo_operator_t op);

// The back end's operator for a blend code: source over for "copy" and for codes 28 and above,
// "plus" for both plus codes.
cairo_operator_t XoGBlendModeToRasterMode(uint32_t code);
