// The stable item sort and the sort of the lines or items of a container's text.
#include "exec/sorting.h"

#include "exec/library_datetime.h"
#include "exec/library_interface_exec.h"
#include "foundation/text/locale.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/chunk_types.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One item's key: a string for text, bytes for binary and international, a number otherwise.
struct SortKey {
    XoAutoRef<XoString> text;
    std::string bytes;
    double number = kXoSortLowestKey;
};

// The format codes of the date conversion: none (any format it recognises) to seconds.
enum : uint32_t { kDateFormatAny = 0, kDateFormatSeconds = 5 };

bool IsWhiteSpace(XoUnichar unit) {
    return unit == ' ' || (unit >= 0x09 && unit <= 0x0D) || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

// The number at the start of the text after white space: the longest run of digits, "+", "-"
// and "."; the lowest key when there is none or it does not convert.
double LeadingNumber(XoExecContext& context, XoStringRef text) {
    const XoUnichar* units = XoStringGetCharPtr(text);
    uint32_t length = XoStringGetLength(text);
    if (units == nullptr) return kXoSortLowestKey;
    uint32_t start = 0;
    while (start < length && IsWhiteSpace(units[start]))
        start++;
    uint32_t end = start;
    while (end < length && ((units[end] >= '0' && units[end] <= '9') || units[end] == '+' ||
                            units[end] == '-' || units[end] == '.'))
        end++;
    if (end == start) return kXoSortLowestKey;
    XoAutoRef<XoString> run;
    double number = 0;
    if (!XoStringCopySubstring(text, XoRangeMake(start, end - start), run.out()) ||
        !context.convertToReal(run.get(), number)) {
        XoErrorReset();
        return kXoSortLowestKey;
    }
    return number;
}

bool IsEmptyValue(XoExecContext& context, XoValueRef value) {
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) return false;
    return XoStringGetLength(text.get()) == 0;
}

double NumericKey(XoExecContext& context, XoValueRef value) {
    if (IsEmptyValue(context, value)) return kXoSortLowestKey;
    double number = 0;
    if (!context.convertToReal(value, number)) {
        XoErrorReset();
        XoAutoRef<XoString> text;
        if (!context.convertToString(value, text.out())) return kXoSortLowestKey;
        number = LeadingNumber(context, text.get());
    }
    // A key that is no number would break the ordering: it sorts with the keys that give none.
    return std::isnan(number) ? kXoSortLowestKey : number;
}

// The date and time of the value in seconds through the date conversion, which must leave "the
// result" as it was. False only when the conversion itself failed (it is not built, or memory
// ran out); an unreadable date gives the lowest key.
bool DateTimeKey(XoExecContext& context, XoValueRef value, double& r_number) {
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) {
        r_number = kXoSortLowestKey;
        return true;
    }
    XoAutoRef<XoValueHeader> saved_result(XoValueRetain(XoResultFetchValue()));
    XoStringRef seconds = nullptr;
    XoDateExecConvertIntoChunk(context, text.get(), kDateFormatAny, 0, kDateFormatSeconds, 0, seconds);
    XoAutoRef<XoString> converted(seconds);
    bool failed = context.hasError();
    context.setResult(saved_result.get());
    if (failed) return false;
    double number = 0;
    if (converted.get() == nullptr || !context.convertToReal(converted.get(), number) || std::isnan(number)) {
        XoErrorReset();
        number = kXoSortLowestKey;
    }
    r_number = number;
    return true;
}

bool TextKey(XoExecContext& context, XoValueRef value, XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    if (!context.convertToMutableString(value, text.out())) {
        XoErrorReset();
        if (!XoStringCreateMutable(0, text.out())) return false;
    }
    XoStringOptions options = context.getStringOptions();
    if (options != kXoStringOptionsExact && !XoStringFold(text.get(), options)) return false;
    r_text = text.take();
    return true;
}

bool BinaryKey(XoExecContext& context, XoValueRef value, std::string& r_bytes) {
    XoAutoRef<XoData> data;
    if (!context.convertToData(value, data.out())) {
        XoErrorReset();
        r_bytes.clear();
        return true;
    }
    const uint8_t* bytes = XoDataGetBytePtr(data.get());
    r_bytes.assign(reinterpret_cast<const char*>(bytes), XoDataGetLength(data.get()));
    return true;
}

