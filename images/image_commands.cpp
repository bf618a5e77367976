// The import and export commands of images: "import paint from file" makes a new image from a
// picture file (with an optional Netpbm mask file), "export image" writes an image's current
// frame in an export format, through a palette when asked, to a container or to files.
#include "controls/eps.h"
#include "exec/library_interface_exec.h"
#include "exec/library_types.h"
#include "foundation/io/system_files.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/image_budget.h"
#include "images/image.h"
#include "images/image_import.h"
#include "images/palette_parse.h"
#include "objects/message_path.h"
#include "objects/template_objects.h"
#include "rendering/snapshot.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_layers.h"
#include "stacks/stack.h"

#include <new>

namespace {

// Goes through a handle filled by the object itself, so it works for a control, a card or any
// other object alike. A null object gives null, which callers turn into the "no stack" error.
XoStack* StackOf(XoObject* object) {
    if (object == nullptr) return nullptr;
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

// The whole file as data; false when it does not read.
bool ReadFile(XoStringRef path, XoDataRef& r_data) {
    if (XoSFileGetContents(path, r_data)) return true;
    // The failure is cleared because the callers raise their own error naming the file. A pending
    // out-of-memory error is left standing.
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    return false;
}

// A memory stream over data the caller keeps.
bool StreamOver(XoDataRef data, XoStreamRef& r_stream) {
    // The stream reads straight from the data's bytes, so the data has to outlive it. Callers
    // release the stream first.
    return XoMemoryInputStreamCreate(XoDataGetBytePtr(data), XoDataGetLength(data), r_stream);
}

// The image "export" uses without one: the last image of the default stack's current card.
XoImage* FindExportImage() {
    // Without a default stack, a current card or any layer on it the result is null, which the
    // export reports as a missing source.
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    XoObjectReference* first = card != nullptr ? card->getLayers() : nullptr;
    XoImage* found = nullptr;
    if (first == nullptr) return nullptr;
    XoObjectReference* entry = first;
    // The layer list is a ring, so the walk ends on coming back to the first entry. The test sits
    // at the bottom because at the start entry and first are equal.
    do {
        // Later images overwrite earlier ones: layers image A, button, image B give B. Only the
        // card's own entries are looked at, not the contents of a group.
        if (XoImage* image = XoImage::From(entry->resolve()); image != nullptr) found = image;
        entry = entry->nextEntry();
    } while (entry != nullptr && entry != first);
    return found;
}

} // namespace

// Checks permission, stack, parent and template before reading any file, then decodes into a
// private copy of the template image. That copy is attached only after the import succeeded, so a
// failed import leaves the card as it was.
void XoInterfaceExecImportImage(XoExecContext& context, XoStringRef file, XoStringRef mask,
                                XoObject* container) {
    if (!context.ensureDiskAllowed()) return;
    XoStack* stack = StackOf(container != nullptr ? container : Xodefaultstack.get());
    if (stack == nullptr) return context.raiseError(kXoExecErrorNoStack, nullptr);
    if (stack->getCantModify()) return context.raiseError(kXoExecErrorImportCantModify, nullptr);
    XoObject* parent = container;
    // A container that is itself a stack, or none at all, means the stack's current card. Any
    // other container becomes the parent directly.
    if (parent == nullptr || XoStack::From(parent) != nullptr) parent = stack->getCurrentCard();
    if (parent == nullptr) return context.raiseError(kXoExecErrorNoCard, nullptr);
    XoImage* templ = XoImage::From(XoTemplateObjectGet(kXoTemplateImage));
    if (templ == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }

    XoDataRef picture = nullptr, mask_data = nullptr;
    if (!ReadFile(file, picture)) return context.raiseError(kXoExecErrorImportOpen, file);
    // A null or empty mask name means no mask: mask_data stays null, and so does the mask stream
    // handed to the importer.
    if (mask != nullptr && !XoStringIsEmpty(mask) && !ReadFile(mask, mask_data)) {
        XoValueRelease(picture);
        return context.raiseError(kXoExecErrorImportOpen, mask);
    }
    XoStreamRef picture_stream = nullptr, mask_stream = nullptr;
    bool streams =
        StreamOver(picture, picture_stream) && (mask_data == nullptr || StreamOver(mask_data, mask_stream));
    // The shared template has the destination as its parent only while it is copied. The parent is
    // cleared again even when no copy was made, so the template does not keep pointing into a
    // card.
    templ->setParent(parent);
    XoImage* copy = streams ? new (std::nothrow) XoImage(*templ) : nullptr;
    templ->setParent(nullptr);
    // Starts as a failure, so that a stream or an image that could not be created takes the same
    // cleanup and error path as a failed import. Only 0 is success.
    uint32_t status = 2;
    if (copy != nullptr) {
        copy->setParent(parent);
        copy->setFlag(true, kXoImageFlagAlwaysBuffer);
        status = XoImageImportFromStream(copy, file, picture_stream, mask_stream);
    }
    // Streams go before the data whose bytes they read. This runs on success and failure alike,
    // ahead of the status test.
    if (picture_stream != nullptr) XoValueRelease(picture_stream);
    if (mask_stream != nullptr) XoValueRelease(mask_stream);
    XoValueRelease(picture);
    if (mask_data != nullptr) XoValueRelease(mask_data);
    if (status != 0) {
        // The copy is not attached to anything yet, so it can be deleted directly. It may be null
        // here, which delete accepts.
        delete copy;
        // Running out of memory keeps its own pending error and only sets the status. Other errors
        // are replaced by one that names the picture file.
        if (XoErrorIsPendingOutOfMemory()) {
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
        return context.raiseError(kXoExecErrorImportFailed, file);
    }
    // The handle is taken before attaching, so that afterwards it can tell whether the image still
    // exists. "it" is set only in that case.
    XoObjectHandle made(copy);
    copy->attachNew(kXoControlPlaceScript, false);
    if (made.isValid()) XoInterfaceSetItToLongId(context, copy);
}

// Takes the same steps as the image import, but always places the new object on the default
// stack's current card and builds it fresh instead of copying a template.
void XoInterfaceExecImportEps(XoExecContext& context, XoStringRef file) {
    if (!context.ensureDiskAllowed()) return;
    XoStack* stack = StackOf(Xodefaultstack.get());
    if (stack == nullptr) return context.raiseError(kXoExecErrorNoStack, nullptr);
    if (stack->getCantModify()) return context.raiseError(kXoExecErrorImportCantModify, nullptr);
    XoObject* card = stack->getCurrentCard();
    if (card == nullptr) return context.raiseError(kXoExecErrorNoCard, nullptr);
    XoDataRef bytes = nullptr;
    if (!ReadFile(file, bytes)) return context.raiseError(kXoExecErrorImportOpen, file);
    // Built with an explicit length, so zero bytes inside the file do not cut the text short. As
    // the string owns its copy, the data can be released before the import runs.
    std::string text(reinterpret_cast<const char*>(XoDataGetBytePtr(bytes)), XoDataGetLength(bytes));
    XoValueRelease(bytes);
    XoEPS* eps = new (std::nothrow) XoEPS();
    if (eps == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    eps->setParent(card);
    eps->importFromBytes(file, text);
    XoObjectHandle made(eps);
    eps->attachNew(kXoControlPlaceScript, false);
    if (made.isValid()) XoInterfaceSetItToLongId(context, eps);
}

namespace {

// The palette settings of the request; false with the error raised when its colours are unusable.
bool PaletteOf(XoExecContext& context, const XoInterfaceExportRequest& request,
               XoImagePaletteSettings& r_settings, XoPaletteEntry*& r_colours) {
    // Both outputs get defined values before any test, so the caller sees no colours for the kinds
    // that carry none.
    r_colours = nullptr;
    r_settings = XoImagePaletteSettings{};
    r_settings.kind = request.paletteKind;
    // Kind 2 needs only a number of colours, while kind 3 brings its own list and takes the count
    // from parsing it.
    if (request.paletteKind == 2) r_settings.count = request.colourCount;
    if (request.paletteKind == 3) {
        uint32_t count = 0;
        // A missing list, one that does not parse and one with no entries all count as unusable
        // colours. Out of memory is told apart below.
        if (request.colours == nullptr || !XoPaletteParse(request.colours, count, r_colours) || count == 0) {
            if (XoErrorIsPendingOutOfMemory()) {
                context.status = kXoExecStatusError;
                return false;
            }
            context.raiseError(kXoExecErrorExportColours, nullptr);
            return false;
        }
        // The settings only point at the parsed array. The caller owns it through r_colours and
        // must keep it until the encoding is done.
        r_settings.colours = r_colours;
        r_settings.count = count;
    }
    return true;
}

// The bytes of the export into memory; false when the encoding fails.
bool Encode(const XoImageBitmap* bitmap, uint32_t format, const XoImagePaletteSettings& palette, bool dither,
            const XoImageMetadata& metadata, bool with_mask, XoDataRef& r_data, XoDataRef& r_mask) {
    XoStreamRef out = nullptr, mask_out = nullptr;
    if (!XoMemoryOutputStreamCreate(out)) return false;
    if (with_mask && !XoMemoryOutputStreamCreate(mask_out)) {
        XoValueRelease(out);
        return false;
    }
    // mask_out is null when no mask was asked for, and the exporter then gets no second stream.
    bool ok = XoImageExport(bitmap, format, &palette, dither, &metadata, out, mask_out);
    // Finishes a stream and copies its buffer into a data value. The buffer is given back whether
    // or not the copy worked.
    auto take = [&](XoStreamRef stream, XoDataRef& r_bytes) {
        void* bytes = nullptr;
        uint32_t length = 0;
        bool taken = XoMemoryOutputStreamFinish(stream, bytes, length) &&
                     XoDataCreateWithBytes(static_cast<const uint8_t*>(bytes), length, r_bytes);
        XoMemoryDeallocate(bytes);
        return taken;
    };
    // Stops at the first failure, so r_data may already be filled when the mask fails and false is
    // returned. The caller therefore releases both outputs after a failure.
    ok = ok && take(out, r_data) && (mask_out == nullptr || take(mask_out, r_mask));
    XoValueRelease(out);
    if (mask_out != nullptr) XoValueRelease(mask_out);
    return ok;
}

} // namespace

// Settles source, destination, format and palette first, then encodes wholly in memory, and only
// then hands over the data or writes files. r_data stays null on an error and when exporting to a
// file.
void XoInterfaceExecExportImage(XoExecContext& context, XoObject* object,
                                const XoInterfaceExportRequest& request, XoDataRef& r_data) {
    r_data = nullptr;
    XoObject* target = object != nullptr ? object : FindExportImage();
    if (target == nullptr) return context.raiseError(kXoExecErrorExportSource, nullptr);
    // An object that is not an image gets a different error from having found no object at all.
    XoImage* image = XoImage::From(target);
    if (image == nullptr) return context.raiseError(kXoExecErrorExportNoSource, nullptr);
    // An empty file name counts as none, so the result goes to r_data and disk permission is not
    // needed.
    bool to_file = request.file != nullptr && !XoStringIsEmpty(request.file);
    if (to_file && !context.ensureDiskAllowed()) return;

    uint32_t format = request.format;
    // Decided from the requested format, before a bare "raw" is resolved below, because that
    // choice depends on the palette kind settled here.
    bool palette_allowed =
        format == kXoImageExportGIF || format == kXoImageExportPNG || XoImageFormatIsRaw(format);
    XoImagePaletteSettings palette;
    XoPaletteEntry* colours = nullptr;
    // For other formats the palette request is not even parsed, so bad colours in it raise no
    // error there.
    if (palette_allowed && !PaletteOf(context, request, palette, colours)) return;
    if (!palette_allowed) palette = XoImagePaletteSettings{};
    // A bare "raw" is the pixel words alpha, red, green, blue; through a palette, the indices.
    if (format == kXoImageExportRaw)
        format = palette.kind != 0 ? kXoImageExportRawIndices : kXoImageExportARGB;
    XoImageMetadata metadata;
    XoImageMetadataFromArray(request.metadata, metadata);

    // The export has the size of the image's rectangle, not the picture's natural size: a 400 by
    // 300 picture shown at 200 by 150 exports 200 by 150.
    const XoRectangle& rect = image->getRect();
    XoDataRef data = nullptr, mask = nullptr;
    bool ok;
    if (rect.width == 0 || rect.height == 0) {
        // Nothing to encode: empty data.
        ok = XoDataCreateWithBytes(nullptr, 0, data);
        // An image of, say, 100 by 0 gives a container empty data, but to a file it is an error
        // and nothing is written.
        if (ok && to_file) ok = false;
    } else if (!XoImageSizeIsWithinBudget(rect.width, rect.height)) {
        // A picture past the image library's pixel budget cannot be locked at its size.
        ok = false;
    } else {
        // A picture that does not decode cannot be locked: only an image without one exports
        // a cleared bitmap of its size.
        XoImageBitmap* bitmap = nullptr;
        if (image->getRep() != nullptr) {
            ok = image->copyBitmap(bitmap);
        } else {
            ok = XoImageBitmapCreate(rect.width, rect.height, bitmap);
            if (ok) XoImageBitmapFill(bitmap, 0);
        }
        // Encoding is skipped when there is no bitmap. A mask is produced only for a file export
        // that names one.
        ok = ok && Encode(bitmap, format, palette, !image->hasFlag(kXoImageFlagDontDither), metadata,
                          to_file && request.mask != nullptr, data, mask);
        XoImageBitmapDestroy(bitmap);
    }
    // Freed only now because the palette settings pointed into this array during the encoding.
    XoMemoryDelete(colours);
    if (!ok) {
        // Either value may be set even though the export failed, for example when the picture was
        // encoded but the mask was not.
        XoValueRelease(data);
        XoValueRelease(mask);
        if (XoErrorIsPendingOutOfMemory()) {
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
        return context.raiseError(kXoExecErrorExportPut, nullptr);
    }
    if (!to_file) {
        // The reference passes to the caller, so data is not released on this path.
        r_data = data;
        XoValueRelease(mask);
        return;
    }
    // The files are written whole once the encoding succeeded: a failure leaves no file behind.
    bool written =
        (mask == nullptr || XoSFileSetContents(request.mask, mask)) && XoSFileSetContents(request.file, data);
    XoValueRelease(data);
    XoValueRelease(mask);
    // The mask is written first, and if that fails the picture file is not attempted.
    if (!written) {
        if (XoErrorIsPendingOutOfMemory()) {
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
        context.raiseError(kXoExecErrorExportOpen, request.file);
    }
}

namespace {

// The default stack when it can take a new image; false with the error raised.
XoStack* SnapshotStack(XoExecContext& context) {
    // Tested before a snapshot is taken, so nothing is captured when the stack could not receive
    // it. The null result means the error is already raised.
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr) {
        context.raiseError(kXoExecErrorNoStack, nullptr);
        return nullptr;
    }
    if (stack->getCantModify()) {
        context.raiseError(kXoExecErrorImportCantModify, nullptr);
        return nullptr;
    }
    return stack;
}

// A new image from the template on the stack's current card holding the snapshot's straight
// pixels at its size; "it" gets its long id.
void MakeSnapshotImage(XoExecContext& context, XoStack* stack, XoImageBitmap* bitmap) {
    // The bitmap stays the caller's on every path, and the caller destroys it after this returns.
    XoCard* card = stack->getCurrentCard();
    XoImage* templ = XoImage::From(XoTemplateObjectGet(kXoTemplateImage));
    if (card == nullptr) return context.raiseError(kXoExecErrorNoCard, nullptr);
    if (templ == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // Comes before setBitmap, because the compression chosen there depends on whether pixels are
    // partially transparent.
    XoImageBitmapCheckTransparency(bitmap);
    templ->setParent(card);
    XoImage* copy = new (std::nothrow) XoImage(*templ);
    templ->setParent(nullptr);
    // The comma expression sets the parent before the bitmap is stored, and only when the copy
    // exists. Passing true lets the rectangle take the snapshot's size, unless lockLocation is
    // set.
    if (copy == nullptr || (copy->setParent(card), !copy->setBitmap(bitmap, true))) {
        delete copy;
        context.status = kXoExecStatusError;
        return;
    }
    XoObjectHandle made(copy);
    copy->attachNew(kXoControlPlaceScript, false);
    if (made.isValid()) XoInterfaceSetItToLongId(context, copy);
}

// The screen or one of its windows through the display; a display without a screen gives none.
void ImportDisplaySnapshot(XoExecContext& context, const XoRectangle* area, const XoPoint* size,
                           uint32_t window_id) {
    XoStack* stack = SnapshotStack(context);
    if (stack == nullptr) return;
    // Without an area the display receives this empty rectangle at -32768, -32768, which stands
    // for "none given".
    XoRectangle rect = area != nullptr ? *area : XoRectangle{-32768, -32768, 0, 0};
    XoImageBitmap* bitmap = nullptr;
    // Having no display at all is handled like a snapshot that failed.
    if (Xoscreen == nullptr || !Xoscreen->snapshot(rect, window_id, size, bitmap)) {
        if (XoErrorIsPendingOutOfMemory()) {
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
        return context.raiseError(kXoExecErrorImportSnapshot, nullptr);
    }
    MakeSnapshotImage(context, stack, bitmap);
    XoImageBitmapDestroy(bitmap);
}

} // namespace

void XoInterfaceExecImportSnapshotOfScreen(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size) {
    // Permission is asked before the display is touched. A refusal returns with no image made.
    if (!context.ensurePrivacyAllowed()) return;
    // Window id 0 selects the screen rather than a window.
    ImportDisplaySnapshot(context, area, size, 0);
}

void XoInterfaceExecImportSnapshotOfWindow(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size, XoStringRef window, XoStringRef) {
    if (!context.ensurePrivacyAllowed()) return;
    int32_t id = 0;
    // The window is given by its number as text: "1234" is accepted, while a name such as "Home"
    // raises the import error.
    if (window == nullptr || !XoStringToInteger(window, id))
        return context.raiseError(kXoExecErrorImport, window);
    ImportDisplaySnapshot(context, area, size, uint32_t(id));
}

// Renders the object itself rather than reading the display, so it works without Xoscreen. It then
// shares the image-making step with the screen and window snapshots.
void XoInterfaceExecImportSnapshotOfObject(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size, XoObject* object, bool effects) {
    XoStack* stack = SnapshotStack(context);
    if (stack == nullptr) return;
    XoImageBitmap* bitmap = nullptr;
    if (object == nullptr || !XoObjectSnapshot(object, area, size, 1.0, effects, bitmap)) {
        if (XoErrorIsPendingOutOfMemory()) {
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
        return context.raiseError(kXoExecErrorImportSnapshotObject, nullptr);
    }
    // The rendered pixels have their colours multiplied by alpha, while the new image is made from
    // straight ones. A half-transparent red stored as alpha 128, red 128 becomes alpha 128, red
    // 255.
    XoImageBitmapUnpremultiply(bitmap);
    MakeSnapshotImage(context, stack, bitmap);
    XoImageBitmapDestroy(bitmap);
}
