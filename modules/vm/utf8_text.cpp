// UTF-8 text of foundation strings.
#include "modules/vm/utf8_text.h"

#include "foundation/text/encoding.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

// Converts between foundation strings and UTF-8 bytes; reading copies the converted buffer into a
// std::string and frees it.
std::string XoScriptUtf8Of(XoStringRef string) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !XoStringConvertToUTF8(string, bytes, count)) return {};
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// The length goes along with the bytes, so the view needs no terminating zero.
bool XoScriptStringCreateWithUtf8(std::string_view text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}
