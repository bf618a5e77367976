// The security library's queries: the names of its ciphers, and random bytes from the system
// layer's random source.
#include "exec/library_security.h"

#include "foundation/io/system_process.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <openssl/evp.h>
#include <openssl/objects.h>

namespace {

struct CipherListing {
    XoStringRef text;
    bool made;
};

// One line per cipher name (aliases included) in the library's sorted order.
void AppendCipherName(const EVP_CIPHER* cipher, const char* from, const char*, void* argument) {
    auto* listing = static_cast<CipherListing*>(argument);
    if (cipher == nullptr || from == nullptr || !listing->made) return;
    listing->made = XoStringAppendFormat(listing->text, XoStringIsEmpty(listing->text) ? "%s" : "\n%s", from);
}

} // namespace

void XoSecurityEvalCipherNames(XoExecContext& context, XoStringRef& r_string) {
    CipherListing listing{nullptr, true};
    if (!XoStringCreateMutable(0, listing.text)) {
        context.status = kXoExecStatusError;
        return;
    }
    context.clearResult();
    EVP_CIPHER_do_all_sorted(AppendCipherName, &listing);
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
