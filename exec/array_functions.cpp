// The array functions: the keys of an array, the extents of keys made of "," separated integers,
// the matrix functions over row "," column keys (transpose, matrix multiply, dot product), and
// the encoding of an array as bytes and back.
#include "exec/library_arrays.h"

#include "exec/interface_value_types.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

// First bytes of encoded arrays: the empty array, the nested object-stream form of the stack
// files (arrays in custom properties before 7.0) and their stored-value form (from 7.0 on). On
// reading, 6 and above all mean the stored-value form; any other byte the object-stream form.
constexpr uint8_t kEncodedEmpty = 2;
constexpr uint8_t kEncodedObjectStream = 5;
constexpr uint8_t kEncodedValue = 6;
// Versions from this one on use the stored-value form.
constexpr uint32_t kValueFormVersion = 7000;

// A foundation call failed (memory): the function fails with the status error.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

enum class Reading { kNumbers, kNotNumbers, kFailed };

// A conversion that failed because memory ran out, rather than because the text is no number.
bool OutOfMemory() {
    return XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo;
}

// The integer a key part reads as.
Reading ReadPart(XoExecContext& context, XoStringRef key, uint32_t start, uint32_t end, int32_t& r_part) {
    XoAutoRef<XoString> part;
    if (!XoStringCopySubstring(key, XoRangeMake(start, end - start), part.out())) return Reading::kFailed;
    double real = 0;
    if (!context.convertToReal(part.get(), real))
        return OutOfMemory() ? Reading::kFailed : Reading::kNotNumbers;
    if (!std::isfinite(real)) return Reading::kNotNumbers;
    real = std::trunc(real);
    if (real < INT_MIN || real > INT_MAX) return Reading::kNotNumbers;
    r_part = static_cast<int32_t>(real);
    return Reading::kNumbers;
}

// The parts of a key split at ",", each read as an integer.
Reading ReadKeyParts(XoExecContext& context, XoNameRef key, std::vector<int32_t>& r_parts) {
    r_parts.clear();
    XoStringRef text = XoNameGetString(key);
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    for (uint32_t i = 0; i <= length; i++) {
        if (i < length && XoStringGetCharAtIndex(text, i) != ',') continue;
        int32_t part = 0;
        Reading reading = ReadPart(context, text, start, i, part);
        if (reading != Reading::kNumbers) return reading;
        r_parts.push_back(part);
        start = i + 1;
    }
    return Reading::kNumbers;
}

struct Extent {
    int32_t minimum;
    int32_t maximum;
};

// The extents of every key position: kNotNumbers (and no extents) when a key is not a list of
// numbers, the keys have different numbers of parts, or the array is empty; kFailed when memory
// ran out (the status is then error).
Reading ComputeExtents(XoExecContext& context, XoArrayRef array, std::vector<Extent>& r_extents) {
    r_extents.clear();
    std::vector<int32_t> parts;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    bool first = true;
    while (XoArrayIterate(array, position, key, value)) {
        Reading reading = ReadKeyParts(context, key, parts);
        if (reading == Reading::kNumbers && !first && parts.size() != r_extents.size())
            reading = Reading::kNotNumbers;
        if (reading != Reading::kNumbers) {
            r_extents.clear();
            if (reading == Reading::kFailed) Fail(context);
            return reading;
        }
        for (size_t i = 0; i < parts.size(); i++) {
            if (first) {
                r_extents.push_back({parts[i], parts[i]});
                continue;
            }
            if (parts[i] < r_extents[i].minimum) r_extents[i].minimum = parts[i];
            if (parts[i] > r_extents[i].maximum) r_extents[i].maximum = parts[i];
        }
        first = false;
    }
    return first ? Reading::kNotNumbers : Reading::kNumbers;
}

bool MatrixKey(int64_t row, int64_t column, XoNameRef& r_key) {
    XoAutoRef<XoString> text;
    return XoStringFormat(text.out(), "%lld,%lld", static_cast<long long>(row),
                          static_cast<long long>(column)) &&
           XoNameCreate(text.get(), r_key);
}

struct Matrix {
    int64_t rows = 0;
    int64_t first_row = 0;
    int64_t columns = 0;
    int64_t first_column = 0;
    std::vector<double> cells; // row after row
};

