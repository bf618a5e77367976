// GIF over giflib. The reader walks the file record by record instead of slurping it, so that
// every image's rectangle is checked against the logical screen and the pixel budget before its
// raster is allocated, and the frames together stay within the frame limit.
#include "images/formats/gif_codec.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"
#include "images/formats/palette.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Reads GIF files into full-size frames and writes single-picture GIFs, with giflib calling back
// into the engine's streams. The loader opens the file in readHeader and keeps the giflib handle,
// and ReadAll later continues from there, passing each image's raster and control values to a
// Composer. The Composer keeps one canvas, applies the previous image's disposal, draws the new
// image and stores a copy as a frame. Writing goes through an indexed bitmap, whose palette
// becomes the file's global colour map.
int ReadCallback(GifFileType* gif, GifByteType* buffer, int count) {
    XoStreamRef stream = static_cast<XoStreamRef>(gif->UserData);
    return count > 0 && XoImageStreamRead(stream, buffer, uint32_t(count)) ? count : 0;
}

// What giflib's user data points to while writing; it has to outlive the giflib handle, because
// closing writes too.
struct WriteState {
    XoStreamRef stream;
    uint32_t written;
};

int WriteCallback(GifFileType* gif, const GifByteType* buffer, int count) {
    WriteState* state = static_cast<WriteState*>(gif->UserData);
    if (count <= 0) return 0;
    // Refuses a write that would make the 32-bit count wrap, before the bytes reach the stream.
    // Returning 0 instead of the count tells giflib that the write failed.
    if (uint32_t(count) > UINT32_MAX - state->written ||
        !XoStreamWrite(state->stream, buffer, uint32_t(count))) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return 0;
    }
    state->written += uint32_t(count);
    return count;
}

// An image's place on the canvas. The position is signed, so a rectangle may start left of or
// above it; inside() then answers false.
struct Rect {
    int32_t left, top;
    uint32_t width, height;
    bool operator==(const Rect&) const = default;
    bool inside(const XoImageBitmap* canvas) const {
        // The signs are tested before the casts, and the sums are 64-bit, so neither can wrap.
        // Left 10 and width 20 just fit a canvas 30 wide.
        return left >= 0 && top >= 0 && uint64_t(left) + width <= canvas->width &&
               uint64_t(top) + height <= canvas->height;
    }
};

// The composition of one file's images into full-size frames.
class Composer {
  public:
    // Frees the frames that finish() has not handed over, so a load that fails midway keeps none
    // of them.
    ~Composer() {
        XoImageBitmapDestroy(m_canvas);
        XoImageBitmapDestroy(m_saved);
        for (XoImageBitmapFrame& frame : m_frames)
            XoImageBitmapDestroy(frame.bitmap);
    }
    // Must succeed before add(), which draws on this canvas.
    bool start(uint32_t width, uint32_t height) {
        if (!XoImageBitmapCreate(width, height, m_canvas)) return false;
        XoImageBitmapClear(m_canvas);
        return true;
    }
    // One image: its rectangle, raster and colour map, with its graphic control values.
    bool add(const Rect& rect, const uint8_t* raster, const ColorMapObject* map,
             const GraphicsControlBlock& control) {
        // The previous image's disposal is applied only now, because its frame had to be copied
        // with that image still showing.
        dispose();
        // The area under the image is saved before drawing, so that the next dispose() can restore
        // it. If the previous image had the same rectangle and mode, dispose() has just put the
        // saved pixels back and they still hold, so no new copy is made.
        if (control.DisposalMode == DISPOSE_PREVIOUS &&
            !(m_previous_disposal == DISPOSE_PREVIOUS && m_previous == rect && m_saved != nullptr)) {
            XoImageBitmapDestroy(m_saved);
            // Cleared at once, as the destructor would otherwise destroy the same bitmap again if
            // the copy below fails.
            m_saved = nullptr;
            XoRectangle area{int16_t(rect.left), int16_t(rect.top), uint16_t(rect.width),
                             uint16_t(rect.height)};
            if (!XoImageBitmapCopyRect(m_canvas, area, m_saved)) return false;
        }
        draw(rect, raster, map, control.TransparentColor);
        // Each frame has the canvas's size, so the total after adding this one is known before its
        // copy is allocated.
        if (m_frames.size() >= kXoGIFMaxFrames ||
            (m_frames.size() + 1) * uint64_t{m_canvas->stride} * m_canvas->height > kXoImageMaxFrameBytes)
            return false;
        XoImageBitmap* frame;
        if (!XoImageBitmapCopy(m_canvas, frame)) return false;
        XoImageBitmapCheckTransparency(frame);
        try {
            // GIF delays count hundredths of a second, so 7 becomes 70 milliseconds; negative
            // values count as 0.
            m_frames.push_back({frame, uint32_t(std::max(control.DelayTime, 0)) * 10, 1.0f, 1.0f});
        } catch (const std::bad_alloc&) {
            // The frame is not in the list yet, so the destructor would not reach it.
            XoImageBitmapDestroy(frame);
            return XoErrorThrowOutOfMemory();
        }
        // Remembered for the dispose() of the next add().
        m_previous = rect;
        m_previous_disposal = control.DisposalMode;
        return true;
    }
    // Hands the bitmaps over to the caller. A file without images fails.
    bool finish(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
        if (m_frames.empty()) return false;
        XoImageBitmapFrame* frames = CopyOut();
        if (frames == nullptr) return false;
        r_count = uint32_t(m_frames.size());
        r_frames = frames;
        // The caller's array now holds the same bitmap pointers; emptying the list keeps the
        // destructor from destroying them.
        m_frames.clear();
        return true;
    }

