// The encrypt and decrypt commands over the security library (OpenSSL's EVP interfaces):
// symmetric ciphers with a raw key and optional initialisation vector, or with a password and
// optional salt in the salted layout of the library's "enc" tool ("Salted__", eight bytes of
// salt, the ciphertext; key and vector derived by EVP_BytesToKey with MD5 and one round, which
// that layout fixes), and RSA with PEM keys and PKCS #1 v1.5 padding. Success puts the output
// into "it" and empties the result; a failure puts the library's text into the result. The
// "xoencrypt" helper belongs to another engine mode: the installer refuses it.
#include "exec/library_security.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the script's encrypt and decrypt commands in three stages. ExecCipher and ExecRsa clear the
// result and turn the script values into byte views and native text; RunCipher and RunRsa do the
// cryptography without touching the script context; Finish turns their Outcome into "it" or a
// result text. The library's error queue is the state shared between calls, so each run starts by
// clearing it and a failure empties it again. The exported functions at the end only choose the
// direction and the key or password mode.
constexpr uint32_t kMaxKeyBits = 2048;
constexpr char kSaltHeader[] = "Salted__";
constexpr size_t kSaltHeaderLength = 8;
constexpr size_t kSaltLength = 8;
// Caps how much of a caller's vector is copied, and equals EVP_MAX_IV_LENGTH, the size of the
// buffer in RunCipher that receives it.
constexpr size_t kVectorLength = 16;

// The deleters let unique_ptr own the library's objects, so the many early returns below need no
// release code. Freeing a cipher context also wipes the key schedule it holds.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct KeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, KeyContextFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// A view that owns nothing: the pointer stays good only while the XoData it came from is alive,
// here for the length of one command.
struct Bytes {
    const unsigned char* bytes;
    size_t count;
};

// A null reference, which is how an omitted salt or vector arrives, becomes a count of 0. Later
// code tests the count and never the pointer.
Bytes BytesOf(XoDataRef data) {
    if (data == nullptr) return {nullptr, 0};
    return {XoDataGetBytePtr(data), XoDataGetLength(data)};
}

// The outcome of an operation: its output, or the text for the result (empty text with
// `out_of_memory` for execution error 1).
struct Outcome {
    std::vector<unsigned char> output;
    std::string failure;
    bool failed = false;
};

// Leaves any output in place; Finish looks at the failed flag first and does not read the output
// then.
void FailWith(Outcome& x_outcome, std::string text) {
    x_outcome.failed = true;
    x_outcome.failure = std::move(text);
}

// The library's queued reason, as " (SSL error: reason)", or nothing when none is queued.
std::string QueuedReason() {
    // ERR_get_error takes the oldest entry off the queue. The others are dropped, so they cannot
    // be reported as the reason for a later, unrelated failure.
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "";
    // The library returns null for a code it has no text for, and building a std::string from null
    // is undefined.
    const char* reason = ERR_reason_error_string(code);
    return std::string(" (SSL error: ") + (reason != nullptr ? reason : "unknown") + ")";
}

// A failure the library reports itself: its reason, or a plain word when it queued none.
void FailFromLibrary(Outcome& x_outcome) {
    std::string reason = QueuedReason();
    FailWith(x_outcome, reason.empty() ? " (SSL error: unknown)" : reason);
}

// A failure sets only the result, so "it" keeps its former value. On success the bytes are copied
// into a new data value before "it" is set; if that value cannot be made, an execution error is
// raised and neither "it" nor the result is written here.
void Finish(XoExecContext& context, const Outcome& outcome) {
    if (outcome.failed) {
        context.setResultCString(outcome.failure.c_str());
        return;
    }
    XoAutoRef<XoData> output;
    if (!XoDataCreateWithBytes(outcome.output.data(), static_cast<uint32_t>(outcome.output.size()),
                               output.out())) {
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return;
    }
    context.setIt(output.get());
    context.clearResult();
}

