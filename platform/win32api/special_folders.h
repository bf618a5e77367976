// Special folders by their Windows folder numbers, carried to the places a Linux desktop keeps
// them. Machine-wide folders lie below the system root: "/" unless TARVISH_SYSTEM_ROOT names
// another folder.
#pragma once

#include <cstdint>
#include <string>

enum : uint32_t {
    kXoFolderDesktop = 0,
    kXoFolderPrograms = 2,
    kXoFolderDocuments = 5,
    kXoFolderStartMenu = 11,
    kXoFolderFonts = 20,
    kXoFolderCommonPrograms = 0x17,
    kXoFolderCommonDesktop = 0x19,
    kXoFolderApplicationData = 26,
    kXoFolderLocalApplicationData = 0x1c,
    kXoFolderCommonApplicationData = 0x23,
    kXoFolderSystem = 36,
    kXoFolderProgramFiles = 0x26,
    kXoFolderHome = 40,
};

// The host folder of a number; false ("folder not found") for a number the table lacks or when
// the environment names no home.
bool XoWin32GetSpecialFolder(uint32_t number, std::string& r_folder);
// The system root without a trailing "/" (the empty string for "/").
std::string XoWin32SystemRoot();
// $TMPDIR, else /tmp, without a trailing "/".
std::string XoWin32TemporaryFolder();
// A new empty file with an unpredictable name ("tmp" and six characters) in a folder of this
// process's own (mode 0700, made once below the temporary folder); its host path.
bool XoWin32CreateTemporaryFile(std::string& r_path);
// Removes this process's temporary folder when it is empty (at shutdown).
void XoWin32RemoveTemporaryFolder();
