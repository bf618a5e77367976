// "filter", "replace", "encrypt" and "decrypt".
#include "script/nodes/text_statements.h"

#include "exec/library_arrays.h"
#include "exec/library_interface_exec.h"
#include "exec/library_security.h"
#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_words.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

// Records the error at the point and returns the error status, so that a parse method can report
// and leave in one return statement.
XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// A destination chunk at the point (error `code` when it does not parse).
XoParseStatus ParseDestination(XoScriptPoint& point, uint16_t code, XoChunk*& r_chunk) {
    // r_chunk is a field of the calling statement. A chunk that fails to parse is left there and
    // deleted by the statement's destructor, so it must not be deleted here as well.
    r_chunk = new (std::nothrow) XoChunk(true);
    if (r_chunk == nullptr) {
        XoErrorThrowOutOfMemory();
        return kXoParseStatusError;
    }
    if (r_chunk->parse(point, false) != kXoParseStatusNormal) return Fail(code, point);
    return kXoParseStatusNormal;
}

// A word that must come next (error `code` otherwise).
XoParseStatus Require(XoScriptPoint& point, std::initializer_list<const char*> words, uint16_t code,
                      bool* r_which_first = nullptr) {
    // A token that does not match is not put back: the caller is expected to give up with the
    // error status. Words that may be absent go through XoSkipOneOf instead.
    uint32_t type = 0;
    if (point.nextToken(type) == kXoParseStatusNormal) {
        bool first = true;
        for (const char* word : words) {
            if (point.tokenIsCString(word)) {
                // Tells the caller whether the first word of the list matched, as with "public"
                // against "private" or "salt" against "iv". The order of the words in the call
                // therefore matters. On failure the flag is left as it was.
                if (r_which_first != nullptr) *r_which_first = first;
                return kXoParseStatusNormal;
            }
            first = false;
        }
    }
    return Fail(code, point);
}

// Maps a word after "filter" to the kind of piece that is tested. Two words may share a kind:
// "menuitems" is handled exactly as "lines".
struct FilterKindWord {
    const char* word;
    uint8_t kind;
};

constexpr FilterKindWord kFilterKinds[] = {
    {"lines", XoFilterStatement::kLines},       {"menuitems", XoFilterStatement::kLines},
    {"items", XoFilterStatement::kItems},       {"keys", XoFilterStatement::kKeys},
    {"elements", XoFilterStatement::kElements},
};

} // namespace

// Filter.

XoFilterStatement::~XoFilterStatement() {
    delete m_container;
    delete m_into;
    delete m_source;
    delete m_pattern;
}

// Reads an optional kind with "of", the source, the match words, the pattern and an optional
// "into" with a destination. For example, "filter items of x without regex pattern p into y" sets
// m_kind to kItems, m_container to x, m_without to 1, m_match to kRegex, m_pattern to p and m_into
// to y.
XoParseStatus XoFilterStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    bool kind_given = false;
    if (read == kXoParseStatusNormal) {
        for (const FilterKindWord& row : kFilterKinds)
            if (point.tokenIsCString(row.word)) {
                m_kind = row.kind;
                kind_given = true;
                break;
            }
        // The token was not a kind word, so it already belongs to the source and has to be read
        // again from there.
        if (!kind_given) point.backUp();
    }
    // "of" is required only after a kind word; without one the source follows "filter" directly.
    if (kind_given && Require(point, {"of"}, kXoParseErrorFilterSource) != kXoParseStatusNormal)
        return kXoParseStatusError;

    // The source: a container when it is one, else any expression.
    XoScriptPoint saved;
    // The attempt at a container may consume tokens before it fails, so the place is kept for a
    // second reading as an expression.
    saved.assign(point);
    XoParseStatus chunk_read;
    {
        // The guard covers the attempt alone. Its block ends before XoErrorIsPending is asked
        // below.
        XoErrorLockGuard quiet;
        m_container = new (std::nothrow) XoChunk(true);
        chunk_read = m_container == nullptr ? kXoParseStatusError : m_container->parse(point, false);
    }
    if (chunk_read != kXoParseStatusNormal) {
        delete m_container;
        // Null is what exec and store take as the sign that the source is an expression. It also
        // keeps the destructor from deleting the chunk a second time.
        m_container = nullptr;
        point.assign(saved);
        // An error still pending after the attempt is more than "not a container", so the parse
        // stops instead of trying the expression.
        if (XoErrorIsPending()) return kXoParseStatusError;
        if (point.parseExpression(false, false, m_source) != kXoParseStatusNormal)
            return Fail(kXoParseErrorFilterSource, point);
    }

    read = point.nextToken(type);
    if (read != kXoParseStatusNormal) return Fail(kXoParseErrorFilterMatch, point);
    if (point.tokenIsCString("without")) {
        m_without = 1;
    } else if (point.tokenIsCString("not")) {
        // "not matching" means the same as "without"; a "not" followed by another word is an
        // error.
        if (Require(point, {"matching"}, kXoParseErrorFilterMatch) != kXoParseStatusNormal)
            return kXoParseStatusError;
        m_without = 1;
    } else if (point.tokenIsCString("where")) {
        m_match = kWhere;
    } else if (!point.tokenIsCString("with") && !point.tokenIsCString("matching")) {
        return Fail(kXoParseErrorFilterMatch, point);
    }
    // "where" takes an expression as its condition, so the words "regex", "wildcard" and "pattern"
    // are looked for only in the other forms.
    if (m_match != kWhere) {
        bool regex = false;
        bool wildcard = false;
        bool pattern = false;
        if (XoSkipOneOf(point, {"regex"}, regex) != kXoParseStatusNormal ||
            (!regex && XoSkipOneOf(point, {"wildcard"}, wildcard) != kXoParseStatusNormal) ||
            XoSkipOneOf(point, {"pattern"}, pattern) != kXoParseStatusNormal)
            return Fail(kXoParseErrorFilterPattern, point);
        // Wildcard matching is the default: "with p", "with wildcard p" and "with wildcard pattern
        // p" all end here as kWildcard.
        m_match = regex ? kRegex : kWildcard;
    }
    if (point.parseExpression(false, false, m_pattern) != kXoParseStatusNormal)
        return Fail(kXoParseErrorFilterPattern, point);
    bool into = false;
    if (XoSkipOneOf(point, {"into"}, into) != kXoParseStatusNormal)
        return Fail(kXoParseErrorFilterSource, point);
    if (into) return ParseDestination(point, kXoParseErrorFilterSource, m_into);
    return kXoParseStatusNormal;
}

