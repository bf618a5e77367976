// Property tables: every property that a script reads or sets on an object, on a chunk of a
// field or on the engine is a row of a static table. A row carries the property id, the value
// type code, the type information that enumerations, sets and custom types need, and two
// thunks that unpack the target and call one typed accessor. Rows are made with
// XoPropertyRow<getter, setter>(id): the accessors' C++ types fix the row's type code, so a
// row can never claim a type its accessor does not have. The conversion between execution
// values and the accessors' native values is done once, generically, by the row's type code
// (property_access.cpp).
//
// Accessors have one of these shapes (V the value, see the type table below):
//   member of the object's class:  (context, V) | (context, uint32_t part, V) |
//                                  (context, XoNameRef key, V)
//   plain function:                (context, V) | (context, XoNameRef key, V) |
//                                  (context, const XoPropertyTarget&, V)
// A getter takes V as `T&` (plain), `T*&` (optional: it arrives pointing at a buffer and the
// getter nulls it when there is no value), `XoPropertyList<T>&` (a list the caller frees) or
// `void*` (a custom type's storage); a mixed getter of a chunk property takes `bool& r_mixed`
// before it. A setter takes `T` or `const T&`, `const T*` (optional: null unsets),
// `const XoPropertyList<T>&` or `const void*`. String, name, data and array results hand over
// one reference (null reads as empty); values handed to setters are lent.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <type_traits>

class XoExecContext;
class XoObject;
struct XoExecValue;

// The value type codes of rows (a code not listed is used by no row).
enum XoPropertyType : uint32_t {
    kXoPropertyTypeAny = 0,
    kXoPropertyTypeBool = 1,
    kXoPropertyTypeInt16 = 2,
    kXoPropertyTypeInt32 = 3,
    kXoPropertyTypeUInt8 = 4,
    kXoPropertyTypeUInt16 = 5,
    kXoPropertyTypeUInt32 = 8,
    kXoPropertyTypeReal = 9,
    kXoPropertyTypeChar = 10,
    kXoPropertyTypeString = 11,
    kXoPropertyTypeData = 12,
    kXoPropertyTypeColour = 13,
    kXoPropertyTypeRectangle = 14,
    kXoPropertyTypeRectangleText = 15,
    kXoPropertyTypePoint = 16,
    kXoPropertyTypePointText = 17,
    kXoPropertyTypeInt16QuadText = 18,
    kXoPropertyTypeInt32QuadText = 20,
    kXoPropertyTypeArray = 21,
    kXoPropertyTypeSet = 22,
    kXoPropertyTypeEnum = 23,
    kXoPropertyTypeCustom = 24,
    kXoPropertyTypeOptionalBool = 25,
    kXoPropertyTypeOptionalUInt8 = 26,
    kXoPropertyTypeOptionalInt16 = 27,
    kXoPropertyTypeOptionalUInt16 = 28,
    kXoPropertyTypeOptionalUInt32 = 29,
    kXoPropertyTypeOptionalReal = 30,
    kXoPropertyTypeOptionalString = 31,
    kXoPropertyTypeOptionalRectangle = 32,
    kXoPropertyTypeOptionalPoint = 33,
    kXoPropertyTypeOptionalColour = 34,
    kXoPropertyTypeOptionalEnum = 35,
    kXoPropertyTypeName = 36,
    kXoPropertyTypeProperListLines = 37,
    kXoPropertyTypeStringListLines = 38,
    kXoPropertyTypeIntegerListLines = 39,
    kXoPropertyTypeRealListLines = 41,
    kXoPropertyTypePointListLines = 42,
    kXoPropertyTypeProperListCommas = 43,
    kXoPropertyTypeIntegerListCommas = 44,
    kXoPropertyTypeStringListCommas = 46,
    kXoPropertyTypeMixedBool = 47,
    kXoPropertyTypeMixedInt16 = 48,
    kXoPropertyTypeMixedUInt8 = 49,
    kXoPropertyTypeMixedUInt16 = 50,
    kXoPropertyTypeMixedUInt32 = 51,
    kXoPropertyTypeMixedOptionalBool = 52,
    kXoPropertyTypeMixedOptionalInt16 = 53,
    kXoPropertyTypeMixedOptionalInt32 = 54,
    kXoPropertyTypeMixedOptionalUInt8 = 55,
    kXoPropertyTypeMixedOptionalUInt16 = 56,
    kXoPropertyTypeMixedOptionalUInt32 = 57,
    kXoPropertyTypeMixedString = 58,
    kXoPropertyTypeMixedCustom = 59,
    kXoPropertyTypeMixedEnum = 60,
    kXoPropertyTypeMixedOptionalEnum = 61,
    kXoPropertyTypeMixedIntegerListCommas = 62,
    kXoPropertyTypeMixedStringListCommas = 63,
    kXoPropertyTypeMixedIntegerListLines = 64,
    kXoPropertyTypeExecValue = 65,
    kXoPropertyTypePointListLenient = 66,
};

