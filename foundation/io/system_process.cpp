// The system layer's start-up, command line, native libraries, random data, architecture and
// integer text in a base, over POSIX and the dynamic loader.
#include "foundation/io/system_process.h"
#include "foundation/io/custom_value.h"
#include "foundation/io/system_files.h"
#include "foundation/io/system_layer.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

// Holds the process-wide command line, wraps dynamic loader handles in library values, and
// supplies random data, the machine's architecture and integer text in a base. XoSInitialize has
// to succeed before a library value can be made, because it registers the custom type that
// CreateLibrary instantiates and whose callbacks close, share, compare and hash the handle. The
// command line lives in globals that each own a reference: Capture or the setters replace them,
// and the getters put an empty value in place of one not yet set. XoSFinalize gives up the type,
// the arguments and the program name.
XoTypeInfoRef kXoSLibraryTypeInfo = nullptr;

namespace {

// --- command line ----------------------------------------------------------------------------

XoStringRef g_program_name = nullptr;
XoProperListRef g_arguments = nullptr;
// Kept across start-up and shutdown alike.
XoStringRef g_filename = nullptr;

// Takes over the caller's reference to `value`, so a caller that keeps its own retains first. The
// slot is updated before the old value is released, so it never points at a released value. Since
// the setters retain before calling, storing the value already held is harmless.
template <typename T> void Replace(T*& x_slot, T* value) {
    T* old = x_slot;
    x_slot = value;
    XoValueRelease(old);
}

bool CreateFromUTF8(const char* text, size_t length, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text), uint32_t(length),
                                   kXoStringEncodingUTF8, false, r_string);
}

// Stores the program name, then the arguments after it; the name stays stored when an argument
// cannot be decoded.
bool Capture(int count, const char* const* arguments) {
    XoStringRef name = nullptr;
    if (!CreateFromUTF8(count > 0 ? arguments[0] : "", count > 0 ? std::strlen(arguments[0]) : 0, name))
        return false;
    // Stored before the arguments are decoded, so a failure below leaves the new name beside the
    // previous argument list. g_arguments changes only once the whole new list is built.
    Replace(g_program_name, name);
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return false;
    for (int i = 1; i < count; ++i) {
        XoAutoRef<XoString> argument;
        if (!CreateFromUTF8(arguments[i], std::strlen(arguments[i]), argument.out()) ||
            !XoProperListPushElementOntoBack(list.get(), argument.get()))
            return false;
    }
    // The list is built mutable and swapped for an immutable one before it is stored.
    XoProperListRef immutable = nullptr;
    if (!XoProperListCopyAndRelease(list.take(), immutable)) return false;
    Replace(g_arguments, immutable);
    return true;
}

// --- libraries -------------------------------------------------------------------------------

void* HandleOf(XoValueRef library) {
    return *static_cast<void**>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(library)));
}

void DestroyLibrary(XoValueRef library) {
    if (void* handle = HandleOf(library)) dlclose(handle);
}

// A copy is the same value with one more reference, or the caller's own reference handed on when
// `release` is set. A second value holding the same handle without its own loader reference would
// make DestroyLibrary close it twice.
bool CopyLibrary(XoValueRef value, bool release, XoValueRef& r_copy) {
    r_copy = release ? value : XoValueRetain(value);
    return true;
}

// The loader gives the same handle each time it opens the same library, so two values made by
// separate opens compare equal. HashLibrary hashes that same handle, which keeps equal values on
// equal hashes.
bool EqualLibraries(XoValueRef a, XoValueRef b) {
    return HandleOf(a) == HandleOf(b);
}
uint32_t HashLibrary(XoValueRef library) {
    return XoHashPointer(HandleOf(library));
}
bool DescribeLibrary(XoValueRef, XoStringRef&) {
    return false;
}

