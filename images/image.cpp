// The image control's life, its picture and the way its rectangle follows the picture.
#include "images/image.h"

#include "images/mutable_image_rep.h"

#include "exec/interface_settings.h"
#include "foundation/io/stream.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "images/formats/gif_codec.h"
#include "images/formats/jpeg_codec.h"
#include "images/formats/png_codec.h"
#include "images/formats/resample.h"
#include "images/formats/rle.h"
#include "images/image_import.h"
#include "images/image_window_shape.h"
#include "rendering/redraw.h"
#include "runtime/display.h"

#include <cmath>
#include <cstring>
#include <new>

// Keeps an image control's picture, rectangle and animation in step. The methods here that set a
// picture end in setRep, which swaps the reference, drops the resampled copy and notifies the
// windows shaped by the image. The rectangle follows the picture through followSize, which callers
// skip when the location is locked. Animation runs on the "internal" timer message: scheduleFrame
// asks for it, handleTimer receives it, advances a frame and asks again until the repeats run out.
// Several methods clear a pending error unless it is out of memory, so an unreadable picture stays
// quiet.
XoImage::XoImage() {
    m_flags &= ~(kXoObjectFlagShowBorder | kXoObjectFlagTraversalOn);
    XoImageProvideWindowShapes();
}

// Shares the picture and file name by taking references. The repeats left start again from the
// full count, and the resampled picture is not taken over.
XoImage::XoImage(const XoImage& source)
    : XoControl(source), m_rep(XoImageRepRetain(source.m_rep)), m_center_rect(source.m_center_rect),
      m_hot_x(source.m_hot_x), m_hot_y(source.m_hot_y), m_angle(source.m_angle),
      m_repeat_count(source.m_repeat_count), m_repeats_left(source.m_repeat_count),
      m_resize_quality(source.m_resize_quality),
      m_file_name(source.m_file_name != nullptr ? XoValueRetainAs(source.m_file_name) : nullptr) {
    XoImageProvideWindowShapes();
}

XoImage::~XoImage() {
    XoImageRepRelease(m_rep);
    XoImageRepRelease(m_resampled_rep);
    XoValueRelease(m_file_name);
    freeSetAside();
}

XoImage* XoImage::From(XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeImage ? static_cast<XoImage*>(object)
                                                                            : nullptr;
}

uint32_t XoImage::getTypeCode() const {
    return kXoObjectTypeImage;
}

const char* XoImage::getTypeName() const {
    return "image";
}

bool XoImage::recomputeFont(XoFont*, bool) {
    return false;
}

XoControl* XoImage::clone(bool attach, uint32_t placement, bool invisible) {
    // Flattened first, because the copy takes the picture as it stands now.
    flattenEdits();
    return attachClone(new (std::nothrow) XoImage(*this), attach, placement, invisible);
}

void XoImage::notifyUsers(bool) {
    // Buttons that show an image as their icon and pictures in field text register as users;
    // none of them exists in this build. The windows shaped by the image take the new picture.
    XoImageWindowShapeChanged(this);
}

bool XoImage::del(bool check_cant_delete) {
    if (!XoControl::del(check_cant_delete)) return false;
    // A window shaped by the image loses its shape.
    XoImageWindowShapeChanged(this);
    return true;
}

void XoImage::setRep(XoImageRep* rep) {
    if (rep == m_rep) return;
    // Takes a reference of its own, so callers that created the picture release theirs afterwards.
    XoImageRepRetain(rep);
    XoImageRepRelease(m_rep);
    m_rep = rep;
    XoImageRepRelease(m_resampled_rep);
    m_resampled_rep = nullptr;
    // Setting the same frame again clamps it to the new picture: frame 7 becomes 2 when there are
    // three frames, or 0 without a picture.
    if (m_current_frame != 0) setCurrentFrame(m_current_frame);
    notifyUsers(false);
}

void XoImage::dropPicture() {
    setRep(nullptr);
    m_flags &= ~uint32_t(kXoImageFlagPictureBits);
}