bool CollationKey(XoExecContext& context, XoCollatorRef collator, XoValueRef value, std::string& r_bytes) {
    r_bytes.clear();
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) {
        XoErrorReset();
        return true;
    }
    uint8_t* key = nullptr;
    uint32_t size = 0;
    const XoUnichar* units = XoStringGetCharPtr(text.get());
    if (units == nullptr) return false;
    if (!XoCollatorCreateSortKey(collator, units, XoStringGetLength(text.get()), key, size)) {
        XoErrorReset();
        return true;
    }
    // The key's terminating zero byte takes no part in the comparison.
    r_bytes.assign(reinterpret_cast<const char*>(key), size > 0 ? size - 1 : 0);
    XoMemoryDeallocate(key);
    return true;
}

// The value the key is made from: the item, or the key expression's value with "each" set to
// the item; a failed evaluation leaves no trace and gives the item.
bool KeySource(XoExecContext& context, XoVariable* each, XoValueRef item, XoExpression* expression,
               XoValueRef& r_source) {
    if (expression == nullptr) {
        r_source = XoValueRetain(item);
        return true;
    }
    each->setValue(item);
    XoErrorLockGuard quiet;
    XoValueRef value = nullptr;
    if (!context.evalExprAsValue(expression, 0, value)) {
        context.status = kXoExecStatusNormal;
        XoErrorReset();
        r_source = XoValueRetain(item);
        return true;
    }
    r_source = value;
    return true;
}

class CollatorHolder {
  public:
    ~CollatorHolder() {
        if (collator != nullptr) XoCollatorDestroy(collator);
    }
    XoCollatorRef collator = nullptr;
};

} // namespace

bool XoSortItems(XoExecContext& context, uint32_t direction, uint32_t kind, const XoValueRef* items,
                 uint32_t count, XoExpression* key, uint32_t* r_order) {
    XoVariable* each = nullptr;
    if (key != nullptr) {
        each = XoVariableEnsureGlobal(XoNAME("each"));
        if (each == nullptr) return false;
    }
    CollatorHolder holder;
    if (kind == kXoSortKindInternational &&
        !XoLocaleCreateCollator(kXoBasicLocale, XoCollationFlagsFromOptions(context.getStringOptions()),
                                holder.collator))
        return false;

    bool descending = direction == kXoSortDescending;
    if (kind == kXoSortKindNumeric || kind == kXoSortKindDateTime) {
        // Number keys sort beside their item's index, in one contiguous array.
        struct NumberKey {
            double number;
            uint32_t index;
        };
        std::vector<NumberKey> numbers(count);
        for (uint32_t i = 0; i < count; i++) {
            XoAutoRef<XoValueHeader> source;
            if (!KeySource(context, each, items[i], key, source.out())) return false;
            numbers[i].index = i;
            if (kind == kXoSortKindNumeric)
                numbers[i].number = NumericKey(context, source.get());
            else if (!DateTimeKey(context, source.get(), numbers[i].number))
                return false;
        }
        // A stable sort: equal keys keep their input order in either direction.
        if (descending)
            std::stable_sort(numbers.begin(), numbers.end(),
                             [](const NumberKey& a, const NumberKey& b) { return a.number > b.number; });
        else
            std::stable_sort(numbers.begin(), numbers.end(),
                             [](const NumberKey& a, const NumberKey& b) { return a.number < b.number; });
        for (uint32_t i = 0; i < count; i++)
            r_order[i] = numbers[i].index;
        return true;
    }

    std::vector<SortKey> keys(count);
    for (uint32_t i = 0; i < count; i++) {
        XoAutoRef<XoValueHeader> source;
        if (!KeySource(context, each, items[i], key, source.out())) return false;
        bool made = true;
        switch (kind) {
        case kXoSortKindBinary:
            made = BinaryKey(context, source.get(), keys[i].bytes);
            break;
        case kXoSortKindNumeric:
            keys[i].number = NumericKey(context, source.get());
            break;
        case kXoSortKindInternational:
            made = CollationKey(context, holder.collator, source.get(), keys[i].bytes);
            break;
        case kXoSortKindDateTime:
            made = DateTimeKey(context, source.get(), keys[i].number);
            break;
        default:
            made = TextKey(context, source.get(), keys[i].text.out());
            break;
        }
        if (!made) return false;
    }

    // -1, 0 or 1 between the keys of two items.
    auto compare = [&](uint32_t a, uint32_t b) -> int {
        switch (kind) {
        case kXoSortKindBinary:
        case kXoSortKindInternational:
            return keys[a].bytes.compare(keys[b].bytes) < 0 ? -1 : keys[a].bytes == keys[b].bytes ? 0 : 1;
        case kXoSortKindNumeric:
        case kXoSortKindDateTime:
            return keys[a].number < keys[b].number ? -1 : keys[a].number > keys[b].number ? 1 : 0;
        default: {
            int32_t order = XoStringCompareTo(keys[a].text.get(), keys[b].text.get(), kXoStringOptionsExact);
            return order < 0 ? -1 : order > 0 ? 1 : 0;
        }
        }
    };
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // A stable sort: equal keys keep their input order in either direction.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        int result = compare(a, b);
        return descending ? result > 0 : result < 0;
    });
    std::copy(order.begin(), order.end(), r_order);
    return true;
}

