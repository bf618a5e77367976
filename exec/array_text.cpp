// Arrays to text and back: the "combine" and "split" commands. Combining orders the elements by
// key, splitting cuts the text at delimiters (or into columns of a table).
#include "exec/library_arrays.h"
#include "exec/library_strings.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

struct Entry {
    XoNameRef key;
    XoValueRef value;
    std::string_view native_key; // the key's bytes when every key is native text
    uint64_t prefix;             // its first eight bytes, the first the most significant
};

// Orders native keys as their bytes do: most comparisons are settled by the eight-byte prefixes
// held in the entries, without reading the keys.
bool NativeKeyBefore(const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return a.native_key < b.native_key;
}

// Whether every key is native text, whose exact order is the order of its bytes; each entry
// then holds a view of its key's bytes.
bool ViewNativeKeys(std::vector<Entry>& x_entries) {
    for (Entry& entry : x_entries) {
        XoStringRef text = XoNameGetString(entry.key);
        uint32_t length = 0;
        const char* chars =
            XoStringIsNative(text) ? XoStringGetNativeCharPtrAndLength(text, length) : nullptr;
        if (chars == nullptr) return false;
        entry.native_key = std::string_view(chars, length);
        entry.prefix = 0;
        for (uint32_t i = 0; i < 8; i++)
            entry.prefix = (entry.prefix << 8) | (i < length ? static_cast<uint8_t>(chars[i]) : 0u);
    }
    return true;
}

// The index 1 to `count` that the key's text is written as (digits without a leading zero),
// else 0.
uint32_t IndexOfKey(XoNameRef key, uint32_t count) {
    XoStringRef text = XoNameGetString(key);
    const char* chars = XoStringGetNativeCharPtr(text);
    uint32_t length = XoStringGetLength(text);
    if (chars == nullptr || length == 0 || length > 10 || chars[0] < '1' || chars[0] > '9') return 0;
    uint64_t index = 0;
    for (uint32_t i = 0; i < length; i++) {
        if (chars[i] < '0' || chars[i] > '9') return 0;
        index = index * 10 + uint32_t(chars[i] - '0');
    }
    return index <= count ? uint32_t(index) : 0;
}

// Visits the indexes 1 to `count` in the order of their decimal texts: that order walks the
// tree of decimal prefixes, 1, 10, 100, ..., 101, ..., 11, ..., 2, ...
template <typename Visit> bool VisitInTextOrder(uint32_t count, Visit visit) {
    uint64_t current = 1;
    for (uint32_t i = 0; i < count; i++) {
        if (!visit(uint32_t(current))) return false;
        if (current * 10 <= count) {
            current *= 10;
            continue;
        }
        while (current % 10 == 9 || current + 1 > count)
            current /= 10;
        current++;
    }
    return true;
}

// The values by index when the keys are exactly the indexes 1 to N (a split's array), with
// room for their text: false, with nothing kept, for any other keys. The entries are read in
// the order they lie in memory, as are their keys when they were made in that order.
bool CollectByIndex(XoArrayRef array, std::vector<XoValueRef>& r_values, uint64_t& r_length) {
    uint32_t count = XoArrayGetCount(array);
    r_values.assign(size_t(count) + 1, nullptr);
    r_length = 0;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterateByEntry(array, position, key, value)) {
        uint32_t index = IndexOfKey(key, count);
        if (index == 0 || r_values[index] != nullptr) {
            r_values.clear();
            return false;
        }
        r_values[index] = value;
        if (XoValueGetTypeCode(value) == kXoValueTypeCodeString)
            r_length += XoStringGetLength(static_cast<XoStringRef>(value));
    }
    return true;
}

