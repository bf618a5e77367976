// Open files and devices: the open-file table, "open file", "open driver", "close", "read",
// "write" and "seek" on them, "the openFiles", and standard input, output and error read and
// written like files. A record is found by the exact name the script opened it with, from the
// newest back; closing removes it and keeps the order of the rest.
#include "exec/file_reading_internal.h"
#include "exec/library_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBinary = 9;

// The table; whatever is still open when the process ends is closed (names are the value
// layer's, which is gone by then).
struct FileTable {
    std::vector<XoProcessEntry> entries;
    ~FileTable() {
        for (XoProcessEntry& entry : entries) {
            if (entry.write_handle == entry.read_handle) entry.write_handle = nullptr;
            XoIOHandleClose(entry.read_handle);
            XoIOHandleClose(entry.write_handle);
        }
    }
};

std::vector<XoProcessEntry>& Files() {
    static FileTable table;
    return table.entries;
}

int32_t FindFile(XoStringRef name) {
    std::vector<XoProcessEntry>& files = Files();
    for (size_t i = files.size(); i-- > 0;)
        if (XoStringIsEqualTo(XoNameGetString(files[i].name), name, kXoStringOptionsExact)) return int32_t(i);
    return -1;
}

void CloseAt(size_t index) {
    std::vector<XoProcessEntry>& files = Files();
    XoProcessEntry& entry = files[index];
    if (entry.write_handle == entry.read_handle) entry.write_handle = nullptr;
    XoIOHandleClose(entry.read_handle);
    XoIOHandleClose(entry.write_handle);
    XoValueRelease(entry.name);
    files.erase(files.begin() + long(index));
}

// Bytes a read took ahead and did not use wait in the record for the next read; before the
// file's position counts (a seek, a write, a read at a position) they go back to the file. A
// device cannot go back: its bytes stay for the next read.
void Settle(XoProcessEntry& entry) {
    if (entry.held.empty() || entry.read_handle == nullptr) return;
    if (XoIOHandleSeekCurrent(entry.read_handle, -int64_t(entry.held.size() - entry.held_start)) ==
        kXoIOStatusOk) {
        entry.held.clear();
        entry.held_start = 0;
    }
}

// The record found again by name after each wait of a read.
struct FileLookup {
    XoStringRef name;
};
XoProcessEntry* FindFileAgain(void* context) {
    int32_t index = FindFile(static_cast<FileLookup*>(context)->name);
    return index < 0 ? nullptr : &Files()[size_t(index)];
}

// Standard input as a record of its own (native text), made on first use.
XoProcessEntry* StandardInput(void*) {
    static XoProcessEntry entry;
    static bool made = false;
    if (!made) {
        made = true;
        entry.mode = kXoOpenModeRead;
        entry.encoding = 1;
        entry.read_handle = XoSystemGet()->openStandardFile(kXoStandardInput);
    }
    return entry.read_handle != nullptr ? &entry : nullptr;
}

// The system's open mode of a script mode; false for a mode files cannot be opened in.
bool SystemMode(uint32_t mode, uint32_t& r_mode) {
    switch (mode) {
    case kXoOpenModeAppend:
        r_mode = kXoFileOpenAppend;
        return true;
    case kXoOpenModeRead:
        r_mode = kXoFileOpenRead;
        return true;
    case kXoOpenModeWrite:
        r_mode = kXoFileOpenWrite;
        return true;
    case kXoOpenModeUpdate:
        r_mode = kXoFileOpenUpdate;
        return true;
    default:
        return false;
    }
}

void OpenFileOrDriver(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding,
                      bool driver) {
    if (!context.ensureDiskAllowed()) return;
    int32_t open = FindFile(name);
    if (open >= 0) CloseAt(size_t(open));
    uint32_t system_mode = 0;
    if (!SystemMode(mode, system_mode)) {
        context.setResultCString("can't open that file");
        return;
    }
    // Appending text in the file's encoding reads its mark through the same descriptor where
    // the file is a regular one that can be read (the script still only writes to it).
    bool append_with_read = encoding == 0 && !driver && mode == kXoOpenModeAppend;
    XoIOHandle* handle = nullptr;
    if (append_with_read) {
        handle = XoSystemOpenFile(name, kXoFileOpenAppendWithRead, false, false, 0);
        if (handle == nullptr) {
            XoErrorReset();
            append_with_read = false;
        }
    }
    if (handle == nullptr) handle = XoSystemOpenFile(name, system_mode, false, driver, 0);
    if (handle == nullptr) {
        XoErrorReset();
        context.setResultCString("can't open that file");
        return;
    }
    if (encoding == 0) {
        // Text without an encoding: the byte-order mark of the file decides, else native; the
        // mark is skipped when reading from the start. Appending reads the mark through a
        // handle of its own where its own handle only writes, so that the text goes on in the
        // file's encoding.
        encoding = 1;
        uint32_t mark = 0;
        if (append_with_read) {
            encoding = XoIOHandleDetectEncoding(handle, mark);
        } else if (!driver && mode == kXoOpenModeAppend) {
            if (XoIOHandle* reading = XoSystemOpenFile(name, kXoFileOpenRead, false, false, 0)) {
                encoding = XoIOHandleDetectEncoding(reading, mark);
                reading->close();
            } else {
                XoErrorReset();
            }
        } else if (!driver && mode != kXoOpenModeWrite) {
            encoding = XoIOHandleDetectEncoding(handle, mark);
            if (mark > 0 && XoIOHandleTell(handle) == 0) XoIOHandleSeekSet(handle, mark);
        }
    }
    XoProcessEntry entry;
    entry.name = nullptr;
    if (!XoNameCreate(name, entry.name)) {
        handle->close();
        context.status = kXoExecStatusError;
        return;
    }
    entry.mode = mode;
    entry.encoding = encoding;
    if (mode == kXoOpenModeRead || mode == kXoOpenModeUpdate) entry.read_handle = handle;
    if (mode != kXoOpenModeRead) entry.write_handle = handle;
    Files().push_back(entry);
    context.clearResult();
}

