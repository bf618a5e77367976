// Serial port names, control strings and their termios settings.
#include "platform/win32api/comm_ports.h"

#include <fcntl.h>
#include <termios.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

// Turns Windows port names into host device paths and control strings into termios settings on an
// open descriptor. XoWin32ConfigureCommPort ties the steps together: it reads the terminal's
// present mode, parses the control string over the default settings, maps the baud rate to a
// speed_t and writes the mode back. The parsing helpers report a refusal by returning false and
// leave their output untouched. Names and control strings are lower-cased first, so later
// comparisons need only lower-case text.
std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ParseUnsigned(const std::string& text, unsigned& r_value) {
    // Nine digits at most keeps the sum below 999,999,999 + 1, which fits a 32-bit unsigned, so
    // the loop needs no overflow check.
    if (text.empty() || text.size() > 9) return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + unsigned(c - '0');
    }
    r_value = value;
    return true;
}

bool ParseSwitch(const std::string& text, bool& r_on) {
    if (text == "on") {
        r_on = true;
        return true;
    }
    if (text == "off") {
        r_on = false;
        return true;
    }
    return false;
}

// The parser takes any number as a baud rate; this table decides which ones can be set. A rate of
// 12345 parses but has no row, and configuring the port then fails.
bool SpeedOf(unsigned baud, speed_t& r_speed) {
    struct Row {
        unsigned baud;
        speed_t speed;
    };
    static constexpr Row kSpeeds[] = {
        {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
        {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
        {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Row& row : kSpeeds) {
        if (row.baud == baud) {
            r_speed = row.speed;
            return true;
        }
    }
    return false;
}

} // namespace

bool XoWin32CommPortDevice(const std::string& path, std::string& r_device) {
    // Five characters is the shortest name, COM1: with its colon, so the substr calls below stay
    // within the path.
    if (path.size() < 5 || Lower(path.substr(0, 3)) != "com" || path.back() != ':') return false;
    unsigned number = 0;
    // The length minus 4 drops the three letters and the colon: COM12: has six characters, leaves
    // the two digits 12 and names /dev/ttyS11. Zero is refused because the host number is one
    // less.
    if (!ParseUnsigned(path.substr(3, path.size() - 4), number) || number == 0) return false;
    r_device = "/dev/ttyS" + std::to_string(number - 1);
    return true;
}

bool XoWin32ParseCommSettings(const std::string& control, XoWin32CommSettings& x_settings) {
    // Parsing works on a copy, so a string refused halfway leaves the caller's settings as they
    // were. What the string does not mention keeps the value passed in.
    XoWin32CommSettings settings = x_settings;
    std::string text = Lower(control);
    if (text.find('=') == std::string::npos) {
        // The short form: baud, parity, data bits, stop bits (each may be left out at the end).
        std::istringstream fields(text);
        std::string field;
        for (int index = 0; std::getline(fields, field, ','); index++) {
            while (!field.empty() && field.front() == ' ')
                field.erase(field.begin());
            while (!field.empty() && field.back() == ' ')
                field.pop_back();
            if (index == 0 && !ParseUnsigned(field, settings.baud)) return false;
            // The size is tested first, so field[0] is never read from an empty field; 9600,,8 is
            // refused here.
            if (index == 1 && (field.size() != 1 || std::string("neoms").find(field[0]) == std::string::npos))
                return false;
            if (index == 1) settings.parity = field[0];
            if (index == 2 && !ParseUnsigned(field, settings.data_bits)) return false;
            if (index == 3 && !ParseUnsigned(field, settings.stop_bits)) return false;
            if (index > 3) return false;
        }
    } else {
        std::istringstream words(text);
        std::string word;
        // Words split at white space, so no space may stand around the equals sign: in "baud=
        // 9600" the value is empty and is refused.
        while (words >> word) {
            size_t equals = word.find('=');
            if (equals == std::string::npos) return false;
            std::string key = word.substr(0, equals);
            std::string value = word.substr(equals + 1);
            // Stays false for an unknown key as well as for a bad value, and either one refuses
            // the whole string.
            bool known = false;
            if (key == "baud") {
                known = ParseUnsigned(value, settings.baud);
            } else if (key == "parity") {
                known = value.size() == 1 && std::string("neoms").find(value[0]) != std::string::npos;
                if (known) settings.parity = value[0];
            } else if (key == "data") {
                known = ParseUnsigned(value, settings.data_bits);
            } else if (key == "stop") {
                known = ParseUnsigned(value, settings.stop_bits);
            } else if (key == "xon") {
                known = ParseSwitch(value, settings.xon);
            } else if (key == "dtr") {
                known = ParseSwitch(value, settings.dtr);
            } else if (key == "rts") {
                known = ParseSwitch(value, settings.rts);
            } else {
                // Time-out and handshake switches that termios has no counterpart for.
                known = key == "to" || key == "odsr" || key == "octs" || key == "idsr";
            }
            if (!known) return false;
        }
    }
    // Checked after both forms. XoWin32ConfigureCommPort relies on the 5 to 8 range when it uses
    // data_bits - 5 as an array index.
    if (settings.data_bits < 5 || settings.data_bits > 8 ||
        (settings.stop_bits != 1 && settings.stop_bits != 2))
        return false;
    x_settings = settings;
    return true;
}

const char* XoWin32ConfigureCommPort(int descriptor, const std::string& control) {
    static const char kStateError[] = "SetCommState error";
    XoWin32CommSettings settings;
    speed_t speed = B9600;
    struct termios mode {};
    if (tcgetattr(descriptor, &mode) != 0 || !XoWin32ParseCommSettings(control, settings) ||
        !SpeedOf(settings.baud, speed))
        return kStateError;
    // Must come before the settings below: it resets the character size and clears parity and
    // IXON, and would undo them if called later.
    cfmakeraw(&mode);
    cfsetispeed(&mode, speed);
    cfsetospeed(&mode, speed);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // The old size, parity and stop bits are cleared first, since the mode started from the
    // device's present state. CLOCAL ignores the modem control lines and CREAD enables receiving.
    mode.c_cflag = (mode.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR)) |
                   kSizes[settings.data_bits - 5] | CLOCAL | CREAD;
    if (settings.parity != 'n') mode.c_cflag |= PARENB;
    if (settings.parity == 'o' || settings.parity == 'm') mode.c_cflag |= PARODD;
    // CMSPAR makes the parity bit constant, and PARODD then picks its value: mark sets both, space
    // sets CMSPAR alone. Even parity is PARENB without either.
    if (settings.parity == 'm' || settings.parity == 's') mode.c_cflag |= CMSPAR;
    if (settings.stop_bits == 2) mode.c_cflag |= CSTOPB;
    if (settings.xon) mode.c_iflag |= IXON | IXOFF;
    if (tcsetattr(descriptor, TCSANOW, &mode) != 0) return kStateError;
    // Reads return at once with what has arrived.
    mode.c_cc[VMIN] = 0;
    // With VMIN and VTIME both zero, a read does not wait and returns 0 bytes when nothing has
    // arrived.
    mode.c_cc[VTIME] = 0;
    // Written in a second call so that a failure here gets its own text, apart from a failure to
    // set the line itself.
    if (tcsetattr(descriptor, TCSANOW, &mode) != 0) return "SetCommTimeouts error";
    return nullptr;
}
