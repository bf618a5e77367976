// The EPS control: the document's scan, the size and the scale, drawing, the mouse and the
// stack-file record (kind 19).
#include "controls/eps.h"

#include "controls/eps_render.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "images/image.h"
#include "objects/input_state.h"
#include "objects/object_visitor.h"
#include "platform/windows/io_handle.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Records of versions above this carry the current page and the page offsets; save and load must
// test it alike.
constexpr uint32_t kVersionPages = 1300;

// The offset of the text from `from` on, letter case ignored; npos when absent.
size_t FindCaseless(const std::string& text, const char* word, size_t from = 0) {
    size_t length = std::strlen(word);
    for (size_t i = from; i + length <= text.size(); i++) {
        size_t k = 0;
        while (k < length && std::tolower(uint8_t(text[i + k])) == std::tolower(uint8_t(word[k])))
            k++;
        if (k == length) return i;
    }
    return std::string::npos;
}

uint32_t LittleEndian32(const std::string& text, size_t at) {
    // Lowest byte first: 34 12 00 00 (hexadecimal) gives 0x1234. The unsigned casts keep a byte
    // above 127 from spreading its sign over the upper bits. The caller makes sure that four bytes
    // are there.
    return uint32_t(uint8_t(text[at])) | uint32_t(uint8_t(text[at + 1])) << 8 |
           uint32_t(uint8_t(text[at + 2])) << 16 | uint32_t(uint8_t(text[at + 3])) << 24;
}

} // namespace

void XoEPSPointsPerPixel(double& r_x, double& r_y) {
    // The display reports one screen pixel per point (72 per inch) where it cannot say better.
    r_x = 1.0;
    r_y = 1.0;
}

XoEPS::XoEPS() {
    m_flags |= kXoEPSFlagNew;
    sizeRect();
}

XoEPS::XoEPS(const XoEPS& source)
    : XoControl(source), m_postscript(source.m_postscript), m_x_scale(source.m_x_scale),
      m_y_scale(source.m_y_scale), m_angle(source.m_angle), m_translate_x(source.m_translate_x),
      m_translate_y(source.m_translate_y), m_page_width(source.m_page_width),
      m_page_height(source.m_page_height), m_current_page(source.m_current_page), m_pages(source.m_pages) {
    // The clone gets a string and a preview of its own, since each destructor frees what its
    // object holds; the rendered bitmap isn't copied and is made again when the clone needs it.
    if (source.m_prolog != nullptr) XoStringCopy(source.m_prolog, m_prolog);
    if (source.m_preview != nullptr) {
        m_preview = new (std::nothrow) XoImage(*source.m_preview);
        if (m_preview != nullptr) m_preview->setParent(this);
    }
}

XoEPS::~XoEPS() {
    dropRendering();
    XoValueRelease(m_prolog);
    delete m_preview;
}

uint32_t XoEPS::getTypeCode() const {
    return kXoObjectTypeEps;
}

const char* XoEPS::getTypeName() const {
    return "EPS";
}

bool XoEPS::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onControl(this);
}

XoControl* XoEPS::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoEPS(*this), attach, placement, invisible);
}

int16_t XoEPS::borderInset() const {
    // A hidden border takes no room, whatever m_border_width holds.
    return hasFlag(kXoObjectFlagShowBorder) ? int16_t(m_border_width) : 0;
}

void XoEPS::sizeRect() {
    double ppx, ppy;
    XoEPSPointsPerPixel(ppx, ppy);
    int32_t border = 2 * borderInset();
    m_rect.width = uint16_t(int32_t(m_page_width * m_x_scale / ppx) + border);
    m_rect.height = uint16_t(int32_t(m_page_height * m_y_scale / ppy) + border);
}