// The output goes to the "into" destination if there is one, else back into the source container,
// else into "it". A source that was parsed as an expression has no place to write to, hence the
// last case.
void XoFilterStatement::store(XoExecContext& context, XoValueRef output) {
    XoChunk* destination = m_into != nullptr ? m_into : m_container;
    if (destination == nullptr) {
        context.setIt(output);
        return;
    }
    if (!destination->putValue(context, output, kXoPutModeInto))
        context.raiseError(kXoExecErrorFilterStore, nullptr);
}

// Evaluates the source, then the pattern, filters text or an array depending on the kind, and
// stores the output last. Each failure before that returns without a call to store, so the
// destination is not written.
void XoFilterStatement::exec(XoExecContext& context) {
    XoAutoRef<XoValueHeader> source;
    if (m_container != nullptr) {
        // A container yields a typed value, which has to be turned into a value reference before
        // it can be converted to text or an array below.
        XoExecValue typed = XoExecValueMakeNull();
        m_container->eval(context, typed);
        if (context.hasError() || !XoExecValueToValue(context, typed.type, typed.payload, source.out())) {
            context.raiseError(kXoExecErrorFilterSource, nullptr);
            return;
        }
    } else if (!context.evalExprAsValue(m_source, kXoExecErrorFilterSource, source.out())) {
        return;
    }
    XoAutoRef<XoString> pattern;
    // The "where" condition is not evaluated here. It is passed on as an expression to the filter
    // functions, which take m_pattern itself in place of a string.
    if (m_match != kWhere && !context.evalExprAsString(m_pattern, kXoExecErrorFilterPattern, pattern.out()))
        return;

    bool without = m_without != 0;
    XoAutoRef<XoValueHeader> output;
    // Lines and items are pieces of a string; keys and elements are parts of an array. The source
    // is converted to suit, and a source that cannot be converted raises the source error.
    if (m_kind == kLines || m_kind == kItems) {
        XoAutoRef<XoString> text;
        if (!context.convertToString(source.get(), text.out())) {
            context.raiseError(kXoExecErrorFilterSource, nullptr);
            return;
        }
        // One flag tells the text functions which delimiter kind applies: true for lines, false
        // for items. The array branch does the same with keys against elements.
        bool lines = m_kind == kLines;
        XoStringRef filtered = nullptr;
        if (m_match == kRegex)
            XoStringsExecFilterRegex(context, text.get(), pattern.get(), without, lines, filtered);
        else if (m_match == kWhere)
            XoStringsExecFilterExpression(context, text.get(), m_pattern, without, lines, filtered);
        else
            XoStringsExecFilterWildcard(context, text.get(), pattern.get(), without, lines, filtered);
        output.reset(filtered);
    } else {
        XoAutoRef<XoArray> array;
        if (!context.convertToArray(source.get(), array.out(), true)) {
            context.raiseError(kXoExecErrorFilterSource, nullptr);
            return;
        }
        bool keys = m_kind == kKeys;
        XoArrayRef filtered = nullptr;
        if (m_match == kRegex)
            XoArraysExecFilterRegex(context, array.get(), pattern.get(), without, keys, filtered);
        else if (m_match == kWhere)
            XoArraysExecFilterExpression(context, array.get(), m_pattern, without, keys, filtered);
        else
            XoArraysExecFilterWildcard(context, array.get(), pattern.get(), without, keys, filtered);
        output.reset(filtered);
    }
    // Must come before the store: a filter that raised an error would otherwise overwrite the
    // source container with an incomplete output.
    if (context.hasError()) {
        context.raiseError(kXoExecErrorFilterStore, nullptr);
        return;
    }
    // No output and no error leaves an "into" destination or a source container as it was. Only
    // the form that delivers into "it" has "it" cleared, so that an older value is not taken for
    // the output.
    if (output.get() != nullptr)
        store(context, output.get());
    else if (m_into == nullptr && m_container == nullptr)
        context.clearIt();
}

