// Command and function library: sockets, security and the server output.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

void XoNetworkExecSecureSocket(XoExecContext& context, XoNameRef socket, bool verify, XoNameRef host);
void XoServerExecInclude(XoExecContext& context, XoStringRef file, bool require);

// Built queries of this area.
void XoSecurityEvalCipherNames(XoExecContext& context, XoStringRef& r_string);
void XoSecurityEvalRandomBytes(XoExecContext& context, uint32_t count, XoDataRef& r_data);
// The binary digests: md5Digest, sha1Digest and messageDigest (by a name of the digest table,
// compared lower-cased; an unknown name fails through the status alone).
void XoSecurityEvalMd5Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoSecurityEvalSha1Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoSecurityEvalMessageDigest(XoExecContext& context, XoDataRef data, XoNameRef type, XoDataRef& r_data);
// The same for the content of a URL: a local binary file ("binfile:") is digested in blocks as it
// is read; any other URL's content is taken whole first.
void XoSecurityEvalMessageDigestOfUrl(XoExecContext& context, XoStringRef url, XoNameRef type,
                                      XoDataRef& r_data);

// Encrypt and decrypt: a symmetric cipher by name with a raw key (of the cipher's key length,
// or `key_bits` / 8 when given) and optional vector, or with a password and optional salt in
// the salted layout; RSA with a PEM key (public or private) and optional pass phrase. "it"
// receives the output and the result is emptied; a failure puts its text into the result
// ("invalid cipher name", "invalid keystring for specified keysize", "error: invalid key",
// "error: message too large", "error: invalid message size", "error: SSL operation failed", or
// the library's reason as " (SSL error: ...)").
void XoSecurityExecEncryptWithKey(XoExecContext& context, XoDataRef data, XoNameRef cipher, XoDataRef key,
                                  XoDataRef vector, uint32_t key_bits);
void XoSecurityExecDecryptWithKey(XoExecContext& context, XoDataRef data, XoNameRef cipher, XoDataRef key,
                                  XoDataRef vector, uint32_t key_bits);
void XoSecurityExecEncryptWithPassword(XoExecContext& context, XoDataRef data, XoNameRef cipher,
                                       XoDataRef password, XoDataRef salt, XoDataRef vector,
                                       uint32_t key_bits);
void XoSecurityExecDecryptWithPassword(XoExecContext& context, XoDataRef data, XoNameRef cipher,
                                       XoDataRef password, XoDataRef salt, XoDataRef vector,
                                       uint32_t key_bits);
void XoSecurityExecRsaEncrypt(XoExecContext& context, XoDataRef data, bool public_key, XoDataRef key,
                              XoStringRef passphrase);
void XoSecurityExecRsaDecrypt(XoExecContext& context, XoDataRef data, bool public_key, XoDataRef key,
                              XoStringRef passphrase);
// The engine's own encryption helper ("xoencrypt"), which the installer mode refuses: the
// status becomes error.
void XoSecurityEvalEncrypt(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
