// Secure mode. The engine starts with it off and this build has no way to switch it on, so no
// category is forbidden.
#include "runtime/secure_mode.h"

bool XoSecureModeCheckDisk(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckNetwork(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckProcess(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckPrinting(uint16_t, uint16_t) {
    return true;
}
bool XoSecureModeCheckPrivacy(uint16_t, uint16_t) {
    return true;
}
