// Makes the certificates of the secure-socket tests, at test time, into a folder:
//   ca.pem          a test certificate authority (certificate only)
//   server.pem      certificate and key for "localhost" and 127.0.0.1, signed by the CA
//   wrongname.pem   certificate and key for "other.invalid" only, signed by the CA
//   selfsigned.pem  certificate and key for "localhost" and 127.0.0.1, signed by itself
// Usage: make_test_certificates FOLDER. Nothing else is written; keys are P-256.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

namespace {

// Holds a certificate and its private key, both owned by hand: Make fills the pair, Write puts it
// into a PEM file and Free gives it back. main makes the authority first, because its name and key
// are needed for the two certificates it signs; a null issuer stands for a certificate that signs
// itself. Copies share the two pointers, so only one copy may be freed.
struct Issued {
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
};

bool AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    // No configuration database is attached, so a value has to be complete in its own text, like
    // "critical,CA:TRUE", and cannot refer to a section.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr) return false;
    bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not it was added.
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for the name, signed by the issuer (itself when null).
Issued Make(const char* common_name, const char* alt_names, const Issued* issuer, long serial) {
    Issued made;
    made.key = EVP_EC_gen("P-256");
    made.certificate = X509_new();
    X509* certificate = made.certificate;
    // Versions count from 0, so 2 means X.509 v3, the version that may carry extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, made.key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Tarvish tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                               -1, -1, 0);
    // With no issuer the signer is the certificate itself, so its subject must be filled in before
    // the issuer name is copied from it.
    X509* signer = issuer != nullptr ? issuer->certificate : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (alt_names == nullptr) {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(certificate, signer, NID_basic_constraints, "CA:FALSE");
        AddExtension(certificate, signer, NID_subject_alt_name, alt_names);
        AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    X509_sign(certificate, issuer != nullptr ? issuer->key : made.key, EVP_sha256());
    return made;
}

bool Write(const std::string& path, const Issued& issued, bool with_key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    bool written =
        PEM_write_X509(file, issued.certificate) == 1 &&
        (!with_key || PEM_write_PrivateKey(file, issued.key, nullptr, nullptr, 0, nullptr, nullptr) == 1);
    // fclose runs first, even after a failed write, and its result counts because buffered data
    // may only reach the disk there.
    return std::fclose(file) == 0 && written;
}

void Free(Issued& issued) {
    X509_free(issued.certificate);
    EVP_PKEY_free(issued.key);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_certificates FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    Issued ca = Make("Tarvish test CA", nullptr, nullptr, 1);
    Issued server = Make("localhost", "DNS:localhost,IP:127.0.0.1", &ca, 2);
    Issued wrong = Make("other.invalid", "DNS:other.invalid", &ca, 3);
    Issued self = Make("localhost", "DNS:localhost,IP:127.0.0.1", nullptr, 4);
    // The first failed write skips the rest; the pairs are freed below either way.
    bool written = Write(folder + "/ca.pem", ca, false) && Write(folder + "/server.pem", server, true) &&
                   Write(folder + "/wrongname.pem", wrong, true) &&
                   Write(folder + "/selfsigned.pem", self, true);
    Free(ca);
    Free(server);
    Free(wrong);
    Free(self);
    if (!written) {
        std::fprintf(stderr, "make_test_certificates: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
