// Normalisation and case mapping of UTF-16 buffers through ICU, and the normalised copies of
// strings built on them.
#include "foundation/text/locale.h"
#include "foundation/text/string.h"
#include "foundation/text/string_record.h"
#include "foundation/text/unicode.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <cstring>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

namespace {

using NormalizerGetter = const icu::Normalizer2* (*)(UErrorCode&);

// A read-only ICU view of caller units (no copy).
icu::UnicodeString View(const XoUnichar* units, uint32_t count) {
    // With false as the first argument ICU expects no terminator after the units. The view only
    // borrows them, so the caller's buffer must outlive it.
    return icu::UnicodeString(false, reinterpret_cast<const UChar*>(units), int32_t(count));
}

// The units of an ICU string in a new terminated buffer.
bool CopyOut(const icu::UnicodeString& text, XoUnichar*& r_units, uint32_t& r_count) {
    // A bogus string is how ICU reports that it ran out of memory. For MapCase, whose ICU calls
    // take no status, this is the only sign of failure.
    if (text.isBogus()) return false;
    int32_t length = text.length();
    XoUnichar* buffer = nullptr;
    // The extra unit holds the terminator, so empty text still yields a one-unit buffer that the
    // caller must free.
    if (!XoMemoryAllocateTyped(size_t(length) + 1, buffer)) return false;
    std::memcpy(buffer, text.getBuffer(), size_t(length) * sizeof(XoUnichar));
    buffer[length] = 0;
    r_units = buffer;
    r_count = uint32_t(length);
    return true;
}

// The outputs are written by CopyOut alone, as its last step, so on failure they keep what the
// caller had in them.
bool Normalize(NormalizerGetter form, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
               uint32_t& r_count) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = form(status);
    if (U_FAILURE(status)) return false;
    icu::UnicodeString result = normalizer->normalize(View(units, count), status);
    if (U_FAILURE(status)) return false;
    return CopyOut(result, r_units, r_count);
}

// False also covers an ICU failure, so it does not prove that the text needs normalising.
bool IsNormalized(NormalizerGetter form, const XoUnichar* units, uint32_t count) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = form(status);
    if (U_FAILURE(status)) return false;
    bool normalized = normalizer->isNormalized(View(units, count), status);
    return U_SUCCESS(status) && normalized;
}

// Without a locale the root's language-neutral mappings apply: "i" uppercases to "I", where a
// Turkish locale gives U+0130.
const icu::Locale& IcuLocaleOf(XoLocaleRef locale) {
    return locale != nullptr ? *XoLocaleGetICULocale(locale) : icu::Locale::getRoot();
}

enum class Casing { lower, upper, title };

bool MapCase(Casing casing, XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
             uint32_t& r_count) {
    // An owning copy, not a View: ICU maps it in place and its length may change, as when "ß" (one
    // unit) uppercases to "SS" (two).
    icu::UnicodeString text(reinterpret_cast<const UChar*>(units), int32_t(count));
    const icu::Locale& icu_locale = IcuLocaleOf(locale);
    switch (casing) {
    case Casing::lower:
        text.toLower(icu_locale);
        break;
    case Casing::upper:
        text.toUpper(icu_locale);
        break;
    case Casing::title:
        // Given no break iterator, ICU opens the locale's own word iterator, capitalises each word
        // and lowercases the rest of it.
        text.toTitle(nullptr, icu_locale);
        break;
    }
    return CopyOut(text, r_units, r_count);
}

bool NormalizedCopy(NormalizerGetter form, XoStringRef string, XoStringRef& r_copy) {
    uint32_t length = XoStringGetLength(string);
    XoUnichar* widened = nullptr;
    const XoUnichar* units = nullptr;
    if (!XoStringReadUnits(string, units, widened)) return false;
    XoUnichar* normal = nullptr;
    uint32_t count = 0;
    bool normalized = Normalize(form, units, length, normal, count);
    // Freed on both outcomes, but only after Normalize has read the units, which may lie in this
    // buffer.
    XoMemoryDeallocate(widened);
    if (!normalized) {
        // An ICU failure leaves no error pending, while a failed allocation may have raised its
        // own, which must not be replaced.
        if (!XoErrorIsPending()) XoErrorThrowGeneric(XoSTR("the text cannot be normalised"));
        return false;
    }
    // On success the new string owns the buffer; on failure it is still ours to free.
    if (!XoStringCreateWithCharsAndRelease(normal, count, r_copy)) {
        XoMemoryDeallocate(normal);
        return false;
    }
    return true;
}

