// Engine initialisation: the start values of the engine's globals, the options of the command
// line with their error texts and the usage text, the "$" globals of the arguments and of the
// environment, and engine start-up, which makes what lives as long as the engine and hands over
// to the project loader.
#include "runtime/engine_startup.h"
#include "services/clipboard/clipboard.h"

#include "exec/engine_do.h"
#include "exec/interface_settings.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/objects_lifecycle.h"
#include "platform/windows/system_interface.h"
#include "platform/x11/x11_screen.h"
#include "runtime/c_strings.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "runtime/predefined_names.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_point.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint32_t Xostacklimit = 8388608;
uint32_t Xopendingstacklimit = 8388608;
double Xomaxwait = 60.0;
XoStringRef Xocmd = nullptr;
XoStringRef Xoappcodepath = nullptr;
XoArrayRef Xoenvironment = nullptr;
XoStringRef Xocommandnametext = nullptr;
XoArrayRef Xocommandarguments = nullptr;
std::vector<XoStringRef> Xoarguments;
XoStringRef Xodisplayname = nullptr;
int32_t Xovisualid = 0;
bool Xoscreennopixmaps = false;
XoStringRef Xostackfiletype = nullptr;
XoStringRef Xofiletype = nullptr;

namespace {

// The "$" globals made so far ("$0" included).
uint16_t s_argument_count = 0;
// Flags of options that nothing on this host reads.
bool s_xft = true;
bool s_shared_memory_off = false;
bool s_shared_memory_on = false;

bool MakeText(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<uint32_t>(text.size()), kXoStringEncodingUTF8, false,
                                   r_string);
}

void ReplaceString(XoStringRef& x_slot, XoStringRef value) {
    XoValueRelease(x_slot);
    x_slot = value;
}

bool SetStringFromCString(XoStringRef& x_slot, const char* text) {
    XoStringRef value = nullptr;
    if (!XoStringCreateWithCString(text, value)) return false;
    ReplaceString(x_slot, value);
    return true;
}

// A global of the name (made when missing) holding the value.
bool SetGlobal(XoStringRef name_text, XoValueRef value) {
    XoAutoRef<XoName> name;
    if (!XoNameCreate(name_text, name.out())) return false;
    XoVariable* variable = XoVariableEnsureGlobal(name.get());
    if (variable == nullptr) return false;
    variable->setValue(value);
    return true;
}

// Whether the whole text reads as exactly one token of the script language. Letters, digits
// and underscores after a letter or an underscore (most environment names) make one identifier
// without asking the tokenizer.
bool IsOneScriptToken(XoStringRef text) {
    uint32_t length = XoStringGetLength(text);
    bool plain = length > 0;
    for (uint32_t i = 0; i < length && plain; i++) {
        XoUnichar c = XoStringGetCharAtIndex(text, i);
        plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (i > 0 && c >= '0' && c <= '9');
    }
    if (plain) return true;
    XoScriptPoint point;
    if (!point.initFromString(text)) return false;
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) return false;
    return point.nextToken(type) == kXoParseStatusEndOfText;
}

void OptionError(const char* program, const char* text) {
    std::fprintf(stderr, text, program);
    std::fflush(stderr);
}

bool StartsWithDash(const std::string& text) {
    return !text.empty() && text[0] == '-';
}

// A whole 32-bit integer, decimal.
bool ParseInteger(const std::string& text, int32_t& r_value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return false;
    r_value = static_cast<int32_t>(value);
    return true;
}

