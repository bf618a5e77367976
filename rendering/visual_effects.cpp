// The queue of visual effects, in the order they were queued.
#include "rendering/visual_effects.h"

#include "foundation/text/string.h"

#include <new>
#include <vector>

namespace {

std::vector<XoVisualEffectEntry> s_queue;

void Free(XoVisualEffectEntry& effect) {
    XoValueRelease(effect.name);
    XoValueRelease(effect.sound);
    for (uint32_t i = 0; i < effect.argument_count; ++i) {
        XoValueRelease(effect.arguments[i].key);
        XoValueRelease(effect.arguments[i].value);
    }
    delete[] effect.arguments;
    effect = XoVisualEffectEntry{};
}

} // namespace

bool XoVisualEffectQueueAppend(const XoVisualEffectEntry& effect) {
    XoVisualEffectEntry kept = effect;
    kept.arguments = nullptr;
    kept.argument_count = 0;
    if (effect.argument_count != 0) {
        kept.arguments = new (std::nothrow) XoVisualEffectArgumentEntry[effect.argument_count];
        if (kept.arguments == nullptr) return false;
    }
    try {
        s_queue.reserve(s_queue.size() + 1);
    } catch (const std::bad_alloc&) {
        delete[] kept.arguments;
        return false;
    }
    kept.name = XoValueRetainAs(effect.name);
    kept.sound =
        effect.sound != nullptr && !XoStringIsEmpty(effect.sound) ? XoValueRetainAs(effect.sound) : nullptr;
    // Each argument goes before those given earlier.
    for (uint32_t i = 0; i < effect.argument_count; ++i) {
        XoVisualEffectArgumentEntry& slot = kept.arguments[effect.argument_count - 1 - i];
        slot.key = XoValueRetainAs(effect.arguments[i].key);
        slot.value = XoValueRetainAs(effect.arguments[i].value);
    }
    kept.argument_count = effect.argument_count;
    s_queue.push_back(kept);
    return true;
}

uint32_t XoVisualEffectQueueCount() {
    return uint32_t(s_queue.size());
}

const XoVisualEffectEntry* XoVisualEffectQueueAt(uint32_t index) {
    return index < s_queue.size() ? &s_queue[index] : nullptr;
}

bool XoVisualEffectQueuePlay() {
    // Nothing is drawn: each effect in turn is done at once.
    XoVisualEffectQueueDrop();
    return true;
}

void XoVisualEffectQueueDrop() {
    // Taken first, so that a release that runs code finds an empty queue.
    std::vector<XoVisualEffectEntry> taken;
    taken.swap(s_queue);
    for (XoVisualEffectEntry& effect : taken)
        Free(effect);
}
