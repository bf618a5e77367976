// Line reading for the text-based image formats.
#include "images/formats/text_lines.h"

#include "foundation/values/error.h"
#include "images/formats/image_loader.h"

// Feeds the text readers from a stream one byte at a time, so nothing past the line feed is
// consumed, and reports how much input is left.
bool XoImageReadLine(XoStreamRef stream, size_t capacity, std::string& r_line) {
    r_line.clear();
    bool any = false;
    char c;
    while (XoImageStreamRead(stream, &c, 1)) {
        any = true;
        if (c == '\n') break;
        if (r_line.size() + 1 < capacity) r_line.push_back(c);
    }
    if (!r_line.empty() && r_line.back() == '\r') r_line.pop_back();
    return any;
}

uint64_t XoImageStreamRemaining(XoStreamRef stream) {
    uint32_t available = 0;
    if (XoStreamGetAvailableForRead(stream, available)) return available;
    // Not knowing the count is no failure, so only a pending out-of-memory error is kept.
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    return UINT64_MAX;
}