bool XoImage::setCompressedImage(const XoCompressedImage* image) {
    // Failures return before anything is changed, so the old picture stays.
    XoImageRep* rep = nullptr;
    switch (image->code) {
    case kXoCompressedImageGIF:
    case kXoCompressedImageJPEG:
    case kXoCompressedImagePNG:
        if (!XoImageRepCreateResident(image->data, image->length, rep)) return false;
        break;
    case kXoCompressedImageDrawing:
        if (!XoImageRepCreateVector(image->data, image->length, rep)) return false;
        break;
    case kXoCompressedImageRLE:
        if (!XoImageRepCreateCompressed(image, rep)) return false;
        break;
    default:
        return false;
    }
    setRep(rep);
    XoImageRepRelease(rep);
    m_flags &= ~uint32_t(kXoImageFlagPictureBits);
    // The code doubles as the flag bit of its picture kind, so the old bits must be cleared first.
    m_flags |= image->code;
    if (image->code == kXoCompressedImageRLE && image->color_count == 0) m_flags |= kXoImageFlagTrueColorRLE;
    XoValueRelease(m_file_name);
    m_file_name = nullptr;
    return true;
}

// Encodes a bitmap by the Xopaintcompression setting: 6 is RLE, 4 GIF, 5 JPEG and other values
// PNG. RLE is used only without partial transparency; with it, 6 falls through to PNG. On success
// the caller owns the record and destroys it.
bool XoImageCompressBitmap(const XoImageBitmap* bitmap, bool dither, XoCompressedImage*& r_image) {
    uint32_t compression = Xopaintcompression;
    bool partial = false;
    XoImageBitmapGetTransparency(bitmap, partial);
    if (compression == 6 && !partial) return XoImageCompressRLE(bitmap, r_image);

    XoStreamRef stream;
    if (!XoMemoryOutputStreamCreate(stream)) return false;
    const XoImageCodecOptions* options = XoImageEngineCodecOptions();
    uint32_t written = 0, code;
    bool ok;
    if (compression == 4) {
        code = kXoCompressedImageGIF;
        ok = XoImageWriteGIF(bitmap, dither, options, stream, written);
    } else if (compression == 5) {
        code = kXoCompressedImageJPEG;
        ok = XoImageWriteJPEG(bitmap, nullptr, options, stream, written);
    } else {
        code = kXoCompressedImagePNG;
        ok = XoImageWritePNG(bitmap, nullptr, options, stream, written);
    }
    void* bytes = nullptr;
    uint32_t length = 0;
    if (!ok || !XoMemoryOutputStreamFinish(stream, bytes, length)) {
        XoValueRelease(stream);
        return false;
    }
    XoValueRelease(stream);
    XoCompressedImage* image;
    if (!XoCompressedImageCreate(code, image)) {
        XoMemoryDeallocate(bytes);
        return false;
    }
    // The stream's block is copied into a typed one for the record and freed on each way out. An
    // empty result keeps a null pointer.
    uint8_t* copy = nullptr;
    if (length != 0 && !XoMemoryNewTyped(length, copy)) {
        XoMemoryDeallocate(bytes);
        XoCompressedImageDestroy(image);
        return false;
    }
    if (length != 0) std::memcpy(copy, bytes, length);
    XoMemoryDeallocate(bytes);
    image->data = copy;
    image->length = length;
    image->width = bitmap->width;
    image->height = bitmap->height;
    r_image = image;
    return true;
}

bool XoImage::setBitmap(const XoImageBitmap* bitmap, bool fit) {
    XoCompressedImage* image;
    if (!XoImageCompressBitmap(bitmap, !hasFlag(kXoImageFlagDontDither), image)) return false;
    bool ok = setCompressedImage(image);
    XoCompressedImageDestroy(image);
    if (!ok) return false;
    m_angle = 0;
    setFlag(false, kXoImageFlagHasAngle);
    uint32_t width, height;
    // Fitting keeps the top left corner, unlike followSize, which keeps the centre.
    if (fit && !hasFlag(kXoObjectFlagLockLocation) && getNaturalSize(width, height)) {
        XoRectangle rect = m_rect;
        rect.width = uint16_t(width);
        rect.height = uint16_t(height);
        setRect(rect);
    }
    return true;
}

// Returns false both when memory runs out while creating the picture, with the old picture and
// name untouched, and when the file gives no readable picture, with the new name stored and the
// picture gone. An empty name removes both and returns true.
bool XoImage::setFileName(XoStringRef name) {
    if (XoStringIsEmpty(name)) {
        dropPicture();
        XoValueRelease(m_file_name);
        m_file_name = nullptr;
        return true;
    }
    XoImageRep* rep = nullptr;
    if (!XoImageRepCreateFromReference(name, getOwningStack(), rep) && XoErrorIsPendingOutOfMemory())
        return false;
    // A file that cannot be read leaves no picture but keeps the reference.
    uint32_t width, height;
    bool found = rep != nullptr && rep->getGeometry(width, height);
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    setRep(found ? rep : nullptr);
    XoImageRepRelease(rep);
    m_flags &= ~uint32_t(kXoImageFlagPictureBits);
    m_flags |= kXoImageFlagHasFileName;
    // Retained before the release, since the caller may pass the name already held here.
    XoStringRef kept = XoValueRetainAs(name);
    XoValueRelease(m_file_name);
    m_file_name = kept;
    return found;
}

