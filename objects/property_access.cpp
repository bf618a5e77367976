// Typed property access: the one place where the native values of property accessors and the
// script's execution values are converted into each other, by the row's type code, with each
// code's text form, range checks and error codes; the lookup of rows; enumerations, sets and
// the list forms.
#include "graphics/point_text.h"
#include "objects/property_table.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/script_error_codes.h"

#include <cinttypes>
#include <string>

// Turns a property request into a row and moves the value across the border between native C++
// types and execution values. A row is found by table, id and flags, then its getter or setter is
// invoked. Between the two sides stand the overloads of Deliver (native to script) and Accept
// (script to native): the C++ type picks the overload, and the row's type code settles what the
// type leaves open, such as an enumeration, a set or a list delimiter. References move rather than
// being copied, so a source is emptied once its reference is handed on. Failure travels in the
// context's status, with or without a raised error, and the only state kept between calls is a
// per-thread cache of found rows.
const XoPropertyTable kXoEmptyPropertyTable = {nullptr, 0, nullptr};

namespace {

// A row without an effective form ignores the flag, so it answers both the plain and the effective
// request; a row with one answers only the request whose flag equals its own. The array flag has
// to agree in either case.
bool Matches(const XoPropertyInfo& row, uint32_t property_id, bool effective, bool is_array) {
    return row.property == property_id && (!row.hasEffective || row.effective == effective) &&
           row.isArray == is_array;
}

// Codes not named here fall to the newline, so a new comma-separated list code has to be added to
// the cases or its text will be cut and joined by lines.
char DelimiterOf(uint32_t code) {
    switch (code) {
    case kXoPropertyTypeProperListCommas:
    case kXoPropertyTypeIntegerListCommas:
    case kXoPropertyTypeStringListCommas:
    case kXoPropertyTypeMixedIntegerListCommas:
    case kXoPropertyTypeMixedStringListCommas:
        return ',';
    default:
        return '\n';
    }
}

// Rows with these codes carry an enumeration in typeInfo. The int32_t conversions test this before
// they touch typeInfo.enumeration, so a code added here needs rows that fill that member.
bool IsEnumCode(uint32_t code) {
    return code == kXoPropertyTypeEnum || code == kXoPropertyTypeOptionalEnum ||
           code == kXoPropertyTypeMixedEnum || code == kXoPropertyTypeMixedOptionalEnum;
}

// Takes over the string's reference. When the string was not made, only the status is set and
// r_value stays as it was, so callers can pass the outcome of a format call straight through.
void StoreString(XoExecContext& context, bool made, XoStringRef string, XoExecValue& r_value) {
    if (!made) return XoPropertyConvert::Fail(context);
    r_value.type = kXoExecValueTypeString;
    r_value.payload.string = string;
}

// The incoming value converted to an execution type; false (status error) when it does not.
bool ConvertTo(XoExecContext& context, XoExecValue& x_value, uint32_t type) {
    return XoExecValueConvertInPlace(context, x_value, type);
}

// The value's text (one reference), or false with the status at error.
bool TextOf(XoExecContext& context, XoExecValue& x_value, XoStringRef& r_text) {
    if (!ConvertTo(context, x_value, kXoExecValueTypeString)) return false;
    r_text = x_value.payload.string;
    // The reference now belongs to r_text; nulling the value keeps a later release of x_value from
    // dropping it a second time.
    x_value = XoExecValueMakeNull();
    return true;
}

// Error 453 with the number as hint.
bool RangeError(XoExecContext& context, int64_t value) {
    XoAutoRef<XoString> hint;
    // If even the hint cannot be formatted, the error is still raised, with an empty hint.
    if (!XoStringFormat(hint.out(), "%" PRId64, value)) hint.reset(XoValueRetainAs(kXoEmptyString));
    context.raiseError(kXoExecErrorPropertyRange, hint.get());
    return false;
}

// The bounds are 64-bit, so the comparison is made without narrowing. With the int16_t bounds,
// 40000 is above 32767: error 453 is raised with the hint "40000" and r_value keeps its old
// content.
bool SignedInRange(XoExecContext& context, XoExecValue& x_value, int64_t low, int64_t high,
                   int32_t& r_value) {
    if (!ConvertTo(context, x_value, kXoExecValueTypeInteger)) return false;
    int32_t value = x_value.payload.integer;
    if (value < low || value > high) return RangeError(context, value);
    r_value = value;
    return true;
}

// Negative input is left to the conversion to unsigned, so only the upper bound is tested here.
// With high at UINT32_MAX the test never rejects, and the call is a plain conversion.
bool UnsignedInRange(XoExecContext& context, XoExecValue& x_value, uint32_t high, uint32_t& r_value) {
    if (!ConvertTo(context, x_value, kXoExecValueTypeUnsigned)) return false;
    uint32_t value = x_value.payload.unsignedValue;
    if (value > high) return RangeError(context, value);
    r_value = value;
    return true;
}

// Calls `piece` with each piece of the text between delimiters: every piece, or (when
// `drop_trailing`) all but an empty last one. False when `piece` answers false.
template <typename Piece>
bool ForEachPiece(XoStringRef text, char delimiter, bool drop_trailing, Piece piece) {
    uint32_t length = XoStringGetLength(text);
    // An empty text has no pieces at all, not one empty piece, so it parses to an empty list
    // whatever drop_trailing says.
    if (length == 0) return true;
    uint32_t start = 0;
    while (true) {
        uint32_t found = 0;
        bool more = XoStringFirstIndexOfChar(text, static_cast<unsigned char>(delimiter), start,
                                             kXoStringOptionsExact, found);
        uint32_t end = more ? found : length;
        // Reached after a delimiter that ends the text. For "a,b," the pieces "a" and "b" are
        // passed, then start is 4, equal to the length: with drop_trailing the walk ends at two
        // pieces, without it a third, empty piece follows. Only the last empty piece is dropped;
        // "a,,b" keeps its middle one.
        if (!more && drop_trailing && start == length && start > 0) return true;
        XoAutoRef<XoString> part;
        // The piece is owned by this loop and released at the end of the round, so a callback that
        // wants to keep it must retain it.
        if (!XoStringCopySubstring(text, XoRange{start, end - start}, part.out())) return false;
        if (!piece(part.get())) return false;
        if (!more) return true;
        start = found + 1;
    }
}

// Grows a list of the memory primitives by one item.
template <typename T> bool Push(XoPropertyList<T>& x_list, const T& item) {
    void* items = x_list.items;
    uint32_t count = x_list.count;
    // The resize works on local copies, so when it fails x_list still describes its old items.
    // Afterwards count is the new length, and the item goes into the last slot as a plain copy,
    // without a retain.
    if (!XoMemoryResizeArray(count + 1, sizeof(T), items, count)) return false;
    x_list.items = static_cast<T*>(items);
    x_list.count = count;
    x_list.items[count - 1] = item;
    return true;
}

// Shared body of the list parsers: each piece is parsed into a fresh item and pushed onto a local
// list. r_list is written only when every piece was accepted, so a caller never sees a half-built
// list.
template <typename T, typename Parse>
bool ParseList(XoStringRef text, char delimiter, bool drop_trailing, XoPropertyList<T>& r_list, Parse parse) {
    XoPropertyList<T> list;
    bool ok = ForEachPiece(text, delimiter, drop_trailing, [&](XoStringRef piece) {
        // Value-initialised on purpose: the number parsers accept an empty piece without writing
        // the item, which then stands as zero. "1,,3" becomes 1, 0, 3.
        T item{};
        return parse(piece, item) && Push(list, item);
    });
    if (!ok) {
        // The overload is chosen by the item type, so a partial list of strings also releases the
        // strings already pushed, not just the array.
        XoPropertyConvert::Discard(list);
        return false;
    }
    r_list = list;
    return true;
}

// Puts the delimiter before each item but the first and lets the callback append the item's text.
// An item that appends nothing still keeps its place between delimiters, and a count of zero gives
// an empty string.
template <typename T, typename Format>
bool FormatList(const T* items, uint32_t count, char delimiter, XoStringRef& r_string, Format format) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    for (uint32_t i = 0; i < count; i++) {
        if (i > 0 && !XoStringAppendNativeChar(text.get(), delimiter)) return false;
        if (!format(text.get(), items[i])) return false;
    }
    // take() gives up the guard's reference because the call consumes it; passing get() instead
    // would release the buffer twice.
    return XoStringCopyAndRelease(text.take(), r_string);
}

