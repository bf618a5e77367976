// Foreign values, the builtin foreign types and aggregate types.
#include "foundation/io/foreign_value.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

// Wraps native data as engine values and converts between the two. A foreign value is a record
// holding a retained type and, behind it, the raw datum; every operation on the datum goes through
// callbacks in the type's descriptor. The builtin types come from one table, kBuiltins, whose rows
// drive templates for copying, comparing, hashing, importing and exporting, while aggregates are
// described by a string of layout letters and walk their fields through those same builtin types.
// The type constants here are shared state: XoForeignTypesInitialize fills them and must run
// before they are used, and XoForeignTypesFinalize clears them.
XoTypeInfoRef kXoBoolTypeInfo = nullptr;
XoTypeInfoRef kXoUInt8TypeInfo = nullptr;
XoTypeInfoRef kXoSInt8TypeInfo = nullptr;
XoTypeInfoRef kXoUInt16TypeInfo = nullptr;
XoTypeInfoRef kXoSInt16TypeInfo = nullptr;
XoTypeInfoRef kXoUInt32TypeInfo = nullptr;
XoTypeInfoRef kXoSInt32TypeInfo = nullptr;
XoTypeInfoRef kXoUInt64TypeInfo = nullptr;
XoTypeInfoRef kXoSInt64TypeInfo = nullptr;
XoTypeInfoRef kXoFloatTypeInfo = nullptr;
XoTypeInfoRef kXoDoubleTypeInfo = nullptr;
XoTypeInfoRef kXoPointerTypeInfo = nullptr;
XoTypeInfoRef kXoUIntSizeTypeInfo = nullptr;
XoTypeInfoRef kXoSIntSizeTypeInfo = nullptr;
XoTypeInfoRef kXoUIntPtrTypeInfo = nullptr;
XoTypeInfoRef kXoSIntPtrTypeInfo = nullptr;
XoTypeInfoRef kXoNaturalUIntTypeInfo = nullptr;
XoTypeInfoRef kXoNaturalSIntTypeInfo = nullptr;
XoTypeInfoRef kXoNaturalFloatTypeInfo = nullptr;
XoTypeInfoRef kXoCBoolTypeInfo = nullptr;
XoTypeInfoRef kXoCCharTypeInfo = nullptr;
XoTypeInfoRef kXoCUCharTypeInfo = nullptr;
XoTypeInfoRef kXoCSCharTypeInfo = nullptr;
XoTypeInfoRef kXoCUShortTypeInfo = nullptr;
XoTypeInfoRef kXoCSShortTypeInfo = nullptr;
XoTypeInfoRef kXoCUIntTypeInfo = nullptr;
XoTypeInfoRef kXoCSIntTypeInfo = nullptr;
XoTypeInfoRef kXoCULongTypeInfo = nullptr;
XoTypeInfoRef kXoCSLongTypeInfo = nullptr;
XoTypeInfoRef kXoCULongLongTypeInfo = nullptr;
XoTypeInfoRef kXoCSLongLongTypeInfo = nullptr;
XoTypeInfoRef kXoUIntTypeInfo = nullptr;
XoTypeInfoRef kXoSIntTypeInfo = nullptr;

// These three are filled from kErrorTypes after the builtin types. The first two report a single
// datum that cannot be converted, the third names the aggregate field that failed.
XoTypeInfoRef kXoForeignImportErrorTypeInfo = nullptr;
XoTypeInfoRef kXoForeignExportErrorTypeInfo = nullptr;
XoTypeInfoRef kXoForeignAggregateExportErrorTypeInfo = nullptr;