namespace {

// The pieces of the text between the delimiters (a last empty piece included).
bool SplitText(XoStringRef text, XoStringRef delimiter, std::vector<XoAutoRef<XoString>>& r_pieces) {
    uint32_t length = XoStringGetLength(text);
    uint32_t step = XoStringGetLength(delimiter);
    uint32_t offset = 0;
    for (;;) {
        uint32_t found = 0;
        bool more = XoStringFirstIndexOf(text, delimiter, offset, kXoStringOptionsExact, found);
        uint32_t end = more ? found : length;
        r_pieces.emplace_back();
        if (!XoStringCopySubstring(text, XoRangeMake(offset, end - offset), r_pieces.back().out()))
            return false;
        if (!more) return true;
        offset = found + step;
    }
}

// --- numeric sort of native text ------------------------------------------------------------
// Sorting the lines of a native text by number, with no key expression, needs no string per
// line: each piece is a range of the text, its key is read from the text's characters exactly
// as the conversion of a string reads it, and the result is copied together from the ranges.
// When every key is a whole number (or no number) the pieces are ordered by a radix sort of the
// keys' order-keeping integer forms with the input order breaking ties; otherwise by
// comparison, the input order breaking ties. Both give the order of the stable sort of the
// general path.

// The pieces between the delimiters (a last empty piece included), as SplitText finds them,
// each handed to `visit` with its offset and length until it answers false; false when it did.
template <typename Visit> bool ForEachPiece(std::string_view text, std::string_view delimiter, Visit visit) {
    if (delimiter.size() == 1) {
        // One character: each piece ends at the next one, found by memchr alone.
        const char* begin = text.data();
        const char* end = begin + text.size();
        for (const char* at = begin;;) {
            const void* found = std::memchr(at, delimiter[0], size_t(end - at));
            const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
            if (!visit(uint32_t(at - begin), uint32_t(stop - at))) return false;
            if (found == nullptr) return true;
            at = stop + 1;
        }
    }
    size_t offset = 0;
    for (;;) {
        size_t found = text.find(delimiter, offset);
        size_t end = found == std::string_view::npos ? text.size() : found;
        if (!visit(uint32_t(offset), uint32_t(end - offset))) return false;
        if (found == std::string_view::npos) return true;
        offset = end + delimiter.size();
    }
}

// How many pieces ForEachPiece finds, less a last empty one when `keep_trailing` asks that a
// text ending with the delimiter keep it at its end (the lines of a text), and whether it does.
struct PieceCount {
    size_t count;
    bool trailing;
};
PieceCount CountPieces(std::string_view text, std::string_view delimiter, bool keep_trailing) {
    size_t count = 1;
    bool ends_with_delimiter = false;
    if (delimiter.size() == 1) {
        count += size_t(std::count(text.begin(), text.end(), delimiter[0]));
        ends_with_delimiter = text.ends_with(delimiter[0]);
    } else {
        for (size_t at = text.find(delimiter); at != std::string_view::npos;
             at = text.find(delimiter, at + delimiter.size())) {
            count++;
            ends_with_delimiter = at + delimiter.size() == text.size();
        }
    }
    bool trailing = keep_trailing && count > 1 && ends_with_delimiter;
    return {trailing ? count - 1 : count, trailing};
}

// The whole of the characters as a number, as a string's conversion reads it.
bool ReadNativeReal(const XoExecContext& context, const char* chars, uint32_t count, double& r_number) {
    double number = 0;
    if (!XoParseReal(chars, count, kXoParseNoDelimiter, context.convertOctals, number) || count != 0)
        return false;
    r_number = number;
    return true;
}

// NumericKey of a string holding the characters (LeadingNumber when they are no number).
double NativeNumericKey(const XoExecContext& context, const char* chars, uint32_t count) {
    if (count == 0) return kXoSortLowestKey;
    double number = 0;
    if (!ReadNativeReal(context, chars, count, number)) {
        XoErrorReset();
        uint32_t start = 0;
        while (start < count && IsWhiteSpace(XoUnichar(XoNativeCharToCodepoint(uint8_t(chars[start])))))
            start++;
        uint32_t end = start;
        while (end < count && ((chars[end] >= '0' && chars[end] <= '9') || chars[end] == '+' ||
                               chars[end] == '-' || chars[end] == '.'))
            end++;
        if (end == start || !ReadNativeReal(context, chars + start, end - start, number)) {
            XoErrorReset();
            return kXoSortLowestKey;
        }
    }
    return std::isnan(number) ? kXoSortLowestKey : number;
}

// The characters as a plain decimal integer: an optional "-" and one to nine digits, the first
// no "0" unless it is the only one (so octal reading cannot apply and nothing overflows). Such
// text reads as that integer whatever the settings; false for anything else.
bool ReadPlainInteger(const char* chars, uint32_t count, int32_t& r_value) {
    bool negative = count > 0 && chars[0] == '-';
    uint32_t at = negative ? 1 : 0;
    uint32_t digits = count - at;
    if (digits == 0 || digits > 9 || (chars[at] == '0' && digits > 1)) return false;
    int32_t value = 0;
    for (; at < count; at++) {
        auto digit = uint32_t(uint8_t(chars[at]) - uint8_t('0'));
        if (digit > 9) return false;
        value = value * 10 + int32_t(digit);
    }
    r_value = negative ? -value : value;
    return true;
}

constexpr uint64_t kSignBit = uint64_t{1} << 63;

// An order-keeping 64-bit form of a key that is a whole number below 2^53 in size, or the
// lowest key (which orders below all of them); false for any other key.
bool WholeKey(double number, uint64_t& r_key) {
    if (number == kXoSortLowestKey) {
        r_key = 0;
        return true;
    }
    constexpr double kExact = 9007199254740992.0; // 2^53
    if (!(number > -kExact && number < kExact)) return false;
    auto whole = static_cast<int64_t>(number);
    if (static_cast<double>(whole) != number) return false;
    r_key = uint64_t(whole) ^ kSignBit;
    return true;
}

// The number a key of WholeKey stands for (a zero comes back positive, which orders alike).
double NumberOfWholeKey(uint64_t key) {
    return key == 0 ? kXoSortLowestKey : static_cast<double>(static_cast<int64_t>(key ^ kSignBit));
}

// A least-significant-digit radix sort of `count` entries by `key(entry)`, over digits of up to
// 11 bits placed on the bits in which keys differ (`varying` has them), so that bits every key
// shares take no pass. `scratch` holds as many entries; the sorted entries end in one of the
// two, which is returned. Equal keys keep their order.
template <typename Entry, typename Key>
Entry* RadixSort(Entry* entries, Entry* scratch, size_t count, uint64_t varying, Key key) {
    constexpr uint32_t kWidest = 11;
    struct Digit {
        uint32_t shift;
        uint64_t mask;
    };
    Digit digits[8];
    uint32_t passes = 0;
    for (uint32_t shift = 0; shift < 64 && (varying >> shift) != 0;) {
        shift += uint32_t(std::countr_zero(varying >> shift));
        uint32_t width = std::min(kWidest, 64 - shift);
        digits[passes++] = {shift, (uint64_t{1} << width) - 1};
        shift += width;
    }
    constexpr size_t kBuckets = size_t{1} << kWidest;
    std::vector<uint32_t> counts(passes * kBuckets);
    for (size_t i = 0; i < count; i++)
        for (uint32_t p = 0; p < passes; p++)
            counts[p * kBuckets + ((key(entries[i]) >> digits[p].shift) & digits[p].mask)]++;
    for (uint32_t p = 0; p < passes; p++) {
        uint32_t* bucket = counts.data() + p * kBuckets;
        uint32_t offset = 0;
        for (size_t d = 0; d <= digits[p].mask; d++) {
            uint32_t here = bucket[d];
            bucket[d] = offset;
            offset += here;
        }
        const uint32_t shift = digits[p].shift;
        const uint64_t mask = digits[p].mask;
        for (size_t i = 0; i < count; i++)
            scratch[bucket[(key(entries[i]) >> shift) & mask]++] = entries[i];
        std::swap(entries, scratch);
    }
    return entries;
}

struct FreeMemory {
    void operator()(void* block) const { XoMemoryDeallocate(block); }
};
template <typename T> using MemoryBlock = std::unique_ptr<T[], FreeMemory>;

template <typename T> bool AllocateMemoryBlock(size_t count, MemoryBlock<T>& r_block) {
    T* block = nullptr;
    if (!XoMemoryAllocateTyped(count, block)) return false;
    r_block.reset(block);
    return true;
}

// The pieces of a text and their keys in input order. Piece i ends at ends[i] and starts one
// delimiter after the end of piece i - 1 (the first at 0). keys[i] is the order-keeping form of
// a whole key (WholeKey) up to piece `whole_until` (all of them when it is the count), a
// number's bits from there; `least` and `most` bound the whole keys other than the lowest key
// (least > most when there are none).
struct Pieces {
    MemoryBlock<uint64_t> keys;
    MemoryBlock<uint32_t> ends;
    size_t count = 0;
    size_t whole_until = 0;
    uint64_t least = ~uint64_t{0};
    uint64_t most = 0;
    uint32_t step = 0;