// Replace.

XoReplaceStatement::~XoReplaceStatement() {
    delete m_pattern;
    delete m_replacement;
    delete m_container;
}

// Reads the pattern, the replacement, the container and an optional style clause, "replacing
// styles" or "preserving styles". Without the clause m_styles is not touched.
XoParseStatus XoReplaceStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    bool found = false;
    if (point.parseExpression(false, false, m_pattern) != kXoParseStatusNormal ||
        XoSkipOneOf(point, {"with"}, found) != kXoParseStatusNormal ||
        point.parseExpression(false, false, m_replacement) != kXoParseStatusNormal)
        return Fail(kXoParseErrorReplaceText, point);
    if (XoSkipOneOf(point, {"in"}, found) != kXoParseStatusNormal)
        return Fail(kXoParseErrorReplaceContainer, point);
    if (ParseDestination(point, kXoParseErrorReplaceContainer, m_container) != kXoParseStatusNormal)
        return kXoParseStatusError;
    bool replacing = false;
    bool preserving = false;
    // "preserving" is tried only when "replacing" was absent, so the two cannot be combined.
    if (XoSkipOneOf(point, {"replacing"}, replacing) != kXoParseStatusNormal ||
        (!replacing && XoSkipOneOf(point, {"preserving"}, preserving) != kXoParseStatusNormal))
        return Fail(kXoParseErrorReplaceStyles, point);
    if (replacing || preserving) {
        // Once either word has been read the clause has begun, and "styles" is no longer optional.
        if (Require(point, {"styles"}, kXoParseErrorReplaceStyles) != kXoParseStatusNormal)
            return kXoParseStatusError;
        m_styles = replacing ? kStylesReplacing : kStylesPreserving;
    }
    return kXoParseStatusNormal;
}

// There are two ways to the result. A field is changed in place through the interface library; any
// other container is read as text, changed and written back whole.
void XoReplaceStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> pattern;
    XoAutoRef<XoString> replacement;
    if (!context.evalExprAsString(m_pattern, kXoExecErrorReplacePattern, pattern.out())) return;
    // An empty pattern would match everywhere.
    if (XoStringGetLength(pattern.get()) == 0) {
        context.raiseError(kXoExecErrorReplacePattern, nullptr);
        return;
    }
    if (!context.evalExprAsString(m_replacement, kXoExecErrorReplaceReplacement, replacement.out())) return;
    // A style clause makes sense for a field only. A container that refers to no object is refused
    // here; one that refers to an object of another type is refused below, once the object is
    // known.
    if (m_styles != kStylesNone && !m_container->hasObjects()) {
        context.raiseError(kXoExecErrorReplaceNotField, nullptr);
        return;
    }
    if (m_container->hasObjects()) {
        // In a field each occurrence is replaced in place, the styles around it kept.
        XoObjectChunkMark marked;
        if (!m_container->markObject(context, false, false, marked)) return;
        XoAutoRef<XoString> held(marked.mark.text);
        // Another type of object without a style clause is no error: it drops out of this block
        // and is treated as plain text.
        if (marked.object->getTypeCode() == kXoChunkTypeField) {
            // The last argument is true for "preserving styles" alone; "replacing styles" and no
            // clause at all both pass false.
            XoInterfaceExecReplaceInField(context, pattern.get(), replacement.get(), marked.object,
                                          marked.part, marked.mark, m_styles == kStylesPreserving);
            return;
        }
        if (m_styles != kStylesNone) {
            context.raiseError(kXoExecErrorReplaceNotField, nullptr);
            return;
        }
    }
    XoAutoRef<XoString> text;
    // The text is asked for as a mutable string because XoStringsExecReplace changes it in place
    // and returns no new one.
    if (!context.evalExprAsMutableString(m_container, kXoExecErrorReplaceContainer, text.out())) return;
    XoStringsExecReplace(context, pattern.get(), replacement.get(), text.get());
    // Leaving here keeps the container as it was, since the changed text has not been put back
    // yet.
    if (context.hasError()) return;
    m_container->putValue(context, text.get(), kXoPutModeInto);
}

