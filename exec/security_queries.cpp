// The security library's queries: the names of its ciphers, and random bytes from the system
// layer's random source.
#include "exec/library_security.h"

#include "foundation/io/system_process.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

namespace {

struct CipherListing {
    XoStringRef text;
    bool made;
};

// One line per name that starts with a lower-case letter, in the library's sorted order: the
// name and its key size in bits ("%s,%d") when it names a cipher, else the bare name.
void AppendCipherName(const OBJ_NAME* entry, void* argument) {
    auto* listing = static_cast<CipherListing*>(argument);
    if (entry == nullptr || entry->name == nullptr || !listing->made) return;
    if (entry->name[0] < 'a' || entry->name[0] > 'z') return;
    const char* separator = XoStringIsEmpty(listing->text) ? "" : "\n";
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(entry->name);
    listing->made = cipher != nullptr ? XoStringAppendFormat(listing->text, "%s%s,%d", separator, entry->name,
                                                             EVP_CIPHER_get_key_length(cipher) * 8)
                                      : XoStringAppendFormat(listing->text, "%s%s", separator, entry->name);
}

} // namespace

void XoSecurityEvalCipherNames(XoExecContext& context, XoStringRef& r_string) {
    CipherListing listing{nullptr, true};
    if (!XoStringCreateMutable(0, listing.text)) {
        context.status = kXoExecStatusError;
        return;
    }
    context.clearResult();
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
    OBJ_NAME_do_all_sorted(OBJ_NAME_TYPE_CIPHER_METH, AppendCipherName, &listing);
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
