// URL get and put: the local file forms through the system layer's whole-file reads and
// writes, every other URL through a message to the executing object's message path.
#include "network/url_verbs.h"

#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/network_services.h"
#include "objects/message_path.h"
#include "platform/windows/io_handle.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Turns a URL's text into a file access or a script message and moves the content either way.
// XoUrlGetLocalForm is asked first, and only what it does not claim is tested with XoUrlIsValid. A
// get reads bytes and, for "file:", decodes them to text; a put goes the other way. Running out of
// memory sets the error status, while a file that a get or put cannot open, read or write leaves a
// text in the result so that the script goes on. Puts into part of a URL fetch the content, edit a
// copy and store it whole. Answers of getURL handlers travel through the global Xourlresult.
struct LocalPrefix {
    const char* text;
    XoUrlLocalForm form;
};

// No prefix is the beginning of another, so the order of the rows does not matter.
constexpr LocalPrefix kLocalPrefixes[] = {
    {"file:", kXoUrlLocalFormFile},
    {"binfile:", kXoUrlLocalFormBinFile},
    {"resfile:", kXoUrlLocalFormResFile},
};

bool IsSchemeChar(XoUnichar unit, bool first) {
    bool letter = (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
    if (first) return letter;
    return letter || (unit >= '0' && unit <= '9') || unit == '+' || unit == '-' || unit == '.';
}

// After a failed system-layer call: running out of memory stays pending and fails the
// context; any other failure is dropped and reported as the text in the result. Answers
// whether the caller may go on (with the result set).
bool ReportSoftFailure(XoExecContext& context, const char* text) {
    // This has to be asked before the reset below, which would drop the pending error and turn
    // lack of memory into an ordinary file failure.
    if (XoErrorIsPendingOutOfMemory()) {
        context.status = kXoExecStatusError;
        return false;
    }
    XoErrorReset();
    return context.setResultCString(text);
}

bool PathOf(XoExecContext& context, XoStringRef url, uint32_t path_start, XoStringRef& r_path) {
    // For "file:a.txt" the start is 5 and the length 10, which leaves the five characters "a.txt".
    // A local form is longer than its prefix, so the path is not empty.
    if (XoStringCopySubstring(url, {path_start, XoStringGetLength(url) - path_start}, r_path)) return true;
    context.status = kXoExecStatusError;
    return false;
}

// The file's bytes, or null (with the result saying why) when it cannot be read.
bool ReadFile(XoExecContext& context, XoStringRef path, XoDataRef& r_data) {
    if (XoSFileGetContents(path, r_data)) return true;
    if (XoErrorIsPendingOutOfMemory()) {
        context.status = kXoExecStatusError;
        return false;
    }
    // An existing file that fails is a read error; anything else cannot be opened.
    XoErrorReset();
    XoSFileType type = kXoSFileTypeFile;
    bool exists = XoSFileGetType(path, true, type) && type == kXoSFileTypeFile;
    // The query for the type can run out of memory itself, and that must not be reported as a file
    // that cannot be opened.
    if (!exists && XoErrorIsPendingOutOfMemory()) {
        context.status = kXoExecStatusError;
        return false;
    }
    XoErrorReset();
    // Null bytes together with a true answer mean that the reason is in the result; the caller has
    // to test for null before it uses them.
    r_data = nullptr;
    return context.setResultCString(exists ? "error reading file" : "can't open file");
}

// Bytes of a text file to text (the mark's encoding, line feeds).
bool DecodeText(XoExecContext& context, XoDataRef data, XoStringRef& r_text) {
    if (XoSystemDecodeTextFile(data, r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

bool WriteFile(XoExecContext& context, XoStringRef path, XoDataRef data) {
    if (XoSFileSetContents(path, data)) {
        // An empty result is how a script sees success, so a message from an earlier call must not
        // stay.
        context.clearResult();
        return true;
    }
    // The kind of error is read before ReportSoftFailure resets it. A stream error means that the
    // file was opened but not written.
    bool stream = XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoSStreamIOErrorTypeInfo;
    return ReportSoftFailure(context, stream ? "error writing file" : "can't open file");
}

// Text to the bytes of a text file: line feeds as this host writes them, native characters.
bool EncodeText(XoExecContext& context, XoValueRef value, XoDataRef& r_data) {
    XoAutoRef<XoString> text;
    // Data is turned into text as well, so its line ends change just like those of a string.
    if (!context.convertToString(value, text.out()) || !XoSystemEncodeTextFile(text.get(), r_data)) {
        context.status = kXoExecStatusError;
        return false;
    }
    return true;
}

// The URL library answers even while messages are locked: the lock is lifted for the send.
bool SendUrlMessage(XoExecContext& context, const char* message, const XoValueRef* parameters,
                    uint32_t count) {
    // The old value is kept and put back, also when the send fails, so a caller that had messages
    // unlocked does not end up locked.
    bool locked = Xolockmessages;
    Xolockmessages = false;
    bool sent = XoNetworkSendMessage(context, message, parameters, count);
    Xolockmessages = locked;
    return sent;
}

XoVariable* UrlResultVariable(XoExecContext& context) {
    XoNameRef name = XoNAME("Xourlresult");
    // The global is created on first use. Null is answered only with the error status already set,
    // so callers just return.
    XoVariable* variable = name != nullptr ? XoVariableEnsureGlobal(name) : nullptr;
    if (variable == nullptr) context.status = kXoExecStatusError;
    return variable;
}

} // namespace

XoUrlLocalForm XoUrlGetLocalForm(XoStringRef url, uint32_t& r_path_start) {
    uint32_t length = XoStringGetLength(url);
    for (const LocalPrefix& prefix : kLocalPrefixes) {
        uint32_t prefix_length = static_cast<uint32_t>(std::strlen(prefix.text));
        // The URL must be longer than the prefix, so "file:" alone is no local form. The test also
        // keeps the compared range inside the text. On no match r_path_start is left as the caller
        // set it.
        if (length > prefix_length && XoStringSubstringIsEqualToCString(url, {0, prefix_length}, prefix.text,
                                                                        kXoStringOptionsNormalizedCaseless)) {
            r_path_start = prefix_length;
            return prefix.form;
        }
    }
    return kXoUrlLocalFormNone;
}

bool XoUrlIsValid(XoStringRef text) {
    uint32_t length = XoStringGetLength(text);
    if (length == 0 || !IsSchemeChar(XoStringGetCharAtIndex(text, 0), true)) return false;
    uint32_t scheme = 1;
    while (scheme < length && IsSchemeChar(XoStringGetCharAtIndex(text, scheme), false))
        scheme++;
    // A text made up of scheme characters alone counts as a URL, with no colon needed.
    if (scheme == length) return true;
    // "ab:c" stops at 2 on the colon with one character to follow and is valid. "c:/x" stops at 1,
    // which is taken for a drive letter, and "ab:" has nothing after index 2.
    return scheme >= 2 && XoStringGetCharAtIndex(text, scheme) == ':' && scheme + 1 < length;
}

// Answers true once the message is set, so to its callers an invalid URL is a handled case and not
// a failure of the script.
bool XoUrlSetInvalidResult(XoExecContext& context, XoStringRef url) {
    XoAutoRef<XoString> text;
    if (!XoStringFormat(text.out(), "invalid URL: %@", url)) {
        context.status = kXoExecStatusError;
        return false;
    }
    return context.setResult(text.get());
}

bool XoUrlGet(XoExecContext& context, XoStringRef url, XoValueRef& r_value) {
    uint32_t path_start = 0;
    XoUrlLocalForm form = XoUrlGetLocalForm(url, path_start);
    // Stays null on each path that only sets a message, and is replaced by the empty string at the
    // end.
    XoAutoRef<XoValueHeader> value;
    if (form == kXoUrlLocalFormFile || form == kXoUrlLocalFormBinFile) {
        // A file URL reads the disk: where secure mode forbids it, the file cannot be opened.
        XoAutoRef<XoString> path;
        XoAutoRef<XoData> bytes;
        if (!XoSecureModeCanAccessDisk()) {
            if (!context.setResultCString("can't open file")) return false;
        } else if (!PathOf(context, url, path_start, path.out()) ||
                   !ReadFile(context, path.get(), bytes.out())) {
            return false;
        }
        // Null means that the result already holds the reason, which the clearing below would wipe
        // out.
        if (bytes.get() != nullptr) {
            if (form == kXoUrlLocalFormBinFile) {
                value.reset(bytes.take());
            } else {
                XoAutoRef<XoString> text;
                if (!DecodeText(context, bytes.get(), text.out())) return false;
                value.reset(text.take());
            }
            context.clearResult();
        }
    } else if (form == kXoUrlLocalFormResFile) {
        // This host's files have no resource data.
        if (!context.setResultCString("not supported")) return false;
    } else if (XoUrlIsValid(url)) {
        // The answer of an earlier request must not pass for this one when nothing answers.
        XoVariable* result = UrlResultVariable(context);
        if (result == nullptr) return false;
        result->setValue(kXoEmptyString);
        XoValueRef parameters[] = {url};
        if (!SendUrlMessage(context, "getURL", parameters, 1)) return false;
        // The variable keeps its own reference, so the value is retained for the caller and
        // survives the next request emptying the variable.
        value.reset(XoValueRetain(result->getValue()));
    } else if (!XoUrlSetInvalidResult(context, url)) {
        return false;
    }
    // On true the caller gets a value it owns and does not have to test for null; on false r_value
    // is not written.
    r_value = value.get() != nullptr ? value.take() : XoValueRetain(kXoEmptyString);
    return true;
}

// Feeds the file to the sink in order, without holding all of it in memory. False means that
// nothing was streamed: another form, no disk access, or a file that cannot be opened or is not a
// regular one. True means that the URL was taken on, not that it succeeded, so the caller also has
// to look at r_failed and the context's status. The block is reused for each read, so the sink
// must copy any bytes it wants to keep.
bool XoUrlStreamBinFile(XoExecContext& context, XoStringRef url,
                        bool (*sink)(void* sink_user, const uint8_t* bytes, size_t length), void* sink_user,
                        bool& r_failed) {
    r_failed = false;
    uint32_t path_start = 0;
    if (XoUrlGetLocalForm(url, path_start) != kXoUrlLocalFormBinFile || !XoSecureModeCanAccessDisk())
        return false;
    XoAutoRef<XoString> path;
    char* host = nullptr;
    if (!PathOf(context, url, path_start, path.out())) return false;
    if (!XoSFileCopyHostPath(path.get(), host)) {
        XoErrorReset();
        return false;
    }
    // Every byte written to the file so far is in it.
    XoSSettlePendingWrites();
    // The close-on-exec flag keeps programs started meanwhile from inheriting the descriptor. The
    // host path is not needed after the open and is freed at once, before any return.
    int descriptor = open(host, O_RDONLY | O_CLOEXEC);
    XoMemoryDeleteArray(host);
    struct stat info {};
    if (descriptor < 0) return false;
    // Opening a folder for reading succeeds, so it is turned away here. The open descriptor is
    // asked instead of the path, so the file checked is the one that is read.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return false;
    }
    // Blocks of 128 KiB: as fast as larger ones (the kernel reads ahead), and a digest of any
    // file adds no more than that to the engine's memory.
    constexpr size_t kBlock = 128 << 10;
    uint8_t* block = nullptr;
    if (!XoMemoryAllocateTyped(kBlock, block)) {
        close(descriptor);
        // From here on the answer is true even on failure, with the status telling what happened.
        context.status = kXoExecStatusError;
        return true;
    }
    for (;;) {
        ssize_t got = read(descriptor, block, kBlock);
        // A signal interrupted the read before any bytes arrived, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            r_failed = true;
            break;
        }
        if (got == 0) break;
        // A read may bring less than a full block before the end of the file, so the sink has to
        // go by the length it is given. False from the sink ends the reading with the error
        // status.
        if (!sink(sink_user, block, size_t(got))) {
            context.status = kXoExecStatusError;
            break;
        }
    }
    XoMemoryDeallocate(block);
    close(descriptor);
    if (context.status == kXoExecStatusError) return true;
    // The URL counts as taken on even if the message cannot be set, hence true in either case.
    if (r_failed) return context.setResultCString("error reading file") || true;
    context.clearResult();
    return true;
}

bool XoUrlPut(XoExecContext& context, XoStringRef url, XoValueRef value) {
    uint32_t path_start = 0;
    XoUrlLocalForm form = XoUrlGetLocalForm(url, path_start);
    if (form == kXoUrlLocalFormFile || form == kXoUrlLocalFormBinFile) {
        // Nothing is written, and the script sees the same text as for a file that cannot be
        // opened.
        if (!XoSecureModeCanAccessDisk()) return context.setResultCString("can't open file");
        XoAutoRef<XoString> path;
        XoAutoRef<XoData> bytes;
        if (!PathOf(context, url, path_start, path.out())) return false;
        if (form == kXoUrlLocalFormFile) {
            if (!EncodeText(context, value, bytes.out())) return false;
        } else if (!context.convertToData(value, bytes.out())) {
            context.status = kXoExecStatusError;
            return false;
        }
        return WriteFile(context, path.get(), bytes.get());
    }
    if (form == kXoUrlLocalFormResFile) return context.setResultCString("not supported");
    if (XoUrlIsValid(url)) {
        // The handler expects the value before the URL.
        XoValueRef parameters[] = {value, url};
        return SendUrlMessage(context, "putURL", parameters, 2);
    }
    return XoUrlSetInvalidResult(context, url);
}

bool XoNetworkMarkUrlContent(XoExecContext& context, XoStringRef url, XoTextChunkMark& r_mark) {
    XoAutoRef<XoValueHeader> content;
    XoAutoRef<XoString> text;
    if (!XoUrlGet(context, url, content.out())) return false;
    if (!context.convertToString(content.get(), text.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    // The mark covers the whole content with an exclusive finish: "ab\ncd" gives 0 to 5. A file
    // that cannot be opened gives an empty text and 0 to 0, so a put before or after it works on
    // empty content.
    r_mark.finish = XoStringGetLength(text.get());
    r_mark.start = 0;
    r_mark.padding = 0;
    // The text now belongs to the mark, and whoever asked for the mark has to release it. The mark
    // is filled only after everything that can fail.
    r_mark.text = text.take();
    return true;
}

bool XoNetworkExecPutIntoUrlMark(XoExecContext& context, XoValueRef value, uint32_t mode,
                                 const XoUrlChunkMark& mark) {
    XoAutoRef<XoValueHeader> content;
    const XoTextChunkMark& marked = mark.mark;
    // Only a put before or after the whole URL joins with the old content, and only if there is a
    // marked text to join with.
    bool joined = mode != kXoPutModeInto && marked.text != nullptr;
    if (mark.chunkType != 0 || (joined && XoValueGetTypeCode(value) == kXoValueTypeCodeString)) {
        // Text: the value's string form edited into a copy of the marked text.
        XoAutoRef<XoString> piece;
        XoAutoRef<XoString> text;
        // The ends of a chunk may come in either order: 5 and 3 are taken as 3 to 5. Without a
        // chunk the offsets of the mark are ignored and the whole text is used.
        uint32_t start = mark.chunkType != 0 ? std::min(marked.start, marked.finish) : 0;
        uint32_t finish =
            mark.chunkType != 0 ? std::max(marked.start, marked.finish) : XoStringGetLength(marked.text);
        // The edit works on a mutable copy, so the marked text stays as it was for its owner. With
        // "ab\ncd" and 3 to 5, "XY" put into the range gives "ab\nXY", while "<" before it goes in
        // at 3 and gives "ab\n<cd". The value is converted first because all three edits use the
        // piece.
        bool done =
            context.convertToString(value, piece.out()) && XoStringMutableCopy(marked.text, text.out()) &&
            (mode == kXoPutModeInto    ? XoStringReplace(text.get(), {start, finish - start}, piece.get())
             : mode == kXoPutModeAfter ? XoStringInsert(text.get(), finish, piece.get())
                                       : XoStringInsert(text.get(), start, piece.get()));
        if (!done) {
            context.status = kXoExecStatusError;
            return false;
        }
        content.reset(text.take());
    } else if (joined) {
        // Binary: both sides as data.
        XoAutoRef<XoData> current;
        XoAutoRef<XoData> added;
        XoAutoRef<XoData> bytes;
        // A value that is no string is joined as bytes, so it is not changed by a conversion to
        // text: 00 FF after "ab\ncd" makes seven bytes.
        if (!context.convertToData(marked.text, current.out()) ||
            !context.convertToData(value, added.out()) || !XoDataMutableCopy(current.get(), bytes.out()) ||
            !(mode == kXoPutModeAfter ? XoDataAppend(bytes.get(), added.get())
                                      : XoDataInsert(bytes.get(), 0, added.get()))) {
            context.status = kXoExecStatusError;
            return false;
        }
        content.reset(bytes.take());
    } else {
        // The handle releases its value at the end, so it needs a reference of its own next to the
        // caller's.
        content.reset(XoValueRetain(value));
    }
    // Fetching the old content may have left a message such as "can't open file". It goes before
    // the put, so that what the result holds afterwards belongs to the put.
    context.clearResult();
    // The whole content is stored again even if a single character changed, so for a URL that is
    // not local the handler gets all of it.
    return XoUrlPut(context, mark.url, content.get());
}