    uint32_t start(size_t i) const { return i == 0 ? 0 : ends[i - 1] + step; }
};

bool ReadPieces(const XoExecContext& context, std::string_view text, std::string_view delimiter,
                PieceCount pieces, Pieces& r_pieces) {
    const size_t count = pieces.count;
    if (!AllocateMemoryBlock(count, r_pieces.keys) || !AllocateMemoryBlock(count, r_pieces.ends))
        return false;
    uint64_t* keys = r_pieces.keys.get();
    uint32_t* ends = r_pieces.ends.get();
    size_t whole_until = SIZE_MAX;
    uint64_t least = ~uint64_t{0};
    uint64_t most = 0;
    size_t at = 0;
    ForEachPiece(text, delimiter, [&](uint32_t offset, uint32_t length) {
        if (at == count) return false; // the trailing empty piece
        const char* chars = text.data() + offset;
        int32_t integer = 0;
        double number = ReadPlainInteger(chars, length, integer) ? double(integer)
                                                                 : NativeNumericKey(context, chars, length);
        uint64_t key = 0;
        if (whole_until == SIZE_MAX && WholeKey(number, key)) {
            if (key != 0) {
                least = std::min(least, key);
                most = std::max(most, key);
            }
        } else {
            if (whole_until == SIZE_MAX) whole_until = at;
            key = std::bit_cast<uint64_t>(number);
        }
        keys[at] = key;
        ends[at] = offset + length;
        at++;
        return true;
    });
    r_pieces.count = at;
    r_pieces.whole_until = std::min(whole_until, at);
    r_pieces.least = least;
    r_pieces.most = most;
    r_pieces.step = uint32_t(delimiter.size());
    return true;
}

// The pieces in the order of their numbers, ties in input order in either direction: `visit` is
// handed each piece's input position in turn. False when memory runs out.
template <typename Visit> bool VisitInNumberOrder(Pieces& x_pieces, bool ascending, Visit visit) {
    const size_t count = x_pieces.count;
    uint64_t* keys = x_pieces.keys.get();
    if (x_pieces.whole_until == count) {
        // Every key is whole: ranked from 0 (the lowest key) through `top` (the highest whole
        // key), reversed for a descending sort, so that a radix sort takes only the bits the
        // ranks need.
        const uint64_t top = x_pieces.least > x_pieces.most ? 0 : x_pieces.most - x_pieces.least + 1;
        if (top == 0) {
            // Every key is the lowest: the input order.
            for (size_t i = 0; i < count; i++)
                visit(i);
            return true;
        }
        const uint64_t base = x_pieces.least - 1;
        auto rank = [&](uint64_t key) {
            uint64_t up = key == 0 ? 0 : key - base;
            return ascending ? up : top - up;
        };
        const auto rank_bits = uint32_t(std::bit_width(top));
        const auto position_bits = uint32_t(std::bit_width(count - 1));
        if (rank_bits + position_bits <= 64) {
            // One word per piece: the rank above the piece's position, which breaks ties.
            MemoryBlock<uint64_t> scratch;
            if (!AllocateMemoryBlock(count, scratch)) return false;
            for (size_t i = 0; i < count; i++)
                keys[i] = (rank(keys[i]) << position_bits) | i;
            const uint64_t rank_mask = (uint64_t{1} << rank_bits) - 1;
            const uint64_t* sorted = RadixSort(keys, scratch.get(), count, rank_mask << position_bits,
                                               [](uint64_t word) { return word; });
            const uint64_t position_mask = (uint64_t{1} << position_bits) - 1;
            for (size_t i = 0; i < count; i++)
                visit(size_t(sorted[i] & position_mask));
            return true;
        }
        // A rank and its piece's position, sorted by a stable radix sort of the ranks.
        struct Ranked {
            uint64_t rank;
            size_t position;
        };
        std::vector<Ranked> entries(count);
        std::vector<Ranked> scratch(count);
        for (size_t i = 0; i < count; i++)
            entries[i] = {rank(keys[i]), i};
        const uint64_t varying = rank_bits == 64 ? ~uint64_t{0} : (uint64_t{1} << rank_bits) - 1;
        const Ranked* sorted = RadixSort(entries.data(), scratch.data(), count, varying,
                                         [](const Ranked& entry) { return entry.rank; });
        for (size_t i = 0; i < count; i++)
            visit(sorted[i].position);
        return true;
    }
    // A number and its piece's position, sorted by comparison, the position breaking ties.
    struct Numbered {
        double number;
        size_t position;
    };
    std::vector<Numbered> entries(count);
    for (size_t i = 0; i < count; i++)
        entries[i] = {i < x_pieces.whole_until ? NumberOfWholeKey(keys[i]) : std::bit_cast<double>(keys[i]),
                      i};
    if (ascending)
        std::sort(entries.begin(), entries.end(), [](const Numbered& a, const Numbered& b) {
            return a.number < b.number || (a.number == b.number && a.position < b.position);
        });
    else
        std::sort(entries.begin(), entries.end(), [](const Numbered& a, const Numbered& b) {
            return a.number > b.number || (a.number == b.number && a.position < b.position);
        });
    for (const Numbered& entry : entries)
        visit(entry.position);
    return true;
}

// --- numeric sort of whole numbers in their own decimal form -----------------------------------
// A piece that is a whole number written as that number's own decimal form (an optional "-" and
// one to nine digits, no leading zero, not "-0") has the text of every other piece with that
// number. When every piece is one, the sorted text is the sorted numbers written out in turn:
// no piece's text is read again, and the order of equal numbers does not show.

// The numbers of the pieces in input order, at most `capacity` of them, with their count, the
// least and the greatest, and whether the text ends with the delimiter after the last (which
// `keep_trailing` allows, as CountPieces does); false when a piece is not a number in its own
// decimal form. The pieces are read in one pass: a number's digits run up to the delimiter that
// follows it, so the delimiter must not start with a digit or "-".
struct OwnFormNumbers {
    size_t count = 0;
    int32_t least = INT32_MAX;
    int32_t most = INT32_MIN;
    bool trailing = false;
};
bool ReadOwnFormNumbers(std::string_view text, std::string_view delimiter, bool keep_trailing,
                        size_t capacity, int32_t* r_values, OwnFormNumbers& r_numbers) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const size_t step = delimiter.size();
    OwnFormNumbers numbers;
    for (;;) {
        bool negative = at < end && *at == '-';
        at += negative ? 1 : 0;
        const char* digits = at;
        uint32_t magnitude = 0;
        while (at < end && uint32_t(uint8_t(*at) - uint8_t('0')) <= 9)
            magnitude = magnitude * 10 + uint32_t(uint8_t(*at++) - uint8_t('0'));
        auto count = size_t(at - digits);
        if (count == 0 || count > 9 || (*digits == '0' && (count > 1 || negative)) ||
            numbers.count == capacity)
            return false;
        int32_t value = negative ? -int32_t(magnitude) : int32_t(magnitude);
        numbers.least = std::min(numbers.least, value);
        numbers.most = std::max(numbers.most, value);
        r_values[numbers.count++] = value;
        if (at == end) break;
        if (step == 1 ? *at != delimiter[0]
                      : size_t(end - at) < step || std::memcmp(at, delimiter.data(), step) != 0)
            return false;
        at += step;
        if (at == end) {
            // An empty last piece: left out of the lines, no number among items.
            if (!keep_trailing) return false;
            numbers.trailing = true;
            break;
        }
    }
    r_numbers = numbers;
    return true;
}

