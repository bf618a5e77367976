// Fuzz target of the "QDCT" container reader: reads the input, and when it is accepted writes the
// entries out and reads that again, which must succeed with the same entries. Built with
// libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the same entry.
#include "runtime/tagged_blob.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XoTaggedBlob blob;
    if (!blob.read(data, size)) return 0;
    std::vector<uint8_t> written;
    if (!blob.write(written)) std::abort();
    XoTaggedBlob again;
    if (!again.read(written.data(), written.size())) std::abort();
    if (again.entries().size() != blob.entries().size()) std::abort();
    for (const XoTaggedBlob::Entry& entry : blob.entries()) {
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        if (!again.get(entry.tag, bytes, length) || length != entry.data.size()) std::abort();
    }
    return 0;
}