namespace {

// --- foreign values --------------------------------------------------------------------------

struct ForeignRecord : XoForeignValue {
    // A reference owned by the value. It is the only way to the descriptor, so it has to stay
    // valid until the datum has been finalised.
    XoTypeInfoRef type;
};

// The datum starts at the next 8-byte boundary after the record's words.
constexpr size_t kContentsOffset = (sizeof(ForeignRecord) + 7) / 8 * 8;

ForeignRecord* RecordOf(XoValueRef value) {
    return static_cast<ForeignRecord*>(static_cast<XoForeignValueRef>(value));
}
// The offset has to match the one CreateForeignValue allocates with. Rounding up to 8 puts the
// datum of a 20-byte record at (20 + 7) / 8 * 8 = 24, and that of a 24-byte record at 24 as well,
// so an 8-byte integer, double or pointer is aligned relative to the record's start.
void* ContentsOf(XoValueRef value) {
    return reinterpret_cast<char*>(value) + kContentsOffset;
}

const XoForeignTypeDescriptor* DescriptorOf(XoValueRef value) {
    return XoForeignTypeInfoGetDescriptor(RecordOf(value)->type);
}

// The datum goes first and the type last: the descriptor is read from the type, and releasing the
// type earlier could free the finalize callback before it is called.
void FinalizeForeign(XoValueRef value) {
    const XoForeignTypeDescriptor* descriptor = DescriptorOf(value);
    if (descriptor->finalize != nullptr) descriptor->finalize(ContentsOf(value));
    XoValueRelease(RecordOf(value)->type);
}

// Types are compared by identity, so a uint32 and a cuint holding the same number are not equal.
// The callback's return tells whether the comparison could be made and its last argument gives the
// answer; a missing or failing callback counts as unequal.
bool EqualForeign(XoValueRef a, XoValueRef b) {
    if (RecordOf(a)->type != RecordOf(b)->type) return false;
    const XoForeignTypeDescriptor* descriptor = DescriptorOf(a);
    bool equal = false;
    return descriptor->equal != nullptr &&
           descriptor->equal(descriptor, ContentsOf(a), ContentsOf(b), equal) && equal;
}

// A type that cannot hash its datum gives 0 for each of its values. That keeps the rule that equal
// values hash alike, at the price of collisions.
uint32_t HashForeign(XoValueRef value) {
    const XoForeignTypeDescriptor* descriptor = DescriptorOf(value);
    uint32_t hash = 0;
    if (descriptor->hash == nullptr || !descriptor->hash(descriptor, ContentsOf(value), hash)) return 0;
    return hash;
}

bool DescribeForeign(XoValueRef value, XoStringRef& r_description) {
    const XoForeignTypeDescriptor* descriptor = DescriptorOf(value);
    if (descriptor->describe != nullptr)
        return descriptor->describe(descriptor, ContentsOf(value), r_description);
    return XoStringFormat(r_description, "<foreign: %p>", static_cast<void*>(value));
}

XoTypeInfoRef TypeInfoOfForeign(XoValueRef value) {
    return RecordOf(value)->type;
}

const XoValueKindOperations kForeignOperations = {
    .finalize = FinalizeForeign,
    .copy = nullptr,
    .equal = EqualForeign,
    .hash = HashForeign,
    .describe = DescribeForeign,
    .type_info = TypeInfoOfForeign,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// Allocates a foreign value of the type and lets `fill` write its datum; a failing fill frees
// the half-built value.
template <typename Fill> bool CreateForeignValue(XoTypeInfoRef type, XoForeignValueRef& r_value, Fill fill) {
    const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(type);
    XoValueRef value = nullptr;
    if (!XoValueAllocate(kXoValueTypeCodeForeignValue, kContentsOffset + descriptor->size, value))
        return false;
    // The type is stored before the datum is filled and needs a reference of its own, which is
    // given back either by FinalizeForeign or by the failure branch below.
    RecordOf(value)->type = XoValueRetainAs(type);
    if (!fill(descriptor, ContentsOf(value))) {
        // Nothing was filled: the finaliser must not see the datum.
        XoValueRelease(RecordOf(value)->type);
        // Frees the storage directly instead of releasing the value, which would run
        // FinalizeForeign on a datum that was never written.
        XoMemoryDelete(value);
        return false;
    }
    // Set only on success, so a failed creation leaves the caller's variable as it was.
    r_value = static_cast<XoForeignValueRef>(value);
    return true;
}

// --- the builtin types -----------------------------------------------------------------------

enum class Kind : uint8_t { kBool, kUnsigned, kSigned, kFloat, kDouble, kPointer };

// One builtin type. The constant and the promotion target are held as addresses of the globals,
// not as their contents, because the table is a compile-time constant while the types come into
// being at start-up.
struct BuiltinRow {
    XoTypeInfoRef* constant;
    const char* name;
    uint8_t size;
    uint8_t layout;
    Kind kind;
    XoTypeInfoRef* promoted; // null: no promotion
    const char* format;      // the describe format; bools give their two texts by it
};

// Widths of the host: pointers, sizes, intptr, the natural types and C long are 8 bytes here.
constexpr uint8_t kPointerWidth = sizeof(void*);
// Taken from the compiler, so the C long rows and the 'F' and 'f' layout letters follow the host
// together.
constexpr uint8_t kLongWidth = sizeof(long);
// Unsigned integer codes are even and the signed code of the same width is one higher: 4 bytes
// give 6 unsigned and 7 signed, 8 bytes give 8 and 9. The results index kLayoutCodeSizes and the
// table in FieldTypeOf, so the three must change together.
constexpr uint8_t kUnsignedLayout(uint8_t size) {
    return size == 8 ? 8 : size == 4 ? 6 : size == 2 ? 4 : 2;
}
constexpr uint8_t kSignedLayout(uint8_t size) {
    return uint8_t(kUnsignedLayout(size) + 1);
}

// The size and intptr rows all use the pointer width; a host where these widths differ stops the
// build here instead of reading data at the wrong size.
static_assert(sizeof(size_t) == kPointerWidth && sizeof(uintptr_t) == kPointerWidth);

// In start-up order: the promotion targets first.
constexpr BuiltinRow kBuiltins[] = {
    {&kXoUInt32TypeInfo, "__builtin__.uint32", 4, 6, Kind::kUnsigned, nullptr,
     "<foreign 32-bit unsigned integer %u>"},
    {&kXoSInt32TypeInfo, "__builtin__.sint32", 4, 7, Kind::kSigned, nullptr,
     "<foreign 32-bit signed integer %d>"},
    {&kXoDoubleTypeInfo, "__builtin__.double", 8, 11, Kind::kDouble, nullptr, "<foreign double %lg>"},
    {&kXoBoolTypeInfo, "__builtin__.bool", 1, 1, Kind::kBool, &kXoUInt32TypeInfo, "<foreign bool %s>"},
    {&kXoFloatTypeInfo, "__builtin__.float", 4, 10, Kind::kFloat, &kXoDoubleTypeInfo, "<foreign float %lg>"},
    {&kXoUInt8TypeInfo, "__builtin__.uint8", 1, 2, Kind::kUnsigned, &kXoUInt32TypeInfo,
     "<foreign 8-bit unsigned integer %u>"},
    {&kXoSInt8TypeInfo, "__builtin__.sint8", 1, 3, Kind::kSigned, &kXoSInt32TypeInfo,
     "<foreign 8-bit signed integer %d>"},
    {&kXoUInt16TypeInfo, "__builtin__.uint16", 2, 4, Kind::kUnsigned, &kXoUInt32TypeInfo,
     "<foreign 16-bit unsigned integer %u>"},
    {&kXoSInt16TypeInfo, "__builtin__.sint16", 2, 5, Kind::kSigned, &kXoSInt32TypeInfo,
     "<foreign 16-bit signed integer %d>"},
    {&kXoUInt64TypeInfo, "__builtin__.uint64", 8, 8, Kind::kUnsigned, nullptr,
     "<foreign 64-bit unsigned integer %llu>"},
    {&kXoSInt64TypeInfo, "__builtin__.sint64", 8, 9, Kind::kSigned, nullptr,
     "<foreign 64-bit signed integer %lld>"},
    {&kXoUIntSizeTypeInfo, "__builtin__.uintsize", kPointerWidth, kUnsignedLayout(kPointerWidth),
     Kind::kUnsigned, nullptr, "<foreign unsigned size %zu>"},
    {&kXoSIntSizeTypeInfo, "__builtin__.sintsize", kPointerWidth, kSignedLayout(kPointerWidth), Kind::kSigned,
     nullptr, "<foreign signed size %zd>"},
    {&kXoUIntPtrTypeInfo, "__builtin__.uintptr", kPointerWidth, kUnsignedLayout(kPointerWidth),
     Kind::kUnsigned, nullptr, "<foreign unsigned intptr %zu>"},
    {&kXoSIntPtrTypeInfo, "__builtin__.sintptr", kPointerWidth, kSignedLayout(kPointerWidth), Kind::kSigned,
     nullptr, "<foreign signed intptr %zd>"},
    {&kXoPointerTypeInfo, "__builtin__.pointer", kPointerWidth, 12, Kind::kPointer, nullptr,
     "<foreign pointer %p>"},
    {&kXoNaturalUIntTypeInfo, "__builtin__.naturaluint", kPointerWidth, kUnsignedLayout(kPointerWidth),
     Kind::kUnsigned, nullptr, "<foreign natural unsigned integer %zu>"},
    {&kXoNaturalSIntTypeInfo, "__builtin__.naturalsint", kPointerWidth, kSignedLayout(kPointerWidth),
     Kind::kSigned, nullptr, "<foreign natural signed integer %zd>"},
    // The natural float of a 64-bit host is a double: nothing to promote.
    {&kXoNaturalFloatTypeInfo, "__builtin__.naturalfloat", 8, 11, Kind::kDouble, nullptr,
     "<foreign natural float %lg>"},
    {&kXoCBoolTypeInfo, "__builtin__.cbool", 1, 1, Kind::kBool, &kXoUInt32TypeInfo, "<foreign c bool %s>"},
    {&kXoCUCharTypeInfo, "__builtin__.cuchar", 1, 2, Kind::kUnsigned, &kXoUInt32TypeInfo,
     "<foreign c unsigned char %u>"},
    {&kXoCSCharTypeInfo, "__builtin__.cschar", 1, 3, Kind::kSigned, &kXoSInt32TypeInfo,
     "<foreign c signed char %d>"},
    {&kXoCCharTypeInfo, "__builtin__.cchar", 1, 3, Kind::kSigned, &kXoSInt32TypeInfo,
     "<foreign c char '%c'>"},
    {&kXoCUShortTypeInfo, "__builtin__.cushort", 2, 4, Kind::kUnsigned, &kXoUInt32TypeInfo,
     "<foreign c unsigned short %u>"},
    {&kXoCSShortTypeInfo, "__builtin__.csshort", 2, 5, Kind::kSigned, &kXoSInt32TypeInfo,
     "<foreign c signed short %d>"},
    {&kXoCUIntTypeInfo, "__builtin__.cuint", 4, 6, Kind::kUnsigned, nullptr, "<foreign c unsigned int %u>"},
    {&kXoCSIntTypeInfo, "__builtin__.csint", 4, 7, Kind::kSigned, nullptr, "<foreign c signed int %d>"},
    {&kXoCULongTypeInfo, "__builtin__.culong", kLongWidth, kUnsignedLayout(kLongWidth), Kind::kUnsigned,
     nullptr, "<foreign c unsigned long %lu>"},
    {&kXoCSLongTypeInfo, "__builtin__.cslong", kLongWidth, kSignedLayout(kLongWidth), Kind::kSigned, nullptr,
     "<foreign c signed long %ld>"},
    {&kXoCULongLongTypeInfo, "__builtin__.culonglong", 8, 8, Kind::kUnsigned, nullptr,
     "<foreign c unsigned long long %llu>"},
    {&kXoCSLongLongTypeInfo, "__builtin__.cslonglong", 8, 9, Kind::kSigned, nullptr,
     "<foreign c signed long long %lld>"},
    {&kXoUIntTypeInfo, "__builtin__.uint", 4, 6, Kind::kUnsigned, nullptr, "<foreign unsigned integer %u>"},
    {&kXoSIntTypeInfo, "__builtin__.sint", 4, 7, Kind::kSigned, nullptr, "<foreign signed integer %d>"},
};
constexpr size_t kBuiltinCount = std::size(kBuiltins);

// Integers within +/-2^53 are exact as numbers.
constexpr double kExactLimit = 9007199254740992.0;

// The row number is a template parameter because the callbacks have no other way to know their
// type: some, such as initialize, receive nothing but the address of the datum. Each row thus gets
// its own set of functions.
template <size_t I> constexpr const BuiltinRow& Row() {
    return kBuiltins[I];
}

// The datum as the widest integer of its signedness.
template <size_t I> int64_t LoadSigned(const void* contents) {
    // Reading through a pointer of the exact signed width extends the sign: the byte 0xFF becomes
    // -1 here, while LoadUnsigned makes 255 of it. A row's kind must therefore pick the matching
    // loader.
    switch (Row<I>().size) {
    case 1:
        return *static_cast<const int8_t*>(contents);
    case 2:
        return *static_cast<const int16_t*>(contents);
    case 4:
        return *static_cast<const int32_t*>(contents);
    default:
        return *static_cast<const int64_t*>(contents);
    }
}
template <size_t I> uint64_t LoadUnsigned(const void* contents) {
    switch (Row<I>().size) {
    case 1:
        return *static_cast<const uint8_t*>(contents);
    case 2:
        return *static_cast<const uint16_t*>(contents);
    case 4:
        return *static_cast<const uint32_t*>(contents);
    default:
        return *static_cast<const uint64_t*>(contents);
    }
}
// Keeps the low bits that fit the row's width. Negative numbers arrive in two's complement, so -3
// comes in as 0xFFFFFFFFFFFFFFFD and a signed byte receives 0xFD. The range must have been tested
// before, as the cut itself reports nothing.
template <size_t I> void StoreInteger(void* contents, uint64_t bits) {
    switch (Row<I>().size) {
    case 1:
        *static_cast<uint8_t*>(contents) = uint8_t(bits);
        break;
    case 2:
        *static_cast<uint16_t*>(contents) = uint16_t(bits);
        break;
    case 4:
        *static_cast<uint32_t*>(contents) = uint32_t(bits);
        break;
    default:
        *static_cast<uint64_t*>(contents) = bits;
        break;
    }
}

// The keys "type" and "reason" fill the placeholders of the same names in the messages of
// kErrorTypes. Callers pass the result on as their own failure.
bool ThrowConversionError(XoTypeInfoRef error_type, XoTypeInfoRef type, const char* reason) {
    return XoErrorCreateAndThrow(error_type, "type", type, "reason", XoSTR(reason), nullptr);
}

// Only the pointer type gets this callback. Its zero bytes make a null pointer, the state that
// IsPointerSet reports as not defined.
template <size_t I> bool Initialize(void* contents) {
    std::memset(contents, 0, Row<I>().size);
    return true;
}

// Builtin and aggregate data are plain bytes that own nothing, so there is nothing to release; the
// descriptors still carry a callback that can be called.
void FinalizeNothing(void*) {}

bool IsPointerSet(const void* contents) {
    return *static_cast<void* const*>(contents) != nullptr;
}

template <size_t I> bool CopyDatum(const XoForeignTypeDescriptor*, const void* source, void* target) {
    std::memcpy(target, source, Row<I>().size);
    return true;
}
// Moving a plain datum is the same as copying it: the source keeps its bytes and needs no
// clean-up, since FinalizeNothing would do nothing with it.
template <size_t I> bool MoveDatum(const XoForeignTypeDescriptor* descriptor, void* source, void* target) {
    return CopyDatum<I>(descriptor, source, target);
}

// Floats and doubles are compared as numbers, so 0.0 equals -0.0 and a not-a-number differs even
// from itself; the other kinds are compared byte by byte. The return is true because the
// comparison can always be made; the answer is in r_equal.
template <size_t I>
bool EqualDatum(const XoForeignTypeDescriptor*, const void* a, const void* b, bool& r_equal) {
    switch (Row<I>().kind) {
    case Kind::kFloat:
        r_equal = *static_cast<const float*>(a) == *static_cast<const float*>(b);
        break;
    case Kind::kDouble:
        r_equal = *static_cast<const double*>(a) == *static_cast<const double*>(b);
        break;
    default:
        r_equal = std::memcmp(a, b, Row<I>().size) == 0;
        break;
    }
    return true;
}

constexpr uint32_t kGoldenRatio = 0x9E3779B1u;

// Folds both halves into 32 bits; the arithmetic wraps by design. A value below 2^32 has a zero
// upper half and so hashes like the same number in a narrower type, while 2^32 + 2 gives (2 + 1)
// times the constant, the hash of 3.
uint32_t HashWide(uint64_t magnitude) {
    return uint32_t(magnitude) * kGoldenRatio + uint32_t(magnitude >> 32) * kGoldenRatio;
}

template <size_t I> bool HashDatum(const XoForeignTypeDescriptor*, const void* contents, uint32_t& r_hash) {
    constexpr const BuiltinRow& row = Row<I>();
    switch (row.kind) {
    case Kind::kBool:
        r_hash = XoHashBool(*static_cast<const uint8_t*>(contents) != 0);
        break;
    case Kind::kFloat:
        // The float is widened first, so 0.5 hashes the same as a float and as a double.
        r_hash = XoHashDouble(*static_cast<const float*>(contents));
        break;
    case Kind::kDouble:
        r_hash = XoHashDouble(*static_cast<const double*>(contents));
        break;
    case Kind::kPointer:
        r_hash = XoHashPointer(*static_cast<void* const*>(contents));
        break;
    case Kind::kUnsigned:
        r_hash = row.size == 8 ? HashWide(LoadUnsigned<I>(contents))
                               : uint32_t(LoadUnsigned<I>(contents)) * kGoldenRatio;
        break;
    case Kind::kSigned: {
        // The magnitude, taken in the type's own width.
        int64_t value = LoadSigned<I>(contents);
        // Subtracting from an unsigned zero also works for the lowest 64-bit value, whose positive
        // counterpart does not fit int64_t: -2^63 gives 2^63, where negating the signed value
        // would overflow. As only the magnitude is hashed, -5 and 5 share a hash.
        uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
        r_hash = row.size == 8 ? HashWide(magnitude) : uint32_t(magnitude) * kGoldenRatio;
        break;
    }
    }
    return true;
}

// Turns a datum into a boolean or a number that the caller owns. The flag that asks for the datum
// to be taken over is ignored, since a plain datum owns nothing to hand on. When a number cannot
// be made, r_value is left untouched.
template <size_t I>
bool ImportDatum(const XoForeignTypeDescriptor*, void* contents, bool, XoValueRef& r_value) {
    constexpr const BuiltinRow& row = Row<I>();
    XoNumberRef number = nullptr;
    switch (row.kind) {
    case Kind::kBool:
        // The two booleans are shared values, so the caller gets a retained reference that it can
        // release like a newly made number.
        r_value = XoValueRetain(*static_cast<const uint8_t*>(contents) != 0 ? kXoTrue : kXoFalse);
        return true;
    case Kind::kFloat:
        if (!XoNumberCreateWithReal(*static_cast<const float*>(contents), number)) return false;
        break;
    case Kind::kDouble:
        if (!XoNumberCreateWithReal(*static_cast<const double*>(contents), number)) return false;
        break;
    case Kind::kSigned: {
        int64_t value = LoadSigned<I>(contents);
        bool ok = false;
        // Values that fit 32 bits become integer numbers, wider ones reals: 2147483647 stays an
        // integer, while 3000000000 from a 64-bit datum becomes the real 3000000000.0.
        if (value >= INT32_MIN && value <= INT32_MAX)
            ok = XoNumberCreateWithInteger(int32_t(value), number);
        else if (double(value) >= -kExactLimit && double(value) <= kExactLimit)
            ok = XoNumberCreateWithReal(double(value), number);
        else
            ok = ThrowConversionError(kXoForeignImportErrorTypeInfo, *row.constant, "numeric overflow");
        if (!ok) return false;
        break;
    }
    case Kind::kUnsigned: {
        uint64_t value = LoadUnsigned<I>(contents);
        bool ok = false;
        // The limits are compared as integers, before any rounding to a double. 4294967295 is
        // still an integer number, 4294967296 becomes a real, 2^53 is the last value taken, and
        // 2^53 + 1 throws because a double cannot hold it.
        if (value <= UINT32_MAX)
            ok = XoNumberCreateWithUnsignedInteger(uint32_t(value), number);
        else if (value <= uint64_t(kExactLimit))
            ok = XoNumberCreateWithReal(double(value), number);
        else
            ok = ThrowConversionError(kXoForeignImportErrorTypeInfo, *row.constant, "numeric overflow");
        if (!ok) return false;
        break;
    }
    // BuiltinDescriptor gives the pointer type no import callback, so this case is not reached
    // through a descriptor.
    case Kind::kPointer:
        return false;
    }
    r_value = number;
    return true;
}

// The range of an integer type as doubles.
template <size_t I> constexpr double RangeLow() {
    // For a signed byte the low end is -2^(8 * 1 - 1) = -128; every unsigned type starts at 0.
    if (Row<I>().kind == Kind::kUnsigned) return 0;
    return -std::ldexp(1.0, 8 * Row<I>().size - 1);
}
// A signed type gives up one bit to the sign: a signed byte ends at 2^7 - 1 = 127, an unsigned one
// at 2^8 - 1 = 255. For 8-byte types the subtraction is lost in rounding, which does no harm
// because ExportDatum also demands a number below 2^53.
template <size_t I> constexpr double RangeHigh() {
    double span = std::ldexp(1.0, 8 * Row<I>().size - (Row<I>().kind == Kind::kSigned ? 1 : 0));
    return span - 1;
}

// Writes a boolean or number into native storage. A bool datum is 1 only for the kXoTrue value
// itself. On failure nothing is written and the value is not released even when release is set, so
// the caller still holds its reference.
template <size_t I>
bool ExportDatum(const XoForeignTypeDescriptor*, XoValueRef value, bool release, void* contents) {
    constexpr const BuiltinRow& row = Row<I>();
    if (row.kind == Kind::kBool) {
        *static_cast<uint8_t*>(contents) = value == kXoTrue ? 1 : 0;
    } else {
        if (XoValueGetTypeCode(value) != kXoValueTypeCodeNumber)
            return ThrowConversionError(kXoForeignExportErrorTypeInfo, *row.constant, "type mismatch");
        double number = XoNumberFetchAsReal(static_cast<XoNumberRef>(value));
        if (row.kind == Kind::kFloat) {
            *static_cast<float*>(contents) = float(number);
        } else if (row.kind == Kind::kDouble) {
            *static_cast<double*>(contents) = number;
        } else {
            // Tested before truncation, and strictly inside +/-2^53 where every integer is
            // exact: 127.5 does not fit a signed byte, nor does 2^53 + 1 (which reads as
            // 2^53) an unsigned 64-bit integer. Not-a-number fails every test.
            if (!(number > -kExactLimit && number < kExactLimit && number >= RangeLow<I>() &&
                  number <= RangeHigh<I>()))
                return ThrowConversionError(kXoForeignExportErrorTypeInfo, *row.constant, "numeric overflow");
            // Fractions are cut towards zero once the range test has passed: 200.7 is stored as
            // 200 in an unsigned byte and -3.9 as -3 in a signed one, while 255.5 and -0.5 have
            // already been refused for an unsigned byte.
            double truncated = std::trunc(number);
            // A negative double may not be converted straight to an unsigned type (the result is
            // undefined in C++), so it passes through int64_t, which keeps the two's complement
            // bits that StoreInteger cuts to width.
            StoreInteger<I>(contents, truncated < 0 ? uint64_t(int64_t(truncated)) : uint64_t(truncated));
        }
    }
    if (release) XoValueRelease(value);
    return true;
}

// Each datum is converted to the exact argument type that its row's format expects, since a
// variadic call does no checking. A new row must therefore pair its format with its kind and size:
// "%s" for bools, a 32-bit conversion for integers up to 4 bytes and a 64-bit one for 8 bytes.
template <size_t I>
bool DescribeDatum(const XoForeignTypeDescriptor*, const void* contents, XoStringRef& r_description) {
    constexpr const BuiltinRow& row = Row<I>();
    switch (row.kind) {
    case Kind::kBool:
        return XoStringFormat(r_description, row.format,
                              *static_cast<const uint8_t*>(contents) != 0 ? "true" : "false");
    case Kind::kFloat:
        return XoStringFormat(r_description, row.format, double(*static_cast<const float*>(contents)));
    case Kind::kDouble:
        return XoStringFormat(r_description, row.format, *static_cast<const double*>(contents));
    case Kind::kPointer:
        return XoStringFormat(r_description, row.format, *static_cast<void* const*>(contents));
    case Kind::kSigned:
        if (row.size == 8)
            return XoStringFormat(r_description, row.format, static_cast<long long>(LoadSigned<I>(contents)));
        // An int serves "%d" as well as the "%c" of the C char row, as variadic arguments narrower
        // than int are passed as int anyway.
        return XoStringFormat(r_description, row.format, int(LoadSigned<I>(contents)));
    case Kind::kUnsigned:
        if (row.size == 8)
            return XoStringFormat(r_description, row.format,
                                  static_cast<unsigned long long>(LoadUnsigned<I>(contents)));
        return XoStringFormat(r_description, row.format, unsigned(LoadUnsigned<I>(contents)));
    }
    return false;
}

// Widens an 8- or 16-bit integer to 32 bits, or a float to a double, in place.
template <size_t I> void PromoteDatum(void* contents) {
    // The result is written over the source, so the storage must have room for the promoted type:
    // 4 bytes for a 1-byte integer, 8 for a float. The narrow value is read in full before the
    // wider one is stored. A signed byte of -1 becomes the 32-bit -1, an unsigned 200 stays 200,
    // and a bool takes the unsigned branch.
    constexpr const BuiltinRow& row = Row<I>();
    if (row.kind == Kind::kFloat)
        *static_cast<double*>(contents) = *static_cast<const float*>(contents);
    else if (row.kind == Kind::kSigned)
        *static_cast<int32_t*>(contents) = int32_t(LoadSigned<I>(contents));
    else
        *static_cast<uint32_t*>(contents) = uint32_t(LoadUnsigned<I>(contents));
}

// A function and not a constant, because the bridge types and the promotion target are globals
// that hold nothing until start-up. It must be called after the row's promotion target has been
// created, or the descriptor would record a null type. The one-byte layout points into the static
// table.
template <size_t I> XoForeignTypeDescriptor BuiltinDescriptor() {
    constexpr const BuiltinRow& row = Row<I>();
    constexpr bool is_pointer = row.kind == Kind::kPointer;
    XoTypeInfoRef bridge = row.kind == Kind::kBool ? kXoBooleanTypeInfo
                           : is_pointer            ? kXoNullTypeInfo
                                                   : kXoNumberTypeInfo;
    return XoForeignTypeDescriptor{
        .size = row.size,
        .base = kXoNullTypeInfo,
        .bridge = bridge,
        .layout = &row.layout,
        .layout_size = 1,
        .initialize = is_pointer ? Initialize<I> : nullptr,
        .finalize = FinalizeNothing,
        .defined = is_pointer ? IsPointerSet : nullptr,
        .move = MoveDatum<I>,
        .copy = CopyDatum<I>,
        .equal = EqualDatum<I>,
        .hash = HashDatum<I>,
        .import_value = is_pointer ? nullptr : ImportDatum<I>,
        .export_value = is_pointer ? nullptr : ExportDatum<I>,
        .describe = DescribeDatum<I>,
        .promoted_type = row.promoted != nullptr ? *row.promoted : kXoNullTypeInfo,
        .promote = row.promoted != nullptr ? PromoteDatum<I> : nullptr,
    };
}

// Instantiates one builder per row, in table order, so that kDescriptorBuilders[i] always belongs
// to kBuiltins[i]. This is how the run-time loop in XoForeignTypesInitialize reaches templates
// that need a constant index.
template <size_t... I> constexpr auto MakeDescriptorBuilders(std::index_sequence<I...>) {
    return std::array<XoForeignTypeDescriptor (*)(), sizeof...(I)>{BuiltinDescriptor<I>...};
}
constexpr auto kDescriptorBuilders = MakeDescriptorBuilders(std::make_index_sequence<kBuiltinCount>());

// The name is held only for the length of the call to create and is released on return. The result
// is false when either the name or the thing named cannot be made.
bool CreateNamed(const char* text, auto create) {
    XoAutoRef<XoName> name;
    return XoNameCreateWithNativeChars(text, uint32_t(std::strlen(text)), name.out()) && create(name.get());
}

// One error type to create at start-up. The names inside "%{...}" in the message must be the keys
// passed when the error is thrown: "type" and "reason" for conversions, "field" and "reason" for
// aggregates.
struct ErrorRow {
    XoTypeInfoRef* constant;
    const char* name;
    const char* message;
};

const ErrorRow kErrorTypes[] = {
    {&kXoForeignImportErrorTypeInfo, "tarvish.lang.ForeignTypeImportError",
     "error importing foreign '%{type}' value: %{reason}"},
    {&kXoForeignExportErrorTypeInfo, "tarvish.lang.ForeignTypeExportError",
     "error exporting foreign '%{type}' value: %{reason}"},
    {&kXoForeignAggregateExportErrorTypeInfo, "tarvish.lang.ForeignAggregateExportError",
     "error exporting aggregate field %{field}: %{reason}"},
};

// --- aggregates ------------------------------------------------------------------------------

// The builtin type that stands for each layout code of an aggregate field.
XoTypeInfoRef FieldTypeOf(uint8_t code) {
    // Indexed by layout code, in the same order as kLayoutCodeSizes; code 0 is not used. The
    // entries are addresses of the constants, so the table can be built once and still see the
    // types as they are at each call. Code 7 gives the signed 32-bit type, and a code past the end
    // gives null.
    static XoTypeInfoRef* const kFieldTypes[] = {
        nullptr,
        &kXoBoolTypeInfo,
        &kXoUInt8TypeInfo,
        &kXoSInt8TypeInfo,
        &kXoUInt16TypeInfo,
        &kXoSInt16TypeInfo,
        &kXoUInt32TypeInfo,
        &kXoSInt32TypeInfo,
        &kXoUInt64TypeInfo,
        &kXoSInt64TypeInfo,
        &kXoFloatTypeInfo,
        &kXoDoubleTypeInfo,
        &kXoPointerTypeInfo,
    };
    return code < std::size(kFieldTypes) && kFieldTypes[code] != nullptr ? *kFieldTypes[code] : nullptr;
}

// Size (and alignment) of each layout code's datum on this host.
constexpr uint8_t kLayoutCodeSizes[] = {0, 1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, sizeof(void*)};

// Ties a letter of an aggregate's layout string to the code that indexes both field tables.
// Several letters may share a code.
struct LetterRow {
    char letter;
    uint8_t code;
};

// C long, size, natural and intptr letters take the host's 8-byte width.
constexpr uint8_t kWideSigned = kSignedLayout(kPointerWidth), kWideUnsigned = kUnsignedLayout(kPointerWidth);
// Letters are case-sensitive, and for the integers case carries the sign: 'e' is an unsigned
// 32-bit field with code 6, 'E' a signed one with code 7. A letter not listed makes
// XoAggregateTypeInfo fail.
constexpr LetterRow kLetters[] = {
    {'a', 1},
    {'C', 3},
    {'H', 3},
    {'b', 3},
    {'c', 2},
    {'h', 2},
    {'D', 5},
    {'I', 5},
    {'d', 4},
    {'i', 4},
    {'E', 7},
    {'J', 7},
    {'L', 7},
    {'e', 6},
    {'j', 6},
    {'l', 6},
    {'F', kSignedLayout(kLongWidth)},
    {'f', kUnsignedLayout(kLongWidth)},
    {'M', kWideSigned},
    {'O', kWideSigned},
    {'P', kWideSigned},
    {'m', kWideUnsigned},
    {'o', kWideUnsigned},
    {'p', kWideUnsigned},
    {'G', 9},
    {'K', 9},
    {'g', 8},
    {'k', 8},
    {'N', 11},
    {'n', 10},
    {'q', 10},
    {'r', 12},
};

// Rounds up to a multiple of the alignment, which must not be 0: an offset of 5 with alignment 4
// gives (5 + 3) / 4 * 4 = 8, and 8 stays 8.
size_t AlignUp(size_t offset, size_t alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

// Calls visit(index, field type, field address) for each field of the aggregate in order.
template <typename Visit>
bool ForEachField(const XoForeignTypeDescriptor* descriptor, void* contents, Visit visit) {
    // The walk must place fields exactly as XoAggregateTypeInfo did when it summed up the size.
    // For the codes 2, 12, 6 (a byte, a pointer, a 32-bit integer) and 8-byte pointers, the byte
    // is at 0, the pointer moves from 1 up to 8, and the integer follows at 16, ending at 20. The
    // first visit that returns false ends the walk.
    size_t offset = 0;
    for (size_t i = 0; i < descriptor->layout_size; ++i) {
        uint8_t code = descriptor->layout[i];
        offset = AlignUp(offset, kLayoutCodeSizes[code]);
        if (!visit(i, FieldTypeOf(code), static_cast<char*>(contents) + offset)) return false;
        offset += kLayoutCodeSizes[code];
    }
    return true;
}

// Pointer fields are copied as addresses, so both aggregates then point at the same memory;
// neither owns it, which is why no finaliser is needed.
bool CopyBytes(const XoForeignTypeDescriptor* descriptor, const void* source, void* target) {
    std::memcpy(target, source, descriptor->size);
    return true;
}
bool MoveBytes(const XoForeignTypeDescriptor* descriptor, void* source, void* target) {
    return CopyBytes(descriptor, source, target);
}
bool EqualBytes(const XoForeignTypeDescriptor* descriptor, const void* a, const void* b, bool& r_equal) {
    r_equal = std::memcmp(a, b, descriptor->size) == 0;
    return true;
}
// Covers the same bytes that EqualBytes compares, so aggregates that are equal also hash alike.
bool HashAggregate(const XoForeignTypeDescriptor* descriptor, const void* contents, uint32_t& r_hash) {
    r_hash = XoHashBytes(contents, descriptor->size);
    return true;
}
bool DescribeAggregate(const XoForeignTypeDescriptor*, const void*, XoStringRef& r_description) {
    return XoStringCreateWithCString("<foreign aggregate>", r_description);
}

// Builds a list with one element per field, in layout order, and hands it over as an immutable
// list. If a field fails, the automatic reference drops the partly built list and r_value is not
// set.
bool ImportAggregate(const XoForeignTypeDescriptor* descriptor, void* contents, bool, XoValueRef& r_value) {
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return false;
    bool ok = ForEachField(descriptor, contents, [&](size_t, XoTypeInfoRef field_type, void* field) {
        const XoForeignTypeDescriptor* field_descriptor = XoForeignTypeInfoGetDescriptor(field_type);
        XoAutoRef<XoValueHeader> element;
        // A null-type bridge marks a type with no import callback, so this has to be tested before
        // import_value is called below.
        if (field_descriptor->bridge == kXoNullTypeInfo) {
            // Fields without an engine form (pointers) stay foreign values, or null when unset.
            if (field_descriptor->defined != nullptr && !field_descriptor->defined(field)) {
                element.reset(XoValueRetain(kXoNull));
            } else {
                // The pointer goes into a foreign value of its own, copied out of the aggregate,
                // so the element stays usable after the aggregate is gone.
                XoForeignValueRef value = nullptr;
                if (!XoForeignValueCreate(field_type, field, value)) return false;
                element.reset(value);
            }
        } else if (!field_descriptor->import_value(field_descriptor, field, false, element.out())) {
            return false;
        }
        return XoProperListPushElementOntoBack(list.get(), element.get());
    });
    if (!ok) return false;
    XoProperListRef immutable = nullptr;
    // take() gives up the automatic reference before the call that consumes the list; with get()
    // the list would be released twice.
    if (!XoProperListCopyAndRelease(list.take(), immutable)) return false;
    r_value = immutable;
    return true;
}

// Stores one element into an aggregate field; false with or without a pending error.
bool ExportField(XoTypeInfoRef field_type, XoValueRef element, void* field) {
    const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(field_type);
    XoTypeInfoRef element_type = XoValueGetTypeInfo(element);
    // An element already of the field's type needs no conversion. Field types are all builtins,
    // whose copy is a plain byte copy, so the descriptor's callback can be passed over.
    if (element_type == field_type) {
        std::memcpy(field, XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(element)),
                    descriptor->size);
        return true;
    }
    if (element_type == descriptor->bridge) {
        // Here the element is null and the field a pointer: zeroing it stores a null pointer. This
        // mirrors ImportAggregate, which gives null for an unset pointer.
        if (descriptor->bridge == kXoNullTypeInfo) {
            std::memset(field, 0, descriptor->size);
            return true;
        }
        return descriptor->export_value(descriptor, element, false, field);
    }
    if (XoValueGetTypeCode(element) == kXoValueTypeCodeForeignValue) {
        const XoForeignTypeDescriptor* element_descriptor = XoForeignTypeInfoGetDescriptor(element_type);
        // A foreign value of another type is converted by way of the engine value both types
        // share. An unsigned byte of 200 becomes the number 200 and fits a signed 32-bit field,
        // but a signed byte field refuses it with an overflow error. Types with different bridges
        // do not mix, a bool and an integer for example, and pointers cannot be converted this
        // way.
        if (element_descriptor->bridge != descriptor->bridge || descriptor->bridge == kXoNullTypeInfo ||
            element_descriptor->import_value == nullptr)
            return false;
        XoAutoRef<XoValueHeader> bridged;
        return element_descriptor->import_value(
                   element_descriptor, XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(element)),
                   false, bridged.out()) &&
               descriptor->export_value(descriptor, bridged.get(), false, field);
    }
    return false;
}

// Takes a proper list with exactly one element per field; another kind of value or another length
// fails without an error being thrown. Fields are written as they are converted, so when the third
// fails the first two have already been stored. The list is released only after complete success.
bool ExportAggregate(const XoForeignTypeDescriptor* descriptor, XoValueRef value, bool release,
                     void* contents) {
    if (XoValueGetTypeCode(value) != kXoValueTypeCodeProperList) return false;
    XoProperListRef list = static_cast<XoProperListRef>(value);
    if (XoProperListGetLength(list) != descriptor->layout_size) return false;
    bool ok = ForEachField(descriptor, contents, [&](size_t index, XoTypeInfoRef field_type, void* field) {
        // Remembered so that an error thrown by this field can be told from one that was already
        // pending. Only a new error is caught, and its message becomes the reason; a field that
        // fails silently is reported as a type mismatch, and an older error is left alone.
        XoErrorRef pending_before = XoErrorPeek();
        if (ExportField(field_type, XoProperListFetchElementAtIndex(list, uint32_t(index)), field))
            return true;
        XoAutoRef<XoString> reason;
        XoErrorRef error = nullptr;
        if (XoErrorPeek() != pending_before && XoErrorCatch(error)) {
            reason.reset(XoValueRetainAs(XoErrorGetMessage(error)));
            XoValueRelease(error);
        } else {
            reason.reset(XoValueRetainAs(XoSTR("type mismatch")));
        }
        XoAutoRef<XoNumber> number;
        // Fields are counted from 1 in the message: index 1, the second field, is reported as
        // field 2.
        if (XoNumberCreateWithInteger(int32_t(index + 1), number.out()))
            XoErrorCreateAndThrow(kXoForeignAggregateExportErrorTypeInfo, "field", number.get(), "reason",
                                  reason.get(), nullptr);
        return false;
    });
    if (ok && release) XoValueRelease(value);
    return ok;
}

} // namespace