// The value converted to a handle type, its reference taken over.
template <typename T>
bool TakeHandle(XoExecContext& context, XoExecValue& x_value, uint32_t type, T*& r_handle) {
    if (!ConvertTo(context, x_value, type)) return false;
    // The handle is read through payload.value whatever the type asked for, so this fits only
    // execution types whose payload is a single value reference.
    r_handle = reinterpret_cast<T*>(x_value.payload.value);
    x_value = XoExecValueMakeNull();
    return true;
}

// Clearing the pointer after the release keeps the caller's variable from naming a reference it no
// longer holds.
template <typename T> void ReleaseHandle(T*& x_handle) {
    XoValueRelease(x_handle);
    x_handle = nullptr;
}

// The value's text cut into a list by the row's delimiter; a text that does not parse raises the
// error with the text as hint.
template <typename T, typename Parse>
bool AcceptList(XoExecContext& context, const XoPropertyInfo& row, XoExecValue& x_value,
                XoPropertyList<T>& r_list, Parse parse, uint16_t error) {
    XoAutoRef<XoString> text;
    if (!TextOf(context, x_value, text.out())) return false;
    if (parse(text.get(), DelimiterOf(row.type), r_list)) return true;
    context.raiseError(error, text.get());
    return false;
}

// Frees the array alone. Items that hold references must be released first, as the string list's
// Discard does.
template <typename T> void FreeList(XoPropertyList<T>& x_list) {
    XoMemoryDeleteArray(x_list.items);
    x_list = {};
}

} // namespace

// Lookup.

