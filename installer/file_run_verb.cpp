// The install worker's passes over its manifest and its parsed items. "_internal manifest lines"
// takes the manifest's path items that its parse step would give out unchanged (their paths
// normal already and inside the install folder, the path rules passed for the whole), a run of
// them at a time, and hands the first other line to the step's own loop.
// "_internal payload weigh" gives each item
// its weight (a file's uncompressed size, any other item 100) and looks every file item up in
// the payload in the items' order, as a describe of each would (the order the entries are then
// inflated ahead in).
// "_internal payload install": a run of the install worker's plain file items (a "file" or
// "executable" line without a base item) done in one statement. Each item is done as the
// worker's item loop does it, through the same library operations its statements reach: the
// cancel check on standard input, the progress line and its log line, the folder levels (each
// recorded before it is made), the record line, the extraction (with its payloadProgress
// messages) and the mode of an executable. Whatever the loop would decide otherwise is left to
// it: the verb stops before an item that is not plain, one with something at its place already,
// one whose folder this run did not make, or one after a trapped signal, and it does nothing at
// all while the handlers it stands for could answer differently (another object's script,
// behaviors, the debugger, message reports). The loop's state goes in as operands and comes back
// in "it" (see report below); a failure's message is left to the loop's own error report.
#include "exec/library_datetime.h"
#include "exec/library_files.h"
#include "exec/library_types.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "installer/installer_verbs.h"
#include "installer/internal_verbs.h"
#include "installer/payload_archive.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/chunk_iterator.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Text = std::u16string;

// The operands, in order.
enum : uint32_t {
    kItems,       // the parsed manifest's lines, as an array by number
    kLast,        // the number of the last item done
    kWeights,     // each item's weight, by number
    kRunning,     // the weights of the items done
    kTotal,       // the weights of all items
    kWritten,     // the paths written so far (keys)
    kCreated,     // the folder levels this run made (keys)
    kRecord,      // the record file
    kLog,         // the log file, or empty
    kLogOpen,     // whether the log file is open
    kLogKeptOpen, // whether it stays open between lines
    kLogToStdout, // whether log lines go to standard output (without a log file)
};

// The worker's handlers whose work the verb does; it runs only where each call of them from the
// running handler would reach the running handler's own script.
constexpr const char* kStandIns[][2] = {
    {"workerCancelRequested", "F"}, {"workerProgress", "C"},          {"installerLog", "C"},
    {"installerEscape", "F"},       {"installerParentFolder", "F"},   {"installerCreateFolders", "F"},
    {"installerRecordAction", "F"}, {"installerMarkExecutable", "C"},
};

// Read units and the open mode of the statements the loop runs.
constexpr uint32_t kUnitLine = 10;
constexpr uint32_t kUnitDefault = 0;
// The installer's own text files (record and log) are UTF-8.
constexpr uint32_t kEncodingUtf8 = kXoFileEncodingUTF8;

Text TextOf(XoStringRef string) {
    uint32_t length = XoStringGetLength(string);
    Text text(length, u'\0');
    if (length > 0) XoStringGetChars(string, XoRange{0, length}, text.data());
    return text;
}

bool MakeString(const Text& text, XoStringRef& r_string) {
    return XoStringCreateWithChars(text.data(), uint32_t(text.size()), r_string);
}

bool MakeName(const Text& text, XoNameRef& r_name) {
    return XoNameCreateWithChars(text.data(), uint32_t(text.size()), r_name);
}

// Stores the value in the answer array under the key (the verbs' answers in "it").
bool StoreKeyed(XoArrayRef array, const char* key, XoValueRef value) {
    return XoArrayStoreValueWithNativeChars(array, false, key, uint32_t(strlen(key)), value);
}

// The handlers of the worker's manifest pass whose work "_internal manifest lines" does.
constexpr const char* kManifestStandIns[][2] = {
    {"installerNormalPath", "F"},
    {"installerManifestPathRefusal", "F"},
    {"installerNormalPathInside", "F"},
};