// Type information of enumeration, set and custom rows.
struct XoPropertyEnumRow {
    const char* name;
    int32_t value;
    bool output_only; // given on get, never matched on set
};
struct XoPropertyEnumType {
    const char* name; // such as "Interface.TextAlign"
    uint32_t count;
    const XoPropertyEnumRow* rows;
};
struct XoPropertySetRow {
    const char* name;
    uint32_t bit;
};
struct XoPropertySetType {
    const char* name; // such as "Engine.SecurityCategories"
    uint32_t count;
    const XoPropertySetRow* rows;
};
// A record of `size` bytes (at most kXoPropertyCustomStorageSize) read from text and written as
// text. Parse and format answer false with the context's status at error; free releases what
// parse or a getter put into the record.
struct XoPropertyCustomType {
    const char* name; // such as "Engine.NumberFormat"
    uint32_t size;
    bool (*parse)(XoExecContext& context, XoStringRef text, void* r_storage);
    bool (*format)(XoExecContext& context, const void* storage, XoStringRef& r_text);
    void (*free)(XoExecContext& context, void* x_storage);
};
inline constexpr uint32_t kXoPropertyCustomStorageSize = 64;

// The native forms of the geometry codes shown as text: 15 (x, y, width, height), 17, and the
// four-integer lists 18 (read as 16-bit values) and 20.
struct XoPropertyWideRect {
    int32_t x, y, width, height;
};
struct XoPropertyWidePoint {
    int32_t x, y;
};
struct XoPropertyShortQuad {
    int32_t values[4];
};
struct XoPropertyWideQuad {
    int32_t values[4];
};

// The items of a list code, in an array of the memory primitives. After a get the caller frees
// the array (and releases string items); a setter only reads them.
template <typename T> struct XoPropertyList {
    T* items = nullptr;
    uint32_t count = 0;
};

// What a row's thunk unpacks: the object and the part (the card of per-card state, 0 for the
// current card), and the key of an indexed access (the key alone for engine rows).
struct XoPropertyTarget {
    XoObject* object = nullptr;
    uint32_t part = 0;
    XoNameRef index = nullptr;
};

struct XoPropertyInfo;

// The thunks of a row: call the typed accessor and convert by the row's type code. The getter
// leaves the result unset when the context ends with an error; the setter consumes the value.
using XoPropertyGetter = void (*)(XoExecContext& context, const XoPropertyInfo& row,
                                  const XoPropertyTarget& target, XoExecValue& r_value);
using XoPropertySetter = void (*)(XoExecContext& context, const XoPropertyInfo& row,
                                  const XoPropertyTarget& target, XoExecValue& x_value);

// The type information of a row, by the kind its code needs.
union XoPropertyTypeInfo {
    constexpr XoPropertyTypeInfo() : none(nullptr) {}
    constexpr XoPropertyTypeInfo(const XoPropertyEnumType* type) : enumeration(type) {}
    constexpr XoPropertyTypeInfo(const XoPropertySetType* type) : set(type) {}
    constexpr XoPropertyTypeInfo(const XoPropertyCustomType* type) : custom(type) {}

    const void* none;
    const XoPropertyEnumType* enumeration;
    const XoPropertySetType* set;
    const XoPropertyCustomType* custom;
};

// One row, fields in the table format's order. Modifiers give the forms a row serves.
struct XoPropertyInfo {
    uint32_t property;
    bool effective;
    uint32_t type;
    XoPropertyTypeInfo typeInfo;
    XoPropertyGetter getter;
    XoPropertySetter setter;
    bool hasEffective;
    bool isArray;
    uint32_t mode;

    // The plain and the effective row of a property that has both forms.
    constexpr XoPropertyInfo plainForm() const { return withEffective(false); }
    constexpr XoPropertyInfo effectiveForm() const { return withEffective(true); }
    // The row of the indexed form (a key in brackets after the property).
    constexpr XoPropertyInfo keyed() const {
        XoPropertyInfo row = *this;
        row.isArray = true;
        return row;
    }
    // A chunk-property row of a field or button: 1 character mode, 2 line mode.
    constexpr XoPropertyInfo inMode(uint32_t chunk_mode) const {
        XoPropertyInfo row = *this;
        row.mode = chunk_mode;
        return row;
    }
    // Lists joined by commas instead of line feeds.
    constexpr XoPropertyInfo byCommas() const;
    // A point list read by the lenient reader.
    constexpr XoPropertyInfo lenient() const;
    // A string that may be unset: it reads and sets as a string.
    constexpr XoPropertyInfo optional() const;

  private:
    constexpr XoPropertyInfo withEffective(bool form) const {
        XoPropertyInfo row = *this;
        row.hasEffective = true;
        row.effective = form;
        return row;
    }
};

// A class's table: its rows and its parent class's table (null for the base object).
struct XoPropertyTable {
    const XoPropertyTable* parent;
    uint32_t count;
    const XoPropertyInfo* rows;
};
// The table with no rows and no parent (the mode table of every class in this build).
extern const XoPropertyTable kXoEmptyPropertyTable;

