// The digest engines (MD5, SHA-224 and SHA-256 our own, the others over the security library's EVP
// interface), and the digest functions of the script language: md5Digest, sha1Digest and
// messageDigest.
#include "exec/message_digest.h"

#include "exec/library_security.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/url_verbs.h"
#include "script/interpreter/exec_context.h"

#include <openssl/evp.h>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

// The library's free accepts null, so a context that was not started needs no check here.
XoDigestContext::~XoDigestContext() {
    EVP_MD_CTX_free(m_state);
}

// A non-zero m_length marks a started context, and update, final and finalCopy test only that. It
// is set last, so a failed start leaves an engine that refuses bytes, even if it was running
// before.
bool XoDigestContext::start(const EVP_MD* algorithm) {
    // The library's state is allocated once and kept after final; starting again resets the same
    // object instead of making a new one.
    if (m_state == nullptr) m_state = EVP_MD_CTX_new();
    if (m_state == nullptr || algorithm == nullptr || EVP_DigestInit_ex(m_state, algorithm, nullptr) != 1) {
        m_length = 0;
        return false;
    }
    m_length = static_cast<uint32_t>(EVP_MD_get_size(algorithm));
    return true;
}

// An empty block succeeds without reaching the library, so a null pointer is fine when length is
// 0.
bool XoDigestContext::update(const void* bytes, size_t length) {
    if (m_length == 0) return false;
    return length == 0 || EVP_DigestUpdate(m_state, bytes, length) == 1;
}

// r_digest must have room for digestLength() bytes. Read that length before the call: the context
// is spent even when the library fails, and digestLength() is 0 afterwards.
bool XoDigestContext::final(uint8_t* r_digest) {
    if (m_length == 0) return false;
    unsigned int written = 0;
    bool done = EVP_DigestFinal_ex(m_state, r_digest, &written) == 1 && written == m_length;
    m_length = 0;
    return done;
}

// EVP_DigestFinal_ex ends the state it is given, so it runs on a duplicate. The duplicate is freed
// on success and failure alike, and m_state keeps taking updates.
bool XoDigestContext::finalCopy(uint8_t* r_digest) const {
    if (m_length == 0) return false;
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned int written = 0;
    bool done = copy != nullptr && EVP_MD_CTX_copy_ex(copy, m_state) == 1 &&
                EVP_DigestFinal_ex(copy, r_digest, &written) == 1 && written == m_length;
    EVP_MD_CTX_free(copy);
    return done;
}

namespace {

// The per-round shifts and the sines' constants of RFC 1321.
constexpr uint8_t kMD5Shifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr uint32_t kMD5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

} // namespace

// Also restarts a used or spent context. m_pending needs no clearing, because m_length says how
// many of its bytes count, and that is now 0.
bool XoMD5Context::init() {
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_length = 0;
    m_started = true;
    return true;
}