// Whether every stand-in call would reach the running handler's own script: the handler is the
// object's own (no behavior runs it), the object has no behavior to frame or answer a call, and
// its script holds each handler. Nothing may watch or trace the calls either.
template <size_t Count>
bool StandInsAnswerHere(XoExecContext& context, const char* const (&stand_ins)[Count][2]) {
    XoObject* object = context.object;
    if (object == nullptr || context.parentScriptUse != nullptr || object->getBehaviorUse() != nullptr ||
        object->getHandlerList() != context.handlerList || context.handlerList == nullptr)
        return false;
    if (Xomessagemessages || Xotracing || Xotracestack.isValid() || Xobreakpointcount != 0 ||
        Xowatchcount != 0)
        return false;
    for (const auto& stand_in : stand_ins) {
        XoAutoRef<XoName> name;
        if (!XoNameCreateWithNativeChars(stand_in[0], uint32_t(strlen(stand_in[0])), name.out()))
            return false;
        uint32_t kind = stand_in[1][0] == 'F' ? kXoHandlerKindFunction : kXoHandlerKindCommand;
        XoScriptHandler* handler = nullptr;
        if (context.handlerList->findHandler(kind, name.get(), handler) != kXoExecStatusNormal) return false;
    }
    return true;
}

// An element that reads as true ("is true" of the loop).
bool ElementIsTrue(XoExecContext& context, XoArrayRef array, const Text& key) {
    if (array == nullptr) return false;
    XoAutoRef<XoName> name;
    XoValueRef value = nullptr;
    if (!MakeName(key, name.out()) ||
        !XoArrayFetchValue(array, context.getCaseSensitive(), name.get(), value))
        return false;
    XoAutoRef<XoString> text;
    return context.convertToString(value, text.out()) &&
           XoStringIsEqualToCString(text.get(), "true", kXoStringOptionsCaseless);
}

// The items of a text between the delimiters (a line's fields between tabs, a path's levels).
std::vector<Text> Fields(const Text& line, char16_t delimiter) {
    std::vector<Text> fields;
    for (size_t start = 0;;) {
        size_t end = line.find(delimiter, start);
        fields.emplace_back(line, start, end == Text::npos ? Text::npos : end - start);
        if (end == Text::npos) return fields;
        start = end + 1;
    }
}

class FileRun {
  public:
    explicit FileRun(XoExecContext& context) : m_context(context) {}
    ~FileRun() { closeRecord(); }

    bool begin(XoExpression* const* arguments);
    bool isTrue(XoExpression* argument, bool& r_true);
    // Does the items after the last one done while they are plain; false on an engine failure
    // (the status is then error).
    bool run();
    // The report in "it".
    bool report();

  private:
    // What the loop would leave to itself: false when the item at the number is not the verb's.
    bool takes(uint32_t number, std::vector<Text>& r_fields);
    bool doItem(uint32_t number, const std::vector<Text>& fields);
    bool thereIs(const Text& path, bool folder, bool& r_there);
    bool madeHere(const Text& folder) {
        return ElementIsTrue(m_context, m_created_before.get(), folder) ||
               ElementIsTrue(m_context, m_created.get(), folder);
    }
    bool cancelRequested(bool& r_cancel);
    bool progress(double percent, const Text& message);
    bool log(const Text& message);
    bool record(const Text& type, const Text& path, bool& r_recorded);
    bool openRecord();
    void closeRecord();
    bool createFolders(const Text& folder, bool& r_made);
    bool note(XoArrayRef array, const Text& key);
    bool resultIs(const char* text) {
        XoAutoRef<XoString> result;
        return m_context.convertToString(XoResultFetchValue(), result.out()) &&
               XoStringIsEqualToCString(result.get(), text, kXoStringOptionsCaseless);
    }
    bool resultIsEmpty() { return resultIs(""); }
    bool writeStdout(const Text& text);
    bool writeToFile(XoStringRef name, const Text& text);
    bool withString(const Text& text, void (*action)(XoExecContext&, XoStringRef));

    XoExecContext& m_context;
    XoAutoRef<XoArray> m_items, m_weights, m_written_before, m_created_before;
    XoAutoRef<XoString> m_record, m_log;
    enum { kRecordUnopened, kRecordKeptOpen, kRecordByStatements } m_record_state = kRecordUnopened;
    XoIOHandle* m_record_handle = nullptr;
    XoAutoRef<XoArray> m_written, m_created;
    uint32_t m_last = 0;
    double m_running = 0;
    double m_total = 1;
    bool m_log_open = false, m_log_kept_open = false, m_log_to_stdout = false;
    Text m_levels;
    bool m_cancelled = false;
    Text m_date;
    double m_date_second = 0;
    // A failure for the loop to report: the message, or the extraction's result and cause with
    // the item and its path.
    Text m_error;
    Text m_extract_result, m_extract_cause, m_extract_item, m_extract_path;
};