  private:
    XoImageBitmapFrame* CopyOut() {
        XoImageBitmapFrame* frames;
        if (!XoMemoryNewTyped(m_frames.size(), frames)) {
            // The list is emptied after its bitmaps are destroyed, so the destructor does not
            // destroy them a second time.
            for (XoImageBitmapFrame& frame : m_frames)
                XoImageBitmapDestroy(frame.bitmap);
            m_frames.clear();
            return nullptr;
        }
        std::copy(m_frames.begin(), m_frames.end(), frames);
        return frames;
    }
    void dispose() {
        // Before the first image the mode is 0 and nothing is remembered, so the default branch
        // runs. The flag for transparent pixels changes only in the first and the default branch;
        // the other two leave it as it was.
        switch (m_previous_disposal) {
        case DISPOSE_DO_NOT:
            m_keep_under_transparent = true;
            break;
        case DISPOSE_BACKGROUND:
            if (m_previous.inside(m_canvas))
                XoImageBitmapClearRect(m_canvas, {int16_t(m_previous.left), int16_t(m_previous.top),
                                                  uint16_t(m_previous.width), uint16_t(m_previous.height)});
            break;
        case DISPOSE_PREVIOUS:
            // Uses the saved bitmap's own size, and checks that it fits at the old position before
            // copying.
            if (m_saved != nullptr &&
                Rect{m_previous.left, m_previous.top, m_saved->width, m_saved->height}.inside(m_canvas))
                XoImageBitmapCopyPixels(m_saved, m_canvas, 0, 0, m_previous.left, m_previous.top,
                                        int32_t(m_saved->width), int32_t(m_saved->height));
            break;
        default:
            m_keep_under_transparent = false;
            break;
        }
    }
    void draw(const Rect& rect, const uint8_t* raster, const ColorMapObject* map, int transparent) {
        // An image that does not fit entirely is not drawn at all, but add() still makes a frame
        // of the canvas.
        if (!rect.inside(m_canvas)) return;
        // With no colour map the count is 0, so each pixel that is drawn is cleared.
        uint32_t colours = map != nullptr ? uint32_t(std::max(map->ColorCount, 0)) : 0;
        for (uint32_t y = 0; y < rect.height; ++y) {
            uint32_t* row = XoImageBitmapRow(m_canvas, uint32_t(rect.top) + y) + rect.left;
            const uint8_t* indices = raster + size_t{y} * rect.width;
            for (uint32_t x = 0; x < rect.width; ++x) {
                int c = indices[x];
                // Tested before the map's range, so the transparent index may lie beyond the map.
                // Without transparency the value is -1, which no index byte equals.
                if (c == transparent) {
                    // Leaves the canvas showing through only if the flag says so; otherwise the
                    // pixel is erased.
                    if (!m_keep_under_transparent) row[x] = 0;
                } else if (uint32_t(c) >= colours) {
                    row[x] = 0;
                } else {
                    const GifColorType& e = map->Colors[c];
                    row[x] = 0xFF000000u | uint32_t(e.Red) << 16 | uint32_t(e.Green) << 8 | e.Blue;
                }
            }
        }
    }

    XoImageBitmap* m_canvas = nullptr;
    XoImageBitmap* m_saved = nullptr;
    Rect m_previous = {0, 0, 0, 0};
    int m_previous_disposal = 0;
    bool m_keep_under_transparent = false;
    std::vector<XoImageBitmapFrame> m_frames;
};

// Holds the giflib handle from readHeader until destruction, since the frames are read from the
// same position in the file.
class GIFLoader final : public XoImageLoader {
  public:
    using XoImageLoader::XoImageLoader;
    ~GIFLoader() override {
        if (m_gif != nullptr) DGifCloseFile(m_gif, &m_error);
    }
    uint32_t formatCode() const override { return kXoImageFormatGIF; }
    // The count is known only once the frames are read.
    bool frameCount(uint32_t& r_count) override {
        // Forces the frames to be read first; the count in the header is only a placeholder 0.
        if (!ensureFrames()) return false;
        return XoImageLoader::frameCount(r_count);
    }

