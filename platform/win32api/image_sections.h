// Sections of the running executable and read-only file views: the stand-in for finding a
// section in the running module's headers and for mapping a file. The executable is an ELF file
// (/proc/self/exe); a section is found by its name in the section header table and its bytes
// are mapped read-only from the file, once per section for the life of the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of the section whose name equals `name` exactly; false when the executable has no
// such section or its table is damaged.
bool XoWin32FindImageSection(const char* name, const uint8_t*& r_bytes, uint64_t& r_size);
// The same in another ELF file (a host path), for tools and tests; the view is the caller's to
// unmap with XoWin32UnmapFileView.
bool XoWin32FindFileSection(const std::string& host, const char* name, const uint8_t*& r_view,
                            uint64_t& r_view_size, const uint8_t*& r_bytes, uint64_t& r_size);
// The running executable's bytes with the data of the named section left out (its header kept,
// holding no bytes): a copy of the program that needs none of that section. The section's
// bytes are cut only when no segment and no other section lies within them; otherwise, and when
// there is no such section, the bytes are the whole file. False when the file cannot be read.
bool XoWin32ReadImageWithoutSection(const char* name, std::vector<uint8_t>& r_bytes);
// A read-only view of a whole existing file. An empty file cannot be mapped.
bool XoWin32MapFileView(const std::string& host, const uint8_t*& r_view, uint64_t& r_size);
void XoWin32UnmapFileView(const uint8_t* view, uint64_t size);