// ICU owns the instances these four getters return and shares them between callers, so they are
// never deleted.
const icu::Normalizer2* NFC(UErrorCode& status) {
    return icu::Normalizer2::getNFCInstance(status);
}
const icu::Normalizer2* NFD(UErrorCode& status) {
    return icu::Normalizer2::getNFDInstance(status);
}
const icu::Normalizer2* NFKC(UErrorCode& status) {
    return icu::Normalizer2::getNFKCInstance(status);
}
const icu::Normalizer2* NFKD(UErrorCode& status) {
    return icu::Normalizer2::getNFKDInstance(status);
}

} // namespace

// Composes where it can: "e" followed by U+0301 (two units) becomes U+00E9 (one unit).
bool XoUnicodeNormalizeNFC(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    return Normalize(NFC, units, count, r_units, r_count);
}
bool XoUnicodeNormalizeNFD(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    return Normalize(NFD, units, count, r_units, r_count);
}
// The compatibility forms also replace look-alikes, which loses distinctions: the ligature U+FB01
// becomes the two letters "fi".
bool XoUnicodeNormalizeNFKC(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    return Normalize(NFKC, units, count, r_units, r_count);
}
bool XoUnicodeNormalizeNFKD(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    return Normalize(NFKD, units, count, r_units, r_count);
}

bool XoUnicodeIsNormalizedNFC(const XoUnichar* units, uint32_t count) {
    return IsNormalized(NFC, units, count);
}
bool XoUnicodeIsNormalizedNFD(const XoUnichar* units, uint32_t count) {
    return IsNormalized(NFD, units, count);
}
bool XoUnicodeIsNormalizedNFKC(const XoUnichar* units, uint32_t count) {
    return IsNormalized(NFKC, units, count);
}
bool XoUnicodeIsNormalizedNFKD(const XoUnichar* units, uint32_t count) {
    return IsNormalized(NFKD, units, count);
}

bool XoUnicodeLowercase(XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
                        uint32_t& r_count) {
    return MapCase(Casing::lower, locale, units, count, r_units, r_count);
}
bool XoUnicodeUppercase(XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
                        uint32_t& r_count) {
    return MapCase(Casing::upper, locale, units, count, r_units, r_count);
}
bool XoUnicodeTitlecase(XoLocaleRef locale, const XoUnichar* units, uint32_t count, XoUnichar*& r_units,
                        uint32_t& r_count) {
    return MapCase(Casing::title, locale, units, count, r_units, r_count);
}

// Lowercases one code point at a time, without locale or context, so "ß" stays as it is and never
// matches "ss". An unpaired surrogate passes through as one unit.
bool XoUnicodeFold(const XoUnichar* units, uint32_t count, XoUnichar*& r_units, uint32_t& r_count) {
    // Measure first: a mapping may cross planes, so the length can change.
    size_t length = 0;
    for (uint32_t i = 0; i < count;) {
        UChar32 c;
        U16_NEXT(units, i, count, c);
        length += size_t(U16_LENGTH(u_tolower(c)));
    }
    XoUnichar* buffer = nullptr;
    if (!XoMemoryAllocateTyped(length + 1, buffer)) return false;
    size_t written = 0;
    for (uint32_t i = 0; i < count;) {
        UChar32 c;
        U16_NEXT(units, i, count, c);
        // This append checks no bounds. It stays inside the buffer because both loops decode the
        // same units and apply the same mapping, so any change to one must be made to the other.
        U16_APPEND_UNSAFE(buffer, written, u_tolower(c));
    }
    buffer[written] = 0;
    r_units = buffer;
    r_count = uint32_t(written);
    return true;
}

bool XoStringNormalizedCopyNFC(XoStringRef string, XoStringRef& r_copy) {
    // Native text holds only Windows-1252 characters, which are precomposed and contain no
    // combining marks, so it is already in NFC.
    if (XoStringIsNative(string)) return XoStringCopy(string, r_copy);
    return NormalizedCopy(NFC, string, r_copy);
}
// No shortcut for native text here: its U+00E9 decomposes to "e" and U+0301.
bool XoStringNormalizedCopyNFD(XoStringRef string, XoStringRef& r_copy) {
    return NormalizedCopy(NFD, string, r_copy);
}
// Native text can change here too: U+00BD becomes "1", U+2044, "2".
bool XoStringNormalizedCopyNFKC(XoStringRef string, XoStringRef& r_copy) {
    return NormalizedCopy(NFKC, string, r_copy);
}
bool XoStringNormalizedCopyNFKD(XoStringRef string, XoStringRef& r_copy) {
    return NormalizedCopy(NFKD, string, r_copy);
}
