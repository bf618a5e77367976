// Locales: an ICU locale with its name parts cached as strings and one prototype break
// iterator per kind, break-iterator handles that walk a string, and ICU collators made from a
// locale and a few flags.
#pragma once

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"

#include <cstdint>
#include <unicode/uloc.h>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
class Locale;
class UnicodeString;
U_NAMESPACE_END

// The locale for "en_US", made at foundation start-up and released at shutdown. The engine's
// word breaking and the module language's case functions use it.
extern XoLocaleRef kXoBasicLocale;

// --- locales ------------------------------------------------------------------------------------
// A locale is reference counted and created with one reference.

// A locale for the name (native text such as "fr_CA"; a name that has no native form gives
// ICU's default locale). False only when memory runs out.
bool XoLocaleCreateWithName(XoStringRef name, XoLocaleRef& r_locale);
// A locale for a Windows locale identifier (0x0409 is en_US); false when ICU knows no name for it.
bool XoLocaleCreateWithWindowsId(uint32_t lcid, XoLocaleRef& r_locale);
XoLocaleRef XoLocaleRetain(XoLocaleRef locale);
// Drops one reference; the last frees the locale, its strings and its iterators. Null allowed.
void XoLocaleRelease(XoLocaleRef locale);

// The cached name parts (lent; the empty string when a part cannot be made).
XoStringRef XoLocaleGetName(XoLocaleRef locale);
XoStringRef XoLocaleGetLanguage(XoLocaleRef locale);
XoStringRef XoLocaleGetCountry(XoLocaleRef locale);
XoStringRef XoLocaleGetScript(XoLocaleRef locale);

// ICU's display text of a part of the locale in the display locale, as a new string.
bool XoLocaleCopyDisplayName(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string);
bool XoLocaleCopyDisplayLanguage(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string);
bool XoLocaleCopyDisplayCountry(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string);
bool XoLocaleCopyDisplayScript(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string);

// ICU's layout orientation of the locale's characters and lines.
ULayoutType XoLocaleGetCharacterOrientation(XoLocaleRef locale);
ULayoutType XoLocaleGetLineOrientation(XoLocaleRef locale);

const icu::Locale* XoLocaleGetICULocale(XoLocaleRef locale);

// --- break iterators -----------------------------------------------------------------------------

enum XoBreakIteratorKind : uint32_t {
    kXoBreakIteratorKindCharacter = 0,
    kXoBreakIteratorKindWord = 1,
    kXoBreakIteratorKindLine = 2,
    kXoBreakIteratorKindSentence = 3,
    kXoBreakIteratorKindTitle = 4,
};

// A walk over one text. Each handle has an iterator of its own, cloned from the locale's
// cached prototype, so walks of the same kind on one locale never disturb each other and a
// handle may outlive its locale.
struct XoBreakIterator;
using XoBreakIteratorRef = XoBreakIterator*;

// A new handle with no text; a kind above 4 gives a handle without an iterator, whose walks
// are all done at once. False when ICU cannot make the iterator (nothing pending) or memory
// runs out (out-of-memory pending).
bool XoLocaleCreateBreakIterator(XoLocaleRef locale, XoBreakIteratorKind kind, XoBreakIteratorRef& r_handle);
// Gives the handle a copy of the string's text as UTF-16 and starts the walk at 0; false only
// when memory runs out.
bool XoBreakIteratorSetText(XoBreakIteratorRef handle, XoStringRef string);
// Frees the handle and its text; null allowed.
void XoBreakIteratorRelease(XoBreakIteratorRef handle);

// Boundaries as code-unit offsets; -1 means done.
int32_t XoBreakIteratorNext(XoBreakIteratorRef handle);
int32_t XoBreakIteratorAdvance(XoBreakIteratorRef handle, int32_t steps);
int32_t XoBreakIteratorFollowing(XoBreakIteratorRef handle, int32_t offset);
int32_t XoBreakIteratorPreceding(XoBreakIteratorRef handle, int32_t offset);
bool XoBreakIteratorIsBoundary(XoBreakIteratorRef handle, int32_t offset);

// The next true word after x_range (a segment between boundaries holding a letter or digit),
// walking the handle forward from its current boundary; the handle must hold the string's
// text and be walked from the start by successive calls. False when no word is left.
bool XoBreakIteratorNextWord(XoStringRef string, XoBreakIteratorRef handle, XoRange& x_range);

// Strings and ICU strings.
bool XoStringCreateWithICUString(const icu::UnicodeString& text, XoStringRef& r_string);
bool XoStringToICUString(XoStringRef string, icu::UnicodeString& r_text);

// --- collation -----------------------------------------------------------------------------------

// Bits 0-3 the strength (1 primary, 2 secondary, 3 tertiary, 4 quaternary, 15 identical; other
// values keep ICU's default), then normalisation checking, numeric collation and shifted
// alternate handling.
enum : uint32_t {
    kXoCollationStrengthMask = 0x0F,
    kXoCollationStrengthPrimary = 1,
    kXoCollationStrengthSecondary = 2,
    kXoCollationStrengthTertiary = 3,
    kXoCollationStrengthQuaternary = 4,
    kXoCollationStrengthIdentical = 15,
    kXoCollationNormalize = 0x10,
    kXoCollationNumeric = 0x20,
    kXoCollationShifted = 0x40,
};

using XoCollatorRef = icu::Collator*;

// 0 identical; 1 identical and normalising; 2 tertiary; 3 secondary and normalising.
uint32_t XoCollationFlagsFromOptions(XoStringOptions options);
// A collator for the locale (or, failing that, ICU's default locale) set up by the flags;
// false (nothing pending) when ICU can make neither.
bool XoLocaleCreateCollator(XoLocaleRef locale, uint32_t flags, XoCollatorRef& r_collator);
void XoCollatorDestroy(XoCollatorRef collator);
// -1, 0 or 1; the locale form answers 0 when no collator can be made.
int32_t XoLocaleCollate(XoLocaleRef locale, uint32_t flags, const XoUnichar* units, uint32_t count,
                        const XoUnichar* other_units, uint32_t other_count);
int32_t XoCollatorCompare(XoCollatorRef collator, const XoUnichar* units, uint32_t count,
                          const XoUnichar* other_units, uint32_t other_count);
// A sort key in a new buffer the caller frees with XoMemoryDeallocate; its size counts the
// key's terminating zero byte.
bool XoCollatorCreateSortKey(XoCollatorRef collator, const XoUnichar* units, uint32_t count, uint8_t*& r_key,
                             uint32_t& r_size);
bool XoLocaleCreateSortKey(XoLocaleRef locale, uint32_t flags, const XoUnichar* units, uint32_t count,
                           uint8_t*& r_key, uint32_t& r_size);
