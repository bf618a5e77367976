// URLs as containers. The local forms are served here: "file:" (a text file), "binfile:" (a
// binary file) and "resfile:" (a file's resource data, which this host does not have). Every
// other well-formed URL is handed to the scripts by a message ("getURL", "putURL") sent along
// the executing object's message path; the handler answers through the URL result variable.
//
// Every operation takes the execution context first; a value result is a new reference the
// caller owns. Soft failures are texts in "the result" ("invalid URL: %@", "can't open file",
// "error reading file", "error writing file"); hard ones (memory, a failing handler) leave the
// context's status at error.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstdint>

class XoExecContext;
struct XoTextChunkMark;
struct XoUrlChunkMark;

// The local URL forms. The prefix is compared caselessly and must be followed by at least one
// character, the path.
enum XoUrlLocalForm : uint32_t {
    kXoUrlLocalFormNone = 0,
    kXoUrlLocalFormFile = 1,
    kXoUrlLocalFormBinFile = 2,
    kXoUrlLocalFormResFile = 3,
};

// The local form of the text; for a local form `r_path_start` is the index of the path.
XoUrlLocalForm XoUrlGetLocalForm(XoStringRef url, uint32_t& r_path_start);

// A letter, then letters, digits, "+", "-" or "."; true when that run is the whole text, or
// when a colon follows a run of at least two characters with at least one character after it
// (so a drive letter and colon is not a scheme).
bool XoUrlIsValid(XoStringRef text);

// The URL's content: a string for "file:", data for "binfile:", empty for "resfile:"; for any
// other URL the value of the URL result variable after "getURL" was sent. An invalid URL sets
// the result to "invalid URL: %@" and gives empty, as does a file that cannot be read (with
// the result saying so). False only with the context's status at error.
bool XoUrlGet(XoExecContext& context, XoStringRef url, XoValueRef& r_value);
// The bytes of a "binfile:" URL handed to the sink in blocks as the file is read, never held
// whole. False, with nothing handed over and the result untouched, for any other URL, where the
// disk is closed to scripts, or when the file cannot be opened: XoUrlGet then says why. A read
// that fails half way sets the result to "error reading file" (as XoUrlGet does) and sets
// r_failed; a sink's false stops the reading, with the status at error.
bool XoUrlStreamBinFile(XoExecContext& context, XoStringRef url,
                        bool (*sink)(void* sink_user, const uint8_t* bytes, size_t length), void* sink_user,
                        bool& r_failed);

// Stores the value at the URL: "file:" as text, "binfile:" as bytes, any other URL through
// "putURL" (value, URL). Soft failures as for XoUrlGet; false only with the status at error.
bool XoUrlPut(XoExecContext& context, XoStringRef url, XoValueRef value);

// Sets the result to "invalid URL: %@" with the text; false when memory ran out (status error).
bool XoUrlSetInvalidResult(XoExecContext& context, XoStringRef url);

// The URL's content (XoUrlGet) as a string, marked from 0 to its end.
bool XoNetworkMarkUrlContent(XoExecContext& context, XoStringRef url, XoTextChunkMark& r_mark);

// Put into, after or before (kXoPutMode...) a URL or a marked range of it. With a marked range
// (a text chunk type in the mark) the range of a copy of the marked text takes the value's
// string form: into replaces it, before inserts at its start, after at its end. Into the whole
// URL stores the value itself; before or after joins it to the content in the mark, as strings
// when the value is a string and as data otherwise. The result is cleared before the store.
bool XoNetworkExecPutIntoUrlMark(XoExecContext& context, XoValueRef value, uint32_t mode,
                                 const XoUrlChunkMark& mark);
