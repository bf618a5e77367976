// Whole-file load and save behind the file URLs, over the IO handles.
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

constexpr const char* kCantOpen = "can't open file";
constexpr const char* kCantRead = "error reading file";
constexpr const char* kCantWrite = "error writing file";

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
    if (size < 0 || size > INT32_MAX) return false;
    uint8_t* bytes = nullptr;
    if (!XoMemoryNewTyped(size_t(size) + 1, bytes)) return false;
    if (size > 0 && XoIOHandleReadExact(bytes, uint32_t(size), handle) != kXoIOStatusOk) {
        XoMemoryDelete(bytes);
        return false;
    }
    return XoDataCreateWithBytesAndRelease(bytes, uint32_t(size), r_data);
}

// A file's bytes as a string in the encoding its mark names (the mark dropped).
bool DecodeText(XoDataRef data, uint32_t encoding, uint32_t mark, XoStringRef& r_text) {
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
    XoStringEncoding as = kXoStringEncodingNative;
    for (const auto& row : kEncodings)
        if (row.file == encoding) as = row.string;
    const uint8_t* bytes = XoDataGetBytePtr(data);
    uint32_t count = XoDataGetLength(data);
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithBytes(bytes + mark, count - mark, as, false, text.out())) return false;
    return XoStringNormalizeLineEndings(
        text.get(), kXoLineEndingLF, kXoLineEndingOptionParagraphSeparator | kXoLineEndingOptionLineSeparator,
        r_text, nullptr);
}

bool Save(XoStringRef path, const uint8_t* bytes, uint32_t count) {
    XoIOHandle* handle = Open(path, kXoFileOpenWrite);
    if (handle == nullptr) return false;
    bool written = XoIOHandleWrite(bytes, count, 1, handle) == kXoIOStatusOk;
    handle->close();
    if (written) {
        XoResultClear();
        return true;
    }
    XoResultSetCString(kCantWrite);
    return false;
}

} // namespace

bool XoSystemLoadBinaryFile(XoStringRef path, XoDataRef& r_data) {
    XoIOHandle* handle = Open(path, kXoFileOpenRead);
    if (handle == nullptr) return false;
    bool read = ReadAll(handle, r_data);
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
    uint32_t mark = 0;
    uint32_t encoding = kXoFileEncodingNative;
    bool read = ReadAll(handle, data.out());
    if (read) encoding = XoIOHandleDetectEncoding(handle, mark);
    handle->close();
    if (!read || !DecodeText(data.get(), encoding, mark, r_text)) {
        XoErrorReset();
        XoResultSetCString(kCantRead);
        return false;
    }
    XoResultClear();
    return true;
}

bool XoSystemSaveBinaryFile(XoStringRef path, XoDataRef data) {
    return Save(path, XoDataGetBytePtr(data), XoDataGetLength(data));
}

// Text files the engine writes end their lines with a line feed.
bool XoSystemSaveTextFile(XoStringRef path, XoStringRef text) {
    XoAutoRef<XoString> lines;
    XoAutoRef<XoData> bytes;
    if (!XoStringNormalizeLineEndings(text, kXoLineEndingLF, 0, lines.out(), nullptr) ||
        !XoStringEncode(lines.get(), kXoStringEncodingNative, false, bytes.out())) {
        XoErrorReset();
        XoResultSetCString(kCantWrite);
        return false;
    }
    return Save(path, XoDataGetBytePtr(bytes.get()), XoDataGetLength(bytes.get()));
}
