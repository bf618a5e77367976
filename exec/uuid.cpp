// UUIDs: random ones (version 4) and name-based ones made with MD5 (version 3) or SHA-1
// (version 5) from a namespace UUID and a name, written as 36 lower-case hex characters.
#include "exec/library_engine.h"

#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// The 16 bytes in network order: time_low, time_mid and time_hi_and_version big-endian, then
// the clock sequence and the node.
using UuidBytes = std::array<uint8_t, 16>;

// Sets the version in the top four bits of time_hi_and_version and the variant bits 10.
void Stamp(UuidBytes& x_uuid, uint8_t version) {
    x_uuid[6] = static_cast<uint8_t>((x_uuid[6] & 0x0F) | (version << 4));
    x_uuid[8] = static_cast<uint8_t>((x_uuid[8] & 0x3F) | 0x80);
}

bool Format(const UuidBytes& uuid, XoStringRef& r_string) {
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  uuid[0], uuid[1], uuid[2], uuid[3], uuid[4], uuid[5], uuid[6], uuid[7], uuid[8], uuid[9],
                  uuid[10], uuid[11], uuid[12], uuid[13], uuid[14], uuid[15]);
    return XoStringCreateWithNativeChars(text, 36, r_string);
}

int HexValue(XoUnichar unit) {
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

// A namespace in text form: 36 characters, "-" at 8, 13, 18 and 23, hex digits elsewhere.
bool ParseNamespace(XoStringRef text, UuidBytes& r_uuid) {
    if (XoStringGetLength(text) != 36) return false;
    UuidBytes uuid{};
    uint32_t digit = 0;
    for (uint32_t i = 0; i < 36; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(text, i);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (unit != '-') return false;
            continue;
        }
        int value = HexValue(unit);
        if (value < 0) return false;
        uuid[digit / 2] = static_cast<uint8_t>(uuid[digit / 2] << 4 | value);
        digit++;
    }
    r_uuid = uuid;
    return true;
}

// The name-based UUID: the digest of the namespace's bytes and the name's native bytes, its
// first 16 bytes stamped with the version.
void NameBased(XoExecContext& context, const EVP_MD* digest, uint8_t version, XoStringRef namespace_text,
               XoStringRef name, XoStringRef& r_string) {
    UuidBytes space{};
    if (!ParseNamespace(namespace_text, space)) {
        context.raiseError(kXoExecErrorUuidNamespaceForm, nullptr);
        return;
    }
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToNative(name, chars, count)) {
        context.status = kXoExecStatusError;
        return;
    }
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int hash_length = 0;
    EVP_MD_CTX* hasher = EVP_MD_CTX_new();
    bool hashed = hasher != nullptr && EVP_DigestInit_ex(hasher, digest, nullptr) == 1 &&
                  EVP_DigestUpdate(hasher, space.data(), space.size()) == 1 &&
                  EVP_DigestUpdate(hasher, chars, count) == 1 &&
                  EVP_DigestFinal_ex(hasher, hash, &hash_length) == 1 && hash_length >= 16;
    EVP_MD_CTX_free(hasher);
    XoMemoryDeleteArray(chars);
    UuidBytes uuid{};
    if (hashed) std::memcpy(uuid.data(), hash, uuid.size());
    Stamp(uuid, version);
    if (!hashed || !Format(uuid, r_string)) context.status = kXoExecStatusError;
}

} // namespace

void XoEngineEvalRandomUuid(XoExecContext& context, XoStringRef& r_string) {
    XoAutoRef<XoData> random;
    if (!XoSRandomData(16, random.out()) || XoDataGetLength(random.get()) != 16) {
        context.raiseError(kXoExecErrorUuidRandomSource, nullptr);
        return;
    }
    UuidBytes uuid{};
    std::memcpy(uuid.data(), XoDataGetBytePtr(random.get()), uuid.size());
    Stamp(uuid, 4);
    if (!Format(uuid, r_string)) context.status = kXoExecStatusError;
}

void XoEngineEvalMd5Uuid(XoExecContext& context, XoStringRef namespace_id, XoStringRef name,
                         XoStringRef& r_string) {
    NameBased(context, EVP_md5(), 3, namespace_id, name, r_string);
}

void XoEngineEvalSha1Uuid(XoExecContext& context, XoStringRef namespace_id, XoStringRef name,
                          XoStringRef& r_string) {
    NameBased(context, EVP_sha1(), 5, namespace_id, name, r_string);
}
