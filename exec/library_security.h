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
