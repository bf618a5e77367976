// The payload archive reader. Sizes, CRC and method always come from the central directory; a
// local header gives only the lengths of its name and extra field.
#include "installer/payload_archive.h"

#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/image_sections.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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

// The last end record, searching backwards, whose fields fit the archive. r_zip64 is set when
// the first end record found follows a ZIP64 end locator.
bool FindEndRecord(const XoPayloadArchive* archive, EndRecord& r_end, bool& r_zip64) {
    r_zip64 = false;
    if (archive->size < kEndSize) return false;
    bool first = true;
    for (uint64_t offset = archive->size - kEndSize + 1; offset-- > 0;) {
        const uint8_t* record = archive->base + offset;
        if (U32(record) != kEndSignature) continue;
        if (first && offset >= 20 && U32(record - 20) == 0x07064b50) {
            r_zip64 = true;
            return false;
        }
        first = false;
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

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count;) {
        uint8_t lead = bytes[i];
        uint32_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
        if (length == 0 || count - i < length) return false;
        uint32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (uint32_t k = 1; k < length; k++) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            value = value << 6 | (bytes[i + k] & 0x3F);
        }
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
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
    uint32_t crc = libdeflate_crc32(0, data, entry.uncompressed_size);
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
            crc = libdeflate_crc32(crc, buffer, produced);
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
// the method can produce. The error, or none.
uint32_t Place(const XoPayloadArchive* archive, const XoPayloadEntry& entry, const uint8_t*& r_data) {
    if (entry.symbolic_link) return kXoPayloadErrorSymbolicLink;
    uint64_t local = entry.local_header_offset;
    if (local + kLocalSize > archive->size) return kXoPayloadErrorBadLocalSignature;
    const uint8_t* header = archive->base + local;
    if (U32(header) != kLocalSignature) return kXoPayloadErrorBadLocalSignature;
    uint64_t start = local + kLocalSize + U16(header + 26) + U16(header + 28);
    if (start + entry.compressed_size > archive->size) return kXoPayloadErrorDataBeyondArchive;
    // Only stored and deflated entries can be delivered.
    if (entry.method != 0 && entry.method != 8) return kXoPayloadErrorUnsupportedMethod;
    // A stored entry's bytes are its compressed bytes: both sizes must agree.
    if (entry.method == 0 && entry.compressed_size != entry.uncompressed_size)
        return kXoPayloadErrorBadOffsetOrSize;
    if (entry.method == 8 &&
        entry.uncompressed_size > uint64_t(entry.compressed_size) * kDeflateMaxRatio + 64)
        return kXoPayloadErrorBadOffsetOrSize;
    r_data = archive->base + start;
    return kXoPayloadErrorNone;
}

bool Locate(const XoPayloadArchive* archive, const XoPayloadEntry& entry, const uint8_t*& r_data) {
    uint32_t error = Place(archive, entry, r_data);
    return error == kXoPayloadErrorNone || Fail(error);
}

// An entry inflated whole into memory in one call (its size is known), its size and CRC checked
// (no error is recorded: an entry that fails here is delivered again the ordinary way, which
// records its error).
bool InflateWhole(libdeflate_decompressor* decompressor, const XoPayloadEntry& entry, const uint8_t* data,
                  std::vector<uint8_t>& r_bytes) {
    r_bytes.resize(entry.uncompressed_size);
    // Without a place for the size made, anything but exactly the entry's size fails.
    return libdeflate_deflate_decompress(decompressor, data, entry.compressed_size, r_bytes.data(),
                                         r_bytes.size(), nullptr) == LIBDEFLATE_SUCCESS &&
           libdeflate_crc32(0, r_bytes.data(), r_bytes.size()) == entry.crc;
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

// Inflation ahead of the requests: the deflated entries that are expected next (in the order
// the entries were described in, else the directory's) are inflated whole on worker threads
// and their CRC checked, a bounded number and size of them at a time; an extraction that finds
// its entry ready delivers it from memory in the chunks the ordinary way would make. Nothing
// changes but where the work is done: an entry that fails ahead, or was not taken ahead, is
// inflated in the request, which records its error as before.
constexpr uint32_t kAheadLargestEntry = 1u << 20;
constexpr uint32_t kAheadEntries = 32;
constexpr size_t kAheadBatch = 8;
constexpr uint64_t kAheadBytes = 8u << 20;
constexpr uint32_t kNowhere = UINT32_MAX;

class ReadAhead {
  public:
    explicit ReadAhead(const XoPayloadArchive* archive)
        : m_archive(archive), m_position(archive->count, kNowhere) {}

    ~ReadAhead() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // The entry was described: it is expected in that order (its first description counts).
    void described(uint32_t index) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_position[index] != kNowhere) return;
        m_position[index] = uint32_t(m_order.size());
        m_order.push_back(index);
    }

    // The entry's bytes when they were inflated ahead (false: inflate them now); the entries
    // expected after it are scheduled.
    bool take(uint32_t index, std::vector<uint8_t>& r_bytes) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_order.empty()) {
            for (uint32_t i = 0; i < m_archive->count; i++) {
                m_position[i] = i;
                m_order.push_back(i);
            }
        }
        uint32_t at = m_position[index];
        auto found = m_slots.find(index);
        if (found != m_slots.end() && found->second.state == kQueued) {
            // Not started yet: the request inflates it at once.
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), index));
            m_pending_bytes -= found->second.size;
            m_slots.erase(found);
            m_taken = at;
            schedule(index);
            return false;
        }
        if (found == m_slots.end()) {
            // Not taken ahead: in the expected order (an entry passed over), or elsewhere, where
            // the schedule restarts after it and what was taken ahead for elsewhere is dropped.
            bool in_order = at != kNowhere && m_taken != kNowhere && at > m_taken && at < m_next;
            if (!in_order) {
                m_queue.clear();
                for (auto slot = m_slots.begin(); slot != m_slots.end();) {
                    if (slot->second.state == kWorking) {
                        ++slot;
                        continue;
                    }
                    m_pending_bytes -= slot->second.size;
                    slot = m_slots.erase(slot);
                }
                m_next = at == kNowhere ? kNowhere : at + 1;
            }
            m_taken = at;
            schedule(index);
            return false;
        }
        m_taken = at;
        schedule(index);
        found = m_slots.find(index);
        if (found->second.state == kWorking) {
            m_waiting = true;
            m_ready.wait(hold, [&] { return found->second.state != kWorking; });
            m_waiting = false;
        }
        bool inflated = found->second.state == kDone;
        if (inflated) r_bytes.swap(found->second.bytes);
        m_pending_bytes -= found->second.size;
        m_slots.erase(found);
        schedule(kNowhere);
        return inflated;
    }

  private:
    enum State { kQueued, kWorking, kDone, kFailed };
    struct Slot {
        State state = kQueued;
        uint32_t size = 0;
        const uint8_t* data = nullptr;
        std::vector<uint8_t> bytes;
    };

    // Queues the expected entries from m_next on while the bounds allow (the lock is held).
    void schedule(uint32_t requested) {
        if (!startThreads()) return;
        // Entries finished for a place the requests have passed or left are dropped.
        for (auto slot = m_slots.begin(); slot != m_slots.end();) {
            uint32_t at = m_position[slot->first];
            bool ahead = at != kNowhere && (m_taken == kNowhere || at > m_taken) && at < m_next;
            if (slot->first == requested || slot->second.state == kQueued || slot->second.state == kWorking ||
                ahead) {
                ++slot;
                continue;
            }
            m_pending_bytes -= slot->second.size;
            slot = m_slots.erase(slot);
        }
        while (m_next < m_order.size() && m_slots.size() < kAheadEntries) {
            uint32_t index = m_order[m_next];
            const XoPayloadEntry& entry = m_archive->entries[index];
            const uint8_t* data = nullptr;
            if (index == requested || m_slots.count(index) != 0 || entry.method != 8 ||
                entry.uncompressed_size == 0 || entry.uncompressed_size > kAheadLargestEntry ||
                Place(m_archive, entry, data) != kXoPayloadErrorNone) {
                m_next++;
                continue;
            }
            if (m_pending_bytes + entry.uncompressed_size > kAheadBytes) break;
            m_next++;
            Slot& slot = m_slots[index];
            slot.size = entry.uncompressed_size;
            slot.data = data;
            m_pending_bytes += slot.size;
            m_queue.push_back(index);
        }
        wake();
    }

    // Wakes an idle worker when a batch of entries waits, or when the entries waiting are all
    // there is to do (the bounds hold back more, or the end is near) and too few are ready or
    // being inflated. Each wake-up costs the requests' thread a system call and the workers a
    // turn at the lock, so an awake worker takes the whole queue before it sleeps again (the lock
    // is held).
    void wake() {
        if (m_idle == 0 || m_queue.empty()) return;
        size_t under_way = m_slots.size() - m_queue.size();
        if (m_queue.size() >= kAheadBatch || under_way < kAheadBatch) m_wake.notify_one();
    }

    // The workers, started at the first schedule: false when there are none (one core, or no
    // thread could be started).
    bool startThreads() {
        if (m_started) return !m_threads.empty();
        m_started = true;
        unsigned cores = std::thread::hardware_concurrency();
        unsigned workers = cores > 4 ? 3 : cores > 1 ? cores - 1 : 0;
        try {
            for (unsigned i = 0; i < workers; i++)
                m_threads.emplace_back([this] { work(); });
        } catch (...) {
            m_threads.shrink_to_fit();
        }
        return !m_threads.empty();
    }

    void work() {
        // Each worker's own decompressor (none: the requests inflate everything).
        std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
            libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            while (!m_stopping && m_queue.empty()) {
                m_idle++;
                m_wake.wait(hold);
                m_idle--;
            }
            if (m_stopping) return;
            // Another batch waiting while this worker inflates one: a second worker joins in.
            if (m_queue.size() > kAheadBatch) wake();
            uint32_t index = m_queue.front();
            m_queue.pop_front();
            Slot& slot = m_slots[index];
            slot.state = kWorking;
            const XoPayloadEntry& entry = m_archive->entries[index];
            const uint8_t* data = slot.data;
            hold.unlock();
            std::vector<uint8_t> bytes;
            bool inflated = false;
            try {
                inflated = decompressor != nullptr && InflateWhole(decompressor.get(), entry, data, bytes);
            } catch (...) {
                inflated = false;
            }
            hold.lock();
            slot.bytes.swap(bytes);
            slot.state = inflated ? kDone : kFailed;
            if (m_waiting) m_ready.notify_one();
        }
    }

    const XoPayloadArchive* m_archive;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_ready;
    std::vector<std::thread> m_threads;
    bool m_started = false;
    bool m_stopping = false;
    // The workers waiting for entries, and whether the requests' thread waits for one.
    uint32_t m_idle = 0;
    bool m_waiting = false;
    // The expected order of the entries, and each entry's place in it.
    std::vector<uint32_t> m_order;
    std::vector<uint32_t> m_position;
    uint32_t m_next = kNowhere;
    // The place of the entry asked for last.
    uint32_t m_taken = kNowhere;
    std::unordered_map<uint32_t, Slot> m_slots;
    std::deque<uint32_t> m_queue;
    uint64_t m_pending_bytes = 0;
};