// A number's decimal text kept up to date while the number moves by one at a time, as the
// walk over a range of numbers moves: most steps change only the last digit.
class DecimalCounter {
  public:
    explicit DecimalCounter(int32_t value) : m_value(value) {
        char text[12];
        char* end = std::to_chars(text, text + sizeof(text), uint32_t(std::abs(int64_t(value)))).ptr;
        m_first = uint32_t(kEnd - (end - text));
        std::memcpy(m_digits + m_first, text, size_t(end - text));
    }

    // To the number one above (`up`) or one below.
    void step(bool up) {
        int32_t next = up ? m_value + 1 : m_value - 1;
        // The magnitude grows on the side of zero the number moves away from.
        bool grows = (std::min(m_value, next) >= 0) == up;
        m_value = next;
        if (grows)
            increment();
        else
            decrement();
    }

    // Writes the text at `x_at`, moved to its end; false when it does not fit before `limit`.
    bool write(char*& x_at, const char* limit) const {
        uint32_t count = kEnd - m_first;
        if (size_t(limit - x_at) < count + (m_value < 0 ? 1 : 0)) return false;
        if (m_value < 0) *x_at++ = '-';
        // With room, one copy of a fixed size (the bytes past the digits are overwritten next).
        if (size_t(limit - x_at) >= kCopy)
            std::memcpy(x_at, m_digits + m_first, kCopy);
        else
            std::memcpy(x_at, m_digits + m_first, count);
        x_at += count;
        return true;
    }

