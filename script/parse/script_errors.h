// The script error lists. The parser and the executor report errors as numbers with a position
// and an optional hint; a list holds them as text lines "code,line,column" or
// "code,line,column,hint", separated by line feeds. Error texts are not part of the program.
#pragma once

#include "foundation/values/value.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoScriptPoint;

class XoScriptErrorList {
  public:
    // A list holds at most this many lines; later errors are lost.
    static constexpr uint16_t kMaximumLines = 1025;

    XoScriptErrorList() = default;
    XoScriptErrorList(const XoScriptErrorList&) = delete;
    XoScriptErrorList& operator=(const XoScriptErrorList&) = delete;

    // Makes the list's text (empty and mutable); `releaseText` drops it again.
    bool createText();
    void releaseText();

    // The recording forms. While Xoerrorlock is above 0 or the list is locked they do nothing.
    // Each answers false (pending error) only when memory runs out; the line is then lost.
    // Position by the script point's position rule, hint = the current token's text.
    bool add(uint16_t code, XoScriptPoint& point);
    bool addAt(uint16_t code, uint16_t line, uint16_t column);
    bool addUnsigned(uint16_t code, uint16_t line, uint16_t column, uint32_t number);
    bool addCString(uint16_t code, uint16_t line, uint16_t column, const char* hint);
    // Hint = the value's string form; a null value, or one without a string form, gives none.
    bool addValue(uint16_t code, uint16_t line, uint16_t column, XoValueRef value);

    // The common step: records the first position, keeps the cap and appends the line (the hint
    // cut at its first line feed; null or empty means no hint). Ignores the lock.
    bool appendLine(uint16_t code, uint16_t line, uint16_t column, XoStringRef hint);

    bool copyText(XoStringRef& r_text) const;
    void getFirstPosition(uint16_t& r_line, uint16_t& r_column) const;
    // The text becomes a mutable copy of the string; the locked flag takes the given value.
    bool setText(XoStringRef text, bool locked);
    // Empties the text, forgets the first position, the count and the lock; for Xoexecerrors
    // also forgets Xoerrorobject.
    bool clear();

    uint16_t getCount() const { return m_count; }
    bool isEmpty() const;
    bool isLocked() const { return m_locked != 0; }
    // Whether add and its forms record at the moment.
    bool isRecording() const;
    XoStringRef getText() const { return m_text; }
    // Whether the report's header (the line that says where the error happened) was written for
    // the lines the list holds now: a failure that several messages pass on is reported once.
    // Emptying the list forgets it.
    bool isReported() const { return m_reported != 0; }
    void markReported() { m_reported = 1; }

  private:
    XoStringRef m_text = nullptr;
    uint16_t m_first_line = 0;
    uint16_t m_first_column = 0;
    uint16_t m_count = 0;
    uint8_t m_locked = 0;
    uint8_t m_reported = 0;
};

// The two lists of the engine, made at start-up, and the counter that suppresses recording in
// both while above 0 (raised around trial parses whose failure is expected).
extern XoScriptErrorList Xoparseerrors;
extern XoScriptErrorList Xoexecerrors;
extern int32_t Xoerrorlock;
// The object at which the current execution error occurred (a weak handle); clearing
// Xoexecerrors forgets it.
extern XoObjectHandle Xoerrorobject;

// Start-up and shutdown of the script language's shared state (the two lists).
bool XoScriptErrorsInitialize();
void XoScriptErrorsFinalize();

// Raises Xoerrorlock for the life of the guard: a trial parse whose failure is expected.
class XoErrorLockGuard {
  public:
    XoErrorLockGuard() { Xoerrorlock++; }
    ~XoErrorLockGuard() { Xoerrorlock--; }
    XoErrorLockGuard(const XoErrorLockGuard&) = delete;
    XoErrorLockGuard& operator=(const XoErrorLockGuard&) = delete;
};
