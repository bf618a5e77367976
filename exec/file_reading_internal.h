// The reading engine of open files, devices, processes and standard input: it turns the bytes of
// a record's read handle into script values by unit, by count or up to a text, waiting in the
// engine's wait loop (0.25 seconds a turn) while a process or a pipe has not given enough yet.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoExecContext;
struct XoProcessEntry;

// The outcome of a read: 0 success, 2 error ("error reading file"), 3 end of input ("eof"), 4
// time-out ("timed out").
enum : uint32_t {
    kXoReadStatusOk = 0,
    kXoReadStatusError = 2,
    kXoReadStatusEnd = 3,
    kXoReadStatusTimedOut = 4,
};

struct XoReadSource {
    // The record read from, found again after every wait (scripts may run meanwhile); null once
    // it is gone.
    XoProcessEntry* (*find)(void* context);
    void* context;
    // A process's output: ended processes are checked while waiting, and input at its end is
    // final only once the process has ended.
    bool process;
    // A pipe or a terminal (a process's output, standard input): a wait for it ends as soon as
    // data comes on its descriptor, and its time-out is counted by the clock. Other sources wait
    // in whole quarter seconds.
    bool pipe = false;
};
// Bytes a read takes ahead and does not use are kept in the record (XoProcessEntry::held) and
// come first in its next read; the owner of a file record gives them back to the file before
// anything that depends on its position.

// The time-out in seconds: milliseconds are divided by 1000, ticks by 60.
double XoReadTimeoutSeconds(double timeout, uint32_t time_unit);
// Reads `count` units (the read-unit codes of the read statement), or up to the count-th
// occurrence of the sentinel (an empty sentinel or the end-of-file character read to the end),
// then sets "it" and the result.
void XoReadForUnits(XoExecContext& context, const XoReadSource& source, uint32_t count, uint32_t unit,
                    double timeout);
void XoReadUntil(XoExecContext& context, const XoReadSource& source, XoStringRef sentinel, double timeout);
// The text as the bytes of a write in the encoding (file-encoding codes; 9 binary).
bool XoWriteEncode(XoStringRef text, uint32_t encoding, XoDataRef& r_bytes);