// The entries sorted by the text of their keys with exact comparison, as stored data and
// scripts expect: "10" sorts before "2", so keys 1, 2 and 10 give the order 1, 10, 2.
bool CollectSorted(XoArrayRef array, std::vector<Entry>& r_entries) {
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    r_entries.reserve(XoArrayGetCount(array));
    while (XoArrayIterateByEntry(array, position, key, value))
        r_entries.push_back({key, value, {}, 0});
    // Native keys (the usual case: numbered elements, plain words) are sorted on views of their
    // bytes, which compare as the strings do, instead of through the names and strings on every
    // comparison of the sort.
    if (ViewNativeKeys(r_entries)) {
        std::stable_sort(r_entries.begin(), r_entries.end(), NativeKeyBefore);
        return true;
    }
    std::stable_sort(r_entries.begin(), r_entries.end(), [](const Entry& a, const Entry& b) {
        return XoStringCompareTo(XoNameGetString(a.key), XoNameGetString(b.key), kXoStringOptionsExact) < 0;
    });
    return true;
}

// The element's text; an array gives the empty text.
bool ElementText(XoExecContext& context, XoValueRef value, XoStringRef& r_text) {
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeArray) {
        r_text = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    return context.convertToString(value, r_text);
}

bool AppendElement(XoExecContext& context, XoStringRef text, XoValueRef value) {
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeString)
        return XoStringAppend(text, static_cast<XoStringRef>(value));
    XoAutoRef<XoString> element;
    return ElementText(context, value, element.out()) && XoStringAppend(text, element.get());
}

// Hands the built text out as an immutable string, or fails the command.
void Finish(XoExecContext& context, bool built, XoAutoRef<XoString>& x_text, XoStringRef& r_text) {
    XoStringRef copy = nullptr;
    if (!built || !XoStringCopyAndRelease(x_text.get(), copy)) {
        context.failOutOfMemory();
        return;
    }
    x_text.take();
    r_text = copy;
}

bool JoinValues(XoExecContext& context, const std::vector<Entry>& entries, XoStringRef element_delimiter,
                XoStringRef key_delimiter, XoStringRef text) {
    for (size_t i = 0; i < entries.size(); i++) {
        if (i > 0 && !XoStringAppend(text, element_delimiter)) return false;
        if (key_delimiter != nullptr &&
            (!XoStringAppend(text, XoNameGetString(entries[i].key)) || !XoStringAppend(text, key_delimiter)))
            return false;
        if (!AppendElement(context, text, entries[i].value)) return false;
    }
    return true;
}

// One column of a table: its text and the start of its next cell.
struct Column {
    XoStringRef text = nullptr;
    uint32_t next = 0;
    bool used() const { return next > XoStringGetLength(text); }
};

bool BuildColumns(XoExecContext& context, XoArrayRef array, std::vector<XoAutoRef<XoString>>& r_texts,
                  bool& r_consecutive) {
    std::vector<std::pair<int32_t, XoValueRef>> keyed;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterate(array, position, key, value)) {
        int32_t number = 0;
        if (!context.convertToInteger(key, number) || number <= 0) return false;
        keyed.emplace_back(number, value);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    r_consecutive = true;
    for (size_t i = 1; i < keyed.size(); i++)
        if (keyed[i].first != keyed[i - 1].first + 1) r_consecutive = false;
    for (const auto& [number, element] : keyed) {
        r_texts.emplace_back();
        if (!ElementText(context, element, r_texts.back().out())) return false;
    }
    return true;
}

// Room for the text of the joined entries when their values are strings (other values are
// converted as they are joined, and the text grows for them).
uint32_t JoinedLengthBound(const std::vector<Entry>& entries, XoStringRef element_delimiter,
                           XoStringRef key_delimiter) {
    uint64_t length = 0;
    for (const Entry& entry : entries) {
        if (XoValueGetTypeCode(entry.value) == kXoValueTypeCodeString)
            length += XoStringGetLength(static_cast<XoStringRef>(entry.value));
        if (key_delimiter != nullptr)
            length += XoStringGetLength(XoNameGetString(entry.key)) + XoStringGetLength(key_delimiter);
    }
    if (!entries.empty()) length += uint64_t(entries.size() - 1) * XoStringGetLength(element_delimiter);
    return uint32_t(std::min<uint64_t>(length, uint64_t(1) << 30));
}

} // namespace

