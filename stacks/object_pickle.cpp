// Pickling objects into data and back.
#include "stacks/object_pickle.h"

#include "fields/styled_text_carrier.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_utilities.h"
#include "objects/object.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_header.h"
#include "stacks/stack_file_io.h"

#include <memory>
#include <new>
#include <span>
#include <vector>

namespace {

constexpr uint32_t kRecordHeaderLength = 12;

// Takes the bytes a write handle collected; the handle is closed either way.
bool TakeBytes(XoIOHandle*& x_handle, std::vector<uint8_t>& r_bytes) {
    void* buffer = nullptr;
    uint32_t length = 0;
    if (XoIOHandleTakeBufferFrom(x_handle, buffer, length) != kXoIOStatusOk) return false;
    r_bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    XoMemoryDeallocate(buffer);
    return true;
}

// Destroys every object of a ring.
void DeleteRing(XoObject*& x_ring) {
    while (x_ring != nullptr) {
        XoObject* object = x_ring;
        object->removeFrom(x_ring);
        delete object;
    }
}

} // namespace

uint32_t XoPickleWriteObject(XoObjectOutputStream& stream, uint32_t version, XoObject* object,
                             uint32_t part) {
    XO_IO_TRY(XoIOWriteUInt8(0, stream));
    XoLogicalFontTableBuild(object, part, version);
    uint32_t status = XoLogicalFontTableSave(stream, version);
    if (status == kXoIOStatusOk) status = object->save(stream, part, false, version);
    if (status == kXoIOStatusOk) status = XoIOWriteUInt8(0, stream);
    XoLogicalFontTableFinish();
    return status;
}

bool XoPickleObjectToData(XoObject* object, uint32_t part, XoDataRef& r_data) {
    if (object == nullptr || object->getMinimumStackFileVersion() > kXoStackFileVersionNewest) return false;
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    if (handle == nullptr) return false;
    uint32_t status;
    {
        XoObjectOutputStream stream(handle);
        status = XoPickleWriteObject(stream, kXoStackFileVersionNewest, object, part);
        if (status == kXoIOStatusOk) status = stream.flush();
    }
    std::vector<uint8_t> copy;
    if (status != kXoIOStatusOk) {
        XoIOHandleClose(handle);
        return false;
    }
    if (!TakeBytes(handle, copy)) return false;
    const uint8_t* signature = nullptr;
    uint32_t signature_length = 0;
    XoStackFileGetHeader(kXoStackFileVersionNewest, signature, signature_length);
    std::vector<uint8_t> bytes(signature, signature + signature_length);
    uint32_t length = uint32_t(copy.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(length >> shift));
    bytes.insert(bytes.end(), copy.begin(), copy.end());
    return XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), r_data);
}

bool XoPickleReadObject(XoObjectInputStream& stream, uint32_t version, XoObject* destination,
                        XoObject*& r_object) {
    uint8_t charset = 0;
    if (XoIOReadUInt8(charset, stream) != kXoIOStatusOk) return false;
    bool read = XoLogicalFontTableLoad(stream, version) == kXoIOStatusOk;
    uint8_t kind = 0;
    read = read && XoIOReadUInt8(kind, stream) == kXoIOStatusOk;
    std::unique_ptr<XoObject> object;
    if (read && kind == kXoStackFileRecordStyledText) object.reset(new (std::nothrow) XoStyledText);
    read = read && object != nullptr;
    if (read) {
        object->setParent(destination);
        read = object->load(stream, version) == kXoIOStatusOk;
    }
    uint8_t end = 1;
    read = read && XoIOReadUInt8(end, stream) == kXoIOStatusOk && end == 0;
    XoLogicalFontTableFinish();
    if (!read) return false;
    r_object = object.release();
    return true;
}

XoObject* XoUnpickleObjects(XoDataRef data, XoObject* destination) {
    if (data == nullptr) return nullptr;
    std::span<const uint8_t> bytes = XoDataGetSpan(data);
    XoObject* ring = nullptr;
    size_t offset = 0;
    while (offset < bytes.size()) {
        uint32_t version = 0;
        if (bytes.size() - offset < kRecordHeaderLength ||
            !XoStackFileParseSignature(&bytes[offset], version) || version < 2700 ||
            version > kXoStackFileVersionNewest) {
            DeleteRing(ring);
            return nullptr;
        }
        const uint8_t* field = &bytes[offset + 8];
        uint32_t length =
            uint32_t(field[0]) << 24 | uint32_t(field[1]) << 16 | uint32_t(field[2]) << 8 | field[3];
        if (length > bytes.size() - offset - kRecordHeaderLength) {
            DeleteRing(ring);
            return nullptr;
        }
        const uint8_t* copies = &bytes[offset + kRecordHeaderLength];
        XoIOHandle* handle = XoIOHandleCreateForData(copies, length);
        if (handle == nullptr) {
            DeleteRing(ring);
            return nullptr;
        }
        XoObject* kept = nullptr;
        {
            XoObjectInputStream stream(handle, length, version >= 7000);
            bool first = XoPickleReadObject(stream, version, destination, kept);
            // Three copies: each later copy that reads replaces the one kept so far.
            if (first && version == 2700) {
                for (uint32_t later : {5500u, 7000u}) {
                    XoObjectInputStream again(stream, stream.getBytesLeft(), later >= 7000);
                    XoObject* better = nullptr;
                    if (XoPickleReadObject(again, later, destination, better)) {
                        delete kept;
                        kept = better;
                    }
                }
            }
        }
        XoIOHandleClose(handle);
        if (kept == nullptr) {
            DeleteRing(ring);
            return nullptr;
        }
        kept->appendTo(ring);
        offset += kRecordHeaderLength + length;
    }
    return ring;
}
