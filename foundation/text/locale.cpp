// Locales over ICU: the locale object with its cached name parts and prototype break
// iterators, break-iterator handles, conversions to and from ICU strings, and the basic
// locale made at start-up.
#include "foundation/text/locale.h"
#include "foundation/text/string_index.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"

#include <iterator>
#include <new>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

// Wraps ICU locales, break iterators and collators in plain handles whose failures are reported by
// a false or neutral result. A locale fills its name strings and prototype iterators on first
// request, so even the getters can write to the locale object; those caches and the reference
// count are plain fields changed without locking. Walking text goes from a locale to a cloned
// iterator in a handle, then through setting the text before the first step. Collators are not
// cached: the locale forms of comparing and sort-key making build one, use it and destroy it in
// each call, so repeated work is cheaper with a collator made once. Text reaches ICU as UTF-16, so
// offsets and counts are code units.
XoLocaleRef kXoBasicLocale = nullptr;

namespace {

// kPartCount is no part; it sizes the locale's string cache, so a new part goes before it and
// needs a case in PartText.
enum NamePart : uint32_t { kPartName, kPartLanguage, kPartCountry, kPartScript, kPartCount };

// Covers kinds 0 to 4. It sizes both the prototype cache and the factory table and is the bound
// checked before either is indexed, so a new kind changes all of them together.
constexpr uint32_t kIteratorKindCount = 5;

} // namespace

// Lives in a block from XoMemoryAllocate and is built by placement new, so it ends with an
// explicit destructor call and XoMemoryDeallocate, not with delete.
struct XoLocale {
    // The first reference belongs to whoever created the locale.
    uint32_t references = 1;
    icu::Locale locale;
    // Null until first asked for.
    XoStringRef strings[kPartCount] = {};
    // The prototypes, made on first use; handles walk clones of them.
    icu::BreakIterator* iterators[kIteratorKindCount] = {};

    explicit XoLocale(const icu::Locale& from) : locale(from) {}
    ~XoLocale() {
        for (XoStringRef string : strings)
            XoValueRelease(string);
        // Kinds that were never asked for are still null, which delete ignores.
        for (icu::BreakIterator* iterator : iterators)
            delete iterator;
    }
};

struct XoBreakIterator {
    // Owned by the handle: a clone of the locale's prototype, or null for an unknown kind.
    icu::BreakIterator* iterator = nullptr;
    // The walked text; the iterator refers to it.
    icu::UnicodeString text;

    // The destructor's body runs before the members are destroyed, so the iterator goes while the
    // text it refers to still exists.
    ~XoBreakIterator() { delete iterator; }
};

namespace {

// Leaves r_locale untouched when the allocation fails.
bool CreateWithIcuLocale(const icu::Locale& from, XoLocaleRef& r_locale) {
    void* block = nullptr;
    if (!XoMemoryAllocate(sizeof(XoLocale), block)) return false;
    r_locale = new (block) XoLocale(from);
    return true;
}

using IteratorFactory = icu::BreakIterator* (*)(const icu::Locale&, UErrorCode&);

// The prototype factories in the order of the kinds.
const IteratorFactory kIteratorFactories[kIteratorKindCount] = {
    icu::BreakIterator::createCharacterInstance, icu::BreakIterator::createWordInstance,
    icu::BreakIterator::createLineInstance,      icu::BreakIterator::createSentenceInstance,
    icu::BreakIterator::createTitleInstance,
};

// The locale's prototype of a kind, made on first use; null when ICU cannot make it.
icu::BreakIterator* Prototype(XoLocaleRef locale, uint32_t kind) {
    // A reference to the cache slot, so the assignment below fills the cache. The kind must
    // already be known to be below kIteratorKindCount.
    icu::BreakIterator*& slot = locale->iterators[kind];
    if (slot == nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        icu::BreakIterator* made = kIteratorFactories[kind](locale->locale, status);
        // ICU's warnings, such as falling back to default data, are not failures here. After a
        // real failure the slot stays null, so the next request tries again.
        if (U_FAILURE(status)) {
            delete made;
            return nullptr;
        }
        slot = made;
    }
    return slot;
}

// The pointer belongs to the ICU locale; CachedPart makes a string from it at once. For "en_US"
// the parts are "en_US", "en", "US" and an empty script.
const char* PartText(const icu::Locale& locale, NamePart part) {
    switch (part) {
    case kPartName:
        return locale.getName();
    case kPartLanguage:
        return locale.getLanguage();
    case kPartCountry:
        return locale.getCountry();
    default:
        return locale.getScript();
    }
}

XoStringRef CachedPart(XoLocaleRef locale, NamePart part) {
    XoStringRef& slot = locale->strings[part];
    if (slot == nullptr) {
        XoStringRef made = nullptr;
        if (!XoStringCreateWithCString(PartText(locale->locale, part), made)) {
            // The getters have no way to report failure, so the pending error is cleared and the
            // empty string stands in. It is not put in the slot, so a later call can still
            // succeed.
            XoErrorReset();
            return kXoEmptyString;
        }
        slot = made;
    }
    return slot;
}

// A null display locale means ICU's current default, looked up at each call.
const icu::Locale& DisplayLocaleOf(XoLocaleRef display_locale) {
    return display_locale != nullptr ? display_locale->locale : icu::Locale::getDefault();
}

// Looks for one word character in the code units from start up to, but not including, end; an
// empty segment has none. The end must not lie beyond the string.
bool SegmentHasWordPart(XoStringRef string, uint32_t start, uint32_t end) {
    for (uint32_t i = start; i < end;) {
        XoCodepoint codepoint = XoStringGetCodepointAtIndex(string, i);
        if (XoStringCodepointIsWordPart(codepoint)) return true;
        // Steps by whole code points: 1 unit up to U+FFFF, 2 above it. A surrogate pair at 4 is
        // read once and the scan goes on at 6.
        i += U16_LENGTH(codepoint);
    }
    return false;
}

} // namespace

