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

// Digests the data's bytes with an initialised context into a new data value.
bool Finish(XoDigestContext& context, bool started, XoDataRef data, XoDataRef& r_digest) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    if (!started || !context.update(XoDataGetBytePtr(data), XoDataGetLength(data))) return false;
    uint32_t length = context.digestLength();
    return context.final(digest) && XoDataCreateWithBytes(digest, length, r_digest);
}

template <typename Context> bool Digest(XoDataRef data, XoDataRef& r_digest) {
    Context context;
    return Finish(context, context.init(), data, r_digest);
}

template <typename Context, uint32_t kBits> bool DigestBits(XoDataRef data, XoDataRef& r_digest) {
    Context context;
    return Finish(context, context.init(kBits), data, r_digest);
}

// Digests with the row's function into the result, or marks the context's status as failed
// (memory exhausted).
void Answer(XoExecContext& context, bool (*digest)(XoDataRef, XoDataRef&), XoDataRef data,
            XoDataRef& r_data) {
    XoDataRef made = nullptr;
    if (!digest(data, made)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_data = made;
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

void XoSecurityEvalMd5Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    Answer(context, Digest<XoMD5Context>, data, r_data);
}

void XoSecurityEvalSha1Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    Answer(context, Digest<XoSHA1Context>, data, r_data);
}

void XoSecurityEvalMessageDigest(XoExecContext& context, XoDataRef data, XoNameRef type, XoDataRef& r_data) {
    // The name lower-cased in the engine's (root) locale, then compared exactly.
    XoAutoRef<XoString> lowered;
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringMutableCopy(XoNameGetString(type), lowered.out()) ||
        !XoStringLowercase(lowered.get(), nullptr) || !XoStringConvertToUTF8(lowered.get(), chars, count)) {
        context.status = kXoExecStatusError;
        return;
    }
    const XoDigestRow* row = XoDigestFindRow(chars, count);
    XoMemoryDeleteArray(chars);
    if (row == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    Answer(context, row->digest, data, r_data);
}
