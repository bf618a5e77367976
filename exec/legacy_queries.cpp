// The small queries of old scripts and other areas: memory ("hasMemory", "heapSpace",
// "stackSpace"), the number test ("isNumber"), the installed scripting languages and "do ... as",
// messages to other programs (send to program, reply, request),
// and the sound, recording and movie functions, the media control interface and the effect and
// record dialogs, which answer as a desktop engine without a media layer does.
#include "exec/library_engine.h"
#include "exec/library_graphics.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/windows/script_environment.h"
#include "platform/windows/system_interface.h"
#include "runtime/c_strings.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kReportedSpace = 1000000;
constexpr const char* kNotSupported = "not supported";

void Text(XoExecContext& context, const char* text, XoStringRef& r_string) {
    if (!XoStringCreateWithNativeChars(text, static_cast<uint32_t>(std::char_traits<char>::length(text)),
                                       r_string))
        context.status = kXoExecStatusError;
}

} // namespace

void XoLegacyEvalHasMemory(XoExecContext&, uint32_t size, bool& r_result) {
    // A block of that size can be had: it is freed at once.
    void* block = std::malloc(size == 0 ? 1 : size);
    r_result = block != nullptr;
    std::free(block);
}

void XoLegacyEvalHeapSpace(XoExecContext&, int32_t& r_integer) {
    r_integer = kReportedSpace;
}

void XoLegacyEvalStackSpace(XoExecContext&, int32_t& r_integer) {
    r_integer = kReportedSpace;
}

void XoLegacyEvalIsNumber(XoExecContext& context, XoStringRef string, bool& r_result) {
    double number = 0;
    r_result = context.convertToReal(string, number);
}

void XoScriptingEvalAlternateLanguages(XoExecContext& context, XoStringRef& r_string) {
    Text(context, XoScriptEnvironmentLanguages().c_str(), r_string);
}

// The script runs in a new environment for the language; the result is its "result" variable,
// or the text that says why there is none.
void XoEngineExecDoInLanguage(XoExecContext& context, XoStringRef text, XoStringRef language) {
    if (!XoSecureModeCheckDoAlternate(context.line, context.column)) {
        context.status = kXoExecStatusError;
        return;
    }
    std::string script, name, result;
    if (!XoStringCopyUTF8Text(text, script) || !XoStringCopyUTF8Text(language, name)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoScriptEnvironmentDoAlternate(script, name, result);
    XoAutoRef<XoString> answer;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(result.data()), uint32_t(result.size()),
                                 kXoStringEncodingUTF8, false, answer.out()) ||
        !context.setResult(answer.get()))
        context.status = kXoExecStatusError;
}

// Messages to other programs: this platform has no inter-application messages.
void XoEngineExecSendToProgram(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef type, bool) {
    if (type != nullptr && XoStringGetLength(type) != 8) {
        context.raiseError(kXoExecErrorSendFailed, type);
        return;
    }
    if (!context.ensureProcessAllowed()) return;
    context.setResultCString(kNotSupported);
}

void XoEngineExecReply(XoExecContext& context, XoStringRef, XoStringRef) {
    context.setResultCString(kNotSupported);
}

void XoEngineExecReplyError(XoExecContext& context, XoStringRef, XoStringRef) {
    context.setResultCString(kNotSupported);
}

namespace {

// The request forms: no answer in "it", and why in the result.
void AnswerNoRequest(XoExecContext& context) {
    context.setIt(kXoEmptyString);
    context.setResultCString(kNotSupported);
}

} // namespace

void XoEngineExecRequestAppleEventData(XoExecContext& context, uint32_t, XoStringRef) {
    AnswerNoRequest(context);
}

void XoEngineExecRequestFromProgram(XoExecContext& context, XoStringRef, XoStringRef) {
    AnswerNoRequest(context);
}

void XoMultimediaEvalSound(XoExecContext& context, XoStringRef& r_string) {
    // No audio clip plays without a media layer.
    Text(context, "done", r_string);
}

void XoMultimediaEvalMovies(XoExecContext& context, XoStringRef& r_string) {
    // No player control exists yet, so none plays.
    Text(context, "done", r_string);
}

// The media control interface of the system: its reply, or empty with its error text in the
// result (this host has none, so every command fails).
void XoMultimediaEvalMciSendString(XoExecContext& context, XoStringRef command, XoStringRef& r_string) {
    XoStringRef reply = nullptr;
    bool failed = false;
    if (!XoSystemSendMciString(command, reply, failed)) {
        context.status = kXoExecStatusError;
        return;
    }
    if (!failed) {
        context.clearResult();
        r_string = reply;
        return;
    }
    bool stored = context.setResult(reply);
    XoValueRelease(reply);
    if (stored)
        Text(context, "", r_string);
    else
        context.status = kXoExecStatusError;
}

// The version of the video support, as the players of an engine without one answer it.
void XoMultimediaEvalQtVersion(XoExecContext& context, XoStringRef& r_string) {
    Text(context, "0.0", r_string);
}

void XoMultimediaEvalQtEffects(XoExecContext& context, XoStringRef& r_string) {
    Text(context, "", r_string);
}

void XoMultimediaEvalRecordCompressionTypes(XoExecContext& context, XoStringRef& r_string) {
    context.setResultCString(kNotSupported);
    Text(context, "", r_string);
}

void XoMultimediaEvalRecordFormats(XoExecContext& context, XoStringRef& r_string) {
    context.setResultCString(kNotSupported);
    Text(context, "", r_string);
}

void XoMultimediaEvalRecordLoudness(XoExecContext& context, int32_t& r_integer) {
    context.setResultCString(kNotSupported);
    r_integer = 0;
}

void XoMultimediaExecRecord(XoExecContext& context, XoStringRef path) {
    if (!context.ensurePrivacyAllowed()) return;
    XoAutoRef<XoString> resolved;
    if (!XoSystemResolvePath(path, resolved.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    context.setResultCString(kNotSupported);
}

void XoMultimediaExecRecordPause(XoExecContext&) {}

void XoMultimediaExecRecordResume(XoExecContext&) {}

void XoDialogExecAnswerEffect(XoExecContext& context) {
    context.clearResult();
    context.setIt(kXoEmptyString);
}

void XoDialogExecAnswerRecord(XoExecContext& context) {
    context.clearResult();
}
