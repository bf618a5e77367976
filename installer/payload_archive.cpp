// The payload archive reader. Sizes, CRC and method always come from the central directory; a
// local header gives only the lengths of its name and extra field.
#include "installer/payload_archive.h"

#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/image_sections.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kChunkSize = 65536;
// Bit 11 of the flags: the name is UTF-8.
constexpr uint32_t kFlagUTF8 = 0x800;
// Deflate cannot expand a byte of input into more than 1032 bytes of output.
constexpr uint64_t kDeflateMaxRatio = 1032;

uint32_t g_last_error = kXoPayloadErrorNone;

uint16_t U16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t U32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

bool Fail(uint32_t code) {
    g_last_error = code;
    return false;
}

struct EndRecord {
    uint64_t offset;
    uint16_t entries_on_disk;
    uint16_t total_entries;
    uint32_t directory_size;
    uint32_t directory_offset;
};

// The last end record, searching backwards, whose fields fit the archive.
bool FindEndRecord(const XoPayloadArchive* archive, EndRecord& r_end) {
    if (archive->size < kEndSize) return false;
    for (uint64_t offset = archive->size - kEndSize + 1; offset-- > 0;) {
        const uint8_t* record = archive->base + offset;
        if (U32(record) != kEndSignature) continue;
        uint16_t on_disk = U16(record + 8);
        uint16_t total = U16(record + 10);
        uint32_t directory_size = U32(record + 12);
        uint32_t directory_offset = U32(record + 16);
        uint16_t comment = U16(record + 20);
        if (offset + kEndSize + comment <= archive->size && directory_offset < offset &&
            directory_size < archive->size && on_disk <= total && uint64_t(on_disk) * 48 <= directory_size) {
            r_end = {offset, on_disk, total, directory_size, directory_offset};
            return true;
        }
    }
    return false;
}

XoPayloadEntry* Find(XoPayloadArchive* archive, XoStringRef name) {
    uint32_t hash = XoStringHash(name, kXoStringOptionsNormalizedCaseless);
    if (archive->slots != nullptr) {
        for (uint32_t at = hash & archive->slot_mask; archive->slots[at] != 0;
             at = (at + 1) & archive->slot_mask) {
            uint32_t i = archive->slots[at] - 1;
            if (archive->hashes[i] == hash &&
                XoStringIsEqualTo(archive->entries[i].name, name, kXoStringOptionsNormalizedCaseless))
                return &archive->entries[i];
        }
    }
    Fail(kXoPayloadErrorItemNotFound);
    return nullptr;
}

bool DeliverStored(const XoPayloadEntry& entry, const uint8_t* data, XoPayloadSink sink, void* user) {
    uint32_t crc = static_cast<uint32_t>(crc32_z(0, data, entry.uncompressed_size));
    if (!sink(user, data, entry.uncompressed_size, 0, entry.uncompressed_size)) return false;
    return crc == entry.crc || Fail(kXoPayloadErrorCrcMismatch);
}

bool DeliverDeflated(const XoPayloadEntry& entry, const uint8_t* data, XoPayloadSink sink, void* user) {
    uint8_t* buffer = nullptr;
    if (!XoMemoryAllocateTyped(kChunkSize, buffer)) return Fail(kXoPayloadErrorOutOfMemory);
    z_stream z{};
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = entry.compressed_size;
    int started = inflateInit2(&z, -15);
    if (started != Z_OK) {
        XoMemoryDeallocate(buffer);
        return Fail(started == Z_MEM_ERROR ? kXoPayloadErrorOutOfMemory : kXoPayloadErrorInflate);
    }
    uint32_t crc = 0;
    uint64_t offset = 0;
    bool done = false;
    for (;;) {
        z.next_out = buffer;
        z.avail_out = kChunkSize;
        int status = inflate(&z, Z_SYNC_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            Fail(kXoPayloadErrorInflate);
            break;
        }
        uint32_t produced = kChunkSize - z.avail_out;
        // Never more than the declared size reaches the sink.
        if (offset + produced > entry.uncompressed_size) {
            Fail(kXoPayloadErrorSizeMismatch);
            break;
        }
        if (produced > 0) {
            if (!sink(user, buffer, produced, static_cast<uint32_t>(offset), entry.uncompressed_size)) break;
            crc = static_cast<uint32_t>(crc32_z(crc, buffer, produced));
            offset += produced;
        }
        if (status == Z_STREAM_END) {
            if (offset != entry.uncompressed_size)
                Fail(kXoPayloadErrorSizeMismatch);
            else if (crc != entry.crc)
                Fail(kXoPayloadErrorCrcMismatch);
            else
                done = true;
            break;
        }
    }
    inflateEnd(&z);
    XoMemoryDeallocate(buffer);
    return done;
}