// The options from the second argument on; the other arguments become "$" globals.
bool ReadOptions(const std::vector<std::string>& arguments, XoProperListRef non_options) {
    const char* program = arguments.empty() ? "" : arguments[0].c_str();
    for (size_t i = 1; i < arguments.size(); i++) {
        const std::string& argument = arguments[i];
        bool has_next = i + 1 < arguments.size();
        if (argument == "-d" || argument == "-display") {
            if (!has_next || StartsWithDash(arguments[i + 1])) {
                OptionError(program, "%s: bad display name\n");
                return false;
            }
            XoStringRef name = nullptr;
            if (!MakeText(arguments[++i], name)) return false;
            ReplaceString(Xodisplayname, name);
        } else if (argument == "-f" || argument == "-files") {
            XoSecureModeForbid(kXoSecureModeAll);
        } else if (argument == "-g" || argument == "-geometry") {
            if (!has_next) {
                OptionError(program, "%s: bad geometry\n");
                return false;
            }
            i++;
        } else if (argument == "-m" || argument == "-mmap") {
            Xommap = false;
        } else if (argument == "-n" || argument == "-nopixmaps") {
            Xoscreennopixmaps = true;
        } else if (argument == "-x" || argument == "-xftoff") {
            s_xft = false;
        } else if (argument == "-s" || argument == "-sharedoff") {
            s_shared_memory_off = true;
        } else if (argument == "+s" || argument == "+sharedon") {
            s_shared_memory_on = true;
        } else if (argument == "-u" || argument == "-ui") {
            Xonoui = true;
        } else if (argument == "-v" || argument == "-visualid") {
            if (!has_next || StartsWithDash(arguments[i + 1]) ||
                !ParseInteger(arguments[i + 1], Xovisualid)) {
                OptionError(program, "%s: bad visual id\n");
                return false;
            }
            i++;
        } else if (argument == "-h" && Xoglobals == nullptr) {
            XoEngineWriteUsage(program);
            return false;
        } else {
            XoAutoRef<XoString> text;
            if (!MakeText(argument, text.out()) || !XoArgumentGlobalCreate(text.get()) ||
                !XoProperListPushElementOntoBack(non_options, text.get()))
                return false;
        }
    }
    return true;
}

// The file name of the engine's path: the text after its last "/".
bool EngineFileNameBeginsWithQel() {
    if (Xocmd == nullptr) return false;
    uint32_t length = XoStringGetLength(Xocmd);
    uint32_t start = 0;
    for (uint32_t i = 0; i < length; i++)
        if (XoStringGetCharAtIndex(Xocmd, i) == '/') start = i + 1;
    return length - start >= 3 && XoStringGetCharAtIndex(Xocmd, start) == 'q' &&
           XoStringGetCharAtIndex(Xocmd, start + 1) == 'e' && XoStringGetCharAtIndex(Xocmd, start + 2) == 'l';
}

bool RecordCommandLine(const std::vector<std::string>& arguments) {
    XoStringRef name = nullptr;
    if (!MakeText(arguments.empty() ? std::string() : arguments[0], name)) return false;
    ReplaceString(Xocommandnametext, name);
    XoArrayRef array = nullptr;
    if (!XoArrayCreateMutable(array)) return false;
    for (size_t i = 1; i < arguments.size(); i++) {
        XoAutoRef<XoString> text;
        if (!MakeText(arguments[i], text.out()) ||
            !XoArrayStoreValueAtIndex(array, static_cast<int32_t>(i), text.get())) {
            XoValueRelease(array);
            return false;
        }
    }
    XoValueRelease(Xocommandarguments);
    Xocommandarguments = array;
    return true;
}

// Whether the environment names a display to connect to.
bool HasDisplayVariable() {
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && name[0] != '\0';
}

bool EngineStartup(const XoInitOptions& options, const XoEngineFrontEnd* front_end) {
    // The system clipboard, the drag board and the selection clipboard, in that order.
    if (!XoClipboardsCreate()) return false;
    // The message box and "each" are globals of their own.
    XoVariable* message_box = XoVariableGetMessageBox();
    if (message_box == nullptr || XoVariableEnsureGlobal(XoNAME("each")) == nullptr) return false;
    if (!XoEnvironmentLoad(options.environment)) return false;
    // XONOFILES bars every secure-mode category unless its value begins with "0".
    XoValueRef no_files = nullptr;
    if (Xoenvironment != nullptr && XoArrayFetchValue(Xoenvironment, true, XoNAME("XONOFILES"), no_files)) {
        XoStringRef text = reinterpret_cast<XoStringRef>(no_files);
        if (XoValueGetTypeCode(no_files) != kXoValueTypeCodeString || XoStringGetLength(text) == 0 ||
            XoStringGetCharAtIndex(text, 0) != '0')
            XoSecureModeForbid(kXoSecureModeAll);
    }
    if (!RecordCommandLine(options.arguments)) return false;
    if (!XoObjectsInitialize()) return false;
    if (!SetStringFromCString(Xofiletype, "ttxtTEXT") ||
        !SetStringFromCString(Xoserialcontrolstring, "baud=9600 parity=N data=8 stop=1") ||
        !SetStringFromCString(Xostackfiletype, EngineFileNameBeginsWithQel() ? "XORDMSTK" : "ZarbRSTK"))
        return false;
    // The display: the X11 screen when a display is named (-display, else $DISPLAY) and a user
    // interface is wanted; the headless one otherwise, or when the screen cannot be opened.
    XoDisplay* display = nullptr;
    if (!Xonoui && (Xodisplayname != nullptr || HasDisplayVariable()))
        display = XoX11ScreenOpen(Xodisplayname, !s_shared_memory_off);
    if (display == nullptr) display = new (std::nothrow) XoHeadlessDisplay();
    if (display == nullptr) return false;
    // Windows are kept on the first display's working area until a script says otherwise.
    if (XoRectangle working{}; display->getScreenRectangle(true, working)) Xowindowboundingrect = working;
    XoEventQueueInitialize();
    Xoscreen = display;
    XoResultClear();
    return front_end == nullptr || front_end->load == nullptr || front_end->load(front_end->data) == 0;
}

} // namespace