constexpr XoCustomTypeCallbacks kLibraryCallbacks = {
    .flags = 0,
    .destroy = DestroyLibrary,
    .copy = CopyLibrary,
    .equal = EqualLibraries,
    .hash = HashLibrary,
    .describe = DescribeLibrary,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
};

// A library value that takes over the loader's handle; the handle is closed when the value
// cannot be made.
bool CreateLibrary(void* handle, XoCustomValueRef& r_library) {
    XoCustomValueRef library = nullptr;
    if (!XoValueCreateCustom(kXoSLibraryTypeInfo, sizeof(void*), library)) {
        dlclose(handle);
        return false;
    }
    *static_cast<void**>(XoCustomValueGetPayloadPtr(library)) = handle;
    r_library = library;
    return true;
}

// --- random data -----------------------------------------------------------------------------

bool FillRandom(void* buffer, size_t count) {
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        ssize_t got = getrandom(bytes, count, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return XoErrorThrowGeneric(XoSTR("Failed to generate random data"));
        bytes += got;
        count -= size_t(got);
    }
    return true;
}

} // namespace

// --- start-up --------------------------------------------------------------------------------

bool XoSInitialize() {
    Replace(g_program_name, static_cast<XoStringRef>(nullptr));
    Replace(g_arguments, static_cast<XoProperListRef>(nullptr));
    if (!XoSFilesInitialize()) return false;
    XoAutoRef<XoName> name;
    return XoNameCreateWithNativeChars("tarvish.system.Library", 22, name.out()) &&
           XoNamedCustomTypeInfoCreate(name.get(), kXoNullTypeInfo, &kLibraryCallbacks, kXoSLibraryTypeInfo);
}

void XoSFinalize() {
    Replace(kXoSLibraryTypeInfo, static_cast<XoTypeInfoRef>(nullptr));
    XoSFilesFinalize();
    Replace(g_arguments, static_cast<XoProperListRef>(nullptr));
    Replace(g_program_name, static_cast<XoStringRef>(nullptr));
}

// --- command line ----------------------------------------------------------------------------

bool XoSCommandLineCapture(int argument_count, const char* const* arguments) {
    return Capture(argument_count, arguments);
}

