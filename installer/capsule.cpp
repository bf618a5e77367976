// The capsule reader. Every byte leaves the inflater through Inflate, which keeps the running
// MD5; the input is read from the buckets 4 bytes at a time at the end and the last 4 bytes held
// are never offered to the inflater, so a stream must end at least 4 bytes before its input does.
#include "installer/capsule.h"

#include "exec/message_digest.h"
#include "foundation/values/memory.h"
#include "platform/windows/system_interface.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The fixed size of the input buffer, the step by which the output buffer grows, and the most that
// a forward seek inflates at a time.
constexpr uint32_t kBufferSize = 4096;

// One piece of input, backed by either memory or an open file, never both. `remaining` counts the
// bytes not yet read and `offset` is where the next one lies, for a file counted from its
// beginning. Unless `borrowed` is set, the bucket owns its backing.
struct Bucket {
    Bucket* next = nullptr;
    uint32_t remaining = 0;
    const uint8_t* memory = nullptr;
    XoIOHandle* file = nullptr;
    bool borrowed = false;
    uint32_t offset = 0;
};

} // namespace

struct XoCapsule {
    Bucket* head = nullptr;
    Bucket* tail = nullptr;
    bool complete = false;
    // The sum of `remaining` over the queued buckets: Append adds to it and ReadBuckets subtracts,
    // so it can be tested without walking the list.
    uint64_t available = 0;
    bool deferred = false;
    // Set when the deflate stream has ended or the last of complete input has been read. Inflate
    // then makes one more pass per call but reads no more buckets.
    bool ended = false;

    uint8_t* input = nullptr;
    // Bytes from `input_used` up to `input_held` are read but not yet consumed by the inflater.
    uint32_t input_held = 0;
    uint32_t input_used = 0;

    uint8_t* output = nullptr;
    // Counts bytes from the front of `output`. They belong to the current section alone, because
    // FillOutput is never asked for more than its header, data and padding.
    uint32_t output_held = 0;
    uint32_t output_capacity = 0;

    z_stream inflater{};
    bool inflating = false;
    XoMD5Context md5;
    // The MD5 of all inflated bytes before the current section. It lags behind `md5`, which may
    // already cover the section itself, and moves on only once the section is finished.
    uint8_t digest[16] = {};

    // The section being streamed.
    bool stepped_back = false;
    bool have_last = false;
    uint8_t last_byte = 0;
    uint32_t section_length = 0;
    // The offset of the next byte to deliver, counted from the start of the section's data. A step
    // back lowers it by one although the inflater does not move.
    uint32_t position = 0;

    XoCapsuleCallback callback = nullptr;
    void* user = nullptr;
};

