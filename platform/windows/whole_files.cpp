// Whole-file load and save behind the file URLs, over the IO handles.
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"

namespace {

// These texts reach the script through XoResultSetCString: a failed load or save leaves one of
// them as the result, and a successful one clears the result, so an empty result means success.
constexpr const char* kCantOpen = "can't open file";
constexpr const char* kCantRead = "error reading file";
constexpr const char* kCantWrite = "error writing file";

// A null answer has already set the result text, so the callers just return false. The engine
// error raised by the failed open is reset, because the failure is reported through the result and
// must not stay pending as well.
XoIOHandle* Open(XoStringRef path, uint32_t mode) {
    if (!XoSecureModeCanAccessDisk()) {
        XoResultSetCString(kCantOpen);
        return nullptr;
    }
    XoIOHandle* handle = XoSystemOpenFile(path, mode, false, false, 0);
    if (handle == nullptr) {
        XoErrorReset();
        XoResultSetCString(kCantOpen);
    }
    return handle;
}

// The whole content of an open handle.
bool ReadAll(XoIOHandle* handle, XoDataRef& r_data) {
    int64_t size = handle->getFileSize();
    // The upper bound of 2147483647 bytes keeps the casts to uint32_t below exact; a negative size
    // is refused before it could turn into a huge allocation.
    if (size < 0 || size > INT32_MAX) return false;
    uint8_t* bytes = nullptr;
    // One byte more than the size, so that an empty file still asks for a block of one byte rather
    // than of none.
    if (!XoMemoryNewTyped(size_t(size) + 1, bytes)) return false;
    if (size > 0 && XoIOHandleReadExact(bytes, uint32_t(size), handle) != kXoIOStatusOk) {
        XoMemoryDelete(bytes);
        return false;
    }
    return XoDataCreateWithBytesAndRelease(bytes, uint32_t(size), r_data);
}

// Writes beside the target and renames over it (the foundation's whole-file write).
bool Save(XoStringRef path, XoDataRef data) {
    if (!XoSecureModeCanAccessDisk()) {
        XoResultSetCString(kCantOpen);
        return false;
    }
    XoAutoRef<XoString> resolved;
    if (XoSystemResolvePath(path, resolved.out()) && XoSFileSetContents(resolved.get(), data)) {
        XoResultClear();
        return true;
    }
    // The kind of error has to be read before XoErrorReset drops it: a stream error means the file
    // was reached but not written, and other failures are reported as an open that did not work.
    bool stream = XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoSStreamIOErrorTypeInfo;
    XoErrorReset();
    XoResultSetCString(stream ? kCantWrite : kCantOpen);
    return false;
}

} // namespace

bool XoSystemLoadBinaryFile(XoStringRef path, XoDataRef& r_data) {
    XoIOHandle* handle = Open(path, kXoFileOpenRead);
    if (handle == nullptr) return false;
    bool read = ReadAll(handle, r_data);
    // Closed before the outcome is looked at, so that the success and the failure path both leave
    // no open handle.
    handle->close();
    if (!read) {
        XoErrorReset();
        XoResultSetCString(kCantRead);
        return false;
    }
    XoResultClear();
    return true;
}

bool XoSystemLoadTextFile(XoStringRef path, XoStringRef& r_text) {
    XoIOHandle* handle = Open(path, kXoFileOpenRead);
    if (handle == nullptr) return false;
    XoAutoRef<XoData> data;
    bool read = ReadAll(handle, data.out());
    handle->close();
    // A failed read leaves no data to decode, so the decoder must stay on the right of the test.
    // Text that cannot be decoded is reported like a failed read.
    if (!read || !XoSystemDecodeTextFile(data.get(), r_text)) {
        XoErrorReset();
        XoResultSetCString(kCantRead);
        return false;
    }
    XoResultClear();
    return true;
}

bool XoSystemSaveBinaryFile(XoStringRef path, XoDataRef data) {
    return Save(path, data);
}

bool XoSystemSaveTextFile(XoStringRef path, XoStringRef text) {
    XoAutoRef<XoData> bytes;
    // The text is encoded in full before Save touches the disk, so a text that cannot be encoded
    // leaves the file at the path as it was.
    if (!XoSystemEncodeTextFile(text, bytes.out())) {
        XoErrorReset();
        XoResultSetCString(kCantWrite);
        return false;
    }
    return Save(path, bytes.get());
}

bool XoSystemDecodeTextFile(XoDataRef data, XoStringRef& r_text) {
    static constexpr struct {
        uint32_t file;
        XoStringEncoding string;
    } kEncodings[] = {
        {kXoFileEncodingUTF8, kXoStringEncodingUTF8},
        {kXoFileEncodingUTF16LE, kXoStringEncodingUTF16LE},
        {kXoFileEncodingUTF16BE, kXoStringEncodingUTF16BE},
        {kXoFileEncodingUTF32LE, kXoStringEncodingUTF32LE},
        {kXoFileEncodingUTF32BE, kXoStringEncodingUTF32BE},
    };
    const uint8_t* bytes = XoDataGetBytePtr(data);
    uint32_t count = XoDataGetLength(data);
    uint32_t mark = 0;
    uint32_t encoding = XoIODetectByteOrderMark(bytes, count, mark);
    // Used when the detected encoding matches no row of the table, as for a file without a
    // byte-order mark.
    XoStringEncoding as = kXoStringEncodingNative;
    for (const auto& row : kEncodings)
        if (row.file == encoding) as = row.string;
    XoAutoRef<XoString> text;
    // The mark is skipped so that it does not become the first character: for the bytes EF BB BF
    // 41, count is 4 and mark 3, and the one byte left decodes to "A".
    if (!XoStringCreateWithBytes(bytes + mark, count - mark, as, false, text.out())) return false;
    // Paragraph and line separators are converted here too; XoSystemEncodeTextFile passes no such
    // options, so the two functions are not exact opposites.
    return XoStringNormalizeLineEndings(
        text.get(), kXoLineEndingLF, kXoLineEndingOptionParagraphSeparator | kXoLineEndingOptionLineSeparator,
        r_text, nullptr);
}

// Text files the engine writes end their lines with a line feed.
bool XoSystemEncodeTextFile(XoStringRef text, XoDataRef& r_bytes) {
    XoAutoRef<XoString> lines;
    return XoStringNormalizeLineEndings(text, kXoLineEndingLF, 0, lines.out(), nullptr) &&
           XoStringEncode(lines.get(), kXoStringEncodingNative, false, r_bytes);
}