// The first row of the table, then of its ancestors, whose id, array form and mode match and
// whose effective flag matches (compared only for rows of a plain/effective pair); null when
// none. No allocation.
const XoPropertyInfo* XoPropertyTableLookup(const XoPropertyTable* table, uint32_t property_id,
                                            bool effective, bool is_array, uint32_t mode);
// The same over a flat array of rows (the engine's global table).
const XoPropertyInfo* XoPropertyRowsLookup(const XoPropertyInfo* rows, uint32_t count, uint32_t property_id,
                                           bool effective, bool is_array);

// Calls the row's getter and converts its result by the row's type. A row without a getter, or a
// getter that fails, leaves the result unset and the status at error; answers whether the
// context is free of errors.
bool XoPropertyInvokeGetter(XoExecContext& context, const XoPropertyInfo& row, const XoPropertyTarget& target,
                            XoExecValue& r_value);
// Converts the value (consumed) by the row's type and calls the setter unless the conversion
// failed (a range or format error with its line; a failed conversion sets the status without
// one). Answers whether the context is free of errors.
bool XoPropertyInvokeSetter(XoExecContext& context, const XoPropertyInfo& row, const XoPropertyTarget& target,
                            XoExecValue& x_value);

// Enumerations, sets and the list forms of the type codes.
// The value of the first row (output-only rows skipped) whose name equals the value's text
// caselessly. No match adds error 855 and sets the status to error; a value without a string
// form sets the status to error without a line.
bool XoExecValueParseEnum(XoExecContext& context, const XoPropertyEnumType& type, XoValueRef value,
                          int32_t& r_value);
// The name of the first row with the value as a string (type 3); false, with nothing written,
// when no row has it.
bool XoExecValueFormatEnum(XoExecContext& context, const XoPropertyEnumType& type, int32_t value,
                           XoExecValue& r_value);
// The names of the set bits in row order joined by ","; and back: each item equal (exactly) to a
// row's name sets its bit, other items are ignored.
bool XoPropertySetFormat(XoExecContext& context, const XoPropertySetType& type, uint32_t bits,
                         XoStringRef& r_string);
bool XoPropertySetParse(XoExecContext& context, const XoPropertySetType& type, XoValueRef value,
                        uint32_t& r_bits);
// Lists joined by the delimiter (a count of 0 gives the empty string): strings, "%d", "%f", and
// "%d,%d" with the separator point as an empty item.
bool XoFormatValueList(const XoStringRef* items, uint32_t count, char delimiter, XoStringRef& r_string);
bool XoFormatIntegerList(const int32_t* items, uint32_t count, char delimiter, XoStringRef& r_string);
bool XoFormatRealList(const double* items, uint32_t count, char delimiter, XoStringRef& r_string);
bool XoFormatPointList(const XoPoint* items, uint32_t count, char delimiter, XoStringRef& r_string);
// Lists cut at the delimiter (the empty text gives no items). Strings: every piece, a trailing
// delimiter giving an empty last one. Integers and reals: an empty piece is 0, a trailing
// delimiter adds nothing, any piece that does not parse fails the list. Points: an empty piece
// is the separator point, a trailing delimiter adds nothing. False with nothing to free.
bool XoParseStringList(XoStringRef text, char delimiter, XoPropertyList<XoStringRef>& r_list);
bool XoParseIntegerList(XoStringRef text, char delimiter, XoPropertyList<int32_t>& r_list);
bool XoParseRealList(XoStringRef text, char delimiter, XoPropertyList<double>& r_list);
bool XoParsePointList(XoStringRef text, char delimiter, XoPropertyList<XoPoint>& r_list);
// A list of n items for a getter to fill (zeroed); false when memory runs out.
bool XoPropertyListAllocate(uint32_t count, size_t item_size, void*& r_items);
template <typename T> bool XoPropertyListAllocate(uint32_t count, XoPropertyList<T>& r_list) {
    void* items = nullptr;
    if (!XoPropertyListAllocate(count, sizeof(T), items)) return false;
    r_list.items = static_cast<T*>(items);
    r_list.count = count;
    return true;
}

// The conversions the thunks call, one per native type. Each Deliver stores a getter's value
// (handing over the reference it holds) as the execution value the row's code gives; each
// Accept converts a setter's value (consumed) to the native type, with the code's checks, and
// answers false with the status at error; each Discard frees what Accept or a getter made.
namespace XoPropertyConvert {
bool Failed(XoExecContext& context);
void Fail(XoExecContext& context);
void DeliverEmpty(XoExecContext& context, XoExecValue& r_value);
void DeliverMixed(XoExecContext& context, XoExecValue& r_value);
// An execution value that is a value handle holding an empty value (released): "unset".
bool TakeUnset(XoExecValue& x_value);

void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoValueRef value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, bool value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, int16_t value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, int32_t value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, uint8_t value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, uint16_t value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, uint32_t value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, double value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, char value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoStringRef value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoDataRef value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoArrayRef value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoNameRef value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoProperListRef value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoColor& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoRectangle& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoPoint& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoPropertyWideRect& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoPropertyWidePoint& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoPropertyShortQuad& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, const XoPropertyWideQuad& value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x_value, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<XoStringRef>& x_list,
             XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<int32_t>& x_list, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<double>& x_list, XoExecValue& r);