// --- foreign values --------------------------------------------------------------------------

void XoForeignValueRegisterKind() {
    // Has to happen before any foreign value is made. Creation does not do it on demand, so
    // XoForeignTypesInitialize calls this first.
    XoValueRegisterKind(kXoValueTypeCodeForeignValue, &kForeignOperations);
}

// Copies the datum through the type's copy callback, or byte by byte when it has none. The source
// is only read and remains the caller's to finalise.
bool XoForeignValueCreate(XoTypeInfoRef type, const void* contents, XoForeignValueRef& r_value) {
    return CreateForeignValue(type, r_value,
                              [contents](const XoForeignTypeDescriptor* descriptor, void* target) {
                                  if (descriptor->copy == nullptr) {
                                      std::memcpy(target, contents, descriptor->size);
                                      return true;
                                  }
                                  return descriptor->copy(descriptor, contents, target);
                              });
}

// Uses the type's move instead of its copy, so that whatever the datum owns can pass to the new
// value without being duplicated. For the builtin and aggregate types the two come to the same
// bytes.
bool XoForeignValueCreateAndRelease(XoTypeInfoRef type, void* contents, XoForeignValueRef& r_value) {
    return CreateForeignValue(type, r_value,
                              [contents](const XoForeignTypeDescriptor* descriptor, void* target) {
                                  if (descriptor->move == nullptr) {
                                      std::memcpy(target, contents, descriptor->size);
                                      return true;
                                  }
                                  return descriptor->move(descriptor, contents, target);
                              });
}

