// The process table: the programs the engine started (the shell's commands, opened processes,
// launched applications), shared by the system interface's process operations and the script
// commands that read, write, close and kill them. The open-file table of the script commands
// uses the same record.
//
// A program is always started from an argument vector, never through a shell: a command line
// is split into its words by the rules of the command lines of the system the engine presents
// (XoCommandLineSplit). Only the shell function runs a shell, with the command as one argument.
#pragma once

#include "foundation/values/value.h"
#include "platform/windows/io_handle.h"

#include <cstdint>
#include <string>
#include <vector>

// Open modes (the values of the script's open-mode words).
enum : uint32_t {
    kXoOpenModeAppend = 0,
    kXoOpenModeNeither = 1,
    kXoOpenModeRead = 3,
    kXoOpenModeWrite = 4,
    kXoOpenModeUpdate = 5,
};

struct XoProcessReader;

struct XoProcessEntry {
    // The name the script used (one reference held); "shell" for a shell command.
    XoNameRef name = nullptr;
    uint32_t mode = kXoOpenModeNeither;
    // The encoding of reads and writes (set by the script commands after the start).
    uint32_t encoding = 1;
    // This side of the child's standard output; for a file, what is read from.
    XoIOHandle* read_handle = nullptr;
    // This side of the child's standard input; for a shell command the memory handle that
    // collects its output; for a file, what is written to (the read handle itself for update).
    XoIOHandle* write_handle = nullptr;
    // The process id; 0 once the process has ended or was killed.
    uint32_t pid = 0;
    // The host's id of a child not yet reaped (0 once it is).
    int32_t process_handle = 0;
    // The pipe reader of a running shell command.
    XoProcessReader* reader_thread = nullptr;
    // Set when the process is found ended.
    int32_t exit_code = 0;
    // Bytes a read took ahead and did not use, given to the next read first (a file record
    // gives them back to its file before its position counts): those of `held` from
    // `held_start` on. `held` is empty when none are left.
    std::string held;
    size_t held_start = 0;
};

// The table, in start order.
std::vector<XoProcessEntry>& XoProcessTable();

// Splits a command line into its words: blanks separate words; double quotes group; a run of
// backslashes before a double quote is halved and, when it was odd, makes the quote literal;
// any other backslash is an ordinary character. Empty when the line holds no word.
std::vector<std::string> XoCommandLineSplit(const std::string& line);

// Reaps ended processes first (XoIOCleanProcesses), then looks from the newest entry back for
// one of that name (compared exactly). -1 when there is none.
int32_t XoIOFindProcess(XoStringRef name);
// Checks for ended processes, then removes every entry whose process has ended and whose output
// is missing or exhausted, closing its handles.
void XoIOCleanProcesses();

// The process operations of the system interface (also reachable through its slots). Each
// answers false with the host's error kept (setErrno) when the program could not be started.
// startProcess: the command line `name` (and the document as one more word when not empty) in
// the open mode; elevated asks for administrator rights (XoElevatedStart). The result is
// emptied, or holds "not opened" or "access denied".
bool XoProcessStart(XoNameRef name, XoStringRef document, uint32_t mode, bool elevated);
// The shell: the command as one argument of the shell command, its output (standard output and
// error) and exit code. Adds execution error 539 (not started) or 538 (aborted) itself.
bool XoProcessShell(XoStringRef command, XoDataRef& r_output, int32_t& r_exit_code);
void XoProcessCheckAll();
// A descriptor that becomes readable when the entry's process ends, for a wait to sleep on; -1
// when the process has ended or the host gives none. The caller closes it.
int XoProcessOpenEndWatch(const XoProcessEntry& entry);
void XoProcessClose(uint32_t index);
// Sends the signal to the first entry with the pid; 9 and 15 end it as well.
void XoProcessKill(uint32_t pid, int32_t signal);
void XoProcessKillAll();
// Closes every entry's handles and forgets every entry (engine shutdown, after XoProcessKillAll).
void XoProcessTableClear();
// Opens a document or URL with the program the desktop associates with it (xdg-open). The result
// is emptied, or holds "no memory", "can't open file", "no association" or "request failed".
void XoProcessLaunchDocument(XoStringRef target, bool url);

// The elevated start (elevated_start.cpp): only the engine's own executable, as the installer's
// worker with its fixed options, through the host's authorisation tool with a clean environment
// and pipes. Answers the two ends and the child's id; r_refused when the user declined.
bool XoElevatedStart(const std::vector<std::string>& arguments, int& r_input, int& r_output, int32_t& r_pid,
                     bool& r_refused);
// Whether the words are the worker's command line: the engine's own executable, "doinstall" or
// "douninstall", then options ("-enable-name", "-disable-name", or "-name" followed by its
// value).
bool XoElevatedArgumentsAreValid(const std::vector<std::string>& arguments);
// Tests only: the authorisation tool started in pkexec's place (nullptr: pkexec again).
void XoElevatedSetAuthorisationTool(const char* path);
