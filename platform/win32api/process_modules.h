// The running processes and the files they have loaded: the stand-in for enumerating process
// ids, a process's image path and its modules, over /proc. Processes this user may not inspect
// are skipped, as processes that cannot be opened are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool XoWin32ListProcessIds(std::vector<uint32_t>& r_ids);
// The executable of the process (host path); false when it cannot be read.
bool XoWin32GetProcessImage(uint32_t id, std::string& r_path);
// The files mapped into the process (its image first), each once; false when they cannot be read.
bool XoWin32ListProcessModules(uint32_t id, std::vector<std::string>& r_paths);
