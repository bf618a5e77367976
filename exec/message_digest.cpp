// The digest engines over the security library's EVP interface, and the digest functions of the
// script language: md5Digest, sha1Digest and messageDigest.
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

#include <cstring>
#include <utility>

XoDigestContext::~XoDigestContext() {
    EVP_MD_CTX_free(m_state);
}

bool XoDigestContext::start(const EVP_MD* algorithm) {
    if (m_state == nullptr) m_state = EVP_MD_CTX_new();
    if (m_state == nullptr || algorithm == nullptr || EVP_DigestInit_ex(m_state, algorithm, nullptr) != 1) {
        m_length = 0;
        return false;
    }
    m_length = static_cast<uint32_t>(EVP_MD_get_size(algorithm));
    return true;
}

bool XoDigestContext::update(const void* bytes, size_t length) {
    if (m_length == 0) return false;
    return length == 0 || EVP_DigestUpdate(m_state, bytes, length) == 1;
}

bool XoDigestContext::final(uint8_t* r_digest) {
    if (m_length == 0) return false;
    unsigned int written = 0;
    bool done = EVP_DigestFinal_ex(m_state, r_digest, &written) == 1 && written == m_length;
    m_length = 0;
    return done;
}

bool XoDigestContext::finalCopy(uint8_t* r_digest) const {
    if (m_length == 0) return false;
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned int written = 0;
    bool done = copy != nullptr && EVP_MD_CTX_copy_ex(copy, m_state) == 1 &&
                EVP_DigestFinal_ex(copy, r_digest, &written) == 1 && written == m_length;
    EVP_MD_CTX_free(copy);
    return done;
}

bool XoMD5Context::init() {
    return start(EVP_md5());
}

bool XoSHA1Context::init() {
    return start(EVP_sha1());
}

bool XoSHA256Context::init(uint32_t digest_bits) {
    return start(digest_bits == 224 ? EVP_sha224() : EVP_sha256());
}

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
        return false;
    }
}

bool XoMD5Buffer(const void* bytes, size_t length, uint8_t r_digest[16]) {
    XoMD5Context context;
    return context.init() && context.update(bytes, length) && context.final(r_digest);
}

namespace {

bool UpdateContext(void* context, const uint8_t* bytes, size_t length) {
    return static_cast<XoDigestContext*>(context)->update(bytes, length);
}

// Digests the feed's bytes with an initialised context into a new data value.
bool Finish(XoDigestContext& context, bool started, XoDigestFeed feed, void* feed_user, XoDataRef& r_digest) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    if (!started || !feed(feed_user, UpdateContext, &context)) return false;
    uint32_t length = context.digestLength();
    return context.final(digest) && XoDataCreateWithBytes(digest, length, r_digest);
}

template <typename Context> bool Digest(XoDigestFeed feed, void* feed_user, XoDataRef& r_digest) {
    Context context;
    return Finish(context, context.init(), feed, feed_user, r_digest);
}

template <typename Context, uint32_t kBits>
bool DigestBits(XoDigestFeed feed, void* feed_user, XoDataRef& r_digest) {
    Context context;
    return Finish(context, context.init(kBits), feed, feed_user, r_digest);
}

// A data value's bytes as one block.
bool FeedData(void* data, XoDigestSink sink, void* sink_user) {
    auto value = static_cast<XoDataRef>(data);
    return sink(sink_user, XoDataGetBytePtr(value), XoDataGetLength(value));
}

// Digests with the row into the result, or marks the context's status as failed (memory
// exhausted).
void Answer(XoExecContext& context, const XoDigestRow& row, XoDataRef data, XoDataRef& r_data) {
    XoDataRef made = nullptr;
    if (!XoDigestData(row, data, made)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = made;
}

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
    XoAutoRef<XoString> lowered;
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringMutableCopy(XoNameGetString(type), lowered.out()) ||
        !XoStringLowercase(lowered.get(), nullptr) || !XoStringConvertToUTF8(lowered.get(), chars, count))
        return false;
    r_row = XoDigestFindRow(chars, count);
    XoMemoryDeleteArray(chars);
    return true;
}

struct UrlFeed {
    XoExecContext& context;
    XoStringRef url;
    bool streamed;
    bool failed;
};

bool FeedUrl(void* user, XoDigestSink sink, void* sink_user) {
    auto* feed = static_cast<UrlFeed*>(user);
    feed->streamed = XoUrlStreamBinFile(feed->context, feed->url, sink, sink_user, feed->failed);
    return feed->context.status != kXoExecStatusError;
}

bool FeedNothing(void*, XoDigestSink sink, void* sink_user) {
    return sink(sink_user, nullptr, 0);
}

} // namespace

void XoSecurityEvalMessageDigest(XoExecContext& context, XoDataRef data, XoNameRef type, XoDataRef& r_data) {
    const XoDigestRow* row = nullptr;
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
    if (row != nullptr) {
        // A local binary file is digested as it is read, never held whole.
        UrlFeed feed{context, url, false, false};
        XoDataRef made = nullptr;
        bool digested = row->digest(FeedUrl, &feed, made);
        if (context.status == kXoExecStatusError) {
            XoValueRelease(made);
            return;
        }
        if (feed.streamed) {
            // A file that failed half way reads as empty, as its content would.
            if (digested && feed.failed) {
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