void XoEngineDefaults() {
    Xoquit = false;
    Xoexitcode = 0;
    Xonoui = false;
    Xommap = true;
    Xoscreennopixmaps = false;
    Xovisualid = 0;
    s_xft = true;
    s_shared_memory_off = false;
    s_shared_memory_on = false;
    s_argument_count = 0;
    Xoabort = 0;
    Xointerruptrequest = 0;
    Xowaitdepth = 0;
    Xoidlerate = 200;
    Xosyncrate = 20;
    Xomovespeed = 200;
    Xoallowinterrupts = true;
    Xomaxwait = 60.0;
    Xorecursionlimit = 400000;
    Xorecursioncheck = true;
    Xostacklimit = 8388608;
    Xopendingstacklimit = 8388608;
    Xolockmessages = false;
    Xoexplicitvariables = false;
    Xopreservevariables = false;
}

bool XoArgumentGlobalCreate(XoStringRef text) {
    XoAutoRef<XoString> name;
    if (!XoStringFormat(name.out(), "$%d", int(s_argument_count)) || !SetGlobal(name.get(), text))
        return false;
    s_argument_count++;
    try {
        Xoarguments.push_back(XoValueRetainAs(text));
    } catch (const std::bad_alloc&) {
        XoValueRelease(text);
        return false;
    }
    return true;
}

bool XoEngineSetArguments(const std::vector<std::string>& words) {
    if (Xoarguments.empty() || Xocmd == nullptr) return false;
    for (size_t i = 1; i < Xoarguments.size(); i++)
        XoValueRelease(Xoarguments[i]);
    Xoarguments.resize(1);
    s_argument_count = 1;
    std::string program;
    if (!XoStringCopyUTF8Text(Xoarguments[0], program)) return false;
    std::vector<std::string> line{program};
    XoAutoRef<XoProperList> non_options;
    if (!XoProperListCreateMutable(non_options.out())) return false;
    for (const std::string& word : words) {
        XoAutoRef<XoString> text;
        if (!MakeText(word, text.out()) || !XoArgumentGlobalCreate(text.get()) ||
            !XoProperListPushElementOntoBack(non_options.get(), text.get()))
            return false;
        line.push_back(word);
    }
    XoAutoRef<XoNumber> count;
    XoAutoRef<XoString> count_name;
    if (!XoNumberCreateWithInteger(s_argument_count, count.out()) ||
        !XoStringCreateWithCString("$#", count_name.out()) || !SetGlobal(count_name.get(), count.get()) ||
        !XoSCommandLineSetArguments(non_options.get()) || !RecordCommandLine(line))
        return false;
    std::vector<const char*> argv;
    for (const std::string& word : line)
        argv.push_back(word.c_str());
    argv.push_back(nullptr);
    return XoSCommandLineCapture(int(line.size()), argv.data());
}

bool XoEnvironmentAddVariable(XoArrayRef array, XoStringRef name, XoStringRef value, bool make_global) {
    XoAutoRef<XoName> key;
    if (!XoNameCreate(name, key.out())) return false;
    XoValueRef existing = nullptr;
    // The first of two strings of the same name wins.
    if (XoArrayFetchValue(array, true, key.get(), existing)) return true;
    if (!XoArrayStoreValue(array, true, key.get(), value)) return false;
    if (!make_global || XoStringGetLength(name) == 0) return true;
    XoUnichar first = XoStringGetCharAtIndex(name, 0);
    if (first == '#' || (first >= '0' && first <= '9') || !IsOneScriptToken(name)) return true;
    XoAutoRef<XoString> global;
    return XoStringFormat(global.out(), "$%@", name) && SetGlobal(global.get(), value);
}