// The array as a full two-dimensional matrix; false (with no error) when it is not one. With
// `numbers` every element must read as a number and the cells are filled. Memory failures also
// answer false and leave the status error.
bool ReadMatrix(XoExecContext& context, XoArrayRef array, bool numbers, Matrix& r_matrix) {
    std::vector<Extent> extents;
    if (ComputeExtents(context, array, extents) != Reading::kNumbers || extents.size() != 2) return false;
    Matrix matrix;
    matrix.first_row = extents[0].minimum;
    matrix.rows = int64_t(extents[0].maximum) - extents[0].minimum + 1;
    matrix.first_column = extents[1].minimum;
    matrix.columns = int64_t(extents[1].maximum) - extents[1].minimum + 1;
    // Every key lies in the rectangle, so an equal count (with every key found) means it is full.
    // The division keeps a rectangle of far-apart keys from overflowing the product.
    int64_t count = XoArrayGetCount(array);
    if (matrix.rows > count / matrix.columns || matrix.rows * matrix.columns != count) return false;
    if (numbers) matrix.cells.reserve(size_t(matrix.rows * matrix.columns));
    for (int64_t r = 0; r < matrix.rows; r++)
        for (int64_t c = 0; c < matrix.columns; c++) {
            XoAutoRef<XoName> key;
            if (!MatrixKey(matrix.first_row + r, matrix.first_column + c, key.out())) {
                Fail(context);
                return false;
            }
            XoValueRef element = nullptr;
            double real = 0;
            if (!XoArrayFetchValue(array, true, key.get(), element)) return false;
            if (!numbers) continue;
            if (!context.convertToReal(element, real)) {
                if (OutOfMemory()) Fail(context);
                return false;
            }
            matrix.cells.push_back(real);
        }
    r_matrix = std::move(matrix);
    return true;
}

bool StoreNumber(XoArrayRef array, int64_t row, int64_t column, double number) {
    XoAutoRef<XoName> key;
    XoAutoRef<XoNumber> value;
    return MatrixKey(row, column, key.out()) && XoNumberCreateWithReal(number, value.out()) &&
           XoArrayStoreValue(array, true, key.get(), value.get());
}

// A memory failure leaves the out-of-memory error pending; any other failure to write or read
// a form is the data's (or the array's) own.
bool MemoryFailed() {
    bool failed = OutOfMemory();
    XoErrorReset();
    return failed;
}

// The array in the form of the version: its first byte, then the stored value or the nested
// object stream. False when the array has no such form (a value that cannot be written, or
// nesting deeper than the stack files take) or memory ran out.
bool Encode(XoArrayRef array, uint32_t version, XoDataRef& r_data) {
    XoObjectScratchStream scratch;
    XoObjectOutputStream* stream = scratch.get();
    if (stream == nullptr) return false;
    bool value_form = version >= kValueFormVersion;
    uint32_t status = XoIOWriteUInt8(value_form ? kEncodedValue : kEncodedObjectStream, *stream);
    if (status == kXoIOStatusOk)
        status =
            value_form ? XoIOWriteValueRef(array, *stream) : XoArraySaveToObjectStream(array, false, *stream);
    if (status != kXoIOStatusOk || scratch.finish() != kXoIOStatusOk) return false;
    uint32_t length = scratch.length();
    uint8_t* bytes = scratch.takeBytes();
    if (XoDataCreateWithBytesAndRelease(bytes, length, r_data)) return true;
    XoMemoryDeallocate(bytes);
    return false;
}

// The array of the bytes after the first, in the form the first names; false when they are not
// exactly one array of that form.
bool Decode(uint8_t first, const uint8_t* bytes, uint32_t count, XoArrayRef& r_array) {
    XoIOHandle* handle = XoIOHandleCreateForData(bytes, count);
    if (handle == nullptr) return false;
    bool value_form = first >= kEncodedValue;
    XoAutoRef<XoValueHeader> value;
    uint32_t status = kXoIOStatusOk;
    {
        XoObjectInputStream stream(handle, count, value_form);
        if (value_form) {
            status = XoIOReadValueRef(value.out(), stream);
        } else {
            XoAutoRef<XoArray> array;
            status = XoArrayCreateMutable(array.out()) ? XoArrayLoadFromObjectStream(array.get(), stream)
                                                       : kXoIOStatusError;
            // The reader stores only immutable values: making the array immutable cannot fail.
            XoArrayRef copy = nullptr;
            if (status == kXoIOStatusOk && XoArrayCopyWithImmutableValuesAndRelease(array.take(), copy))
                value.reset(copy);
        }
        if (status == kXoIOStatusOk && stream.getBytesLeft() != 0) status = kXoIOStatusError;
    }
    XoIOHandleClose(handle);
    if (status != kXoIOStatusOk || value.get() == nullptr ||
        XoValueGetTypeCode(value.get()) != kXoValueTypeCodeArray)
        return false;
    r_array = static_cast<XoArrayRef>(value.take());
    return true;
}

} // namespace

void XoArraysEvalKeys(XoExecContext& context, XoArrayRef array, XoStringRef& r_string) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Fail(context);
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    bool first = true;
    while (XoArrayIterate(array, position, key, value)) {
        if (!first && !XoStringAppendChar(text.get(), '\n')) return Fail(context);
        if (!XoStringAppend(text.get(), XoNameGetString(key))) return Fail(context);
        first = false;
    }
    if (!XoStringCopyAndRelease(text.get(), r_string)) return Fail(context);
    text.take();
}