struct ReadTarget {
    uint8_t* bytes;
    uint32_t length;
};

bool CopyChunk(void* user, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t) {
    auto* target = static_cast<ReadTarget*>(user);
    if (uint64_t(offset) + length > target->length) return false;
    if (length > 0) std::memcpy(target->bytes + offset, bytes, length);
    return true;
}

// The entry's data in the archive, after every check that needs no inflating: not a link, the
// local header inside the archive with its signature, the data inside the archive, sizes that
// the method can produce.
bool Locate(const XoPayloadArchive* archive, const XoPayloadEntry& entry, const uint8_t*& r_data) {
    if (entry.symbolic_link) return Fail(kXoPayloadErrorSymbolicLink);
    uint64_t local = entry.local_header_offset;
    if (local + kLocalSize > archive->size) return Fail(kXoPayloadErrorBadLocalSignature);
    const uint8_t* header = archive->base + local;
    if (U32(header) != kLocalSignature) return Fail(kXoPayloadErrorBadLocalSignature);
    uint64_t start = local + kLocalSize + U16(header + 26) + U16(header + 28);
    if (start + entry.compressed_size > archive->size) return Fail(kXoPayloadErrorDataBeyondArchive);
    // Only stored and deflated entries can be delivered.
    if (entry.method != 0 && entry.method != 8) return Fail(kXoPayloadErrorUnsupportedMethod);
    // A stored entry's bytes are its compressed bytes: both sizes must agree.
    if (entry.method == 0 && entry.compressed_size != entry.uncompressed_size)
        return Fail(kXoPayloadErrorBadOffsetOrSize);
    if (entry.method == 8 &&
        entry.uncompressed_size > uint64_t(entry.compressed_size) * kDeflateMaxRatio + 64)
        return Fail(kXoPayloadErrorBadOffsetOrSize);
    r_data = archive->base + start;
    return true;
}

bool Deliver(const XoPayloadEntry& entry, const uint8_t* data, XoPayloadSink sink, void* user) {
    switch (entry.method) {
    case 0:
        return DeliverStored(entry, data, sink, user);
    case 8:
        return DeliverDeflated(entry, data, sink, user);
    default:
        return Fail(kXoPayloadErrorUnsupportedMethod);
    }
}

} // namespace

bool XoPayloadFindSection(const uint8_t*& r_base, uint64_t& r_size) {
    const uint8_t* section = nullptr;
    uint64_t section_size = 0;
    if (!XoWin32FindImageSection(".payload", section, section_size) || section_size < 4) return false;
    uint32_t length = U32(section);
    if (length < 17 || length > section_size - 4) return false;
    r_base = section + 4;
    r_size = length;
    return true;
}

bool XoPayloadMapFile(XoStringRef path, const uint8_t*& r_base, uint64_t& r_size) {
    char* host = nullptr;
    if (!XoSFileCopyHostPath(path, host)) return false;
    std::string text(host);
    XoMemoryDeleteArray(host);
    return XoWin32MapFileView(text, r_base, r_size);
}

void XoPayloadUnmapFile(const uint8_t* base, uint64_t size) {
    XoWin32UnmapFileView(base, size);
}

bool XoPayloadOpenArchive(const uint8_t* base, uint64_t size, bool mapped, XoPayloadArchive*& r_archive) {
    auto* archive =
        new (std::nothrow) XoPayloadArchive{base, size, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0};
    if (archive == nullptr) {
        if (mapped) XoPayloadUnmapFile(base, size);
        return Fail(kXoPayloadErrorOutOfMemory);
    }
    if (mapped) {
        archive->view = base;
        archive->view_size = size;
    }
    if (!XoPayloadReadDirectory(archive)) {
        XoPayloadCloseArchive(archive);
        return false;
    }
    r_archive = archive;
    return true;
}

void XoPayloadCloseArchive(XoPayloadArchive* archive) {
    if (archive == nullptr) return;
    for (uint32_t i = 0; i < archive->count; i++)
        XoValueRelease(archive->entries[i].name);
    XoMemoryDeallocate(archive->entries);
    XoMemoryDeallocate(archive->hashes);
    XoMemoryDeallocate(archive->slots);
    if (archive->view != nullptr) XoPayloadUnmapFile(archive->view, archive->view_size);
    delete archive;
}

