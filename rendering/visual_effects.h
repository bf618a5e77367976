// The queue of visual effects: "visual effect" appends one, and the next card change or the
// unlock of the screen that reaches 0 plays the queued effects in their order and frees them
// (a change under a script's screen lock drops them unplayed). This build draws no transition:
// playing an effect takes it off the queue, and the window shows the new look at once.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// One queued effect. The arguments are kept in the reverse order of the command (each new one
// goes first); sound is null when none was given.
struct XoVisualEffectArgumentEntry {
    XoStringRef key = nullptr;
    XoStringRef value = nullptr;
};
struct XoVisualEffectEntry {
    XoStringRef name = nullptr;
    XoStringRef sound = nullptr;
    XoVisualEffectArgumentEntry* arguments = nullptr;
    uint32_t argument_count = 0;
    uint32_t kind = 0;
    uint32_t direction = 0;
    uint32_t speed = 0;
    uint32_t image = 0;
};

// Appends an effect; the queue retains the strings (an empty sound is kept as none). False when
// memory runs out (nothing queued).
bool XoVisualEffectQueueAppend(const XoVisualEffectEntry& effect);
uint32_t XoVisualEffectQueueCount();
// The queued effect at the index (0 the first queued), or null.
const XoVisualEffectEntry* XoVisualEffectQueueAt(uint32_t index);
// Plays the queued effects in order and empties the queue; false when the user interrupted one
// (never here, as nothing is drawn).
bool XoVisualEffectQueuePlay();
// Empties the queue without playing.
void XoVisualEffectQueueDrop();
