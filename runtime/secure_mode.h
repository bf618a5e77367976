// Secure mode: the categories the engine may be forbidden to use. Each check answers false and
// adds its error (679 disk, 680 network, 681 process, 684 printing, 685 privacy) at the line and
// column when secure mode forbids the category.
#pragma once

#include <cstdint>

// The secure-mode mask: a set bit forbids its category (bit 0 disk, 1 network, 2 process, 5
// printing, 6 privacy). The engine starts with none forbidden; the runtime sets it.
extern uint32_t Xosecuremodemask;

bool XoSecureModeCheckDisk(uint16_t line, uint16_t column);
bool XoSecureModeCheckNetwork(uint16_t line, uint16_t column);
bool XoSecureModeCheckProcess(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrinting(uint16_t line, uint16_t column);
bool XoSecureModeCheckPrivacy(uint16_t line, uint16_t column);
