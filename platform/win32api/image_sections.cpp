// ELF section lookup over the host's <elf.h> structures, and read-only file views over mmap.
#include "platform/win32api/image_sections.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

bool ReadAt(int descriptor, void* buffer, size_t size, uint64_t offset) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t count = pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<size_t>(count);
        offset += static_cast<uint64_t>(count);
    }
    return true;
}

// The file range of the named section of an open 64-bit little-endian ELF file.
bool LocateSection(int descriptor, uint64_t file_size, const char* name, uint64_t& r_offset,
                   uint64_t& r_size) {
    Elf64_Ehdr header;
    if (file_size < sizeof header || !ReadAt(descriptor, &header, sizeof header, 0)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return false;
    uint64_t table_size = uint64_t(header.e_shnum) * sizeof(Elf64_Shdr);
    if (header.e_shoff > file_size || table_size > file_size - header.e_shoff) return false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(descriptor, sections.data(), table_size, header.e_shoff)) return false;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_offset > file_size || names.sh_size > file_size - names.sh_offset ||
        names.sh_size > (1u << 24))
        return false;
    std::vector<char> text(names.sh_size + 1, 0);
    if (!ReadAt(descriptor, text.data(), names.sh_size, names.sh_offset)) return false;
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= names.sh_size || std::strcmp(text.data() + section.sh_name, name) != 0)
            continue;
        // A section without file bytes (or running past the file) is no section here.
        if (section.sh_type == SHT_NOBITS || section.sh_offset > file_size ||
            section.sh_size > file_size - section.sh_offset)
            return false;
        r_offset = section.sh_offset;
        r_size = section.sh_size;
        return true;
    }
    return false;
}

// Maps [offset, offset + size) of the file read-only; the view starts at the page below.
bool MapRange(int descriptor, uint64_t offset, uint64_t size, const uint8_t*& r_view, uint64_t& r_view_size,
              const uint8_t*& r_bytes) {
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    uint64_t start = offset / page * page;
    uint64_t length = offset - start + size;
    if (length == 0) return false;
    void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor, static_cast<off_t>(start));
    if (view == MAP_FAILED) return false;
    r_view = static_cast<const uint8_t*>(view);
    r_view_size = length;
    r_bytes = r_view + (offset - start);
    return true;
}

struct MappedSection {
    std::string name;
    const uint8_t* bytes;
    uint64_t size;
};

std::mutex g_sections_lock;
std::vector<MappedSection> g_sections;

} // namespace

bool XoWin32FindFileSection(const std::string& host, const char* name, const uint8_t*& r_view,
                            uint64_t& r_view_size, const uint8_t*& r_bytes, uint64_t& r_size) {
    int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool found = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
                 LocateSection(descriptor, static_cast<uint64_t>(info.st_size), name, offset, size) &&
                 size > 0 && MapRange(descriptor, offset, size, r_view, r_view_size, r_bytes);
    close(descriptor);
    if (found) r_size = size;
    return found;
}

bool XoWin32FindImageSection(const char* name, const uint8_t*& r_bytes, uint64_t& r_size) {
    std::lock_guard<std::mutex> hold(g_sections_lock);
    for (const MappedSection& section : g_sections) {
        if (section.name == name) {
            r_bytes = section.bytes;
            r_size = section.size;
            return true;
        }
    }
    const uint8_t* view = nullptr;
    uint64_t view_size = 0;
    const uint8_t* bytes = nullptr;
    uint64_t size = 0;
    // The views stay mapped until the process ends: the readers borrow them.
    if (!XoWin32FindFileSection("/proc/self/exe", name, view, view_size, bytes, size)) return false;
    g_sections.push_back({name, bytes, size});
    r_bytes = bytes;
    r_size = size;
    return true;
}

namespace {

// Cuts the section's bytes out of the ELF image in place, moving every later byte down by a
// multiple of the alignment the later sections and the section table need.
void CutSection(std::vector<uint8_t>& image, uint64_t offset, uint64_t size) {
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    uint64_t end = offset + size;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), image.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    uint64_t alignment = 16;
    for (const Elf64_Shdr& section : sections) {
        uint64_t section_end = section.sh_offset + (section.sh_type == SHT_NOBITS ? 0 : section.sh_size);
        if (section.sh_offset == offset && section.sh_size == size) continue;
        // Another section inside the bytes to cut, or one that spans them: nothing is cut.
        if (section.sh_type != SHT_NOBITS && section.sh_size > 0 && section.sh_offset < end &&
            section_end > offset)
            return;
        if (section.sh_offset >= end) alignment = std::max<uint64_t>(alignment, section.sh_addralign);
    }
    if (header.e_shoff < end && header.e_shoff + sections.size() * sizeof(Elf64_Shdr) > offset) return;
    // The segments' bytes (what is loaded) all lie before the cut.
    if (header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phoff + uint64_t(header.e_phnum) * sizeof(Elf64_Phdr) > image.size())
        return;
    for (uint16_t i = 0; i < header.e_phnum; i++) {
        Elf64_Phdr segment;
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_filesz > 0 && segment.p_offset + segment.p_filesz > offset) return;
    }
    if (alignment > 4096 || (alignment & (alignment - 1)) != 0) return;
    uint64_t shift = size / alignment * alignment;
    if (shift == 0) return;
    for (Elf64_Shdr& section : sections) {
        if (section.sh_offset == offset && section.sh_size == size)
            section.sh_size = 0;
        else if (section.sh_offset >= end)
            section.sh_offset -= shift;
    }
    if (header.e_shoff >= end) header.e_shoff -= shift;
    image.erase(image.begin() + static_cast<std::ptrdiff_t>(offset),
                image.begin() + static_cast<std::ptrdiff_t>(offset + shift));
    std::memcpy(image.data(), &header, sizeof header);
    std::memcpy(image.data() + header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr));
}

} // namespace

bool XoWin32ReadImageWithoutSection(const char* name, std::vector<uint8_t>& r_bytes) {
    int descriptor = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat info;
    bool read = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (read) {
        r_bytes.resize(static_cast<size_t>(info.st_size));
        read = ReadAt(descriptor, r_bytes.data(), r_bytes.size(), 0);
    }
    uint64_t offset = 0;
    uint64_t size = 0;
    bool found = read && LocateSection(descriptor, r_bytes.size(), name, offset, size);
    close(descriptor);
    if (!read) return false;
    if (found && size > 0) CutSection(r_bytes, offset, size);
    return true;
}

bool XoWin32MapFileView(const std::string& host, const uint8_t*& r_view, uint64_t& r_size) {
    // Without blocking: opening a named pipe for reading would wait for a writer forever.
    int descriptor = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    struct stat info;
    const uint8_t* bytes = nullptr;
    uint64_t view_size = 0;
    bool mapped = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                  MapRange(descriptor, 0, static_cast<uint64_t>(info.st_size), r_view, view_size, bytes);
    close(descriptor);
    if (mapped) r_size = view_size;
    return mapped;
}

void XoWin32UnmapFileView(const uint8_t* view, uint64_t size) {
    if (view != nullptr) munmap(const_cast<uint8_t*>(view), size);
}
