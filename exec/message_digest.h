// Message digests: MD5, SHA-224 and SHA-256 (the engine's own), SHA-1, SHA-384, SHA-512 and SHA-3
// engines over the security library's digest interface, each a context with init, update and final (which
// spends it), and the table of names that the script function "messageDigest" searches.
#pragma once

#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;
struct evp_md_st;

// The common engine: a digest state that is made by init and spent by final.
class XoDigestContext {
  public:
    XoDigestContext() = default;
    XoDigestContext(const XoDigestContext&) = delete;
    XoDigestContext& operator=(const XoDigestContext&) = delete;
    ~XoDigestContext();

    bool update(const void* bytes, size_t length);
    // Pads, writes the digest (digestLength() bytes) and spends the context.
    bool final(uint8_t* r_digest);
    // Writes the digest of the bytes so far from a copy of the state; the context goes on.
    bool finalCopy(uint8_t* r_digest) const;
    uint32_t digestLength() const { return m_length; }

  protected:
    bool start(const evp_md_st* algorithm);

  private:
    evp_md_ctx_st* m_state = nullptr;
    uint32_t m_length = 0;
};

// MD5 is the engine's own (RFC 1321): the capsule check at every start needs no provider of the
// security library loaded.
class XoMD5Context {
  public:
    bool init();
    bool update(const void* bytes, size_t length);
    bool final(uint8_t* r_digest);
    bool finalCopy(uint8_t* r_digest) const;
    uint32_t digestLength() const { return m_started ? 16 : 0; }

  private:
    void block(const uint8_t* bytes);
    uint32_t m_state[4] = {};
    uint64_t m_length = 0;
    uint8_t m_pending[64] = {};
    bool m_started = false;
};

class XoSHA1Context : public XoDigestContext {
  public:
    bool init();
};

// SHA-224 (digest_bits 224) or SHA-256, the engine's own (FIPS 180-4), with the processor's SHA
// instructions where it has them: the security library's provider, which a digest through its
// interface loads, adds about 2 MB to the engine's memory.
class XoSHA256Context {
  public:
    bool init(uint32_t digest_bits);
    bool update(const void* bytes, size_t length);
    bool final(uint8_t* r_digest);
    bool finalCopy(uint8_t* r_digest) const;
    uint32_t digestLength() const { return m_digest_length; }

  private:
    uint32_t m_state[8] = {};
    uint64_t m_length = 0;
    uint8_t m_pending[64] = {};
    // 28 or 32 from init to final; 0 before and after.
    uint32_t m_digest_length = 0;
};

// For tests: SHA-224 and SHA-256 run the portable rounds even where the processor has its own.
void XoSHA256UsePortableRounds(bool portable);

// SHA-384 (digest_bits 384) or SHA-512.
class XoSHA512Context : public XoDigestContext {
  public:
    bool init(uint32_t digest_bits);
};

// SHA3-224, SHA3-256, SHA3-384 or SHA3-512 by digest_bits.
class XoSHA3Context : public XoDigestContext {
  public:
    bool init(uint32_t digest_bits);
};

// The MD5 of a buffer in one call.
bool XoMD5Buffer(const void* bytes, size_t length, uint8_t r_digest[16]);

// What a digest takes its bytes from: the feed hands each block to the sink, in order, and
// answers false when it cannot go on (the digest then fails).
using XoDigestSink = bool (*)(void* sink_user, const uint8_t* bytes, size_t length);
using XoDigestFeed = bool (*)(void* feed_user, XoDigestSink sink, void* sink_user);

// A row of the "messageDigest" table: its lower-case name and the function that digests the
// bytes of a feed into a new data value.
struct XoDigestRow {
    const char* name;
    bool (*digest)(XoDigestFeed feed, void* feed_user, XoDataRef& r_digest);
};
// The digest of a data value's bytes.
bool XoDigestData(const XoDigestRow& row, XoDataRef data, XoDataRef& r_digest);
// The ten rows in their search order.
extern const XoDigestRow kXoDigestTable[10];
// The row whose name equals the text exactly, or null.
const XoDigestRow* XoDigestFindRow(const char* name, size_t length);