void XoArraysExecCombine(XoExecContext& context, XoArrayRef array, XoStringRef element_delimiter,
                         XoStringRef key_delimiter, XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    std::vector<XoValueRef> by_index;
    uint64_t length = 0;
    if (CollectByIndex(array, by_index, length)) {
        // Keys 1 to N: joined in the order of their texts without sorting them; each key's
        // text is its index written out.
        uint32_t count = uint32_t(by_index.size() - 1);
        if (count > 0) length += uint64_t(count - 1) * XoStringGetLength(element_delimiter);
        if (key_delimiter != nullptr) {
            length += uint64_t(count) * XoStringGetLength(key_delimiter);
            for (uint64_t digits = 1, start = 1; start <= count; digits++, start *= 10)
                length += digits * (std::min<uint64_t>(count, start * 10 - 1) - start + 1);
        }
        bool first = true;
        bool built =
            XoStringCreateMutable(uint32_t(std::min<uint64_t>(length, uint64_t(1) << 30)), text.out()) &&
            VisitInTextOrder(count, [&](uint32_t index) {
                if (!first && !XoStringAppend(text.get(), element_delimiter)) return false;
                first = false;
                if (key_delimiter != nullptr) {
                    char digits[10];
                    uint32_t written =
                        uint32_t(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
                    if (!XoStringAppendNativeChars(text.get(), digits, written) ||
                        !XoStringAppend(text.get(), key_delimiter))
                        return false;
                }
                return AppendElement(context, text.get(), by_index[index]);
            });
        Finish(context, built, text, r_text);
        return;
    }
    std::vector<Entry> entries;
    bool built =
        CollectSorted(array, entries) &&
        XoStringCreateMutable(JoinedLengthBound(entries, element_delimiter, key_delimiter), text.out()) &&
        JoinValues(context, entries, element_delimiter, key_delimiter, text.get());
    Finish(context, built, text, r_text);
}

void XoArraysExecCombineByRow(XoExecContext& context, XoArrayRef array, XoStringRef& r_text) {
    XoArraysExecCombine(context, array, context.rowDelimiter, nullptr, r_text);
}

void XoArraysExecCombineAsSet(XoExecContext& context, XoArrayRef array, XoStringRef delimiter,
                              XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    bool built = XoStringCreateMutable(0, text.out());
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    bool first = true;
    while (built && XoArrayIterate(array, position, key, value)) {
        built = (first || XoStringAppend(text.get(), delimiter)) &&
                XoStringAppend(text.get(), XoNameGetString(key));
        first = false;
    }
    Finish(context, built, text, r_text);
}

void XoArraysExecCombineByColumn(XoExecContext& context, XoArrayRef array, XoStringRef& r_text) {
    std::vector<XoAutoRef<XoString>> texts;
    bool consecutive = false;
    if (!BuildColumns(context, array, texts, consecutive)) {
        context.failOutOfMemory();
        return;
    }
    XoAutoRef<XoString> text;
    bool built = XoStringCreateMutable(0, text.out());
    if (built && consecutive && !texts.empty()) {
        XoStringRef row_delimiter = context.rowDelimiter;
        XoStringOptions options = context.getStringOptions();
        std::vector<Column> columns(texts.size());
        for (size_t i = 0; i < texts.size(); i++)
            columns[i].text = texts[i].get();
        bool first_row = true;
        while (built &&
               !std::all_of(columns.begin(), columns.end(), [](const Column& c) { return c.used(); })) {
            if (!first_row) built = XoStringAppend(text.get(), row_delimiter);
            first_row = false;
            for (size_t i = 0; built && i < columns.size(); i++) {
                if (i > 0) built = XoStringAppend(text.get(), context.columnDelimiter);
                Column& column = columns[i];
                if (!built || column.used()) continue;
                uint32_t length = XoStringGetLength(column.text);
                uint32_t found = length;
                if (!XoStringFirstIndexOf(column.text, row_delimiter, column.next, options, found))
                    found = length;
                built = XoStringAppendSubstring(text.get(), column.text,
                                                XoRangeMake(column.next, found - column.next));
                column.next = found == length ? length + 1 : found + XoStringGetLength(row_delimiter);
            }
        }
    }
    Finish(context, built, text, r_text);
}

void XoStringsExecSplit(XoExecContext& context, XoStringRef text, XoStringRef element_delimiter,
                        XoStringRef key_delimiter, XoArrayRef& r_array) {
    if (!XoStringSplit(text, element_delimiter, key_delimiter, context.getStringOptions(), r_array))
        context.failOutOfMemory();
}

void XoStringsExecSplitAsSet(XoExecContext& context, XoStringRef text, XoStringRef delimiter,
                             XoArrayRef& r_array) {
    XoAutoRef<XoArray> elements;
    XoAutoRef<XoArray> set;
    if (!XoStringSplit(text, delimiter, nullptr, context.getStringOptions(), elements.out()) ||
        !XoArrayCreateMutable(set.out())) {
        context.failOutOfMemory();
        return;
    }
    bool case_sensitive = context.getCaseSensitive();
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterate(elements.get(), position, key, value)) {
        XoAutoRef<XoString> element;
        XoAutoRef<XoName> name;
        if (!context.convertToString(value, element.out()) || !XoNameCreate(element.get(), name.out()) ||
            !XoArrayStoreValue(set.get(), case_sensitive, name.get(), kXoTrue)) {
            context.failOutOfMemory();
            return;
        }
    }
    r_array = set.take();
}

