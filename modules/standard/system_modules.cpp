// The native handlers of the system, date, file and stream modules: thin layers over the
// foundation's system layer.
#include "modules/standard/standard_modules.h"
#include "modules/standard/standard_support.h"

#include "foundation/io/stream.h"
#include "foundation/io/system_errors.h"
#include "foundation/io/system_files.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"

#include <ctime>

namespace {

// Seconds from 1601-01-01 (the file-time epoch) to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600;

// Makes a list of seven numbers: year, month, day, hour, minute, second and offset in seconds. The
// tm fields count years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes 2024 and
// 1. A failed number creation ends the loop and leaves r_list unwritten.
bool DateList(const std::tm& parts, int32_t offset, XoProperListRef& r_list) {
    const int32_t fields[] = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                              parts.tm_min,         parts.tm_sec,     offset};
    // Null from the start, so after an early failure the release loop below meets no indeterminate
    // pointer.
    XoValueRef numbers[7] = {};
    bool ok = true;
    for (int i = 0; ok && i < 7; ++i) {
        XoNumberRef number = nullptr;
        ok = XoNumberCreateWithInteger(fields[i], number);
        numbers[i] = number;
    }
    ok = ok && XoProperListCreate(numbers, 7, r_list);
    // Runs after success and failure alike, giving up the references this function obtained from
    // the number creations.
    for (XoValueRef number : numbers)
        XoValueRelease(number);
    return ok;
}

} // namespace

// --- system ----------------------------------------------------------------------------------

void XoSystemExecGetOperatingSystem(XoStringRef& r_value) {
    XoStringCreateWithCString("windows", r_value);
}
void XoSystemExecGetArchitecture(XoStringRef& r_value) {
    XoSInfoGetArchitecture(r_value);
}
void XoSystemExecGetCommandName(XoStringRef& r_value) {
    XoSCommandLineGetName(r_value);
}
void XoSystemExecGetCommandArguments(XoProperListRef& r_value) {
    XoSCommandLineGetArguments(r_value);
}
void XoSystemEvalErrorCode(uint32_t& r_value) {
    r_value = XoSErrorGetCode();
}
void XoSystemEvalErrorDescription(XoStringRef& r_value) {
    // Read once, so the test for 0 and the description use the same code.
    uint32_t code = XoSErrorGetCode();
    if (code == 0)
        r_value = static_cast<XoStringRef>(XoValueRetain(kXoEmptyString));
    else
        XoSErrorGetDescription(code, r_value);
}

// --- date ------------------------------------------------------------------------------------

void XoDateExecGetLocalDate(XoProperListRef& r_value) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // Sets the global `timezone` used below; POSIX does not require localtime_r to set it.
    tzset();
    localtime_r(&now, &parts);
    // `timezone` counts seconds west of UTC, so a zone one hour east gives -3600.
    DateList(parts, int32_t(timezone), r_value);
}
void XoDateExecGetUniversalDate(XoProperListRef& r_value) {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    DateList(parts, 0, r_value);
}
// The system time as a file time (100-nanosecond units since 1601), in seconds since 1970.
void XoDateExecGetUniversalTime(double& r_value) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds are cut to whole 100-nanosecond units: 1234567 ns adds 12345.
    int64_t file_time = (int64_t(now.tv_sec) + kFileTimeEpochOffset) * 10000000 + now.tv_nsec / 100;
    // The division happens on the 1601 scale, where present-day values lie between 2^33 and 2^34
    // seconds. A double there has steps of 2^-19 seconds, so the result resolves to about two
    // microseconds.
    r_value = double(file_time) / 10000000.0 - double(kFileTimeEpochOffset);
}

// --- file ------------------------------------------------------------------------------------