  private:
    // The digits end at kEnd; the array has room for a copy of kCopy bytes from any first digit.
    static constexpr uint32_t kEnd = 12;
    static constexpr uint32_t kCopy = 16;

    void increment() {
        for (uint32_t at = kEnd; at-- > m_first;) {
            if (m_digits[at] != '9') {
                m_digits[at]++;
                return;
            }
            m_digits[at] = '0';
        }
        if (m_first > 0) m_digits[--m_first] = '1';
    }
    // The magnitude is above zero.
    void decrement() {
        for (uint32_t at = kEnd; at-- > m_first;) {
            if (m_digits[at] != '0') {
                // A leading digit gone to 0 goes, unless it is the only one.
                if (--m_digits[at] == '0' && at == m_first && m_first < kEnd - 1) m_first++;
                return;
            }
            m_digits[at] = '9';
        }
    }

    int32_t m_value;
    uint32_t m_first;
    char m_digits[kEnd + kCopy] = {};
};

// Writes the numbers sorted in the direction asked, each after the previous one's delimiter,
// from `x_at` on (which ends past the last one), up to `limit` at most (false if they do not
// fit, which numbers read from a text of that length always do). A range of numbers no wider
// than a few times their count is counted, each number once, and walked; a wider one is radix
// sorted.
bool WriteSortedIntegers(int32_t* x_values, size_t count, int32_t least, int32_t most, bool ascending,
                         std::string_view delimiter, char*& x_at, char* limit) {
    char* at = x_at;
    bool first = true;
    auto write_delimiter = [&] {
        if (!first) {
            if (size_t(limit - at) < delimiter.size()) return false;
            at = std::copy(delimiter.begin(), delimiter.end(), at);
        }
        first = false;
        return true;
    };
    const auto width = uint64_t(int64_t(most) - int64_t(least)) + 1;
    if (width <= 4 * uint64_t(count) + 1024) {
        uint32_t* zeroed = nullptr;
        if (!XoMemoryNewTyped(width, zeroed)) return false;
        MemoryBlock<uint32_t> counts(zeroed);
        for (size_t i = 0; i < count; i++)
            counts[uint32_t(int64_t(x_values[i]) - least)]++;
        DecimalCounter number(ascending ? least : most);
        for (uint64_t step = 0; step < width; step++) {
            if (step > 0) number.step(ascending);
            for (uint32_t n = counts[ascending ? step : width - 1 - step]; n > 0; n--)
                if (!write_delimiter() || !number.write(at, limit)) return false;
        }
    } else {
        // Offsets from the least in place of the numbers, sorted as unsigned words.
        MemoryBlock<uint32_t> scratch;
        if (!AllocateMemoryBlock(count, scratch)) return false;
        auto* offsets = reinterpret_cast<uint32_t*>(x_values);
        for (size_t i = 0; i < count; i++)
            offsets[i] = uint32_t(int64_t(x_values[i]) - least);
        const uint64_t varying = (uint64_t{1} << std::bit_width(width - 1)) - 1;
        const uint32_t* sorted =
            RadixSort(offsets, scratch.get(), count, varying, [](uint32_t word) { return word; });
        for (size_t i = 0; i < count; i++) {
            auto number = int32_t(int64_t(least) + sorted[ascending ? i : count - 1 - i]);
            std::to_chars_result written{};
            if (!write_delimiter() || (written = std::to_chars(at, limit, number)).ec != std::errc())
                return false;
            at = written.ptr;
        }
    }
    x_at = at;
    return true;
}

