// errno values in the engine's error numbering, and the host's texts for them.
#include "foundation/io/system_errors.h"
#include "foundation/text/string.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"

#include <cerrno>
#include <cstring>

namespace {

struct ErrnoRow {
    int error_number;
    uint32_t code;
};

constexpr uint32_t kGeneralFailure = 31;

// The first row of a code is the errno value that stands for it in the other direction.
constexpr ErrnoRow kErrnoTable[] = {
    {ENOENT, 2},                                   // file not found
    {ENOTDIR, 3},                                  // path not found
    {EMFILE, 4},                                   // too many open files
    {ENFILE, 4},         {EACCES, 5},              // access denied
    {EPERM, 5},          {EISDIR, 5},  {EBADF, 6}, // invalid handle
    {ENOMEM, 8},                                   // not enough memory
    {E2BIG, 10},                                   // bad environment
    {ENOEXEC, 11},                                 // bad format
    {EXDEV, 17},                                   // not the same device
    {EROFS, 19},                                   // write protected
    {ENODEV, 21},                                  // device not ready
    {ENXIO, 21},         {EIO, 31},                // general failure
    {ETXTBSY, 32},                                 // sharing violation
    {EBUSY, 32},         {EAGAIN, 33},             // lock violation
    {ENOSPC, 112},                                 // disk full
    {EINVAL, 87},                                  // invalid parameter
    {EPIPE, 109},                                  // broken pipe
    {ENAMETOOLONG, 206},                           // file name too long
    {ENOTEMPTY, 145},                              // folder not empty
    {EEXIST, 183},                                 // already exists
    {ELOOP, 1921},                                 // link cannot be resolved
    {EINTR, 1223},                                 // operation cancelled
};

} // namespace

uint32_t XoSErrorCodeFromErrno(int error_number) {
    if (error_number == 0) return 0;
    for (const ErrnoRow& row : kErrnoTable)
        if (row.error_number == error_number) return row.code;
    return kGeneralFailure;
}

int XoSErrorNumberFromCode(uint32_t code) {
    for (const ErrnoRow& row : kErrnoTable)
        if (row.code == code) return row.error_number;
    return 0;
}

void XoSErrorReset() {
    errno = 0;
}

uint32_t XoSErrorGetCode() {
    return XoSErrorCodeFromErrno(errno);
}

bool XoSErrorGetDescription(uint32_t code, XoStringRef& r_description) {
    if (code == 0) return XoStringCopy(kXoEmptyString, r_description);
    int error_number = XoSErrorNumberFromCode(code);
    return XoStringCreateWithCString(error_number != 0 ? std::strerror(error_number) : "Unknown error",
                                     r_description);
}

bool XoSErrorCopyReport(int error_number, bool runtime, XoStringRef& r_description, XoNumberRef& r_code) {
    XoAutoRef<XoString> description;
    XoAutoRef<XoNumber> code;
    const char* text = error_number != 0 ? std::strerror(error_number) : "Unknown error";
    uint32_t number = runtime ? uint32_t(error_number) : XoSErrorCodeFromErrno(error_number);
    if (!XoStringCreateWithCString(text, description.out()) ||
        !XoNumberCreateWithUnsignedInteger(number, code.out()))
        return false;
    r_description = description.take();
    r_code = code.take();
    return true;
}