void XoEPS::importFromBytes(XoStringRef path, const std::string& bytes) {
    m_postscript = bytes;
    // The name is what follows the last slash: for a/b/fig.eps, slash ends as 4 and the name is
    // fig.eps. Without a slash the whole path is used. Characters from 128 up become question
    // marks.
    uint32_t length = XoStringGetLength(path), slash = 0;
    for (uint32_t i = 0; i < length; i++)
        if (XoStringGetCharAtIndex(path, i) == '/') slash = i + 1;
    std::string name;
    for (uint32_t i = slash; i < length; i++) {
        uint32_t c = XoStringGetCharAtIndex(path, i);
        name.push_back(c < 128 ? char(c) : '?');
    }
    setNameFromCString(name.c_str());
    // The scan sets the page size that sizeRect reads, so it goes first.
    scanDocument();
    sizeRect();
}

// Also clears the failure mark, so a document that couldn't be drawn gets another attempt after a
// new scan, fit or load.
void XoEPS::dropRendering() {
    XoImageBitmapDestroy(m_rendering);
    m_rendering = nullptr;
    m_rendering_failed = false;
}

// Draws the bitmap on demand and keeps it. The object still owns the result, which lasts until the
// next dropRendering. Null means an empty area, no document or a failed drawing.
const XoImageBitmap* XoEPS::getRendering() {
    int16_t inset = borderInset();
    int32_t width = m_rect.width - 2 * inset, height = m_rect.height - 2 * inset;
    if (width <= 0 || height <= 0 || m_postscript.empty()) return nullptr;
    // The inner size depends on the border as well as on m_rect, so a kept bitmap is compared with
    // it at each call.
    if (m_rendering != nullptr &&
        (m_rendering->width != uint32_t(width) || m_rendering->height != uint32_t(height)))
        dropRendering();
    if (m_rendering == nullptr && !m_rendering_failed) {
        // The page at the scale, in pixels; a rectangle of another shape shows it from its top left.
        double ppx, ppy;
        XoEPSPointsPerPixel(ppx, ppy);
        XoEPSPage page{m_translate_x, m_translate_y, m_page_width, m_page_height};
        uint32_t page_width = uint32_t(m_page_width * m_x_scale / ppx),
                 page_height = uint32_t(m_page_height * m_y_scale / ppy);
        XoImageBitmap* drawn = nullptr;
        if (page_width != 0 && page_height != 0 &&
            XoEPSRenderPostScript(m_postscript, page, page_width, page_height, drawn)) {
            XoImageBitmapPremultiply(drawn);
            if (XoImageBitmapCreate(uint32_t(width), uint32_t(height), m_rendering)) {
                XoImageBitmapClear(m_rendering);
                XoImageBitmapCopyPixels(drawn, m_rendering, 0, 0, 0, 0, width, height);
                m_rendering->has_transparency = true;
            }
            XoImageBitmapDestroy(drawn);
        }
        // Remembered so that each redraw doesn't run a failing document again.
        m_rendering_failed = m_rendering == nullptr;
    }
    return m_rendering;
}