bool XoEnvironmentLoad(const std::vector<std::string>& environment) {
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) return false;
    std::vector<const std::string*> bare;
    for (const std::string& entry : environment) {
        size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            bare.push_back(&entry);
            continue;
        }
        XoAutoRef<XoString> name;
        XoAutoRef<XoString> value;
        if (!MakeText(entry.substr(0, equals), name.out()) ||
            !MakeText(entry.substr(equals + 1), value.out()) ||
            !XoEnvironmentAddVariable(array.get(), name.get(), value.get(), true))
            return false;
    }
    for (const std::string* entry : bare) {
        XoAutoRef<XoString> name;
        if (!MakeText(*entry, name.out()) ||
            !XoEnvironmentAddVariable(array.get(), name.get(), kXoEmptyString, false))
            return false;
    }
    XoArrayRef copy = nullptr;
    if (!XoArrayCopy(array.get(), copy)) return false;
    XoValueRelease(Xoenvironment);
    Xoenvironment = copy;
    return true;
}

void XoEngineWriteUsage(const char* program) {
    static const char* const kLines[] = {
        "Usage: %s [-d[isplay] displayname] ",
        "[-f[iles] (disable access to files and processes)",
        "[-g[eometry] ={+-}<xoffset>{+-}<yoffset>]",
        "[-i[nput] fd] read commands from fd (0 is stdin) or named pipe",
        "[-m[map]] (don't memory map files)",
        "[-n[opixmaps]] (draw direct to screen)",
        "[-p[ointerfocus]] (use active focus)",
        "[-s[haredoff]] (don't use shared memory server extension)",
        "[+s[haredon]] (use shared memory server extension)",
        "[-u[i]] (don't create graphical user interface)",
        "[-v[isualid] n] (use visual id n as listed from xdpyinfo)",
        "[-w[indowid] n] (watch window id n for commands)",
        "[stackname(s) | argument(s)]",
    };
    std::fprintf(stderr, "Tarvish engine version %s\n", kXoPredefinedNameTexts[kXoNameVersion]);
    for (const char* line : kLines) {
        std::fputs("\t\t\t        ", stderr);
        if (line == kLines[0])
            std::fprintf(stderr, line, program);
        else
            std::fputs(line, stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

bool XoEngineInitialize(XoInitOptions& x_options, const XoEngineFrontEnd* front_end) {
    int base_marker = 0;
    Xostackbase = &base_marker;
    XoEngineDefaults();
    if (!XoPredefinedNamesCreate()) return false;
    if (!XoSystemInitialize()) return false;
    const std::string program = x_options.arguments.empty() ? std::string() : x_options.arguments[0];
    XoStringRef path = nullptr;
    if (!MakeText(program, path)) return false;
    ReplaceString(Xocmd, path);
    if (x_options.app_code_path != nullptr) {
        ReplaceString(Xoappcodepath, XoValueRetainAs(x_options.app_code_path));
    } else {
        size_t slash = program.rfind('/');
        XoStringRef folder = nullptr;
        if (!MakeText(slash == std::string::npos ? std::string() : program.substr(0, slash), folder))
            return false;
        ReplaceString(Xoappcodepath, folder);
    }
    if (!XoSCommandLineSetName(Xocmd) || !XoArgumentGlobalCreate(Xocmd)) return false;

    XoAutoRef<XoProperList> non_options;
    if (!XoProperListCreateMutable(non_options.out()) || !ReadOptions(x_options.arguments, non_options.get()))
        return false;
    XoAutoRef<XoNumber> count;
    if (!XoNumberCreateWithInteger(s_argument_count, count.out())) return false;
    XoAutoRef<XoString> count_name;
    if (!XoStringCreateWithCString("$#", count_name.out()) || !SetGlobal(count_name.get(), count.get()) ||
        !XoSCommandLineSetArguments(non_options.get()))
        return false;
    return EngineStartup(x_options, front_end);
}