bool FileRun::begin(XoExpression* const* arguments) {
    XoExecContext& c = m_context;
    return c.evalExprAsArrayOrEmpty(arguments[kItems], kXoExecErrorPutValue, m_items.out()) &&
           c.evalExprAsUnsigned(arguments[kLast], kXoExecErrorPutValue, m_last) &&
           c.evalExprAsArrayOrEmpty(arguments[kWeights], kXoExecErrorPutValue, m_weights.out()) &&
           c.evalExprAsReal(arguments[kRunning], kXoExecErrorPutValue, m_running) &&
           c.evalExprAsReal(arguments[kTotal], kXoExecErrorPutValue, m_total) &&
           c.evalExprAsArrayOrEmpty(arguments[kWritten], kXoExecErrorPutValue, m_written_before.out()) &&
           c.evalExprAsArrayOrEmpty(arguments[kCreated], kXoExecErrorPutValue, m_created_before.out()) &&
           c.evalExprAsString(arguments[kRecord], kXoExecErrorPutValue, m_record.out()) &&
           c.evalExprAsString(arguments[kLog], kXoExecErrorPutValue, m_log.out()) &&
           isTrue(arguments[kLogOpen], m_log_open) && isTrue(arguments[kLogKeptOpen], m_log_kept_open) &&
           isTrue(arguments[kLogToStdout], m_log_to_stdout) && XoArrayCreateMutable(m_written.out()) &&
           XoArrayCreateMutable(m_created.out());
}

// Whether the operand "is true", as the loop's tests of the flags read it (any other value,
// empty included, is not).
bool FileRun::isTrue(XoExpression* argument, bool& r_true) {
    XoAutoRef<XoString> text;
    if (!m_context.evalExprAsString(argument, kXoExecErrorPutValue, text.out())) return false;
    r_true = XoStringIsEqualToCString(text.get(), "true", kXoStringOptionsCaseless);
    return true;
}

bool FileRun::withString(const Text& text, void (*action)(XoExecContext&, XoStringRef)) {
    XoAutoRef<XoString> string;
    if (!MakeString(text, string.out())) {
        m_context.failOutOfMemory();
        return false;
    }
    action(m_context, string.get());
    return !m_context.hasError();
}

bool FileRun::thereIs(const Text& path, bool folder, bool& r_there) {
    XoAutoRef<XoString> string;
    if (!MakeString(path, string.out())) {
        m_context.failOutOfMemory();
        return false;
    }
    r_there = false;
    (folder ? XoFilesEvalThereIsAFolder : XoFilesEvalThereIsAFile)(m_context, string.get(), r_there);
    return !m_context.hasError();
}

bool FileRun::note(XoArrayRef array, const Text& key) {
    XoAutoRef<XoName> name;
    if (MakeName(key, name.out()) &&
        XoArrayStoreValue(array, m_context.getCaseSensitive(), name.get(), kXoTrue))
        return true;
    m_context.failOutOfMemory();
    return false;
}

bool FileRun::takes(uint32_t number, std::vector<Text>& r_fields) {
    XoValueRef line = nullptr;
    if (!XoArrayFetchValueAtIndex(m_items.get(), int32_t(number), line)) return false;
    XoAutoRef<XoString> text;
    if (!m_context.convertToString(line, text.out())) return false;
    r_fields = Fields(TextOf(text.get()), u'\t');
    std::vector<Text>& fields = r_fields;
    if (fields.size() < 3 || (fields[0] != u"file" && fields[0] != u"executable") ||
        (fields.size() > 3 && !fields[3].empty()))
        return false;
    // A file at the place (the user's own, or an item's before) is the loop's to keep aside.
    bool there = false;
    if (!thereIs(fields[1], false, there) || there) return false;
    // A folder the run did not make may hold what an extraction stopped midway left: the loop
    // removes that first.
    size_t slash = fields[1].rfind(u'/');
    Text folder = slash == Text::npos ? Text() : fields[1].substr(0, slash);
    if (madeHere(folder)) return true;
    return thereIs(folder, true, there) && !there;
}

bool FileRun::cancelRequested(bool& r_cancel) {
    r_cancel = false;
    XoFilesExecReadFromStdinFor(m_context, 1, kUnitLine, 0, kXoFunctionIdMillisec);
    if (m_context.hasError()) return false;
    if (resultIs("error reading file")) {
        r_cancel = true;
        return true;
    }
    XoAutoRef<XoString> it;
    if (!m_context.convertToString(m_context.getItVariable()->getValue(), it.out())) return false;
    Text line = TextOf(it.get());
    // Its first word.
    size_t start = line.find_first_not_of(u" \t\n\r");
    if (start == Text::npos) return true;
    size_t end = line.find_first_of(u" \t\n\r", start);
    Text word = line.substr(start, end == Text::npos ? Text::npos : end - start);
    XoAutoRef<XoString> first;
    if (!MakeString(word, first.out())) return false;
    r_cancel = XoStringIsEqualToCString(first.get(), "cancel", kXoStringOptionsCaseless);
    return true;
}