bool XoForeignValueExport(XoTypeInfoRef type, XoValueRef value, XoForeignValueRef& r_value) {
    // Tested before anything is allocated. Pointer types have no export callback, so asking for
    // one returns false with no error thrown.
    if (XoForeignTypeInfoGetDescriptor(type)->export_value == nullptr) return false;
    return CreateForeignValue(type, r_value,
                              [value](const XoForeignTypeDescriptor* descriptor, void* target) {
                                  // Release is false: the exported value stays the caller's,
                                  // whether or not the conversion succeeds.
                                  return descriptor->export_value(descriptor, value, false, target);
                              });
}

// The address lies inside the value's own storage, so it must not be freed, nor used after the
// value is released.
void* XoForeignValueGetContentsPtr(XoForeignValueRef value) {
    return ContentsOf(value);
}

// Reads a packed native array: item i starts at i times the type's size, so the fourth unsigned
// 16-bit item is at byte 6. Types that can be imported give engine values, the others foreign
// values. An error on any item drops the list, and a count of 0 gives an empty one.
bool XoProperListCreateWithForeignValues(XoTypeInfoRef type, const void* items, uint32_t count,
                                         XoProperListRef& r_list) {
    const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(type);
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return false;
    for (uint32_t i = 0; i < count; i++) {
        // The import reads the item without taking it over, so the native array stays the
        // caller's.
        void* item = const_cast<char*>(static_cast<const char*>(items) + size_t(i) * descriptor->size);
        XoAutoRef<XoValueHeader> element;
        if (descriptor->import_value != nullptr) {
            if (!descriptor->import_value(descriptor, item, false, element.out())) return false;
        } else {
            XoForeignValueRef value = nullptr;
            if (!XoForeignValueCreate(type, item, value)) return false;
            element.reset(value);
        }
        if (!XoProperListPushElementOntoBack(list.get(), element.get())) return false;
    }
    return XoProperListCopyAndRelease(list.take(), r_list);
}

