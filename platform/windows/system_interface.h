// The system interface: the one object through which the engine reaches the operating system
// (time, alarm, environment, files and folders, paths, the shell, code pages, host facts). The
// engine core and the command library call the engine-side XoSystem... functions below, which
// turn engine paths into native ones and back; only they call the interface itself.
//
// On this host the native form of a path is the engine form ("/"); the host's own text is made
// at the host call (a drive prefix such as "C:" names the host's root).
#pragma once

#include "foundation/values/value.h"
#include "platform/windows/io_handle.h"

#include <cstdint>

// A folder entry handed to a listing callback.
struct XoFolderEntry {
    XoStringRef name;
    uint64_t size;
    // Seconds since 1 January 1970 UTC, truncated to 32 bits.
    uint32_t creation_time;
    uint32_t modification_time;
    uint32_t access_time;
    // 0555 for a read-only entry, else 0777.
    uint32_t permissions;
    bool folder;
    // The numeric ids of the owning user and group.
    uint32_t owner;
    uint32_t group;
};
using XoFolderEntryCallback = bool (*)(void* context, const XoFolderEntry& entry);

// File open modes.
enum XoFileOpenMode : uint32_t {
    kXoFileOpenRead = 0,
    kXoFileOpenWrite = 1,
    kXoFileOpenUpdate = 2,
    kXoFileOpenAppend = 3,
    kXoFileOpenWriteWithRead = 4,
    // Appending through a descriptor that can also read the file's first bytes (its byte-order
    // mark); regular files only: anything else fails to open in this mode.
    kXoFileOpenAppendWithRead = 5,
};

// Standard handle ids.
enum : int32_t {
    kXoStandardInput = -10,
    kXoStandardOutput = -11,
    kXoStandardError = -12,
};

class XoSystemService;

// The operations in their slot order. The slots of other script languages join with their
// subsystem.
class XoSystemInterface {
  public:
    virtual void* getService(uint32_t id) = 0;
    virtual bool initialize() = 0;
    virtual void finalize() = 0;
    virtual void debugString(XoStringRef text) = 0;
    virtual double getCurrentTime() = 0;
    virtual bool getVersion(XoStringRef& r_version) = 0;
    virtual bool getMachine(XoStringRef& r_machine) = 0;
    virtual bool getAddress(XoStringRef& r_address) = 0;
    virtual uint32_t getProcessId() = 0;
    virtual void alarm(double seconds) = 0;
    virtual void sleep(double seconds) = 0;
    virtual void setEnv(XoStringRef name, XoStringRef value) = 0;
    virtual bool getEnv(XoStringRef name, XoStringRef& r_value) = 0;
    virtual bool createFolder(XoStringRef path) = 0;
    virtual bool deleteFolder(XoStringRef path) = 0;
    virtual bool deleteFile(XoStringRef path) = 0;
    virtual bool renameFileOrFolder(XoStringRef old_path, XoStringRef new_path) = 0;
    virtual bool backupFile(XoStringRef old_path, XoStringRef new_path) = 0;
    virtual bool unbackupFile(XoStringRef old_path, XoStringRef new_path) = 0;
    virtual bool createAlias(XoStringRef target, XoStringRef alias) = 0;
    virtual bool resolveAlias(XoStringRef alias, XoStringRef& r_target) = 0;
    virtual bool getCurrentFolder(XoStringRef& r_folder) = 0;
    virtual bool setCurrentFolder(XoStringRef path) = 0;
    virtual bool getStandardFolder(XoStringRef name, XoStringRef& r_folder) = 0;
    virtual double getFreeDiskSpace() = 0;
    virtual bool listVolumes(XoStringRef& r_volumes) = 0;
    virtual bool listDrives(XoStringRef& r_drives) = 0;
    virtual bool fileExists(XoStringRef path) = 0;
    virtual bool folderExists(XoStringRef path) = 0;
    virtual bool fileIsReadOnly(XoStringRef path) = 0;
    virtual bool changePermissions(XoStringRef path, uint16_t mode) = 0;
    virtual uint16_t umask(uint16_t mask) = 0;
    virtual XoIOHandle* openFile(XoStringRef path, uint32_t mode) = 0;
    virtual XoIOHandle* openFileEx(XoStringRef path, uint32_t mode, bool may_map) = 0;
    virtual XoIOHandle* openStandardFile(int32_t id) = 0;
    virtual XoIOHandle* openDevice(XoStringRef path, uint32_t mode) = 0;
    virtual bool getTemporaryFileName(XoStringRef& r_path) = 0;
    virtual bool listFolderEntries(XoStringRef folder, XoFolderEntryCallback callback, void* context) = 0;
    virtual bool pathToNative(XoStringRef path, XoStringRef& r_native) = 0;
    virtual bool pathFromNative(XoStringRef native, XoStringRef& r_path) = 0;
    virtual bool resolveNativePath(XoStringRef path, XoStringRef& r_resolved) = 0;
    virtual bool longFilePath(XoStringRef path, XoStringRef& r_long) = 0;
    virtual bool shortFilePath(XoStringRef path, XoStringRef& r_short) = 0;
    // Runs the command through the shell command (`/bin/sh -c COMMAND`), answering its output
    // and exit code.
    virtual bool shell(XoStringRef command, XoDataRef& r_output, int32_t& r_exit_code) = 0;
    // The processes of the process table (process_table.h).
    virtual bool startProcess(XoNameRef name, XoStringRef document, uint32_t mode, bool elevated) = 0;
    virtual void checkProcesses() = 0;
    virtual void closeProcess(uint32_t index) = 0;
    virtual void killProcess(uint32_t pid, int32_t signal) = 0;
    virtual void killAllProcesses() = 0;
    virtual void launchDocument(XoStringRef document) = 0;
    virtual void launchUrl(XoStringRef url) = 0;
    // Direction 17: UTF-16 to the charset's code page; else that code page to UTF-16. Answers
    // the bytes written.
    virtual uint32_t convertCharsetText(const void* input, uint32_t input_length, void* output,
                                        uint32_t output_size, uint32_t direction, uint32_t charset) = 0;
    // Code-page text to UTF-16 (see XoSystemConvertCodePageText).
    virtual bool convertCodePageText(uint32_t code_page, const void* input, uint32_t input_length,
                                     void* output, uint32_t& x_size) = 0;
    virtual uint32_t getSystemError() = 0;
    // Waits up to `delay` seconds for the descriptor (and the sockets) to become readable.
    virtual bool poll(double delay, int descriptor) = 0;
    virtual bool isInteractiveConsole(int descriptor) = 0;
    virtual int getErrno() = 0;
    virtual void setErrno(int value) = 0;
    virtual bool getDnsServers(XoStringRef& r_servers) = 0;
    virtual void showMessageDialog(XoStringRef title, XoStringRef message) = 0;