// "write text to file name": false on an engine failure; the result tells the rest.
bool FileRun::writeToFile(XoStringRef name, const Text& text) {
    XoAutoRef<XoString> data;
    if (!MakeString(text, data.out())) {
        m_context.failOutOfMemory();
        return false;
    }
    m_context.clearResult();
    XoFilesExecWriteToFile(m_context, false, name, data.get(), kUnitDefault, kXoFilePositionCurrent);
    return !m_context.hasError();
}

// "write textEncode(text, "UTF-8") to stdout": the protocol and the log lines are UTF-8.
bool FileRun::writeStdout(const Text& text) {
    m_context.clearResult();
    XoAutoRef<XoString> string;
    char* bytes = nullptr;
    uint32_t count = 0;
    XoAutoRef<XoString> data;
    bool made = MakeString(text, string.out()) && XoStringConvertToUTF8(string.get(), bytes, count) &&
                XoStringCreateWithNativeChars(bytes, count, data.out());
    XoMemoryDeleteArray(bytes);
    if (!made) {
        m_context.failOutOfMemory();
        return false;
    }
    XoFilesExecWriteToStdout(m_context, data.get(), kUnitDefault);
    return !m_context.hasError();
}

bool FileRun::log(const Text& message) {
    // The internet date of the clock's second, formatted again only when the second changes.
    double second = 0;
    XoDateTimeEvalSeconds(m_context, second);
    if (m_date.empty() || second != m_date_second) {
        XoAutoRef<XoString> date;
        XoPropertyEvalDate(m_context, kXoPropertyIdInternet, date.out());
        if (m_context.hasError()) return false;
        m_date = TextOf(date.get());
        m_date_second = second;
    }
    Text line = u"[ " + m_date + u" ] : " + message + u"\n";
    if (!XoStringIsEmpty(m_log.get())) {
        if (!m_log_open) {
            m_context.clearResult();
            XoFilesExecOpenFile(m_context, m_log.get(), kXoOpenModeAppend, kEncodingUtf8);
            if (m_context.hasError()) return false;
            if (!resultIsEmpty()) return true;
            m_log_open = m_log_kept_open;
        }
        if (!writeToFile(m_log.get(), line)) return false;
        // A line that could not be written closes the file: the next line opens it again.
        if (!resultIsEmpty()) m_log_open = false;
        if (!m_log_open) {
            m_context.clearResult();
            XoFilesExecCloseFile(m_context, m_log.get());
            if (m_context.hasError()) return false;
        }
    } else if (m_log_to_stdout) {
        return writeStdout(line);
    }
    return true;
}

bool FileRun::progress(double percent, const Text& message) {
    if (!log(message)) return false;
    XoAutoRef<XoString> number;
    if (!m_context.formatReal(percent, number.out())) {
        m_context.failOutOfMemory();
        return false;
    }
    // The protocol's escapes: a backslash doubled, a line end as "\n".
    Text escaped;
    for (char16_t unit : message) {
        if (unit == u'\\')
            escaped += u"\\\\";
        else if (unit == u'\n')
            escaped += u"\\n";
        else
            escaped.push_back(unit);
    }
    return writeStdout(u"progress\t" + TextOf(number.get()) + u"\t" + escaped + u"\n");
}

// The record file for the run's lines: opened once for appending, each line settled (written
// through to the file) before the action it names, as an open, write and close of each would
// leave it. A file whose mark names an encoding other than native, or that cannot be opened so,
// gets each line through the script's own statements.
bool FileRun::openRecord() {
    m_record_state = kRecordByStatements;
    XoIOHandle* handle = XoSystemOpenFile(m_record.get(), kXoFileOpenAppendWithRead, false, false, 0);
    if (handle == nullptr) {
        XoErrorReset();
        return true;
    }
    uint32_t mark = 0;
    if (XoIOHandleDetectEncoding(handle, mark) != kXoFileEncodingNative) {
        handle->close();
        return true;
    }
    m_record_handle = handle;
    m_record_state = kRecordKeptOpen;
    return true;
}

void FileRun::closeRecord() {
    if (m_record_handle != nullptr) XoIOHandleClose(m_record_handle);
}