// The reverse of XoProperListCreateWithForeignValues, all or nothing. Each element must be of the
// very type asked for or of its bridge type; unlike ExportField, this does not convert between two
// foreign types. On success the caller receives the array and its count and has to free it; on
// failure neither output is set.
bool XoProperListConvertToForeignValues(XoProperListRef list, XoTypeInfoRef type, void*& r_items,
                                        uint32_t& r_count) {
    const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(type);
    uint32_t count = XoProperListGetLength(list);
    void* items = nullptr;
    if (!XoMemoryNewArray(count, descriptor->size, items)) return false;
    char* bytes = static_cast<char*>(items);
    uint32_t done = 0;
    for (; done < count; done++) {
        XoValueRef element = XoProperListFetchElementAtIndex(list, done);
        void* item = bytes + size_t(done) * descriptor->size;
        XoTypeInfoRef element_type = XoValueGetTypeInfo(element);
        bool ok = false;
        if (element_type == type) {
            // The type's copy is used here, and not just the bytes, because the array and the list
            // element both live on and each must own its datum.
            const void* datum = XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(element));
            if (descriptor->copy != nullptr) {
                ok = descriptor->copy(descriptor, datum, item);
            } else {
                std::memcpy(item, datum, descriptor->size);
                ok = true;
            }
        } else if (element_type == descriptor->bridge && descriptor->bridge != kXoNullTypeInfo &&
                   descriptor->export_value != nullptr) {
            ok = descriptor->export_value(descriptor, element, false, item);
        }
        // Leaves done at the index of the failed element, which is therefore excluded from the
        // clean-up: a failure at index 2 finalises items 0 and 1 only, as item 2 was never
        // completed.
        if (!ok) break;
    }
    if (done < count) {
        // What was filled before the failure may own resources of its own.
        if (descriptor->finalize != nullptr)
            for (uint32_t i = 0; i < done; i++)
                descriptor->finalize(bytes + size_t(i) * descriptor->size);
        XoMemoryDeleteArray(items);
        return false;
    }
    r_items = items;
    r_count = count;
    return true;
}