namespace {

void FreeBucket(Bucket* bucket) {
    if (!bucket->borrowed) {
        XoMemoryDeallocate(const_cast<uint8_t*>(bucket->memory));
        if (bucket->file != nullptr) bucket->file->close();
    }
    delete bucket;
}

// Takes ownership of the bucket. `complete` replaces the earlier mark, so the latest call decides
// whether more input is expected.
bool Append(XoCapsule* capsule, Bucket* bucket, bool complete) {
    if (capsule->tail == nullptr)
        capsule->head = bucket;
    else
        capsule->tail->next = bucket;
    capsule->tail = bucket;
    capsule->available += bucket->remaining;
    capsule->complete = complete;
    return true;
}

// Up to `want` bytes from the buckets into the destination; when less is available, what is
// available rounded down to a multiple of 4.
bool ReadBuckets(XoCapsule* capsule, uint8_t* destination, uint32_t want, uint32_t& r_count) {
    // With 4096 wanted and 10 available, 8 are read and 2 stay queued until more input arrives.
    if (want > capsule->available) want = static_cast<uint32_t>(capsule->available & ~uint64_t(3));
    uint32_t count = 0;
    while (count < want && capsule->head != nullptr) {
        Bucket* bucket = capsule->head;
        uint32_t take = std::min(want - count, bucket->remaining);
        if (bucket->memory != nullptr) {
            // Each read seeks first, so the position comes from the bucket and not from wherever
            // the handle was left.
            std::memcpy(destination + count, bucket->memory + bucket->offset, take);
        } else if (XoIOHandleSeekSet(bucket->file, bucket->offset) != kXoIOStatusOk ||
                   XoIOHandleReadExact(destination + count, take, bucket->file) != kXoIOStatusOk) {
            return false;
        }
        bucket->remaining -= take;
        bucket->offset += take;
        capsule->available -= take;
        count += take;
        if (bucket->remaining == 0) {
            capsule->head = bucket->next;
            // Without this reset Append would link the next bucket to a freed one.
            if (capsule->head == nullptr) capsule->tail = nullptr;
            FreeBucket(bucket);
        }
    }
    r_count = count;
    return true;
}

// Offers the inflater every held input byte but the last 4.
void OfferInput(XoCapsule* capsule) {
    // With 100 bytes held and 20 used, 76 are offered. With 4 or fewer unconsumed the answer is 0,
    // and the test comes before the subtraction so that it cannot wrap.
    uint32_t offered =
        capsule->input_held > capsule->input_used + 4 ? capsule->input_held - capsule->input_used - 4 : 0;
    capsule->inflater.next_in = capsule->input + capsule->input_used;
    capsule->inflater.avail_in = offered;
}

// Inflates up to `count` bytes into the destination, adding them to the running MD5.
bool Inflate(XoCapsule* capsule, uint8_t* destination, uint32_t count, uint32_t& r_produced) {
    r_produced = 0;
    if (count == 0) return true;
    z_stream& z = capsule->inflater;
    z.next_out = destination;
    z.avail_out = count;
    bool failed = false;
    for (;;) {
        OfferInput(capsule);
        // Kept to work out how much input this pass consumed and, further down, whether it
        // achieved anything at all.
        uInt before_in = z.avail_in;
        uInt before_out = z.avail_out;
        // Called even without new input: the inflater may hold output that did not fit before.
        int status = inflate(&z, Z_NO_FLUSH);
        capsule->input_used += before_in - z.avail_in;
        if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR ||
            status == Z_NEED_DICT) {
            failed = true;
            break;
        }
        if (status == Z_STREAM_END) capsule->ended = true;
        // Input is read only while output is still wanted. Fewer than 4 available bytes would be
        // rounded down to none, so the call ends short and a later one can resume.
        if (z.avail_out == 0 || capsule->ended || capsule->available < 4) break;
        uint32_t unconsumed = capsule->input_held - capsule->input_used;
        // Moving the few unconsumed bytes to the front makes room for nearly a full buffer. With
        // 16 or more left, new input goes behind them, and when the buffer is full `want` is 0 and
        // the loop simply inflates on.
        if (unconsumed < 16) {
            std::memmove(capsule->input, capsule->input + capsule->input_used, unconsumed);
            capsule->input_held = unconsumed;
            capsule->input_used = 0;
        }
        uint32_t want = std::min(kBufferSize - capsule->input_held, kBufferSize);
        uint32_t got = 0;
        if (!ReadBuckets(capsule, capsule->input + capsule->input_held, want, got)) {
            failed = true;
            break;
        }
        capsule->input_held += got;
        // Complete input that yields less than was asked has no more to give. The loop still goes
        // round once, so that the bytes just read are inflated before the test above ends it.
        if (capsule->complete && got < want) capsule->ended = true;
        // No input taken, no output made and nothing new read: the inflater cannot go on.
        if (got == 0 && before_in == z.avail_in && before_out == z.avail_out) break;
    }
    // Bytes made before a failure are still counted and digested, so the caller may see both a
    // count and false.
    r_produced = count - z.avail_out;
    if (r_produced > 0 && !capsule->md5.update(destination, r_produced)) failed = true;
    return !failed;
}

// Rounds up to whole 4096-byte steps: 5000 becomes 8192. The sum is 64 bits wide so that a size
// near the 32-bit limit is refused instead of wrapping. The buffer may move, so no pointer into it
// may be kept across a call.
bool GrowOutput(XoCapsule* capsule, uint32_t size) {
    if (capsule->output_capacity >= size) return true;
    uint64_t capacity = (uint64_t(size) + kBufferSize - 1) / kBufferSize * kBufferSize;
    if (capacity > UINT32_MAX) return false;
    uint8_t* grown = nullptr;
    if (!XoMemoryReallocateTyped(capsule->output, capacity, grown)) return false;
    capsule->output = grown;
    capsule->output_capacity = static_cast<uint32_t>(capacity);
    return true;
}

