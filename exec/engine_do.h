// The engine's "do", "debugdo", "include", "quit" and "wait": the error codes they raise and the
// quit request that the program's entry point reads when the run ends.
#pragma once

#include "script/parse/script_error_codes.h"

#include <cstdint>

// Set by "quit": the run stops (the exit-all flag) and the program ends with the exit code.
extern bool Xoquit;
extern int32_t Xoexitcode;

// The longest slice a wait sleeps before it polls the abort key again, in seconds, and the pause
// between tests of a "wait until" or "wait while" condition.
inline constexpr double kXoWaitConditionPause = 0.25;
// How long "wait" with no duration waits for messages, in seconds.
inline constexpr double kXoWaitDefaultSeconds = 60.0;