// The entry's bytes from memory, in the chunks inflating them would have delivered.
bool DeliverInflated(const XoPayloadEntry& entry, const std::vector<uint8_t>& bytes, XoPayloadSink sink,
                     void* user) {
    for (uint32_t offset = 0; offset < entry.uncompressed_size; offset += kChunkSize) {
        uint32_t length =
            entry.uncompressed_size - offset < kChunkSize ? entry.uncompressed_size - offset : kChunkSize;
        if (!sink(user, bytes.data() + offset, length, offset, entry.uncompressed_size)) return false;
    }
    return true;
}

ReadAhead* ReadAheadOf(XoPayloadArchive* archive) {
    if (archive->ahead == nullptr) archive->ahead = new (std::nothrow) ReadAhead(archive);
    return static_cast<ReadAhead*>(archive->ahead);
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
    auto* archive = new (std::nothrow)
        XoPayloadArchive{base, size, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr};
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
    // The workers end (each finishing its entry) before anything they read goes.
    delete static_cast<ReadAhead*>(archive->ahead);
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
    // A ZIP64 archive (its end locator before the end record, or fields at their ZIP64
    // markers): the classic record tells only part of it.
    bool zip64 = false;
    if (!FindEndRecord(archive, end, zip64))
        return Fail(zip64 ? kXoPayloadErrorZip64 : kXoPayloadErrorNoEndRecord);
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
        if (entry.compressed_size == 0xFFFFFFFF || entry.uncompressed_size == 0xFFFFFFFF ||
            entry.local_header_offset == 0xFFFFFFFF)
            return Fail(kXoPayloadErrorZip64);
        if (entry.local_header_offset > end.directory_offset || entry.compressed_size > end.directory_offset)
            return Fail(kXoPayloadErrorBadOffsetOrSize);
        uint32_t mode = U32(record + 38) >> 16;
        entry.symbolic_link = (made_by >> 8) == 3 && (mode & 0170000) == 0120000;
        // Without the flag a name is still UTF-8 when its bytes are: archivers on this system
        // write the file system's UTF-8 names without setting it.
        const uint8_t* name_bytes = record + kCentralSize;
        XoStringEncoding encoding = (flags & kFlagUTF8) != 0 || IsUtf8(name_bytes, name_length)
                                        ? kXoStringEncodingUTF8
                                        : kXoStringEncodingNative;
        if (!XoStringCreateWithBytes(name_bytes, name_length, encoding, false, entry.name))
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
    if (ReadAhead* ahead = ReadAheadOf(archive)) ahead->described(uint32_t(entry - archive->entries));
    r_description = {entry->crc, entry->compressed_size, entry->uncompressed_size};
    return true;
}

bool XoPayloadExtractItem(XoPayloadArchive* archive, XoStringRef name, XoPayloadSink sink, void* user) {
    const XoPayloadEntry* entry = Find(archive, name);
    const uint8_t* data = nullptr;
    if (entry == nullptr || !Locate(archive, *entry, data)) return false;
    std::vector<uint8_t> bytes;
    ReadAhead* ahead = ReadAheadOf(archive);
    if (ahead != nullptr && ahead->take(uint32_t(entry - archive->entries), bytes))
        return DeliverInflated(*entry, bytes, sink, user);
    return Deliver(*entry, data, sink, user);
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
