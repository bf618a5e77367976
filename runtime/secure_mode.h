// Secure mode: the categories the engine may be forbidden to use. Each check answers false and
// adds its error (679 disk, 680 network, 681 process, 684 printing, 685 privacy) at the line and
// column when secure mode forbids the category.
#pragma once

#include <cstdint>

bool XoSecureModeCheckDisk(uint16_t line, uint16_t column);
bool XoSecureModeCheckNetwork(uint16_t line, uint16_t column);
bool XoSecureModeCheckProcess(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrinting(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrivacy(uint16_t line, uint16_t column);