bool XoSCommandLineCaptureWindows() {
    // The host keeps the command line the process started with as NUL-separated words.
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char* text = nullptr;
    size_t length = 0, capacity = 0;
    bool ok = true;
    for (;;) {
        // Growing whenever the buffer is full keeps the size passed to read above zero, so a
        // result of 0 can only mean the end of the file. The extra byte allocated beyond
        // `capacity` is room for the NUL stored after the loop.
        if (length == capacity) {
            char* grown = nullptr;
            capacity = capacity == 0 ? 4096 : capacity * 2;
            if (!XoMemoryReallocateTyped(text, capacity + 1, grown)) {
                ok = false;
                break;
            }
            text = grown;
        }
        ssize_t got = read(fd, text + length, capacity - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        length += size_t(got);
    }
    close(fd);
    const char** words = nullptr;
    int count = 0;
    if (ok) {
        text[length] = '\0';
        // Each word ends in a NUL, so counting NULs counts words: "a\0bc\0" has length 5 and gives
        // 2, with words starting at 0 and 2. Empty arguments count too, as two NULs in a row.
        for (size_t i = 0; i < length; ++i)
            if (text[i] == '\0') ++count;
        ok = XoMemoryAllocateTyped(size_t(count) + 1, words);
    }
    if (ok) {
        int word = 0;
        for (size_t start = 0; start < length && word < count; ++word) {
            words[word] = text + start;
            start += std::strlen(text + start) + 1;
        }
        ok = Capture(count, words);
    }
    // The words point into `text`, so both blocks must last until Capture has returned.
    XoMemoryDeallocate(words);
    XoMemoryDeallocate(text);
    return ok;
}

bool XoSCommandLineSetArguments(XoProperListRef arguments) {
    Replace(g_arguments, XoValueRetainAs(arguments));
    return true;
}

bool XoSCommandLineSetName(XoStringRef name) {
    Replace(g_program_name, XoValueRetainAs(name));
    return true;
}

bool XoSCommandLineSetFilename(XoStringRef filename) {
    Replace(g_filename, XoValueRetainAs(filename));
    return true;
}

bool XoSCommandLineGetArguments(XoProperListRef& r_arguments) {
    return XoProperListCopy(g_arguments != nullptr ? g_arguments : kXoEmptyProperList, r_arguments);
}

bool XoSCommandLineGetName(XoStringRef& r_name) {
    return XoStringCopy(g_program_name != nullptr ? g_program_name : kXoEmptyString, r_name);
}

bool XoSCommandLineGetFilename(XoStringRef& r_filename) {
    return XoStringCopy(g_filename != nullptr ? g_filename : kXoEmptyString, r_filename);
}

// --- libraries -------------------------------------------------------------------------------

bool XoSLibraryCreateWithPath(XoStringRef path, XoCustomValueRef& r_library) {
    XoSHostPath host;
    if (!host.set(path)) return false;
    // The library's dependencies are found through its own run path and the host's search
    // rules.
    void* handle = dlopen(host.text(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    return CreateLibrary(handle, r_library);
}

// Finds the loaded module that contains `address` and opens it again by name. RTLD_NOLOAD loads
// nothing new but still adds a loader reference, which the new value owns, so destroying it
// balances this open and leaves other users' references intact.
bool XoSLibraryCreateWithAddress(const void* address, XoCustomValueRef& r_library) {
    Dl_info info;
    link_map* module = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || module == nullptr)
        return false;
    // The program itself is listed without a name.
    void* handle = module->l_name[0] == '\0' ? dlopen(nullptr, RTLD_NOW)
                                             : dlopen(module->l_name, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    return CreateLibrary(handle, r_library);
}

bool XoSLibraryCopyNativePath(XoCustomValueRef library, XoStringRef& r_path) {
    link_map* module = nullptr;
    if (dlinfo(HandleOf(library), RTLD_DI_LINKMAP, &module) != 0 || module == nullptr) return false;
    if (module->l_name[0] != '\0') return CreateFromUTF8(module->l_name, std::strlen(module->l_name), r_path);
    // The program: its file is what the process runs.
    size_t size = 261;
    // readlink cuts a long path silently and adds no NUL, so a result that fills the buffer may be
    // incomplete and is retried with a larger one. A path of 300 bytes fills the first 261, then
    // fits in 521.
    for (;;) {
        char* buffer = nullptr;
        if (!XoMemoryAllocateTyped(size, buffer)) return false;
        ssize_t length = readlink("/proc/self/exe", buffer, size);
        if (length >= 0 && size_t(length) < size) {
            bool ok = CreateFromUTF8(buffer, size_t(length), r_path);
            XoMemoryDeallocate(buffer);
            return ok;
        }
        XoMemoryDeallocate(buffer);
        if (length < 0) return false;
        size += 260;
    }
}

bool XoSLibraryCopyPath(XoCustomValueRef library, XoStringRef& r_path) {
    XoAutoRef<XoString> native;
    return XoSLibraryCopyNativePath(library, native.out()) && XoSFilePathFromNative(native.get(), r_path);
}

// Null means that no address was found; a name that cannot be converted counts as not found too,
// with its pending error cleared. An address stays usable only while the library stays loaded, so
// the caller should keep the library value alive as long as it uses the address.
void* XoSLibraryLookupSymbol(XoCustomValueRef library, XoStringRef name) {
    char* symbol = nullptr;
    uint32_t length = 0;
    if (!XoStringConvertToNative(name, symbol, length)) {
        XoErrorReset();
        return nullptr;
    }
    dlerror();
    void* address = dlsym(HandleOf(library), symbol);
    XoMemoryDeleteArray(symbol);
    return address;
}

// --- random data -----------------------------------------------------------------------------

bool XoSRandomData(uint32_t count, XoDataRef& r_data) {
    if (count == 0) return XoDataCreateWithBytes(nullptr, 0, r_data);
    uint8_t* bytes = nullptr;
    if (!XoMemoryAllocateTyped(count, bytes)) return false;
    // On success the data value takes over `bytes`; on failure of either step the buffer still
    // belongs to this function and is freed here.
    if (!FillRandom(bytes, count) || !XoDataCreateWithBytesAndRelease(bytes, count, r_data)) {
        XoMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

// Draws 64 random bits as a double and keeps only its mantissa, giving a value from 0 up to but
// not including 1. frexp puts the mantissa in [0.5, 1), which 2m - 1 stretches to [0, 1): 6.0 is
// 0.75 * 2^3 and gives 0.5, as does -6.0. NAN reports that random data failed, with the error left
// pending.
double XoSRandomReal() {
    for (;;) {
        uint64_t bits = 0;
        if (!FillRandom(&bits, sizeof bits)) return NAN;
        double drawn = std::bit_cast<double>(bits);
        // Infinities and not-a-number carry no mantissa; zero has none either and would give
        // -1, outside the range: draw again for all of them.
        if (!std::isfinite(drawn) || drawn == 0) continue;
        int exponent = 0;
        double mantissa = std::frexp(std::fabs(drawn), &exponent);
        return 2 * mantissa - 1;
    }
}

// --- information -----------------------------------------------------------------------------

bool XoSInfoGetArchitecture(XoStringRef& r_architecture) {
    utsname host;
    if (uname(&host) != 0) return XoStringCreateWithCString("unknown", r_architecture);
    return XoStringCreateWithCString(host.machine, r_architecture);
}

// --- integers in a base ----------------------------------------------------------------------

bool XoMathFormatInBase(uint32_t magnitude, bool negative, uint32_t base, XoStringRef& r_string) {
    char buffer[64];
    size_t start = sizeof buffer;
    // Digits come out lowest first, so the buffer is filled from its end: 254 in base 16 stores
    // 'E', then 'F' before it, and reads "FE". Testing after the division lets 0 produce "0".
    do {
        uint32_t digit = magnitude % base;
        buffer[--start] = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
        magnitude /= base;
    } while (magnitude != 0);
    if (negative) buffer[--start] = '-';
    return XoStringCreateWithNativeChars(buffer + start, uint32_t(sizeof buffer - start), r_string);
}

// Refused text sets `r_invalid` and returns false without raising an error, leaving `r_negative`
// and `r_magnitude` untouched. The sign is returned apart from the magnitude: "-1f" in base 16
// gives 1 * 16 + 15 = 31 with `r_negative` true.
bool XoMathParseInBase(XoStringRef string, uint32_t base, bool& r_negative, uint32_t& r_magnitude,
                       bool& r_invalid) {
    uint32_t length = XoStringGetLength(string);
    if (length == 0) {
        r_invalid = true;
        return false;
    }
    uint32_t index = 0;
    bool negative = false;
    char first = XoStringGetNativeCharAtIndex(string, 0);
    if (first == '+' || first == '-') {
        negative = first == '-';
        ++index;
    }
    uint32_t magnitude = 0;
    for (; index < length; ++index) {
        uint8_t c = XoNativeCharUppercase(uint8_t(XoStringGetNativeCharAtIndex(string, index)));
        // Characters below '0' or between '9' and 'A' get the value `base`, which the next test
        // refuses. Letters count from 10, so 'A' is refused in base 10 and accepted in base 11.
        uint32_t value = c >= '0' && c <= '9' ? uint32_t(c - '0') : c >= 'A' ? uint32_t(c - 'A' + 10) : base;
        if (value >= base) {
            r_invalid = true;
            return false;
        }
        magnitude = magnitude * base + value;
    }
    r_negative = negative;
    r_magnitude = magnitude;
    r_invalid = false;
    return true;
}
