// The security library's queries: the names of its ciphers, and random bytes from the system
// layer's random source.
#include "exec/library_security.h"

#include "foundation/io/system_process.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

#include <cstring>

namespace {

struct CipherListing {
    XoStringRef text;
    bool made;
    EVP_CIPHER_CTX* trial;
};

// Whether the cipher encrypts and decrypts here, as the encrypt and decrypt commands use it (a
// text of any length, no further parameters): the library knows names whose implementation no
// loaded provider offers (the legacy ciphers) and modes that need more than a key and a vector
// (authentication tags, record layers), which the commands would refuse or get wrong.
bool CipherWorks(EVP_CIPHER_CTX* trial, const EVP_CIPHER* cipher) {
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char vector[EVP_MAX_IV_LENGTH];
    for (size_t i = 0; i < sizeof key; i++)
        key[i] = static_cast<unsigned char>(i * 37 + 1);
    for (size_t i = 0; i < sizeof vector; i++)
        vector[i] = static_cast<unsigned char>(i * 11 + 5);
    static constexpr unsigned char kSource[] = "a trial text";
    unsigned char sealed[sizeof kSource + 2 * EVP_MAX_BLOCK_LENGTH];
    unsigned char opened[sizeof sealed + 2 * EVP_MAX_BLOCK_LENGTH];
    int sealed_length = 0, opened_length = 0, tail = 0;
    bool works = EVP_CIPHER_CTX_reset(trial) == 1 &&
                 EVP_CipherInit_ex(trial, cipher, nullptr, key, vector, 1) == 1 &&
                 EVP_CipherUpdate(trial, sealed, &sealed_length, kSource, sizeof kSource) == 1 &&
                 EVP_CipherFinal_ex(trial, sealed + sealed_length, &tail) == 1;
    sealed_length += tail;
    works = works && EVP_CIPHER_CTX_reset(trial) == 1 &&
            EVP_CipherInit_ex(trial, cipher, nullptr, key, vector, 0) == 1 &&
            EVP_CipherUpdate(trial, opened, &opened_length, sealed, sealed_length) == 1 &&
            EVP_CipherFinal_ex(trial, opened + opened_length, &tail) == 1;
    works = works && opened_length + tail == static_cast<int>(sizeof kSource) &&
            std::memcmp(opened, kSource, sizeof kSource) == 0;
    ERR_clear_error();
    return works;
}

// One line per name that starts with a lower-case letter and gives a cipher that works, in the
// library's sorted order: the name and its key size in bits ("%s,%d").
void AppendCipherName(const OBJ_NAME* entry, void* argument) {
    auto* listing = static_cast<CipherListing*>(argument);
    if (entry == nullptr || entry->name == nullptr || !listing->made) return;
    if (entry->name[0] < 'a' || entry->name[0] > 'z') return;
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(entry->name);
    if (cipher == nullptr || !CipherWorks(listing->trial, cipher)) return;
    const char* separator = XoStringIsEmpty(listing->text) ? "" : "\n";
    listing->made = XoStringAppendFormat(listing->text, "%s%s,%d", separator, entry->name,
                                         EVP_CIPHER_get_key_length(cipher) * 8);
}

} // namespace

void XoSecurityEvalCipherNames(XoExecContext& context, XoStringRef& r_string) {
    CipherListing listing{nullptr, true, EVP_CIPHER_CTX_new()};
    if (listing.trial == nullptr || !XoStringCreateMutable(0, listing.text)) {
        EVP_CIPHER_CTX_free(listing.trial);
        context.status = kXoExecStatusError;
        return;
    }
    context.clearResult();
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
    OBJ_NAME_do_all_sorted(OBJ_NAME_TYPE_CIPHER_METH, AppendCipherName, &listing);
    EVP_CIPHER_CTX_free(listing.trial);
    if (!listing.made) {
        XoValueRelease(listing.text);
        context.status = kXoExecStatusError;
        return;
    }
    r_string = listing.text;
}

void XoSecurityEvalRandomBytes(XoExecContext& context, uint32_t count, XoDataRef& r_data) {
    XoAutoRef<XoData> bytes;
    if (!XoSRandomData(count, bytes.out())) {
        context.setResultCString("error: could not get random bytes");
        if (!XoDataCreateWithBytes(nullptr, 0, r_data)) context.status = kXoExecStatusError;
        return;
    }
    context.clearResult();
    r_data = bytes.take();
}