void XoEPS::scanDocument() {
    dropRendering();
    m_translate_x = m_translate_y = 0;
    m_page_width = 612;
    m_page_height = 792;
    // A reference, so the cuts below change the stored document itself, and save writes the cut
    // text.
    std::string& text = m_postscript;
    // A DOS binary header points at the PostScript section.
    if (!text.empty() && uint8_t(text[0]) == 0xC5 && text.size() >= 12) {
        // Bytes 4 to 7 hold the section's start and 8 to 11 its length, hence the test for 12
        // bytes. A length beyond the end is cut to what is there; a start beyond the end leaves
        // the text whole.
        uint32_t offset = LittleEndian32(text, 4), length = LittleEndian32(text, 8);
        if (offset <= text.size()) text = text.substr(offset, std::min<size_t>(length, text.size() - offset));
    }
    // Both marks are sought with their leading line break, so they count only at a line's start.
    // The cut takes that first break and leaves what follows EndPreview, so the lines around it
    // stay separate.
    size_t begin = FindCaseless(text, "\n%%BeginPreview:"), end = FindCaseless(text, "\n%%EndPreview");
    if (begin != std::string::npos && end != std::string::npos && end >= begin)
        text.erase(begin, end + std::strlen("\n%%EndPreview") - begin);
    size_t box = text.find("\n%%BoundingBox:");
    // The word (atend) defers the box to a later comment. The mark has 15 characters and one blank
    // follows, so the word is expected at 16; the next search begins at 24, behind its 7
    // characters and a line break.
    if (box != std::string::npos && text.compare(box + 16, 7, "(atend)") == 0)
        box = box + 24 <= text.size() ? text.find("\n%%BoundingBox:", box + 24) : std::string::npos;
    if (box != std::string::npos) {
        const char* at = text.c_str() + box + std::strlen("\n%%BoundingBox:");
        double values[4];
        int parsed = 0;
        for (; parsed < 4; parsed++) {
            while (*at == ' ' || *at == '\t')
                at++;
            char* after = nullptr;
            values[parsed] = std::strtod(at, &after);
            // No number was read here, so fewer than four values are found and the page keeps the
            // defaults set above.
            if (after == at) break;
            at = after;
        }
        if (parsed == 4) {
            // The box gives two corners: 10 20 310 420 puts the origin at 10, 20 and makes the
            // page 300 by 400. Fractions are cut.
            m_translate_x = int16_t(values[0]);
            m_translate_y = int16_t(values[1]);
            m_page_width = uint16_t(int32_t(values[2] - values[0]));
            m_page_height = uint16_t(int32_t(values[3] - values[1]));
        }
    }
    // Done after the cuts, since the offsets point into the shortened text. Each is that of the
    // first percent sign: a line break at 500 stores 501.
    m_pages.clear();
    for (size_t at = text.find("\n%%Page:"); at != std::string::npos; at = text.find("\n%%Page:", at + 1))
        m_pages.push_back(uint32_t(at + 1));
}

void XoEPS::fitScale() {
    dropRendering();
    double ppx, ppy;
    XoEPSPointsPerPixel(ppx, ppy);
    double w = m_rect.width - 2 * borderInset(), h = m_rect.height - 2 * borderInset();
    // A page side of zero would be divided by below; the scales stay as they are instead.
    if (m_page_width == 0 || m_page_height == 0) return;
    if (hasFlag(kXoEPSFlagIndependentScales)) {
        m_x_scale = w * ppx / m_page_width;
        m_y_scale = h * ppy / m_page_height;
        return;
    }
    // The smaller scale wins, so the whole page fits. For an area of 200 by 100 and a page of 612
    // by 792, 200 · 792 = 158400 is at least 100 · 612 = 61200, so the height decides: 100 / 792,
    // about 0.126.
    m_x_scale = m_y_scale =
        w * m_page_height >= h * m_page_width ? h * ppx / m_page_height : w * ppx / m_page_width;
}

void XoEPS::setRect(const XoRectangle& rect) {
    bool resized = rect.width != m_rect.width || rect.height != m_rect.height;
    XoControl::setRect(rect);
    // A mere move keeps the scale and the bitmap.
    if (resized) fitScale();
}

