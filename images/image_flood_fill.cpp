// The bucket: every pixel 4-connected to the seed whose premultiplied word equals the seed's
// exactly is marked in the coverage mask span by span, then the mask is composited like a brush
// stroke. Pending spans are held in a table of at most 4095 entries; a span that finds it full is
// left unfilled.
#include "images/mutable_image_rep.h"

#include "images/paint_support.h"
#include "objects/input_state.h"

#include <vector>

namespace {

struct Span {
    int32_t row, left, right, direction;
};
constexpr size_t kMaximumPending = 4095;

} // namespace

void XoMutableImageRep::floodFill(int32_t seed_x, int32_t seed_y) {
    bool was_busy = Xobusycursor;
    Xobusycursor = true;
    int32_t width = int32_t(m_bitmap->width), height = int32_t(m_bitmap->height);
    uint32_t seed = XoImageBitmapRow(m_bitmap, uint32_t(seed_y))[seed_x];
    m_mask.assign(size_t(width) * height, 0);
    auto free_at = [&](int32_t x, int32_t y) {
        return XoImageBitmapRow(m_bitmap, uint32_t(y))[x] == seed && m_mask[size_t(y) * width + x] == 0;
    };
    int32_t top = seed_y, bottom = seed_y, leftmost = seed_x, rightmost = seed_x;
    // Marks the run of free pixels through (x, y); its ends.
    auto take = [&](int32_t x, int32_t y, int32_t& r_left, int32_t& r_right) {
        int32_t left = x, right = x;
        while (left > 0 && free_at(left - 1, y))
            left--;
        while (right + 1 < width && free_at(right + 1, y))
            right++;
        std::fill(m_mask.begin() + ptrdiff_t(size_t(y) * width + left),
                  m_mask.begin() + ptrdiff_t(size_t(y) * width + right + 1), uint8_t(255));
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        leftmost = std::min(leftmost, left);
        rightmost = std::max(rightmost, right);
        r_left = left;
        r_right = right;
    };
    std::vector<Span> pending;
    pending.reserve(256);
    auto push = [&](Span span) {
        if (pending.size() < kMaximumPending) pending.push_back(span);
    };
    int32_t left, right;
    take(seed_x, seed_y, left, right);
    push({seed_y, left, right, 1});
    push({seed_y, left, right, -1});
    while (!pending.empty()) {
        Span span = pending.back();
        pending.pop_back();
        int32_t row = span.row + span.direction;
        if (row < 0 || row >= height) continue;
        for (int32_t x = span.left; x <= span.right; x++) {
            if (!free_at(x, row)) continue;
            // A full table leaves the span unmarked, so it is not filled.
            if (pending.size() >= kMaximumPending) break;
            take(x, row, left, right);
            push({row, left, right, span.direction});
            if (left < span.left || right > span.right) push({row, left, right, -span.direction});
            x = right;
        }
    }
    XoRectangle changed{int16_t(leftmost), int16_t(top), uint16_t(rightmost - leftmost + 1),
                        uint16_t(bottom - top + 1)};
    compositeMask(changed, XoPaintStateGet().right_button);
    XoImageBitmapCheckTransparency(m_bitmap);
    m_mask.clear();
    m_mask.shrink_to_fit();
    Xobusycursor = was_busy;
}