void CloseFileOrDriver(XoExecContext& context, XoStringRef name) {
    int32_t index = FindFile(name);
    if (index < 0) {
        context.setResultCString("file is not open");
        return;
    }
    // Bytes the file held back that cannot be written now are lost: the close says so.
    XoIOHandle* written = Files()[size_t(index)].write_handle;
    bool settled = written == nullptr || XoIOHandleSettle(written) == kXoIOStatusOk;
    CloseAt(size_t(index));
    if (settled)
        context.clearResult();
    else
        context.setResultCString("error writing file");
}

// The record open for reading, after seeking to the position when there is one. False when the
// read cannot go on (the result says why).
bool PrepareRead(XoExecContext& context, XoStringRef name, const int64_t* position) {
    // A file that is not open at all is not open for read either.
    int32_t index = FindFile(name);
    if (index < 0 || Files()[size_t(index)].read_handle == nullptr) {
        context.setResultCString("file is not open for read");
        return false;
    }
    XoProcessEntry& entry = Files()[size_t(index)];
    if (position != nullptr) {
        Settle(entry);
        uint32_t sought = *position == kXoFilePositionEnd ? XoIOHandleSeekEnd(entry.read_handle, 0)
                          : *position < 0                 ? XoIOHandleSeekEnd(entry.read_handle, *position)
                                                          : XoIOHandleSeekSet(entry.read_handle, *position);
        if (sought != kXoIOStatusOk) {
            context.setResultCString("error seeking in file");
            return false;
        }
    }
    return true;
}

void ReadFileFor(XoExecContext& context, XoStringRef name, const int64_t* position, uint32_t count,
                 uint32_t unit, double timeout, uint32_t time_unit) {
    if (!PrepareRead(context, name, position)) return;
    FileLookup lookup{name};
    XoReadSource source{FindFileAgain, &lookup, false};
    XoReadForUnits(context, source, count, unit, XoReadTimeoutSeconds(timeout, time_unit));
}

void ReadFileUntil(XoExecContext& context, XoStringRef name, const int64_t* position, XoStringRef sentinel,
                   double timeout, uint32_t time_unit) {
    if (!PrepareRead(context, name, position)) return;
    FileLookup lookup{name};
    XoReadSource source{FindFileAgain, &lookup, false};
    XoReadUntil(context, source, sentinel, XoReadTimeoutSeconds(timeout, time_unit));
}

// Binary-number units of a write, with their byte sizes (0: not a number unit).
uint32_t NumberUnitSize(uint32_t unit) {
    switch (unit) {
    case 5:
    case 18:
        return 1;
    case 6:
    case 19:
        return 2;
    case 7:
    case 20:
    case 12:
        return 4;
    case 8:
    case 21:
    case 13:
        return 8;
    default:
        return 0;
    }
}

// The whole part of a number as 64 bits (a negative one in two's complement, so that the low
// bytes are those of any narrower unit); beyond 64 bits it stops at the largest or smallest
// value, and not-a-number is 0.
uint64_t WholeBits(double number) {
    if (std::isnan(number)) return 0;
    if (number >= 18446744073709551615.0) return UINT64_MAX;
    if (number >= 9223372036854775808.0) return uint64_t(number);
    if (number <= -9223372036854775808.0) return uint64_t(INT64_MIN);
    return uint64_t(int64_t(number));
}