void XoEPS::draw(XoContext* context, const XoRectangle&, bool, bool) {
    int16_t inset = borderInset();
    XoRectangle r{int16_t(m_rect.x + inset), int16_t(m_rect.y + inset),
                  uint16_t(std::max(0, m_rect.width - 2 * inset)),
                  uint16_t(std::max(0, m_rect.height - 2 * inset))};
    if (hasFlag(kXoObjectFlagOpaque)) {
        XoContextSetObjectColour(context, this, 1);
        context->fillRect(r, true);
    }
    // While the control is moved or resized a dashed cross stands in for the page: each new size
    // drops the bitmap, and the document would have to be rendered again at every step.
    bool editing = hasState(kXoControlStateMovingSelection) || (m_state & kXoControlStateResizeMask) != 0;
    if (!editing)
        if (const XoImageBitmap* rendering = getRendering()) {
            XoGImage* image = nullptr;
            if (XoImageBitmapCopyAsGImage(rendering, true, image)) {
                XoImageDescriptor descriptor;
                descriptor.image = image;
                context->drawImage(descriptor, 0, 0, uint16_t(rendering->width), uint16_t(rendering->height),
                                   r.x, r.y);
                XoGImageRelease(image);
            }
        }
    if (editing) {
        static const uint8_t kDashes[2] = {4, 4};
        context->setLineAttributes(0, kXoLineStyleDashed, kXoCapButt, kXoJoinBevel);
        context->setDashes(0, kDashes, 2);
        context->setForeground(context->getBlack());
        context->setBackground(context->getWhite());
        context->drawLine(r.x, r.y, int16_t(r.x + r.width), int16_t(r.y + r.height));
        context->drawLine(r.x, int16_t(r.y + r.height), int16_t(r.x + r.width), r.y);
        // The solid line style and the background are put back for what is drawn next on this
        // context.
        context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
        context->setBackground(context->getBackgroundColor());
    }
    if (hasFlag(kXoObjectFlagShowBorder)) {
        if (hasFlag(kXoObjectFlagThreeD))
            XoContextDrawObject3DBorder(context, this, m_rect, 0, m_border_width);
        else
            XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
    }
    if (hasState(kXoObjectStateFocused)) drawFocusBorder(context, m_rect);
}

bool XoEPS::handleMouseDown(uint16_t button) {
    if (hasState(kXoObjectStatePressed)) return false;
    uint32_t tool = getActingTool();
    if (button == 1 && tool == kXoToolPointer) return XoControl::handleMouseDown(button);
    if (button == 1 && tool != kXoToolBrowse && tool != kXoToolHelp) return false;
    // The pressed state pairs this with handleMouseUp, which refuses a release without it. The
    // help tool's button 1 is taken too but sends no message.
    setState(true, kXoObjectStatePressed);
    if (tool == kXoToolBrowse || button != 1) sendMessageWithInteger(XoNAME("mouseDown"), button);
    return true;
}

bool XoEPS::handleMouseUp(uint16_t button, bool release) {
    uint32_t tool = getActingTool();
    if (button == 1 && tool == kXoToolPointer) return XoControl::handleMouseUp(button, release);
    if (!hasState(kXoObjectStatePressed)) return false;
    setState(false, kXoObjectStatePressed);
    if (button == 1 && tool == kXoToolHelp) return true;
    // The right and bottom edges are outside: x 10 and width 5 take 10 to 14. Outside, or when
    // release is set, the message is mouseRelease.
    bool inside = !release && m_mouse_x >= m_rect.x && m_mouse_y >= m_rect.y &&
                  m_mouse_x < m_rect.x + m_rect.width && m_mouse_y < m_rect.y + m_rect.height;
    sendMessageWithInteger(XoNAME(inside ? "mouseUp" : "mouseRelease"), button);
    return true;
}

// The record.

