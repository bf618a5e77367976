// The engine's own dialogs: each is a script-only stack made once from the text the build
// embeds, kept for the process and opened modally for every request. The request goes into the
// dialogData before the stack builds its controls, the reply comes back through it when the
// stack has closed; the script's own dialogData is given back afterwards.
#include "services/engine_dialogs.h"

#include "exec/engine_do.h"
#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/object_handle.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <cstring>
#include <string>

extern const char kXoFileDialogScript[];
extern const char kXoColourDialogScript[];
extern const char kXoAnswerDialogScript[];
extern const char kXoAskDialogScript[];
extern const char kXoPrintDialogScript[];

namespace {

// The window mode the dialogs open in.
constexpr uint32_t kModeModal = 5;

std::u16string Units(XoStringRef string) {
    if (string == nullptr) return {};
    std::u16string units(XoStringGetLength(string), u'\0');
    XoStringGetChars(string, XoRange{0, static_cast<uint32_t>(units.size())}, units.data());
    return units;
}

// The stack of one of the engine's dialogs, made from its text the first time it is asked for.
XoStack* DialogStack(XoObjectHandle& r_handle, const char* name, const char* text) {
    if (XoStack* stack = XoStack::From(r_handle.get())) return stack;
    // The header line of the stack file is not script.
    if (std::strncmp(text, "script ", 7) == 0 && std::strchr(text, '\n') != nullptr)
        text = std::strchr(text, '\n') + 1;
    XoAutoRef<XoString> stack_name, script;
    XoStack* stack = nullptr;
    if (!XoStringCreateWithCString(name, stack_name.out()) ||
        !XoStringCreateWithCString(text, script.out()) ||
        !XoStackCreateFromScript(stack_name.get(), script.get(), stack))
        return nullptr;
    r_handle.assign(stack);
    return stack;
}

// Where a dialog is centred: on the default stack when it is open, else on the front stack of
// the open-stack list, else on the screen.
XoRectangle Reference(XoStack* dialog) {
    XoStack* parent = XoStack::From(Xodefaultstack.get());
    if ((parent == nullptr || !parent->isOpen() || parent == dialog) && Xostacks != nullptr) {
        parent = nullptr;
        for (uint32_t i = 0; i < Xostacks->getCount() && parent == nullptr; i++)
            if (XoStack* open = Xostacks->getStackAt(i); open != dialog && open->isOpen()) parent = open;
    }
    if (parent != nullptr && parent->isOpen() && parent != dialog) return parent->getRect();
    XoRectangle screen{0, 0, 0, 0};
    if (Xoscreen == nullptr || !Xoscreen->getScreenRectangle(true, screen)) return XoRectangle{0, 0, 0, 0};
    return screen;
}

// Runs the dialog: the request into the dialogData, "tvPrepareDialog" to the stack (it makes
// its controls and takes its size), the modal open, and the reply read back. False when the
// dialog could not be shown.
bool RunDialog(XoStack* stack, XoStringRef request, XoStringRef& r_reply) {
    XoExecContext context;
    XoAutoRef<XoValueHeader> saved;
    XoInterfaceGetDialogData(context, nullptr, saved.out());
    XoInterfaceSetDialogData(context, nullptr, request);
    XoObjectHandle alive(stack);
    auto restore = [&] { XoInterfaceSetDialogData(context, nullptr, saved.get()); };
    if (stack->sendMessage(XoNAME("tvPrepareDialog"), nullptr) == kXoExecStatusError || !alive.isValid()) {
        restore();
        return false;
    }
    // Centred on the stack it belongs to (or the screen), at the size its script chose.
    XoRectangle reference = Reference(stack);
    if (reference.width != 0 && reference.height != 0) {
        XoRectangle rect = stack->getRect();
        rect.x = static_cast<int16_t>(reference.x + (int32_t(reference.width) - rect.width) / 2);
        rect.y = static_cast<int16_t>(reference.y + (int32_t(reference.height) - rect.height) / 2);
        stack->setRect(rect);
    }
    bool opened = stack->openRect(reference, kModeModal, nullptr, 0, 0);
    // A screen whose open does not wait for a modal stack: wait here until it closes.
    while (opened && alive.isValid() && stack->isOpen() && !Xoquit && Xoscreen != nullptr) {
        XoRedrawUpdateScreen();
        if (Xoscreen->waitFor(0.05, true, true)) break;
    }
    if (alive.isValid() && stack->isOpen()) {
        stack->close();
        opened = false;
    }
    XoAutoRef<XoValueHeader> reply;
    XoInterfaceGetDialogData(context, nullptr, reply.out());
    bool converted = opened && context.convertToString(reply.get(), r_reply);
    restore();
    return converted;
}

// One of the engine's dialogs on a screen with its feature: its stack (made the first time),
// the request and the reply as text. False when it could not be shown.
bool Present(XoObjectHandle& r_stack, const char* name, const char* script, uint32_t feature,
             const std::u16string& request, std::u16string& r_reply) {
    if (Xoscreen == nullptr || !Xoscreen->hasFeature(feature) || Xodispatcher == nullptr) return false;
    XoStack* stack = DialogStack(r_stack, name, script);
    XoAutoRef<XoString> request_text, reply;
    if (stack == nullptr ||
        !XoStringCreateWithChars(request.data(), static_cast<uint32_t>(request.size()), request_text.out()) ||
        !RunDialog(stack, request_text.get(), reply.out())) {
        XoErrorReset();
        return false;
    }
    r_reply = Units(reply.get());
    return true;
}

} // namespace

