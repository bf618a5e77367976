// The answer and ask statements: the request sent to a dialog stack through dialogData, the
// modal run of that stack, the system dialogs of the screen when it has them, and the outcome
// in `it` and the result.
#include "exec/interface_settings.h"
#include "exec/library_dialogs.h"
#include "foundation/text/bidi.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "services/engine_dialogs.h"
#include "services/system_dialogs.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The window modes of a dialog stack.
constexpr uint32_t kModeModal = 5;
constexpr uint32_t kModeSheet = 6;

// The names of the dialog kinds, by code; the codes above have none.
constexpr std::array<const char*, 15> kKindNames = {
    "plain",    "clear",   "color",   "effect",   "error",  "file",   "folder",  "information",
    "password", "printer", "program", "question", "record", "titled", "warning",
};
constexpr uint32_t kKindQuestion = 11;

const char* KindName(uint32_t kind) {
    // A kind word with no name of its own (sheet, files, types, hint, setup) asks as plain does.
    return kind < kKindNames.size() ? kKindNames[kind] : kKindNames[0];
}

// One argument of a request: absent (a NUL alone) or a text.
struct Argument {
    XoStringRef text = nullptr;
    bool absent() const { return text == nullptr; }
};

// Owns the references it is given.
struct Strings {
    std::vector<XoStringRef> list;
    ~Strings() {
        for (XoStringRef string : list)
            XoValueRelease(string);
    }
    XoStringRef keep(XoStringRef string) {
        list.push_back(string);
        return string;
    }
};

// "true" when the prompt does not read left to right.
XoStringRef RightToLeftText(XoStringRef prompt) {
    bool ltr = prompt == nullptr || XoStringResolvesLeftToRight(prompt);
    return XoStringRef(XoValueRetain(ltr ? kXoFalseString : kXoTrueString));
}

// The texts joined by line ends (a null text joins as empty); null when memory runs out.
XoStringRef JoinLines(const XoStringRef* texts, uint32_t count) {
    XoStringRef joined = nullptr;
    if (!XoStringCreateMutable(0, joined)) return nullptr;
    for (uint32_t i = 0; i < count; i++) {
        if ((i > 0 && !XoStringAppendChar(joined, u'\n')) ||
            (texts[i] != nullptr && !XoStringAppend(joined, texts[i]))) {
            XoValueRelease(joined);
            return nullptr;
        }
    }
    return joined;
}

// The stack a dialog opens over: the default stack when it is open, else the stack raised last.
XoStack* DialogParent() {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack != nullptr && stack->isOpen()) return stack;
    if (Xostacks != nullptr && Xostacks->getCount() > 0) return Xostacks->getStackAt(0);
    return stack;
}

// Runs the dialog stack: writes the request into dialogData, opens the stack modally (as a sheet
// of its parent when asked) and reads the reply back. A stack that is not found shows nothing:
// the reply is the request itself. False (status error, no error code) on any failure.
bool RunDialogStack(XoExecContext& context, const char* statement, const char* stack_name, const char* kind,
                    bool sheet, const std::vector<Argument>& arguments, bool cut_at_nul,
                    XoStringRef& r_reply) {
    auto fail = [&] {
        context.status = kXoExecStatusError;
        return false;
    };
    XoAutoRef<XoString> request;
    if (!XoStringCreateMutable(0, request.out()) ||
        !XoStringAppendNativeChars(request.get(), statement, strlen(statement)) ||
        !XoStringAppendNativeChar(request.get(), ' ') ||
        !XoStringAppendNativeChars(request.get(), kind, strlen(kind)))
        return fail();
    for (const Argument& argument : arguments) {
        if (!XoStringAppendChar(request.get(), u'\0')) return fail();
        if (argument.absent()) continue;
        uint32_t length = XoStringGetLength(argument.text);
        if (cut_at_nul)
            for (uint32_t i = 0; i < length; i++)
                if (XoStringGetCharAtIndex(argument.text, i) == u'\0') {
                    length = i;
                    break;
                }
        if (!XoStringAppendSubstring(request.get(), argument.text, XoRange{0, length})) return fail();
    }
    XoInterfaceSetDialogData(context, nullptr, request.get());

    XoStack* dialog = nullptr;
    if (context.object != nullptr) {
        XoObjectHandle home;
        context.object->getStack(home);
        if (XoStack* stack = XoStack::From(home.get())) dialog = stack->findStackByName(XoNAME(stack_name));
    }
    // Without one of the script's own, a screen shows the engine's answer, ask or print dialog.
    if (dialog == nullptr &&
        (std::strcmp(stack_name, "Answer Dialog") == 0 || std::strcmp(stack_name, "Ask Dialog") == 0))
        dialog = XoEngineNotifyDialogPrepare(std::strcmp(stack_name, "Ask Dialog") == 0);
    if (dialog == nullptr &&
        (std::strcmp(stack_name, "Print Dialog") == 0 || std::strcmp(stack_name, "Page Setup Dialog") == 0))
        dialog = XoEnginePrintDialogPrepare();
    bool tracing = Xotracing;
    Xotracing = false;
    bool opened = true;
    if (dialog != nullptr) {
        XoStack* parent = DialogParent();
        bool pushed = Xoexeccontextdepth < kXoDebugStackLimit;
        if (pushed) Xoexeccontexts[Xoexeccontextdepth++] = &context;
        XoRectangle rect = parent != nullptr ? parent->getRect() : dialog->getRect();
        opened = sheet && parent != nullptr ? dialog->openRect(rect, kModeSheet, parent, 0, 0)
                                            : dialog->openRect(rect, kModeModal, nullptr, 0, 0);
        if (pushed) Xoexeccontextdepth--;
    }
    Xotracing = tracing;
    if (!opened) return fail();
    XoAutoRef<XoValueHeader> reply;
    XoInterfaceGetDialogData(context, nullptr, reply.out());
    if (!context.convertToString(reply.get(), r_reply)) return fail();
    return true;
}

