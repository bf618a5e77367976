// The native handlers of the string, char, code unit, byte and binary modules.
#include "modules/standard/standard_modules.h"
#include "modules/standard/standard_support.h"

#include "script/interpreter/chunk_resolve.h"

#include "foundation/io/system_process.h"
#include "foundation/text/locale.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"

namespace {

// Both resolvers below use this text, so a bad position reads the same whichever unit it is
// counted in. The tests compare it letter by letter.
const char kOutOfRange[] = "chunk index out of range";

// How a container's parts are counted: 0 code units, 1 chars, 2 bytes. Positions are resolved
// in parts; chars are mapped to code units for copying, replacing and searching.
enum class Unit { Codeunit, Char, Byte };

// A stretch of parts. start counts from 0, unlike the 1-based positions scripts pass, and both
// fields are in the unit they were resolved in, so a run of chars must go through ToUnits before
// it is applied to a string.
struct Run {
    uint32_t start = 0;
    uint32_t count = 0;
};

// Bytes live in data objects, chars and code units in strings. Through this alias one template
// body can serve all three.
template <Unit U> using Container = std::conditional_t<U == Unit::Byte, XoDataRef, XoStringRef>;

// Turns a script range, 1-based, inclusive and with negatives counted from the end, into a run of
// the given unit. In "abcd" 2 to -1 becomes start 1 and count 3. target must already be of the
// type the unit needs, because the casts below do not check it.
bool ResolveRange(Unit unit, XoValueRef target, int32_t first, int32_t last, bool allow_zero, bool allow_end,
                  Run& r_run) {
    bool ok = false;
    switch (unit) {
    case Unit::Codeunit:
        ok = XoChunkResolveCodeunitRange(true, allow_zero, allow_end, first, last,
                                         static_cast<XoStringRef>(target), nullptr, r_run.start, r_run.count);
        break;
    case Unit::Char:
        ok = XoChunkResolveCharRange(true, allow_zero, allow_end, first, last,
                                     static_cast<XoStringRef>(target), nullptr, r_run.start, r_run.count);
        break;
    case Unit::Byte:
        ok = XoChunkResolveByteRange(true, allow_zero, allow_end, first, last, static_cast<XoDataRef>(target),
                                     nullptr, r_run.start, r_run.count);
        break;
    }
    // A resolver may have failed with an error of its own. That one is kept, and the general
    // message is raised only when nothing is pending. Callers go on only when this returns true.
    return ok || (!XoErrorIsPending() && XoStandardFail(kOutOfRange));
}

// Does for one position what ResolveRange does for two. allow_zero lets 0 through as the place
// ahead of the first part, and allow_end relaxes the other end. Fetching, storing and deleting
// allow neither; an After search allows the first and a Before search the second.
bool ResolveIndex(Unit unit, XoValueRef target, int32_t index, bool allow_zero, bool allow_end, Run& r_run) {
    bool found = false;
    bool ok = false;
    switch (unit) {
    case Unit::Codeunit:
        ok = XoChunkResolveCodeunitIndex(true, allow_zero, allow_end, index, static_cast<XoStringRef>(target),
                                         nullptr, r_run.start, found);
        break;
    case Unit::Char:
        ok = XoChunkResolveCharIndex(true, allow_zero, allow_end, index, static_cast<XoStringRef>(target),
                                     nullptr, r_run.start, found);
        break;
    case Unit::Byte:
        ok = XoChunkResolveByteIndex(true, allow_zero, allow_end, index, static_cast<XoDataRef>(target),
                                     nullptr, r_run.start, found);
        break;
    }
    // A place that is no actual part gets count 0. OffsetOf relies on this when it adds start and
    // count to see where an After search begins: position 0 gives 0, position 1 gives 1.
    r_run.count = found ? 1 : 0;
    return ok || (!XoErrorIsPending() && XoStandardFail(kOutOfRange));
}

// A run of chars as code units.
bool ToUnits(Unit unit, XoStringRef string, Run run, XoRange& r_range) {
    // Positions of code units are storage offsets already and pass through unchanged.
    if (unit != Unit::Char) {
        r_range = XoRangeMake(run.start, run.count);
        return true;
    }
    // In e, accent, x the char run {1, 1} becomes the unit range {2, 1}. The mapping can fail, so
    // r_range counts only when the result is true.
    return XoStringMapGraphemeIndices(string, XoRangeMake(run.start, run.count), r_range);
}

// Maps the whole string from units back to chars and takes the length of that range. A failed
// mapping gives 0 as well, so 0 alone does not prove that the string is empty.
uint32_t CharCount(XoStringRef string) {
    XoRange chars;
    if (!XoStringUnmapGraphemeIndices(string, XoRangeMake(0, XoStringGetLength(string)), chars)) return 0;
    return chars.length;
}

// Gives the total in the same unit ResolveIndex uses, so that OffsetOf can subtract a resolved
// start from it without mixing units.
uint32_t PartCount(Unit unit, XoValueRef target) {
    switch (unit) {
    case Unit::Codeunit:
        return XoStringGetLength(static_cast<XoStringRef>(target));
    case Unit::Char:
        return CharCount(static_cast<XoStringRef>(target));
    case Unit::Byte:
        return XoDataGetLength(static_cast<XoDataRef>(target));
    }
    // None of the three units gets here; the line gives the function a value on every path.
    return 0;
}

// --- fetch and store -------------------------------------------------------------------------

template <Unit U> void FetchRun(Container<U> target, Run run, Container<U>& r_value) {
    // The choice is made while compiling because target has another type for bytes, and the branch
    // that does not fit must not be compiled at all.
    if constexpr (U == Unit::Byte) {
        XoDataCopyRange(target, run.start, run.count, r_value);
    } else {
        XoRange range;
        // When the mapping fails nothing is copied, and r_value stays as it was passed in.
        if (ToUnits(U, target, run, range)) XoStringCopySubstring(target, range, r_value);
    }
}

// Edits a mutable copy and puts the finished result into x_target as the last step, so the target
// keeps its old value when an earlier step fails. value may be longer or shorter than the run:
// FFFF over byte 2 of 010203 gives 01FFFF03, and an empty value removes the run.
template <Unit U> void StoreRun(Container<U> value, Run run, Container<U>& x_target) {
    Container<U> copy = nullptr;
    Container<U> result = nullptr;
    if constexpr (U == Unit::Byte) {
        if (!XoDataMutableCopy(x_target, copy)) return;
        // Until XoDataCopyAndRelease takes the copy over it belongs to this function, so a failed
        // edit has to release it here.
        if (!XoDataReplace(copy, run.start, run.count, value)) {
            XoValueRelease(copy);
            return;
        }
        if (XoDataCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
    } else {
        XoRange range;
        // The range is mapped against the old target before the copy is made. A failed mapping
        // therefore leaves nothing to release.
        if (!ToUnits(U, x_target, run, range) || !XoStringMutableCopy(x_target, copy)) return;
        if (!XoStringReplace(copy, range, value)) {
            XoValueRelease(copy);
            return;
        }
        if (XoStringCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
    }
}

// Returns the shared constant without retaining it, so a caller that wants to keep it must take
// its own reference. The delete functions only pass it on as a value to be read.
template <Unit U> Container<U> EmptyOf() {
    if constexpr (U == Unit::Byte)
        return kXoEmptyData;
    else
        return kXoEmptyString;
}

// A bad index has already raised its error when ResolveIndex returns false, so there is nothing
// left to do and r_value is not written.
template <Unit U> void FetchOf(int32_t index, Container<U> target, Container<U>& r_value) {
    Run run;
    if (ResolveIndex(U, target, index, false, false, run)) FetchRun<U>(target, run, r_value);
}
// Storing replaces the whole part. Putting y at char 1 of e, accent, x removes both units of that
// char and gives "yx".
template <Unit U> void StoreOf(Container<U> value, int32_t index, Container<U>& x_target) {
    Run run;
    if (ResolveIndex(U, x_target, index, false, false, run)) StoreRun<U>(value, run, x_target);
}
template <Unit U>
void FetchRangeOf(int32_t start, int32_t finish, Container<U> target, Container<U>& r_value) {
    // Both ends are included: 2 to 3 in "abcd" resolves to start 1, count 2 and fetches "bc".
    Run run;
    if (ResolveRange(U, target, start, finish, false, false, run)) FetchRun<U>(target, run, r_value);
}
template <Unit U>
void StoreRangeOf(Container<U> value, int32_t start, int32_t finish, Container<U>& x_target) {
    // Resolving comes first and does not alter x_target, so a range that is out of bounds leaves
    // the target as it was.
    Run run;
    if (ResolveRange(U, x_target, start, finish, false, false, run)) StoreRun<U>(value, run, x_target);
}
// Deleting is storing nothing, so it shares the index checks, the copying and the failure
// behaviour of StoreOf.
template <Unit U> void DeleteOf(int32_t index, Container<U>& x_target) {
    StoreOf<U>(EmptyOf<U>(), index, x_target);
}
// With -2 to -1 in 010203 the run is start 1, count 2, and 01 is left.
template <Unit U> void DeleteRangeOf(int32_t start, int32_t finish, Container<U>& x_target) {
    StoreRangeOf<U>(EmptyOf<U>(), start, finish, x_target);
}

// --- searching -------------------------------------------------------------------------------

// kind: 0 plain, 1 after, -1 before (which reverses IsLast).
template <Unit U>
void OffsetOf(bool is_last, Container<U> needle, int32_t position, Container<U> target, int kind,
              uint32_t& r_offset) {
    bool empty_needle = false;
    if constexpr (U == Unit::Byte)
        empty_needle = XoDataIsEmpty(needle);
    else
        empty_needle = XoStringIsEmpty(needle);
    // This answer comes before position is looked at, so an empty needle gives 0 even when
    // position is out of range, and no error is raised.
    if (empty_needle) {
        r_offset = 0;
        return;
    }
    // The range starts out as the whole target, measured in parts. A plain search keeps it and
    // ignores position.
    uint32_t parts = PartCount(U, target);
    Run range = {0, parts};
    if (kind > 0) {
        Run at;
        // The part at position is not searched itself. After 1 in "abab" resolves to start 0,
        // count 1 and leaves the range {1, 3}, which is "bab". Since 0 is allowed, After 0 covers
        // the whole target.
        if (!ResolveIndex(U, target, position, true, false, at)) return;
        range = {at.start + at.count, parts - (at.start + at.count)};
    } else if (kind < 0 && !(U == Unit::Byte && position == 0)) {
        // Bytes with position 0 skip this branch and search the whole target, while for chars and
        // code units 0 goes on to the resolver and is refused.
        Run at;
        if (!ResolveIndex(U, target, position, false, true, at)) return;
        // Keeps only what lies ahead of position: 4 in "abab" resolves to start 3, which leaves
        // "aba".
        range = {0, at.start};
    }
    // Before looks for the hit nearest to position, and that is the last one in the range. For a
    // in "aba" is_last false therefore gives 3 and true gives 1.
    bool last = kind < 0 ? !is_last : is_last;
    uint32_t found = 0;
    if constexpr (U == Unit::Byte) {
        XoDataRef data = target;
        XoDataRef pin = needle;
        bool ok = last ? XoDataLastIndexOf(data, pin, range.start, range.count, found)
                       : XoDataFirstIndexOf(data, pin, range.start, range.count, found);
        // The data search reports found from range.start, so the start is added back, and 1 more
        // makes the offset 1-based. For 02 after 2 in 01020102 the start is 2 and found is 1,
        // which gives 4.
        r_offset = ok ? range.start + found + 1 : 0;
    } else {
        XoStringRef string = target;
        XoStringRef pin = needle;
        XoRange units;
        // String searches work in code units, so the range is mapped before the search. Their
        // found counts from the start of the string, unlike that of the data search above.
        if (!ToUnits(U, string, range, units)) return;
        bool ok = last ? XoStringLastIndexOfStringInRange(string, pin, units, kXoStringOptionsExact, found)
                       : XoStringFirstIndexOfStringInRange(string, pin, units, kXoStringOptionsExact, found);
        if (!ok) {
            r_offset = 0;
        } else if (U == Unit::Codeunit) {
            // Code unit offsets count from the start of the searched range. For b after 1 in
            // "abab" found is 1 and the range begins at 1, so the result is 1. Plain and Before
            // searches begin at 0, where this makes no difference. The tests fix this, so callers
            // that want a position in the target must add the start themselves.
            r_offset = found - units.offset + 1;
        } else {
            XoRange chars;
            // Char offsets count from the start of target. The unit where the hit begins is mapped
            // back to its char: x in e, accent, x is found at unit 2, which belongs to char 1, so
            // the offset is 2.
            if (!XoStringUnmapGraphemeIndices(string, XoRangeMake(found, 1), chars)) return;
            r_offset = chars.offset + 1;
        }
    }
}

// One step of a repeat loop. x_iterator is the storage offset of the next part and starts at 0;
// for chars it moves by the width of the whole char, so e, accent, x takes it through 0, 2 and 3.
// It moves only after the copy has succeeded. The function returns false both at the end of
// container and when the copy fails.
template <Unit U> bool RepeatForEach(uintptr_t& x_iterator, Container<U>& r_iterand, Container<U> container) {
    // The tests against the length below use the full x_iterator, so this narrowed value is put to
    // use only once it is known to be inside the container.
    uint32_t at = uint32_t(x_iterator);
    if constexpr (U == Unit::Byte) {
        if (x_iterator >= XoDataGetLength(container)) return false;
        if (!XoDataCopyRange(container, at, 1, r_iterand)) return false;
        x_iterator = at + 1;
    } else {
        uint32_t length = XoStringGetLength(container);
        if (x_iterator >= length) return false;
        uint32_t next = at + 1;
        if (U == Unit::Char) {
            // A boundary that is missing, past the end or not ahead of at is replaced by the end
            // of the string. next is then greater than at in every case, so the loop cannot stand
            // still or hand out an empty part.
            int32_t boundary = XoStringGetNextGraphemeBoundary(container, at);
            next = boundary < 0 || uint32_t(boundary) > length || uint32_t(boundary) <= at
                       ? length
                       : uint32_t(boundary);
        }
        if (!XoStringCopySubstring(container, XoRangeMake(at, next - at), r_iterand)) return false;
        x_iterator = next;
    }
    return true;
}

// An empty needle is contained in nothing, which has to be tested before the search. Chars and
// code units share this function because a yes or no answer involves no positions.
bool StringContains(XoStringRef string, XoStringRef needle) {
    return !XoStringIsEmpty(needle) && XoStringContains(string, needle, kXoStringOptionsExact);
}

// A nothing target counts as empty.
template <bool Before> void PutString(XoStringRef source, XoStringRef& x_target) {
    XoStringRef result = nullptr;
    // Covers a null reference as well as the script's null object. The result is then just the
    // source, so "ab" put before or after nothing is "ab".
    if (x_target == nullptr || x_target == static_cast<XoValueRef>(kXoNull)) {
        if (!XoStringCopy(source, result)) return;
    } else if (!(Before ? XoStringCreateWithStrings(result, source, x_target)
                        : XoStringCreateWithStrings(result, x_target, source))) {
        return;
    }
    // The old target is given up only once the joined string exists. The returns above leave it in
    // place.
    XoStandardReplace(x_target, result);
}

template <bool Before> void PutBytes(XoDataRef source, XoDataRef& x_target) {
    XoDataRef result = nullptr;
    // Follows the rule of PutString: 01 put before or after nothing is 01.
    if (x_target == nullptr || x_target == static_cast<XoValueRef>(kXoNull)) {
        if (!XoDataCopy(source, result)) return;
    } else if (!(Before ? XoDataCreateWithData(result, source, x_target)
                        : XoDataCreateWithData(result, x_target, source))) {
        return;
    }
    XoStandardReplace(x_target, result);
}

using S = XoStringRef;
using D = XoDataRef;

} // namespace

// --- char ------------------------------------------------------------------------------------

void XoCharFetchCharOf(int32_t index, S target, S& r_value) {
    FetchOf<Unit::Char>(index, target, r_value);
}
void XoCharStoreCharOf(S value, int32_t index, S& x_target) {
    StoreOf<Unit::Char>(value, index, x_target);
}
void XoCharFetchCharRangeOf(int32_t start, int32_t finish, S target, S& r_value) {
    FetchRangeOf<Unit::Char>(start, finish, target, r_value);
}
void XoCharStoreCharRangeOf(S value, int32_t start, int32_t finish, S& x_target) {
    StoreRangeOf<Unit::Char>(value, start, finish, x_target);
}
void XoCharEvalNumberOfCharsIn(S target, uint32_t& r_count) {
    r_count = CharCount(target);
}
void XoCharEvalIsAmongTheCharsOf(S needle, S target, bool& r_value) {
    // One char may be several code units, so e with its accent passes, while "" and "ab" are
    // refused.
    if (CharCount(needle) != 1) {
        XoStandardFail("needle must be a single char");
        return;
    }
    uint32_t length = XoStringGetLength(target);
    bool found = false;
    // Walks target char by char and compares whole chars, where a plain search could match part of
    // one. In e, accent, x the steps cover units 0 to 2 and 2 to 3, so a bare e is not found. The
    // walk ends at the first match.
    for (uint32_t at = 0; !found && at < length;) {
        int32_t boundary = XoStringGetNextGraphemeBoundary(target, at);
        // Uses the same fallback to the end of the string as RepeatForEach, because at has to move
        // forward on each pass.
        uint32_t next = boundary < 0 || uint32_t(boundary) > length || uint32_t(boundary) <= at
                            ? length
                            : uint32_t(boundary);
        found = XoStringSubstringIsEqualTo(target, XoRangeMake(at, next - at), needle, kXoStringOptionsExact);
        at = next;
    }
    r_value = found;
}
void XoCharEvalOffsetOfChars(bool is_last, S needle, S target, uint32_t& r_offset) {
    // The 0 fills the place of position, which a plain search does not read.
    OffsetOf<Unit::Char>(is_last, needle, 0, target, 0, r_offset);
}
void XoCharEvalOffsetOfCharsBefore(bool is_last, S needle, int32_t before, S target, uint32_t& r_offset) {
    OffsetOf<Unit::Char>(is_last, needle, before, target, -1, r_offset);
}
void XoCharEvalOffsetOfCharsAfter(bool is_last, S needle, int32_t after, S target, uint32_t& r_offset) {
    OffsetOf<Unit::Char>(is_last, needle, after, target, 1, r_offset);
}
void XoCharEvalContains(S target, S needle, bool& r_value) {
    r_value = StringContains(target, needle);
}
void XoCharEvalBeginsWith(S target, S needle, bool& r_value) {
    r_value = XoStringBeginsWith(target, needle, kXoStringOptionsExact, nullptr);
}
void XoCharEvalEndsWith(S target, S needle, bool& r_value) {
    r_value = XoStringEndsWith(target, needle, kXoStringOptionsExact, nullptr);
}
void XoCharEvalNewlineCharacter(S& r_value) {
    // A single line feed, U+000A, with no carriage return ahead of it.
    XoStringCreateWithNativeChars("\n", 1, r_value);
}
bool XoCharRepeatForEachChar(uintptr_t& x_iterator, S& r_iterand, S container) {
    return RepeatForEach<Unit::Char>(x_iterator, r_iterand, container);
}
void XoCharFetchFirstCharOf(S target, S& r_value) {
    // Going through the range 1 to 1 means an empty target raises the out of range error instead
    // of giving back an empty string.
    XoCharFetchCharRangeOf(1, 1, target, r_value);
}
void XoCharStoreFirstCharOf(S value, S& x_target) {
    XoCharStoreCharRangeOf(value, 1, 1, x_target);
}
void XoCharFetchLastCharOf(S target, S& r_value) {
    // -1 is resolved from the end, so the chars need not be counted here first.
    XoCharFetchCharRangeOf(-1, -1, target, r_value);
}
void XoCharStoreLastCharOf(S value, S& x_target) {
    XoCharStoreCharRangeOf(value, -1, -1, x_target);
}
void XoCharExecDeleteCharOf(int32_t index, S& x_target) {
    DeleteOf<Unit::Char>(index, x_target);
}
void XoCharExecDeleteCharRangeOf(int32_t start, int32_t finish, S& x_target) {
    DeleteRangeOf<Unit::Char>(start, finish, x_target);
}
void XoCharExecDeleteLastCharOf(S& x_target) {
    XoCharExecDeleteCharRangeOf(-1, -1, x_target);
}
void XoCharExecDeleteFirstCharOf(S& x_target) {
    XoCharExecDeleteCharRangeOf(1, 1, x_target);
}
// Takes one code unit or one surrogate pair. A letter followed by a combining accent is one char
// to the other handlers but has two codes, so it ends in the error below.
void XoStringEvalCodeOfChar(S character, uint32_t& r_code) {
    uint32_t length = XoStringGetLength(character);
    XoUnichar units[2] = {0, 0};
    // The buffer holds two units, so longer text is not read at all and falls through to the
    // error, as does empty text.
    if (length == 1 || length == 2) XoStringGetChars(character, XoRangeMake(0, length), units);
    if (length == 1) {
        r_code = units[0];
    } else if (length == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 &&
               units[1] < 0xE000) {
        // The high surrogate carries the upper ten bits and the low one the lower ten, on top of
        // 0x10000. D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, which is 128512.
        r_code = 0x10000 + ((uint32_t(units[0]) - 0xD800) << 10) + (uint32_t(units[1]) - 0xDC00);
    } else {
        XoStandardFail("not a single code character");
    }
}
void XoStringEvalCharWithCode(uint32_t code, S& r_character) {
    // The highest Unicode code point is 0x10FFFF. 1114112 is 0x110000, one above it, and fails.
    if (code > 0x10FFFF) {
        XoStandardFail("code out of range");
        return;
    }
    XoUnichar units[2];
    uint32_t count = 1;
    if (code < 0x10000) {
        units[0] = XoUnichar(code);
    } else {
        // The reverse of the sum in XoStringEvalCodeOfChar: 0x1F600 less 0x10000 is 0xF600, and
        // shifting out ten bits leaves 0x3D, which gives D83D.
        units[0] = XoUnichar(0xD800 + ((code - 0x10000) >> 10));
        // 0x10000 has its low ten bits clear, so they can be taken from code without subtracting
        // first: 0x1F600 leaves 0x200, which gives DE00.
        units[1] = XoUnichar(0xDC00 + (code & 0x3FF));
        count = 2;
    }
    XoStringCreateWithChars(units, count, r_character);
}
void XoStringExecReverseCharsOf(S& x_target) {
    S result = nullptr;
    // The reversed string is a new one, so x_target keeps its text if the reversal fails.
    if (XoStringCopyReversed(x_target, result)) XoStandardReplace(x_target, result);
}

// The three InRange functions the offset handlers rest on (count -1: to the end).
void XoCharEvalOffsetOfCharsInRange(bool is_last, S needle, S target, uint32_t start, int32_t count,
                                    uint32_t& r_offset) {
    uint32_t chars = CharCount(target);
    // Set ahead of everything else, so that the early returns below read as not found.
    r_offset = 0;
    if (XoStringIsEmpty(needle) || start > chars) return;
    // start is the number of chars to skip, not a 1-based position. A count that reaches too far
    // is cut to what is left, and the subtraction cannot wrap because a start beyond the end has
    // already returned.
    Run run = {start, count < 0 ? chars - start : std::min(uint32_t(count), chars - start)};
    XoRange units;
    uint32_t found = 0;
    if (!ToUnits(Unit::Char, target, run, units)) return;
    bool ok = is_last
                  ? XoStringLastIndexOfStringInRange(target, needle, units, kXoStringOptionsExact, found)
                  : XoStringFirstIndexOfStringInRange(target, needle, units, kXoStringOptionsExact, found);
    XoRange at;
    // The offset counts from the start of target and not from start: b with start 2 in "abab" is
    // found at unit 3 and gives 4.
    if (ok && XoStringUnmapGraphemeIndices(target, XoRangeMake(found, 1), at)) r_offset = at.offset + 1;
}
void XoCodeunitEvalOffsetOfCodeunitsInRange(bool is_last, S needle, S target, uint32_t start, int32_t count,
                                            uint32_t& r_offset) {
    uint32_t length = XoStringGetLength(target);
    r_offset = 0;
    if (XoStringIsEmpty(needle) || start > length) return;
    // The count is compared with the length that is left rather than added to start, so a very
    // large count cannot overflow.
    XoRange units =
        XoRangeMake(start, count < 0 ? length - start : std::min(uint32_t(count), length - start));
    uint32_t found = 0;
    bool ok = is_last
                  ? XoStringLastIndexOfStringInRange(target, needle, units, kXoStringOptionsExact, found)
                  : XoStringFirstIndexOfStringInRange(target, needle, units, kXoStringOptionsExact, found);
    // Counts from start, as OffsetOf does for code units. For b with start 2 in "abab" found is 3
    // and the result is 2, where the char function gives 4.
    if (ok) r_offset = found - start + 1;
}
void XoByteEvalOffsetOfBytesInRange(D needle, D target, bool is_last, uint32_t start, int32_t count,
                                    uint32_t& r_offset) {
    // The parameters come in another order than in the two functions above: needle and target
    // stand ahead of is_last.
    uint32_t length = XoDataGetLength(target);
    r_offset = 0;
    if (start > length) return;
    uint32_t run = count < 0 ? length - start : std::min(uint32_t(count), length - start);
    uint32_t found = 0;
    bool ok = is_last ? XoDataLastIndexOf(target, needle, start, run, found)
                      : XoDataFirstIndexOf(target, needle, start, run, found);
    // found counts from start in a data search, so start is added back. For 02 with start 1 in
    // 01020102 found is 0 and the offset is 2.
    if (ok) r_offset = start + found + 1;
}

// --- code unit -------------------------------------------------------------------------------

void XoCodeunitFetchCodeunitOf(int32_t index, S target, S& r_value) {
    FetchOf<Unit::Codeunit>(index, target, r_value);
}
void XoCodeunitStoreCodeunitOf(S value, int32_t index, S& x_target) {
    StoreOf<Unit::Codeunit>(value, index, x_target);
}
void XoCodeunitFetchCodeunitRangeOf(int32_t start, int32_t finish, S target, S& r_value) {
    FetchRangeOf<Unit::Codeunit>(start, finish, target, r_value);
}
void XoCodeunitStoreCodeunitRangeOf(S value, int32_t start, int32_t finish, S& x_target) {
    StoreRangeOf<Unit::Codeunit>(value, start, finish, x_target);
}
void XoCodeunitEvalNumberOfCodeunitsIn(S target, uint32_t& r_count) {
    r_count = XoStringGetLength(target);
}
void XoCodeunitEvalOffsetOfCodeunits(bool is_last, S needle, S target, uint32_t& r_offset) {
    OffsetOf<Unit::Codeunit>(is_last, needle, 0, target, 0, r_offset);
}
void XoCodeunitEvalOffsetOfCodeunitsBefore(bool is_last, S needle, int32_t before, S target,
                                           uint32_t& r_offset) {
    OffsetOf<Unit::Codeunit>(is_last, needle, before, target, -1, r_offset);
}
void XoCodeunitEvalOffsetOfCodeunitsAfter(bool is_last, S needle, int32_t after, S target,
                                          uint32_t& r_offset) {
    OffsetOf<Unit::Codeunit>(is_last, needle, after, target, 1, r_offset);
}
void XoCodeunitEvalContains(S target, S needle, bool& r_value) {
    r_value = StringContains(target, needle);
}
void XoCodeunitEvalBeginsWith(S target, S needle, bool& r_value) {
    r_value = XoStringBeginsWith(target, needle, kXoStringOptionsExact, nullptr);
}
void XoCodeunitEvalEndsWith(S target, S needle, bool& r_value) {
    r_value = XoStringEndsWith(target, needle, kXoStringOptionsExact, nullptr);
}
bool XoCodeunitRepeatForEachCodeunit(uintptr_t& x_iterator, S& r_iterand, S container) {
    return RepeatForEach<Unit::Codeunit>(x_iterator, r_iterand, container);
}
void XoCodeunitFetchFirstCodeunitOf(S target, S& r_value) {
    // Like the char handler, this takes the range 1 to 1 and so fails on an empty string.
    XoCodeunitFetchCodeunitRangeOf(1, 1, target, r_value);
}
void XoCodeunitStoreFirstCodeunitOf(S value, S& x_target) {
    XoCodeunitStoreCodeunitRangeOf(value, 1, 1, x_target);
}
void XoCodeunitFetchLastCodeunitOf(S target, S& r_value) {
    XoCodeunitFetchCodeunitRangeOf(-1, -1, target, r_value);
}
void XoCodeunitStoreLastCodeunitOf(S value, S& x_target) {
    XoCodeunitStoreCodeunitRangeOf(value, -1, -1, x_target);
}
void XoCodeunitExecDeleteCodeunitOf(int32_t index, S& x_target) {
    DeleteOf<Unit::Codeunit>(index, x_target);
}
void XoCodeunitExecDeleteCodeunitRangeOf(int32_t start, int32_t finish, S& x_target) {
    DeleteRangeOf<Unit::Codeunit>(start, finish, x_target);
}
void XoCodeunitExecDeleteLastCodeunitOf(S& x_target) {
    XoCodeunitExecDeleteCodeunitRangeOf(-1, -1, x_target);
}
void XoCodeunitExecDeleteFirstCodeunitOf(S& x_target) {
    XoCodeunitExecDeleteCodeunitRangeOf(1, 1, x_target);
}

// --- byte ------------------------------------------------------------------------------------

void XoByteEvalNumberOfBytesIn(D target, uint32_t& r_count) {
    r_count = XoDataGetLength(target);
}
void XoByteEvalOffsetOfBytes(bool is_last, D needle, D target, uint32_t& r_offset) {
    OffsetOf<Unit::Byte>(is_last, needle, 0, target, 0, r_offset);
}
void XoByteEvalOffsetOfBytesBefore(bool is_last, D needle, int32_t before, D target, uint32_t& r_offset) {
    OffsetOf<Unit::Byte>(is_last, needle, before, target, -1, r_offset);
}
void XoByteEvalOffsetOfBytesAfter(bool is_last, D needle, int32_t after, D target, uint32_t& r_offset) {
    OffsetOf<Unit::Byte>(is_last, needle, after, target, 1, r_offset);
}
void XoByteEvalContainsBytes(D target, D needle, bool& r_value) {
    // The needle goes straight to the data search, without the test for an empty one that
    // StringContains makes for strings.
    r_value = XoDataContains(target, needle);
}
void XoByteEvalBeginsWithBytes(D target, D needle, bool& r_value) {
    r_value = XoDataBeginsWith(target, needle);
}
void XoByteEvalEndsWithBytes(D target, D needle, bool& r_value) {
    r_value = XoDataEndsWith(target, needle);
}
void XoByteFetchByteOf(int32_t index, D target, D& r_value) {
    FetchOf<Unit::Byte>(index, target, r_value);
}
void XoByteStoreByteOf(D value, int32_t index, D& x_target) {
    StoreOf<Unit::Byte>(value, index, x_target);
}
void XoByteFetchByteRangeOf(int32_t start, int32_t finish, D target, D& r_value) {
    FetchRangeOf<Unit::Byte>(start, finish, target, r_value);
}
void XoByteStoreByteRangeOf(D value, int32_t start, int32_t finish, D& x_target) {
    StoreRangeOf<Unit::Byte>(value, start, finish, x_target);
}
bool XoByteRepeatForEachByte(uintptr_t& x_iterator, D& r_iterand, D container) {
    return RepeatForEach<Unit::Byte>(x_iterator, r_iterand, container);
}
void XoByteFetchFirstByteOf(D target, D& r_value) {
    XoByteFetchByteRangeOf(1, 1, target, r_value);
}
void XoByteStoreFirstByteOf(D value, D& x_target) {
    XoByteStoreByteRangeOf(value, 1, 1, x_target);
}
void XoByteFetchLastByteOf(D target, D& r_value) {
    XoByteFetchByteRangeOf(-1, -1, target, r_value);
}
void XoByteStoreLastByteOf(D value, D& x_target) {
    XoByteStoreByteRangeOf(value, -1, -1, x_target);
}
void XoByteExecDeleteByteOf(int32_t index, D& x_target) {
    DeleteOf<Unit::Byte>(index, x_target);
}
void XoByteExecDeleteByteRangeOf(int32_t start, int32_t finish, D& x_target) {
    DeleteRangeOf<Unit::Byte>(start, finish, x_target);
}
void XoByteExecDeleteLastByteOf(D& x_target) {
    XoByteExecDeleteByteRangeOf(-1, -1, x_target);
}
void XoByteExecDeleteFirstByteOf(D& x_target) {
    XoByteExecDeleteByteRangeOf(1, 1, x_target);
}
void XoDataExecRandomBytes(uint32_t count, D& r_data) {
    XoSRandomData(count, r_data);
}
void XoByteEvalByteWithCode(uint32_t code, D& r_data) {
    // Has to come before the narrowing below, which would turn 256 into 0.
    if (code > 255) {
        XoStandardFail("overflow in byte operation");
        return;
    }
    uint8_t byte = uint8_t(code);
    XoDataCreateWithBytes(&byte, 1, r_data);
}
void XoByteEvalCodeOfByte(D target, uint32_t& r_code) {
    // Data of two bytes such as 7F00 is refused rather than judged by its first byte. The check
    // also ensures that byte 0 exists when it is read below.
    if (XoDataGetLength(target) != 1) {
        XoStandardFail("not a single byte");
        return;
    }
    r_code = XoDataGetBytePtr(target)[0];
}
void XoByteEvalIsAmongTheBytesOf(D needle, D target, bool is_not, bool& r_value) {
    if (XoDataGetLength(needle) != 1) {
        XoStandardFail("needle must be a single byte");
        return;
    }
    // is_not turns the answer round, so one function serves both questions: a byte that is present
    // gives true with is_not false, and false with is_not true.
    r_value = XoDataContains(target, needle) != is_not;
}
void XoDataExecReverseBytesOf(D& x_target) {
    D copy = nullptr;
    if (!XoDataMutableCopy(x_target, copy)) return;
    D result = nullptr;
    // Turns the bytes round inside the copy, so 010203 becomes 030201 while x_target still holds
    // the old order in case this fails.
    if (!XoDataReverse(copy)) {
        XoValueRelease(copy);
        return;
    }
    if (XoDataCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
}

// --- string ----------------------------------------------------------------------------------

void XoStringExecPutStringBefore(S source, S& x_target) {
    PutString<true>(source, x_target);
}
void XoStringExecPutStringAfter(S source, S& x_target) {
    PutString<false>(source, x_target);
}
void XoStringExecReplace(S pattern, S replacement, S& x_target) {
    S copy = nullptr;
    if (!XoStringMutableCopy(x_target, copy)) return;
    S result = nullptr;
    // Replaces all hits, so "x" for "ab" turns "abab" into "xx". A pattern that does not occur is
    // no error and leaves the text as it was.
    if (!XoStringFindAndReplace(copy, pattern, replacement, kXoStringOptionsExact)) {
        XoValueRelease(copy);
        return;
    }
    if (XoStringCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
}
void XoStringEvalConcatenate(S left, S right, S& r_result) {
    XoStringCreateWithStrings(r_result, left, right);
}
void XoStringEvalConcatenateWithSpace(S left, S right, S& r_result) {
    XoStringCreateWithStringsAndSeparator(r_result, u' ', left, right);
}
void XoStringEvalLowercaseOf(S source, S& r_result) {
    S copy = nullptr;
    if (!XoStringMutableCopy(source, copy)) return;
    // The locale is fixed here and not taken from the user's settings, so the same text gives the
    // same result for each user.
    if (!XoStringLowercase(copy, kXoBasicLocale)) {
        XoValueRelease(copy);
        return;
    }
    // r_result is a pure output with no old value to give up, so the string goes straight into it
    // without XoStandardReplace.
    XoStringCopyAndRelease(copy, r_result);
}
void XoStringEvalUppercaseOf(S source, S& r_result) {
    S copy = nullptr;
    if (!XoStringMutableCopy(source, copy)) return;
    if (!XoStringUppercase(copy, kXoBasicLocale)) {
        XoValueRelease(copy);
        return;
    }
    XoStringCopyAndRelease(copy, r_result);
}
void XoStringEvalIsEqualTo(S left, S right, bool& r_result) {
    r_result = XoStringIsEqualTo(left, right, kXoStringOptionsExact);
}
void XoStringEvalIsNotEqualTo(S left, S right, bool& r_result) {
    r_result = !XoStringIsEqualTo(left, right, kXoStringOptionsExact);
}
void XoStringEvalIsLessThan(S left, S right, bool& r_result) {
    // Only the sign of the comparison counts. Equal strings compare as 0, so they are neither less
    // nor greater.
    r_result = XoStringCompareTo(left, right, kXoStringOptionsExact) < 0;
}
void XoStringEvalIsGreaterThan(S left, S right, bool& r_result) {
    r_result = XoStringCompareTo(left, right, kXoStringOptionsExact) > 0;
}
void XoStringEvalEmpty(S& r_value) {
    // The constant is shared, and the caller will release what it receives in r_value, so it must
    // be given a reference of its own.
    r_value = static_cast<S>(XoValueRetain(kXoEmptyString));
}

// --- binary ----------------------------------------------------------------------------------

void XoBinaryExecPutBytesBefore(D source, D& x_target) {
    PutBytes<true>(source, x_target);
}
void XoBinaryExecPutBytesAfter(D source, D& x_target) {
    PutBytes<false>(source, x_target);
}
void XoBinaryEvalConcatenateBytes(D left, D right, D& r_result) {
    XoDataCreateWithData(r_result, left, right);
}
void XoBinaryEvalIsEqualTo(D left, D right, bool& r_result) {
    r_result = XoDataIsEqualTo(left, right);
}
void XoBinaryEvalIsNotEqualTo(D left, D right, bool& r_result) {
    r_result = !XoDataIsEqualTo(left, right);
}
void XoBinaryEvalIsLessThan(D left, D right, bool& r_result) {
    // Compares byte by byte as unsigned values, with a prefix ahead of longer data: 7F is less
    // than 80, and 01 is less than 0100.
    r_result = XoDataCompareTo(left, right) < 0;
}
void XoBinaryEvalIsGreaterThan(D left, D right, bool& r_result) {
    r_result = XoDataCompareTo(left, right) > 0;
}
void XoDataEvalEmpty(D& r_value) {
    // Retained for the same reason as the empty string in XoStringEvalEmpty.
    r_value = static_cast<D>(XoValueRetain(kXoEmptyData));
}

// Fills the slots of these handlers in a table that the caller provides. A slot follows from the
// start number of a list and the place of the entry in it, so adding, removing or moving an entry
// shifts the ones behind it to other slots and binds scripts to the wrong handlers.
void XoStandardTextShimsInstall(XoScriptShim* shims) {
    // This string handler has a slot apart from the others of its kind, which begin at 778.
    shims[531] = XoStandardShim<&XoStringExecPutStringBefore>;
    const XoScriptShim binary[] = {
        XoStandardShim<&XoBinaryExecPutBytesBefore>,   XoStandardShim<&XoBinaryExecPutBytesAfter>,
        XoStandardShim<&XoBinaryEvalConcatenateBytes>, XoStandardShim<&XoBinaryEvalIsEqualTo>,
        XoStandardShim<&XoBinaryEvalIsNotEqualTo>,     XoStandardShim<&XoBinaryEvalIsLessThan>,
        XoStandardShim<&XoBinaryEvalIsGreaterThan>,    XoStandardShim<&XoDataEvalEmpty>,
    };
    // Eight entries take slots 532 to 539. Slots 540 to 545 are not written by this function.
    XoStandardShimsCopy(shims, 532, binary);
    const XoScriptShim byte[] = {
        XoStandardShim<&XoByteEvalNumberOfBytesIn>,
        XoStandardShim<&XoByteEvalOffsetOfBytes>,
        XoStandardShim<&XoByteEvalOffsetOfBytesBefore>,
        XoStandardShim<&XoByteEvalOffsetOfBytesAfter>,
        XoStandardShim<&XoByteEvalContainsBytes>,
        XoStandardShim<&XoByteEvalBeginsWithBytes>,
        XoStandardShim<&XoByteEvalEndsWithBytes>,
        XoStandardShim<&XoByteFetchByteOf>,
        XoStandardShim<&XoByteStoreByteOf>,
        XoStandardShim<&XoByteFetchByteRangeOf>,
        XoStandardShim<&XoByteStoreByteRangeOf>,
        XoStandardShim<&XoByteRepeatForEachByte>,
        XoStandardShim<&XoByteFetchFirstByteOf>,
        XoStandardShim<&XoByteStoreFirstByteOf>,
        XoStandardShim<&XoByteFetchLastByteOf>,
        XoStandardShim<&XoByteStoreLastByteOf>,
        XoStandardShim<&XoByteExecDeleteByteOf>,
        XoStandardShim<&XoByteExecDeleteByteRangeOf>,
        XoStandardShim<&XoByteExecDeleteLastByteOf>,
        XoStandardShim<&XoByteExecDeleteFirstByteOf>,
        XoStandardShim<&XoDataExecRandomBytes>,
        XoStandardShim<&XoByteEvalByteWithCode>,
        XoStandardShim<&XoByteEvalCodeOfByte>,
        XoStandardShim<&XoDataExecReverseBytesOf>,
    };
    // The 24 entries take slots 546 to 569 and end right where the char list begins, so one more
    // entry here would be overwritten by the next copy.
    XoStandardShimsCopy(shims, 546, byte);
    const XoScriptShim chars[] = {
        XoStandardShim<&XoCharFetchCharOf>,
        XoStandardShim<&XoCharStoreCharOf>,
        XoStandardShim<&XoCharFetchCharRangeOf>,
        XoStandardShim<&XoCharStoreCharRangeOf>,
        XoStandardShim<&XoCharEvalNumberOfCharsIn>,
        XoStandardShim<&XoCharEvalIsAmongTheCharsOf>,
        XoStandardShim<&XoCharEvalOffsetOfChars>,
        XoStandardShim<&XoCharEvalOffsetOfCharsBefore>,
        XoStandardShim<&XoCharEvalOffsetOfCharsAfter>,
        XoStandardShim<&XoCharEvalContains>,
        XoStandardShim<&XoCharEvalBeginsWith>,
        XoStandardShim<&XoCharEvalEndsWith>,
        XoStandardShim<&XoCharEvalNewlineCharacter>,
        XoStandardShim<&XoCharRepeatForEachChar>,
        XoStandardShim<&XoCharFetchFirstCharOf>,
        XoStandardShim<&XoCharStoreFirstCharOf>,
        XoStandardShim<&XoCharFetchLastCharOf>,
        XoStandardShim<&XoCharStoreLastCharOf>,
        XoStandardShim<&XoCharExecDeleteCharOf>,
        XoStandardShim<&XoCharExecDeleteCharRangeOf>,
        XoStandardShim<&XoCharExecDeleteLastCharOf>,
        XoStandardShim<&XoCharExecDeleteFirstCharOf>,
        XoStandardShim<&XoStringEvalCodeOfChar>,
        XoStandardShim<&XoStringEvalCharWithCode>,
        XoStandardShim<&XoStringExecReverseCharsOf>,
    };
    // The 25 entries take slots 570 to 594, again with no gap before the code units at 595.
    XoStandardShimsCopy(shims, 570, chars);
    const XoScriptShim codeunits[] = {
        XoStandardShim<&XoCodeunitFetchCodeunitOf>,
        XoStandardShim<&XoCodeunitStoreCodeunitOf>,
        XoStandardShim<&XoCodeunitFetchCodeunitRangeOf>,
        XoStandardShim<&XoCodeunitStoreCodeunitRangeOf>,
        XoStandardShim<&XoCodeunitEvalNumberOfCodeunitsIn>,
        XoStandardShim<&XoCodeunitEvalOffsetOfCodeunits>,
        XoStandardShim<&XoCodeunitEvalOffsetOfCodeunitsBefore>,
        XoStandardShim<&XoCodeunitEvalOffsetOfCodeunitsAfter>,
        XoStandardShim<&XoCodeunitEvalContains>,
        XoStandardShim<&XoCodeunitEvalBeginsWith>,
        XoStandardShim<&XoCodeunitEvalEndsWith>,
        XoStandardShim<&XoCodeunitRepeatForEachCodeunit>,
        XoStandardShim<&XoCodeunitFetchFirstCodeunitOf>,
        XoStandardShim<&XoCodeunitStoreFirstCodeunitOf>,
        XoStandardShim<&XoCodeunitFetchLastCodeunitOf>,
        XoStandardShim<&XoCodeunitStoreLastCodeunitOf>,
        XoStandardShim<&XoCodeunitExecDeleteCodeunitOf>,
        XoStandardShim<&XoCodeunitExecDeleteCodeunitRangeOf>,
        XoStandardShim<&XoCodeunitExecDeleteLastCodeunitOf>,
        XoStandardShim<&XoCodeunitExecDeleteFirstCodeunitOf>,
    };
    // The 20 entries take slots 595 to 614.
    XoStandardShimsCopy(shims, 595, codeunits);
    const XoScriptShim strings[] = {
        XoStandardShim<&XoStringExecPutStringAfter>, XoStandardShim<&XoStringExecReplace>,
        XoStandardShim<&XoStringEvalConcatenate>,    XoStandardShim<&XoStringEvalConcatenateWithSpace>,
        XoStandardShim<&XoStringEvalLowercaseOf>,    XoStandardShim<&XoStringEvalUppercaseOf>,
        XoStandardShim<&XoStringEvalIsEqualTo>,      XoStandardShim<&XoStringEvalIsNotEqualTo>,
        XoStandardShim<&XoStringEvalIsLessThan>,     XoStandardShim<&XoStringEvalIsGreaterThan>,
        XoStandardShim<&XoStringEvalEmpty>,
    };
    // The eleven entries take slots 778 to 788. XoStringExecPutStringBefore is left out of this
    // list because it was placed on its own above.
    XoStandardShimsCopy(shims, 778, strings);
}