std::u16string XoEngineFileDialogRequestText(const XoFileDialogRequest& request) {
    const char16_t* kind = (request.options & kXoFileDialogFolder) != 0 ? u"folder"
                           : (request.options & kXoFileDialogSave) != 0 ? u"save"
                                                                        : u"open";
    std::u16string filters;
    for (const XoFileDialogFilterPair& pair : request.filters) {
        if (!filters.empty()) filters += u'\n';
        filters += pair.name + u'\t' + pair.pattern;
    }
    bool multiple = (request.options & kXoFileDialogMultiple) != 0;
    std::u16string text = kind;
    const std::u16string* parts[] = {&request.title, &request.prompt, &request.start.folder,
                                     &request.start.file_name, &filters};
    for (const std::u16string* part : parts) {
        text += u'\0';
        text += *part;
    }
    text += u'\0';
    text += multiple ? u"true" : u"false";
    return text;
}

bool XoEngineFileDialogReadReply(const std::u16string& reply, XoFileDialogChoice& r_choice) {
    size_t end = reply.find(u'\n');
    if (reply.empty() || end == std::u16string::npos) return false;
    uint32_t type = 0;
    for (size_t i = 0; i < end; i++) {
        if (reply[i] < u'0' || reply[i] > u'9' || type > 100000) return false;
        type = type * 10 + uint32_t(reply[i] - u'0');
    }
    std::vector<std::u16string> paths;
    for (size_t start = end + 1; start <= reply.size();) {
        size_t stop = reply.find(u'\n', start);
        if (stop == std::u16string::npos) stop = reply.size();
        if (stop > start) paths.push_back(reply.substr(start, stop - start));
        start = stop + 1;
    }
    if (paths.empty()) return false;
    r_choice.paths = std::move(paths);
    r_choice.type = type == 0 ? 1 : type;
    return true;
}

bool XoEngineFileDialogPresent(const XoFileDialogRequest& request, XoFileDialogChoice& r_choice) {
    static XoObjectHandle s_stack;
    std::u16string reply;
    return Present(s_stack, "tvFileDialog", kXoFileDialogScript, kXoDisplayFeatureFileDialogs,
                   XoEngineFileDialogRequestText(request), reply) &&
           XoEngineFileDialogReadReply(reply, r_choice);
}

std::u16string XoEngineColourDialogRequestText(const std::u16string& title, const XoColor& initial) {
    std::u16string text = title;
    text += u'\0';
    for (uint16_t channel : {initial.red, initial.green, initial.blue}) {
        if (text.back() != u'\0') text += u',';
        for (char c : std::to_string(channel >> 8))
            text += char16_t(c);
    }
    return text;
}

bool XoEngineColourDialogReadReply(const std::u16string& reply, XoColor& r_colour) {
    uint32_t channels[3] = {0, 0, 0};
    size_t at = 0;
    for (uint32_t i = 0; i < 3; i++) {
        size_t start = at;
        while (at < reply.size() && reply[at] >= u'0' && reply[at] <= u'9' && at - start < 3)
            channels[i] = channels[i] * 10 + uint32_t(reply[at++] - u'0');
        if (at == start || channels[i] > 255) return false;
        if (i < 2 && (at >= reply.size() || reply[at++] != u',')) return false;
    }
    if (at != reply.size()) return false;
    r_colour.red = static_cast<uint16_t>(channels[0] * 257);
    r_colour.green = static_cast<uint16_t>(channels[1] * 257);
    r_colour.blue = static_cast<uint16_t>(channels[2] * 257);
    return true;
}

bool XoEngineColourDialogPresent(const std::u16string& title, const XoColor& initial, XoColor& r_chosen) {
    static XoObjectHandle s_stack;
    std::u16string reply;
    return Present(s_stack, "tvColorDialog", kXoColourDialogScript, kXoDisplayFeatureColourDialog,
                   XoEngineColourDialogRequestText(title, initial), reply) &&
           XoEngineColourDialogReadReply(reply, r_chosen);
}

namespace {

// One of the engine's dialogs made ready to open: its stack (made the first time) has read the
// request from the dialogData. None without a screen that shows the engine's dialogs.
XoStack* PrepareDialog(XoObjectHandle& r_stack, const char* name, const char* script) {
    if (Xoscreen == nullptr || !Xoscreen->hasFeature(kXoDisplayFeatureFileDialogs) || Xodispatcher == nullptr)
        return nullptr;
    XoStack* stack = DialogStack(r_stack, name, script);
    if (stack == nullptr) {
        XoErrorReset();
        return nullptr;
    }
    XoObjectHandle alive(stack);
    if (stack->sendMessage(XoNAME("tvPrepareDialog"), nullptr) == kXoExecStatusError || !alive.isValid())
        return nullptr;
    return stack;
}

} // namespace

XoStack* XoEngineNotifyDialogPrepare(bool ask) {
    static XoObjectHandle s_answer, s_ask;
    return ask ? PrepareDialog(s_ask, "tvAskDialog", kXoAskDialogScript)
               : PrepareDialog(s_answer, "tvAnswerDialog", kXoAnswerDialogScript);
}

XoStack* XoEnginePrintDialogPrepare() {
    static XoObjectHandle s_print;
    return PrepareDialog(s_print, "tvPrintDialog", kXoPrintDialogScript);
}
