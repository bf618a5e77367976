// The process-wide list of external libraries and their loading.
#include "externals/external.h"

#include "externals/external_calls_internal.h"
#include "externals/external_handlers.h"
#include "externals/external_v0.h"
#include "externals/external_v1.h"
#include "externals/external_variables_internal.h"

#include "foundation//text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "runtime/library_loading.h"

#include <new>

namespace {

// Turns a library name into a shared XoExternal and keeps the loaded ones on a linked list headed
// by this pointer. XoExternalLoad matches the library value against the list, and for a new
// library picks the interface by entry point, links the object and prepares it. The reference
// count then drives the life cycle: leaving zero runs initialize, returning to zero runs finalize,
// and neither unlinks the object. XoExternalsUnloadAll empties the list, after dropping what still
// refers to the externals.
XoExternal* s_externals = nullptr;

// Accepts a leading slash or a letter followed by a colon: "/a" and "C:/a" pass, "lib" and "1:/a"
// do not. The length tests come before each indexing.
bool IsAbsolute(XoStringRef name) {
    uint32_t length = XoStringGetLength(name);
    if (length > 0 && XoStringGetCharAtIndex(name, 0) == '/') return true;
    if (length < 2 || XoStringGetCharAtIndex(name, 1) != ':') return false;
    XoUnichar drive = XoStringGetCharAtIndex(name, 0);
    return (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
}

} // namespace

// A relative name is never looked up in the current folder (whose contents the engine does not
// control) nor on the system's search path.
XoCustomValueRef XoExternalLoadLibrary(XoStringRef name) {
    if (IsAbsolute(name) || XoStringBeginsWithCString(name, "./", kXoStringOptionsExact))
        return XoLibraryLoad(name);
    XoAutoRef<XoString> dotted;
    if (!XoStringFormat(dotted.out(), "./%@", name)) {
        // Clears the error of the failed format, so the caller sees only a null result.
        XoErrorReset();
        return nullptr;
    }
    return XoLibraryLoad(dotted.get());
}

XoExternal::XoExternal(XoCustomValueRef library) : m_library(library) {}

XoExternal::~XoExternal() {
    XoLibraryRelease(m_library);
}

void* XoExternal::lookupSymbol(const char* name) const {
    return XoLibraryLookupCString(m_library, name);
}

XoExternal* XoExternalLoad(XoStringRef name) {
    if (name == nullptr || XoStringIsEmpty(name)) return nullptr;
    XoCustomValueRef library = XoExternalLoadLibrary(name);
    if (library == nullptr) return nullptr;
    XoExternal* external = nullptr;
    for (XoExternal* loaded = s_externals; loaded != nullptr; loaded = loaded->next) {
        // Different names can lead to the same library. The listed object already holds its own
        // library value, so the one just obtained is released.
        if (XoValueIsEqualTo(loaded->getLibrary(), library)) {
            external = loaded;
            XoLibraryRelease(library);
            break;
        }
    }
    if (external == nullptr) {
        // The version 1 entry point is tested first, so a library exporting both gets the version
        // 1 interface.
        if (XoLibraryLookupCString(library, "XoExternalDescribe") != nullptr)
            external = new (std::nothrow) XoExternalV1(library);
        else if (XoLibraryLookupCString(library, "getXtable") != nullptr)
            external = new (std::nothrow) XoExternalV0(library);
        // Reached with null both when neither symbol exists and when allocation failed; no object
        // has taken over the library yet, so it is released here.
        if (external == nullptr) {
            XoLibraryRelease(library);
            return nullptr;
        }
        // Linking comes before prepare, so an external that fails to prepare stays listed with
        // prepared false, and later loads of it return null without preparing it again.
        external->next = s_externals;
        s_externals = external;
        if (!external->prepare()) return nullptr;
        external->prepared = true;
    } else if (!external->prepared) {
        return nullptr;
    }
    // The count rises only after initialize succeeds; a failure leaves it at zero and the next
    // load tries again.
    if (external->references == 0 && !external->initialize()) return nullptr;
    external->references++;
    return external;
}

void XoExternalRelease(XoExternal* external) {
    // Stopping at zero keeps the unsigned count from wrapping round.
    if (external == nullptr || external->references == 0) return;
    if (--external->references == 0) external->finalize();
}

void XoExternalsUnloadAll() {
    // The dispatcher's list must go first: releasing its references can call finalize on externals
    // that the loop below deletes.
    XoDispatchReleaseExternals();
    XoExternalsDropIdleCallbacks();
    XoExternalReleaseResultVariable();
    XoExternalFreeLooseStrings();
    while (s_externals != nullptr) {
        XoExternal* external = s_externals;
        s_externals = external->next;
        delete external;
    }
}

XoExternal* XoExternalsFirst() {
    return s_externals;
}