void Deliver(XoExecContext& c, const XoPropertyInfo& row, XoPropertyList<XoPoint>& x_list, XoExecValue& r);
void DeliverCustom(XoExecContext& c, const XoPropertyInfo& row, void* x_storage, XoExecValue& r);

bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoValueRef& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, bool& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, int16_t& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, int32_t& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, uint8_t& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, uint16_t& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, uint32_t& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, double& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, char& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoStringRef& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoDataRef& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoArrayRef& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoNameRef& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoColor& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoRectangle& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPoint& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyWideRect& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyWidePoint& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyShortQuad& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyWideQuad& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoExecValue& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x,
            XoPropertyList<XoStringRef>& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyList<int32_t>& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyList<double>& r_native);
bool Accept(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, XoPropertyList<XoPoint>& r_native);
bool AcceptCustom(XoExecContext& c, const XoPropertyInfo& row, XoExecValue& x, void* r_storage);

// Scalars and records own nothing.
template <typename T> void Discard(T&) {}
void Discard(XoValueRef& x_value);
void Discard(XoStringRef& x_value);
void Discard(XoDataRef& x_value);
void Discard(XoArrayRef& x_value);
void Discard(XoNameRef& x_value);
void Discard(XoProperListRef& x_value);
void Discard(XoExecValue& x_value);
void Discard(XoPropertyList<XoStringRef>& x_list);
void Discard(XoPropertyList<int32_t>& x_list);
void Discard(XoPropertyList<double>& x_list);
void Discard(XoPropertyList<XoPoint>& x_list);
void DiscardCustom(XoExecContext& c, const XoPropertyInfo& row, void* x_storage);
} // namespace XoPropertyConvert