// Makes the output buffer hold `size` bytes; r_held says whether it does.
bool FillOutput(XoCapsule* capsule, uint32_t size, bool& r_held) {
    r_held = false;
    if (!GrowOutput(capsule, size)) return false;
    // Only the gap is inflated: with 4 bytes held and 8 wanted, 4 more are made. What an
    // unsuccessful attempt produced stays held, which lets processing resume when more input is
    // added.
    if (capsule->output_held < size) {
        uint32_t produced = 0;
        if (!Inflate(capsule, capsule->output + capsule->output_held, size - capsule->output_held, produced))
            return false;
        capsule->output_held += produced;
    }
    r_held = capsule->output_held >= size;
    return true;
}

uint32_t ReadWord(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The section stream of streamed mode.
uint32_t SectionRead(void* context, void* buffer, uint32_t size, uint32_t& r_count) {
    auto* capsule = static_cast<XoCapsule*>(context);
    auto* destination = static_cast<uint8_t*>(buffer);
    r_count = 0;
    uint32_t left = capsule->section_length - capsule->position;
    if (size > left) size = left;
    // A request for no bytes inside the section succeeds. The end is reported only when nothing is
    // left.
    if (size == 0) return left == 0 ? kXoIOStatusEnd : kXoIOStatusOk;
    uint32_t count = 0;
    if (capsule->stepped_back) {
        // The inflater cannot go back, so the byte stepped over is served from this copy.
        destination[count++] = capsule->last_byte;
        capsule->stepped_back = false;
    }
    // Bytes inflated by an earlier buffered attempt come first. The header has been removed, so an
    // index into `output` equals a position in the section. Beyond `output_held` the inflater
    // stands at the next byte and can write straight into the destination.
    if (count < size && capsule->output_held > capsule->position + count) {
        uint32_t take = std::min(size - count, capsule->output_held - (capsule->position + count));
        std::memcpy(destination + count, capsule->output + capsule->position + count, take);
        count += take;
    }
    bool failed = false;
    if (count < size) {
        uint32_t produced = 0;
        failed = !Inflate(capsule, destination + count, size - count, produced);
        count += produced;
    }
    if (count > 0) {
        capsule->last_byte = destination[count - 1];
        capsule->have_last = true;
    }
    capsule->position += count;
    r_count = count;
    if (failed) return kXoIOStatusError;
    return count == 0 ? kXoIOStatusEnd : kXoIOStatusOk;
}

int64_t SectionTell(void* context) {
    return static_cast<XoCapsule*>(context)->position;
}

uint32_t SectionSeekSet(void* context, int64_t offset) {
    auto* capsule = static_cast<XoCapsule*>(context);
    // Forward only, since inflated bytes are not kept. The end of the section itself is a valid
    // target.
    if (offset < capsule->position) return kXoIOStatusError;
    if (offset == capsule->position) return kXoIOStatusOk;
    if (offset > capsule->section_length) return kXoIOStatusError;
    uint32_t skip = static_cast<uint32_t>(offset - capsule->position);
    // A stepped-back byte is the first one skipped.
    if (capsule->stepped_back) {
        capsule->stepped_back = false;
        capsule->position++;
        skip--;
    }
    if (skip > 0 && capsule->output_held > capsule->position) {
        uint32_t take = std::min(skip, capsule->output_held - capsule->position);
        capsule->position += take;
        skip -= take;
    }
    uint8_t scratch[kBufferSize];
    while (skip > 0) {
        uint32_t piece = std::min(skip, kBufferSize);
        uint32_t produced = 0;
        // Skipped bytes still pass through Inflate so that the digest covers them. Coming up short
        // means the stream ended inside the section.
        if (!Inflate(capsule, scratch, piece, produced) || produced != piece) return kXoIOStatusError;
        capsule->position += piece;
        skip -= piece;
    }
    return kXoIOStatusOk;
}

// Only a step back of one byte, once before the next read.
uint32_t SectionSeekCurrent(void* context, int64_t offset) {
    auto* capsule = static_cast<XoCapsule*>(context);
    if (offset == 0) return kXoIOStatusOk;
    if (offset != -1 || capsule->stepped_back || !capsule->have_last || capsule->position == 0)
        return kXoIOStatusError;
    capsule->stepped_back = true;
    capsule->position--;
    return kXoIOStatusOk;
}

constexpr XoIOCallbacks kSectionCallbacks = {SectionRead, SectionTell, SectionSeekSet, SectionSeekCurrent};

} // namespace