bool SortNativeByNumber(XoExecContext& context, XoStringRef text, XoStringRef delimiter, uint32_t chunk_type,
                        bool ascending, XoStringRef& r_text) {
    const char* delimiter_chars = XoStringGetNativeCharPtr(delimiter);
    const char* chars = XoStringGetNativeCharPtr(text);
    if (chars == nullptr || delimiter_chars == nullptr) return false;
    const uint32_t length = XoStringGetLength(text);
    const uint32_t step = XoStringGetLength(delimiter);
    const std::string_view whole_text(chars, length);
    const std::string_view separator(delimiter_chars, step);
    const bool keep_trailing = chunk_type != kXoChunkTypeItem;

    // The pieces and their delimiters are the text's characters in a new order: written into a
    // buffer of the text's length, which becomes the result. A short piece with eight
    // characters of the text from its start is copied as one word of eight; the buffer has room
    // for the characters beyond the piece, which the next piece or delimiter overwrites.
    constexpr uint32_t kWord = 8;
    const uint32_t room = length + kWord + 1;
    MemoryBlock<char> buffer;
    if (!AllocateMemoryBlock(room, buffer)) return false;
    char* at = buffer.get();
    auto copy_delimiter = [&] {
        if (step == 1)
            *at++ = delimiter_chars[0];
        else
            at = std::copy_n(delimiter_chars, step, at);
    };

    bool trailing = false;
    bool written = false;
    if (uint32_t(uint8_t(delimiter_chars[0]) - uint8_t('0')) > 9 && delimiter_chars[0] != '-') {
        // Every piece has a digit and a delimiter after it but the last: the most there can be.
        const size_t capacity = length / (step + 1) + 1;
        MemoryBlock<int32_t> values;
        if (!AllocateMemoryBlock(capacity, values)) return false;
        OwnFormNumbers numbers;
        if (ReadOwnFormNumbers(whole_text, separator, keep_trailing, capacity, values.get(), numbers)) {
            if (!WriteSortedIntegers(values.get(), numbers.count, numbers.least, numbers.most, ascending,
                                     separator, at, buffer.get() + length))
                return false;
            trailing = numbers.trailing;
            written = true;
        }
    }
    if (!written) {
        const PieceCount piece_count = CountPieces(whole_text, separator, keep_trailing);
        trailing = piece_count.trailing;
        Pieces pieces;
        if (!ReadPieces(context, whole_text, separator, piece_count, pieces)) return false;
        bool first = true;
        auto copy_piece = [&](size_t i) {
            if (!first) copy_delimiter();
            first = false;
            uint32_t offset = pieces.start(i);
            uint32_t piece_length = pieces.ends[i] - offset;
            if (piece_length <= kWord && offset + kWord <= length)
                std::memcpy(at, chars + offset, kWord);
            else
                std::memcpy(at, chars + offset, piece_length);
            at += piece_length;
        };
        if (!VisitInNumberOrder(pieces, ascending, copy_piece)) return false;
    }
    if (trailing) copy_delimiter();
    if (!XoStringCreateWithNativeCharBufferAndRelease(buffer.get(), uint32_t(at - buffer.get()), room,
                                                      r_text))
        return false;
    buffer.release();
    return true;
}