void XoArraysEvalExtents(XoExecContext& context, XoArrayRef array, XoStringRef& r_string) {
    std::vector<Extent> extents;
    Reading reading = ComputeExtents(context, array, extents);
    if (reading == Reading::kFailed) return;
    if (reading == Reading::kNotNumbers) {
        r_string = XoValueRetainAs(kXoEmptyString);
        return;
    }
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Fail(context);
    for (size_t i = 0; i < extents.size(); i++) {
        XoAutoRef<XoString> line;
        if ((i > 0 && !XoStringAppendChar(text.get(), '\n')) ||
            !XoStringFormat(line.out(), "%d,%d", extents[i].minimum, extents[i].maximum) ||
            !XoStringAppend(text.get(), line.get()))
            return Fail(context);
    }
    if (!XoStringCopyAndRelease(text.get(), r_string)) return Fail(context);
    text.take();
}

void XoArraysEvalTranspose(XoExecContext& context, XoArrayRef array, XoArrayRef& r_array) {
    Matrix matrix;
    if (!ReadMatrix(context, array, false, matrix)) {
        if (!context.hasError()) context.raiseError(kXoExecErrorTranspose, nullptr);
        return;
    }
    XoAutoRef<XoArray> result;
    if (!XoArrayCreateMutable(result.out())) return Fail(context);
    for (int64_t r = 0; r < matrix.rows; r++)
        for (int64_t c = 0; c < matrix.columns; c++) {
            XoAutoRef<XoName> from;
            XoAutoRef<XoName> to;
            XoValueRef element = nullptr;
            if (!MatrixKey(matrix.first_row + r, matrix.first_column + c, from.out()) ||
                !MatrixKey(matrix.first_column + c, matrix.first_row + r, to.out()) ||
                !XoArrayFetchValue(array, true, from.get(), element) ||
                !XoArrayStoreValue(result.get(), true, to.get(), element))
                return Fail(context);
        }
    r_array = result.take();
}

void XoArraysEvalMatrixMultiply(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                XoArrayRef& r_array) {
    Matrix a;
    Matrix b;
    if (!ReadMatrix(context, left, true, a) || !ReadMatrix(context, right, true, b) || a.columns != b.rows ||
        a.first_row != b.first_row || a.first_column != b.first_column) {
        if (!context.hasError()) context.raiseError(kXoExecErrorMatrixMultiply, nullptr);
        return;
    }
    XoAutoRef<XoArray> result;
    if (!XoArrayCreateMutable(result.out())) return Fail(context);
    for (int64_t i = 0; i < a.rows; i++)
        for (int64_t j = 0; j < b.columns; j++) {
            double sum = 0;
            for (int64_t k = 0; k < a.columns; k++)
                sum += a.cells[size_t(i * a.columns + k)] * b.cells[size_t(k * b.columns + j)];
            if (!StoreNumber(result.get(), a.first_row + i, a.first_column + j, sum)) return Fail(context);
        }
    r_array = result.take();
}

void XoArraysEvalVectorDotProduct(XoExecContext& context, XoArrayRef left, XoArrayRef right,
                                  double& r_number) {
    bool case_sensitive = context.getCaseSensitive();
    double sum = 0;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(left, position, key, element)) {
        XoValueRef other = nullptr;
        double a = 0;
        double b = 0;
        if (!XoArrayFetchValue(right, case_sensitive, key, other) || !context.convertToReal(element, a) ||
            !context.convertToReal(other, b)) {
            context.raiseError(kXoExecErrorDotProductKey, nullptr);
            return;
        }
        sum += a * b;
    }
    r_number = sum;
}

void XoArraysEvalArrayEncode(XoExecContext& context, XoArrayRef array, XoStringRef version,
                             XoDataRef& r_data) {
    uint32_t number = kValueFormVersion;
    if (version != nullptr) {
        // The text is read as the stackFileVersion is set, failing as that does.
        XoInterfaceStackFileVersion parsed{0};
        if (!kXoInterfaceStackFileVersionType.parse(context, version, &parsed)) return;
        number = parsed.version;
    }
    if (Encode(array, number, r_data)) return;
    if (MemoryFailed()) return Fail(context);
    context.raiseError(kXoExecErrorArrayEncode, nullptr);
}

void XoArraysEvalArrayDecode(XoExecContext& context, XoDataRef data, XoArrayRef& r_array) {
    uint32_t size = data != nullptr ? XoDataGetLength(data) : 0;
    const uint8_t* bytes = size > 0 ? XoDataGetBytePtr(data) : nullptr;
    if (size > 0 && bytes[0] == kEncodedEmpty) {
        XoArrayRef empty = nullptr;
        if (!XoArrayCreateMutable(empty)) return Fail(context);
        r_array = empty;
        return;
    }
    if (size > 0 && Decode(bytes[0], bytes + 1, size - 1, r_array)) return;
    if (MemoryFailed()) return Fail(context);
    context.raiseError(kXoExecErrorArrayDecode, nullptr);
}