// The outcome of an answer run: a reply goes into it, an empty one cancels.
void AnswerOutcome(XoExecContext& context, XoStringRef reply) {
    if (XoStringIsEmpty(reply)) {
        context.setIt(kXoEmptyString);
        context.setResultCString("Cancel");
    } else {
        context.setIt(reply);
        context.clearResult();
    }
}

// The outcome of an ask run: a single NUL cancels, anything else (the empty text too) answers.
void AskOutcome(XoExecContext& context, XoStringRef reply) {
    if (XoStringGetLength(reply) == 1 && XoStringGetCharAtIndex(reply, 0) == u'\0') {
        context.setIt(kXoEmptyString);
        context.setResultCString("Cancel");
    } else {
        context.setIt(reply);
        context.clearResult();
    }
}

void RunAnswer(XoExecContext& context, const char* stack, const char* kind, bool sheet,
               const std::vector<Argument>& arguments) {
    XoAutoRef<XoString> reply;
    if (!RunDialogStack(context, "answer", stack, kind, sheet, arguments, false, reply.out())) return;
    if (context.hasError()) return;
    AnswerOutcome(context, reply.get());
}

void RunAsk(XoExecContext& context, const char* stack, const char* kind, bool sheet,
            const std::vector<Argument>& arguments) {
    XoAutoRef<XoString> reply;
    if (!RunDialogStack(context, "ask", stack, kind, sheet, arguments, true, reply.out())) return;
    if (context.hasError()) return;
    AskOutcome(context, reply.get());
}

// The outcome of a system dialog: no reply cancels; a reply goes into it with the result text
// (the chosen type of a types dialog) or a cleared result.
void SystemOutcome(XoExecContext& context, const XoSystemDialogReply& reply) {
    if (reply.reply.get() == nullptr) {
        context.setIt(kXoEmptyString);
        context.setResultCString("Cancel");
        return;
    }
    context.setIt(reply.reply.get());
    if (reply.result.get() != nullptr)
        context.setResult(reply.result.get());
    else
        context.clearResult();
}

// The option bits of a system file dialog.
uint32_t Options(bool sheet, bool multiple) {
    return (sheet ? kXoFileDialogSheet : 0u) | (multiple ? kXoFileDialogMultiple : 0u);
}

bool UsesSystemFileDialogs() {
    return Xosystemfileselector && Xoscreen != nullptr && Xoscreen->hasFeature(kXoDisplayFeatureFileDialogs);
}

bool UsesSystemColourChooser() {
    return Xosystemcolorselector && Xoscreen != nullptr &&
           Xoscreen->hasFeature(kXoDisplayFeatureColourDialog);
}

// A file dialog through the File Selector stack: title, prompt, filter, default path, types.
std::vector<Argument> FileArguments(XoStringRef title, XoStringRef prompt, XoStringRef filter,
                                    XoStringRef path, XoStringRef types) {
    return {{title}, {prompt}, {filter}, {path}, {types}};
}