void XoStringsExecSplitByColumn(XoExecContext& context, XoStringRef text, XoArrayRef& r_array) {
    XoStringRef row_delimiter = context.rowDelimiter;
    XoStringRef column_delimiter = context.columnDelimiter;
    XoStringOptions options = context.getStringOptions();
    uint32_t length = XoStringGetLength(text);
    std::vector<XoAutoRef<XoString>> columns;
    bool built = true;
    uint32_t row_start = 0;
    uint32_t row = 0;
    while (built && row_start < length) {
        uint32_t row_end = length;
        if (!XoStringFirstIndexOf(text, row_delimiter, row_start, options, row_end)) row_end = length;
        uint32_t cell_start = row_start;
        size_t cell = 0;
        for (;; cell++) {
            uint32_t cell_end = row_end;
            if (!XoStringFirstIndexOfStringInRange(
                    text, column_delimiter, XoRangeMake(cell_start, row_end - cell_start), options, cell_end))
                cell_end = row_end;
            if (cell == columns.size()) {
                // A column first reached in this row starts with one empty cell per earlier row.
                columns.emplace_back();
                built = XoStringCreateMutable(0, columns.back().out());
                for (uint32_t k = 0; built && k < row; k++)
                    built = XoStringAppend(columns.back().get(), row_delimiter);
            } else {
                built = built && XoStringAppend(columns[cell].get(), row_delimiter);
            }
            built = built && XoStringAppendSubstring(columns[cell].get(), text,
                                                     XoRangeMake(cell_start, cell_end - cell_start));
            if (!built || cell_end >= row_end) break;
            cell_start = cell_end + XoStringGetLength(column_delimiter);
        }
        // Columns that got no cell in this row get an empty one.
        for (size_t rest = cell + 1; built && rest < columns.size(); rest++)
            built = XoStringAppend(columns[rest].get(), row_delimiter);
        row++;
        row_start = row_end == length ? length : row_end + XoStringGetLength(row_delimiter);
    }
    XoAutoRef<XoArray> array;
    built = built && XoArrayCreateMutable(array.out());
    for (size_t i = 0; built && i < columns.size(); i++)
        built = XoArrayStoreValueAtIndex(array.get(), static_cast<int32_t>(i + 1), columns[i].get());
    XoArrayRef copy = nullptr;
    if (!built || !XoArrayCopyAndRelease(array.get(), copy)) {
        context.failOutOfMemory();
        return;
    }
    array.take();
    r_array = copy;
}