// The comma-separated numbers of the text in the unit's binary form, big-endian. False (with
// error 222 raised) for an item that is not a number.
bool EncodeNumbers(XoExecContext& context, XoStringRef text, uint32_t unit, std::string& r_bytes) {
    uint32_t size = NumberUnitSize(unit);
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    while (start <= length) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != ',')
            end++;
        XoAutoRef<XoString> item;
        double number = 0;
        if (!XoStringCopySubstring(text, {start, end - start}, item.out())) {
            context.status = kXoExecStatusError;
            return false;
        }
        if (!context.convertToReal(item.get(), number)) {
            context.raiseError(kXoExecErrorWriteNumber, item.get());
            return false;
        }
        uint8_t bytes[8] = {};
        if (unit == 12) {
            float value = float(number);
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            for (int i = 0; i < 4; i++)
                bytes[i] = uint8_t(bits >> (24 - 8 * i));
        } else if (unit == 13) {
            uint64_t bits;
            std::memcpy(&bits, &number, 8);
            for (int i = 0; i < 8; i++)
                bytes[i] = uint8_t(bits >> (56 - 8 * i));
        } else {
            uint64_t value = WholeBits(number);
            for (uint32_t i = 0; i < size; i++)
                bytes[i] = uint8_t(value >> (8 * (size - 1 - i)));
        }
        r_bytes.append(reinterpret_cast<const char*>(bytes), size);
        start = end + 1;
    }
    return true;
}

// The bytes a write sends: numbers for the number units, else the text in the encoding (native
// bytes for binary).
bool BytesOfWrite(XoExecContext& context, XoStringRef data, uint32_t unit, uint32_t encoding,
                  std::string& r_bytes) {
    if (NumberUnitSize(unit) != 0) return EncodeNumbers(context, data, unit, r_bytes);
    XoAutoRef<XoData> bytes;
    if (encoding == kBinary || encoding <= 1) {
        char* chars = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(data, chars, count)) {
            context.status = kXoExecStatusError;
            return false;
        }
        r_bytes.assign(chars, count);
        XoMemoryDeleteArray(chars);
        return true;
    }
    if (!XoWriteEncode(data, encoding, bytes.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_bytes.assign(reinterpret_cast<const char*>(XoDataGetBytePtr(bytes.get())),
                   XoDataGetLength(bytes.get()));
    return true;
}

void WriteStandard(XoExecContext& context, int32_t which, XoStringRef data, uint32_t unit) {
    std::string bytes;
    if (!BytesOfWrite(context, data, unit, 1, bytes)) return;
    static XoIOHandle* handles[2] = {nullptr, nullptr};
    XoIOHandle*& handle = handles[which == kXoStandardOutput ? 0 : 1];
    if (handle == nullptr) handle = XoSystemGet()->openStandardFile(which);
    // Whoever reads this output may read the files written so far: their bytes go first (a
    // failure stays with the file's handle for its next write or close).
    XoIOSettleAllPendingWrites();
    if (handle == nullptr ||
        XoIOHandleWrite(bytes.data(), uint32_t(bytes.size()), 1, handle) != kXoIOStatusOk) {
        context.setResultCString("error writing file");
        return;
    }
    context.clearResult();
}

void SeekIn(XoExecContext& context, XoStringRef name, int64_t offset, int32_t origin) {
    int32_t index = FindFile(name);
    if (index < 0) {
        context.raiseError(kXoExecErrorSeekNotOpen, nullptr);
        return;
    }
    XoProcessEntry& entry = Files()[size_t(index)];
    XoIOHandle* handle = entry.read_handle != nullptr ? entry.read_handle : entry.write_handle;
    Settle(entry);
    uint32_t status = origin == kXoIOOriginEnd       ? XoIOHandleSeekEnd(handle, offset)
                      : origin == kXoIOOriginCurrent ? XoIOHandleSeekCurrent(handle, offset)
                      : offset < 0                   ? XoIOHandleSeekEnd(handle, offset)
                                                     : XoIOHandleSeekSet(handle, offset);
    if (status != kXoIOStatusOk) context.raiseError(kXoExecErrorSeekPosition, nullptr);
}

} // namespace

bool XoFilesCloseOpenFile(XoStringRef name) {
    int32_t index = FindFile(name);
    if (index < 0) return false;
    CloseAt(size_t(index));
    return true;
}

void XoFilesCloseAllOpenFiles() {
    while (!Files().empty())
        CloseAt(Files().size() - 1);
}

void XoFilesExecOpenFile(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding) {
    OpenFileOrDriver(context, name, mode, encoding, false);
}

void XoFilesExecOpenDriver(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding) {
    // A device: nothing is detected.
    OpenFileOrDriver(context, name, mode, encoding == 0 ? 1 : encoding, true);
}

void XoFilesExecCloseFile(XoExecContext& context, XoStringRef name) {
    CloseFileOrDriver(context, name);
}

void XoFilesExecCloseDriver(XoExecContext& context, XoStringRef name) {
    CloseFileOrDriver(context, name);
}