namespace {

// The rows found lately, by table and key: the tables are constant data, so a row found for
// them stays the answer. A class's chain of tables holds hundreds of rows, which a script
// setting one property in a loop would otherwise walk each time.
struct FoundRow {
    // Null marks an unused slot. Lookups with a null table return before the cache is read, so an
    // unused slot can never pass for a hit.
    const XoPropertyTable* table = nullptr;
    uint64_t key = 0;
    uint32_t mode = 0;
    const XoPropertyInfo* row = nullptr;
};
constexpr size_t kFoundRows = 256;
// One cache per thread, so lookups need no lock. Each slot holds one entry, and a later lookup
// that lands on the same slot replaces it.
thread_local FoundRow t_found[kFoundRows];

} // namespace

// Finds the row in the table or, failing that, in its parents, for one mode. The returned pointer
// points into the tables themselves and is not owned by the caller; null means that no table of
// the chain has such a row.
const XoPropertyInfo* XoPropertyTableLookup(const XoPropertyTable* table, uint32_t property_id,
                                            bool effective, bool is_array, uint32_t mode) {
    if (table == nullptr) return nullptr;
    // Packs the id and both flags into one number. Id 5, effective and array, gives 5 * 4 + 2 + 1
    // = 23. The id is widened before the shift so that its top bits are not lost.
    uint64_t key = uint64_t(property_id) << 2 | (effective ? 2u : 0u) | (is_array ? 1u : 0u);
    // The hash only picks a slot. Table, key and mode are compared in full before the slot is
    // believed, so two lookups sharing a slot cost a new walk and never a wrong row.
    size_t slot =
        size_t(reinterpret_cast<uintptr_t>(table) / alignof(XoPropertyTable) * 31 + key * 7 + mode) %
        kFoundRows;
    FoundRow& found = t_found[slot];
    if (found.table == table && found.key == key && found.mode == mode) return found.row;
    const XoPropertyInfo* answer = nullptr;
    // The table itself is searched before its parents, so a row of a class hides an inherited row
    // with the same key and mode. Within one table the first match wins.
    for (const XoPropertyTable* each = table; each != nullptr && answer == nullptr; each = each->parent) {
        for (uint32_t i = 0; i < each->count; i++) {
            const XoPropertyInfo& row = each->rows[i];
            if (Matches(row, property_id, effective, is_array) && row.mode == mode) {
                answer = &row;
                break;
            }
        }
    }
    // A lookup that found nothing is stored too, with a null row, so asking again for an absent
    // property does not walk the chain again either. This relies on the tables not changing once
    // they have been searched.
    found = {table, key, mode, answer};
    return answer;
}

// Searches one flat array of rows, without parents, cache or mode: where two rows differ only in
// mode, the earlier one is returned.
const XoPropertyInfo* XoPropertyRowsLookup(const XoPropertyInfo* rows, uint32_t count, uint32_t property_id,
                                           bool effective, bool is_array) {
    for (uint32_t i = 0; i < count; i++)
        if (Matches(rows[i], property_id, effective, is_array)) return &rows[i];
    return nullptr;
}

// A row without a getter sets the error status without raising an error of its own. Otherwise
// success is read from the context after the call, so an error already standing there before the
// call also counts as failure.
bool XoPropertyInvokeGetter(XoExecContext& context, const XoPropertyInfo& row, const XoPropertyTarget& target,
                            XoExecValue& r_value) {
    if (row.getter == nullptr) {
        context.status = kXoExecStatusError;
        return false;
    }
    row.getter(context, row, target, r_value);
    return !context.hasError();
}

bool XoPropertyInvokeSetter(XoExecContext& context, const XoPropertyInfo& row, const XoPropertyTarget& target,
                            XoExecValue& x_value) {
    if (row.setter == nullptr) {
        // The value is consumed on this path as well: with no setter to take it, it has to be
        // released here.
        XoExecValueRelease(x_value);
        context.status = kXoExecStatusError;
        return false;
    }
    row.setter(context, row, target, x_value);
    return !context.hasError();
}

// Enumerations and sets.

bool XoExecValueParseEnum(XoExecContext& context, const XoPropertyEnumType& type, XoValueRef value,
                          int32_t& r_value) {
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    for (uint32_t i = 0; i < type.count; i++) {
        const XoPropertyEnumRow& row = type.rows[i];
        // Such a name can be read from a property but not set: the formatter below does not test
        // the flag, while a script giving the name ends at the error.
        if (row.output_only) continue;
        if (XoStringIsEqualToCString(text.get(), row.name, kXoStringOptionsNormalizedCaseless)) {
            r_value = row.value;
            return true;
        }
    }
    context.raiseError(kXoExecErrorEnumName, text.get());
    return false;
}

// Where several rows share a value, the first one's name is what a script reads, and the others
// serve only as further names for setting. False stands both for an unnamed value and for a name
// that could not be made; r_value is untouched in either case.
bool XoExecValueFormatEnum(XoExecContext&, const XoPropertyEnumType& type, int32_t value,
                           XoExecValue& r_value) {
    for (uint32_t i = 0; i < type.count; i++) {
        if (type.rows[i].value != value) continue;
        XoStringRef name = nullptr;
        if (!XoStringCreateWithCString(type.rows[i].name, name)) return false;
        r_value.payload.string = name;
        r_value.type = kXoExecValueTypeString;
        return true;
    }
    return false;
}