void AnswerFileWithFilterOrNone(XoExecContext& context, bool multiple, XoStringRef prompt,
                                XoStringRef initial, XoStringRef filter, XoStringRef title, bool sheet) {
    if (!context.ensureDiskAllowed()) return;
    if (UsesSystemFileDialogs()) {
        SystemOutcome(context, XoWindowsAnswerFile(title, prompt, filter, initial, Options(sheet, multiple)));
        return;
    }
    RunAnswer(context, "File Selector", multiple ? "files" : "file", sheet,
              FileArguments(title, prompt, filter, initial, nullptr));
}

void AskFileWithFilterOrNone(XoExecContext& context, XoStringRef prompt, XoStringRef initial,
                             XoStringRef filter, XoStringRef title, bool sheet) {
    if (!context.ensureDiskAllowed()) return;
    if (UsesSystemFileDialogs()) {
        SystemOutcome(context, XoWindowsAskFile(title, prompt, filter, initial, Options(sheet, false)));
        return;
    }
    RunAsk(context, "File Selector", "file", sheet, FileArguments(title, prompt, filter, initial, nullptr));
}

// The type texts split at their line ends, in order.
bool SplitTypes(const XoStringRef* types, uint32_t count, Strings& r_pieces) {
    for (uint32_t i = 0; i < count; i++) {
        uint32_t length = XoStringGetLength(types[i]);
        uint32_t start = 0;
        for (uint32_t at = 0; at <= length; at++) {
            if (at < length && XoStringGetCharAtIndex(types[i], at) != u'\n' &&
                XoStringGetCharAtIndex(types[i], at) != u'\r')
                continue;
            XoStringRef piece = nullptr;
            if (!XoStringCopySubstring(types[i], XoRange{start, at - start}, piece)) return false;
            r_pieces.keep(piece);
            start = at + 1;
        }
    }
    return true;
}

// answer printer and answer page setup: the reply of the dialog stack goes into it; an empty
// reply confirms (the result is emptied), any other cancels.
void RunPrintDialog(XoExecContext& context, const char* stack, const char* kind, bool sheet) {
    if (!context.ensurePrintingAllowed()) return;
    XoAutoRef<XoString> reply;
    if (!RunDialogStack(context, "answer", stack, kind, sheet, {}, false, reply.out())) return;
    if (context.hasError()) return;
    context.setIt(reply.get());
    if (XoStringIsEmpty(reply.get()))
        context.clearResult();
    else
        context.setResultCString("Cancel");
}

} // namespace

void XoDialogExecAnswerPrinter(XoExecContext& context, bool sheet) {
    RunPrintDialog(context, "Print Dialog", "printer", sheet);
}

void XoDialogExecAnswerPageSetup(XoExecContext& context, bool sheet) {
    RunPrintDialog(context, "Page Setup Dialog", "pagesetup", sheet);
}

void XoDialogExecAnswerNotify(XoExecContext& context, uint32_t kind, XoStringRef prompt,
                              const XoStringRef* buttons, uint32_t count, XoStringRef title, bool sheet) {
    Strings owned;
    XoStringRef joined = owned.keep(JoinLines(buttons, count));
    if (joined == nullptr) return context.failOutOfMemory();
    RunAnswer(context, "Answer Dialog", KindName(kind), sheet,
              {{title}, {prompt}, {joined}, {owned.keep(RightToLeftText(prompt))}});
}

void XoDialogExecAnswerColor(XoExecContext& context, const XoColor* initial, XoStringRef title, bool sheet) {
    if (UsesSystemColourChooser()) {
        XoColor start = initial != nullptr ? *initial : XoColor{};
        XoColor chosen{};
        if (!XoWindowsAnswerColor(title, start, sheet, chosen)) {
            context.setIt(kXoEmptyString);
            context.setResultCString("Cancel");
            return;
        }
        XoAutoRef<XoString> text;
        if (!XoStringFormat(text.out(), "%d,%d,%d", chosen.red >> 8, chosen.green >> 8, chosen.blue >> 8))
            return context.failOutOfMemory();
        context.setIt(text.get());
        context.clearResult();
        return;
    }
    XoAutoRef<XoString> colour;
    bool made = initial == nullptr ? XoStringCopy(kXoEmptyString, colour.out())
                                   : XoStringFormat(colour.out(), "%d,%d,%d", initial->red >> 8,
                                                    initial->green >> 8, initial->blue >> 8);
    if (!made) return context.failOutOfMemory();
    RunAnswer(context, "Color Chooser", "color", sheet, {{title}, {colour.get()}});
}

