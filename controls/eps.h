// The EPS control (object type 56, "EPS"): an encapsulated PostScript document on a card. It
// keeps the PostScript text (a DOS binary header and the preview section taken out), reads the
// bounding box and the page list from the structuring comments, sizes itself from the page size,
// the scale and the points per screen pixel, and draws its background, the document rendered by
// Ghostscript (kept until the size or the text changes; a crossed placeholder while it is moved
// or resized), and its borders. An optional preview image (a child image)
// travels with it. Its record in stack files is kind 19.
#pragma once

#include "controls/control_declarations.h"
#include "images/formats/image_bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

class XoImage;

class XoEPS : public XoControl {
  public:
    XoEPS();
    XoEPS(const XoEPS& source);
    ~XoEPS() override;
    XoEPS& operator=(const XoEPS&) = delete;

    XO_CONTROL_RECORD_OVERRIDES
    const char* getTypeName() const override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    // A change of size fits the scale to the rectangle.
    void setRect(const XoRectangle& rect) override;
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;

    // The document's bytes: named after the path's last component, scanned, sized.
    void importFromBytes(XoStringRef path, const std::string& bytes);
    // Takes out a DOS header and the preview, then reads the bounding box and the pages.
    void scanDocument();
    // The scale (or the two scales) that fits the page into the rectangle less its border.
    void fitScale();

    const std::string& getPostScript() const { return m_postscript; }
    double getXScale() const { return m_x_scale; }
    double getYScale() const { return m_y_scale; }
    int16_t getTranslateX() const { return m_translate_x; }
    int16_t getTranslateY() const { return m_translate_y; }
    uint16_t getPageWidth() const { return m_page_width; }
    uint16_t getPageHeight() const { return m_page_height; }
    uint16_t getPageCount() const { return uint16_t(m_pages.size()); }
    const std::vector<uint32_t>& getPageOffsets() const { return m_pages; }

    // The rendered document at the size inside the border (premultiplied, kept), or null when it
    // cannot be rendered.
    const XoImageBitmap* getRendering();

  private:
    void sizeRect();
    void dropRendering();
    int16_t borderInset() const;

    std::string m_postscript;
    XoStringRef m_prolog = nullptr;
    double m_x_scale = 0.5, m_y_scale = 0.5;
    int16_t m_angle = 0;
    int16_t m_translate_x = 0, m_translate_y = 0;
    uint16_t m_page_width = 612, m_page_height = 792;
    uint16_t m_current_page = 1;
    std::vector<uint32_t> m_pages;
    XoImage* m_preview = nullptr;
    XoImageBitmap* m_rendering = nullptr;
    bool m_rendering_failed = false;
};

// The object flags of an EPS: independent scales, a preview image, and the bit of a new one.
enum : uint32_t {
    kXoEPSFlagPreview = 0x4000,
    kXoEPSFlagNew = 0x8000,
    kXoEPSFlagIndependentScales = 0x10000,
};

// The points per screen pixel (x and y), from the display's size in millimetres and pixels;
// 1 without a display.
void XoEPSPointsPerPixel(double& r_x, double& r_y);
