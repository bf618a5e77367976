// The payload verbs of "_internal": open, close, list, describe, extract and patch, over the one
// open archive. A file is written unnamed in its folder (or beside its place) and named (renamed
// over it) only when it is whole, so a failed extraction or patch never leaves part of a file;
// with a folder as the target, the item's name (relative, without "..", not through a link)
// names the file inside it. The install loop's new files (nothing at their place, their record
// line written first) are written under their names: a failure removes them, and what a kill
// leaves the record's undo removes.
#include "exec/message_digest.h"
#include "foundation/io/confined_writes.h"
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "installer/installer_verbs.h"
#include "installer/payload_archive.h"
#include "installer/payload_patch.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/win32api/file_replacement.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/script_error_codes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <string>

XoPayloadArchive* Xopayloadarchive = nullptr;

bool XoInternalVerbUtf8(XoStringRef string, std::string& r_text) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(string, bytes, count)) return false;
    r_text.assign(bytes, count);
    XoMemoryDeleteArray(bytes);
    return true;
}

bool XoInternalVerbEvalString(XoExecContext& context, XoExpression* expression, XoStringRef& r_value) {
    XoExecValue value = XoExecValueMakeNull();
    XoExpression::evalArgumentAs(expression, context, kXoExecValueTypeString, value);
    if (context.hasError()) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_value = value.payload.string;
    return true;
}

namespace {

// Extractions running (a payloadProgress handler may ask to close the archive meanwhile).
uint32_t g_extractions = 0;
bool g_close_pending = false;

void CloseNow() {
    XoPayloadCloseArchive(Xopayloadarchive);
    Xopayloadarchive = nullptr;
    g_close_pending = false;
}

// Holds the archive open across an extraction.
class ExtractionScope {
  public:
    ExtractionScope() { g_extractions++; }
    ~ExtractionScope() {
        if (--g_extractions == 0 && g_close_pending) CloseNow();
    }
};

bool NotOpen(XoExecContext& context) {
    if (Xopayloadarchive != nullptr && !g_close_pending) return false;
    context.setResultCString("payload not open");
    return true;
}

// The host path of an engine path, resolved against the current folder.
bool HostPath(XoStringRef path, std::string& r_host) {
    XoAutoRef<XoString> resolved;
    char* host = nullptr;
    if (!XoSystemResolvePath(path, resolved.out()) || !XoSFileCopyHostPath(resolved.get(), host))
        return false;
    r_host.assign(host);
    XoMemoryDeleteArray(host);
    return true;
}

// A file written whole or not at all: an unnamed file in the target's folder linked in under its
// name, or (where the file system has no unnamed files) a temporary file beside the target,
// renamed over it.
class ReplacementFile {
  public:
    ~ReplacementFile() { abandon(); }

