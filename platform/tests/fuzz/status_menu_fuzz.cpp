// Fuzz target of the status icon's menu text: every line is one item with ids 1, 2, ... in line
// order, nesting stops at its depth cap, and every item's path is found and ends with its tag
// (else its label).
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/x11/status_menu.h"

#include <cstdlib>
#include <string>

namespace {

void Check(const std::vector<XoMenuTextItem>& all, const std::vector<XoMenuTextItem>& items, uint32_t level,
           int32_t& x_next) {
    if (level > 33) std::abort();
    for (const XoMenuTextItem& item : items) {
        if (item.id != x_next++ || item.depth > 32) std::abort();
        std::string path;
        if (!XoMenuItemPath(all, item.id, path)) std::abort();
        const std::string& data = item.data();
        if (path.size() < data.size() || path.compare(path.size() - data.size(), data.size(), data) != 0)
            std::abort();
        Check(all, item.children, level + 1, x_next);
    }
}

} // namespace

int XoStatusMenuFuzzInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<XoMenuTextItem> items = XoMenuFromText(text);
    int32_t next = 1;
    Check(items, items, 0, next);
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoStatusMenuFuzzInput(data, size);
}
#endif
