// The context without memory: every allocation of a drawing sequence is made to fail in turn;
// each run ends with the out-of-memory error pending and nothing leaked (the leak checker
// watches), and the first run that meets no failure draws what a plain run draws.
#include "foundation/tests/string_test_support.h"
#include "foundation/values/memory.h"
#include "graphics/context.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

#ifdef TARVISH_FAULT_INJECTION
// A sequence that touches every kind of allocation: the context, states, paints, dashes, paths,
// clips, a layer and an image.
bool DrawSequence(uint32_t& r_pixel) {
    XoGContext* context = nullptr;
    if (!XoGContextCreate(32, 32, true, context)) return false;
    XoGContextSave(context);
    XoGContextSetShouldAntialias(context, true);
    XoGContextClipToRect(context, 2, 2, 28, 28);
    XoGContextSetFillRGBA(context, 1, 0, 0, 1);
    const float offsets[2] = {0, 1};
    const uint32_t colours[2] = {0xFF0000FF, 0xFF00FF00};
    XoGContextSetStrokeGradient(context, 0, offsets, colours, 2, true, false, 3,
                                XoGAffineTransformMakeScale(30, 1), 0);
    const float dashes[3] = {3, 1, 2};
    XoGContextSetStrokeDashes(context, 1, dashes, 3);
    XoGContextSetStrokeWidth(context, 2);
    XoGContextSetOpacity(context, 0.5f);
    XoGContextBegin(context, false);
    XoGContextAddEllipse(context, 16, 16, 10, 8, 20);
    XoGContextFillAndStroke(context);
    XoGContextEnd(context);
    XoGImage* snapshot = nullptr;
    if (XoGContextCopyImage(context, snapshot)) {
        XoGContextDrawRectOfImage(context, snapshot, {0, 0, 16, 16}, {16, 16, 8, 8}, 2);
        XoGImageRelease(snapshot);
    }
    XoGContextRestore(context);
    bool valid = XoGContextIsValid(context);
    if (valid)
        std::memcpy(&r_pixel, static_cast<const uint8_t*>(XoGContextGetPixels(context)) + 16 * 128 + 16 * 4,
                    4);
    XoGContextRelease(context);
    return valid;
}

TEST(ContextMemory, EveryAllocationFailureEndsCleanly) {
    uint32_t expected = 0;
    ASSERT_TRUE(DrawSequence(expected));
    for (long n = 0;; ++n) {
        XoMemoryFailAfter(n);
        uint32_t pixel = 0;
        bool drawn = DrawSequence(pixel);
        XoMemoryFailAfter(-1);
        // A failure shows as the pending error (clips and snapshots fail without making the
        // context invalid).
        if (!CatchOutOfMemory()) {
            EXPECT_TRUE(drawn);
            EXPECT_EQ(pixel, expected);
            EXPECT_GT(n, 20) << "the sequence allocates at every step";
            break;
        }
        ASSERT_LT(n, 10000);
    }
}
#endif

} // namespace