// --- the unit -----------------------------------------------------------------------------------

bool XoLocalesInitialize() {
    // The global holds the creator's reference until XoLocalesFinalize gives it up.
    return CreateWithIcuLocale(icu::Locale("en_US"), kXoBasicLocale);
}

void XoLocalesFinalize() {
    XoLocaleRelease(kXoBasicLocale);
    // With the global cleared, a repeated finalize releases null, which does nothing. Holders that
    // retained the locale keep it alive.
    kXoBasicLocale = nullptr;
}

// --- locales ------------------------------------------------------------------------------------

bool XoLocaleCreateWithName(XoStringRef name, XoLocaleRef& r_locale) {
    // Locale names are short native text, whatever the string's storage; a name with a
    // character that has no native form names no locale and gives the default one.
    char text[ULOC_FULLNAME_CAPACITY];
    uint32_t length = name != nullptr ? XoStringGetLength(name) : 0;
    // The strict comparison keeps one byte for the terminator, so a name of exactly
    // ULOC_FULLNAME_CAPACITY characters is already too long. Null and overlong names take the
    // default locale, just as names without a native form do.
    bool usable = name != nullptr && length < sizeof text;
    for (uint32_t i = 0; usable && i < length; ++i) {
        uint8_t native = 0;
        usable = XoUnicharToNativeChar(XoStringGetCharAtIndex(name, i), native);
        text[i] = char(native);
    }
    if (!usable) return CreateWithIcuLocale(icu::Locale::getDefault(), r_locale);
    text[length] = 0;
    return CreateWithIcuLocale(icu::Locale(text), r_locale);
}

bool XoLocaleCreateWithWindowsId(uint32_t lcid, XoLocaleRef& r_locale) {
    UErrorCode status = U_ZERO_ERROR;
    // A sizing call: with no buffer ICU only reports the length, without the terminator. For
    // 0x0409 the name is "en_US", so length is 5 and the buffer below gets 6 bytes.
    int32_t length = uloc_getLocaleForLCID(lcid, nullptr, 0, &status);
    // Overflow is the expected status of a sizing call; only other failures or an empty name mean
    // an unknown identifier.
    if ((U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) || length <= 0)
        return XoErrorThrowGeneric(XoSTR("no locale has that Windows locale identifier"));
    char* buffer = nullptr;
    if (!XoMemoryAllocateTyped(size_t(length) + 1, buffer)) return false;
    // The sizing call left its overflow status here, and ICU functions do nothing when handed a
    // failing status.
    status = U_ZERO_ERROR;
    uloc_getLocaleForLCID(lcid, buffer, length + 1, &status);
    bool made = false;
    if (U_FAILURE(status)) {
        XoErrorThrowGeneric(XoSTR("no locale has that Windows locale identifier"));
    } else {
        XoStringRef name = nullptr;
        if (XoStringCreateWithCString(buffer, name)) {
            made = XoLocaleCreateWithName(name, r_locale);
            // The new locale holds ICU's own copy of the name, so this string is no longer needed
            // whether or not the creation succeeded.
            XoValueRelease(name);
        }
    }
    XoMemoryDeallocate(buffer);
    return made;
}