// Writes the names in the order of the rows, not of the bits. With rows for bits 0, 1 and 2, the
// value 5 gives the first and third names joined by a comma. Bits that no row names leave no trace
// in the text.
bool XoPropertySetFormat(XoExecContext&, const XoPropertySetType& type, uint32_t bits,
                         XoStringRef& r_string) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    bool first = true;
    for (uint32_t i = 0; i < type.count; i++) {
        const XoPropertySetRow& row = type.rows[i];
        // The bound comes first because shifting a 32-bit one by 32 or more is undefined.
        if (row.bit >= 32 || (bits & (1u << row.bit)) == 0) continue;
        if (!first && !XoStringAppendNativeChar(text.get(), ',')) return false;
        if (!XoStringAppendNativeChars(text.get(), row.name,
                                       static_cast<uint32_t>(std::char_traits<char>::length(row.name))))
            return false;
        first = false;
    }
    return XoStringCopyAndRelease(text.take(), r_string);
}

// The reverse of the formatter, but lenient: an item that matches no row is skipped without an
// error, and a repeated name sets the same bit again. Names match exactly, case and spaces
// included, so in "a, b" the second item is " b" and does not match a row named "b". An empty text
// gives no bits.
bool XoPropertySetParse(XoExecContext& context, const XoPropertySetType& type, XoValueRef value,
                        uint32_t& r_bits) {
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    uint32_t bits = 0;
    bool ok = ForEachPiece(text.get(), ',', false, [&](XoStringRef item) {
        for (uint32_t i = 0; i < type.count; i++) {
            if (XoStringIsEqualToCString(item, type.rows[i].name, kXoStringOptionsExact)) {
                if (type.rows[i].bit < 32) bits |= 1u << type.rows[i].bit;
                break;
            }
        }
        // An unknown name does not stop the walk, so a false result can only come from a piece
        // that could not be cut out of the text.
        return true;
    });
    if (!ok) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_bits = bits;
    return true;
}

// Lists.

bool XoFormatValueList(const XoStringRef* items, uint32_t count, char delimiter, XoStringRef& r_string) {
    return FormatList(items, count, delimiter, r_string, [](XoStringRef text, XoStringRef item) {
        // A null item counts as an empty one: nothing is appended, but its delimiters stay, so the
        // number of places is kept.
        return item == nullptr || XoStringAppend(text, item);
    });
}

bool XoFormatIntegerList(const int32_t* items, uint32_t count, char delimiter, XoStringRef& r_string) {
    return FormatList(items, count, delimiter, r_string,
                      [](XoStringRef text, int32_t item) { return XoStringAppendFormat(text, "%d", item); });
}

bool XoFormatRealList(const double* items, uint32_t count, char delimiter, XoStringRef& r_string) {
    // Each number as a number reads: the default number format ("0.######").
    return FormatList(items, count, delimiter, r_string, [](XoStringRef text, double item) {
        char digits[kXoRealTextLimit];
        uint32_t length = XoRealFormatToChars(digits, sizeof digits, item, kXoNumberFormatDefaultLength,
                                              kXoNumberFormatDefaultMaximum, kXoNumberFormatDefaultMinimum);
        // The digits are normally made in the stack buffer, which saves a string per number. A
        // length of zero means that this gave no text, and the number is then formatted through a
        // string of its own.
        if (length != 0) return XoStringAppendNativeChars(text, digits, length);
        XoAutoRef<XoString> number;
        return XoRealFormat(item, kXoNumberFormatDefaultLength, kXoNumberFormatDefaultMaximum,
                            kXoNumberFormatDefaultMinimum, number.out()) &&
               XoStringAppend(text, number.get());
    });
}

bool XoFormatPointList(const XoPoint* items, uint32_t count, char delimiter, XoStringRef& r_string) {
    return FormatList(items, count, delimiter, r_string, [](XoStringRef text, const XoPoint& item) {
        // A separator point is written as an empty item. With newlines, the points 1,2, separator,
        // 3,4 give "1,2", an empty line and "3,4", which XoParsePointList reads back as the same
        // three points.
        if (item.x == kXoPointSeparator.x && item.y == kXoPointSeparator.y) return true;
        return XoStringAppendFormat(text, "%d,%d", item.x, item.y);
    });
}

// Keeps a trailing empty item, unlike the number and point parsers: "a,b," gives three strings,
// the last one empty. The list owns one reference to each string.
bool XoParseStringList(XoStringRef text, char delimiter, XoPropertyList<XoStringRef>& r_list) {
    return ParseList(text, delimiter, false, r_list, [](XoStringRef piece, XoStringRef& r_item) {
        // The walk releases the piece after this call, so the list needs a reference of its own.
        r_item = XoValueRetainAs(piece);
        return true;
    });
}

// A delimiter at the end adds no item, so "1,2," gives two numbers, while an empty piece elsewhere
// counts as 0. One piece that is not an integer fails the whole list.
bool XoParseIntegerList(XoStringRef text, char delimiter, XoPropertyList<int32_t>& r_list) {
    return ParseList(text, delimiter, true, r_list, [](XoStringRef piece, int32_t& r_item) {
        if (XoStringGetLength(piece) == 0) return true;
        return XoStringToInt32Strict(piece, r_item);
    });
}