bool FileRun::record(const Text& type, const Text& path, bool& r_recorded) {
    r_recorded = false;
    if (m_record_state == kRecordUnopened && !openRecord()) return false;
    if (m_record_state == kRecordKeptOpen) {
        XoAutoRef<XoString> line;
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!MakeString(type + u"\t" + path + u"\t\n", line.out()) ||
            !XoStringConvertToUTF8(line.get(), bytes, count)) {
            m_context.failOutOfMemory();
            return false;
        }
        bool written = XoIOHandleWrite(bytes, 1, count, m_record_handle) == kXoIOStatusOk &&
                       XoIOHandleSettle(m_record_handle) == kXoIOStatusOk;
        XoMemoryDeleteArray(bytes);
        if (!written) {
            closeRecord();
            m_record_state = kRecordByStatements;
            m_error = u"Internal error (couldn't write to install record).";
            return true;
        }
        r_recorded = true;
        return true;
    }
    m_context.clearResult();
    XoFilesExecOpenFile(m_context, m_record.get(), kXoOpenModeAppend, kEncodingUtf8);
    if (m_context.hasError()) return false;
    if (!resultIsEmpty()) {
        m_error = u"Internal error (couldn't update install record).";
        return true;
    }
    if (!writeToFile(m_record.get(), type + u"\t" + path + u"\t\n")) return false;
    bool written = resultIsEmpty();
    m_context.clearResult();
    XoFilesExecCloseFile(m_context, m_record.get());
    if (m_context.hasError()) return false;
    if (!written) {
        m_error = u"Internal error (couldn't write to install record).";
        return true;
    }
    r_recorded = true;
    return true;
}

// Every missing level of the folder from the second path item on (the fourth for a network path
// beginning "//"), each recorded before it is made.
bool FileRun::createFolders(const Text& folder, bool& r_made) {
    r_made = true;
    bool there = false;
    if (folder.find(u"/.") == Text::npos) {
        if (!thereIs(folder, true, there)) return false;
        if (there) return true;
    }
    std::vector<Text> items = Fields(folder, u'/');
    // A trailing delimiter ends the last item; it adds none.
    if (items.size() > 1 && items.back().empty()) items.pop_back();
    size_t start = 1;
    Text path = items[0];
    if (folder.compare(0, 2, u"//") == 0) {
        start = 3;
        path = u"//" + (items.size() > 2 ? items[2] : Text());
    }
    for (size_t i = start; i < items.size(); i++) {
        if (items[i].empty()) continue;
        path += u"/" + items[i];
        if (!thereIs(path, true, there)) return false;
        if (there) continue;
        bool recorded = false;
        if (!record(u"folder", path, recorded)) return false;
        if (!recorded) {
            r_made = false;
            return true;
        }
        if (!withString(path, XoFilesExecCreateFolder)) return false;
        if (!thereIs(path, true, there)) return false;
        if (!there) {
            r_made = false;
            return true;
        }
        m_levels += path + u"\n";
        if (!note(m_created.get(), path)) return false;
    }
    return true;
}

bool FileRun::doItem(uint32_t number, const std::vector<Text>& fields) {
    const Text& type = fields[0];
    const Text& path = fields[1];
    XoValueRef weight = nullptr;
    double value = 0;
    if (XoArrayFetchValueAtIndex(m_weights.get(), int32_t(number), weight) &&
        !m_context.convertToReal(weight, value))
        return false;
    m_running += value;
    Text message = (type == u"file" ? u"Extracting file '" : u"Extracting executable file '") + path + u"'";
    if (!progress(std::trunc(m_running * 100 / m_total), message)) return false;
    size_t slash = path.rfind(u'/');
    Text folder = slash == Text::npos ? Text() : path.substr(0, slash);
    bool made = false;
    if (!createFolders(folder, made)) return false;
    if (!made) {
        if (m_error.empty()) m_error = u"Unable to create required folder at '" + folder + u"'.";
        return true;
    }
    if (!note(m_written.get(), path)) return false;
    bool recorded = false;
    if (!record(type, path, recorded)) return false;
    if (!recorded) return true;
    XoAutoRef<XoString> item, target;
    if (!MakeString(fields[2], item.out()) || !MakeString(path, target.out())) {
        m_context.failOutOfMemory();
        return false;
    }
    // The place had no file (takes) and the record names it: a new file is written in place.
    XoPayloadExtractInto(m_context, item.get(), target.get(), true);
    if (m_context.hasError()) return false;
    if (!resultIsEmpty()) {
        XoAutoRef<XoString> result, cause;
        if (!m_context.convertToString(XoResultFetchValue(), result.out()) ||
            !m_context.convertToString(m_context.getItVariable()->getValue(), cause.out()))
            return false;
        m_extract_result = TextOf(result.get());
        m_extract_cause = TextOf(cause.get());
        m_extract_item = fields[2];
        m_extract_path = path;
        return true;
    }
    if (type == u"executable") {
        XoInstallerMakeExecutable(m_context, target.get());
        if (m_context.hasError()) return false;
    }
    return true;
}