XoLocaleRef XoLocaleRetain(XoLocaleRef locale) {
    if (locale != nullptr) ++locale->references;
    return locale;
}

void XoLocaleRelease(XoLocaleRef locale) {
    // Null is tested first, so the count is only touched on a real locale; the release that takes
    // it from 1 to 0 goes on to free the object.
    if (locale == nullptr || --locale->references != 0) return;
    locale->~XoLocale();
    XoMemoryDeallocate(locale);
}

XoStringRef XoLocaleGetName(XoLocaleRef locale) {
    return CachedPart(locale, kPartName);
}
XoStringRef XoLocaleGetLanguage(XoLocaleRef locale) {
    return CachedPart(locale, kPartLanguage);
}
XoStringRef XoLocaleGetCountry(XoLocaleRef locale) {
    return CachedPart(locale, kPartCountry);
}
XoStringRef XoLocaleGetScript(XoLocaleRef locale) {
    return CachedPart(locale, kPartScript);
}

bool XoLocaleCopyDisplayName(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string) {
    icu::UnicodeString text;
    // ICU fills the local text and returns a reference to it, so the new string must be made
    // before this function returns.
    return XoStringCreateWithICUString(locale->locale.getDisplayName(DisplayLocaleOf(display_locale), text),
                                       r_string);
}
bool XoLocaleCopyDisplayLanguage(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string) {
    icu::UnicodeString text;
    return XoStringCreateWithICUString(
        locale->locale.getDisplayLanguage(DisplayLocaleOf(display_locale), text), r_string);
}
bool XoLocaleCopyDisplayCountry(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string) {
    icu::UnicodeString text;
    return XoStringCreateWithICUString(
        locale->locale.getDisplayCountry(DisplayLocaleOf(display_locale), text), r_string);
}
bool XoLocaleCopyDisplayScript(XoLocaleRef locale, XoLocaleRef display_locale, XoStringRef& r_string) {
    icu::UnicodeString text;
    return XoStringCreateWithICUString(locale->locale.getDisplayScript(DisplayLocaleOf(display_locale), text),
                                       r_string);
}

ULayoutType XoLocaleGetCharacterOrientation(XoLocaleRef locale) {
    UErrorCode status = U_ZERO_ERROR;
    ULayoutType layout = uloc_getCharacterOrientation(locale->locale.getName(), &status);
    // An orientation ICU cannot determine is reported as unknown, with no error raised.
    return U_SUCCESS(status) ? layout : ULOC_LAYOUT_UNKNOWN;
}

ULayoutType XoLocaleGetLineOrientation(XoLocaleRef locale) {
    UErrorCode status = U_ZERO_ERROR;
    ULayoutType layout = uloc_getLineOrientation(locale->locale.getName(), &status);
    return U_SUCCESS(status) ? layout : ULOC_LAYOUT_UNKNOWN;
}

// Points into the locale object, so it is valid only while the caller keeps a reference to the
// locale.
const icu::Locale* XoLocaleGetICULocale(XoLocaleRef locale) {
    return &locale->locale;
}

// --- break iterators -----------------------------------------------------------------------------

bool XoLocaleCreateBreakIterator(XoLocaleRef locale, XoBreakIteratorKind kind, XoBreakIteratorRef& r_handle) {
    icu::BreakIterator* clone = nullptr;
    // Guards the array indexing in Prototype. Kind 5, for instance, skips this block and yields a
    // handle whose iterator is null.
    if (kind < kIteratorKindCount) {
        icu::BreakIterator* prototype = Prototype(locale, kind);
        if (prototype == nullptr) return false;
        // A clone of its own: a handle shares no walking state with any other.
        clone = prototype->clone();
        if (clone == nullptr) return XoErrorThrowOutOfMemory();
    }
    void* block = nullptr;
    if (!XoMemoryAllocate(sizeof(XoBreakIterator), block)) {
        // No handle owns the clone yet, so it has to be freed here.
        delete clone;
        return false;
    }
    XoBreakIterator* handle = new (block) XoBreakIterator;
    handle->iterator = clone;
    r_handle = handle;
    return true;
}

bool XoBreakIteratorSetText(XoBreakIteratorRef handle, XoStringRef string) {
    if (!XoStringToICUString(string, handle->text)) return false;
    // Must follow the filling of the text: the iterator refers to handle->text instead of keeping
    // a copy, and this call also puts it back at 0.
    if (handle->iterator != nullptr) handle->iterator->setText(handle->text);
    return true;
}