  protected:
    bool readHeader(Header& r_header, XoImageMetadata&) override {
        m_gif = DGifOpen(stream(), ReadCallback, &m_error);
        if (m_gif == nullptr) return false;
        // giflib's sizes are signed ints; clamping at 0 keeps a negative one from becoming huge in
        // the cast.
        if (!XoImageSizeIsWithinBudget(uint32_t(std::max(m_gif->SWidth, 0)),
                                       uint32_t(std::max(m_gif->SHeight, 0))))
            return false;
        r_header = {uint32_t(m_gif->SWidth), uint32_t(m_gif->SHeight), 0, 0, nullptr, 0};
        return true;
    }
    bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) override {
        try {
            // An exception on the way out still runs the Composer's destructor, which frees the
            // frames collected so far.
            return ReadAll(r_frames, r_count);
        } catch (const std::bad_alloc&) {
            return XoErrorThrowOutOfMemory();
        }
    }

  private:
    bool ReadAll(XoImageBitmapFrame*& r_frames, uint32_t& r_count);
    bool ReadRaster(const GifImageDesc& image, std::vector<uint8_t>& r_raster);

    GifFileType* m_gif = nullptr;
    int m_error = 0;
};

bool GIFLoader::ReadRaster(const GifImageDesc& image, std::vector<uint8_t>& r_raster) {
    uint32_t width = uint32_t(image.Width), height = uint32_t(image.Height);
    r_raster.assign(size_t{width} * height, 0);
    // Decodes the file's next line into row y. The calls must follow the order of the lines in the
    // file, which for interlaced images is not the order of the rows.
    auto line = [&](uint32_t y) {
        return DGifGetLine(m_gif, r_raster.data() + size_t{y} * width, int(width)) == GIF_OK;
    };
    if (!image.Interlace) {
        for (uint32_t y = 0; y < height; ++y)
            if (!line(y)) return false;
        return true;
    }
    // The four interlace passes. With 10 rows the file holds rows 0, 8, then 4, then 2, 6, then 1,
    // 3, 5, 7, 9.
    static constexpr uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (uint32_t y = kStart[pass]; y < height; y += kStep[pass])
            if (!line(y)) return false;
    return true;
}

bool GIFLoader::ReadAll(XoImageBitmapFrame*& r_frames, uint32_t& r_count) {
    Composer composer;
    if (!composer.start(width(), height())) return false;
    GraphicsControlBlock none{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    GraphicsControlBlock control = none;
    std::vector<uint8_t> raster;
    for (;;) {
        GifRecordType type;
        // Only the terminator record ends the loop with success. A file cut short fails as a
        // whole, and the frames already read are dropped.
        if (DGifGetRecordType(m_gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* block;
            if (DGifGetExtension(m_gif, &code, &block) != GIF_OK) return false;
            // The first byte of a block is its length, and the control block needs exactly 4. With
            // another length it is ignored and the current values stay.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4)
                DGifExtensionToGCB(4, block + 1, &control);
            // The remaining blocks have to be consumed for each extension, known or not, as the
            // next record starts behind them.
            while (block != nullptr)
                if (DGifGetExtensionNext(m_gif, &block) != GIF_OK) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) return false;
        if (DGifGetImageDesc(m_gif) != GIF_OK) return false;
        const GifImageDesc& image = m_gif->Image;
        // The rectangle is checked before its raster is allocated.
        if (!XoImageSizeIsWithinBudget(uint32_t(std::max(image.Width, 0)),
                                       uint32_t(std::max(image.Height, 0))))
            return false;
        if (!ReadRaster(image, raster)) return false;
        // Offsets are narrowed to signed 16 bits, so 65535 becomes -1 and the image is not drawn.
        Rect rect{int16_t(image.Left), int16_t(image.Top), uint16_t(image.Width), uint16_t(image.Height)};
        // An image's own colour map comes before the global one; both may be missing.
        const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : m_gif->SColorMap;
        if (!composer.add(rect, raster.data(), map, control)) return false;
        // Control values apply to one image only, the next after the extension.
        control = none;
        // giflib keeps a record of every image read; only the current one is needed.
        if (m_gif->ImageCount > 1) {
            SavedImage& kept = m_gif->SavedImages[0];
            // Slot 0 is about to be overwritten, so its colour map is freed first. The newest
            // record then moves there together with its map, and the count of 1 keeps the map from
            // being reached through two records.
            if (kept.ImageDesc.ColorMap != nullptr) GifFreeMapObject(kept.ImageDesc.ColorMap);
            kept = m_gif->SavedImages[m_gif->ImageCount - 1];
            m_gif->ImageCount = 1;
        }
    }
    return composer.finish(r_frames, r_count);
}

} // namespace

XoImageLoader* XoGIFLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) GIFLoader(stream, options);
}