bool FileRun::run() {
    struct RecordCloser {
        FileRun& run;
        ~RecordCloser() { run.closeRecord(); }
    } closer{*this};
    if (!StandInsAnswerHere(m_context, kStandIns)) return true;
    uint32_t count = XoArrayGetCount(m_items.get());
    std::vector<Text> fields;
    while (m_last < count) {
        // A trapped signal is the loop's to report.
        if (XoInstallerSignalCaught() || !takes(m_last + 1, fields)) break;
        if (m_context.hasError()) return false;
        bool cancel = false;
        if (!cancelRequested(cancel)) return false;
        m_last++;
        if (cancel) {
            m_cancelled = true;
            break;
        }
        if (!doItem(m_last, fields)) return false;
        if (!m_error.empty() || !m_extract_result.empty()) break;
    }
    return !m_context.hasError();
}

// "it" after the run: "last" (the number of the last item done), "running" (the weights done),
// "written" and "created" (the paths written and the folder levels made, as keys), "levels" (the
// levels made, a line each), "logOpen", "cancelled" (a line on standard input asked for it), and
// the failure to report: "error" (a message), or "extractResult", "extractCause", "extractItem"
// and "extractPath".
bool FileRun::report() {
    XoAutoRef<XoArray> answer;
    if (!XoArrayCreateMutable(answer.out())) return false;
    auto store = [&](const char* key, XoValueRef value) { return StoreKeyed(answer.get(), key, value); };
    auto store_text = [&](const char* key, const Text& text) {
        XoAutoRef<XoString> string;
        return MakeString(text, string.out()) && store(key, string.get());
    };
    XoAutoRef<XoString> last, running;
    bool stored =
        m_context.formatUnsigned(m_last, last.out()) && m_context.formatReal(m_running, running.out()) &&
        store("last", last.get()) && store("running", running.get()) && store("written", m_written.get()) &&
        store("created", m_created.get()) && store_text("levels", m_levels) &&
        store("logOpen", m_log_open ? kXoTrue : kXoFalse) &&
        store("cancelled", m_cancelled ? kXoTrue : kXoFalse) && store_text("error", m_error) &&
        store_text("extractResult", m_extract_result) && store_text("extractCause", m_extract_cause) &&
        store_text("extractItem", m_extract_item) && store_text("extractPath", m_extract_path);
    if (!stored) return false;
    m_context.setIt(answer.get());
    return true;
}

// The lines of the text as "repeat for each line" takes them (a last line end ends the last
// line; it starts no empty one).
std::vector<Text> Lines(const Text& text) {
    std::vector<Text> lines = Fields(text, u'\n');
    if (lines.size() > 0 && lines.back().empty()) lines.pop_back();
    return lines;
}

} // namespace

XoParseStatus XoPayloadWeighVerb::parse(XoScriptPoint& point) {
    return XoSyntaxExpression(point, kXoParseErrorPutValue, m_expressions[0]);
}

namespace {

// Files take whole blocks of the disk: 4 KiB, the block size of the file systems programs are
// installed on (a small file takes one block, a folder one).
constexpr double kDiskBlock = 4096;

double DiskBytes(double size) {
    return std::ceil(size / kDiskBlock) * kDiskBlock;
}

} // namespace