void XoBreakIteratorRelease(XoBreakIteratorRef handle) {
    if (handle == nullptr) return;
    handle->~XoBreakIterator();
    XoMemoryDeallocate(handle);
}

int32_t XoBreakIteratorNext(XoBreakIteratorRef handle) {
    return handle->iterator != nullptr ? handle->iterator->next() : icu::BreakIterator::DONE;
}

int32_t XoBreakIteratorAdvance(XoBreakIteratorRef handle, int32_t steps) {
    // Negative steps walk backwards and 0 gives the current boundary.
    return handle->iterator != nullptr ? handle->iterator->next(steps) : icu::BreakIterator::DONE;
}

int32_t XoBreakIteratorFollowing(XoBreakIteratorRef handle, int32_t offset) {
    // The first boundary strictly after the offset, which becomes the iterator's new position.
    return handle->iterator != nullptr ? handle->iterator->following(offset) : icu::BreakIterator::DONE;
}

int32_t XoBreakIteratorPreceding(XoBreakIteratorRef handle, int32_t offset) {
    // The last boundary strictly before the offset, which also moves the iterator.
    return handle->iterator != nullptr ? handle->iterator->preceding(offset) : icu::BreakIterator::DONE;
}

bool XoBreakIteratorIsBoundary(XoBreakIteratorRef handle, int32_t offset) {
    // ICU moves the iterator to the boundary at or after the offset even when only asked this, so
    // a test in the middle of a word walk changes where that walk goes on.
    return handle->iterator != nullptr && handle->iterator->isBoundary(offset);
}

bool XoBreakIteratorNextWord(XoStringRef string, XoBreakIteratorRef handle, XoRange& x_range) {
    uint32_t length = XoStringGetLength(string);
    // Added in 64 bits so that a large offset plus length cannot wrap round; the result is then
    // limited to the string's length.
    uint64_t after = uint64_t(x_range.offset) + x_range.length;
    uint32_t start = after < length ? uint32_t(after) : length;
    // In "hi, you" the word boundaries after 0 are 2, 3, 4 and 7. Starting from an empty range at
    // 0, the first call gives offset 0, length 2. The second passes over the comma and the space,
    // which hold no word character, and gives offset 4, length 3. The third finds no boundary and
    // returns false, leaving x_range as it was.
    for (;;) {
        int32_t boundary = XoBreakIteratorNext(handle);
        if (boundary < 0) return false;
        uint32_t end = uint32_t(boundary) < length ? uint32_t(boundary) : length;
        // Testing start < end first rules out empty segments and keeps end - start from wrapping.
        if (start < end && SegmentHasWordPart(string, start, end)) {
            x_range = XoRangeMake(start, end - start);
            return true;
        }
        start = end;
    }
}

bool XoStringCreateWithICUString(const icu::UnicodeString& text, XoStringRef& r_string) {
    // A bogus ICU string, the mark of a failed ICU operation, has no buffer to read.
    if (text.isBogus()) return XoErrorThrowGeneric(XoSTR("the ICU string is not usable"));
    return XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(text.getBuffer()),
                                   uint32_t(text.length()), r_string);
}

bool XoStringToICUString(XoStringRef string, icu::UnicodeString& r_text) {
    // Copied through the string's own accessor, so native storage stays native.
    int32_t length = int32_t(XoStringGetLength(string));
    // Also clears a bogus state, so a text object can be filled again after a failure.
    r_text.remove();
    if (length == 0) return true;
    // Opens the ICU string for direct writing; it must not be used otherwise until releaseBuffer
    // closes it and sets its length.
    UChar* buffer = r_text.getBuffer(length);
    if (buffer == nullptr) return XoErrorThrowOutOfMemory();
    XoStringGetChars(string, XoRangeMake(0, kXoRangeToEnd), reinterpret_cast<XoUnichar*>(buffer));
    r_text.releaseBuffer(length);
    return true;
}

// --- collation -----------------------------------------------------------------------------------

uint32_t XoCollationFlagsFromOptions(XoStringOptions options) {
    switch (options) {
    case kXoStringOptionsExact:
        return kXoCollationStrengthIdentical;
    case kXoStringOptionsNormalized:
        return kXoCollationStrengthIdentical | kXoCollationNormalize;
    case kXoStringOptionsCaseless:
        return kXoCollationStrengthTertiary;
    default:
        // Secondary strength ignores case but not accents: "a" equals "A" and differs from "á".
        return kXoCollationStrengthSecondary | kXoCollationNormalize;
    }
}