void XoDialogExecAnswerFile(XoExecContext& context, bool multiple, XoStringRef prompt, XoStringRef initial,
                            XoStringRef title, bool sheet) {
    AnswerFileWithFilterOrNone(context, multiple, prompt, initial, nullptr, title, sheet);
}

void XoDialogExecAnswerFileWithFilter(XoExecContext& context, bool multiple, XoStringRef prompt,
                                      XoStringRef initial, XoStringRef filter, XoStringRef title,
                                      bool sheet) {
    AnswerFileWithFilterOrNone(context, multiple, prompt, initial, filter, title, sheet);
}

void XoDialogExecAnswerFileWithTypes(XoExecContext& context, bool multiple, XoStringRef prompt,
                                     XoStringRef initial, const XoStringRef* types, uint32_t count,
                                     XoStringRef title, bool sheet) {
    if (!context.ensureDiskAllowed()) return;
    Strings pieces;
    if (!SplitTypes(types, count, pieces)) return context.failOutOfMemory();
    if (UsesSystemFileDialogs()) {
        SystemOutcome(context, XoWindowsAnswerFileWithTypes(title, prompt, pieces.list.data(),
                                                            static_cast<uint32_t>(pieces.list.size()),
                                                            initial, Options(sheet, multiple)));
        return;
    }
    Strings owned;
    XoStringRef joined = owned.keep(JoinLines(pieces.list.data(), static_cast<uint32_t>(pieces.list.size())));
    if (joined == nullptr) return context.failOutOfMemory();
    RunAnswer(context, "File Selector", multiple ? "files" : "file", sheet,
              FileArguments(title, prompt, nullptr, initial, joined));
}

void XoDialogExecAnswerFolder(XoExecContext& context, bool multiple, XoStringRef prompt, XoStringRef initial,
                              XoStringRef title, bool sheet) {
    if (!context.ensureDiskAllowed()) return;
    if (UsesSystemFileDialogs()) {
        SystemOutcome(context, XoWindowsAnswerFolder(title, prompt, initial, Options(sheet, multiple)));
        return;
    }
    RunAnswer(context, "File Selector", "folder", sheet, {{title}, {prompt}, {nullptr}, {initial}});
}

void XoDialogExecAskQuestion(XoExecContext& context, uint32_t kind, XoStringRef prompt, XoStringRef answer,
                             bool, XoStringRef title, bool sheet) {
    Strings owned;
    const char* name = KindName(kind);
    if (kind >= kKindNames.size()) name = KindName(kKindQuestion);
    RunAsk(context, "Ask Dialog", name, sheet,
           {{title}, {prompt}, {answer}, {owned.keep(RightToLeftText(prompt))}});
}

void XoDialogExecAskPassword(XoExecContext& context, bool clear, XoStringRef prompt, XoStringRef answer, bool,
                             XoStringRef title, bool sheet) {
    RunAsk(context, "Ask Dialog", clear ? "clear" : "password", sheet, {{title}, {prompt}, {answer}});
}

void XoDialogExecAskFile(XoExecContext& context, XoStringRef prompt, XoStringRef initial, XoStringRef title,
                         bool sheet) {
    AskFileWithFilterOrNone(context, prompt, initial, nullptr, title, sheet);
}

void XoDialogExecAskFileWithFilter(XoExecContext& context, XoStringRef prompt, XoStringRef initial,
                                   XoStringRef filter, XoStringRef title, bool sheet) {
    AskFileWithFilterOrNone(context, prompt, initial, filter, title, sheet);
}

void XoDialogExecAskFileWithTypes(XoExecContext& context, XoStringRef prompt, XoStringRef initial,
                                  const XoStringRef* types, uint32_t count, XoStringRef title, bool sheet) {
    if (!context.ensureDiskAllowed()) return;
    Strings pieces;
    if (!SplitTypes(types, count, pieces)) return context.failOutOfMemory();
    if (UsesSystemFileDialogs()) {
        SystemOutcome(context, XoWindowsAskFileWithTypes(title, prompt, pieces.list.data(),
                                                         static_cast<uint32_t>(pieces.list.size()), initial,
                                                         Options(sheet, false)));
        return;
    }
    Strings owned;
    XoStringRef joined = owned.keep(JoinLines(pieces.list.data(), static_cast<uint32_t>(pieces.list.size())));
    if (joined == nullptr) return context.failOutOfMemory();
    RunAsk(context, "File Selector", "file", sheet, FileArguments(title, prompt, nullptr, initial, joined));
}