    // The target is the file at the path, or the item inside the folder at the path. False with
    // r_unsafe set when the item's name would lead outside that folder.
    bool open(XoStringRef path, XoStringRef item, bool& r_unsafe) {
        r_unsafe = false;
        std::string host;
        if (!HostPath(path, host) || host.empty()) return false;
        struct stat info;
        bool folder = host.back() == '/' || (stat(host.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
        if (folder) {
            std::string name;
            if (item == nullptr || !XoInternalVerbUtf8(item, name) || name.find('\\') != std::string::npos ||
                !XoWin32JoinBelowFolder(host, name, m_target)) {
                r_unsafe = true;
                return false;
            }
        } else {
            m_target = host;
        }
        int descriptor = m_unnamed.open(m_target);
        if (descriptor >= 0)
            m_named = false;
        else if (errno != EOPNOTSUPP || !XoWin32CreateReplacementFile(m_target, descriptor, m_temporary)) {
            return false;
        }
        m_descriptor = descriptor;
        m_handle = XoIOHandleCreateForDescriptor(descriptor, false);
        if (m_handle == nullptr) {
            m_descriptor = -1;
            if (m_named) XoSRemoveFile(m_temporary);
            return false;
        }
        return true;
    }

    // The same for a file whose place the caller found empty and whose undo is on record
    // already (the install loop's): made under its name when nothing has it yet, so only a kill
    // midway leaves part of it, which the record's undo removes; any other case as open.
    bool openNew(XoStringRef path, XoStringRef item, bool& r_unsafe) {
        std::string host;
        if (!HostPath(path, host) || host.empty() || host.back() == '/') return open(path, item, r_unsafe);
        XoSSettlePendingWrites();
        auto at = std::make_unique<XoSConfinedPath>(host);
        int descriptor = -1;
        if (at->folder() != -1)
            descriptor =
                openat(at->folder(), at->name(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) return open(path, item, r_unsafe);
        r_unsafe = false;
        m_handle = XoIOHandleCreateForDescriptor(descriptor, false);
        if (m_handle == nullptr) {
            unlinkat(at->folder(), at->name(), 0);
            close(descriptor);
            return false;
        }
        m_descriptor = descriptor;
        m_new_at = std::move(at);
        return true;
    }

    XoIOHandle* handle() const { return m_handle; }

    bool commit() {
        bool done = m_new_at  ? true
                    : m_named ? XoWin32CommitReplacementFile(m_descriptor, m_temporary, m_target)
                              : m_unnamed.commit();
        m_handle->close();
        m_handle = nullptr;
        m_new_at.reset();
        if (!done && m_named) XoSRemoveFile(m_temporary);
        return done;
    }

    void abandon() {
        if (m_handle == nullptr) return;
        if (m_new_at) {
            // The part written goes, unless something else took its name meanwhile.
            struct stat mine {
            }, named{};
            bool ours = fstat(m_descriptor, &mine) == 0 &&
                        fstatat(m_new_at->folder(), m_new_at->name(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
            m_handle->close();
            m_handle = nullptr;
            if (ours) unlinkat(m_new_at->folder(), m_new_at->name(), 0);
            m_new_at.reset();
            return;
        }
        m_handle->close();
        m_handle = nullptr;
        if (m_named) XoSRemoveFile(m_temporary);
    }

  private:
    std::string m_target;
    XoSUnnamedFile m_unnamed;
    bool m_named = true;
    std::string m_temporary;
    int m_descriptor = -1;
    XoIOHandle* m_handle = nullptr;
    // The folder and name of a file made under its name (openNew).
    std::unique_ptr<XoSConfinedPath> m_new_at;
};

struct ExtractSink {
    XoStringRef item;
    XoIOHandle* file;
    XoStringRef text;
    XoObjectPartRef target;
    XoNameRef message;
    bool write_failed = false;
};

// Why an extraction into a file failed, as the word the installer's messages tell apart: the
// file could not be written, or the item is missing, its entry is a link, its data do not match their size
// or CRC, or they are damaged otherwise.
const char* ExtractFailureCause(const ExtractSink& sink) {
    if (sink.write_failed) return "write";
    switch (XoPayloadGetLastError()) {
    case kXoPayloadErrorCrcMismatch:
        return "crc";
    case kXoPayloadErrorSizeMismatch:
    case kXoPayloadErrorBadOffsetOrSize:
        return "size";
    case kXoPayloadErrorSymbolicLink:
        return "link";
    case kXoPayloadErrorOutOfMemory:
        return "memory";
    case kXoPayloadErrorItemNotFound:
        return "missing";
    default:
        return "data";
    }
}

// Each chunk to the file or to "it", then "payloadProgress" to the target while it exists.
bool DeliverChunk(void* user, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t total) {
    auto* sink = static_cast<ExtractSink*>(user);
    if (sink->file != nullptr) {
        if (length > 0 && XoIOHandleWrite(bytes, 1, length, sink->file) != kXoIOStatusOk) {
            sink->write_failed = true;
            return false;
        }
    } else if (!XoStringAppendNativeChars(sink->text, reinterpret_cast<const char*>(bytes), length)) {
        return false;
    }
    XoObject* object = sink->target.getObject();
    if (object == nullptr) return true;
    XoAutoRef<XoNumber> delivered;
    XoAutoRef<XoNumber> size;
    if (!XoNumberCreateWithUnsignedInteger(offset + length, delivered.out()) ||
        !XoNumberCreateWithUnsignedInteger(total, size.out()))
        return false;
    object->sendMessageWithThreeValues(sink->message, sink->item, delivered.get(), size.get());
    return true;
}

// The names joined by the character 4 (an empty name still takes its place in the list).
struct NameList {
    XoStringRef text;
    bool first;
};

bool AppendName(void* user, XoStringRef name) {
    auto* list = static_cast<NameList*>(user);
    if (!list->first && !XoStringAppendNativeChars(list->text, "\x04", 1)) return false;
    list->first = false;
    return XoStringAppend(list->text, name);
}

} // namespace

void XoInstallerClosePayload() {
    if (Xopayloadarchive == nullptr) return;
    if (g_extractions > 0)
        g_close_pending = true;
    else
        CloseNow();
}

XoParseStatus XoPayloadOpenVerb::parse(XoScriptPoint& point) {
    if (!XoSyntaxAtEnd(point)) XoSyntaxTryExpression(point, m_expressions[0]);
    return kXoParseStatusNormal;
}

void XoPayloadOpenVerb::exec(XoExecContext& context) {
    if (Xopayloadarchive != nullptr) return;
    const uint8_t* base = nullptr;
    uint64_t size = 0;
    bool mapped = m_expressions[0] != nullptr;
    if (!mapped) {
        if (!XoPayloadFindSection(base, size)) {
            context.setResultCString("could not find payload");
            return;
        }
    } else {
        XoAutoRef<XoString> path;
        if (!XoInternalVerbEvalString(context, m_expressions[0], path.out())) return;
        XoAutoRef<XoString> resolved;
        if (!XoSystemResolvePath(path.get(), resolved.out()) ||
            !XoPayloadMapFile(resolved.get(), base, size)) {
            context.setResultCString("could not load paylod from file");
            return;
        }
    }
    XoPayloadArchive* archive = nullptr;
    if (!XoPayloadOpenArchive(base, size, mapped, archive)) {
        context.setResultCString("could not open payload");
        return;
    }
    Xopayloadarchive = archive;
    context.clearResult();
}

XoParseStatus XoPayloadCloseVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

void XoPayloadCloseVerb::exec(XoExecContext&) {
    XoInstallerClosePayload();
}

XoParseStatus XoPayloadListVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

void XoPayloadListVerb::exec(XoExecContext& context) {
    if (NotOpen(context)) return;
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    NameList names{list.get(), true};
    if (!XoPayloadListItems(Xopayloadarchive, AppendName, &names)) {
        context.status = kXoExecStatusError;
        return;
    }
    context.setIt(list.get());
}

XoParseStatus XoPayloadDescribeVerb::parse(XoScriptPoint& point) {
    return XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[0]);
}

void XoPayloadDescribeVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> item;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, item.out())) return;
    if (NotOpen(context)) return;
    XoPayloadDescription description{};
    if (!XoPayloadFindItem(Xopayloadarchive, item.get(), description)) {
        context.setResultCString("describe failed");
        return;
    }
    XoAutoRef<XoString> description_line;
    if (!XoStringFormat(description_line.out(), ",%u,%u,,%u,", description.crc, description.uncompressed_size,
                        description.compressed_size)) {
        context.status = kXoExecStatusError;
        return;
    }
    context.clearResult();
    context.setIt(description_line.get());
}

XoParseStatus XoPayloadExtractVerb::parse(XoScriptPoint& point) {
    if (XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[0]) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"to"})) return kXoParseStatusNormal;
    return XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[1]);
}

void XoPayloadExtractVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> item;
    XoAutoRef<XoString> file;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, item.out())) return;
    if (m_expressions[1] != nullptr &&
        !context.evalExprAsString(m_expressions[1], kXoExecErrorPutValue, file.out()))
        return;
    XoPayloadExtractInto(context, item.get(), file.get(), false);
}

void XoPayloadExtractInto(XoExecContext& context, XoStringRef item_name, XoStringRef file_name,
                          bool known_new) {
    XoAutoRef<XoString> item(XoValueRetainAs(item_name));
    XoAutoRef<XoString> file(file_name != nullptr ? XoValueRetainAs(file_name) : nullptr);
    if (NotOpen(context)) return;
    context.clearIt();
    bool to_file = file && !XoStringIsEmpty(file.get());
    ReplacementFile replacement;
    if (to_file) {
        bool unsafe = false;
        bool opened = known_new ? replacement.openNew(file.get(), item.get(), unsafe)
                                : replacement.open(file.get(), item.get(), unsafe);
        if (!opened) {
            context.setResultCString(unsafe ? "extract failed" : "could not open file");
            return;
        }
    }
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> message;
    if ((!to_file && !XoStringCreateMutable(0, text.out())) ||
        !XoNameCreateWithNativeChars("payloadProgress", 15, message.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    ExtractSink sink{item.get(), replacement.handle(), text.get(), Xotarget, message.get(), false};
    bool extracted = false;
    {
        ExtractionScope scope;
        extracted = XoPayloadExtractItem(Xopayloadarchive, item.get(), DeliverChunk, &sink);
    }
    if (!to_file) context.setIt(text.get());
    if (extracted && to_file && !replacement.commit()) {
        extracted = false;
        sink.write_failed = true;
    }
    if (extracted) {
        context.clearResult();
        return;
    }
    context.setResultCString("extract failed");
    // Into a file, "it" (left empty otherwise) tells the installer why.
    if (to_file) {
        XoAutoRef<XoString> cause;
        if (!XoStringCreateWithCString(ExtractFailureCause(sink), cause.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        context.setIt(cause.get());
    }
}

XoParseStatus XoPayloadPatchVerb::parse(XoScriptPoint& point) {
    if (XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[0]) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorPutValue);
    if (XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[1]) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"into"})) return XoSyntaxFail(point, kXoParseErrorPutValue);
    return XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[2]);
}

void XoPayloadPatchVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> item;
    XoAutoRef<XoString> base_item;
    XoAutoRef<XoString> file;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorInternalPatchItem, item.out()) ||
        !context.evalExprAsString(m_expressions[1], kXoExecErrorInternalPatchBase, base_item.out()) ||
        !context.evalExprAsString(m_expressions[2], kXoExecErrorInternalPatchFile, file.out()))
        return;
    if (NotOpen(context)) return;
    uint8_t* patch_bytes = nullptr;
    uint32_t patch_length = 0;
    uint8_t* base_bytes = nullptr;
    uint32_t base_length = 0;
    ReplacementFile replacement;
    bool unsafe = false;
    bool patched = XoPayloadReadItem(Xopayloadarchive, item.get(), patch_bytes, patch_length) &&
                   XoPayloadReadItem(Xopayloadarchive, base_item.get(), base_bytes, base_length) &&
                   replacement.open(file.get(), base_item.get(), unsafe);
    if (patched) {
        XoPatchReader patch{patch_bytes, patch_length, 0};
        XoPatchReader base{base_bytes, base_length, 0};
        XoPatchWriter writer{replacement.handle()};
        patched = XoPayloadApplyPatch(patch, base, writer) && replacement.commit();
    }
    XoMemoryDeallocate(patch_bytes);
    XoMemoryDeallocate(base_bytes);
    if (patched)
        context.clearResult();
    else
        context.setResultCString("patch failed");
}