// The input of RunCipher. The byte views are borrowed from the command's arguments, and the salt
// is read only in password mode.
struct CipherRequest {
    bool decrypt;
    const EVP_CIPHER* cipher;
    Bytes source;
    // In password mode this is the password, of any length; otherwise it is the raw key and must
    // have exactly the cipher's key length.
    Bytes secret;
    bool password_mode;
    // 0 keeps the cipher's own key length. Other values are divided by 8 for the library, so 256
    // asks for 32 bytes.
    uint32_t key_bits;
    Bytes salt;
    // When empty, a password run uses the vector derived with the key and a raw-key run uses
    // zeros.
    Bytes vector;
};

// Sets up the context in a fixed order: cipher and direction, then the key length, then key and
// vector. The length must come before the key, because the library reads as many key bytes as the
// context says at that moment. With a null key it stops after the length, which lets RunCipher ask
// for the effective key length before it has a key.
bool InitCipher(EVP_CIPHER_CTX* context, const CipherRequest& request, const unsigned char* key,
                const unsigned char* vector) {
    int encrypt = request.decrypt ? 0 : 1;
    if (EVP_CipherInit_ex(context, request.cipher, nullptr, nullptr, nullptr, encrypt) != 1) return false;
    if (request.key_bits != 0 &&
        EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(request.key_bits / 8)) != 1)
        return false;
    if (key == nullptr) return true;
    return EVP_CipherInit_ex(context, nullptr, nullptr, key, vector, encrypt) == 1;
}

