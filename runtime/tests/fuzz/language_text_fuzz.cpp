// Fuzz target of the conversions of text in the engine's "languages" (the code pages of their
// character sets, UTF-8 and UTF-16): the first byte picks the language, the rest is text in it.
// The count asked for first is the count written, a buffer one byte short is refused with the
// count it needs, decoding gives whole UTF-16 units, and text decoded, encoded and decoded again
// settles: the second round trip changes nothing.
#include "runtime/tests/fuzz/runtime_fuzz.h"

#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "runtime/language_tables.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Convert(const std::string& input, uint32_t language, bool decode) {
    uint32_t needed = 0;
    auto convert = decode ? XoTextDecodeLanguageInto : XoTextEncodeLanguageInto;
    convert(input.data(), uint32_t(input.size()), language, nullptr, 0, needed);
    std::string output(size_t(needed) + 1, '\x7f');
    uint32_t count = 0;
    if (needed > 0) {
        if (convert(input.data(), uint32_t(input.size()), language, output.data(), needed - 1, count) ||
            count != needed)
            std::abort();
    }
    if (!convert(input.data(), uint32_t(input.size()), language, output.data(), needed, count) ||
        count != needed || output[needed] != '\x7f')
        std::abort();
    output.resize(count);
    return output;
}

} // namespace

int XoLanguageTextFuzzInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 16384) return 0;
    // The languages 0 to 18 and one past them.
    uint32_t language = data[0] % 20;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string units = Convert(text, language, true);
    if (language != kXoLanguageUnicode && units.size() % 2 != 0) std::abort();
    std::string again = Convert(Convert(units, language, false), language, true);
    std::string twice = Convert(Convert(again, language, false), language, true);
    if (again != twice) std::abort();
    // The data forms answer what the buffer forms do.
    XoAutoRef<XoData> bytes;
    XoAutoRef<XoData> decoded;
    if (XoDataCreateWithBytes(data + 1, uint32_t(size - 1), bytes.out()) &&
        XoTextDecodeLanguage(bytes.get(), language, decoded.out()) &&
        (XoDataGetLength(decoded.get()) != units.size() ||
         (!units.empty() && std::memcmp(XoDataGetBytePtr(decoded.get()), units.data(), units.size()) != 0)))
        std::abort();
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/io/system_process.h"
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize() && XoSInitialize();
    return started ? XoLanguageTextFuzzInput(data, size) : 0;
}
#endif
