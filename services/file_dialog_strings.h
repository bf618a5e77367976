// The string work of the engine's file and folder dialogs, apart from any window: the filter
// string made of a script's filter text or type list (name and pattern strings in pairs, each
// ended by a NUL, the whole ended by one more), the pairs a dialog offers, the initial folder
// and file name derived from a default path, and the result text of a types dialog (the chosen
// type's display name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The option bits of the file and folder dialogs.
inline constexpr uint32_t kXoFileDialogSheet = 1;
inline constexpr uint32_t kXoFileDialogMultiple = 2;
inline constexpr uint32_t kXoFileDialogFromTypes = 4;
inline constexpr uint32_t kXoFileDialogSave = 8;
inline constexpr uint32_t kXoFileDialogFolder = 16;

// A filter text: empty gives "All Files (*.*)" with "*.*"; a text with neither a line end nor a
// comma names itself; otherwise every line end and comma separates the strings.
std::u16string XoWindowsFilterFromString(const std::u16string& filter);
// Type texts "name|ext,ext|…": each gives its name with the patterns "*.ext;*.ext" ("*.*"
// without extensions); a text with no parts or one empty part is skipped.
std::u16string XoWindowsFilterFromTypes(const std::vector<std::u16string>& types);

// The (name, pattern) pairs of a filter string, up to its closing double NUL; a lone last name
// has an empty pattern.
struct XoFileDialogFilterPair {
    std::u16string name;
    std::u16string pattern;
};
std::vector<XoFileDialogFilterPair> XoFileDialogFilterPairs(const std::u16string& filter);

// The display name of the chosen pair (1-based index) of a filter string; empty when there is
// no such pair.
std::u16string XoFileDialogTypeResult(const std::u16string& filter, uint32_t index);

// Where a file dialog starts, from its default path (already normalised, in engine form):
// an existing folder is the folder; otherwise a save dialog takes the last part as its file
// name and the part before it as its folder when that exists, an open or folder dialog only the
// folder. `folder_exists` answers for a path.
struct XoFileDialogStart {
    std::u16string folder; // empty: none
    std::u16string file_name;
};
XoFileDialogStart XoFileDialogStartFrom(const std::u16string& path, bool save,
                                        bool (*folder_exists)(const std::u16string& path));