bool XoCapsuleOpen(XoCapsuleCallback callback, void* user, XoCapsule*& r_capsule) {
    auto* capsule = new (std::nothrow) XoCapsule();
    if (capsule == nullptr) return false;
    capsule->callback = callback;
    capsule->user = user;
    // Negative window bits select raw deflate, without a zlib header or checksum. The inflater is
    // set up last, so a failure here leaves no inflater state to end.
    if (!XoMemoryAllocateTyped(kBufferSize, capsule->input) ||
        !XoMemoryAllocateTyped(kBufferSize, capsule->output) ||
        inflateInit2(&capsule->inflater, -15) != Z_OK) {
        XoMemoryDeallocate(capsule->input);
        XoMemoryDeallocate(capsule->output);
        delete capsule;
        return false;
    }
    // From here on XoCapsuleClose can undo everything, including the inflater.
    capsule->inflating = true;
    capsule->output_capacity = kBufferSize;
    // Nothing comes before the first section, so its digest is the MD5 of no bytes.
    if (!capsule->md5.init() || !XoMD5Buffer(nullptr, 0, capsule->digest)) {
        XoCapsuleClose(capsule);
        return false;
    }
    r_capsule = capsule;
    return true;
}

void XoCapsuleClose(XoCapsule* capsule) {
    if (capsule == nullptr) return;
    while (capsule->head != nullptr) {
        // Saved first because FreeBucket deletes the node that holds the link.
        Bucket* next = capsule->head->next;
        FreeBucket(capsule->head);
        capsule->head = next;
    }
    if (capsule->inflating) inflateEnd(&capsule->inflater);
    XoMemoryDeallocate(capsule->input);
    XoMemoryDeallocate(capsule->output);
    delete capsule;
}

namespace {

// An empty range adds nothing but its completeness: a bucket of no bytes would never be read
// away and would count as input left over at the end.
bool AddNothing(XoCapsule* capsule, bool complete) {
    capsule->complete = complete;
    return true;
}

} // namespace

bool XoCapsuleAddBuffer(XoCapsule* capsule, const void* bytes, uint32_t length, bool complete) {
    if (length == 0) return AddNothing(capsule, complete);
    auto* bucket = new (std::nothrow) Bucket();
    if (bucket == nullptr) return false;
    bucket->memory = static_cast<const uint8_t*>(bytes);
    bucket->remaining = length;
    bucket->borrowed = true;
    return Append(capsule, bucket, complete);
}

bool XoCapsuleAddBufferCopy(XoCapsule* capsule, const void* bytes, uint32_t length, bool complete) {
    if (length == 0) return AddNothing(capsule, complete);
    void* copy = nullptr;
    if (!XoMemoryAllocateCopy(bytes, length, copy)) return false;
    auto* bucket = new (std::nothrow) Bucket();
    if (bucket == nullptr) {
        XoMemoryDeallocate(copy);
        return false;
    }
    bucket->memory = static_cast<const uint8_t*>(copy);
    bucket->remaining = length;
    return Append(capsule, bucket, complete);
}

bool XoCapsuleAddFile(XoCapsule* capsule, XoStringRef path, uint32_t offset, bool complete) {
    XoIOHandle* file = XoSystemOpenFile(path, kXoFileOpenRead, false, false, 0);
    if (file == nullptr) return false;
    int64_t size = XoIOHandleGetSize(file);
    // Also catches a negative size. What follows the offset must fit the bucket's 32-bit count.
    if (size < offset || size - offset > UINT32_MAX) {
        file->close();
        return false;
    }
    if (size == offset) {
        file->close();
        if (complete) capsule->complete = true;
        return true;
    }
    auto* bucket = new (std::nothrow) Bucket();
    if (bucket == nullptr) {
        file->close();
        return false;
    }
    // The bucket keeps the file open until its last byte is read or the capsule is closed.
    bucket->file = file;
    bucket->remaining = static_cast<uint32_t>(size - offset);
    bucket->offset = offset;
    return Append(capsule, bucket, complete);
}

// Once set, the mark stays set, even after complete input has let the large section through.
bool XoCapsuleIsDeferred(XoCapsule* capsule) {
    return capsule->deferred;
}