bool XoImageWriteGIF(const XoImageBitmap* bitmap, bool dither, const XoImageCodecOptions* options,
                     XoStreamRef stream, uint32_t& r_written) {
    XoPaletteEntry* web_safe = nullptr;
    const XoPaletteEntry* fallback = options != nullptr ? options->fallback_palette : nullptr;
    uint32_t count = options != nullptr ? options->fallback_count : 0;
    // Without a usable palette from the options a web-safe one is made, which this function owns
    // and frees on each path below. The call also sets the count.
    if (fallback == nullptr || count == 0) {
        if (!XoPaletteCreateWebSafe(count, web_safe)) return false;
        fallback = web_safe;
    }
    // GIF holds no partial alpha: such pixels are flattened first, so that a picture of few
    // colours keeps them exactly instead of falling onto the fixed palette.
    XoImageBitmap* flat = nullptr;
    // Only alpha values from 1 to 254 count as partial; the scan stops at the first one.
    bool partial = false;
    for (uint32_t y = 0; y < bitmap->height && !partial; ++y) {
        const uint32_t* row = XoImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width && !partial; ++x)
            partial = (row[x] >> 24) != 0 && (row[x] >> 24) != 255;
    }
    if (partial) {
        // The caller's bitmap is const, so a copy is flattened.
        if (!XoImageBitmapCopy(bitmap, flat)) {
            XoMemoryDelete(web_safe);
            return false;
        }
        XoImageBitmapFlattenAlpha(flat, true);
    }
    XoIndexedImageBitmap* indexed;
    bool ok = XoImageBitmapToIndexed(flat != nullptr ? flat : bitmap, dither, fallback, count, indexed);
    // Both helpers have served their purpose once the indexed bitmap exists, and are freed before
    // the result is tested.
    XoImageBitmapDestroy(flat);
    XoMemoryDelete(web_safe);
    if (!ok) return false;
    ok = XoImageWriteGIFIndexed(indexed, stream, r_written);
    XoIndexedImageBitmapDestroy(indexed);
    return ok;
}

bool XoImageWriteGIFIndexed(const XoIndexedImageBitmap* bitmap, XoStreamRef stream, uint32_t& r_written) {
    // The file format stores sizes in 16 bits.
    if (bitmap->width == 0 || bitmap->height == 0 || bitmap->width > 65535 || bitmap->height > 65535)
        return false;
    // A colour map needs a power of two of entries: 5 colours give 3 bits, so 8 entries, and those
    // past the palette are filled with black below. An empty palette counts as one colour.
    int bits = GifBitSize(int(std::max(bitmap->palette_count, 1u)));
    WriteState state{stream, 0};
    int error = 0;
    GifFileType* gif = EGifOpen(&state, WriteCallback, &error);
    if (gif == nullptr) return XoErrorThrowOutOfMemory();
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        for (int i = 0; i < map->ColorCount; ++i) {
            const XoPaletteEntry* e = uint32_t(i) < bitmap->palette_count ? &bitmap->palette[i] : nullptr;
            map->Colors[i] = e != nullptr ? GifColorType{GifByteType(e->red >> 8), GifByteType(e->green >> 8),
                                                         GifByteType(e->blue >> 8)}
                                          : GifColorType{0, 0, 0};
        }
        if (XoIndexedImageBitmapHasTransparency(bitmap))
            map->Colors[bitmap->transparent_index] = {255, 255, 255};
        // The map becomes the global one here; the image descriptor below passes no map of its own
        // and so uses it.
        ok = EGifPutScreenDesc(gif, int(bitmap->width), int(bitmap->height), bits, 0, map) == GIF_OK;
    }
    if (ok && XoIndexedImageBitmapHasTransparency(bitmap)) {
        // The control extension has to come before the image descriptor, because it applies to the
        // image that follows.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, int(bitmap->transparent_index)};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, int(bitmap->width), int(bitmap->height), false, nullptr) == GIF_OK;
    for (uint32_t y = 0; ok && y < bitmap->height; ++y)
        ok = EGifPutLine(gif, bitmap->indices + size_t{y} * bitmap->stride, int(bitmap->width)) == GIF_OK;
    // The close stands first in the condition, so it also runs after a failure and releases the
    // handle. It writes the end of the file as well, so the byte count is complete only after it.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    // The screen descriptor took its own copy of the map, so this one is still ours to free.
    if (map != nullptr) GifFreeMapObject(map);
    if (!ok) return false;
    r_written = state.written;
    return true;
}
