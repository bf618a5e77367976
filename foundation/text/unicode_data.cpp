// ICU's data for ICU's code linked from its archives (TARVISH_STATIC_LIBS).
//
// ICU's code reaches its built-in data through one symbol, the data library's common package.
// The archives' code refers to it directly, so an executable linking the shared data library
// would copy the whole 31 MB package into itself at every start. Instead the executable defines
// the symbol as an empty package, and before anything else runs the real package is found in the
// shared data library and handed to ICU as its common data, which ICU searches before the empty
// one. The shared library stays a plain dependency of the executable: nothing in it is relocated.
#include "foundation/values/units.h"

#if TARVISH_ICU_DATA_ATTACH

#include <cstdint>
#include <dlfcn.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

namespace {

// A common data package with no entries: ICU's package header ("CmnD", format 1) followed by
// the entry count of its table of contents.
struct EmptyPackage {
    uint16_t headerSize;
    uint8_t magic1;
    uint8_t magic2;
    UDataInfo info;
    uint8_t padding[8];
    uint32_t count;
};

#define TARVISH_TEXT(x) TARVISH_TEXT_OF(x)
#define TARVISH_TEXT_OF(x) #x

bool s_attached = false;

// Finds the package in the shared data library and makes it ICU's common data. Runs once,
// before every constructor of the executable without a priority, so that no ICU service can
// open its data from the empty package first (a service that failed to find its data once
// would keep the failure).
__attribute__((constructor(101))) void AttachData() {
    void* library = dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    // Looked up in the library itself: by name alone the executable's empty package is found.
    const void* package = dlsym(library, TARVISH_TEXT(U_ICUDATA_ENTRY_POINT));
    if (package == nullptr) return;
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(package, &status);
    s_attached = U_SUCCESS(status);
}

} // namespace

extern "C" U_EXPORT const EmptyPackage U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo),
     0,
     U_IS_BIG_ENDIAN,
     U_CHARSET_FAMILY,
     U_SIZEOF_UCHAR,
     0,
     {'C', 'm', 'n', 'D'},
     {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {},
    0,
};

bool XoUnicodeDataAttached() {
    return s_attached;
}

#else

bool XoUnicodeDataAttached() {
    return true;
}

#endif