// "it" is an array: "weights" (by item number), "total", "needed" (the disk bytes the files and
// folders take, in whole blocks), "uninstallers"
// (how many uninstaller items, whose size the script adds), and "missing" (true when a file
// item's payload item is not there, or no payload is open: "item" names it; the items after it
// are not weighed).
void XoPayloadWeighVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> items;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, items.out())) return;
    XoAutoRef<XoArray> weights, answer;
    if (!XoArrayCreateMutable(weights.out()) || !XoArrayCreateMutable(answer.out())) {
        context.failOutOfMemory();
        return;
    }
    double total = 0, needed = 0, uninstallers = 0;
    bool missing = false;
    Text missing_item;
    std::vector<Text> lines = Lines(TextOf(items.get()));
    for (size_t i = 0; i < lines.size() && !missing; i++) {
        std::vector<Text> fields = Fields(lines[i], u'\t');
        double weight = 100;
        if (fields[0] == u"file" || fields[0] == u"executable") {
            Text item = fields.size() > 2 ? fields[2] : Text();
            XoAutoRef<XoString> name;
            XoPayloadDescription description{};
            if (!MakeString(item, name.out())) {
                context.failOutOfMemory();
                return;
            }
            if (Xopayloadarchive == nullptr ||
                !XoPayloadFindItem(Xopayloadarchive, name.get(), description)) {
                missing = true;
                missing_item = item;
                break;
            }
            weight = description.uncompressed_size;
            needed += DiskBytes(weight);
        } else if (fields[0] == u"uninstaller") {
            uninstallers++;
        } else if (fields[0] == u"folder") {
            needed += kDiskBlock;
        }
        XoAutoRef<XoNumber> number;
        if (!XoNumberCreateWithReal(weight, number.out()) ||
            !XoArrayStoreValueAtIndex(weights.get(), int32_t(i + 1), number.get())) {
            context.failOutOfMemory();
            return;
        }
        total += weight;
    }
    auto store = [&](const char* key, XoValueRef value) { return StoreKeyed(answer.get(), key, value); };
    XoAutoRef<XoNumber> total_number, needed_number, uninstaller_number;
    XoAutoRef<XoString> item;
    if (!XoNumberCreateWithReal(total, total_number.out()) ||
        !XoNumberCreateWithReal(needed, needed_number.out()) ||
        !XoNumberCreateWithReal(uninstallers, uninstaller_number.out()) ||
        !MakeString(missing_item, item.out()) || !store("weights", weights.get()) ||
        !store("total", total_number.get()) || !store("needed", needed_number.get()) ||
        !store("uninstallers", uninstaller_number.get()) || !store("missing", missing ? kXoTrue : kXoFalse) ||
        !store("item", item.get())) {
        context.failOutOfMemory();
        return;
    }
    context.setIt(answer.get());
}