// Encrypt and decrypt.

XoCipherStatement::~XoCipherStatement() {
    delete m_cipher;
    delete m_source;
    delete m_secret;
    delete m_bits;
    delete m_salt;
    delete m_vector;
    delete m_rsa_key;
    delete m_passphrase;
}

// Reads the part both forms share, the source, "using" and the cipher, up to "with", and leaves
// the rest to parseRsa or parseSymmetric. Encrypting and decrypting have the same syntax;
// m_decrypt is not consulted until exec.
XoParseStatus XoCipherStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, false, m_source) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherSource, point);
    if (Require(point, {"using"}, kXoParseErrorCipherUsing) != kXoParseStatusNormal)
        return kXoParseStatusError;
    bool rsa = false;
    if (XoSkipOneOf(point, {"rsa"}, rsa) != kXoParseStatusNormal) return Fail(kXoParseErrorCipherName, point);
    // "rsa" is a keyword, not a cipher name: m_cipher stays null in that case, and exec uses m_rsa
    // to avoid the path that evaluates it.
    m_rsa = rsa ? 1 : 0;
    if (!rsa && point.parseExpression(false, false, m_cipher) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherName, point);
    if (Require(point, {"with"}, kXoParseErrorCipherWith) != kXoParseStatusNormal) return kXoParseStatusError;
    return rsa ? parseRsa(point) : parseSymmetric(point);
}

