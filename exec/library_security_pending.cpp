// The library operations of library_security.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_security.h"

#include "script/interpreter/exec_context.h"

// r_string is left as it came in, not set to an empty list, so "no ciphers" and "not built" differ
// only through the context.
void XoSecurityEvalCipherNames(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoSecurityEvalCipherNames");
}

void XoSecurityEvalEncrypt(XoExecContext& context, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoSecurityEvalEncrypt");
}

// The input bytes are not read and r_data is not emptied. A caller that reuses one variable for
// several digests would still find the previous digest in it after this call.
void XoSecurityEvalMd5Digest(XoExecContext& context, XoDataRef, XoDataRef&) {
    context.raiseNotBuilt("XoSecurityEvalMd5Digest");
}

void XoSecurityEvalSha1Digest(XoExecContext& context, XoDataRef, XoDataRef&) {
    context.raiseNotBuilt("XoSecurityEvalSha1Digest");
}

// The digest name is not looked up, so a known and an unknown name both end in the not-built
// error.
void XoSecurityEvalMessageDigest(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef&) {
    context.raiseNotBuilt("XoSecurityEvalMessageDigest");
}

// The count is ignored, so asking for 0 or for 16 bytes ends alike. No random data is produced,
// and r_data must not be used as a key or salt unless the context shows success.
void XoSecurityEvalRandomBytes(XoExecContext& context, uint32_t, XoDataRef&) {
    context.raiseNotBuilt("XoSecurityEvalRandomBytes");
}

// The four XoDataRef parameters are data, password, salt and vector, in the header's order. Only
// their position tells them apart, so a body that names them in another order would still compile.
void XoSecurityExecEncryptWithPassword(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef, XoDataRef,
                                       XoDataRef, uint32_t) {
    context.raiseNotBuilt("XoSecurityExecEncryptWithPassword");
}

void XoSecurityExecDecryptWithPassword(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef, XoDataRef,
                                       XoDataRef, uint32_t) {
    context.raiseNotBuilt("XoSecurityExecDecryptWithPassword");
}

// One XoDataRef fewer than the password form: data, key, vector, with no salt between the last
// two.
void XoSecurityExecEncryptWithKey(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef, XoDataRef,
                                  uint32_t) {
    context.raiseNotBuilt("XoSecurityExecEncryptWithKey");
}

void XoSecurityExecDecryptWithKey(XoExecContext& context, XoDataRef, XoNameRef, XoDataRef, XoDataRef,
                                  uint32_t) {
    context.raiseNotBuilt("XoSecurityExecDecryptWithKey");
}

// The bool is the header's public_key; both values take the same path here.
void XoSecurityExecRsaEncrypt(XoExecContext& context, XoDataRef, bool, XoDataRef, XoStringRef) {
    context.raiseNotBuilt("XoSecurityExecRsaEncrypt");
}

void XoSecurityExecRsaDecrypt(XoExecContext& context, XoDataRef, bool, XoDataRef, XoStringRef) {
    context.raiseNotBuilt("XoSecurityExecRsaDecrypt");
}

// There is no out argument, so the error raised on the context is the only sign that the text was
// not put out.
void XoServerExecEcho(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoServerExecEcho");
}

void XoServerExecPutHeader(XoExecContext& context, XoValueRef) {
    context.raiseNotBuilt("XoServerExecPutHeader");
}

void XoServerExecPutContent(XoExecContext& context, XoValueRef) {
    context.raiseNotBuilt("XoServerExecPutContent");
}

// This has the same parameter types as XoServerExecPutContent, so the string is what tells the two
// apart in the error.
void XoServerExecPutContentUnicode(XoExecContext& context, XoValueRef) {
    context.raiseNotBuilt("XoServerExecPutContentUnicode");
}

void XoServerExecPutMarkup(XoExecContext& context, XoValueRef) {
    context.raiseNotBuilt("XoServerExecPutMarkup");
}

void XoServerExecPutMarkupUnicode(XoExecContext& context, XoValueRef) {
    context.raiseNotBuilt("XoServerExecPutMarkupUnicode");
}

void XoServerExecPutBinary(XoExecContext& context, XoValueRef) {
    context.raiseNotBuilt("XoServerExecPutBinary");
}
