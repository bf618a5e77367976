// The screen's frame path: 1,000 small sprites moving over an 800 x 600 stack window, composed
// through the window's tile cache by the software compositor and put on the screen with
// XShmPutImage, one frame per iteration (synchronised with the server). Needs a display:
// bench/screen_vs_tk.py starts an Xvfb and runs it beside Tk moving as many canvas items.
#include "foundation/text/string.h"
#include "graphics/context.h"
#include "objects/dispatch.h"
#include "objects/objects_lifecycle.h"
#include "platform/x11/x11_screen.h"
#include "rendering/tile_cache.h"
#include "runtime/display.h"
#include "script/interpreter/script_lifecycle.h"
#include "stacks/stack.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSprites = 1000;
constexpr int kWidth = 800, kHeight = 600, kSize = 8;

// Colour parts run from 0 to 1; x and y are the top left corner in the window, dx and dy the
// pixels moved per frame.
struct Sprite {
    float red, green, blue;
    int32_t x, y, dx, dy;
};

// Layer callback; context is the Sprite that the layer was given. It draws from (0, 0) and leaves
// the position to the layer's region, so a moving sprite has the same drawing in every frame.
bool RenderSprite(void* context, XoGContext* graphics, const XoGIntegerRectangle&) {
    auto* sprite = static_cast<Sprite*>(context);
    XoGContextSetFillRGBA(graphics, sprite->red, sprite->green, sprite->blue, 1);
    XoGContextAddRectangle(graphics, 0, 0, kSize, kSize);
    return XoGContextFill(graphics);
}

void BM_ScreenMovingSprites(benchmark::State& state) {
    const char* name = std::getenv("DISPLAY");
    // Checked before any start-up, so this return has nothing to undo.
    if (name == nullptr || *name == '\0') {
        state.SkipWithError("needs a display (bench/screen_vs_tk.py starts one)");
        return;
    }
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    // The first-frame clock starts after the script and object start-up, and takes in opening the
    // display, the stack window, the cache and one frame.
    auto started = std::chrono::steady_clock::now();
    XoDisplay* screen = XoX11ScreenOpen(nullptr, true);
    if (screen == nullptr) {
        state.SkipWithError("the display cannot be opened");
        return;
    }
    // Kept so that the global can be put back before this screen is deleted.
    XoDisplay* saved = Xoscreen;
    Xoscreen = screen;
    auto* stack = new XoStack();
    stack->setNameFromCString("Sprites");
    stack->makeScriptOnly(kXoEmptyString);
    Xodispatcher->appendStack(stack);
    XoRectangle rect = {0, 0, kWidth, kHeight};
    stack->setRect(rect);
    stack->openRect(rect, 1, nullptr, 0, 0);
    XoTileCache* cache = nullptr;
    XoTileCacheCreate(32, 32 * 1024 * 1024, cache);
    XoTileCacheSetViewport(cache, {0, 0, kWidth, kHeight});
    XoTileCacheSetCompositor(cache, kXoTileCacheCompositorSoftware);
    std::vector<Sprite> sprites(kSprites);
    std::vector<XoTileCacheLayer> layers(kSprites);
    for (int i = 0; i < kSprites; i++) {
        // The remainders by 792 and 592 start each sprite wholly inside the window. Sprite 100
        // gets red 2/6, green 0, blue 1/2, x 3700 % 792 = 532, y 5300 % 592 = 564, dx 2 and dy 1.
        sprites[i] = {(i % 7) / 6.0f,
                      (i % 5) / 4.0f,
                      (i % 3) / 2.0f,
                      (i * 37) % (kWidth - kSize),
                      (i * 53) % (kHeight - kSize),
                      1 + i % 3,
                      1 + i % 2};
        layers[i].opaque = true;
        layers[i].render = RenderSprite;
        // Points into the vector, which must therefore not grow or be reallocated while frames are
        // drawn.
        layers[i].context = &sprites[i];
    }
    uint32_t background = 0;
    // One whole frame: move the sprites, hand their layers to the cache between begin and end,
    // then put the result in the stack's window. The first frame and the timed ones share it.
    auto frame = [&] {
        XoTileCacheBeginFrame(cache);
        for (int i = 0; i < kSprites; i++) {
            Sprite& sprite = sprites[i];
            sprite.x += sprite.dx;
            sprite.y += sprite.dy;
            // The position is not clamped; only the direction turns. From x 791 with dx 3 a sprite
            // reaches 794, past 792, and the next frame takes it back to 791, so it cannot stick
            // at the edge. The clip covers the overshoot.
            if (sprite.x < 0 || sprite.x > kWidth - kSize) sprite.dx = -sprite.dx;
            if (sprite.y < 0 || sprite.y > kHeight - kSize) sprite.dy = -sprite.dy;
            layers[i].region = {sprite.x, sprite.y, kSize, kSize};
            layers[i].clip = {0, 0, kWidth, kHeight};
            XoTileCacheRenderSprite(cache, layers[i]);
        }
        XoTileCacheRenderBackground(cache, background);
        XoTileCacheEndFrame(cache);
        XoX11ScreenCompositeStackWindow(screen, stack, cache, nullptr);
    };
    // Run outside the timed loop, so the work of a first frame shows up in first_frame_ms and not
    // in the frame rate.
    frame();
    double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (auto _ : state)
        frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["first_frame_ms"] = first * 1000;
    // Reports whether the cache was still valid at the end, since a frame rate from an invalid one
    // would mean little.
    state.counters["valid"] = XoTileCacheIsValid(cache) ? 1 : 0;
    // Taken down in reverse: the cache, the stack while its screen still exists, then the screen
    // once the global no longer points at it, and last the objects and the script layer.
    XoTileCacheDestroy(cache);
    delete stack;
    Xoscreen = saved;
    delete screen;
    XoObjectsFinalize();
    XoScriptFinalize();
}
// Wall-clock time, because the X server works in another process and its share would be missing
// from this one's CPU time.
BENCHMARK(BM_ScreenMovingSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a stack in a window and closing it again, 1,000 times per iteration: the window made
// with its hints, mapped, its first frame painted, then destroyed, each round trip waited for.
void BM_StackWindowOpenClose(benchmark::State& state) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        state.SkipWithError("needs a display (bench/screen_vs_tk.py starts one)");
        return;
    }
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    XoDisplay* screen = XoX11ScreenOpen(nullptr, true);
    if (screen == nullptr) {
        state.SkipWithError("the display cannot be opened");
        return;
    }
    XoDisplay* saved = Xoscreen;
    Xoscreen = screen;
    auto* stack = new XoStack();
    stack->setNameFromCString("Window");
    stack->makeScriptOnly(kXoEmptyString);
    Xodispatcher->appendStack(stack);
    XoRectangle rect = {100, 100, 320, 240};
    stack->setRect(rect);
    // The reported time is for 1,000 open and close pairs; divide by 1,000 for one window. The
    // same stack object is reused, so building a stack is not measured.
    for (auto _ : state)
        for (int i = 0; i < 1000; i++) {
            stack->openRect(rect, 1, nullptr, 0, 0);
            XoX11ScreenSync(screen);
            stack->close();
            XoX11ScreenSync(screen);
        }
    // Deleted while Xoscreen still points at the open screen it was shown on.
    delete stack;
    Xoscreen = saved;
    delete screen;
    XoObjectsFinalize();
    XoScriptFinalize();
}
BENCHMARK(BM_StackWindowOpenClose)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