XoParseStatus XoInternalParseOperands(XoScriptPoint& point, XoExpression** r_operands, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        if (i > 0 && !XoSyntaxSkip(point, {","})) return XoSyntaxFail(point, kXoParseErrorPutValue);
        if (XoSyntaxExpression(point, kXoParseErrorPutValue, r_operands[i]) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoPayloadInstallVerb::exec(XoExecContext& context) {
    FileRun run(context);
    if (!run.begin(m_operands) || !run.run()) {
        if (!context.hasError()) context.failOutOfMemory();
        return;
    }
    if (!run.report()) context.failOutOfMemory();
}

namespace {

// The manifest pass's operands, in order.
enum : uint32_t {
    kManifestText,        // the manifest's text, its line ends normalised
    kManifestAt,          // the offset of the first line to look at
    kManifestRulesPassed, // whether the path rules passed for the whole manifest
    kManifestFolder,      // the install folder, in its normal form
};

// Whether the path is one the pass can answer for: printable ASCII, absolute, without an empty,
// "." or ".." level and without a trailing slash (its normal form is itself), and inside the
// folder (or the folder itself when or_self). Any other path is the loop's to judge.
bool NormalAndInside(std::u16string_view path, std::u16string_view folder, bool or_self) {
    if (path.empty() || path.front() != u'/' || path.back() == u'/') return false;
    size_t level = 1;
    for (size_t i = 1; i <= path.size(); i++) {
        if (i < path.size() && path[i] != u'/') continue;
        std::u16string_view name = path.substr(level, i - level);
        if (name.empty() || name == u"." || name == u"..") return false;
        level = i + 1;
    }
    if (path == folder) return or_self;
    if (folder == u"/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == u'/';
}

// Whether the path is the installer's own record or journal in the install folder, or lies
// inside one: the loop refuses it.
bool IsInstallersOwn(std::u16string_view path, std::u16string_view folder) {
    for (std::u16string_view own :
         {std::u16string_view(u"/.setup.txt"), std::u16string_view(u"/.setup.journal")}) {
        size_t length = folder.size() + own.size();
        if (path.size() >= length && path.compare(0, folder.size(), folder) == 0 &&
            path.compare(folder.size(), own.size(), own) == 0 &&
            (path.size() == length || path[length] == u'/'))
            return true;
    }
    return false;
}

// Whether the line needs nothing of the manifest pass once the path rules have passed: a path
// item ("folder", "file", "executable", "uninstaller" or "rename", then a tab) of printable ASCII
// and tabs whose paths are normal and inside the install folder. Such a line goes out as it came
// in (putting a path's normal form into its item changes nothing).
bool PathLineNeedsNothing(const Text& line, std::u16string_view folder) {
    for (char16_t unit : line)
        if ((unit < 0x20 && unit != u'\t') || unit > 0x7e) return false;
    size_t tab = line.find(u'\t');
    if (tab == Text::npos) return false;
    std::u16string_view view(line);
    std::u16string_view type = view.substr(0, tab);
    if (type != u"folder" && type != u"file" && type != u"executable" && type != u"uninstaller" &&
        type != u"rename")
        return false;
    size_t second_end = view.find(u'\t', tab + 1);
    std::u16string_view path =
        view.substr(tab + 1, second_end == Text::npos ? Text::npos : second_end - tab - 1);
    if (!NormalAndInside(path, folder, type == u"folder") || IsInstallersOwn(path, folder)) return false;
    if (type != u"rename") return true;
    if (second_end == Text::npos) return false;
    size_t third_end = view.find(u'\t', second_end + 1);
    std::u16string_view source =
        view.substr(second_end + 1, third_end == Text::npos ? Text::npos : third_end - second_end - 1);
    return NormalAndInside(source, folder, false) && !IsInstallersOwn(source, folder);
}

} // namespace

// "it" is an array: "lines" (the lines taken, joined by line ends, each as it came), "count" (how
// many), "next" (the offset after the line handed to the loop, empty when the text has no more)
// and "line" (that line). Nothing is taken unless the rules passed, the items are split at tabs
// and the handlers it stands for are the running script's own.
void XoManifestLinesVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> text, folder_string, rules_passed;
    uint32_t at = 0;
    if (!context.evalExprAsString(m_operands[kManifestText], kXoExecErrorPutValue, text.out()) ||
        !context.evalExprAsUnsigned(m_operands[kManifestAt], kXoExecErrorPutValue, at) ||
        !context.evalExprAsString(m_operands[kManifestRulesPassed], kXoExecErrorPutValue,
                                  rules_passed.out()) ||
        !context.evalExprAsString(m_operands[kManifestFolder], kXoExecErrorPutValue, folder_string.out()))
        return;
    bool take = XoStringIsEqualToCString(rules_passed.get(), "true", kXoStringOptionsCaseless) &&
                XoStringIsEqualToCString(context.itemDelimiter, "\t", kXoStringOptionsExact) &&
                StandInsAnswerHere(context, kManifestStandIns);
    Text folder = TextOf(folder_string.get());
    uint32_t length = XoStringGetLength(text.get());
    if (at > length) at = length;
    XoTextChunkIteratorHolder lines(
        XoChunkIteratorCreateWithRange(context, text.get(), {at, length - at}, kXoChunkTypeLine));
    if (lines == nullptr) {
        context.failOutOfMemory();
        return;
    }
    Text taken, handed_line;
    uint32_t count = 0;
    bool handed = false;
    uint32_t following = 0;
    while (XoChunkIteratorAdvanceForContext(context, *lines)) {
        handed_line.assign(lines->chunkLength, u'\0');
        if (lines->chunkLength > 0)
            XoStringGetChars(text.get(), XoRange{lines->chunkStart, lines->chunkLength}, handed_line.data());
        if (take && PathLineNeedsNothing(handed_line, folder)) {
            if (count > 0) taken.push_back(u'\n');
            taken += handed_line;
            count++;
            continue;
        }
        handed = true;
        following = lines->chunkStart + lines->chunkLength + XoStringGetLength(context.lineDelimiter);
        break;
    }
    XoAutoRef<XoArray> answer;
    XoAutoRef<XoString> taken_string, line_string, count_string, next_string;
    auto store = [&](const char* key, XoValueRef value) { return StoreKeyed(answer.get(), key, value); };
    bool made = XoArrayCreateMutable(answer.out()) && MakeString(taken, taken_string.out()) &&
                MakeString(handed ? handed_line : Text(), line_string.out()) &&
                context.formatUnsigned(count, count_string.out()) &&
                (handed ? context.formatUnsigned(following, next_string.out())
                        : XoStringCreateWithCString("", next_string.out())) &&
                store("lines", taken_string.get()) && store("count", count_string.get()) &&
                store("next", next_string.get()) && store("line", line_string.get());
    if (!made) {
        context.failOutOfMemory();
        return;
    }
    context.setIt(answer.get());
}
