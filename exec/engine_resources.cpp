// The global properties of engine resources whose owners come with later parts of the engine:
// the image cache (its limit is kept and answered; nothing is cached yet, so nothing is in use)
// and the loaded module extensions.
#include "exec/stored_properties.h"

#include "foundation/text/string.h"
#include "foundation/values/proper_list.h"
#include "modules/vm/extensions.h"
#include "script/interpreter/exec_context.h"

namespace {

uint32_t s_image_cache_limit = 268435456;

} // namespace

void XoEngineGetImageCacheLimit(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = s_image_cache_limit;
}

void XoEngineSetImageCacheLimit(XoExecContext&, XoNameRef, uint32_t value) {
    s_image_cache_limit = value;
}

void XoEngineGetImageCacheUsage(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = 0;
}

void XoEngineGetLoadedExtensions(XoExecContext& context, XoNameRef, XoProperListRef& r_value) {
    if (!XoExtensionListLoaded(r_value)) context.failOutOfMemory();
}