bool XoLocaleCreateCollator(XoLocaleRef locale, uint32_t flags, XoCollatorRef& r_collator) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Collator* collator = icu::Collator::createInstance(locale->locale, status);
    if (U_FAILURE(status)) {
        delete collator;
        // The second attempt needs a fresh status, since ICU would return at once on the failing
        // one.
        status = U_ZERO_ERROR;
        collator = icu::Collator::createInstance(status);
        if (U_FAILURE(status)) {
            delete collator;
            return false;
        }
    }
    struct Strength {
        uint32_t flag;
        icu::Collator::ECollationStrength strength;
    };
    static constexpr Strength kStrengths[] = {
        {kXoCollationStrengthPrimary, icu::Collator::PRIMARY},
        {kXoCollationStrengthSecondary, icu::Collator::SECONDARY},
        {kXoCollationStrengthTertiary, icu::Collator::TERTIARY},
        {kXoCollationStrengthQuaternary, icu::Collator::QUATERNARY},
        {kXoCollationStrengthIdentical, icu::Collator::IDENTICAL},
    };
    // A strength with no entry, such as 0 or 5, matches nothing and leaves the collator as ICU
    // made it. Flags of 0x12 select secondary here and turn normalisation on below.
    for (const Strength& entry : kStrengths)
        if ((flags & kXoCollationStrengthMask) == entry.flag) collator->setStrength(entry.strength);
    if ((flags & kXoCollationNormalize) != 0)
        collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    // Digit runs compare by their numeric value, so "a2" sorts before "a10".
    if ((flags & kXoCollationNumeric) != 0) collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    // Shifted handling makes spaces and punctuation ignorable on the first three levels.
    if ((flags & kXoCollationShifted) != 0)
        collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
    // One check serves all the attribute calls, because they share a status and a failure stays in
    // it.
    if (U_FAILURE(status)) {
        delete collator;
        return false;
    }
    // The caller now owns the collator and ends it with XoCollatorDestroy.
    r_collator = collator;
    return true;
}

void XoCollatorDestroy(XoCollatorRef collator) {
    delete collator;
}

int32_t XoCollatorCompare(XoCollatorRef collator, const XoUnichar* units, uint32_t count,
                          const XoUnichar* other_units, uint32_t other_count) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result =
        collator->compare(reinterpret_cast<const UChar*>(units), int32_t(count),
                          reinterpret_cast<const UChar*>(other_units), int32_t(other_count), status);
    // A failed comparison reads as equal, so 0 does not prove that the texts match.
    return U_SUCCESS(status) ? int32_t(result) : 0;
}

int32_t XoLocaleCollate(XoLocaleRef locale, uint32_t flags, const XoUnichar* units, uint32_t count,
                        const XoUnichar* other_units, uint32_t other_count) {
    XoCollatorRef collator = nullptr;
    if (!XoLocaleCreateCollator(locale, flags, collator)) return 0;
    int32_t result = XoCollatorCompare(collator, units, count, other_units, other_count);
    XoCollatorDestroy(collator);
    return result;
}

bool XoCollatorCreateSortKey(XoCollatorRef collator, const XoUnichar* units, uint32_t count, uint8_t*& r_key,
                             uint32_t& r_size) {
    const UChar* text = reinterpret_cast<const UChar*>(units);
    // The first call only measures, counting the terminating zero; ICU answers 0 on failure. The
    // second must see the same text and collator settings for the size to hold.
    int32_t size = collator->getSortKey(text, int32_t(count), nullptr, 0);
    if (size <= 0) return XoErrorThrowGeneric(XoSTR("no sort key can be made for the text"));
    uint8_t* key = nullptr;
    if (!XoMemoryAllocateTyped(size_t(size), key)) return false;
    collator->getSortKey(text, int32_t(count), key, size);
    // The outputs are written only once the key is complete. Keys made with the same collator
    // settings compare byte by byte in the collator's order.
    r_key = key;
    r_size = uint32_t(size);
    return true;
}

bool XoLocaleCreateSortKey(XoLocaleRef locale, uint32_t flags, const XoUnichar* units, uint32_t count,
                           uint8_t*& r_key, uint32_t& r_size) {
    XoCollatorRef collator = nullptr;
    if (!XoLocaleCreateCollator(locale, flags, collator)) return false;
    bool made = XoCollatorCreateSortKey(collator, units, count, r_key, r_size);
    // The key has a buffer of its own, so it outlives the collator.
    XoCollatorDestroy(collator);
    return made;
}