uint32_t XoEPS::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    // load decides by this flag whether a preview follows, so it must match m_preview before
    // XoObject::save runs.
    setFlag(m_preview != nullptr, kXoEPSFlagPreview);
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordEps, stream));
    XO_IO_TRY(XoObject::save(stream, part, force_extended, version));
    XO_IO_TRY(XoIOWriteUInt32(uint32_t(m_postscript.size()), stream));
    XO_IO_TRY(stream.write(m_postscript.data(), m_postscript.size()));
    XO_IO_TRY(XoIOWriteLegacyString(m_prolog != nullptr ? m_prolog : kXoEmptyString, stream, 2, true));
    // Fixed point over 65535, cut toward zero: 1.0 survives exactly, while 0.5 becomes 32767 and
    // returns as about 0.49999.
    XO_IO_TRY(XoIOWriteInt32(int32_t(m_x_scale * 65535), stream));
    if (hasFlag(kXoEPSFlagIndependentScales)) XO_IO_TRY(XoIOWriteInt32(int32_t(m_y_scale * 65535), stream));
    XO_IO_TRY(XoIOWriteInt16(m_angle, stream));
    XO_IO_TRY(XoIOWriteInt16(m_translate_x, stream));
    XO_IO_TRY(XoIOWriteInt16(m_translate_y, stream));
    XO_IO_TRY(XoIOWriteUInt16(m_page_width, stream));
    XO_IO_TRY(XoIOWriteUInt16(m_page_height, stream));
    if (m_preview != nullptr) XO_IO_TRY(m_preview->save(stream, part, force_extended, version));
    if (version > kVersionPages) {
        XO_IO_TRY(XoIOWriteUInt16(m_current_page, stream));
        XO_IO_TRY(XoIOWriteUInt16(uint16_t(m_pages.size()), stream));
        for (uint32_t offset : m_pages)
            XO_IO_TRY(XoIOWriteUInt32(offset, stream));
    }
    return savePropertySets(stream, version);
}

uint32_t XoEPS::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    return saveExtendedWithHeader(stream, part, version);
}

uint32_t XoEPS::load(XoObjectInputStream& stream, uint32_t version) {
    XO_IO_TRY(XoObject::load(stream, version));
    dropRendering();
    uint32_t size = 0;
    XO_IO_TRY(XoIOReadUInt32(size, stream));
    // The length is the record's word: read in pieces, so a false one fails at the end of the data.
    m_postscript.clear();
    char buffer[4096];
    for (uint32_t left = size; left != 0;) {
        uint32_t piece = std::min<uint32_t>(left, sizeof buffer);
        XO_IO_TRY(stream.read(buffer, piece));
        m_postscript.append(buffer, piece);
        left -= piece;
    }
    XoValueRelease(m_prolog);
    m_prolog = nullptr;
    XO_IO_TRY(XoIOReadLegacyString(m_prolog, stream, 2, true, true));
    int32_t scale = 0;
    XO_IO_TRY(XoIOReadInt32(scale, stream));
    // Both get the one scale; the flag, which must be in place after XoObject::load, tells whether
    // a second follows.
    m_x_scale = m_y_scale = scale / 65535.0;
    if (hasFlag(kXoEPSFlagIndependentScales)) {
        XO_IO_TRY(XoIOReadInt32(scale, stream));
        m_y_scale = scale / 65535.0;
    }
    XO_IO_TRY(XoIOReadInt16(m_angle, stream));
    XO_IO_TRY(XoIOReadInt16(m_translate_x, stream));
    XO_IO_TRY(XoIOReadInt16(m_translate_y, stream));
    XO_IO_TRY(XoIOReadUInt16(m_page_width, stream));
    XO_IO_TRY(XoIOReadUInt16(m_page_height, stream));
    if (hasFlag(kXoEPSFlagPreview)) {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        // The preview is a full image record with a kind byte of its own, which has to be read
        // here because loading starts after it.
        if (kind != kXoStackFileRecordImage) return kXoIOStatusError;
        delete m_preview;
        m_preview = new (std::nothrow) XoImage();
        if (m_preview == nullptr) return kXoIOStatusError;
        m_preview->setParent(this);
        XO_IO_TRY(m_preview->load(stream, version));
    }
    // Records up to version 1300 hold no offsets, so the list then stays empty; the document isn't
    // scanned on loading.
    m_pages.clear();
    if (version > kVersionPages) {
        uint16_t count = 0;
        XO_IO_TRY(XoIOReadUInt16(m_current_page, stream));
        XO_IO_TRY(XoIOReadUInt16(count, stream));
        for (uint16_t i = 0; i < count; i++) {
            uint32_t offset = 0;
            XO_IO_TRY(XoIOReadUInt32(offset, stream));
            m_pages.push_back(offset);
        }
    }
    return loadPropertySets(stream, version);
}

uint32_t XoEPS::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    return loadExtendedWithHeader(stream, version, length);
}