// Prepares the context twice: once without a key to learn the key length, then again with the key
// and vector found in between. Encrypting in password mode puts a 16-byte header before the
// ciphertext; decrypting strips that header when it is there.
Outcome RunCipher(const CipherRequest& request) {
    Outcome outcome;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (context == nullptr || !InitCipher(context.get(), request, nullptr, nullptr)) {
        FailFromLibrary(outcome);
        return outcome;
    }
    int key_length = EVP_CIPHER_CTX_key_length(context.get());
    unsigned char key[EVP_MAX_KEY_LENGTH] = {};
    unsigned char salt[kSaltLength] = {};
    // Starts as zeros, which is what a raw-key run without a vector uses.
    unsigned char vector[EVP_MAX_IV_LENGTH] = {};
    Bytes source = request.source;
    if (request.password_mode) {
        if (request.salt.count > 0) {
            // A salt shorter than eight bytes is padded with the zeros already in the buffer and a
            // longer one is cut: three bytes give those three and five zeros.
            std::memcpy(salt, request.salt.bytes, std::min(request.salt.count, kSaltLength));
        } else if (RAND_bytes(salt, kSaltLength) != 1) {
            FailFromLibrary(outcome);
            return outcome;
        }
        // The length test comes first so that the compare and the copy of the salt stay inside the
        // source. A source of exactly 16 bytes passes and leaves an empty ciphertext.
        bool salted = request.decrypt && source.count >= kSaltHeaderLength + kSaltLength &&
                      std::memcmp(source.bytes, kSaltHeader, kSaltHeaderLength) == 0;
        if (salted) {
            // A salt given by the caller takes precedence over the one in the header. The header
            // is skipped in both cases, since it is not ciphertext.
            if (request.salt.count == 0) std::memcpy(salt, source.bytes + kSaltHeaderLength, kSaltLength);
            source = {source.bytes + kSaltHeaderLength + kSaltLength,
                      source.count - kSaltHeaderLength - kSaltLength};
        }
        // Fills both key and vector from the password and salt. The digest and the count of 1 are
        // part of the layout: changing either would make existing data undecipherable. A return of
        // 0 means nothing was derived.
        if (EVP_BytesToKey(request.cipher, EVP_md5(), salt, request.secret.bytes,
                           static_cast<int>(request.secret.count), 1, key, vector) == 0) {
            FailFromLibrary(outcome);
            return outcome;
        }
    } else {
        // A raw key is neither padded nor cut. With a 32-byte key length, 31 or 33 bytes are
        // refused; this also keeps the copy below within the key buffer.
        if (key_length < 0 || request.secret.count != static_cast<size_t>(key_length)) {
            FailWith(outcome, "invalid keystring for specified keysize");
            return outcome;
        }
        std::memcpy(key, request.secret.bytes, request.secret.count);
    }
    // An explicit vector replaces the derived one as a whole. The buffer is zeroed first so that a
    // short vector is followed by zeros and not by leftover derived bytes.
    if (request.vector.count > 0) {
        std::memset(vector, 0, sizeof vector);
        std::memcpy(vector, request.vector.bytes, std::min(request.vector.count, kVectorLength));
    }
    // The reset drops the cipher and key length set by the first call, so InitCipher has to run in
    // full again, this time with the key.
    if (EVP_CIPHER_CTX_reset(context.get()) != 1 || !InitCipher(context.get(), request, key, vector)) {
        FailFromLibrary(outcome);
        return outcome;
    }
    // 16 bytes are kept free for the header when encrypting with a password, otherwise none. Every
    // write of ciphertext below is offset by this amount.
    size_t prefix = request.password_mode && !request.decrypt ? kSaltHeaderLength + kSaltLength : 0;
    // Room for the worst case, trimmed at the end. Encrypting 20 bytes with a password and a
    // 16-byte block reserves 16 + 16 + 20 + 18 = 70 bytes; padding makes the ciphertext 32, so 48
    // remain.
    outcome.output.resize(prefix + static_cast<size_t>(EVP_CIPHER_CTX_block_size(context.get())) +
                          source.count + 18);
    if (prefix != 0) {
        std::memcpy(outcome.output.data(), kSaltHeader, kSaltHeaderLength);
        std::memcpy(outcome.output.data() + kSaltHeaderLength, salt, kSaltLength);
    }
    int updated = 0;
    int finished = 0;
    // The final call writes straight after what the update wrote, hence the offset by updated.
    // When decrypting, it is also where the padding is checked, so a wrong key often shows up only
    // here; the part already decrypted is then discarded.
    if (EVP_CipherUpdate(context.get(), outcome.output.data() + prefix, &updated, source.bytes,
                         static_cast<int>(source.count)) != 1 ||
        EVP_CipherFinal_ex(context.get(), outcome.output.data() + prefix + updated, &finished) != 1) {
        outcome.output.clear();
        FailFromLibrary(outcome);
        return outcome;
    }
    outcome.output.resize(prefix + static_cast<size_t>(updated) + static_cast<size_t>(finished));
    // A memset of a buffer that is not read again may be optimised away; OPENSSL_cleanse is made
    // not to be.
    OPENSSL_cleanse(key, sizeof key);
    return outcome;
}

// Checks what can be settled without a cipher run and hands the rest to RunCipher. Bad key sizes
// and unknown names go into the result as text, while failing to convert the name raises an
// execution error.
void ExecCipher(XoExecContext& context, bool decrypt, XoDataRef source, XoNameRef cipher_name,
                XoDataRef secret, bool password_mode, XoDataRef salt, XoDataRef vector, uint32_t key_bits) {
    context.clearResult();
    // No cipher takes a longer key; the library is not asked.
    if (key_bits > kMaxKeyBits) {
        context.setResultCString("invalid keystring for specified keysize");
        return;
    }
    char* name = nullptr;
    uint32_t name_length = 0;
    if (!XoStringConvertToNative(XoNameGetString(cipher_name), name, name_length)) {
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return;
    }
    // Copies the converted characters so that the array can be released at once, before any of the
    // returns below.
    std::string cipher_text(name, name_length);
    XoMemoryDeleteArray(name);
    ERR_clear_error();
    const EVP_CIPHER* cipher = EVP_get_cipherbyname(cipher_text.c_str());
    if (cipher == nullptr) {
        context.setResultCString("invalid cipher name");
        return;
    }
    CipherRequest request{decrypt,       cipher,   BytesOf(source), BytesOf(secret),
                          password_mode, key_bits, BytesOf(salt),   BytesOf(vector)};
    Finish(context, RunCipher(request));
}

