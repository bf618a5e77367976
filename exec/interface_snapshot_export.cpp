// "export snapshot": an object, a window or the screen drawn into a bitmap and written in an
// image format to a container or a file (with an optional mask file). Also the encoding of a
// bitmap into data or files that image exports share.
#include "exec/library_interface_exec.h"
#include "foundation/io/stream.h"
#include "foundation/text/number_format.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "images/formats/image_bitmap.h"
#include "images/formats/image_budget.h"
#include "images/image_import.h"
#include "images/palette_parse.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "rendering/snapshot.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>

namespace {

// The palette of the request: none, standard, optimized with its colour count, or the custom
// colours of its text (error 705 when they do not read).
struct RequestPalette {
    XoImagePaletteSettings settings;
    XoPaletteEntry* owned = nullptr;
    ~RequestPalette() { XoMemoryDeallocate(owned); }
};

bool ReadPalette(XoExecContext& context, const XoInterfaceExportRequest& request, RequestPalette& r_palette) {
    switch (request.paletteKind) {
    case 1:
        r_palette.settings.kind = 1;
        return true;
    case 2:
        r_palette.settings.kind = 2;
        r_palette.settings.count = request.colourCount;
        return true;
    case 3: {
        uint32_t count = 0;
        if (request.colours == nullptr || !XoPaletteParse(request.colours, count, r_palette.owned) ||
            count == 0) {
            context.raiseError(kXoExecErrorExportColours, nullptr);
            return false;
        }
        r_palette.settings = {3, r_palette.owned, count};
        return true;
    }
    default:
        return true;
    }
}

// The bytes written into a memory stream, as a new buffer of the memory primitives.
struct Encoded {
    void* bytes = nullptr;
    uint32_t size = 0;
    ~Encoded() { XoMemoryDeallocate(bytes); }
};

bool Encode(const XoImageBitmap* bitmap, const XoInterfaceExportRequest& request,
            const RequestPalette& palette, bool dither, Encoded& r_image, Encoded* r_mask) {
    XoImageMetadata metadata{};
    if (request.metadata != nullptr) XoImageMetadataFromArray(request.metadata, metadata);
    XoStreamRef stream = nullptr, mask = nullptr;
    if (!XoMemoryOutputStreamCreate(stream)) return false;
    if (r_mask != nullptr && !XoMemoryOutputStreamCreate(mask)) {
        XoValueRelease(stream);
        return false;
    }
    const XoImagePaletteSettings* settings = palette.settings.kind != 0 ? &palette.settings : nullptr;
    bool ok = XoImageExport(bitmap, request.format, settings, dither, &metadata, stream, mask) &&
              XoMemoryOutputStreamFinish(stream, r_image.bytes, r_image.size) &&
              (mask == nullptr || XoMemoryOutputStreamFinish(mask, r_mask->bytes, r_mask->size));
    XoValueRelease(stream);
    XoValueRelease(mask);
    return ok;
}

bool WriteFile(XoIOHandle* handle, const Encoded& encoded) {
    return encoded.size == 0 || XoIOHandleWrite(encoded.bytes, encoded.size, 1, handle) == kXoIOStatusOk;
}

} // namespace

void XoInterfaceExportBitmapToData(XoExecContext& context, const XoImageBitmap* bitmap,
                                   const XoInterfaceExportRequest& request, bool dither, XoDataRef& r_data) {
    RequestPalette palette;
    if (!ReadPalette(context, request, palette)) return;
    Encoded image;
    XoDataRef data = nullptr;
    if (!Encode(bitmap, request, palette, dither, image, nullptr) ||
        !XoDataCreateWithBytes(static_cast<const uint8_t*>(image.bytes), image.size, data)) {
        context.raiseError(kXoExecErrorExportPut, nullptr);
        return;
    }
    r_data = data;
}

void XoInterfaceExportBitmapToFile(XoExecContext& context, const XoImageBitmap* bitmap,
                                   const XoInterfaceExportRequest& request, bool dither) {
    if (!context.ensureDiskAllowed()) return;
    RequestPalette palette;
    if (!ReadPalette(context, request, palette)) return;
    // Both files open before anything is written; the mask first.
    XoIOHandle* mask = nullptr;
    if (request.mask != nullptr) {
        mask = XoSystemOpenFile(request.mask, kXoFileOpenWrite, false, false, 0);
        if (mask == nullptr) {
            context.raiseError(kXoExecErrorExportOpen, request.mask);
            return;
        }
    }
    XoIOHandle* file = XoSystemOpenFile(request.file, kXoFileOpenWrite, false, false, 0);
    if (file == nullptr) {
        if (mask != nullptr) mask->close();
        context.raiseError(kXoExecErrorExportOpen, request.file);
        return;
    }
    Encoded image, mask_image;
    bool ok = Encode(bitmap, request, palette, dither, image, mask != nullptr ? &mask_image : nullptr) &&
              WriteFile(file, image) && (mask == nullptr || WriteFile(mask, mask_image));
    file->close();
    if (mask != nullptr) mask->close();
    if (!ok) {
        // A failed encoding leaves no target file behind.
        XoSystemDeleteFile(request.file);
        context.raiseError(kXoExecErrorExportPut, nullptr);
    }
}

void XoInterfaceExecExportSnapshot(XoExecContext& context, const XoRectangle* area, const XoPoint* size,
                                   XoStringRef window, XoStringRef, XoObject* object, bool effects,
                                   const XoInterfaceExportRequest& request, XoDataRef& r_data) {
    XoImageBitmap* bitmap = nullptr;
    if (object != nullptr) {
        if (!XoObjectSnapshot(object, area, size, 1.0, effects, bitmap)) {
            context.raiseError(kXoExecErrorExportSnapshotObject, nullptr);
            return;
        }
        XoImageBitmapUnpremultiply(bitmap);
    } else {
        int32_t id = 0;
        if (window != nullptr && !XoStringToInt32Strict(window, id)) {
            context.raiseError(kXoExecErrorExportSource, window);
            return;
        }
        // The screen and its windows: a display without a screen has no picture of either, and
        // no picture is scaled past the image library's pixel budget.
        XoRectangle rect = area != nullptr ? *area : XoRectangle{-32768, -32768, 0, 0};
        bool within = size == nullptr || XoImageSizeIsWithinBudget(uint32_t(std::max<int32_t>(size->x, 0)),
                                                                   uint32_t(std::max<int32_t>(size->y, 0)));
        if (Xoscreen == nullptr || !within || !Xoscreen->snapshot(rect, uint32_t(id), size, bitmap)) {
            context.raiseError(kXoExecErrorExportSource, nullptr);
            return;
        }
    }
    XoImageBitmapCheckTransparency(bitmap);
    if (request.file != nullptr)
        XoInterfaceExportBitmapToFile(context, bitmap, request, true);
    else
        XoInterfaceExportBitmapToData(context, bitmap, request, true, r_data);
    XoImageBitmapDestroy(bitmap);
}
