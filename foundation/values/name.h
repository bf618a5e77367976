// Names: unique strings. For every exact text there is at most one name, so names compare
// by identity; each name also refers to the key of its caseless group (the first name made
// among the texts equal to it when case and normalisation are ignored), so caseless
// comparison is an identity test too.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstdint>

// Made at start-up from kXoEmptyString, kXoTrueString and kXoFalseString (null after shutdown).
extern XoNameRef kXoEmptyName;
extern XoNameRef kXoTrueName;
extern XoNameRef kXoFalseName;

// Creation: the unique name of the text, found or made; the caller gets one reference.
bool XoNameCreate(XoStringRef string, XoNameRef& r_name);
bool XoNameCreateAndRelease(XoStringRef string, XoNameRef& r_name);
bool XoNameCreateWithChars(const XoUnichar* units, uint32_t count, XoNameRef& r_name);
bool XoNameCreateWithNativeChars(const char* chars, uint32_t count, XoNameRef& r_name);
// The same, given the characters' caseless hash (XoStringHashNativeChars with the normalised
// caseless options), for callers that have it already.
bool XoNameCreateWithNativeCharsAndHash(const char* chars, uint32_t count, uint32_t hash, XoNameRef& r_name);
// The name of the integer's decimal text, found without building a string first.
bool XoNameCreateWithIndex(int32_t index, XoNameRef& r_name);

// Lookups lend their result; null when no such name exists.
XoNameRef XoNameLookupCaseless(XoStringRef string);
XoNameRef XoNameLookupIndex(int32_t index);

XoNameRef XoNameGetCaselessSearchKey(XoNameRef name);
XoStringRef XoNameGetString(XoNameRef name);
bool XoNameIsEmpty(XoNameRef name);
bool XoNameIsEqualTo(XoNameRef a, XoNameRef b, XoStringOptions options);
bool XoNameIsEqualToCaseless(XoNameRef a, XoNameRef b);
// The name's caseless hash (the hash of its text under the normalised caseless options).
uint32_t XoNameGetHash(XoNameRef name);
// Whether no other name is in the name's caseless group now.
bool XoNameIsAloneInGroup(XoNameRef name);
// Whether the name's text is exactly the native characters.
bool XoNameHasNativeText(XoNameRef name, const char* chars, uint32_t count);
// Whether the name of the native characters would be in the name's caseless group: its group
// key's text equals them when case and normalisation are ignored.
bool XoNameGroupHasNativeText(XoNameRef name, const char* chars, uint32_t count);

// Readies the caches for a release of the name (its bucket in the name table), for callers
// that release many names in a row; it reads the name's record.
void XoNamePrefetchForRelease(XoNameRef name);
// Readies the caches for finding or making a name of the caseless hash, so that the table's
// memory is fetched while the caller does other work.
void XoNamePrefetchForHash(uint32_t hash);

// The unique name with the given native text; a constant the caller never releases.
XoNameRef XoNAME(const char* text);

// The name table's size, for tests and diagnostics.
uint32_t XoNameTableGetBucketCount();
uint32_t XoNameTableGetGroupCount();
