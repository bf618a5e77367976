// Serial ports through termios. Windows names them "COM1:" and on: COMn names /dev/ttyS(n-1).
// Their settings come as a control string in either of the forms Windows reads:
// "baud=9600 parity=N data=8 stop=1 [xon=on|off] [dtr=on|off] [rts=on|off]" or "9600,n,8,1".
#pragma once

#include <string>

// Whether the path names a serial port ("COM" and digits and a colon, caseless), and its host
// device.
bool XoWin32CommPortDevice(const std::string& path, std::string& r_device);

struct XoWin32CommSettings {
    unsigned baud = 9600;
    char parity = 'n'; // n, e, o, m, s
    unsigned data_bits = 8;
    unsigned stop_bits = 1;
    bool xon = false;
    bool dtr = true;
    bool rts = true;
};
// Reads a control string over `x_settings`; false for a word it cannot take.
bool XoWin32ParseCommSettings(const std::string& control, XoWin32CommSettings& x_settings);
// Applies the settings to an open terminal descriptor ("SetCommState error" on failure), then
// makes reads return at once with what has arrived ("SetCommTimeouts error"). Answers the
// failure text, or null on success.
const char* XoWin32ConfigureCommPort(int descriptor, const std::string& control);