// Each turn reads a header, wraps the data in a stream, calls the callback and then moves past the
// section. If input runs out, the inflated bytes stay in `output` and the next call reads the same
// header again.
bool XoCapsuleProcess(XoCapsule* capsule) {
    if (!capsule->complete && capsule->deferred) return true;
    bool result = true;
    while (result) {
        bool held = false;
        if (!FillOutput(capsule, 4, held)) return false;
        if (!held) break;
        uint32_t first = ReadWord(capsule->output);
        uint32_t second = 0;
        uint32_t header_size = 4;
        if ((first & 0x80000000u) != 0) {
            header_size = 8;
            if (!FillOutput(capsule, 8, held)) return false;
            if (!held) break;
            second = ReadWord(capsule->output + 4);
        }
        // The second word carries the type's bits from 7 up in its top 24 bits and the length's
        // top 8 bits below them. Words 0xC8000005 and 0x00000101 give type 0x48 | 0x80 = 200 and
        // length 5 + 0x1000000; the shift by 24 drops the type bits.
        uint32_t type = (first >> 24 & 0x7F) | ((second >> 1) & 0x7FFFFF80u);
        uint32_t length = (first & 0xFFFFFFu) | (second << 24);

        XoIOHandle* stream = nullptr;
        bool streamed = capsule->complete;
        if (!streamed) {
            // Tested before the sum below, which therefore cannot overflow. The header stays held
            // for the call that has the complete input.
            if (length > kXoCapsuleBufferedLimit) {
                capsule->deferred = true;
                break;
            }
            // The padding is waited for too: a 4-byte header with 5 data bytes needs 12 bytes.
            uint32_t padded = (header_size + length + 3) & ~3u;
            if (!FillOutput(capsule, padded, held)) return false;
            if (!held) break;
            stream = XoIOHandleCreateForData(capsule->output + header_size, length);
        } else {
            // Dropping the header makes `output` start at section position 0, as SectionRead and
            // SectionSeekSet expect. Data left by a buffered attempt is kept.
            std::memmove(capsule->output, capsule->output + header_size, capsule->output_held - header_size);
            capsule->output_held -= header_size;
            capsule->stepped_back = false;
            capsule->have_last = false;
            capsule->position = 0;
            capsule->section_length = length;
            stream = XoIOHandleCreateForCallbacks(&kSectionCallbacks, capsule);
        }
        if (stream == nullptr) return false;

        // A buffered section is already in the running MD5 by now, yet `digest` still describes
        // only what came before it.
        result = capsule->callback(capsule->user, capsule->digest, type, length, stream);
        if (result) {
            if (streamed) {
                uint64_t padded = (uint64_t(length) + 3) & ~uint64_t(3);
                // Widening the section to its padded length lets the seek pass over both unread
                // data and padding: with length 5 and 3 bytes read, it goes from 3 to 8. The
                // 64-bit sum catches a length whose padding exceeds 32 bits.
                capsule->section_length = static_cast<uint32_t>(std::min<uint64_t>(padded, UINT32_MAX));
                if (padded > UINT32_MAX || SectionSeekSet(capsule, capsule->section_length) != kXoIOStatusOk)
                    result = false;
            }
            // The running MD5 goes on into the next section, so the digest is taken from a copy.
            if (result && !capsule->md5.finalCopy(capsule->digest)) result = false;
            capsule->output_held = 0;
        }
        stream->close();
    }
    // Bytes still held are a header cut short, and a bucket still queued is input the inflater
    // never received.
    if (capsule->complete && (capsule->output_held > 0 || capsule->head != nullptr)) return false;
    return result;
}

// Both words are written in either case, so `r_header` needs room for 8 bytes even when the answer
// is 4. Type 200 with length 0x1000005 gives 0xC8000005 and 0x00000101. The type's top bit has no
// place in the header and is dropped.
uint32_t XoCapsuleEncodeHeader(uint32_t type, uint32_t length, uint8_t r_header[8]) {
    bool long_header = type > 0x7F || length > 0xFFFFFF;
    uint32_t first = (type & 0x7F) << 24 | (length & 0xFFFFFF) | (long_header ? 0x80000000u : 0);
    uint32_t second = (type & 0x7FFFFF80u) << 1 | length >> 24;
    for (int i = 0; i < 4; i++) {
        r_header[i] = static_cast<uint8_t>(first >> (24 - 8 * i));
        r_header[4 + i] = static_cast<uint8_t>(second >> (24 - 8 * i));
    }
    return long_header ? 8 : 4;
}