// Builds an unnamed aggregate type from a layout string with one letter per field. An unknown
// letter returns false without throwing an error. Each call makes a type of its own, and since
// types are compared by identity, values of two aggregates with the same layout match only if they
// share the type.
bool XoAggregateTypeInfo(XoStringRef layout, XoTypeInfoRef& r_type) {
    uint32_t count = XoStringGetLength(layout);
    uint8_t* codes = nullptr;
    // At least one byte is asked for, so that an empty layout, which makes an aggregate of size 0,
    // does not depend on what an allocation of nothing returns.
    if (!XoMemoryAllocateTyped(count > 0 ? count : 1, codes)) return false;
    size_t size = 0;
    for (uint32_t i = 0; i < count; ++i) {
        XoUnichar letter = XoStringGetCharAtIndex(layout, i);
        const LetterRow* row =
            std::find_if(std::begin(kLetters), std::end(kLetters),
                         [letter](const LetterRow& candidate) { return candidate.letter == letter; });
        if (row == std::end(kLetters)) {
            XoMemoryDeallocate(codes);
            return false;
        }
        codes[i] = row->code;
        // Same placing as in ForEachField. For "ce" the byte brings the size to 1, then the 32-bit
        // field is moved up to 4 and brings it to 8.
        size = AlignUp(size, kLayoutCodeSizes[row->code]) + kLayoutCodeSizes[row->code];
    }
    XoForeignTypeDescriptor descriptor = {
        .size = size,
        .base = kXoNullTypeInfo,
        .bridge = kXoProperListTypeInfo,
        .layout = codes,
        .layout_size = count,
        .initialize = nullptr,
        .finalize = FinalizeNothing,
        .defined = nullptr,
        .move = MoveBytes,
        .copy = CopyBytes,
        .equal = EqualBytes,
        .hash = HashAggregate,
        .import_value = ImportAggregate,
        .export_value = ExportAggregate,
        .describe = DescribeAggregate,
        .promoted_type = kXoNullTypeInfo,
        .promote = nullptr,
    };
    // The codes are lent to the type only for this call: the buffer is freed right after, whether
    // or not the type could be made.
    bool ok = XoForeignTypeInfoCreate(&descriptor, r_type);
    XoMemoryDeallocate(codes);
    return ok;
}

