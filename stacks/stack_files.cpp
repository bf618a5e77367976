// The stack-file list with its "name,file" lines and relative paths.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"

#include <new>

namespace {

bool StartsRelative(XoStringRef path) {
    return XoStringBeginsWithCString(path, "./", kXoStringOptionsExact) ||
           XoStringBeginsWithCString(path, ".\\", kXoStringOptionsExact);
}

// The text up to and including the last "/", or false when it holds none.
bool FolderOf(XoStringRef path, XoStringRef& r_folder) {
    uint32_t length = XoStringGetLength(path);
    // The index runs one past the character tested, so it doubles as the length to copy and keeps
    // the slash: "/a/b/c.x" gives i = 5 and "/a/b/".
    for (uint32_t i = length; i > 0; i--)
        if (XoStringGetCharAtIndex(path, i - 1) == '/')
            return XoStringCopySubstring(path, XoRange{0, i}, r_folder);
    return false;
}

} // namespace

// The old list is released before the new text is parsed, so a failure here does not bring it
// back.
bool XoStack::setStackFiles(XoStringRef text) {
    freeStackFiles();
    uint32_t length = XoStringGetLength(text);
    // Count the lines first, so that the table is allocated once.
    uint32_t lines = 0;
    for (uint32_t i = 0; i < length; i++)
        if (XoStringGetCharAtIndex(text, i) == '\n') lines++;
    // A last line without a newline still counts: "a,b\nc,d" holds one newline but two lines.
    if (length > 0 && XoStringGetCharAtIndex(text, length - 1) != '\n') lines++;
    if (lines == 0) return true;
    // The entry count is kept in 16 bits, so lines past 65535 are dropped.
    if (lines > 0xFFFF) lines = 0xFFFF;
    StackFile* table = nullptr;
    if (!XoMemoryAllocateTyped(lines, table)) return false;
    uint16_t count = 0;
    uint32_t start = 0;
    while (start < length && count < lines) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != '\n')
            end++;
        // The first comma splits the line, so a file path may hold commas itself: "Tools,a,b.x"
        // names the file "a,b.x".
        uint32_t comma = start;
        while (comma < end && XoStringGetCharAtIndex(text, comma) != ',')
            comma++;
        // A line without a comma, or with nothing after it, names no file.
        if (comma < end && comma + 1 < end) {
            XoStringRef stack_name = nullptr;
            XoStringRef file = nullptr;
            if (!XoStringCopySubstring(text, XoRange{start, comma - start}, stack_name) ||
                !XoStringCopySubstring(text, XoRange{comma + 1, end - comma - 1}, file)) {
                XoValueRelease(stack_name);
                // The table is still local here, so the entries already filled must be released by
                // hand.
                for (uint16_t i = 0; i < count; i++) {
                    XoValueRelease(table[i].stackName);
                    XoValueRelease(table[i].file);
                }
                XoMemoryDeallocate(table);
                return false;
            }
            // The entry takes over both references. Skipped lines do not advance the count, so the
            // table may be longer than its used part.
            table[count++] = StackFile{stack_name, file};
        }
        start = end + 1;
    }
    m_stack_files = table;
    m_stack_file_count = count;
    setFlag(count != 0, kXoStackFlagHasStackFiles);
    return true;
}

// The first matching entry wins, ignoring case. No match answers true with an empty path, so
// callers must test the path too.
bool XoStack::getStackFileFor(XoStringRef stack_name, XoStringRef& r_path) const {
    for (uint16_t i = 0; i < m_stack_file_count; i++) {
        if (!XoStringIsEqualTo(m_stack_files[i].stackName, stack_name, kXoStringOptionsCaseless)) continue;
        XoStringRef file = m_stack_files[i].file;
        bool absolute = XoStringBeginsWithCString(file, "/", kXoStringOptionsExact) ||
                        (XoStringGetLength(file) > 1 && XoStringGetCharAtIndex(file, 1) == ':');
        XoAutoRef<XoString> folder;
        if (XoStringIsEmpty(m_file_name) || absolute || !FolderOf(m_file_name, folder.out()))
            return XoStringCopy(file, r_path);
        // With the stack at "/a/b/main.x", "lib/t.x" becomes "/a/b/lib/t.x". A leading "./" stays
        // in the result, unlike in resolveRelativePath.
        return XoStringCreateWithStrings(r_path, folder.get(), file);
    }
    return XoStringCopy(kXoEmptyString, r_path);
}

bool XoStack::resolveRelativePath(XoStringRef path, XoStringRef& r_resolved) const {
    if (path == nullptr || XoStringIsEmpty(path)) return false;
    XoStringRef base = m_file_name;
    // A stack without a file name borrows its parent's, looking one level up only.
    if (XoStringIsEmpty(base)) {
        XoStack* owner = From(getParent());
        base = owner != nullptr ? owner->getFileName() : kXoEmptyString;
    }
    XoAutoRef<XoString> folder;
    if (XoStringIsEmpty(base) || !FolderOf(base, folder.out())) return false;
    XoAutoRef<XoString> rest;
    // Only a leading "./" or ".\" is cut: beside "/a/b/main.x", "./img/p.png" gives
    // "/a/b/img/p.png", while "../p.png" keeps its dots.
    uint32_t skip = StartsRelative(path) ? 2 : 0;
    if (!XoStringCopySubstring(path, XoRange{skip, XoStringGetLength(path) - skip}, rest.out())) return false;
    return XoStringCreateWithStrings(r_resolved, folder.get(), rest.get());
}
