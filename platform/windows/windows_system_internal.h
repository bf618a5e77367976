// The system interface of this host, shared by the files that implement its operations.
#pragma once

#include "platform/windows/system_interface.h"

#include <string>

class XoWindowsSystem final : public XoSystemInterface {
  public:
    void* getService(uint32_t id) override;
    bool initialize() override;
    void finalize() override;
    void debugString(XoStringRef text) override;
    double getCurrentTime() override;
    bool getVersion(XoStringRef& r_version) override;
    bool getMachine(XoStringRef& r_machine) override;
    bool getAddress(XoStringRef& r_address) override;
    uint32_t getProcessId() override;
    void alarm(double seconds) override;
    void sleep(double seconds) override;
    void setEnv(XoStringRef name, XoStringRef value) override;
    bool getEnv(XoStringRef name, XoStringRef& r_value) override;
    bool createFolder(XoStringRef path) override;
    bool deleteFolder(XoStringRef path) override;
    bool deleteFile(XoStringRef path) override;
    bool renameFileOrFolder(XoStringRef old_path, XoStringRef new_path) override;
    bool backupFile(XoStringRef old_path, XoStringRef new_path) override;
    bool unbackupFile(XoStringRef old_path, XoStringRef new_path) override;
    bool createAlias(XoStringRef target, XoStringRef alias) override;
    bool resolveAlias(XoStringRef alias, XoStringRef& r_target) override;
    bool getCurrentFolder(XoStringRef& r_folder) override;
    bool setCurrentFolder(XoStringRef path) override;
    bool getStandardFolder(XoStringRef name, XoStringRef& r_folder) override;
    double getFreeDiskSpace() override;
    bool listVolumes(XoStringRef& r_volumes) override;
    bool listDrives(XoStringRef& r_drives) override;
    bool fileExists(XoStringRef path) override;
    bool folderExists(XoStringRef path) override;
    bool fileIsReadOnly(XoStringRef path) override;
    bool changePermissions(XoStringRef path, uint16_t mode) override;
    uint16_t umask(uint16_t mask) override;
    XoIOHandle* openFile(XoStringRef path, uint32_t mode) override;
    XoIOHandle* openFileEx(XoStringRef path, uint32_t mode, bool may_map) override;
    XoIOHandle* openStandardFile(int32_t id) override;
    XoIOHandle* openDevice(XoStringRef path, uint32_t mode) override;
    bool getTemporaryFileName(XoStringRef& r_path) override;
    bool listFolderEntries(XoStringRef folder, XoFolderEntryCallback callback, void* context) override;
    bool pathToNative(XoStringRef path, XoStringRef& r_native) override;
    bool pathFromNative(XoStringRef native, XoStringRef& r_path) override;
    bool resolveNativePath(XoStringRef path, XoStringRef& r_resolved) override;
    bool longFilePath(XoStringRef path, XoStringRef& r_long) override;
    bool shortFilePath(XoStringRef path, XoStringRef& r_short) override;
    bool shell(XoStringRef command, XoDataRef& r_output, int32_t& r_exit_code) override;
    bool startProcess(XoNameRef name, XoStringRef document, uint32_t mode, bool elevated) override;
    void checkProcesses() override;
    void closeProcess(uint32_t index) override;
    void killProcess(uint32_t pid, int32_t signal) override;
    void killAllProcesses() override;
    void launchDocument(XoStringRef document) override;
    void launchUrl(XoStringRef url) override;
    uint32_t convertCharsetText(const void* input, uint32_t input_length, void* output, uint32_t output_size,
                                uint32_t direction, uint32_t charset) override;
    bool convertCodePageText(uint32_t code_page, const void* input, uint32_t input_length, void* output,
                             uint32_t& x_size) override;
    uint32_t getSystemError() override;
    bool poll(double delay, int descriptor) override;
    bool isInteractiveConsole(int descriptor) override;
    int getErrno() override;
    void setErrno(int value) override;
    bool getDnsServers(XoStringRef& r_servers) override;
    void showMessageDialog(XoStringRef title, XoStringRef message) override;

    bool resolveExisting(XoStringRef path, XoStringRef& r_resolved);

    // The three standard handles made by initialize.
    XoIOHandle* standard_handles[3] = {};
};

// The host's text of a native path; false (with the invalid-path error dropped) when the
// engine's rules refuse it.
bool XoWindowsHostPath(XoStringRef path, std::string& r_host);
// A host path as a native (engine-form) path.
bool XoWindowsPathFromHost(const std::string& host, XoStringRef& r_path);
// The program's own path (from /proc/self/exe), engine form.
bool XoWindowsProgramPath(XoStringRef& r_path);
// The extension service of this host, and what it forwards to: the clock's rebase and the
// registry (registry_access.cpp).
XoSystemService* XoWindowsSystemServiceGet();
void XoWindowsSystemResetTime();
bool XoWindowsRegistryQuery(XoStringRef key, XoValueRef& r_value, XoStringRef& r_type, XoStringRef& r_error);
bool XoWindowsRegistrySet(XoStringRef key, XoValueRef value, uint32_t type, XoStringRef& r_error);
bool XoWindowsRegistryDelete(XoStringRef key, XoStringRef& r_error);
bool XoWindowsRegistryList(XoStringRef key, XoStringRef& r_list, XoStringRef& r_error);
