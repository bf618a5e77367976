// The engine's life: the start values of its globals, the command-line options and the "$"
// globals, the environment, engine start-up and the ordered shutdown, and the program entry
// that runs them on fibers around the main loop. Front ends (the engine executable, the script
// runner) call XoEngineMain with their command line and, optionally, a project loader that
// takes the place of the mode's own start (it opens the main stack and sends it its first
// message).
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

// What the initialisation fiber is handed: the arguments (entry 0 the executable's path) and
// the environment strings ("NAME=value"), in the process's order, as UTF-8.
struct XoInitOptions {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    XoStringRef app_code_path = nullptr;
    bool success = false;
};

// What a front end puts in place of the mode's own start: `load`, the last step of start-up,
// opens the project (the main stack) and sends it its first message, answering 0 on success and
// 2 when start-up is to fail; `close`, the first step of shutdown, closes what it opened.
struct XoEngineFrontEnd {
    uint32_t (*load)(void* data) = nullptr;
    void (*close)(void* data) = nullptr;
    void* data = nullptr;
};

// The fiber sizes: the size of the running main-loop fiber and the size asked for the next one
// (the stackLimit property), in bytes; 8 MB at start.
extern uint32_t Xostacklimit;
extern uint32_t Xopendingstacklimit;
// The smallest main-loop fiber, and the step by which a size that cannot be reserved shrinks.
inline constexpr uint32_t kXoFiberMinimumSize = 65536;
inline constexpr uint32_t kXoFiberShrinkStep = 1048576;
// How long one main-loop turn waits at most, in seconds.
extern double Xomaxwait;

// The engine's own path, the application's code folder, the environment (an array keyed by
// variable name, case-sensitive), the command name ("$0") and the other arguments under the keys
// 1, 2, ...; the non-option arguments in order.
extern XoStringRef Xocmd;
extern XoStringRef Xoappcodepath;
extern XoArrayRef Xoenvironment;
extern XoStringRef Xocommandnametext;
extern XoArrayRef Xocommandarguments;
extern std::vector<XoStringRef> Xoarguments;
// Option flags that nothing on this host reads, kept as the options set them.
extern XoStringRef Xodisplayname;
extern int32_t Xovisualid;
extern bool Xoscreennopixmaps;
// The file type of stack files written ("XORDMSTK" for an engine named "qel...", else
// "ZarbRSTK") and of other files, and the serial port settings' start value.
extern XoStringRef Xostackfiletype;
extern XoStringRef Xofiletype;

// Sets every engine global to its start value.
void XoEngineDefaults();
// Makes the next "$" global ("$0", "$1", ...) holding the text and appends it to Xoarguments.
bool XoArgumentGlobalCreate(XoStringRef text);
// Gives the running engine the arguments of a command line of these words after its program
// (none of them an engine option), as a start with them would have: the "$" globals after "$0"
// and "$#", Xoarguments, the command arguments and the system layer's command line. For a
// process that learns its words after it started (the installer's awaiting worker).
bool XoEngineSetArguments(const std::vector<std::string>& words);
// The environment array, and a "$NAME" global for each variable whose name is one script token
// (not beginning with "#" or a digit); the first of two strings of the same name wins.
bool XoEnvironmentLoad(const std::vector<std::string>& environment);
bool XoEnvironmentAddVariable(XoArrayRef array, XoStringRef name, XoStringRef value, bool make_global);
// The usage text on standard error.
void XoEngineWriteUsage(const char* program);

// Runs on the initialisation fiber: defaults, names, the system interface, the options, the "$"
// globals, then start-up and the project loader. False when the program is to stop (a bad
// option, start-up failing).
bool XoEngineInitialize(XoInitOptions& x_options, const XoEngineFrontEnd* front_end);
// Releases what start-up made, in order; answers the exit code.
int32_t XoEngineShutdown(const XoEngineFrontEnd* front_end);
// The fatal start-up line ("ERROR: Initialization Error: <reason>") and exit code 255.
[[noreturn]] void XoStartupFatalError();

// The whole program: libraries, arguments and environment, initialisation on its fiber, the
// main loop on main-loop fibers until the program quits, shutdown. Answers the exit code (255
// for a start-up failure). The elevated-slave form of the command line, one argument of exactly
// 23 characters beginning with "-elevated-slave", ends at once with 0 without starting anything:
// elevation here is the authorisation tool starting the worker with its own fixed arguments
// (platform/windows/elevated_start.cpp), so no master ever waits for such a slave, which ends as
// one that cannot reach its master does. Any other length is an ordinary argument.
int XoEngineMain(int argc, char** argv, char** envp, const XoEngineFrontEnd* front_end);
// The same for a tool without a user interface: "-ui" goes before the arguments, and the command
// name of errors is argv[0] (else `name`).
int XoEngineMainWithoutInterface(int argc, char** argv, const char* name, const XoEngineFrontEnd* front_end);
