// What the system layer's units share: their start-up and shutdown steps, the host form of an
// engine path and the raising of file errors. Not for use outside foundation/io.
#pragma once

#include "foundation/values/value.h"

#include <cstdio>

// The file and stream error types and the empty standard-stream cache; shutdown releases the
// cached standard streams (flushing, never closing them) and the error types.
bool XoSFilesInitialize();
void XoSFilesFinalize();

// A validated engine path as the host's NUL-terminated UTF-8 text, a drive prefix such as
// "C:" turned into the host's root. Frees its text on destruction.
class XoSHostPath {
  public:
    XoSHostPath() = default;
    XoSHostPath(const XoSHostPath&) = delete;
    XoSHostPath& operator=(const XoSHostPath&) = delete;
    ~XoSHostPath();

    // Fails with the invalid-path error for a path the engine's rules refuse.
    bool set(XoStringRef path);
    const char* text() const { return m_text; }

  private:
    char* m_text = nullptr;
};

// Raises a file input/output error with the message template, "path" and the host's report
// of the errno value (see XoSErrorCopyReport); always false.
bool XoSThrowFileError(const char* message_template, XoStringRef path, int error_number,
                       bool runtime = false);
