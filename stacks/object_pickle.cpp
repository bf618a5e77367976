// Pickling objects into data and back.
#include "stacks/object_pickle.h"

#include "controls/button.h"
#include "controls/colour_palette.h"
#include "controls/eps.h"
#include "controls/graphic.h"
#include "controls/magnify.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "fields/styled_text_carrier.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_utilities.h"
#include "images/image.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/object.h"
#include "objects/object_visitor.h"
#include "platform/windows/io_handle.h"
#include "stacks/card.h"
#include "stacks/font_table.h"
#include "stacks/group.h"
#include "stacks/object_paste.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_header.h"
#include "stacks/stack_file_io.h"

#include <memory>
#include <new>
#include <span>

namespace {

// Writes objects as records into a byte vector and builds new objects from such bytes. Writing
// runs from pickle through AppendCopy to XoPickleWriteObject, once for each version the record
// carries, and each copy is collected in a memory handle of its own before it joins the record.
// Reading runs from XoUnpickleObjects through ReadCopyAt to XoPickleReadObject and gathers the
// results in a ring. Both directions work through one shared font table, filled before the
// object's record and emptied after it, and reading also sets the global Xotranslatemac, so copies
// are handled strictly one after another.
constexpr uint32_t kRecordHeaderLength = 12;
// The highest minimum version for which three copies are still written; an object that needs more
// gets one copy at the newest version, even where legacy copies are allowed.
constexpr uint32_t kLegacyLimit = 7000;
// Written and read in this order. The first entry also picks the record's signature, by which the
// reader knows that three copies follow.
constexpr uint32_t kLegacyVersions[] = {2700, 5500, 7000};

// Takes the bytes a write handle collected and appends them; the handle is closed either way.
bool AppendBytes(XoIOHandle*& x_handle, std::vector<uint8_t>& x_bytes) {
    void* buffer = nullptr;
    uint32_t length = 0;
    if (XoIOHandleTakeBufferFrom(x_handle, buffer, length) != kXoIOStatusOk) return false;
    bool appended = true;
    // The buffer belongs to this function once taken, so a failed insert is only noted here and
    // the buffer is still freed before the return.
    try {
        x_bytes.insert(x_bytes.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    XoMemoryDeallocate(buffer);
    return appended;
}

// One copy of the object at a version, appended to the bytes.
bool AppendCopy(XoObject* object, uint32_t part, uint32_t version, std::vector<uint8_t>& x_bytes) {
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    if (handle == nullptr) return false;
    uint32_t status;
    {
        // The inner block ends the stream before its handle is closed or gives up its buffer.
        XoObjectOutputStream stream(handle);
        status = XoPickleWriteObject(stream, version, object, part);
        // The stream's destructor frees its buffer without flushing, so without this call the last
        // bytes of the copy would be lost.
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    if (status != kXoIOStatusOk) {
        XoIOHandleClose(handle);
        return false;
    }
    // An empty write handle has no buffer to hand over.
    if (XoIOHandleGetSize(handle) == 0) {
        XoIOHandleClose(handle);
        return true;
    }
    return AppendBytes(handle, x_bytes);
}

// Overwrites four bytes that must already exist at `at`, highest byte first: a length of 300
// becomes 0, 0, 1, 44.
void PutLength(std::vector<uint8_t>& x_bytes, size_t at, uint32_t length) {
    for (int i = 0; i < 4; i++)
        x_bytes[at + size_t(i)] = uint8_t(length >> (24 - 8 * i));
}

// The inverse of PutLength; the caller makes sure that four bytes are there. The casts keep the
// shifts unsigned, as a first byte of 128 or more shifted by 24 would not fit a signed int.
uint32_t GetLength(const uint8_t* field) {
    return uint32_t(field[0]) << 24 | uint32_t(field[1]) << 16 | uint32_t(field[2]) << 8 | field[3];
}

// An empty object of a record kind, or null for a kind the engine has no class of.
XoObject* CreateObjectOfKind(uint8_t kind) {
    switch (kind) {
    case kXoStackFileRecordStack: {
        XoStack* stack = nullptr;
        return XoModeCreateStack(stack) ? stack : nullptr;
    }
    case kXoStackFileRecordCard:
        return new (std::nothrow) XoCard();
    case kXoStackFileRecordStyledText:
        return new (std::nothrow) XoStyledText();
    default:
        return XoPickleCreateControl(kind);
    }
}

// Reads the record of the object made for `kind` (after the kind byte).
uint32_t LoadObject(XoObject* object, uint8_t kind, XoObjectInputStream& stream, uint32_t version) {
    if (kind == kXoStackFileRecordStack)
        return static_cast<XoStack*>(object)->loadObject(stream, version, kind);
    XO_IO_TRY(object->load(stream, version));
    if (kind == kXoStackFileRecordCard) return static_cast<XoCard*>(object)->loadControls(stream, version);
    return kXoIOStatusOk;
}

// The stack an object belongs to, walking up its owners.
XoStack* StackOf(XoObject* object) {
    for (; object != nullptr; object = object->getParent())
        if (XoStack* stack = XoStack::From(object); stack != nullptr) return stack;
    return nullptr;
}

} // namespace

// Null means either an unknown kind or no memory; XoPickleReadObject treats both as a copy that
// does not read.
XoControl* XoPickleCreateControl(uint8_t kind) {
    switch (kind) {
    case kXoStackFileRecordGroup:
        return new (std::nothrow) XoGroup();
    case kXoStackFileRecordButton:
        return new (std::nothrow) XoButton();
    case kXoStackFileRecordField:
        return new (std::nothrow) XoField();
    case kXoStackFileRecordImage:
        return new (std::nothrow) XoImage();
    case kXoStackFileRecordScrollbar:
        return new (std::nothrow) XoScrollbar();
    case kXoStackFileRecordMagnify:
        return new (std::nothrow) XoMagnify();
    case kXoStackFileRecordColors:
        return new (std::nothrow) XoColourPalette();
    case kXoStackFileRecordGraphic:
        return new (std::nothrow) XoGraphic();
    case kXoStackFileRecordEps:
        return new (std::nothrow) XoEPS();
    default:
        // Players and widgets have no class in this engine.
        return nullptr;
    }
}

// Accepts null and half-loaded objects, since a failed read hands over whatever it had made so
// far.
void XoPickleDestroyObject(XoObject* object) {
    if (object == nullptr) return;
    if (XoStack* stack = XoStack::From(object); stack != nullptr) {
        if (Xodispatcher != nullptr)
            Xodispatcher->destroyStack(stack, false);
        else
            delete stack;
        return;
    }
    // A card read from a pickle is the only owner of the controls it shows.
    if (XoCard* card = XoCard::From(object); card != nullptr) card->deleteUnpastedControls();
    delete object;
}

uint32_t XoPickleWriteObject(XoObjectOutputStream& stream, uint32_t version, XoObject* object,
                             uint32_t part) {
    // The reader takes this byte as its character-set flag: 0 leaves the translation from Mac OS
    // Roman off.
    XO_IO_TRY(XoIOWriteUInt8(0, stream));
    XoLogicalFontTableBuild(object, part, version);
    uint32_t status = XoLogicalFontTableSave(stream, version);
    if (status == kXoIOStatusOk) {
        // A stack's record is the whole stack (cards, controls, substacks), as in a stack file.
        if (XoStack* stack = XoStack::From(object); stack != nullptr)
            status = stack->saveObject(stream, part, false, version);
        else
            status = object->save(stream, part, false, version);
    }
    if (status == kXoIOStatusOk)
        if (XoCard* card = XoCard::From(object); card != nullptr)
            status = card->saveControls(stream, part, version);
    // The end byte lets the reader tell a copy that was read in step from one where it lost its
    // place.
    if (status == kXoIOStatusOk) status = XoIOWriteUInt8(0, stream);
    // Reached after a failed step too, so that no fonts of this object stay in the shared table
    // for the next copy.
    XoLogicalFontTableFinish();
    return status;
}

bool XoPickleStream::pickle(XoObject* object, uint32_t part) {
    if (object == nullptr) return false;
    Xosaveoffset = {0, 0};
    uint32_t minimum = XoObjectComputeMinimumStackFileVersion(object);
    // With legacy copies allowed, a minimum of 5500 gives three copies under the 2700 signature,
    // while a minimum of 8000 gives a single copy at the newest version.
    bool legacy = m_legacy_allowed && minimum <= kLegacyLimit;
    uint32_t signature_version = legacy ? kLegacyVersions[0] : kXoStackFileVersionNewest;
    const uint8_t* signature = nullptr;
    uint32_t signature_length = 0;
    XoStackFileGetHeader(signature_version, signature, signature_length);
    size_t start = m_bytes.size();
    bool written = true;
    try {
        m_bytes.insert(m_bytes.end(), signature, signature + signature_length);
        m_bytes.insert(m_bytes.end(), 4, uint8_t(0));
    } catch (const std::bad_alloc&) {
        // Cuts off a half-written header, so the records appended before stay as they were.
        m_bytes.resize(start);
        XoLogicalFontTableFinish();
        return false;
    }
    // Kept as an index because the vector may move its bytes while copies are appended. In an
    // empty stream the 8-byte signature puts it at 8; with 100 bytes of copies the size is 112,
    // and 112 - 8 - 4 gives the length 100.
    size_t length_at = m_bytes.size() - 4;
    if (legacy) {
        for (uint32_t version : kLegacyVersions)
            if (!(written = AppendCopy(object, part, version, m_bytes))) break;
    } else {
        // An object that needs more than the newest version is refused before a copy is tried.
        written = minimum <= kXoStackFileVersionNewest &&
                  AppendCopy(object, part, kXoStackFileVersionNewest, m_bytes);
    }
    if (written) PutLength(m_bytes, length_at, uint32_t(m_bytes.size() - length_at - 4));
    XoLogicalFontTableFinish();
    return written;
}

bool XoPickleStream::toData(XoDataRef& r_data) const {
    r_data = nullptr;
    if (m_bytes.empty()) return false;
    return XoDataCreateWithBytes(m_bytes.data(), uint32_t(m_bytes.size()), r_data);
}

// The data is made only after the pickle succeeded, so the bytes of a failed record never leave
// this function.
bool XoPickleObjectToData(XoObject* object, uint32_t part, XoDataRef& r_data) {
    r_data = nullptr;
    XoPickleStream stream(false);
    return stream.pickle(object, part) && stream.toData(r_data);
}

bool XoPickleReadObject(XoObjectInputStream& stream, uint32_t version, XoObject* destination,
                        XoObject*& r_object) {
    r_object = nullptr;
    uint8_t charset = 0;
    if (XoIOReadUInt8(charset, stream) != kXoIOStatusOk) return false;
    Xotranslatemac = charset != 0;
    bool read = XoLogicalFontTableLoad(stream, version) == kXoIOStatusOk;
    uint8_t kind = 0;
    read = read && XoIOReadUInt8(kind, stream) == kXoIOStatusOk;
    XoObject* object = read ? CreateObjectOfKind(kind) : nullptr;
    // A null object stands for a failed font table, a missing or unknown kind byte, or no memory,
    // so one test covers them all.
    read = object != nullptr;
    if (read) {
        // A stack read is a main stack of its own, never a substack of the destination.
        if (kind != kXoStackFileRecordStack) object->setParent(destination);
        read = LoadObject(object, kind, stream, version) == kXoIOStatusOk;
    }
    uint8_t end = 1;
    // A value other than 0 here fails the copy even though the object itself loaded.
    read = read && XoIOReadUInt8(end, stream) == kXoIOStatusOk && end == 0;
    // Both shared states are reset before the outcome is looked at, so a failed copy does not
    // affect the next one.
    XoLogicalFontTableFinish();
    Xotranslatemac = false;
    if (!read) {
        XoPickleDestroyObject(object);
        return false;
    }
    // Per-card data keyed 0 belong to the card that receives the objects; a card keeps its own.
    if (kind != kXoStackFileRecordCard) {
        XoStack* stack = StackOf(destination);
        // Without a destination, or without a current card in its stack, the data keep the key 0.
        if (XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr; card != nullptr)
            XoPasteRekeyCardData(object, card->getId());
    }
    r_object = object;
    return true;
}

void XoPickleDeleteObjects(XoObject*& x_ring) {
    while (x_ring != nullptr) {
        XoObject* object = x_ring;
        // Unlinking comes before destroying and moves the ring's head on; the loop ends when the
        // last object leaves it null.
        object->removeFrom(x_ring);
        XoPickleDestroyObject(object);
    }
}

namespace {

// Reads one copy at `offset` of the record's copies; the offset moves past what the read
// consumed, whether it succeeded or not.
XoObject* ReadCopyAt(const uint8_t* copies, uint32_t length, uint32_t& x_offset, uint32_t version,
                     XoObject* destination) {
    // Covers a record of length 0, as a failed pickle leaves it, and a later copy when the earlier
    // ones used up all the bytes.
    if (x_offset >= length) return nullptr;
    XoIOHandle* handle = XoIOHandleCreateForData(copies + x_offset, length - x_offset);
    if (handle == nullptr) return nullptr;
    XoObject* object = nullptr;
    {
        // Strings are read as UTF-8 from version 7000 on; the copies at 2700 and 5500 are read
        // with the flag off.
        XoObjectInputStream stream(handle, length - x_offset, version >= 7000);
        XoPickleReadObject(stream, version, destination, object);
        x_offset += uint32_t(stream.getOffset());
    }
    XoIOHandleClose(handle);
    return object;
}

} // namespace

// All or nothing: one record that cannot be read destroys the objects of the records before it.
// Empty data skips the loop and answers a null ring.
XoObject* XoUnpickleObjects(XoDataRef data, XoObject* destination) {
    if (data == nullptr) return nullptr;
    std::span<const uint8_t> bytes = XoDataGetSpan(data);
    XoObject* ring = nullptr;
    size_t offset = 0;
    while (offset < bytes.size()) {
        uint32_t version = 0;
        // The size is tested first, so the signature and the length field are known to lie inside
        // the data when they are read.
        if (bytes.size() - offset < kRecordHeaderLength ||
            !XoStackFileParseSignature(&bytes[offset], version) || version < 2700 ||
            version > kXoStackFileVersionNewest) {
            XoPickleDeleteObjects(ring);
            return nullptr;
        }
        uint32_t length = GetLength(&bytes[offset + 8]);
        // Comparing with what remains avoids a sum that could overflow. The subtraction cannot
        // wrap, as 12 bytes were found above: 50 bytes at offset 0 allow a length of up to 38.
        if (length > bytes.size() - offset - kRecordHeaderLength) {
            XoPickleDeleteObjects(ring);
            return nullptr;
        }
        const uint8_t* copies = &bytes[offset + kRecordHeaderLength];
        uint32_t at = 0;
        XoObject* kept = ReadCopyAt(copies, length, at, version, destination);
        // Three copies: each later copy that reads replaces the one kept so far; a failed read
        // leaves the next one to start where it stopped.
        if (kept != nullptr && version == kLegacyVersions[0]) {
            for (uint32_t later : {kLegacyVersions[1], kLegacyVersions[2]}) {
                if (XoObject* better = ReadCopyAt(copies, length, at, later, destination);
                    better != nullptr) {
                    XoPickleDestroyObject(kept);
                    kept = better;
                }
            }
        }
        if (kept == nullptr) {
            XoPickleDeleteObjects(ring);
            return nullptr;
        }
        // Appending keeps the ring in the order of the records.
        kept->appendTo(ring);
        // Steps by the stored length, not by what the copies consumed, so the next record is found
        // even if bytes of this one were left unread.
        offset += kRecordHeaderLength + length;
    }
    return ring;
}