// How rows are made from accessors: the accessor's shape and value type give the type code.
namespace XoPropertyRowDetail {

enum class Selector { kNone, kPart, kKey, kTarget };
enum class Shape { kPlain, kOptional, kList, kCustom };
enum class Info { kNone, kEnum, kSet, kCustom };

// Value handles are pointers too; they never read as the optional form.
template <typename T>
inline constexpr bool kIsHandle =
    std::is_same_v<T, XoValueHeader> || std::is_same_v<T, XoString> || std::is_same_v<T, XoName> ||
    std::is_same_v<T, XoData> || std::is_same_v<T, XoArray> || std::is_same_v<T, XoProperList>;

template <typename T> struct ListItem { using type = void; };
template <typename T> struct ListItem<XoPropertyList<T>> { using type = T; };

// The value argument of a getter.
template <typename P> struct GetterValue;
template <> struct GetterValue<void*> {
    static constexpr Shape shape = Shape::kCustom;
    using Value = void*;
};
template <typename T> struct GetterValue<T&> {
    static constexpr bool list = !std::is_void_v<typename ListItem<T>::type>;
    static constexpr bool optional = std::is_pointer_v<T> && !kIsHandle<std::remove_pointer_t<T>> && !list;
    static constexpr Shape shape = list ? Shape::kList : optional ? Shape::kOptional : Shape::kPlain;
    using Value = std::conditional_t<list, typename ListItem<T>::type,
                                     std::conditional_t<optional, std::remove_pointer_t<T>, T>>;
};

// The value argument of a setter.
template <typename P> struct SetterValue {
    using Bare = std::remove_cvref_t<P>;
    static constexpr bool list = !std::is_void_v<typename ListItem<Bare>::type>;
    static constexpr bool optional =
        std::is_pointer_v<Bare> && std::is_const_v<std::remove_pointer_t<Bare>> && !list;
    static constexpr Shape shape = list ? Shape::kList : optional ? Shape::kOptional : Shape::kPlain;
    using Value =
        std::conditional_t<list, typename ListItem<Bare>::type,
                           std::conditional_t<optional, std::remove_cv_t<std::remove_pointer_t<Bare>>, Bare>>;
};
template <> struct SetterValue<const void*> {
    static constexpr Shape shape = Shape::kCustom;
    using Value = void*;
};

// The selector before the value: none, the part, the key or the whole target.
template <typename... A> struct Selected;
template <typename V> struct Selected<V> {
    static constexpr Selector selector = Selector::kNone;
    static constexpr bool mixed = false;
    using Value = V;
};
template <typename V> struct Selected<uint32_t, V> {
    static constexpr Selector selector = Selector::kPart;
    static constexpr bool mixed = false;
    using Value = V;
};
template <typename V> struct Selected<XoNameRef, V> {
    static constexpr Selector selector = Selector::kKey;
    static constexpr bool mixed = false;
    using Value = V;
};
template <typename V> struct Selected<const XoPropertyTarget&, V> {
    static constexpr Selector selector = Selector::kTarget;
    static constexpr bool mixed = false;
    using Value = V;
};
template <typename V> struct Selected<bool&, V> : Selected<V> { static constexpr bool mixed = true; };
template <typename S, typename V> struct Selected<S, bool&, V> : Selected<S, V> {
    static constexpr bool mixed = true;
};

// An accessor: a plain function or a member function of an object class.
template <typename F> struct Accessor;
template <typename... A> struct Accessor<void (*)(XoExecContext&, A...)> : Selected<A...> {
    using Class = void;
};
template <typename C, typename... A> struct Accessor<void (C::*)(XoExecContext&, A...)> : Selected<A...> {
    using Class = C;
};
template <typename C, typename... A>
struct Accessor<void (C::*)(XoExecContext&, A...) const> : Selected<A...> {
    using Class = C;
};

// Stops the compilation of a constant table with the reason: a throw is no constant expression.
constexpr uint32_t Refuse(const char* reason, bool refuse = true) {
    if (refuse) throw reason;
    return 0;
}

template <typename V> constexpr uint32_t PlainCode(Info info) {
    if (info == Info::kEnum)
        return std::is_same_v<V, int32_t> ? kXoPropertyTypeEnum : Refuse("enum needs int32_t");
    if (info == Info::kSet)
        return std::is_same_v<V, uint32_t> ? kXoPropertyTypeSet : Refuse("set needs uint32_t");
    if (info == Info::kCustom) return Refuse("custom needs void* storage");
    if constexpr (std::is_same_v<V, XoValueRef>)
        return kXoPropertyTypeAny;
    else if constexpr (std::is_same_v<V, bool>)
        return kXoPropertyTypeBool;
    else if constexpr (std::is_same_v<V, int16_t>)
        return kXoPropertyTypeInt16;
    else if constexpr (std::is_same_v<V, int32_t>)
        return kXoPropertyTypeInt32;
    else if constexpr (std::is_same_v<V, uint8_t>)
        return kXoPropertyTypeUInt8;
    else if constexpr (std::is_same_v<V, uint16_t>)
        return kXoPropertyTypeUInt16;
    else if constexpr (std::is_same_v<V, uint32_t>)
        return kXoPropertyTypeUInt32;
    else if constexpr (std::is_same_v<V, double>)
        return kXoPropertyTypeReal;
    else if constexpr (std::is_same_v<V, char>)
        return kXoPropertyTypeChar;
    else if constexpr (std::is_same_v<V, XoStringRef>)
        return kXoPropertyTypeString;
    else if constexpr (std::is_same_v<V, XoDataRef>)
        return kXoPropertyTypeData;
    else if constexpr (std::is_same_v<V, XoColor>)
        return kXoPropertyTypeColour;
    else if constexpr (std::is_same_v<V, XoRectangle>)
        return kXoPropertyTypeRectangle;
    else if constexpr (std::is_same_v<V, XoPropertyWideRect>)
        return kXoPropertyTypeRectangleText;
    else if constexpr (std::is_same_v<V, XoPoint>)
        return kXoPropertyTypePoint;
    else if constexpr (std::is_same_v<V, XoPropertyWidePoint>)
        return kXoPropertyTypePointText;
    else if constexpr (std::is_same_v<V, XoPropertyShortQuad>)
        return kXoPropertyTypeInt16QuadText;
    else if constexpr (std::is_same_v<V, XoPropertyWideQuad>)
        return kXoPropertyTypeInt32QuadText;
    else if constexpr (std::is_same_v<V, XoArrayRef>)
        return kXoPropertyTypeArray;
    else if constexpr (std::is_same_v<V, XoNameRef>)
        return kXoPropertyTypeName;
    else if constexpr (std::is_same_v<V, XoProperListRef>)
        return kXoPropertyTypeProperListLines;
    else if constexpr (std::is_same_v<V, XoExecValue>)
        return kXoPropertyTypeExecValue;
    else
        return Refuse("no type code has this value type");
}

template <typename V> constexpr uint32_t OptionalCode(Info info) {
    if (info == Info::kEnum)
        return std::is_same_v<V, int32_t> ? kXoPropertyTypeOptionalEnum : Refuse("enum needs int32_t");
    if (info != Info::kNone) return Refuse("no optional form with this type information");
    if constexpr (std::is_same_v<V, bool>)
        return kXoPropertyTypeOptionalBool;
    else if constexpr (std::is_same_v<V, uint8_t>)
        return kXoPropertyTypeOptionalUInt8;
    else if constexpr (std::is_same_v<V, int16_t>)
        return kXoPropertyTypeOptionalInt16;
    else if constexpr (std::is_same_v<V, uint16_t>)
        return kXoPropertyTypeOptionalUInt16;
    else if constexpr (std::is_same_v<V, uint32_t>)
        return kXoPropertyTypeOptionalUInt32;
    else if constexpr (std::is_same_v<V, double>)
        return kXoPropertyTypeOptionalReal;
    else if constexpr (std::is_same_v<V, XoRectangle>)
        return kXoPropertyTypeOptionalRectangle;
    else if constexpr (std::is_same_v<V, XoPoint>)
        return kXoPropertyTypeOptionalPoint;
    else if constexpr (std::is_same_v<V, XoColor>)
        return kXoPropertyTypeOptionalColour;
    else
        return Refuse("no optional type code has this value type");
}

template <typename V> constexpr uint32_t ListCode() {
    if constexpr (std::is_same_v<V, XoStringRef>)
        return kXoPropertyTypeStringListLines;
    else if constexpr (std::is_same_v<V, int32_t>)
        return kXoPropertyTypeIntegerListLines;
    else if constexpr (std::is_same_v<V, double>)
        return kXoPropertyTypeRealListLines;
    else if constexpr (std::is_same_v<V, XoPoint>)
        return kXoPropertyTypePointListLines;
    else
        return Refuse("no list type code has this item type");
}

// The mixed form of a plain, optional or list code; 0 when there is none.
constexpr uint32_t MixedCode(uint32_t code) {
    switch (code) {
    case kXoPropertyTypeBool:
        return kXoPropertyTypeMixedBool;
    case kXoPropertyTypeInt16:
        return kXoPropertyTypeMixedInt16;
    case kXoPropertyTypeUInt8:
        return kXoPropertyTypeMixedUInt8;
    case kXoPropertyTypeUInt16:
        return kXoPropertyTypeMixedUInt16;
    case kXoPropertyTypeUInt32:
        return kXoPropertyTypeMixedUInt32;
    case kXoPropertyTypeOptionalBool:
        return kXoPropertyTypeMixedOptionalBool;
    case kXoPropertyTypeOptionalInt16:
        return kXoPropertyTypeMixedOptionalInt16;
    case kXoPropertyTypeOptionalUInt8:
        return kXoPropertyTypeMixedOptionalUInt8;
    case kXoPropertyTypeOptionalUInt16:
        return kXoPropertyTypeMixedOptionalUInt16;
    case kXoPropertyTypeOptionalUInt32:
        return kXoPropertyTypeMixedOptionalUInt32;
    case kXoPropertyTypeString:
        return kXoPropertyTypeMixedString;
    case kXoPropertyTypeCustom:
        return kXoPropertyTypeMixedCustom;
    case kXoPropertyTypeEnum:
        return kXoPropertyTypeMixedEnum;
    case kXoPropertyTypeOptionalEnum:
        return kXoPropertyTypeMixedOptionalEnum;
    case kXoPropertyTypeIntegerListLines:
        return kXoPropertyTypeMixedIntegerListLines;
    case kXoPropertyTypeStringListLines:
        return kXoPropertyTypeMixedStringListCommas;
    default:
        return 0;
    }
}

// The code whose set a code uses (a mixed code sets as its plain form); kNotSettable for the
// codes that cannot be set. The mixed integer list by lines shares the set of its comma form.
inline constexpr uint32_t kNotSettable = UINT32_MAX;
constexpr uint32_t SetCodeOf(uint32_t code) {
    switch (code) {
    case kXoPropertyTypeUInt8:
    case kXoPropertyTypeProperListLines:
    case kXoPropertyTypeProperListCommas:
    case kXoPropertyTypeMixedUInt8:
    case kXoPropertyTypeMixedUInt32:
    case kXoPropertyTypeMixedOptionalInt32:
        return kNotSettable;
    case kXoPropertyTypeMixedIntegerListLines:
        return kXoPropertyTypeIntegerListLines;
    case kXoPropertyTypeMixedBool:
        return kXoPropertyTypeBool;
    case kXoPropertyTypeMixedInt16:
        return kXoPropertyTypeInt16;
    case kXoPropertyTypeMixedUInt16:
        return kXoPropertyTypeUInt16;
    case kXoPropertyTypeMixedOptionalBool:
        return kXoPropertyTypeOptionalBool;
    case kXoPropertyTypeMixedOptionalInt16:
        return kXoPropertyTypeOptionalInt16;
    case kXoPropertyTypeMixedOptionalUInt8:
        return kXoPropertyTypeOptionalUInt8;
    case kXoPropertyTypeMixedOptionalUInt16:
        return kXoPropertyTypeOptionalUInt16;
    case kXoPropertyTypeMixedOptionalUInt32:
        return kXoPropertyTypeOptionalUInt32;
    case kXoPropertyTypeMixedString:
        return kXoPropertyTypeString;
    case kXoPropertyTypeMixedCustom:
        return kXoPropertyTypeCustom;
    case kXoPropertyTypeMixedEnum:
        return kXoPropertyTypeEnum;
    case kXoPropertyTypeMixedOptionalEnum:
        return kXoPropertyTypeOptionalEnum;
    case kXoPropertyTypeMixedIntegerListCommas:
        return kXoPropertyTypeIntegerListCommas;
    case kXoPropertyTypeMixedStringListCommas:
        return kXoPropertyTypeStringListCommas;
    default:
        return code;
    }
}

// Setters are deduced with the line forms of the lists; the comma forms set alike.
constexpr uint32_t LinesFormOf(uint32_t code) {
    switch (code) {
    case kXoPropertyTypeProperListCommas:
        return kXoPropertyTypeProperListLines;
    case kXoPropertyTypeIntegerListCommas:
        return kXoPropertyTypeIntegerListLines;
    case kXoPropertyTypeStringListCommas:
        return kXoPropertyTypeStringListLines;
    default:
        return code;
    }
}

template <Shape shape, typename V> constexpr uint32_t CodeOf(Info info) {
    if constexpr (shape == Shape::kCustom)
        return info == Info::kCustom ? kXoPropertyTypeCustom : Refuse("void* storage needs a custom type");
    else if constexpr (shape == Shape::kOptional)
        return OptionalCode<V>(info);
    else if constexpr (shape == Shape::kList)
        return info == Info::kNone ? ListCode<V>() : Refuse("lists take no type information");
    else
        return PlainCode<V>(info);
}

template <auto F> constexpr uint32_t GetterCode(Info info) {
    using A = Accessor<decltype(F)>;
    using G = GetterValue<typename A::Value>;
    uint32_t code = CodeOf<G::shape, typename G::Value>(info);
    if (!A::mixed) return code;
    return MixedCode(code) != 0 ? MixedCode(code) : Refuse("no mixed form of this type code");
}

template <auto F> constexpr uint32_t SetterCode(Info info) {
    using A = Accessor<decltype(F)>;
    static_assert(!A::mixed, "setters have no mixed form");
    using S = SetterValue<typename A::Value>;
    return CodeOf<S::shape, typename S::Value>(info);
}

// Calls the accessor with the target's selector and the value arguments.
template <auto F, typename... V>
void Call(XoExecContext& context, const XoPropertyTarget& target, V&&... values) {
    using A = Accessor<decltype(F)>;
    if constexpr (std::is_void_v<typename A::Class>) {
        if constexpr (A::selector == Selector::kNone)
            F(context, static_cast<V&&>(values)...);
        else if constexpr (A::selector == Selector::kKey)
            F(context, target.index, static_cast<V&&>(values)...);
        else if constexpr (A::selector == Selector::kTarget)
            F(context, target, static_cast<V&&>(values)...);
        else
            static_assert(A::selector != Selector::kPart, "only member accessors take the part");
    } else {
        static_assert(std::is_base_of_v<XoObject, typename A::Class>, "member accessors belong to objects");
        auto* object = static_cast<typename A::Class*>(target.object);
        if constexpr (A::selector == Selector::kNone)
            (object->*F)(context, static_cast<V&&>(values)...);
        else if constexpr (A::selector == Selector::kPart)
            (object->*F)(context, target.part, static_cast<V&&>(values)...);
        else if constexpr (A::selector == Selector::kKey)
            (object->*F)(context, target.index, static_cast<V&&>(values)...);
        else
            (object->*F)(context, target, static_cast<V&&>(values)...);
    }
}

template <auto F>
void GetThunk(XoExecContext& context, const XoPropertyInfo& row, const XoPropertyTarget& target,
              XoExecValue& r_value) {
    using A = Accessor<decltype(F)>;
    using G = GetterValue<typename A::Value>;
    using V = typename G::Value;
    namespace X = XoPropertyConvert;
    [[maybe_unused]] bool mixed = false;
    auto call = [&](auto&& value) {
        if constexpr (A::mixed)
            Call<F>(context, target, mixed, value);
        else
            Call<F>(context, target, value);
    };
    if constexpr (G::shape == Shape::kCustom) {
        alignas(16) unsigned char storage[kXoPropertyCustomStorageSize] = {};
        if (row.typeInfo.custom->size > sizeof storage) return X::Fail(context);
        call(static_cast<void*>(storage));
        if (X::Failed(context)) return;
        // A mixed getter leaves the storage unwritten: there is nothing to format or free.
        if (mixed) return X::DeliverMixed(context, r_value);
        X::DeliverCustom(context, row, storage, r_value);
    } else if constexpr (G::shape == Shape::kOptional) {
        V buffer{};
        V* pointer = &buffer;
        call(pointer);
        if (X::Failed(context)) return;
        if (mixed) return X::DeliverMixed(context, r_value);
        if (pointer == nullptr) return X::DeliverEmpty(context, r_value);
        X::Deliver(context, row, *pointer, r_value);
    } else {
        std::conditional_t<G::shape == Shape::kList, XoPropertyList<V>, V> value{};
        call(value);
        if (X::Failed(context) || mixed) {
            X::Discard(value);
            if (!X::Failed(context)) X::DeliverMixed(context, r_value);
            return;
        }
        X::Deliver(context, row, value, r_value);
    }
}

template <auto F>
void SetThunk(XoExecContext& context, const XoPropertyInfo& row, const XoPropertyTarget& target,
              XoExecValue& x_value) {
    using A = Accessor<decltype(F)>;
    using S = SetterValue<typename A::Value>;
    using V = typename S::Value;
    namespace X = XoPropertyConvert;
    if constexpr (S::shape == Shape::kCustom) {
        alignas(16) unsigned char storage[kXoPropertyCustomStorageSize] = {};
        if (row.typeInfo.custom->size > sizeof storage) {
            X::Discard(x_value);
            return X::Fail(context);
        }
        if (!X::AcceptCustom(context, row, x_value, storage)) return;
        Call<F>(context, target, static_cast<const void*>(storage));
        X::DiscardCustom(context, row, storage);
    } else if constexpr (S::shape == Shape::kOptional) {
        if (X::TakeUnset(x_value)) return Call<F>(context, target, static_cast<const V*>(nullptr));
        V native{};
        if (!X::Accept(context, row, x_value, native)) return;
        Call<F>(context, target, static_cast<const V*>(&native));
    } else {
        std::conditional_t<S::shape == Shape::kList, XoPropertyList<V>, V> native{};
        if (!X::Accept(context, row, x_value, native)) return;
        Call<F>(context, target, native);
        X::Discard(native);
    }
}

template <auto Getter, auto Setter, Info info>
constexpr XoPropertyInfo Make(uint32_t id, XoPropertyTypeInfo type_info) {
    constexpr bool has_getter = !std::is_same_v<decltype(Getter), std::nullptr_t>;
    constexpr bool has_setter = !std::is_same_v<decltype(Setter), std::nullptr_t>;
    static_assert(has_getter || has_setter, "a row needs an accessor");
    XoPropertyInfo row{id, false, 0, type_info, nullptr, nullptr, false, false, 0};
    if constexpr (has_getter) {
        row.type = GetterCode<Getter>(info);
        row.getter = &GetThunk<Getter>;
    }
    if constexpr (has_setter) {
        uint32_t code = SetterCode<Setter>(info);
        if (has_getter && SetCodeOf(row.type) == kNotSettable) Refuse("this type code cannot be set");
        if (has_getter && LinesFormOf(SetCodeOf(row.type)) != code)
            Refuse("the setter's type differs from the getter's");
        if (!has_getter) row.type = code;
        row.setter = &SetThunk<Setter>;
    }
    return row;
}

} // namespace XoPropertyRowDetail