// Reads "public key" or "private key" with the key, then an optional "and passphrase" with its
// expression. A missing passphrase leaves m_passphrase null, which execRsa turns into an empty
// string.
XoParseStatus XoCipherStatement::parseRsa(XoScriptPoint& point) {
    bool is_public = false;
    if (Require(point, {"public", "private"}, kXoParseErrorCipherWord, &is_public) != kXoParseStatusNormal ||
        Require(point, {"key"}, kXoParseErrorCipherWord) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // execRsa compares this with 0 to find a public key, so the values here and the test there
    // must change together.
    m_rsa_kind = is_public ? 0 : 2;
    if (point.parseExpression(true, false, m_rsa_key) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherKey, point);
    bool more = false;
    if (XoSkipOneOf(point, {"and"}, more) != kXoParseStatusNormal) return Fail(kXoParseErrorCipherKey, point);
    if (!more) return kXoParseStatusNormal;
    if (Require(point, {"passphrase"}, kXoParseErrorCipherKey) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (point.parseExpression(true, false, m_passphrase) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherKey, point);
    return kXoParseStatusNormal;
}

// Reads the secret, then optionally "and" with a salt, a vector or both, then optionally "at" with
// a size. With "password p and salt s and iv v at 256 bit" m_password is 1, and m_secret, m_salt,
// m_vector and m_bits are all set. With "key k and iv v" m_password is 0, and m_salt and m_bits
// stay null.
XoParseStatus XoCipherStatement::parseSymmetric(XoScriptPoint& point) {
    bool key = false;
    if (XoSkipOneOf(point, {"key"}, key) != kXoParseStatusNormal) return Fail(kXoParseErrorCipherKey, point);
    bool skipped = false;
    if (!key && XoSkipOneOf(point, {"password"}, skipped) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherKey, point);
    // The word may be left out, and the secret then counts as a password: only an explicit "key"
    // gives 0.
    m_password = key ? 0 : 1;
    if (point.parseExpression(true, false, m_secret) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherKey, point);
    bool more = false;
    if (XoSkipOneOf(point, {"and"}, more) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherWord, point);
    if (more) {
        bool salt = false;
        if (Require(point, {"salt", "iv"}, kXoParseErrorCipherWord, &salt) != kXoParseStatusNormal)
            return kXoParseStatusError;
        // Without a salt the word just read was "iv", so a vector must follow. With a salt, vector
        // is set again by the search for a second "and". A salt can thus come before a vector but
        // not after it.
        bool vector = !salt;
        if (salt) {
            // A salt only derives a key from a password.
            if (m_password == 0) return Fail(kXoParseErrorCipherWord, point);
            if (point.parseExpression(true, false, m_salt) != kXoParseStatusNormal)
                return Fail(kXoParseErrorCipherSalt, point);
            if (XoSkipOneOf(point, {"and"}, vector) != kXoParseStatusNormal)
                return Fail(kXoParseErrorCipherWord, point);
            if (vector && Require(point, {"iv"}, kXoParseErrorCipherWord) != kXoParseStatusNormal)
                return kXoParseStatusError;
        }
        if (vector && point.parseExpression(true, false, m_vector) != kXoParseStatusNormal)
            return Fail(kXoParseErrorCipherVector, point);
    }
    bool at = false;
    if (XoSkipOneOf(point, {"at"}, at) != kXoParseStatusNormal) return Fail(kXoParseErrorCipherBits, point);
    if (!at) return kXoParseStatusNormal;
    if (point.parseExpression(true, false, m_bits) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherBits, point);
    // The number must be followed by a word from the cipher keyword table. The row found is not
    // used: the word is required but carries no further meaning.
    uint32_t type = 0;
    const XoKeywordRow* row = nullptr;
    if (point.nextToken(type) != kXoParseStatusNormal ||
        point.lookupKeyword(kXoKeywordTableCipher, row) != kXoParseStatusNormal)
        return Fail(kXoParseErrorCipherBit, point);
    return kXoParseStatusNormal;
}

void XoCipherStatement::exec(XoExecContext& context) {
    // Done before any operand is evaluated, so a result left by an earlier statement is gone even
    // if this one stops early.
    context.clearResult();
    if (m_rsa != 0)
        execRsa(context);
    else
        execSymmetric(context);
}

// Key, passphrase and source are evaluated in that order, and the first failure ends the statement
// before the security library is called. The references release what was already evaluated.
void XoCipherStatement::execRsa(XoExecContext& context) {
    XoAutoRef<XoData> key;
    XoAutoRef<XoString> passphrase;
    XoAutoRef<XoData> source;
    if (!context.evalExprAsData(m_rsa_key, kXoExecErrorCipherOperand, key.out()) ||
        !context.evalExprAsStringOr(m_passphrase, kXoEmptyString, kXoExecErrorCipherOperand,
                                    passphrase.out()) ||
        !context.evalExprAsData(m_source, kXoExecErrorCipherOperand, source.out()))
        return;
    bool is_public = m_rsa_kind == 0;
    if (m_decrypt != 0)
        XoSecurityExecRsaDecrypt(context, source.get(), is_public, key.get(), passphrase.get());
    else
        XoSecurityExecRsaEncrypt(context, source.get(), is_public, key.get(), passphrase.get());
}

// A missing "at" clause gives 0 bits, and a missing salt or vector is passed on as null, so the
// library can tell it from one that was given but is empty.
void XoCipherStatement::execSymmetric(XoExecContext& context) {
    XoAutoRef<XoName> cipher;
    XoAutoRef<XoData> secret;
    uint32_t bits = 0;
    XoAutoRef<XoData> salt;
    XoAutoRef<XoData> vector;
    XoAutoRef<XoData> source;
    if (!context.evalExprAsName(m_cipher, kXoExecErrorCipherOperand, cipher.out()) ||
        !context.evalExprAsData(m_secret, kXoExecErrorCipherOperand, secret.out()) ||
        !context.evalExprAsUnsignedOr(m_bits, 0, kXoExecErrorCipherOperand, bits))
        return;
    // No cipher has a key that long: the statement does nothing.
    if (bits > 65535) return;
    if (!context.evalExprAsDataOrNull(m_salt, kXoExecErrorCipherOperand, salt.out()) ||
        !context.evalExprAsDataOrNull(m_vector, kXoExecErrorCipherOperand, vector.out()) ||
        !context.evalExprAsData(m_source, kXoExecErrorCipherSource, source.out()))
        return;
    // The password functions take a salt and the key functions do not, so the two pairs differ in
    // signature and need a branch each. This agrees with parseSymmetric, which refuses a salt
    // after "key".
    if (m_password != 0) {
        auto operation =
            m_decrypt != 0 ? XoSecurityExecDecryptWithPassword : XoSecurityExecEncryptWithPassword;
        operation(context, source.get(), cipher.get(), secret.get(), salt.get(), vector.get(), bits);
    } else {
        auto operation = m_decrypt != 0 ? XoSecurityExecDecryptWithKey : XoSecurityExecEncryptWithKey;
        operation(context, source.get(), cipher.get(), secret.get(), vector.get(), bits);
    }
}
