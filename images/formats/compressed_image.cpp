// The stored picture record.
#include "images/formats/compressed_image.h"

#include "foundation/values/memory.h"

#include <cstring>

namespace {

// Creates, deep-copies and destroys the stored picture record with its buffers. The copy starts as
// a zeroed record and is filled one buffer at a time, each step running only if the earlier ones
// succeeded; a failure hands the partial record to the destroy function, which therefore depends
// on unset pointers being null. A buffer that is null in the source stays null in the copy.
bool CopyBytes(const void* source, size_t size, void*& r_copy) {
    r_copy = nullptr;
    if (source == nullptr) return true;
    return XoMemoryAllocateCopy(source, size == 0 ? 1 : size, r_copy);
}

} // namespace

bool XoCompressedImageCreate(uint32_t code, XoCompressedImage*& r_image) {
    void* block;
    // The block comes zeroed, so each field but the code starts as 0 or null.
    if (!XoMemoryNew(sizeof(XoCompressedImage), block)) return false;
    r_image = static_cast<XoCompressedImage*>(block);
    r_image->code = code;
    return true;
}

bool XoCompressedImageCopy(const XoCompressedImage* image, XoCompressedImage*& r_copy) {
    XoCompressedImage* copy;
    if (!XoCompressedImageCreate(image->code, copy)) return false;
    copy->length = image->length;
    copy->width = image->width;
    copy->height = image->height;
    // Has to be set before the planes are copied, since destroying a partial copy uses it to walk
    // them.
    copy->color_count = image->color_count;
    copy->mask_length = image->mask_length;
    void *data, *palette, *mask;
    bool ok = CopyBytes(image->data, image->length, data);
    copy->data = static_cast<uint8_t*>(data);
    ok = ok && CopyBytes(image->palette, size_t{image->color_count} * sizeof(XoPaletteEntry), palette);
    // After a failure the local pointer was never assigned, so null is stored instead of its
    // value.
    copy->palette = ok ? static_cast<XoPaletteEntry*>(palette) : nullptr;
    ok = ok && CopyBytes(image->mask, image->mask_length, mask);
    copy->mask = ok ? static_cast<uint8_t*>(mask) : nullptr;
    if (ok && image->planes != nullptr) {
        // Zeroed, so a partial copy destroys cleanly.
        void* planes;
        // The extra byte keeps the request above zero when there are no colours.
        ok = XoMemoryNew(size_t{image->color_count} * sizeof(uint8_t*) + 1, planes);
        copy->planes = ok ? static_cast<uint8_t**>(planes) : nullptr;
        for (uint32_t k = 0; ok && k < image->color_count; ++k) {
            void* plane;
            ok = CopyBytes(image->planes[k], image->plane_lengths != nullptr ? image->plane_lengths[k] : 0,
                           plane);
            if (ok) copy->planes[k] = static_cast<uint8_t*>(plane);
        }
    }
    if (ok && image->plane_lengths != nullptr) {
        void* lengths;
        ok = CopyBytes(image->plane_lengths, size_t{image->color_count} * sizeof(uint32_t), lengths);
        if (ok) copy->plane_lengths = static_cast<uint32_t*>(lengths);
    }
    if (!ok) {
        XoCompressedImageDestroy(copy);
        return false;
    }
    r_copy = copy;
    return true;
}

void XoCompressedImageDestroy(XoCompressedImage* image) {
    if (image == nullptr) return;
    XoMemoryDeallocate(image->data);
    XoMemoryDeallocate(image->palette);
    XoMemoryDeallocate(image->mask);
    // The planes go before the array that holds their pointers. The array comes from XoMemoryNew
    // and the planes from XoMemoryAllocateCopy, hence the two ways of freeing.
    if (image->planes != nullptr) {
        for (uint32_t k = 0; k < image->color_count; ++k)
            XoMemoryDeallocate(image->planes[k]);
        XoMemoryDelete(image->planes);
    }
    XoMemoryDeallocate(image->plane_lengths);
    XoMemoryDelete(image);
}
