// Fuzz target of the payload archive reader: the bytes as an archive; every entry listed,
// described, extracted (the chunks checked against the declared size) and read whole.
#include "installer/payload_archive.h"
#include "installer/tests/fuzz/installer_fuzz.h"

#include "foundation/values/memory.h"

#include <cstdlib>

namespace {

bool CheckChunk(void*, const uint8_t*, uint32_t length, uint32_t offset, uint32_t total) {
    if (uint64_t(offset) + length > total) std::abort();
    return true;
}

bool Visit(void* user, XoStringRef name) {
    auto* archive = static_cast<XoPayloadArchive*>(user);
    XoPayloadDescription description{};
    if (!XoPayloadFindItem(archive, name, description)) std::abort();
    XoPayloadExtractItem(archive, name, CheckChunk, nullptr);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (XoPayloadReadItem(archive, name, bytes, length)) {
        if (length != description.uncompressed_size) std::abort();
        XoMemoryDeallocate(bytes);
    }
    return true;
}

} // namespace

int XoPayloadFuzzInput(const uint8_t* data, size_t size) {
    XoPayloadArchive* archive = nullptr;
    if (!XoPayloadOpenArchive(data, size, false, archive)) return 0;
    XoPayloadListItems(archive, Visit, archive);
    XoPayloadCloseArchive(archive);
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoPayloadFuzzInput(data, size) : 0;
}
#endif
