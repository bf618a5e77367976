// The payload archive: a ZIP archive (one disk, no encryption, no data descriptors, stored and
// deflated entries) read in place from the executable's ".payload" section or a mapped file.
// The central directory is read once into a table of entries; entries are found by name
// (normalised and caseless, through a hash table), listed, described and delivered in chunks of
// at most 64 KiB to a sink, their CRC-32 checked. The entries expected next are inflated ahead
// on worker threads. Every size and offset is checked in 64 bits against the archive.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

enum XoPayloadError : uint32_t {
    kXoPayloadErrorNone = 0,
    kXoPayloadErrorOutOfMemory = 1,
    kXoPayloadErrorEmptyArchive = 2,
    kXoPayloadErrorNoEndRecord = 3,
    kXoPayloadErrorCentralTruncated = 4,
    kXoPayloadErrorBadCentralSignature = 5,
    kXoPayloadErrorCentralOverrun = 6,
    kXoPayloadErrorBadOffsetOrSize = 7,
    kXoPayloadErrorItemNotFound = 8,
    kXoPayloadErrorBadLocalSignature = 9,
    kXoPayloadErrorDataBeyondArchive = 10,
    kXoPayloadErrorCrcMismatch = 11,
    kXoPayloadErrorInflate = 12,
    // An entry made from a symbolic link: never delivered.
    kXoPayloadErrorSymbolicLink = 13,
    // The inflated data is longer or shorter than the entry's uncompressed size.
    kXoPayloadErrorSizeMismatch = 14,
    // A compression method other than stored and deflated.
    kXoPayloadErrorUnsupportedMethod = 15,
    // The archive needs ZIP64 (more than 65,535 entries, or sizes or offsets from 4 GiB), which
    // payloads never use: the builder refuses such payloads.
    kXoPayloadErrorZip64 = 16,
};

struct XoPayloadEntry {
    XoStringRef name;
    uint32_t method;
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint32_t local_header_offset;
    // The entry was made from a symbolic link (Unix attributes of the central record).
    bool symbolic_link;
};

struct XoPayloadArchive {
    const uint8_t* base;
    uint64_t size;
    uint32_t count;
    uint32_t capacity;
    XoPayloadEntry* entries;
    // Each entry's name hashed normalised and caselessly: lookups compare names only where
    // these agree.
    uint32_t* hashes;
    // Open addressing over the hashes: each slot holds an entry's number plus one (0: empty), so
    // that a lookup meets the entries of one name in directory order.
    uint32_t* slots;
    uint32_t slot_mask;
    // A mapped file's view (unmapped by close); null for an archive read in place.
    const uint8_t* view;
    uint64_t view_size;
    // The entries inflated ahead of the requests on worker threads (made at the first
    // description or extraction).
    void* ahead;
};

struct XoPayloadDescription {
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
};

// The receiver of an entry's bytes: a chunk, its offset in the entry, the entry's size. False
// stops the extraction.
using XoPayloadSink = bool (*)(void* user, const uint8_t* bytes, uint32_t length, uint32_t offset,
                               uint32_t total);
using XoPayloadListCallback = bool (*)(void* user, XoStringRef name);

// The bytes of the ".payload" section behind its length word; false when there is no section or
// its length word is below 17 or larger than the section.
bool XoPayloadFindSection(const uint8_t*& r_base, uint64_t& r_size);
// A read-only view of the file at the native path.
bool XoPayloadMapFile(XoStringRef path, const uint8_t*& r_base, uint64_t& r_size);
void XoPayloadUnmapFile(const uint8_t* base, uint64_t size);

// Opens the archive over the bytes (borrowed). With `mapped` the bytes are a view from
// XoPayloadMapFile that the archive takes over, also when opening fails.
bool XoPayloadOpenArchive(const uint8_t* base, uint64_t size, bool mapped, XoPayloadArchive*& r_archive);
void XoPayloadCloseArchive(XoPayloadArchive* archive);
bool XoPayloadReadDirectory(XoPayloadArchive* archive);
bool XoPayloadListItems(XoPayloadArchive* archive, XoPayloadListCallback callback, void* user);
bool XoPayloadFindItem(XoPayloadArchive* archive, XoStringRef name, XoPayloadDescription& r_description);
bool XoPayloadExtractItem(XoPayloadArchive* archive, XoStringRef name, XoPayloadSink sink, void* user);
// The whole entry in a new buffer (XoMemoryDeallocate); an entry of size 0 gives null.
bool XoPayloadReadItem(XoPayloadArchive* archive, XoStringRef name, uint8_t*& r_bytes, uint32_t& r_length);

void XoPayloadSetLastError(uint32_t code);
uint32_t XoPayloadGetLastError();
