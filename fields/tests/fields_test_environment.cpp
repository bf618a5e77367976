// The tests' fonts: only the tests' own fontconfig file, set before anything starts fontconfig.
#include <cstdlib>

namespace {

const bool kFontConfigSet = [] {
    setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
    return true;
}();

} // namespace