// --- accessors -------------------------------------------------------------------------------

XoTypeInfoRef XoForeignBoolTypeInfo() {
    // This and the following accessors lend the type without retaining it. They read the constants
    // at the time of the call, so they give null before XoForeignTypesInitialize has run and after
    // XoForeignTypesFinalize.
    return kXoBoolTypeInfo;
}
XoTypeInfoRef XoForeignUInt8TypeInfo() {
    return kXoUInt8TypeInfo;
}
XoTypeInfoRef XoForeignSInt8TypeInfo() {
    return kXoSInt8TypeInfo;
}
XoTypeInfoRef XoForeignUInt16TypeInfo() {
    return kXoUInt16TypeInfo;
}
XoTypeInfoRef XoForeignSInt16TypeInfo() {
    return kXoSInt16TypeInfo;
}
XoTypeInfoRef XoForeignUInt32TypeInfo() {
    return kXoUInt32TypeInfo;
}
XoTypeInfoRef XoForeignSInt32TypeInfo() {
    return kXoSInt32TypeInfo;
}
XoTypeInfoRef XoForeignUInt64TypeInfo() {
    return kXoUInt64TypeInfo;
}
XoTypeInfoRef XoForeignSInt64TypeInfo() {
    return kXoSInt64TypeInfo;
}
XoTypeInfoRef XoForeignFloatTypeInfo() {
    return kXoFloatTypeInfo;
}
XoTypeInfoRef XoForeignDoubleTypeInfo() {
    return kXoDoubleTypeInfo;
}
XoTypeInfoRef XoForeignPointerTypeInfo() {
    return kXoPointerTypeInfo;
}
XoTypeInfoRef XoForeignUIntSizeTypeInfo() {
    return kXoUIntSizeTypeInfo;
}
XoTypeInfoRef XoForeignSIntSizeTypeInfo() {
    return kXoSIntSizeTypeInfo;
}
XoTypeInfoRef XoForeignUIntPtrTypeInfo() {
    return kXoUIntPtrTypeInfo;
}
XoTypeInfoRef XoForeignSIntPtrTypeInfo() {
    return kXoSIntPtrTypeInfo;
}
XoTypeInfoRef XoForeignNaturalUIntTypeInfo() {
    return kXoNaturalUIntTypeInfo;
}
XoTypeInfoRef XoForeignNaturalSIntTypeInfo() {
    return kXoNaturalSIntTypeInfo;
}
XoTypeInfoRef XoForeignNaturalFloatTypeInfo() {
    return kXoNaturalFloatTypeInfo;
}
XoTypeInfoRef XoForeignCBoolTypeInfo() {
    return kXoCBoolTypeInfo;
}
XoTypeInfoRef XoForeignCCharTypeInfo() {
    return kXoCSCharTypeInfo;
}
XoTypeInfoRef XoForeignCUCharTypeInfo() {
    return kXoCUCharTypeInfo;
}
XoTypeInfoRef XoForeignCSCharTypeInfo() {
    return kXoCSCharTypeInfo;
}
XoTypeInfoRef XoForeignCUShortTypeInfo() {
    return kXoCUShortTypeInfo;
}
XoTypeInfoRef XoForeignCSShortTypeInfo() {
    return kXoCSShortTypeInfo;
}
XoTypeInfoRef XoForeignCUIntTypeInfo() {
    return kXoCUIntTypeInfo;
}
XoTypeInfoRef XoForeignCSIntTypeInfo() {
    return kXoCSIntTypeInfo;
}
XoTypeInfoRef XoForeignCULongTypeInfo() {
    return kXoCULongTypeInfo;
}
XoTypeInfoRef XoForeignCSLongTypeInfo() {
    return kXoCSLongTypeInfo;
}
XoTypeInfoRef XoForeignCULongLongTypeInfo() {
    return kXoCULongLongTypeInfo;
}
XoTypeInfoRef XoForeignCSLongLongTypeInfo() {
    return kXoCSLongLongTypeInfo;
}
XoTypeInfoRef XoForeignUIntTypeInfo() {
    return kXoUIntTypeInfo;
}
XoTypeInfoRef XoForeignSIntTypeInfo() {
    return kXoSIntTypeInfo;
}