// Treats empty pieces as the integer parser does: an inner one reads as 0 and a last one is
// dropped.
bool XoParseRealList(XoStringRef text, char delimiter, XoPropertyList<double>& r_list) {
    return ParseList(text, delimiter, true, r_list, [](XoStringRef piece, double& r_item) {
        if (XoStringGetLength(piece) == 0) return true;
        return XoTypeConvertStringToReal(piece, r_item, false);
    });
}

// An empty piece becomes the separator point, which breaks the list into groups; an empty piece at
// the very end is dropped instead of adding a separator.
bool XoParsePointList(XoStringRef text, char delimiter, XoPropertyList<XoPoint>& r_list) {
    return ParseList(text, delimiter, true, r_list, [](XoStringRef piece, XoPoint& r_item) {
        if (XoStringGetLength(piece) == 0) {
            r_item = kXoPointSeparator;
            return true;
        }
        return XoStringToPoint(piece, r_item.x, r_item.y);
    });
}

// A count of zero succeeds with a null pointer, so callers must judge by the result and not by
// whether r_items is null.
bool XoPropertyListAllocate(uint32_t count, size_t item_size, void*& r_items) {
    if (count == 0) {
        r_items = nullptr;
        return true;
    }
    return XoMemoryNewArray(count, item_size, r_items);
}

// The conversions of the thunks.