// Folds exactly 64 bytes into m_state. The words are built from single bytes by shifts, so neither
// the alignment of the input nor the byte order of the processor matters.
void XoMD5Context::block(const uint8_t* bytes) {
    uint32_t words[16];
    for (uint32_t i = 0; i < 16; ++i)
        words[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                   uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24;
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // One step: the round's function of b, c and d, then the rotation of the four words.
    auto step = [&](uint32_t i, uint32_t f, uint32_t g) {
        // The old d is saved first, because the lines below overwrite it. f was computed at the
        // call from the words before the rotation, so overwriting them here does not disturb it.
        uint32_t next = d;
        d = c;
        c = b;
        // b still holds its old value here, which c has just received. The sums wrap at 32 bits,
        // as the algorithm needs.
        b = b + std::rotl(a + f + kMD5Sines[i] + words[g], kMD5Shifts[i]);
        a = next;
    };
    for (uint32_t i = 0; i < 16; ++i)
        step(i, (b & c) | (~b & d), i);
    // Each later round reads the same 16 words in another order: here steps 16, 17 and 18 take
    // words 1, 6 and 11.
    for (uint32_t i = 16; i < 32; ++i)
        step(i, (d & b) | (~d & c), (5 * i + 1) % 16);
    // Steps 32, 33 and 34 take words 5, 8 and 11.
    for (uint32_t i = 32; i < 48; ++i)
        step(i, b ^ c ^ d, (3 * i + 5) % 16);
    // Steps 48, 49 and 50 take words 0, 7 and 14.
    for (uint32_t i = 48; i < 64; ++i)
        step(i, c ^ (b | ~d), (7 * i) % 16);
    // The result is added to the state from before the block, which chains each block to the ones
    // ahead of it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

// Bytes that do not fill a block wait in m_pending. With 10 waiting and 100 coming in, 54 complete
// the first block, and the other 46 are too few for a second and are kept.
bool XoMD5Context::update(const void* bytes, size_t length) {
    if (!m_started) return false;
    const auto* in = static_cast<const uint8_t*>(bytes);
    // The number of waiting bytes is not stored but follows from the total, so it has to be read
    // before m_length grows.
    size_t used = size_t(m_length % 64);
    m_length += length;
    if (used > 0) {
        size_t take = std::min(length, 64 - used);
        std::memcpy(m_pending + used, in, take);
        in += take;
        length -= take;
        // Still short of a full block: the bytes were added to the waiting ones and nothing can be
        // compressed yet.
        if (used + take < 64) return true;
        block(m_pending);
    }
    for (; length >= 64; in += 64, length -= 64)
        block(in);
    // At most 63 bytes are left, so they fit. The test also keeps memcpy away from the null
    // pointer that FeedNothing passes with length 0.
    if (length > 0) std::memcpy(m_pending, in, length);
    return true;
}

bool XoMD5Context::final(uint8_t* r_digest) {
    if (!m_started) return false;
    // A 1 bit, zeros up to 56 bytes of the last block, then the length in bits, little-endian.
    uint64_t bits = m_length * 8;
    // 72 bytes is the longest padding: with 56 bytes waiting, 64 bytes of filler and the 8 of the
    // length are needed.
    uint8_t padding[72] = {0x80};
    size_t used = size_t(m_length % 64);
    // The filler runs to byte 56 of this block or, when the length no longer fits, of the next.
    // With 3 bytes waiting it is 53 (3 + 53 + 8 = 64), with 55 it is 1, and with 56 it is 64.
    size_t count = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i)
        padding[count + size_t(i)] = uint8_t(bits >> (8 * i));
    // update adds the padding to m_length too, which is why the bit count was taken beforehand.
    // The input now ends on a block boundary, so every byte has gone into m_state.
    update(padding, count + 8);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            r_digest[4 * i + j] = uint8_t(m_state[i] >> (8 * j));
    m_started = false;
    return true;
}

// All members are plain values, so an ordinary copy is an independent state, and finishing it
// leaves this one running.
bool XoMD5Context::finalCopy(uint8_t* r_digest) const {
    XoMD5Context copy = *this;
    return copy.final(r_digest);
}

bool XoSHA1Context::init() {
    return start(EVP_sha1());
}

namespace {

constexpr uint32_t kSHA256Rounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// FIPS 180-4's compression of 64-byte blocks, in plain C++.
void SHA256BlocksPortable(uint32_t state[8], const uint8_t* bytes, size_t blocks) {
    // Zero blocks leave the state as it was. The input needs no alignment, since the words are
    // read byte by byte, highest byte first.
    for (; blocks > 0; blocks--, bytes += 64) {
        uint32_t w[64];
        for (uint32_t i = 0; i < 16; i++)
            w[i] = uint32_t(bytes[4 * i]) << 24 | uint32_t(bytes[4 * i + 1]) << 16 |
                   uint32_t(bytes[4 * i + 2]) << 8 | uint32_t(bytes[4 * i + 3]);
        // Each word depends on words up to 16 places back, the nearest only two back, so the loop
        // has to run upwards.
        for (uint32_t i = 16; i < 64; i++) {
            uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        // t1 and t2 are taken from the old eight words before any moves. The moves then go from h
        // down to a, so each word receives its neighbour's old value; e and a take in the new
        // sums.
        for (uint32_t i = 0; i < 64; i++) {
            uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
            uint32_t t1 = h + s1 + ((e & f) ^ (~e & g)) + kSHA256Rounds[i] + w[i];
            uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
            uint32_t t2 = s0 + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

#if defined(__x86_64__)
// The same with the processor's SHA extensions: the state is kept as ABEF and CDGH, each
// instruction runs two rounds, and the message schedule runs four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void SHA256BlocksHardware(uint32_t state[8], const uint8_t* bytes,
                                                                      size_t blocks) {
    // The mask reverses the bytes within each 32-bit lane, turning the big-endian words of the
    // input into native ones.
    const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
    // The vector names list the lanes from highest to lowest: a is first in memory and so sits in
    // the lowest lane of dcba.
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    // The two shuffles give cdab and efgh. The alignment then joins the low half of the first to
    // the high half of the second as abef, and the blend joins the remaining halves as cdgh.
    __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
    for (; blocks > 0; blocks--, bytes += 64) {
        const __m128i abef_before = abef;
        const __m128i cdgh_before = cdgh;
        __m128i words[4];
        // Sixteen groups of four rounds make the 64. words is a ring of the last 16 schedule
        // words, in which each group from the fifth on overwrites the oldest four.
        for (uint32_t group = 0; group < 16; group++) {
            __m128i& current = words[group % 4];
            if (group < 4) {
                current = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * group)), byte_order);
            } else {
                // W[t-16] + s0(W[t-15]) + W[t-7], then the s1 terms of the words before.
                const __m128i& last = words[(group + 3) % 4];
                // For group 4, which makes W[16] to W[19], current holds W[0] to W[3], the next
                // vector supplies W[4], and the alignment picks W[9] to W[12], the words seven
                // back.
                __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(current, words[(group + 1) % 4]),
                                            _mm_alignr_epi8(last, words[(group + 2) % 4], 4));
                // The last two of the four new words need the first two, and this instruction
                // computes them in that order itself.
                current = _mm_sha256msg2_epu32(sum, last);
            }
            __m128i message = _mm_add_epi32(
                current, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSHA256Rounds + 4 * group)));
            // Each instruction returns the new ABEF, while the old ABEF becomes the new CDGH. The
            // two variables therefore swap roles after the first call and are back in place after
            // the second. The shuffle brings the upper two message words down, because the
            // instruction reads only the lower two.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }
    // Undoes the rearrangement made on entry, so that between calls the state is in the plain
    // order a to h that the portable rounds use as well.
    __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// Tests all three instruction sets that SHA256BlocksHardware is compiled for; on a processor
// lacking one of them it would stop at an illegal instruction. The SHA bit is in leaf 7, the other
// two in leaf 1.
bool HasSHAExtensions() {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSE4_1) == 0 || (c & bit_SSSE3) == 0) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
}
#endif

