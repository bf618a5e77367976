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
#include <cmath>
#include <cstring>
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
// When every key is a whole number (or no number) the pieces are ordered by a stable radix
// sort of the keys' order-keeping integer forms; otherwise by comparison with the input order
// breaking ties. Both give the order of the stable sort of the general path.

// A piece and its key. The key is the order-keeping form of a whole number (complemented for a
// descending sort) while every key is one, else a number's bits.
struct KeyEntry {
    uint64_t key;
    uint32_t offset;
    uint32_t length;
};

// The pieces between the delimiters (a last empty piece included), as SplitText finds them,
// each handed to `visit` with its offset and length.
template <typename Visit> void ForEachPiece(std::string_view text, std::string_view delimiter, Visit visit) {
    if (delimiter.size() == 1) {
        // One character: each piece ends at the next one, found by memchr alone.
        const char* begin = text.data();
        const char* end = begin + text.size();
        for (const char* at = begin;;) {
            const void* found = std::memchr(at, delimiter[0], size_t(end - at));
            const char* stop = found != nullptr ? static_cast<const char*>(found) : end;
            visit(uint32_t(at - begin), uint32_t(stop - at));
            if (found == nullptr) return;
            at = stop + 1;
        }
    }
    size_t offset = 0;
    for (;;) {
        size_t found = text.find(delimiter, offset);
        size_t end = found == std::string_view::npos ? text.size() : found;
        visit(uint32_t(offset), uint32_t(end - offset));
        if (found == std::string_view::npos) return;
        offset = end + delimiter.size();
    }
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

// A stable least-significant-digit radix sort by key, over digits of up to 11 bits placed on the
// bits in which keys differ (`varying` has them), so that bits every key shares take no pass.
// `scratch` holds as many entries as `entries`. Equal keys keep their order.
void RadixSort(std::vector<KeyEntry>& entries, std::vector<KeyEntry>& scratch, uint64_t varying) {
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
    for (const KeyEntry& entry : entries)
        for (uint32_t p = 0; p < passes; p++)
            counts[p * kBuckets + ((entry.key >> digits[p].shift) & digits[p].mask)]++;
    for (uint32_t p = 0; p < passes; p++) {
        uint32_t* count = counts.data() + p * kBuckets;
        uint32_t offset = 0;
        for (size_t d = 0; d <= digits[p].mask; d++) {
            uint32_t here = count[d];
            count[d] = offset;
            offset += here;
        }
        const uint32_t shift = digits[p].shift;
        const uint64_t mask = digits[p].mask;
        for (const KeyEntry& entry : entries)
            scratch[count[(entry.key >> shift) & mask]++] = entry;
        entries.swap(scratch);
    }
}

// The pieces of the text with their keys, in input order: whole-number keys up to entry
// `r_whole_until` (all of them when it is the count), with the bits in which they differ.
void ReadEntries(const XoExecContext& context, std::string_view text, std::string_view delimiter,
                 bool ascending, std::vector<KeyEntry>& r_entries, size_t& r_whole_until,
                 uint64_t& r_varying) {
    size_t whole_until = SIZE_MAX;
    uint64_t varying = 0;
    uint64_t first_key = 0;
    ForEachPiece(text, delimiter, [&](uint32_t offset, uint32_t length) {
        const char* at = text.data() + offset;
        int32_t integer = 0;
        double number =
            ReadPlainInteger(at, length, integer) ? double(integer) : NativeNumericKey(context, at, length);
        uint64_t key = 0;
        if (whole_until == SIZE_MAX && WholeKey(number, key)) {
            // Descending is ascending by the complement: ties still keep their order.
            if (!ascending) key = ~key;
            if (r_entries.empty()) first_key = key;
            varying |= key ^ first_key;
        } else {
            if (whole_until == SIZE_MAX) whole_until = r_entries.size();
            key = std::bit_cast<uint64_t>(number);
        }
        r_entries.push_back({key, offset, length});
    });
    r_whole_until = std::min(whole_until, r_entries.size());
    r_varying = varying;
}

// Orders the entries by their keys, ties in input order in either direction: by a radix sort
// when every key is a whole number (or no number), else by comparison.
void OrderByNumber(std::vector<KeyEntry>& x_entries, size_t whole_until, uint64_t varying, bool ascending) {
    if (whole_until == x_entries.size()) {
        std::vector<KeyEntry> scratch(x_entries.size());
        RadixSort(x_entries, scratch, varying);
        return;
    }
    for (size_t i = 0; i < whole_until; i++) {
        uint64_t key = ascending ? x_entries[i].key : ~x_entries[i].key;
        x_entries[i].key = std::bit_cast<uint64_t>(NumberOfWholeKey(key));
    }
    auto number = [](const KeyEntry& entry) { return std::bit_cast<double>(entry.key); };
    // Pieces lie in input order, so the offset breaks ties as the input order does.
    if (ascending)
        std::sort(x_entries.begin(), x_entries.end(), [&](const KeyEntry& a, const KeyEntry& b) {
            return number(a) < number(b) || (number(a) == number(b) && a.offset < b.offset);
        });
    else
        std::sort(x_entries.begin(), x_entries.end(), [&](const KeyEntry& a, const KeyEntry& b) {
            return number(a) > number(b) || (number(a) == number(b) && a.offset < b.offset);
        });
}

bool SortNativeByNumber(XoExecContext& context, XoStringRef text, XoStringRef delimiter, uint32_t chunk_type,
                        bool ascending, XoStringRef& r_text) {
    const char* delimiter_chars = XoStringGetNativeCharPtr(delimiter);
    const char* chars = XoStringGetNativeCharPtr(text);
    if (chars == nullptr || delimiter_chars == nullptr) return false;
    uint32_t length = XoStringGetLength(text);
    uint32_t step = XoStringGetLength(delimiter);
    std::vector<KeyEntry> entries;
    if (step == 1)
        entries.reserve(
            size_t(XoStringCountChar(text, {0, length}, XoNativeCharToCodepoint(uint8_t(delimiter_chars[0])),
                                     kXoStringOptionsExact)) +
            1);
    size_t whole_until = 0;
    uint64_t varying = 0;
    ReadEntries(context, std::string_view(chars, length), std::string_view(delimiter_chars, step), ascending,
                entries, whole_until, varying);
    bool trailing = chunk_type != kXoChunkTypeItem && entries.size() > 1 && entries.back().length == 0;
    if (trailing) {
        entries.pop_back();
        whole_until = std::min(whole_until, entries.size());
    }
    OrderByNumber(entries, whole_until, varying, ascending);

    // The pieces and their delimiters are the text's characters in a new order: copied together
    // into a buffer of the text's length, which becomes the result. A short piece with eight
    // characters of the text from its start is copied as one word of eight; the buffer has room
    // for the characters beyond the piece, which the next piece or delimiter overwrites.
    constexpr uint32_t kWord = 8;
    const uint32_t room = length + kWord + 1;
    char* buffer = nullptr;
    if (!XoMemoryAllocateTyped(room, buffer)) return false;
    char* at = buffer;
    auto copy_delimiter = [&] {
        if (step == 1)
            *at++ = delimiter_chars[0];
        else
            at = std::copy_n(delimiter_chars, step, at);
    };
    for (size_t i = 0; i < entries.size(); i++) {
        const KeyEntry& piece = entries[i];
        if (i > 0) copy_delimiter();
        if (piece.length <= kWord && piece.offset + kWord <= length)
            std::memcpy(at, chars + piece.offset, kWord);
        else
            std::memcpy(at, chars + piece.offset, piece.length);
        at += piece.length;
    }
    if (trailing) copy_delimiter();
    if (!XoStringCreateWithNativeCharBufferAndRelease(buffer, uint32_t(at - buffer), room, r_text)) {
        XoMemoryDeallocate(buffer);
        return false;
    }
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