namespace XoPropertyConvert {

bool Failed(XoExecContext& context) {
    return context.hasError();
}

// Sets the status without raising an error, so no code or hint goes with it. Use raiseError where
// the script should learn what was wrong.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

void DeliverEmpty(XoExecContext&, XoExecValue& r_value) {
    r_value.type = kXoExecValueTypeString;
    r_value.payload.string = XoValueRetainAs(kXoEmptyString);
}

void DeliverMixed(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef mixed = nullptr;
    bool made = XoStringCreateWithCString("mixed", mixed);
    StoreString(context, made, mixed, r_value);
}

// Tells whether a setter was given empty, in which case the value is released here and must not be
// used again. On false it is untouched and can go on to Accept. Only a value of the general value
// type is examined; an empty text already typed as a string answers false.
bool TakeUnset(XoExecValue& x_value) {
    if (x_value.type != kXoExecValueTypeValue || !XoValueIsEmpty(x_value.payload.value)) return false;
    XoExecValueRelease(x_value);
    return true;
}

// Getters.

void Deliver(XoExecContext& c, const XoPropertyInfo&, XoValueRef value, XoExecValue& r) {
    r.type = kXoExecValueTypeValue;
    r.payload.value = value != nullptr ? value : XoValueRetainAs(kXoEmptyString);
    (void)c;
}

void Deliver(XoExecContext&, const XoPropertyInfo&, bool value, XoExecValue& r) {
    r.type = kXoExecValueTypeBool;
    r.payload.boolValue = value ? 1 : 0;
}

// Widened and passed on, so that a 16-bit property with an enumeration code also reads as its
// name.
void Deliver(XoExecContext& c, const XoPropertyInfo& row, int16_t value, XoExecValue& r) {
    Deliver(c, row, int32_t{value}, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo& row, int32_t value, XoExecValue& r) {
    if (IsEnumCode(row.type)) {
        // A value that no row names reads as empty.
        if (!XoExecValueFormatEnum(c, *row.typeInfo.enumeration, value, r)) DeliverEmpty(c, r);
        return;
    }
    r.type = kXoExecValueTypeInteger;
    r.payload.integer = value;
}

// The brace widening selects the uint32_t overload, so a set kept in 8 bits is formatted as names
// too; the 16-bit overload does the same.
void Deliver(XoExecContext& c, const XoPropertyInfo& row, uint8_t value, XoExecValue& r) {
    Deliver(c, row, uint32_t{value}, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo& row, uint16_t value, XoExecValue& r) {
    Deliver(c, row, uint32_t{value}, r);
}

// The same native type serves numbers and sets; only the row's code tells them apart. For a set,
// the bits become the comma-separated names.
void Deliver(XoExecContext& c, const XoPropertyInfo& row, uint32_t value, XoExecValue& r) {
    if (row.type == kXoPropertyTypeSet) {
        XoStringRef text = nullptr;
        bool made = XoPropertySetFormat(c, *row.typeInfo.set, value, text);
        StoreString(c, made, text, r);
        return;
    }
    r.type = kXoExecValueTypeUnsigned;
    r.payload.unsignedValue = value;
}

void Deliver(XoExecContext&, const XoPropertyInfo&, double value, XoExecValue& r) {
    r.type = kXoExecValueTypeReal;
    r.payload.real = value;
}

void Deliver(XoExecContext&, const XoPropertyInfo&, char value, XoExecValue& r) {
    r.type = kXoExecValueTypeChar;
    // Goes through uint8_t so that a character above 127 does not turn negative where char is
    // signed: the byte 0xFF arrives as 255, not -1.
    r.payload.charValue = static_cast<uint8_t>(value);
}

void Deliver(XoExecContext&, const XoPropertyInfo&, XoStringRef value, XoExecValue& r) {
    r.type = kXoExecValueTypeString;
    r.payload.string = value != nullptr ? value : XoValueRetainAs(kXoEmptyString);
}

void Deliver(XoExecContext&, const XoPropertyInfo&, XoDataRef value, XoExecValue& r) {
    r.type = kXoExecValueTypeData;
    r.payload.data = value != nullptr ? value : XoValueRetainAs(kXoEmptyData);
}

void Deliver(XoExecContext& c, const XoPropertyInfo&, XoArrayRef value, XoExecValue& r) {
    // A missing array reads as the empty string, so the result's type is string here and not
    // array.
    if (value == nullptr) return DeliverEmpty(c, r);
    r.type = kXoExecValueTypeArray;
    r.payload.array = value;
}

void Deliver(XoExecContext&, const XoPropertyInfo&, XoNameRef value, XoExecValue& r) {
    r.type = kXoExecValueTypeName;
    r.payload.name = value != nullptr ? value : XoValueRetainAs(kXoEmptyName);
}

// Takes over the list and joins its elements as text with the row's delimiter; a null list gives
// an empty string. Delimiters inside an element are not marked, so such an element reads back as
// several.
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoProperListRef value, XoExecValue& r) {
    XoAutoRef<XoProperList> list(value);
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Fail(c);
    uint32_t count = list.get() != nullptr ? XoProperListGetLength(list.get()) : 0;
    for (uint32_t i = 0; i < count; i++) {
        XoAutoRef<XoString> element;
        if ((i > 0 && !XoStringAppendNativeChar(text.get(), DelimiterOf(row.type))) ||
            !c.convertToString(XoProperListFetchElementAtIndex(list.get(), i), element.out()) ||
            !XoStringAppend(text.get(), element.get()))
            return Fail(c);
    }
    XoStringRef result = nullptr;
    bool made = XoStringCopyAndRelease(text.take(), result);
    StoreString(c, made, result, r);
}

void Deliver(XoExecContext&, const XoPropertyInfo&, const XoColor& value, XoExecValue& r) {
    r.type = kXoExecValueTypeColour;
    r.payload.colour = value;
}

void Deliver(XoExecContext&, const XoPropertyInfo&, const XoRectangle& value, XoExecValue& r) {
    r.type = kXoExecValueTypeRectangle;
    r.payload.rectangle = value;
}

void Deliver(XoExecContext&, const XoPropertyInfo&, const XoPoint& value, XoExecValue& r) {
    r.type = kXoExecValueTypePoint;
    r.payload.point = value;
}

// The native form is position and size, the script's form is the four edges: x 10, y 20, width
// 100, height 50 reads as "10,20,110,70". The matching Accept subtracts again.
void Deliver(XoExecContext& c, const XoPropertyInfo&, const XoPropertyWideRect& value, XoExecValue& r) {
    XoStringRef text = nullptr;
    bool made =
        XoStringFormat(text, "%d,%d,%d,%d", value.x, value.y, value.x + value.width, value.y + value.height);
    StoreString(c, made, text, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo&, const XoPropertyWidePoint& value, XoExecValue& r) {
    XoStringRef text = nullptr;
    bool made = XoStringFormat(text, "%d,%d", value.x, value.y);
    StoreString(c, made, text, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo&, const XoPropertyShortQuad& value, XoExecValue& r) {
    XoStringRef text = nullptr;
    const int32_t* v = value.values;
    bool made = XoStringFormat(text, "%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
    StoreString(c, made, text, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo&, const XoPropertyWideQuad& value, XoExecValue& r) {
    XoStringRef text = nullptr;
    const int32_t* v = value.values;
    bool made = XoStringFormat(text, "%d,%d,%d,%d", v[0], v[1], v[2], v[3]);
    StoreString(c, made, text, r);
}

// Moves the whole value, whatever its type, and leaves the source null so that its reference has
// one owner.
void Deliver(XoExecContext&, const XoPropertyInfo&, XoExecValue& x_value, XoExecValue& r) {
    r = x_value;
    x_value = XoExecValueMakeNull();
}

// The getter's list is consumed: it is discarded after formatting, whether that worked or not, and
// before the result is stored. The text holds its own characters, so nothing in it depends on the
// freed items. The other list overloads keep the same order.
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<XoStringRef>& x_list,
             XoExecValue& r) {
    XoStringRef text = nullptr;
    bool made = XoFormatValueList(x_list.items, x_list.count, DelimiterOf(row.type), text);
    Discard(x_list);
    StoreString(c, made, text, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<int32_t>& x_list, XoExecValue& r) {
    XoStringRef text = nullptr;
    bool made = XoFormatIntegerList(x_list.items, x_list.count, DelimiterOf(row.type), text);
    Discard(x_list);
    StoreString(c, made, text, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<double>& x_list, XoExecValue& r) {
    XoStringRef text = nullptr;
    bool made = XoFormatRealList(x_list.items, x_list.count, DelimiterOf(row.type), text);
    Discard(x_list);
    StoreString(c, made, text, r);
}

void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<XoPoint>& x_list, XoExecValue& r) {
    XoStringRef text = nullptr;
    bool made = XoFormatPointList(x_list.items, x_list.count, DelimiterOf(row.type), text);
    Discard(x_list);
    StoreString(c, made, text, r);
}

void DeliverCustom(XoExecContext& c, const XoPropertyInfo& row, void* x_storage, XoExecValue& r) {
    const XoPropertyCustomType& type = *row.typeInfo.custom;
    XoStringRef text = nullptr;
    bool formatted = type.format(c, x_storage, text);
    // Freed after formatting, because the text is read from the storage, and also when formatting
    // failed, so the getter must not free it again.
    type.free(c, x_storage);
    StoreString(c, formatted, text, r);
}

// Setters.

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoValueRef& r_native) {
    return TakeHandle(c, x, kXoExecValueTypeValue, r_native);
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, bool& r_native) {
    if (!ConvertTo(c, x, kXoExecValueTypeBool)) return false;
    r_native = x.payload.boolValue != 0;
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, int16_t& r_native) {
    int32_t value = 0;
    if (!SignedInRange(c, x, INT16_MIN, INT16_MAX, value)) return false;
    r_native = static_cast<int16_t>(value);
    return true;
}

// An enumeration property is given as a name and parsed through its rows, so a number is accepted
// there only if a row has that text as its name.
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, int32_t& r_native) {
    if (IsEnumCode(row.type)) {
        if (!ConvertTo(c, x, kXoExecValueTypeValue)) return false;
        // The guard adopts the reference and x is nulled right after, so the value is released
        // exactly once whether the name is found or not.
        XoAutoRef<XoValueHeader> value(x.payload.value);
        x = XoExecValueMakeNull();
        return XoExecValueParseEnum(c, *row.typeInfo.enumeration, value.get(), r_native);
    }
    if (!ConvertTo(c, x, kXoExecValueTypeInteger)) return false;
    r_native = x.payload.integer;
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, uint8_t& r_native) {
    uint32_t value = 0;
    if (!UnsignedInRange(c, x, UINT8_MAX, value)) return false;
    r_native = static_cast<uint8_t>(value);
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, uint16_t& r_native) {
    uint32_t value = 0;
    if (!UnsignedInRange(c, x, UINT16_MAX, value)) return false;
    r_native = static_cast<uint16_t>(value);
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, uint32_t& r_native) {
    if (row.type == kXoPropertyTypeSet) {
        if (!ConvertTo(c, x, kXoExecValueTypeValue)) return false;
        XoAutoRef<XoValueHeader> value(x.payload.value);
        // As with enumerations, the guard now owns the value; x must not keep a second claim on
        // it.
        x = XoExecValueMakeNull();
        return XoPropertySetParse(c, *row.typeInfo.set, value.get(), r_native);
    }
    return UnsignedInRange(c, x, UINT32_MAX, r_native);
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, double& r_native) {
    if (!ConvertTo(c, x, kXoExecValueTypeReal)) return false;
    r_native = x.payload.real;
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, char& r_native) {
    if (!ConvertTo(c, x, kXoExecValueTypeChar)) return false;
    r_native = static_cast<char>(x.payload.charValue);
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoStringRef& r_native) {
    return TextOf(c, x, r_native);
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoDataRef& r_native) {
    return TakeHandle(c, x, kXoExecValueTypeData, r_native);
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoArrayRef& r_native) {
    return TakeHandle(c, x, kXoExecValueTypeArray, r_native);
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoNameRef& r_native) {
    return TakeHandle(c, x, kXoExecValueTypeName, r_native);
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoColor& r_native) {
    if (!ConvertTo(c, x, kXoExecValueTypeColour)) return false;
    r_native = x.payload.colour;
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoRectangle& r_native) {
    if (!ConvertTo(c, x, kXoExecValueTypeRectangle)) return false;
    r_native = x.payload.rectangle;
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoPoint& r_native) {
    if (!ConvertTo(c, x, kXoExecValueTypePoint)) return false;
    r_native = x.payload.point;
    return true;
}

// Reads the four edges as 32-bit numbers and keeps position and size: "10,20,110,70" gives x 10, y
// 20, width 100, height 50. The edges are not put in order, so a right edge left of the left one
// gives a negative width.
bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoPropertyWideRect& r_native) {
    XoAutoRef<XoString> text;
    if (!TextOf(c, x, text.out())) return false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!XoStringToRect32(text.get(), left, top, right, bottom)) {
        c.raiseError(kXoExecErrorPropertyQuad, text.get());
        return false;
    }
    r_native = {left, top, right - left, bottom - top};
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoPropertyWidePoint& r_native) {
    XoAutoRef<XoString> text;
    if (!TextOf(c, x, text.out())) return false;
    // The coordinates are read with the 16-bit point reader and widened afterwards, so its range
    // is the one that applies to input.
    int16_t px = 0, py = 0;
    if (!XoStringToPoint(text.get(), px, py)) {
        c.raiseError(kXoExecErrorPropertyPoint, text.get());
        return false;
    }
    r_native = {px, py};
    return true;
}

// The four numbers are read as 16-bit values and widened into the native form. They are kept as
// given, with no edges turned into sizes; the wide variant differs only in reading 32-bit numbers.
bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoPropertyShortQuad& r_native) {
    XoAutoRef<XoString> text;
    if (!TextOf(c, x, text.out())) return false;
    int16_t v[4] = {};
    if (!XoStringToRect(text.get(), v[0], v[1], v[2], v[3])) {
        c.raiseError(kXoExecErrorPropertyQuad, text.get());
        return false;
    }
    r_native = {{v[0], v[1], v[2], v[3]}};
    return true;
}

bool Accept(XoExecContext& c, const XoPropertyInfo&, XoExecValue& x, XoPropertyWideQuad& r_native) {
    XoAutoRef<XoString> text;
    if (!TextOf(c, x, text.out())) return false;
    int32_t v[4] = {};
    if (!XoStringToRect32(text.get(), v[0], v[1], v[2], v[3])) {
        c.raiseError(kXoExecErrorPropertyQuad, text.get());
        return false;
    }
    r_native = {{v[0], v[1], v[2], v[3]}};
    return true;
}

bool Accept(XoExecContext&, const XoPropertyInfo&, XoExecValue& x, XoExecValue& r_native) {
    r_native = x;
    x = XoExecValueMakeNull();
    return true;
}

// A text ending in the delimiter gives a final empty string here, since the string parser keeps
// trailing pieces.
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x,
            XoPropertyList<XoStringRef>& r_native) {
    return AcceptList(c, row, x, r_native, XoParseStringList, kXoExecErrorPropertyList);
}

