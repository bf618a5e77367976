// Fuzz target of the decoders of outside bytes and text: base64, URL coding and every text
// encoding the text functions name. The first byte picks the decoder, the rest is its input.
// Whatever a decoder makes, encoded again and decoded once more, is what it made: nothing is
// lost or changed on a second pass, and no input faults.
#include "exec/tests/fuzz/exec_fuzz.h"
#include "exec/text_encodings.h"

#include "foundation/io/byte_filters.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kEncodings[] = {kXoTextEncodingASCII,     kXoTextEncodingNative, kXoTextEncodingMacRoman,
                                   kXoTextEncodingISOLatin1, kXoTextEncodingUTF8,   kXoTextEncodingUTF16,
                                   kXoTextEncodingUTF32};

bool SameData(XoDataRef a, XoDataRef b) {
    uint32_t length = XoDataGetLength(a);
    return length == XoDataGetLength(b) &&
           (length == 0 || std::memcmp(XoDataGetBytePtr(a), XoDataGetBytePtr(b), length) == 0);
}

void Base64(XoStringRef text) {
    XoAutoRef<XoData> bytes;
    if (!XoBase64Decode(text, bytes.out())) return;
    XoAutoRef<XoString> encoded;
    XoAutoRef<XoData> again;
    if (!XoBase64Encode(bytes.get(), encoded.out()) || !XoBase64Decode(encoded.get(), again.out()) ||
        !SameData(bytes.get(), again.get()))
        std::abort();
}

void Url(XoStringRef text, bool utf8) {
    XoAutoRef<XoString> decoded;
    if (!XoUrlDecode(text, utf8, decoded.out())) return;
    XoAutoRef<XoString> encoded;
    XoAutoRef<XoString> again;
    if (!XoUrlEncode(decoded.get(), utf8, encoded.out()) || !XoUrlDecode(encoded.get(), utf8, again.out()) ||
        !XoStringIsEqualTo(decoded.get(), again.get(), kXoStringOptionsExact))
        std::abort();
}

void Decode(const uint8_t* bytes, uint32_t count, uint32_t encoding) {
    XoAutoRef<XoString> text;
    if (!XoEncodingDecodeBytes(bytes, count, encoding, text.out())) return;
    XoAutoRef<XoData> encoded;
    XoAutoRef<XoString> again;
    if (!XoEncodingEncodeString(text.get(), encoding, encoded.out())) return;
    // A character the set lacks became "?" on the way out; what comes back then is read again.
    XoAutoRef<XoString> twice;
    XoAutoRef<XoData> reencoded;
    if (!XoEncodingDecodeBytes(XoDataGetBytePtr(encoded.get()), XoDataGetLength(encoded.get()), encoding,
                               again.out()) ||
        !XoEncodingEncodeString(again.get(), encoding, reencoded.out()) ||
        !XoEncodingDecodeBytes(XoDataGetBytePtr(reencoded.get()), XoDataGetLength(reencoded.get()), encoding,
                               twice.out()) ||
        !XoStringIsEqualTo(again.get(), twice.get(), kXoStringOptionsExact))
        std::abort();
}

} // namespace

int XoTextDecodingFuzzInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 65536) return 0;
    uint8_t choice = data[0];
    const uint8_t* rest = data + 1;
    uint32_t count = uint32_t(size - 1);
    uint32_t picked = choice % uint32_t(3 + std::size(kEncodings));
    if (picked < 3) {
        XoAutoRef<XoString> text;
        if (XoStringCreateWithBytes(rest, count, kXoStringEncodingUTF8, false, text.out())) {
            if (picked == 0) Base64(text.get());
            if (picked == 1) Url(text.get(), false);
            if (picked == 2) Url(text.get(), true);
        }
    } else {
        Decode(rest, count, kEncodings[picked - 3]);
    }
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoTextDecodingFuzzInput(data, size) : 0;
}
#endif