bool XoImage::setResidentData(const void* bytes, uint32_t length) {
    XoImageRep* rep;
    if (!XoImageRepCreateResident(bytes, length, rep)) return false;
    setRep(rep);
    XoImageRepRelease(rep);
    XoValueRelease(m_file_name);
    m_file_name = nullptr;
    // While this flag is set, getStoredBytes and getStoredSize report nothing.
    setFlag(false, kXoImageFlagHasFileName);
    return true;
}

bool XoImage::getNaturalSize(uint32_t& r_width, uint32_t& r_height) const {
    if (m_rep == nullptr) return false;
    bool ok = m_rep->getGeometry(r_width, r_height);
    if (!ok && !XoErrorIsPendingOutOfMemory()) XoErrorReset();
    return ok;
}

void XoImage::getSourceSize(uint32_t& r_width, uint32_t& r_height) const {
    if (getNaturalSize(r_width, r_height)) return;
    r_width = m_rect.width;
    r_height = m_rect.height;
}

// Resizes around the centre and returns false when the size already matches. Sizes stop at 65535,
// the most the 16-bit fields hold. Going from 100 to 51 moves the edge by 49 >> 1 = 24, and from
// 51 to 100 by -49 >> 1 = -25.
bool XoImage::followSize(uint32_t width, uint32_t height, bool odd_rule) {
    if (width > 65535) width = 65535;
    if (height > 65535) height = 65535;
    if (width == m_rect.width && height == m_rect.height) return false;
    XoRectangle rect = m_rect;
    // Halved with an arithmetic shift: towards minus infinity.
    int32_t dx = (int32_t(m_rect.width) - int32_t(width)) >> 1;
    int32_t dy = (int32_t(m_rect.height) - int32_t(height)) >> 1;
    // From an odd to an even size the offset is one more: 101 to 50 gives 51 >> 1 = 25, raised to
    // 26.
    if (odd_rule) {
        if ((m_rect.width & 1) != 0 && (width & 1) == 0) ++dx;
        if ((m_rect.height & 1) != 0 && (height & 1) == 0) ++dy;
    }
    rect.x = int16_t(rect.x + dx);
    rect.y = int16_t(rect.y + dy);
    rect.width = uint16_t(width);
    rect.height = uint16_t(height);
    XoControl::setRect(rect);
    return true;
}

void XoImage::open() {
    // Read before the base class opens, since only the first open begins the use.
    bool first = getOpenCount() == 0;
    XoControl::open();
    if (first && (hasFlag(kXoImageFlagAlwaysBuffer) || Xobufferhiddenimages)) beginRepUse();
}

void XoImage::close() {
    // A count of 1 marks the last close; edits are flattened while the control is still open.
    if (getOpenCount() == 1) flattenEdits();
    if (getOpenCount() == 1 && m_rep_use_count != 0) endRepUse();
    XoControl::close();
}

// Uses are counted, and only the first adjusts the rectangle, decodes ahead and starts the
// animation. The count rises even without a picture, so each call needs its own endRepUse.
void XoImage::beginRepUse() {
    uint32_t width = 0, height = 0;
    if (m_rep_use_count == 0 && m_rep != nullptr && getNaturalSize(width, height)) {
        // The same variables serve as input and output, which works because the sizes are passed
        // by value.
        if (m_angle != 0) XoImageRotatedBounds(width, height, m_angle, width, height);
        // The old rectangle is kept so that the area the image leaves is redrawn too.
        XoRectangle was = m_rect;
        if (!hasFlag(kXoObjectFlagLockLocation) && followSize(width, height, false)) {
            XoRedrawControlRect(this, was);
            redrawIfOpen();
        }
        if (hasFlag(kXoImageFlagAlwaysBuffer) || Xobufferhiddenimages) {
            // Decoded ahead: the first frame locked and let go at once.
            XoImageFrame frame{};
            if (m_rep->lockFrame(0, 1.0f, frame)) m_rep->unlockFrame(0, frame);
        }
        if (m_rep->getFrameCount() > 1) {
            m_repeats_left = m_repeat_count;
            setState(true, kXoImageStateStartAnimation);
        }
    }
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    m_rep_use_count++;
}