void XoFilesEvalOpenFiles(XoExecContext& context, XoStringRef& r_string) {
    std::u16string names;
    for (const XoProcessEntry& entry : Files()) {
        if (!names.empty()) names.push_back('\n');
        XoStringRef name = XoNameGetString(entry.name);
        for (uint32_t i = 0, length = XoStringGetLength(name); i < length; i++)
            names.push_back(char16_t(XoStringGetCharAtIndex(name, i)));
    }
    if (!XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(names.data()), uint32_t(names.size()),
                                 r_string))
        context.status = kXoExecStatusError;
}

void XoFilesExecReadFromFileOrDriverFor(XoExecContext& context, bool, XoStringRef name, uint32_t count,
                                        uint32_t unit, double timeout, uint32_t time_unit) {
    ReadFileFor(context, name, nullptr, count, unit, timeout, time_unit);
}

void XoFilesExecReadFromFileOrDriverAtFor(XoExecContext& context, bool, XoStringRef name, int64_t position,
                                          uint32_t count, uint32_t unit, double timeout, uint32_t time_unit) {
    ReadFileFor(context, name, &position, count, unit, timeout, time_unit);
}

void XoFilesExecReadFromFileOrDriverUntil(XoExecContext& context, bool, XoStringRef name,
                                          XoStringRef sentinel, double timeout, uint32_t time_unit) {
    ReadFileUntil(context, name, nullptr, sentinel, timeout, time_unit);
}

void XoFilesExecReadFromFileOrDriverAtUntil(XoExecContext& context, bool, XoStringRef name, int64_t position,
                                            XoStringRef sentinel, double timeout, uint32_t time_unit) {
    ReadFileUntil(context, name, &position, sentinel, timeout, time_unit);
}

void XoFilesExecReadFromStdinFor(XoExecContext& context, uint32_t count, uint32_t unit, double timeout,
                                 uint32_t time_unit) {
    if (StandardInput(nullptr) == nullptr) {
        context.clearIt();
        context.setResultCString("eof");
        return;
    }
    XoReadSource source{StandardInput, nullptr, false, true};
    XoReadForUnits(context, source, count, unit, XoReadTimeoutSeconds(timeout, time_unit));
}

void XoFilesExecReadFromStdinUntil(XoExecContext& context, XoStringRef sentinel, double timeout,
                                   uint32_t time_unit) {
    if (StandardInput(nullptr) == nullptr) {
        context.clearIt();
        context.setResultCString("eof");
        return;
    }
    XoReadSource source{StandardInput, nullptr, false, true};
    XoReadUntil(context, source, sentinel, XoReadTimeoutSeconds(timeout, time_unit));
}

void XoFilesExecWriteToFile(XoExecContext& context, bool, XoStringRef name, XoStringRef data, uint32_t unit,
                            int64_t position) {
    int32_t index = FindFile(name);
    if (index < 0 || Files()[size_t(index)].write_handle == nullptr) {
        context.setResultCString("file is not open for write");
        return;
    }
    XoProcessEntry& entry = Files()[size_t(index)];
    std::string bytes;
    if (!BytesOfWrite(context, data, unit, entry.encoding, bytes)) return;
    XoIOHandle* handle = entry.write_handle;
    Settle(entry);
    if (position != kXoFilePositionCurrent) {
        uint32_t sought = position == kXoFilePositionEnd ? XoIOHandleSeekEnd(handle, 0)
                          : position < 0                 ? XoIOHandleSeekEnd(handle, position)
                                                         : XoIOHandleSeekSet(handle, position);
        if (sought != kXoIOStatusOk) {
            context.setResultCString("error seeking in file");
            return;
        }
    }
    if (XoIOHandleWrite(bytes.data(), uint32_t(bytes.size()), 1, handle) != kXoIOStatusOk) {
        context.setResultCString("error writing file");
        return;
    }
    context.clearResult();
}

void XoFilesExecWriteToStdout(XoExecContext& context, XoStringRef data, uint32_t unit) {
    WriteStandard(context, kXoStandardOutput, data, unit);
}

void XoFilesExecWriteToStderr(XoExecContext& context, XoStringRef data, uint32_t unit) {
    WriteStandard(context, kXoStandardError, data, unit);
}

void XoFilesExecSeekAbsoluteInFile(XoExecContext& context, XoStringRef name, int64_t position) {
    SeekIn(context, name, position, kXoIOOriginStart);
}

void XoFilesExecSeekRelativeInFile(XoExecContext& context, XoStringRef name, int64_t position) {
    SeekIn(context, name, position, kXoIOOriginCurrent);
}

void XoFilesExecSeekToEofInFile(XoExecContext& context, XoStringRef name) {
    SeekIn(context, name, 0, kXoIOOriginEnd);
}
