// Fuzz target of the section lookup in an executable's section header table: the bytes are an
// executable file (held in memory, named through /proc/self/fd), and each of the sections the
// installer reads is either refused or mapped as exactly the bytes of the file range its header
// names, inside the file and never empty.
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/win32api/image_sections.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int XoImageSectionFuzzInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    int descriptor = memfd_create("image-section-fuzz", MFD_CLOEXEC);
    if (descriptor < 0) return 0;
    bool written = size == 0 || write(descriptor, data, size) == ssize_t(size);
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    for (const char* name : {".project", ".payload", ".shstrtab", ""}) {
        const uint8_t* view = nullptr;
        const uint8_t* bytes = nullptr;
        uint64_t view_size = 0;
        uint64_t section_size = 0;
        if (!written || !XoWin32FindFileSection(path, name, view, view_size, bytes, section_size)) continue;
        if (section_size == 0 || bytes < view || bytes + section_size > view + view_size) std::abort();
        // The mapped bytes are the file's own, at an offset inside it.
        const uint8_t* found = nullptr;
        for (size_t offset = 0; offset + section_size <= size && found == nullptr; offset++)
            if (offset % 4096 == size_t(bytes - view) % 4096 &&
                std::memcmp(data + offset, bytes, section_size) == 0)
                found = data + offset;
        if (found == nullptr) std::abort();
        XoWin32UnmapFileView(view, view_size);
    }
    close(descriptor);
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoImageSectionFuzzInput(data, size);
}
#endif