void XoImage::endRepUse() {
    if (m_rep_use_count == 0) return;
    // Frames and the marching outline share this one message, so cancelling it ends both and both
    // pending flags are cleared.
    if (Xoscreen != nullptr) Xoscreen->cancelMessages(this, XoNAME("internal"));
    m_animation_pending = false;
    m_march_pending = false;
    m_rep_use_count--;
}

void XoImage::pictureChanged() {
    uint32_t width, height;
    if (m_rep != nullptr && getNaturalSize(width, height)) {
        if (m_angle != 0) {
            uint32_t rotated_width, rotated_height;
            XoImageRotatedBounds(width, height, m_angle, rotated_width, rotated_height);
            width = rotated_width;
            height = rotated_height;
        }
        if (!hasFlag(kXoObjectFlagLockLocation)) followSize(width, height, false);
        if (m_rep->getFrameCount() > 1) {
            // Without a count of its own the image repeats without end: advanceFrame counts down
            // only above zero, so -1 never reaches 0.
            if (!hasFlag(kXoImageFlagHasRepeatCount)) m_repeat_count = -1;
            m_repeats_left = m_repeat_count;
            setState(true, kXoImageStateStartAnimation);
        }
    }
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    redrawIfOpen();
}

void XoImage::setRect(const XoRectangle& rect) {
    // Compared before the base method changes m_rect. A mere move keeps the resampled picture.
    bool resized = rect.width != m_rect.width || rect.height != m_rect.height;
    XoControl::setRect(rect);
    if (resized && m_rep != nullptr) {
        XoImageRepRelease(m_resampled_rep);
        m_resampled_rep = nullptr;
        notifyUsers(false);
    }
}

// The upright box around the turned rectangle: 100 by 50 at 45 degrees gives 150 * 0.7071 =
// 106.07, so 107 on both sides.
void XoImageRotatedBounds(uint32_t width, uint32_t height, uint32_t degrees, uint32_t& r_width,
                          uint32_t& r_height) {
    double angle = double(degrees % 360) * M_PI / 180.0;
    double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    // Rounding noise of the trigonometry must not add a pixel at right angles.
    auto side = [](double value) { return uint32_t(std::ceil(value - 1e-9)); };
    r_width = side(width * c + height * s);
    r_height = side(width * s + height * c);
}

void XoImage::setAngle(int32_t angle) {
    // Brings negative angles into 0 to 359 as well: -90 gives 270 and 450 gives 90.
    int32_t reduced = ((angle % 360) + 360) % 360;
    if (reduced == m_angle) return;
    m_angle = uint16_t(reduced);
    setFlag(reduced != 0, kXoImageFlagHasAngle);
    uint32_t width, height;
    if (getNaturalSize(width, height)) {
        uint32_t rotated_width, rotated_height;
        // Computed from the natural size, not the current rectangle, so repeated turns do not add
        // up.
        XoImageRotatedBounds(width, height, m_angle, rotated_width, rotated_height);
        if (!hasFlag(kXoObjectFlagLockLocation)) followSize(rotated_width, rotated_height, true);
    }
    XoImageRepRelease(m_resampled_rep);
    m_resampled_rep = nullptr;
    notifyUsers(false);
    redrawIfOpen();
}

// Clamps to the frames there are: a negative number or no frames gives 0, too high gives the last,
// and 32767 is the ceiling of the 16-bit member. An unchanged frame is not redrawn.
void XoImage::setCurrentFrame(int32_t frame) {
    uint32_t count = m_rep != nullptr ? m_rep->getFrameCount() : 0;
    if (frame < 0 || count == 0) frame = 0;
    if (count != 0 && uint32_t(frame) >= count) frame = int32_t(count - 1);
    if (frame > 32767) frame = 32767;
    if (frame == m_current_frame) return;
    m_current_frame = int16_t(frame);
    redrawIfOpen();
}

