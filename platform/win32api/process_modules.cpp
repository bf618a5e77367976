// /proc/<id>/exe and /proc/<id>/maps.
#include "platform/win32api/process_modules.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

bool XoWin32ListProcessIds(std::vector<uint32_t>& r_ids) {
    DIR* folder = opendir("/proc");
    if (folder == nullptr) return false;
    std::vector<uint32_t> ids;
    while (dirent* entry = readdir(folder)) {
        char* end = nullptr;
        unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == 0 && id <= UINT32_MAX) ids.push_back(static_cast<uint32_t>(id));
    }
    closedir(folder);
    std::sort(ids.begin(), ids.end());
    r_ids.swap(ids);
    return true;
}

bool XoWin32GetProcessImage(uint32_t id, std::string& r_path) {
    std::string link = "/proc/" + std::to_string(id) + "/exe";
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink(link.c_str(), buffer, PATH_MAX);
    if (length <= 0) return false;
    r_path.assign(buffer, static_cast<size_t>(length));
    return true;
}

bool XoWin32ListProcessModules(uint32_t id, std::vector<std::string>& r_paths) {
    std::string image;
    if (!XoWin32GetProcessImage(id, image)) return false;
    std::ifstream maps("/proc/" + std::to_string(id) + "/maps");
    if (!maps) return false;
    std::vector<std::string> paths{image};
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset device inode path: the path starts at the first "/" after the inode.
        size_t at = line.find('/');
        if (at == std::string::npos) continue;
        std::string path = line.substr(at);
        if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) continue;
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    }
    r_paths.swap(paths);
    return true;
}