// --- the foreign-types unit ------------------------------------------------------------------

bool XoForeignTypesInitialize() {
    XoForeignValueRegisterKind();
    for (size_t i = 0; i < kBuiltinCount; ++i) {
        // Built inside the loop because a descriptor reads its promotion target at this moment.
        // The unsigned and signed 32-bit types and the double are the first three rows, so when
        // the bool row comes fourth its target already exists. Moving a row above its target would
        // break this.
        XoForeignTypeDescriptor descriptor = kDescriptorBuilders[i]();
        if (!CreateNamed(kBuiltins[i].name, [&](XoNameRef name) {
                // Writes the new type straight into the global constant that the row points to,
                // from where the accessors and later descriptors read it.
                return XoNamedForeignTypeInfoCreate(name, &descriptor, *kBuiltins[i].constant);
            }))
            return false;
    }
    // One domain name serves all three error types and is released when the function returns. The
    // length is that of the text, without the terminator.
    XoAutoRef<XoName> domain;
    if (!XoNameCreateWithNativeChars("runtime", 7, domain.out())) return false;
    for (const ErrorRow& row : kErrorTypes) {
        XoAutoRef<XoString> message;
        if (!XoStringCreateWithCString(row.message, message.out()) ||
            !CreateNamed(row.name, [&](XoNameRef name) {
                return XoNamedErrorTypeInfoCreate(name, domain.get(), message.get(), *row.constant);
            }))
            return false;
    }
    return true;
}

void XoForeignTypesFinalize() {
    for (const ErrorRow& row : kErrorTypes) {
        // Clearing the constant after the release keeps later reads from reaching a freed type and
        // lets XoForeignTypesInitialize fill it anew.
        XoValueRelease(*row.constant);
        *row.constant = nullptr;
    }
    // Later types refer to the promotion targets made first: release in reverse.
    for (size_t i = kBuiltinCount; i-- > 0;) {
        XoValueRelease(*kBuiltins[i].constant);
        *kBuiltins[i].constant = nullptr;
    }
}