// A PEM public key ("PUBLIC KEY", else the PKCS #1 "RSA PUBLIC KEY" form) or private key (with
// the pass phrase, empty when none); null unless it is an RSA key.
Key LoadRsaKey(Bytes text, bool public_key, const std::string& passphrase) {
    // The memory BIO reads the caller's bytes in place and does not copy them, so the key text
    // must outlive it.
    auto open = [&] { return Bio(BIO_new_mem_buf(text.bytes, static_cast<int>(text.count))); };
    Key key;
    if (public_key) {
        Bio bio = open();
        if (bio != nullptr) key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
        if (key == nullptr) {
            // The first attempt has consumed its BIO, so the second format needs a new one that
            // starts again at the first byte.
            Bio again = open();
            EVP_PKEY* decoded = nullptr;
            OSSL_DECODER_CTX* decoder = OSSL_DECODER_CTX_new_for_pkey(&decoded, "PEM", "type-specific", "RSA",
                                                                      EVP_PKEY_PUBLIC_KEY, nullptr, nullptr);
            if (decoder != nullptr && again != nullptr && OSSL_DECODER_from_bio(decoder, again.get()) == 1)
                key.reset(decoded);
            OSSL_DECODER_CTX_free(decoder);
        }
    } else {
        // With no callback, the library takes the last argument as a null-terminated pass phrase.
        // Passing an empty string and not null matters: null would select the default callback,
        // which may prompt on the terminal.
        Bio bio = open();
        if (bio != nullptr)
            key.reset(
                PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, const_cast<char*>(passphrase.c_str())));
    }
    // The PEM readers accept other key types, such as elliptic curve keys; the RSA padding and
    // size rules in RunRsa would not fit those.
    if (key != nullptr && EVP_PKEY_is_a(key.get(), "RSA") != 1) key.reset();
    return key;
}

// Chooses one of four library operations from the direction and the kind of key. Sizes are checked
// beforehand, so a wrong length gets its own message and not the general one.
Outcome RunRsa(bool decrypt, bool public_key, Bytes data, Bytes key_text, const std::string& passphrase) {
    Outcome outcome;
    ERR_clear_error();
    Key key = LoadRsaKey(key_text, public_key, passphrase);
    if (key == nullptr) {
        FailWith(outcome, "error: invalid key" + QueuedReason());
        return outcome;
    }
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    // PKCS #1 v1.5 padding takes at least 11 bytes of the block. A 2048-bit key has 256-byte
    // blocks and so carries at most 245 bytes of data.
    if (!decrypt && data.count + 11 > size) {
        FailWith(outcome, "error: message too large" + QueuedReason());
        return outcome;
    }
    // RSA output is always one full block, so with a 256-byte key any other input length cannot be
    // something this key produced.
    if (decrypt && data.count != size) {
        FailWith(outcome, "error: invalid message size" + QueuedReason());
        return outcome;
    }
    KeyContext operation(EVP_PKEY_CTX_new(key.get(), nullptr));
    // Encrypting with a private key is the raw PKCS #1 signature form; decrypting with a
    // public key recovers it.
    int started = 0;
    if (operation != nullptr) {
        if (!decrypt)
            started =
                public_key ? EVP_PKEY_encrypt_init(operation.get()) : EVP_PKEY_sign_init(operation.get());
        else
            started = public_key ? EVP_PKEY_verify_recover_init(operation.get())
                                 : EVP_PKEY_decrypt_init(operation.get());
    }
    outcome.output.resize(size);
    // Goes in as the capacity of the output buffer and comes back as the bytes written, which can
    // be far fewer when decrypting: a 5-byte message comes back from a 256-byte block.
    size_t length = size;
    int done = 0;
    if (started == 1 && EVP_PKEY_CTX_set_rsa_padding(operation.get(), RSA_PKCS1_PADDING) == 1) {
        if (!decrypt && public_key)
            done = EVP_PKEY_encrypt(operation.get(), outcome.output.data(), &length, data.bytes, data.count);
        else if (!decrypt)
            done = EVP_PKEY_sign(operation.get(), outcome.output.data(), &length, data.bytes, data.count);
        else if (public_key)
            done = EVP_PKEY_verify_recover(operation.get(), outcome.output.data(), &length, data.bytes,
                                           data.count);
        else
            done = EVP_PKEY_decrypt(operation.get(), outcome.output.data(), &length, data.bytes, data.count);
    }
    if (done != 1) {
        outcome.output.clear();
        FailWith(outcome, "error: SSL operation failed" + QueuedReason());
        return outcome;
    }
    outcome.output.resize(length);
    return outcome;
}