  protected:
    virtual ~XoSystemInterface();
};

// The extension service (service id 1): media control strings, the registry and the clock's
// rebase.
class XoSystemService {
  public:
    virtual bool sendMciString(XoStringRef command, XoStringRef& r_result, bool& r_error) = 0;
    virtual bool queryRegistry(XoStringRef key, XoValueRef& r_value, XoStringRef& r_type,
                               XoStringRef& r_error) = 0;
    virtual bool setRegistry(XoStringRef key, XoValueRef value, uint32_t type, XoStringRef& r_error) = 0;
    virtual bool deleteRegistry(XoStringRef key, XoStringRef& r_error) = 0;
    virtual bool listRegistry(XoStringRef key, XoStringRef& r_list, XoStringRef& r_error) = 0;
    virtual void resetTime() = 0;

  protected:
    virtual ~XoSystemService();
};

// The one interface, made by XoSystemInitialize and kept for the life of the process.
extern XoSystemInterface* Xosysteminterface;
// The command interpreter of `shell` (empty: /bin/sh) and the serial port settings.
extern XoStringRef Xoshellcommand;
extern XoStringRef Xoserialcontrolstring;
// Set by the alarm's timer thread; the abort-key test reads and clears it.
extern volatile uint8_t Xoabortpollflag;
// The memory-mapping switch: read-only opens may map files when it is on.
extern bool Xommap;
// No user interface: the alarm does nothing and poll() waits on sockets only.
extern bool Xonoui;
// Read by the process starter; on this host programs have no console windows to hide.
extern bool Xohideconsolewindows;

bool XoSystemInitialize();
void XoSystemFinalize();
// Run first at engine start: a standard descriptor the engine was started without is held open
// on /dev/null, so that nothing the engine opens later takes its number (a read of standard
// input would read that, a write to standard output write into it); the system interface then
// reports that stream as missing.
void XoSystemReserveStandardDescriptors();
// The interface, made and started on first use when engine start-up has not made it yet.
XoSystemInterface* XoSystemGet();

