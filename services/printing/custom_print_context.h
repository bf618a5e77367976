// The recording context of a page that the print library prints: the page transform from card
// to page points, the page bounds the clips are kept within, and the walk that turns the marks
// into library calls. A library call that answers false fails the page (failed()), and the rest
// of it is skipped.
#pragma once

#include "graphics/print_library.h"
#include "services/printing/meta_context.h"

#include <vector>

class XoCustomPrintContext final : public XoMetaContext {
  public:
    XoCustomPrintContext(XoPrintLibrary* library, const XoRectangle& page);
    ~XoCustomPrintContext() override;

    // (x, y) of the card goes to (x sx + tx, y sy + ty) on the page.
    void setPageTransform(double sx, double sy, double tx, double ty, const XoPrintRect& bounds);
    bool failed() const { return m_failed; }

  protected:
    bool canRenderNatively(const XoMark* mark) override;
    void renderNatively(const XoMark* mark) override;
    bool beginRaster(const XoRectangle& rect, XoGContext*& r_context) override;
    void endRaster() override;

  private:
    XoPrintTransform pageTransform() const;
    XoPrintRect clipRecord(const XoRectangle& clip) const;
    bool makePaint(const XoMarkFill* fill, XoPrintPaint& r_paint, std::vector<XoPrintGradientStop>& r_stops);
    bool shapePath(const XoMark* mark, XoGPath*& r_path);
    void fillOrStroke(const XoMark* mark, const XoGPath* path, bool even_odd);
    void drawTextMark(const XoTextMark* mark);
    void drawImageMark(const XoImageMark* mark);
    static bool rasterRecord(XoGImage* image, XoPrintImage& r_record);

    XoPrintLibrary* m_library;
    double m_sx = 1, m_sy = 1, m_tx = 0, m_ty = 0;
    XoPrintRect m_bounds = {0, 0, 0, 0};
    bool m_failed = false;
    XoGContext* m_scratch = nullptr;
    XoGContext* m_raster = nullptr;
    XoRectangle m_raster_rect = {0, 0, 0, 0};
};