bool SortText(XoExecContext& context, XoStringRef text, uint32_t chunk_type, bool ascending, uint32_t kind,
              XoExpression* key, XoStringRef& r_text) {
    if (XoStringGetLength(text) == 0) return XoStringCopy(kXoEmptyString, r_text);
    XoStringRef delimiter = chunk_type == kXoChunkTypeItem ? context.itemDelimiter : context.lineDelimiter;
    if (delimiter == nullptr || XoStringGetLength(delimiter) == 0) return false;
    if (kind == kXoSortKindNumeric && key == nullptr && XoStringIsNative(text) && XoStringIsNative(delimiter))
        return SortNativeByNumber(context, text, delimiter, chunk_type, ascending, r_text);
    std::vector<XoAutoRef<XoString>> pieces;
    if (!SplitText(text, delimiter, pieces)) return false;
    // A text of lines that ends with the delimiter keeps it at the end, after the sorted lines.
    bool trailing =
        chunk_type != kXoChunkTypeItem && pieces.size() > 1 && XoStringGetLength(pieces.back().get()) == 0;
    if (trailing) pieces.pop_back();

    std::vector<XoValueRef> items(pieces.size());
    for (size_t i = 0; i < pieces.size(); i++)
        items[i] = pieces[i].get();
    std::vector<uint32_t> order(pieces.size());
    uint32_t count = static_cast<uint32_t>(pieces.size());
    if (!XoSortItems(context, ascending ? kXoSortAscending : kXoSortDescending, kind, items.data(), count,
                     key, order.data()))
        return false;

    // Room for the whole text at once: the pieces and their delimiters are what it held.
    XoAutoRef<XoString> joined;
    if (!XoStringCreateMutable(XoStringGetLength(text), joined.out())) return false;
    for (uint32_t i = 0; i < count; i++) {
        if (i > 0 && !XoStringAppend(joined.get(), delimiter)) return false;
        if (!XoStringAppend(joined.get(), pieces[order[i]].get())) return false;
    }
    if (trailing && !XoStringAppend(joined.get(), delimiter)) return false;
    r_text = joined.take();
    return true;
}

} // namespace

void XoStringsExecSortContainer(XoExecContext& context, XoStringRef text, uint32_t chunk_type, bool ascending,
                                uint32_t kind, XoExpression* key, XoStringRef& r_text) {
    XoStringRef sorted = nullptr;
    if (!SortText(context, text, chunk_type, ascending, kind, key, sorted)) {
        if (!context.hasError()) context.raiseError(kXoExecErrorSortFailed, nullptr);
        return;
    }
    r_text = sorted;
}
