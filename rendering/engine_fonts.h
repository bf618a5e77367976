// The engine's fonts: the font files loaded at run time (into the graphics layer's private
// collection) and the platform's answers for the lists of font names, sizes and styles.
#pragma once

#include "foundation/values/proper_list.h"
#include "foundation/values/value.h"

#include <cstdint>

// Starts the graphics layer's font state on first use (the fontconfig configuration named by
// FONTCONFIG_FILE, else the system's); false when fontconfig or FreeType cannot start.
bool XoFontsStartPlatform();

// Loads a font file (an absolute path) for this process. A path already loaded with the same flag
// is success; one loaded with the other flag is unloaded first. The globally form is loaded the
// same way: a font installed for every process is the desktop's business, not the engine's.
bool XoFontLoadFile(XoStringRef path, bool globally);
// A path that is not loaded is success at once.
bool XoFontUnloadFile(XoStringRef path);
// The loaded paths, newest first.
bool XoFontListLoadedFiles(XoProperListRef& r_list);
// Unloads every file (shutdown).
void XoFontFinalize();

// The platform's lists: the installed and private family names sorted in exact order, the sizes
// ("0": every size) and the styles ("plain", "bold", "italic", "bold-italic"), joined with line feeds.
bool XoFontNamesList(XoStringRef& r_list);
bool XoFontSizesList(XoStringRef& r_list);
bool XoFontStylesList(XoStringRef& r_list);
// The Windows character set of the font a family name resolves to (0 when none resolves).
uint32_t XoFontCharsetOfFamily(XoStringRef family);
