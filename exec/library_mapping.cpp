// The library mapping, kept in one engine-wide array with caseless keys.
#include "exec/library_mapping.h"

#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

namespace {

// Keeps library names mapped to paths in one shared array that the first store creates; until then
// every lookup finds nothing. The property getter uses the same lookup as the loader and turns its
// null into an error.
XoArrayRef s_mapping = nullptr;

} // namespace

// Only strings are stored: the property's setter takes a string.
XoStringRef XoLibraryMappingCopyPath(XoNameRef name) {
    XoValueRef value = nullptr;
    if (s_mapping == nullptr || name == nullptr || !XoArrayFetchValue(s_mapping, false, name, value) ||
        XoStringIsEmpty(static_cast<XoStringRef>(value)))
        return nullptr;
    // The extra reference keeps the path alive for the caller even if its entry is later replaced
    // or the mapping is finalized.
    return XoValueRetainAs(static_cast<XoStringRef>(value));
}

void XoLibraryMappingFinalize() {
    XoValueRelease(s_mapping);
    // With the pointer null again, a later lookup misses and a later store builds a fresh array.
    s_mapping = nullptr;
}

void XoEngineGetLibraryMapping(XoExecContext& context, XoNameRef key, XoStringRef& r_value) {
    XoStringRef path = XoLibraryMappingCopyPath(key);
    // On this path r_value is not written.
    if (path == nullptr) return context.raiseError(kXoExecErrorLibraryMapping, key);
    r_value = path;
}

void XoEngineSetLibraryMapping(XoExecContext& context, XoNameRef key, XoStringRef value) {
    if (s_mapping == nullptr && !XoArrayCreateMutable(s_mapping))
        return context.raiseError(kXoExecErrorLibraryMapping, key);
    if (!XoArrayStoreValue(s_mapping, false, key, value)) context.raiseError(kXoExecErrorLibraryMapping, key);
}