// A piece that is not a number is reported with the range error, and the hint is the whole text,
// not the piece at fault.
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyList<int32_t>& r_native) {
    return AcceptList(c, row, x, r_native, XoParseIntegerList, kXoExecErrorPropertyRange);
}

bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyList<double>& r_native) {
    return AcceptList(c, row, x, r_native, XoParseRealList, kXoExecErrorPropertyRange);
}

// The row's code chooses between two readings: the strict one, where each piece must be a point or
// empty and anything else raises the list error, and the lenient one below.
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyList<XoPoint>& r_native) {
    if (row.type != kXoPropertyTypePointListLenient)
        return AcceptList(c, row, x, r_native, XoParsePointList, kXoExecErrorPropertyList);
    // Pairs in any separation; what does not read becomes a separator, never an error.
    XoAutoRef<XoString> text;
    if (!TextOf(c, x, text.out())) return false;
    XoPropertyList<XoPoint> list;
    // A false answer alone is not a failure in the lenient reading; only a pending error is, and
    // then whatever was already gathered is freed before the status is set.
    if (!XoStringToPointList(list.items, list.count, text.get()) && XoErrorIsPending()) {
        Discard(list);
        Fail(c);
        return false;
    }
    r_native = list;
    return true;
}

// Hands the text to the row's own parser, which fills r_storage. The text is released on return,
// so a parser that keeps it needs its own reference.
bool AcceptCustom(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, void* r_storage) {
    XoAutoRef<XoString> text;
    if (!TextOf(c, x, text.out())) return false;
    if (row.typeInfo.custom->parse(c, text.get(), r_storage)) return true;
    // A parser may have raised a specific error already, and that one is kept; the bare status is
    // set only when it said nothing, so that a false result always comes with an error.
    if (!c.hasError()) Fail(c);
    return false;
}