// Engine paths in and out.
bool XoSystemResolvePath(XoStringRef path, XoStringRef& r_resolved);
XoIOHandle* XoSystemOpenFile(XoStringRef path, uint32_t mode, bool may_map, bool device, int64_t offset);
bool XoSystemDeleteFile(XoStringRef path);
// A file (or folder, `file` false) is at the path; the empty path is false.
bool XoSystemPathExists(XoStringRef path, bool file);
bool XoSystemCreateFolder(XoStringRef path);
bool XoSystemDeleteFolder(XoStringRef path);
bool XoSystemSetCurrentFolder(XoStringRef path);
bool XoSystemFileIsReadOnly(XoStringRef path);
bool XoSystemChangePermissions(XoStringRef path, uint16_t mode);
bool XoSystemResolveAlias(XoStringRef alias, XoStringRef& r_target);
bool XoSystemLongFilePath(XoStringRef path, XoStringRef& r_long);
bool XoSystemShortFilePath(XoStringRef path, XoStringRef& r_short);
bool XoSystemCreateAlias(XoStringRef target, XoStringRef alias);
bool XoSystemRenameFile(XoStringRef old_path, XoStringRef new_path);
// The empty string on failure.
bool XoSystemGetCurrentFolder(XoStringRef& r_folder);
bool XoSystemGetStandardFolder(XoStringRef name, XoStringRef& r_folder);
// The listing lines of a folder (the current one when null): ".." first when folders are
// wanted; a detailed line is the URL-encoded name (from UTF-8 when `utf8`) and
// ",size,,creation,modification,access,,,,mode,". False when the folder cannot be listed.
bool XoSystemListFolder(XoStringRef folder, bool files, bool detailed, bool utf8, XoStringRef& r_listing);
bool XoSystemGetTemporaryFileName(XoStringRef& r_path);
uint16_t XoSystemGetUMask();
uint16_t XoSystemSetUMask(uint16_t mask);

double XoSystemGetCurrentTime();
// A test seam: while set, XoSystemGetCurrentTime reads `clock` instead of the system clock, so
// timed code can be driven step by step. Null restores the system clock.
void XoSystemSetTestClock(double (*clock)());
// Its partner: while set, XoSystemPoll and XoSystemSleep call `wait` (the delay, and the
// descriptor or -1) in place of waiting, so that a test clock can move on by the time asked for
// instead of the test sleeping through it. Null restores the system's waits.
void XoSystemSetTestWait(bool (*wait)(double delay, int descriptor));
bool XoSystemGetEnv(XoStringRef name, XoStringRef& r_value);
void XoSystemSetEnv(XoStringRef name, XoStringRef value);
void XoSystemSetErrno(int value);
int XoSystemGetErrno();
bool XoSystemGetVersion(XoStringRef& r_version);
bool XoSystemGetMachine(XoStringRef& r_machine);
bool XoSystemGetAddress(XoStringRef& r_address);
uint32_t XoSystemGetProcessId();
void XoSystemSleep(double seconds);
void XoSystemAlarm(double seconds);
bool XoSystemPoll(double delay, int descriptor);
// A descriptor that the engine's waits also watch (-1 for none, the default): a read that waits
// for a pipe sets its descriptor, and data arriving on it (or its closed end) ends the wait at
// once instead of at the end of its time. Answers the one watched before, which the caller puts
// back when its wait is over (a wait may run a script that waits in its turn).
int XoSystemWatchDescriptor(int descriptor);
// Whether the watched descriptor became ready since it was set.
bool XoSystemWatchedDescriptorReady();
double XoSystemGetFreeDiskSpace();
bool XoSystemListDrives(XoStringRef& r_drives);
bool XoSystemListVolumes(XoStringRef& r_volumes);
bool XoSystemGetDnsServers(XoStringRef& r_servers);
// Runs the command through the shell: its output as native text with every line ending a line
// feed; the result holds the exit code when it is not 0, else is emptied. Answers an IO status
// (2 when the shell could not be run).
uint32_t XoSystemShell(XoStringRef command, XoStringRef& r_output);
// Code page below 1024, or empty input: 0 bytes, true. Below 0x10000 the engine's number is the
// host code page less 8976; from 0x10000 on, the code page plus 0x10000. A buffer too small
// answers the bytes needed in x_size and false.
bool XoSystemConvertCodePageText(uint32_t code_page, const void* input, uint32_t input_length, void* output,
                                 uint32_t& x_size);
uint32_t XoSystemConvertCharsetText(const void* input, uint32_t input_length, void* output,
                                    uint32_t output_size, uint32_t direction, uint32_t charset);

// The registry, through the extension service. A path is a root name, a backslash, the subkey
// path and, for values, a backslash and the value name. Each answers false only when memory ran
// out or (set) the value is of the wrong kind for its type; the outcome for the script is the
// error text, null on success ("no key", "bad key", "bad key specified", "can't find key",
// "can't create key", "can't delete value", "can't set value", "could not delete key").
bool XoSystemQueryRegistry(XoStringRef key, XoValueRef& r_value, XoStringRef& r_type, XoStringRef& r_error);
bool XoSystemSetRegistry(XoStringRef key, XoValueRef value, uint32_t type, XoStringRef& r_error);
bool XoSystemDeleteRegistry(XoStringRef key, XoStringRef& r_error);
bool XoSystemListRegistry(XoStringRef key, XoStringRef& r_list, XoStringRef& r_error);
// Registry type names: caseless, first match; a missing or unknown name is 1 (string). A code
// gives the first name of its row, or the empty string.
uint32_t XoRegistryTypeFromName(XoStringRef name);
const char* XoRegistryTypeToName(uint32_t code);
bool XoSystemSendMciString(XoStringRef command, XoStringRef& r_result, bool& r_error);

bool XoDoubleIsNaN(double value);
bool XoDoubleIsFinite(double value);