// A row from its accessors (nullptr for a missing one), with the type information that
// enumeration, set and custom codes need.
template <auto Getter, auto Setter = nullptr> constexpr XoPropertyInfo XoPropertyRow(uint32_t id) {
    return XoPropertyRowDetail::Make<Getter, Setter, XoPropertyRowDetail::Info::kNone>(id, {});
}
template <auto Getter, auto Setter = nullptr>
constexpr XoPropertyInfo XoPropertyRow(uint32_t id, const XoPropertyEnumType& type) {
    return XoPropertyRowDetail::Make<Getter, Setter, XoPropertyRowDetail::Info::kEnum>(id, &type);
}
template <auto Getter, auto Setter = nullptr>
constexpr XoPropertyInfo XoPropertyRow(uint32_t id, const XoPropertySetType& type) {
    return XoPropertyRowDetail::Make<Getter, Setter, XoPropertyRowDetail::Info::kSet>(id, &type);
}
template <auto Getter, auto Setter = nullptr>
constexpr XoPropertyInfo XoPropertyRow(uint32_t id, const XoPropertyCustomType& type) {
    return XoPropertyRowDetail::Make<Getter, Setter, XoPropertyRowDetail::Info::kCustom>(id, &type);
}

constexpr XoPropertyInfo XoPropertyInfo::byCommas() const {
    XoPropertyInfo row = *this;
    switch (type) {
    case kXoPropertyTypeProperListLines:
        row.type = kXoPropertyTypeProperListCommas;
        break;
    case kXoPropertyTypeStringListLines:
        row.type = kXoPropertyTypeStringListCommas;
        break;
    case kXoPropertyTypeIntegerListLines:
        row.type = kXoPropertyTypeIntegerListCommas;
        break;
    case kXoPropertyTypeMixedIntegerListLines:
        row.type = kXoPropertyTypeMixedIntegerListCommas;
        break;
    case kXoPropertyTypeMixedStringListCommas:
        break;
    default:
        XoPropertyRowDetail::Refuse("no comma form of this type code");
    }
    return row;
}

constexpr XoPropertyInfo XoPropertyInfo::lenient() const {
    XoPropertyInfo row = *this;
    if (type != kXoPropertyTypePointListLines) XoPropertyRowDetail::Refuse("only point lists are lenient");
    row.type = kXoPropertyTypePointListLenient;
    return row;
}

constexpr XoPropertyInfo XoPropertyInfo::optional() const {
    XoPropertyInfo row = *this;
    if (type != kXoPropertyTypeString) XoPropertyRowDetail::Refuse("only strings have this optional form");
    row.type = kXoPropertyTypeOptionalString;
    return row;
}