// A negative count repeats without end and clears the flag; 0 stops. On an open image with several
// frames, another count steps to the next frame at once, from the last back to 0, and starts the
// timer.
void XoImage::setRepeatCount(int16_t count) {
    setFlag(count >= 0, kXoImageFlagHasRepeatCount);
    m_repeat_count = count;
    m_repeats_left = count;
    if (getOpenCount() != 0 && count != 0 && m_rep != nullptr && m_rep->getFrameCount() > 1) {
        uint32_t frames = m_rep->getFrameCount();
        setCurrentFrame(uint32_t(m_current_frame) + 1 >= frames ? 0 : m_current_frame + 1);
        scheduleFrame();
    }
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
}

void XoImage::scheduleFrame() {
    uint32_t delay = 0;
    if (Xoscreen == nullptr || m_rep == nullptr || !m_rep->getFrameDuration(uint32_t(m_current_frame), delay))
        return;
    if (Xoscreen->delayMessage(this, XoNAME("internal"), double(delay))) m_animation_pending = true;
}

void XoImage::advanceFrame() {
    uint32_t count = m_rep != nullptr ? m_rep->getFrameCount() : 0;
    if (count < 2) return;
    bool backwards = hasState(kXoImageStateBackwards);
    int32_t next = m_current_frame + (backwards ? -1 : 1);
    if (next < 0 || uint32_t(next) >= count) {
        // One run has ended. At 0 the image stays on this frame.
        if (m_repeats_left > 0) --m_repeats_left;
        if (m_repeats_left == 0) return;
        if (hasFlag(kXoImageFlagPalindromeFrames)) {
            setState(!backwards, kXoImageStateBackwards);
            // The end frame is not shown twice: with four frames, 3 is followed by 2, and on the
            // way back 0 by 1. The check for two frames keeps both inside the range.
            next = backwards ? 1 : int32_t(count) - 2;
        } else {
            next = backwards ? int32_t(count) - 1 : 0;
        }
    }
    setCurrentFrame(next);
}

void XoImage::handleTimer(XoNameRef message, XoParameter* parameters) {
    if (!XoNameIsEqualToCaseless(message, XoNAME("internal")))
        return XoControl::handleTimer(message, parameters);
    // A selection's outline marches: one dash step a time, while the selection lasts.
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && rep->hasSelection()) {
        marchSelection();
        return;
    }
    // The frame that came is no longer pending, whether or not the animation goes on.
    m_animation_pending = false;
    // Returning here asks for no further message, so a hidden image stops until its animation is
    // started again.
    if (!isVisible(true) || m_repeats_left == 0 || m_rep == nullptr || m_rep->getFrameCount() < 2) return;
    advanceFrame();
    if (m_repeats_left != 0) scheduleFrame();
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
}

void XoImage::setCenterRect(const XoImageCenterRect& rect) {
    m_center_rect = rect;
    if (!rect.isNone()) {
        if (m_center_rect.left < 0) m_center_rect.left = 0;
        if (m_center_rect.top < 0) m_center_rect.top = 0;
    }
    notifyUsers(false);
    redrawIfOpen();
}

// Tries the representation's own data, then the record's data, then the first plane alone. The
// record's pointers are handed out as they are, so they are good only while the record lives. A
// picture with a file name gives null and 0.
void XoImage::getStoredBytes(const uint8_t*& r_bytes, uint32_t& r_length) const {
    r_bytes = nullptr;
    r_length = 0;
    if (m_rep == nullptr || hasFlag(kXoImageFlagHasFileName)) return;
    XoImageRepGetData(m_rep, r_bytes, r_length);
    if (r_bytes != nullptr) return;
    if (const XoCompressedImage* record = XoImageRepGetCompressed(m_rep); record != nullptr) {
        if (record->data != nullptr) {
            r_bytes = record->data;
            r_length = record->length;
        } else if (record->planes != nullptr && record->color_count != 0) {
            r_bytes = record->planes[0];
            r_length = record->plane_lengths[0];
        }
    }
}

uint32_t XoImage::getStoredSize() const {
    if (m_rep == nullptr || hasFlag(kXoImageFlagHasFileName)) return 0;
    if (const XoCompressedImage* record = XoImageRepGetCompressed(m_rep); record != nullptr) {
        if (record->data != nullptr) return record->length;
        // Sums the planes in 64 bits so the total can be capped instead of wrapping;
        // getStoredBytes exposes just the first.
        uint64_t total = 0;
        for (uint32_t i = 0; i < record->color_count && record->planes != nullptr; ++i)
            total += record->plane_lengths[i];
        return total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
    }
    const uint8_t* bytes;
    uint32_t length;
    XoImageRepGetData(m_rep, bytes, length);
    return length;
}