bool s_portable_rounds = false;

void SHA256Blocks(uint32_t state[8], const uint8_t* bytes, size_t blocks) {
#if defined(__x86_64__)
    // The processor is asked once, at the first call, while the override is read at every call.
    // Switching in the middle of a digest does no harm, as both versions take and leave the state
    // in the same form.
    static const bool hardware = HasSHAExtensions();
    if (hardware && !s_portable_rounds) return SHA256BlocksHardware(state, bytes, blocks);
#endif
    SHA256BlocksPortable(state, bytes, blocks);
}

} // namespace

void XoSHA256UsePortableRounds(bool portable) {
    s_portable_rounds = portable;
}

bool XoSHA256Context::init(uint32_t digest_bits) {
    static constexpr uint32_t k224[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                         0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
    static constexpr uint32_t k256[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    // Another size is refused before anything changes: a new context stays unstarted, and one in
    // use keeps its state.
    if (digest_bits != 224 && digest_bits != 256) return false;
    std::memcpy(m_state, digest_bits == 224 ? k224 : k256, sizeof m_state);
    m_length = 0;
    // 28 or 32 bytes. Being non-zero, it also marks the context as started.
    m_digest_length = digest_bits / 8;
    return true;
}

bool XoSHA256Context::update(const void* bytes, size_t length) {
    if (m_digest_length == 0) return false;
    const auto* in = static_cast<const uint8_t*>(bytes);
    size_t used = size_t(m_length % 64);
    m_length += length;
    if (used > 0) {
        size_t take = std::min(length, 64 - used);
        std::memcpy(m_pending + used, in, take);
        in += take;
        length -= take;
        if (used + take < 64) return true;
        SHA256Blocks(m_state, m_pending, 1);
    }
    // All whole blocks go down in one call, so the hardware version rearranges the state only
    // once. Of 200 bytes given to a new context, 192 are compressed here as three blocks and 8 are
    // kept.
    if (length >= 64) SHA256Blocks(m_state, in, length / 64);
    in += length / 64 * 64;
    length %= 64;
    if (length > 0) std::memcpy(m_pending, in, length);
    return true;
}

bool XoSHA256Context::final(uint8_t* r_digest) {
    if (m_digest_length == 0) return false;
    // A 1 bit, zeros up to 56 bytes of the last block, then the length in bits, big-endian.
    uint64_t bits = m_length * 8;
    uint8_t padding[72] = {0x80};
    size_t used = size_t(m_length % 64);
    size_t count = used < 56 ? 56 - used : 120 - used;
    for (int i = 0; i < 8; ++i)
        padding[count + size_t(i)] = uint8_t(bits >> (56 - 8 * i));
    // This has to run while m_digest_length is still set, because update refuses a spent context.
    update(padding, count + 8);
    // SHA-224 writes seven of the eight state words, SHA-256 all eight.
    for (uint32_t i = 0; i < m_digest_length / 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            r_digest[4 * i + j] = uint8_t(m_state[i] >> (24 - 8 * j));
    m_digest_length = 0;
    return true;
}

bool XoSHA256Context::finalCopy(uint8_t* r_digest) const {
    XoSHA256Context copy = *this;
    return copy.final(r_digest);
}

// Any size other than 384 gives SHA-512; the table below asks for 384 and 512 only.
bool XoSHA512Context::init(uint32_t digest_bits) {
    return start(digest_bits == 384 ? EVP_sha384() : EVP_sha512());
}

bool XoSHA3Context::init(uint32_t digest_bits) {
    switch (digest_bits) {
    case 224:
        return start(EVP_sha3_224());
    case 256:
        return start(EVP_sha3_256());
    case 384:
        return start(EVP_sha3_384());
    case 512:
        return start(EVP_sha3_512());
    default:
        // start is not called for an unknown size, so a new context keeps length 0 and refuses
        // updates.
        return false;
    }
}

bool XoMD5Buffer(const void* bytes, size_t length, uint8_t r_digest[16]) {
    XoMD5Context context;
    return context.init() && context.update(bytes, length) && context.final(r_digest);
}

namespace {

// Gives an engine's update the shape of XoDigestSink. The pointer must be to exactly this Context
// type; Finish guarantees it by passing both together.
template <typename Context> bool UpdateEngine(void* context, const uint8_t* bytes, size_t length) {
    return static_cast<Context*>(context)->update(bytes, length);
}

// Digests the feed's bytes with an initialised context into a new data value.
template <typename Context>
bool Finish(Context& context, bool started, XoDigestFeed feed, void* feed_user, XoDataRef& r_digest) {
    // EVP_MAX_MD_SIZE covers the longest digest in the table, 64 bytes.
    uint8_t digest[EVP_MAX_MD_SIZE];
    // A failed init stops here, before the feed has read anything.
    if (!started || !feed(feed_user, UpdateEngine<Context>, &context)) return false;
    // The length must be read before final, which resets it to 0.
    uint32_t length = context.digestLength();
    return context.final(digest) && XoDataCreateWithBytes(digest, length, r_digest);
}

template <typename Context> bool Digest(XoDigestFeed feed, void* feed_user, XoDataRef& r_digest) {
    Context context;
    return Finish(context, context.init(), feed, feed_user, r_digest);
}

// The size is a template argument because the function pointer in XoDigestRow has no parameter for
// it; each size becomes a function of its own.
template <typename Context, uint32_t kBits>
bool DigestBits(XoDigestFeed feed, void* feed_user, XoDataRef& r_digest) {
    Context context;
    return Finish(context, context.init(kBits), feed, feed_user, r_digest);
}

// A data value's bytes as one block.
bool FeedData(void* data, XoDigestSink sink, void* sink_user) {
    // The pointer is the data value that XoDigestData passed as the feed's user argument.
    auto value = static_cast<XoDataRef>(data);
    return sink(sink_user, XoDataGetBytePtr(value), XoDataGetLength(value));
}

// Digests with the row into the result, or marks the context's status as failed (memory
// exhausted).
void Answer(XoExecContext& context, const XoDigestRow& row, XoDataRef data, XoDataRef& r_data) {
    // The digest goes to a local first, so r_data is left untouched on failure.
    XoDataRef made = nullptr;
    if (!XoDigestData(row, data, made)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = made;
}

// The result is dereferenced unchecked, so the name must be one in the table, in its lower-case
// spelling.
const XoDigestRow& Row(const char* name) {
    return *XoDigestFindRow(name, std::strlen(name));
}

} // namespace

const XoDigestRow kXoDigestTable[10] = {
    {"md5", Digest<XoMD5Context>},
    {"sha-1", Digest<XoSHA1Context>},
    {"sha-224", DigestBits<XoSHA256Context, 224>},
    {"sha-256", DigestBits<XoSHA256Context, 256>},
    {"sha-384", DigestBits<XoSHA512Context, 384>},
    {"sha-512", DigestBits<XoSHA512Context, 512>},
    {"sha3-224", DigestBits<XoSHA3Context, 224>},
    {"sha3-256", DigestBits<XoSHA3Context, 256>},
    {"sha3-384", DigestBits<XoSHA3Context, 384>},
    {"sha3-512", DigestBits<XoSHA3Context, 512>},
};

const XoDigestRow* XoDigestFindRow(const char* name, size_t length) {
    // The lengths are compared first, so the text needs no terminating zero and memcmp stays
    // within both names.
    for (const XoDigestRow& row : kXoDigestTable)
        if (std::strlen(row.name) == length && std::memcmp(row.name, name, length) == 0) return &row;
    return nullptr;
}

bool XoDigestData(const XoDigestRow& row, XoDataRef data, XoDataRef& r_digest) {
    return row.digest(FeedData, data, r_digest);
}

void XoSecurityEvalMd5Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    Answer(context, Row("md5"), data, r_data);
}

void XoSecurityEvalSha1Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    Answer(context, Row("sha-1"), data, r_data);
}

namespace {

// The row of a digest type (null when none has it): the name lower-cased in the engine's
// (root) locale, then compared exactly. False when memory ran out.
bool FindRowOfType(XoNameRef type, const XoDigestRow*& r_row) {
    // Lower-casing works in place, so it is done on a copy and the name's own string is left
    // alone.
    XoAutoRef<XoString> lowered;
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringMutableCopy(XoNameGetString(type), lowered.out()) ||
        !XoStringLowercase(lowered.get(), nullptr) || !XoStringConvertToUTF8(lowered.get(), chars, count))
        return false;
    // An unknown type is still a success, with a null row; callers have to test for both. The row
    // points into the static table, so the converted characters can be freed right after.
    r_row = XoDigestFindRow(chars, count);
    XoMemoryDeleteArray(chars);
    return true;
}

// Carries the inputs to FeedUrl and its findings back, because the digest function itself returns
// only one bool.
struct UrlFeed {
    XoExecContext& context;
    XoStringRef url;
    bool streamed;
    bool failed;
};

bool FeedUrl(void* user, XoDigestSink sink, void* sink_user) {
    auto* feed = static_cast<UrlFeed*>(user);
    feed->streamed = XoUrlStreamBinFile(feed->context, feed->url, sink, sink_user, feed->failed);
    // Only a script error stops the digest. A URL that was not streamed, or a read that broke off,
    // still answers true, and XoSecurityEvalMessageDigestOfUrl sorts these cases out by the two
    // flags.
    return feed->context.status != kXoExecStatusError;
}

// One empty block, which yields the digest of empty input.
bool FeedNothing(void*, XoDigestSink sink, void* sink_user) {
    return sink(sink_user, nullptr, 0);
}

} // namespace

void XoSecurityEvalMessageDigest(XoExecContext& context, XoDataRef data, XoNameRef type, XoDataRef& r_data) {
    const XoDigestRow* row = nullptr;
    // Running out of memory and an unknown type both end in the same error status.
    if (!FindRowOfType(type, row) || row == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    Answer(context, *row, data, r_data);
}

void XoSecurityEvalMessageDigestOfUrl(XoExecContext& context, XoStringRef url, XoNameRef type,
                                      XoDataRef& r_data) {
    const XoDigestRow* row = nullptr;
    if (!FindRowOfType(type, row)) {
        context.status = kXoExecStatusError;
        return;
    }
    // With an unknown type there is nothing to stream into, so the URL goes straight to the fetch
    // below.
    if (row != nullptr) {
        // A local binary file is digested as it is read, never held whole.
        UrlFeed feed{context, url, false, false};
        XoDataRef made = nullptr;
        bool digested = row->digest(FeedUrl, &feed, made);
        // The status is tested before the flags: once an error is set, any digest made is released
        // and r_data stays as it was.
        if (context.status == kXoExecStatusError) {
            XoValueRelease(made);
            return;
        }
        if (feed.streamed) {
            // A file that failed half way reads as empty, as its content would.
            if (digested && feed.failed) {
                // The digest of the partial bytes is dropped and replaced by that of no bytes. If
                // making the new one fails, the test below reports it.
                XoValueRelease(made);
                made = nullptr;
                digested = row->digest(FeedNothing, nullptr, made);
            }
            if (!digested) {
                context.status = kXoExecStatusError;
                return;
            }
            r_data = made;
            return;
        }
        // The URL was not streamed, so this digest does not stand for its content; it is released
        // before the content is fetched whole.
        XoValueRelease(made);
    }
    // Anything else is the URL's content (an unknown type fails after it was taken).
    XoAutoRef<XoValueHeader> content;
    XoAutoRef<XoData> bytes;
    if (!XoUrlGet(context, url, content.out())) return;
    if (!context.convertToData(content.get(), bytes.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    XoSecurityEvalMessageDigest(context, bytes.get(), type, r_data);
}