// The Discard overloads give back what an Accept or a parser handed out. They are chosen by the
// native type, so code written over the types can call one name and still have references released
// where there are any.
void Discard(XoValueRef& x_value) {
    ReleaseHandle(x_value);
}
void Discard(XoStringRef& x_value) {
    ReleaseHandle(x_value);
}
void Discard(XoDataRef& x_value) {
    ReleaseHandle(x_value);
}
void Discard(XoArrayRef& x_value) {
    ReleaseHandle(x_value);
}
void Discard(XoNameRef& x_value) {
    ReleaseHandle(x_value);
}
void Discard(XoProperListRef& x_value) {
    ReleaseHandle(x_value);
}
void Discard(XoExecValue& x_value) {
    XoExecValueRelease(x_value);
}
void Discard(XoPropertyList<XoStringRef>& x_list) {
    // The strings go first: once the array is freed, the references in it could no longer be
    // reached.
    for (uint32_t i = 0; i < x_list.count; i++)
        XoValueRelease(x_list.items[i]);
    FreeList(x_list);
}
// Numbers and points hold no references, so for these lists freeing the array is enough.
void Discard(XoPropertyList<int32_t>& x_list) {
    FreeList(x_list);
}
void Discard(XoPropertyList<double>& x_list) {
    FreeList(x_list);
}
void Discard(XoPropertyList<XoPoint>& x_list) {
    FreeList(x_list);
}
// Only the row's type knows what its storage holds, so the release goes through the same free
// function that DeliverCustom uses.
void DiscardCustom(XoExecContext& c, const XoPropertyInfo& row, void* x_storage) {
    row.typeInfo.custom->free(c, x_storage);
}

} // namespace XoPropertyConvert
