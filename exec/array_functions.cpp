// The array functions: the keys of an array, the extents of keys made of "," separated integers,
// the matrix functions over row "," column keys (transpose, matrix multiply, dot product), and
// the encoding of an array as bytes and back.
#include "exec/library_arrays.h"

#include "foundation/io/pickle.h"
#include "foundation/io/stream.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace {

// First bytes of encoded arrays.
constexpr uint8_t kEncodedEmpty = 2;
constexpr uint8_t kEncodedValue = 6;
// Versions from this one on use the value form.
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

// The version text of "arrayEncode" as a number: "7.0.2" reads as 7020, each later part a digit
// smaller. Text that does not start with a digit reads as 0.
uint32_t ReadVersion(XoExecContext& context, XoStringRef version, bool& r_valid) {
    r_valid = false;
    XoAutoRef<XoString> text;
    if (!context.convertToString(version, text.out())) return 0;
    uint32_t length = XoStringGetLength(text.get());
    uint32_t parts[3] = {0, 0, 0};
    uint32_t part = 0;
    bool digits = false;
    for (uint32_t i = 0; i < length; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(text.get(), i);
        if (unit >= '0' && unit <= '9') {
            digits = true;
            if (parts[part] < 100000) parts[part] = parts[part] * 10 + (unit - '0');
        } else if (unit == '.' && digits && part < 2) {
            part++;
        } else {
            break;
        }
    }
    r_valid = digits;
    return parts[0] * 1000 + parts[1] * 100 + parts[2] * 10;
}

struct EncodedValue {
    XoValueRef value;
};
constexpr XoPickleField kEncodedValueFields[] = {
    {.kind = kXoPickleFieldKindValue,
     .name = "value",
     .offset = offsetof(EncodedValue, value),
     .count_offset = 0,
     .none = nullptr},
    {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr},
};
constexpr XoPickleInfo kEncodedValueInfo = {sizeof(EncodedValue), kEncodedValueFields};

bool EncodeValueForm(XoArrayRef array, XoDataRef& r_data) {
    XoAutoRef<XoCustomValue> stream;
    if (!XoMemoryOutputStreamCreate(stream.out())) return false;
    EncodedValue record = {array};
    if (!XoStreamWriteUInt8(stream.get(), kEncodedValue) ||
        !XoPickleWrite(stream.get(), &kEncodedValueInfo, &record))
        return false;
    void* buffer = nullptr;
    uint32_t size = 0;
    if (!XoMemoryOutputStreamFinish(stream.get(), buffer, size)) return false;
    if (XoDataCreateWithBytesAndRelease(static_cast<uint8_t*>(buffer), size, r_data)) return true;
    XoMemoryDeallocate(buffer);
    return false;
}

// The array of the value form after its first byte; false when the bytes are not exactly one
// encoded array.
bool DecodeValueForm(const uint8_t* bytes, uint32_t size, XoArrayRef& r_array) {
    XoAutoRef<XoCustomValue> stream;
    if (!XoMemoryInputStreamCreate(bytes, size, stream.out())) return false;
    EncodedValue record = {nullptr};
    if (!XoPickleRead(stream.get(), &kEncodedValueInfo, &record)) return false;
    bool finished = false;
    bool whole = XoStreamIsFinished(stream.get(), finished) && finished;
    if (!whole || record.value == nullptr || XoValueGetTypeCode(record.value) != kXoValueTypeCodeArray) {
        XoPickleRelease(&kEncodedValueInfo, &record);
        return false;
    }
    r_array = static_cast<XoArrayRef>(record.value);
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
    if (version != nullptr) {
        bool valid = false;
        uint32_t number = ReadVersion(context, version, valid);
        // The older nested form is not written by this build: such a version fails cleanly
        // rather than writing bytes an older reader would misread.
        if (valid && number < kValueFormVersion) {
            context.raiseError(kXoExecErrorArrayEncode, version);
            return;
        }
    }
    if (!EncodeValueForm(array, r_data)) Fail(context);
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
    // The nested object-stream form (first bytes below the value form) is not read by this build.
    if (size == 0 || bytes[0] < kEncodedValue || !DecodeValueForm(bytes + 1, size - 1, r_array)) {
        XoErrorReset();
        context.raiseError(kXoExecErrorArrayDecode, nullptr);
    }
}