bool XoPayloadReadDirectory(XoPayloadArchive* archive) {
    if (archive->size == 0) return Fail(kXoPayloadErrorEmptyArchive);
    EndRecord end{};
    if (!FindEndRecord(archive, end)) return Fail(kXoPayloadErrorNoEndRecord);
    if (end.total_entries > 0 && (!XoMemoryAllocateTyped(end.total_entries, archive->entries) ||
                                  !XoMemoryAllocateTyped(end.total_entries, archive->hashes)))
        return Fail(kXoPayloadErrorOutOfMemory);
    archive->capacity = end.total_entries;
    uint64_t at = end.directory_offset;
    for (uint32_t i = 0; i < end.entries_on_disk; i++) {
        if (at + kCentralSize > end.offset) return Fail(kXoPayloadErrorCentralTruncated);
        const uint8_t* record = archive->base + at;
        if (U32(record) != kCentralSignature) return Fail(kXoPayloadErrorBadCentralSignature);
        uint16_t made_by = U16(record + 4);
        uint16_t flags = U16(record + 8);
        uint16_t name_length = U16(record + 28);
        uint64_t record_size = uint64_t(kCentralSize) + name_length + U16(record + 30) + U16(record + 32);
        if (at + record_size > end.offset) return Fail(kXoPayloadErrorCentralOverrun);
        XoPayloadEntry entry{};
        entry.method = U16(record + 10);
        entry.crc = U32(record + 16);
        entry.compressed_size = U32(record + 20);
        entry.uncompressed_size = U32(record + 24);
        entry.local_header_offset = U32(record + 42);
        if (entry.local_header_offset > end.directory_offset || entry.compressed_size > end.directory_offset)
            return Fail(kXoPayloadErrorBadOffsetOrSize);
        uint32_t mode = U32(record + 38) >> 16;
        entry.symbolic_link = (made_by >> 8) == 3 && (mode & 0170000) == 0120000;
        XoStringEncoding encoding =
            (flags & kFlagUTF8) != 0 ? kXoStringEncodingUTF8 : kXoStringEncodingNative;
        if (!XoStringCreateWithBytes(record + kCentralSize, name_length, encoding, false, entry.name))
            return Fail(kXoPayloadErrorOutOfMemory);
        archive->hashes[archive->count] = XoStringHash(entry.name, kXoStringOptionsNormalizedCaseless);
        archive->entries[archive->count++] = entry;
        at += record_size;
    }
    if (archive->count == 0) return true;
    // At least twice as many slots as entries (at most 2^17 for the 65,535 a directory holds).
    uint32_t slots = 4;
    while (slots < archive->count * 2)
        slots *= 2;
    if (!XoMemoryAllocateTyped(slots, archive->slots)) return Fail(kXoPayloadErrorOutOfMemory);
    std::memset(archive->slots, 0, sizeof(uint32_t) * slots);
    archive->slot_mask = slots - 1;
    for (uint32_t i = 0; i < archive->count; i++) {
        uint32_t slot = archive->hashes[i] & archive->slot_mask;
        while (archive->slots[slot] != 0)
            slot = (slot + 1) & archive->slot_mask;
        archive->slots[slot] = i + 1;
    }
    return true;
}

bool XoPayloadListItems(XoPayloadArchive* archive, XoPayloadListCallback callback, void* user) {
    for (uint32_t i = 0; i < archive->count; i++)
        if (!callback(user, archive->entries[i].name)) return false;
    return true;
}

bool XoPayloadFindItem(XoPayloadArchive* archive, XoStringRef name, XoPayloadDescription& r_description) {
    const XoPayloadEntry* entry = Find(archive, name);
    if (entry == nullptr) return false;
    r_description = {entry->crc, entry->compressed_size, entry->uncompressed_size};
    return true;
}

bool XoPayloadExtractItem(XoPayloadArchive* archive, XoStringRef name, XoPayloadSink sink, void* user) {
    const XoPayloadEntry* entry = Find(archive, name);
    const uint8_t* data = nullptr;
    return entry != nullptr && Locate(archive, *entry, data) && Deliver(*entry, data, sink, user);
}

bool XoPayloadReadItem(XoPayloadArchive* archive, XoStringRef name, uint8_t*& r_bytes, uint32_t& r_length) {
    const XoPayloadEntry* entry = Find(archive, name);
    const uint8_t* data = nullptr;
    if (entry == nullptr || !Locate(archive, *entry, data)) return false;
    ReadTarget target{nullptr, entry->uncompressed_size};
    if (target.length > 0 && !XoMemoryAllocateTyped(target.length, target.bytes))
        return Fail(kXoPayloadErrorOutOfMemory);
    if (!Deliver(*entry, data, CopyChunk, &target)) {
        XoMemoryDeallocate(target.bytes);
        return false;
    }
    r_bytes = target.bytes;
    r_length = target.length;
    return true;
}

void XoPayloadSetLastError(uint32_t code) {
    g_last_error = code;
}

uint32_t XoPayloadGetLastError() {
    return g_last_error;
}
