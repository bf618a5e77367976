// Run-time library loading (library_loading.h) over the system layer's libraries.
#include "runtime/library_loading.h"

#include "exec/library_mapping.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"

#include <cstring>

namespace {

// Turns a written library path into an absolute one, adds the suffix where needed and opens the
// file through the system layer. The C string entry points convert their text and then share the
// work of the string versions or the same system calls. A load that fails at any step clears the
// pending error and answers null, so callers test only the pointer. A loaded library is a value
// the caller owns and must release.
constexpr const char* kLibrarySuffix = "so";

// The path the loader opens: the mapping's for "./name", the engine folder's for what still
// begins with "./", then absolute and canonical.
bool ResolveLibraryPath(XoStringRef path, XoStringRef& r_resolved) {
    XoAutoRef<XoString> current(static_cast<XoStringRef>(XoValueRetain(path)));
    // Only a path starting with "./" goes through the mapping and the engine folder; any other
    // goes straight to the final resolving step.
    if (XoStringBeginsWithCString(path, "./", kXoStringOptionsExact)) {
        XoAutoRef<XoString> rest;
        XoAutoRef<XoName> name;
        if (!XoStringCopySubstring(path, {2, XoStringGetLength(path) - 2}, rest.out()) ||
            !XoNameCreate(rest.get(), name.out()))
            return false;
        // When the mapping has no entry, current keeps the written path, still with its "./".
        if (XoStringRef mapped = XoLibraryMappingCopyPath(name.get())) current.reset(mapped);
        // Tests current and not path: a mapped path may itself start with "./", and it then also
        // counts from the engine folder.
        if (XoStringBeginsWithCString(current.get(), "./", kXoStringOptionsExact)) {
            XoAutoRef<XoString> folder, tail, joined;
            if (!XoStringCreateWithCString("engine", tail.out()) ||
                !XoSystemGetStandardFolder(tail.get(), folder.out()) ||
                !XoStringCopySubstring(current.get(), {2, XoStringGetLength(current.get()) - 2},
                                       rest.out()) ||
                !XoStringFormat(joined.out(), "%@/%@", folder.get(), rest.get()))
                return false;
            current.reset(joined.take());
        }
    }
    return XoSystemResolvePath(current.get(), r_resolved);
}

// Scans backwards and stops at the first slash, so a dot in a folder name does not count:
// "/opt/v1.2/foo" answers false, "/opt/foo.so" true.
bool LastItemHasDot(XoStringRef path) {
    for (uint32_t i = XoStringGetLength(path); i-- > 0;) {
        XoUnichar unit = XoStringGetCharAtIndex(path, i);
        if (unit == '/') return false;
        if (unit == '.') return true;
    }
    return false;
}

} // namespace

XoCustomValueRef XoLibraryLoad(XoStringRef path) {
    XoAutoRef<XoString> resolved;
    if (path == nullptr || !ResolveLibraryPath(path, resolved.out())) {
        XoErrorReset();
        return nullptr;
    }
    // The test runs on the resolved path, since the mapping may have put in a file name that
    // already has its suffix. "/opt/foo" becomes "/opt/foo.so".
    if (!LastItemHasDot(resolved.get())) {
        XoAutoRef<XoString> suffixed;
        if (!XoStringFormat(suffixed.out(), "%@.%s", resolved.get(), kLibrarySuffix)) {
            XoErrorReset();
            return nullptr;
        }
        resolved.reset(suffixed.take());
    }
    XoCustomValueRef library = nullptr;
    if (!XoSLibraryCreateWithPath(resolved.get(), library)) {
        XoErrorReset();
        return nullptr;
    }
    return library;
}

XoCustomValueRef XoLibraryLoadCString(const char* path) {
    if (path == nullptr) return nullptr;
    XoAutoRef<XoString> text, dotted;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(path), uint32_t(std::strlen(path)),
                                 kXoStringEncodingUTF8, false, text.out())) {
        XoErrorReset();
        return nullptr;
    }
    if (XoCustomValueRef library = XoLibraryLoad(text.get())) return library;
    // The second try gives a bare name the mapping and engine folder lookup that the first one
    // skipped: "foo" is now loaded as "./foo".
    if (!XoStringFormat(dotted.out(), "./%@", text.get())) {
        XoErrorReset();
        return nullptr;
    }
    return XoLibraryLoad(dotted.get());
}

void* XoLibraryLookupSymbol(XoCustomValueRef library, XoNameRef name) {
    if (library == nullptr || name == nullptr) return nullptr;
    return XoSLibraryLookupSymbol(library, XoNameGetString(name));
}

void* XoLibraryLookupCString(XoCustomValueRef library, const char* name) {
    XoAutoRef<XoString> text;
    if (library == nullptr || name == nullptr ||
        !XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(name), uint32_t(std::strlen(name)),
                                 kXoStringEncodingUTF8, false, text.out())) {
        // Null arguments come through here as well as a failed conversion, so both end with no
        // error pending.
        XoErrorReset();
        return nullptr;
    }
    return XoSLibraryLookupSymbol(library, text.get());
}

// Accepts null, so the result of a failed load can be passed on unchecked.
void XoLibraryRelease(XoCustomValueRef library) {
    if (library != nullptr) XoValueRelease(library);
}

char* XoLibraryCopyNativePathUTF8(XoCustomValueRef library) {
    XoAutoRef<XoString> path;
    char* text = nullptr;
    // The order matters: the library is tested before it is asked for its path, and the path is
    // filled in before it is converted.
    if (library == nullptr || !XoSLibraryCopyNativePath(library, path.out()) ||
        !XoStringConvertToUTF8String(path.get(), text)) {
        XoErrorReset();
        return nullptr;
    }
    return text;
}
