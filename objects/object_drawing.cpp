// The drawing helpers of objects as geometry.
#include "objects/object_drawing.h"

#include <algorithm>

namespace {

constexpr XoColor kBlack = {0, 0, 0};
constexpr XoColor kGray = {0x8080, 0x8080, 0x8080};
constexpr int32_t kFixed = -1;

XoRectangle Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(std::max(0, width)),
            static_cast<uint16_t>(std::max(0, height))};
}

XoPoint Point(int32_t x, int32_t y) {
    return {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// The top-left and bottom-right bevels of width w over (x, y) to (right, bottom).
XoBevel TopLeft(int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t w, int32_t index,
                XoColor fixed) {
    return {{Point(x, y), Point(right, y), Point(right, y + w), Point(x + w, y + w), Point(x + w, bottom),
             Point(x, bottom)},
            index,
            fixed};
}

XoBevel BottomRight(int32_t x, int32_t y, int32_t right, int32_t bottom, int32_t w, int32_t index,
                    XoColor fixed) {
    return {{Point(right, bottom), Point(x, bottom), Point(x + w, bottom - w), Point(right - w, bottom - w),
             Point(right - w, y + w), Point(right, y)},
            index,
            fixed};
}

// A colour of the four-bevel table: an index, or black or gray.
struct Colour {
    int32_t index;
    XoColor fixed;
};
constexpr Colour kTop = {4, kBlack};
constexpr Colour kBottom = {5, kBlack};
constexpr Colour kBack = {1, kBlack};
constexpr Colour kBlackColour = {kFixed, kBlack};
constexpr Colour kGrayColour = {kFixed, kGray};

XoBevel Coloured(XoBevel bevel, Colour colour) {
    bevel.colourIndex = colour.index;
    bevel.fixed = colour.fixed;
    return bevel;
}

} // namespace

std::vector<XoRectangle> XoDrawShadowStrips(const XoRectangle& rect, int32_t offset) {
    int32_t x = rect.x;
    int32_t y = rect.y;
    int32_t w = rect.width;
    int32_t h = rect.height;
    int32_t o = offset;
    if (o > 0) return {Rect(x + o, y + h - o, w - o, o), Rect(x + w - o, y + o, o, h - o)};
    if (o < 0) return {Rect(x, y, w + o, -o), Rect(x, y - o, -o, h + 2 * o)};
    return {};
}

std::vector<XoBevel> XoDraw3DBorderBevels(const XoRectangle& rect, uint32_t kind, uint32_t width,
                                          uint16_t look_and_feel, bool opaque) {
    if (width == 0) return {};
    int32_t w = static_cast<int32_t>(std::min<uint32_t>(width, rect.height / 2u));
    int32_t x = rect.x;
    int32_t y = rect.y;
    int32_t right = x + rect.width;
    int32_t bottom = y + rect.height;
    bool reversed = kind == 2 || kind == 3;
    bool classic = look_and_feel == kXoLookAndFeelAppearanceManager ||
                   look_and_feel == kXoLookAndFeelMacintosh || look_and_feel == kXoLookAndFeelWindows95;
    if (look_and_feel == kXoLookAndFeelMotif || (classic && w != 2)) {
        int32_t top_index = reversed ? 5 : 4;
        int32_t bottom_index = reversed ? 4 : 5;
        return {TopLeft(x, y, right, bottom, w, top_index, kBlack),
                BottomRight(x, y, right, bottom, w, bottom_index, kBlack)};
    }
    if (!classic) return {};
    Colour colours[4];
    switch (kind) {
    case 1:
        colours[0] = opaque ? kGrayColour : kBack;
        colours[1] = kTop;
        colours[2] = kBottom;
        colours[3] = kBlackColour;
        break;
    case 2:
        colours[0] = kBottom;
        colours[1] = kBlackColour;
        colours[2] = look_and_feel == kXoLookAndFeelWindows95 ? kBack : colours[1];
        colours[3] = kTop;
        break;
    case 3:
        colours[0] = kBlackColour;
        colours[1] = kBottom;
        colours[2] = kBack;
        colours[3] = kTop;
        break;
    default:
        colours[0] = kTop;
        colours[1] = kBack;
        colours[2] = kBottom;
        colours[3] = kBlackColour;
        break;
    }
    // The outer bevels lie on the rectangle's edge rows and columns, the inner ones one pixel in,
    // so that the top-left pair mirrors the bottom-right pair.
    std::vector<XoBevel> bevels = {
        Coloured(TopLeft(x, y, right, bottom, 1, 0, kBlack), colours[0]),
        Coloured(TopLeft(x + 1, y + 1, right - 1, bottom - 1, 1, 0, kBlack), colours[1]),
        Coloured(BottomRight(x + 1, y + 1, right - 1, bottom - 1, 1, 0, kBlack), colours[2]),
        Coloured(BottomRight(x, y, right, bottom, 1, 0, kBlack), colours[3])};
    for (XoBevel& bevel : bevels) {
        // The Windows 95 look keeps black for the outer shadow: a bottom colour nothing sets is
        // the look's gray, so the two lower edges differ.
        if (bevel.colourIndex == 5 && look_and_feel == kXoLookAndFeelWindows95) {
            bevel.fallback = true;
            bevel.fixed = kGray;
        }
        // The back colour of a field's inner edge is its owner's (the face the field sits on).
        if (bevel.colourIndex == 1 && &bevel == &bevels[2]) bevel.ownersBack = true;
    }
    return bevels;
}

std::vector<XoStroke> XoDrawBorderStrokes(const XoRectangle& rect, uint32_t width) {
    if (width == 0) return {};
    return {XoStroke{rect, width, 0, 0, 0, 3, kBlack, 2.0f}};
}

std::vector<XoStroke> XoDrawSelectionFrameStrokes(const XoRectangle& rect) {
    constexpr XoColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
    return {XoStroke{rect, 1, 4, 4, 0, kFixed, kBlack, 10.0f},
            XoStroke{rect, 1, 4, 4, 4, kFixed, kWhite, 10.0f}};
}