void XoFileExecGetContents(XoStringRef file, XoDataRef& r_contents) {
    XoSFileGetContents(file, r_contents);
}
// The handler takes the contents first, the file layer takes the file name first, so the arguments
// swap here.
void XoFileExecSetContents(XoDataRef contents, XoStringRef file) {
    XoSFileSetContents(file, contents);
}
void XoFileExecDeleteFile(XoStringRef file) {
    XoSFileDelete(file);
}
void XoFileExecCreateDirectory(XoStringRef file) {
    XoSFileCreateDirectory(file);
}
void XoFileExecDeleteDirectory(XoStringRef file) {
    XoSFileDeleteDirectory(file);
}
void XoFileExecGetDirectoryEntries(XoStringRef directory, XoProperListRef& r_entries) {
    XoSFileGetDirectoryEntries(directory, r_entries);
}

// --- stream ----------------------------------------------------------------------------------

void XoStreamExecGetStandardOutput(XoStreamRef& r_stream) {
    XoSStreamGetStandardOutput(r_stream);
}
void XoStreamExecGetStandardError(XoStreamRef& r_stream) {
    XoSStreamGetStandardError(r_stream);
}
void XoStreamExecWriteToStream(XoDataRef buffer, XoStreamRef destination) {
    // The check comes before any byte is written. The handler returns nothing, so the raised error
    // alone tells of the failure.
    if (!XoStreamIsWritable(destination)) {
        XoStandardFail("stream is not writable");
        return;
    }
    XoStreamWrite(destination, XoDataGetBytePtr(buffer), XoDataGetLength(buffer));
}

// The description the unit-test line writer splits into diagnostic lines: a string as it is,
// any other value by its description (which quotes strings).
bool XoStandardValueCopyDescription(XoValueRef value, XoStringRef& r_description) {
    // Null is tested first so that no type code is read from it; a null value takes the general
    // description below.
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeString) {
        // The string itself is the answer, retained because the out slot gets a reference of its
        // own.
        r_description = static_cast<XoStringRef>(XoValueRetain(value));
        return true;
    }
    return XoValueCopyDescription(value, r_description);
}

// The order inside each array is part of the binding: an entry's index is the range start plus its
// position, and must equal the index in the module's text. Inserting an entry in the middle of an
// array moves the later ones.
void XoStandardSystemShimsInstall(XoScriptShim* shims) {
    const XoScriptShim date[] = {
        XoStandardShim<&XoDateExecGetLocalDate>,
        XoStandardShim<&XoDateExecGetUniversalDate>,
        XoStandardShim<&XoDateExecGetUniversalTime>,
    };
    XoStandardShimsCopy(shims, 615, date);
    const XoScriptShim file[] = {
        XoStandardShim<&XoFileExecGetContents>,     XoStandardShim<&XoFileExecSetContents>,
        XoStandardShim<&XoFileExecDeleteFile>,      XoStandardShim<&XoFileExecCreateDirectory>,
        XoStandardShim<&XoFileExecDeleteDirectory>, XoStandardShim<&XoFileExecGetDirectoryEntries>,
    };
    XoStandardShimsCopy(shims, 618, file);
    // The range 774 to 777 begins with the foreign type's info function, since foreign types bind
    // shim indices as handlers do.
    const XoScriptShim stream[] = {
        XoStandardShim<&XoStreamTypeInfo>,
        XoStandardShim<&XoStreamExecGetStandardOutput>,
        XoStandardShim<&XoStreamExecGetStandardError>,
        XoStandardShim<&XoStreamExecWriteToStream>,
    };
    XoStandardShimsCopy(shims, 774, stream);
    // Fills 789 to 795. The fifth entry, 793, binds the foundation's error reset directly, without
    // a wrapper in this file.
    const XoScriptShim system[] = {
        XoStandardShim<&XoSystemExecGetOperatingSystem>,
        XoStandardShim<&XoSystemExecGetArchitecture>,
        XoStandardShim<&XoSystemExecGetCommandName>,
        XoStandardShim<&XoSystemExecGetCommandArguments>,
        XoStandardShim<&XoSErrorReset>,
        XoStandardShim<&XoSystemEvalErrorCode>,
        XoStandardShim<&XoSystemEvalErrorDescription>,
    };
    XoStandardShimsCopy(shims, 789, system);
    shims[820] = XoStandardShim<&XoStandardValueCopyDescription>;
    shims[821] = XoStandardShim<&XoStringEncode>;
}