// A null pass phrase is treated as an empty one. Failing to convert it to native text raises an
// execution error before the key is looked at.
void ExecRsa(XoExecContext& context, bool decrypt, XoDataRef data, bool public_key, XoDataRef key,
             XoStringRef passphrase) {
    context.clearResult();
    std::string phrase;
    if (passphrase != nullptr) {
        char* chars = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(passphrase, chars, count)) {
            context.raiseError(kXoExecErrorOutOfMemory, nullptr);
            return;
        }
        phrase.assign(chars, count);
        XoMemoryDeleteArray(chars);
    }
    Finish(context, RunRsa(decrypt, public_key, BytesOf(data), BytesOf(key), phrase));
}

} // namespace

// Passes no salt, since a raw key is used as it is and nothing is derived from it.
void XoSecurityExecEncryptWithKey(XoExecContext& context, XoDataRef data, XoNameRef cipher, XoDataRef key,
                                  XoDataRef vector, uint32_t key_bits) {
    ExecCipher(context, false, data, cipher, key, false, nullptr, vector, key_bits);
}

void XoSecurityExecDecryptWithKey(XoExecContext& context, XoDataRef data, XoNameRef cipher, XoDataRef key,
                                  XoDataRef vector, uint32_t key_bits) {
    ExecCipher(context, true, data, cipher, key, false, nullptr, vector, key_bits);
}

void XoSecurityExecEncryptWithPassword(XoExecContext& context, XoDataRef data, XoNameRef cipher,
                                       XoDataRef password, XoDataRef salt, XoDataRef vector,
                                       uint32_t key_bits) {
    ExecCipher(context, false, data, cipher, password, true, salt, vector, key_bits);
}

// The salt may be omitted for data that starts with the salted header, because RunCipher then
// takes it from there.
void XoSecurityExecDecryptWithPassword(XoExecContext& context, XoDataRef data, XoNameRef cipher,
                                       XoDataRef password, XoDataRef salt, XoDataRef vector,
                                       uint32_t key_bits) {
    ExecCipher(context, true, data, cipher, password, true, salt, vector, key_bits);
}

// With a public key this encrypts; with a private key it takes the signing path in RunRsa, whose
// output XoSecurityExecRsaDecrypt turns back when given the public key.
void XoSecurityExecRsaEncrypt(XoExecContext& context, XoDataRef data, bool public_key, XoDataRef key,
                              XoStringRef passphrase) {
    ExecRsa(context, false, data, public_key, key, passphrase);
}

void XoSecurityExecRsaDecrypt(XoExecContext& context, XoDataRef data, bool public_key, XoDataRef key,
                              XoStringRef passphrase) {
    ExecRsa(context, true, data, public_key, key, passphrase);
}

// The installer mode has no encryption helper: the function ends with the error status.
void XoSecurityEvalEncrypt(XoExecContext& context, XoStringRef, XoStringRef&) {
    // Only the status tells the caller of the failure; the output string is left as it was passed
    // in.
    context.status = kXoExecStatusError;
}
