// Command and function library: sockets, security and the server output.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoNetworkExecSecureSocket(XoExecContext& context, XoNameRef socket, bool verify, XoNameRef host);
void XoSecurityEvalCipherNames(XoExecContext& context, XoStringRef& r_string);
void XoSecurityEvalEncrypt(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
void XoSecurityEvalMd5Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoSecurityEvalSha1Digest(XoExecContext& context, XoDataRef data, XoDataRef& r_data);
void XoSecurityEvalMessageDigest(XoExecContext& context, XoDataRef data, XoNameRef type, XoDataRef& r_data);
void XoSecurityEvalRandomBytes(XoExecContext& context, uint32_t count, XoDataRef& r_data);
void XoSecurityExecEncryptWithPassword(XoExecContext& context, XoDataRef data, XoNameRef cipher,
                                       XoDataRef password, XoDataRef salt, XoDataRef vector,
                                       uint32_t key_bits);
void XoSecurityExecDecryptWithPassword(XoExecContext& context, XoDataRef data, XoNameRef cipher,
                                       XoDataRef password, XoDataRef salt, XoDataRef vector,
                                       uint32_t key_bits);
void XoSecurityExecEncryptWithKey(XoExecContext& context, XoDataRef data, XoNameRef cipher, XoDataRef key,
                                  XoDataRef vector, uint32_t key_bits);
void XoSecurityExecDecryptWithKey(XoExecContext& context, XoDataRef data, XoNameRef cipher, XoDataRef key,
                                  XoDataRef vector, uint32_t key_bits);
void XoSecurityExecRsaEncrypt(XoExecContext& context, XoDataRef data, bool public_key, XoDataRef key,
                              XoStringRef passphrase);
void XoSecurityExecRsaDecrypt(XoExecContext& context, XoDataRef data, bool public_key, XoDataRef key,
                              XoStringRef passphrase);
void XoServerExecEcho(XoExecContext& context, XoStringRef text);
void XoServerExecInclude(XoExecContext& context, XoStringRef file, bool require);
void XoServerExecPutHeader(XoExecContext& context, XoValueRef value);
void XoServerExecPutContent(XoExecContext& context, XoValueRef value);
void XoServerExecPutContentUnicode(XoExecContext& context, XoValueRef value);
void XoServerExecPutMarkup(XoExecContext& context, XoValueRef value);
void XoServerExecPutMarkupUnicode(XoExecContext& context, XoValueRef value);
void XoServerExecPutBinary(XoExecContext& context, XoValueRef value);
