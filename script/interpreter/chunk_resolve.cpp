// Position resolvers and the unit counts of bytes, code units, characters and list elements.
#include "script/interpreter/chunk_resolve.h"

#include "foundation/text/string_index.h"

#include <algorithm>
#include <cstdint>

namespace {

// Asks the callback once and remembers the answer; a negative count is as large as a count can be.
class LazyCount {
  public:
    LazyCount(XoChunkCountCallback callback, void* data, const XoRange* region)
        : m_callback(callback), m_data(data), m_region(region) {}

    bool get(int64_t& r_count) {
        if (!m_known) {
            int32_t count = 0;
            if (m_callback == nullptr || !m_callback(m_data, m_region, count)) return false;
            m_count = count < 0 ? INT32_MAX : count;
            m_known = true;
        }
        r_count = m_count;
        return true;
    }

  private:
    XoChunkCountCallback m_callback;
    void* m_data;
    const XoRange* m_region;
    int64_t m_count = 0;
    bool m_known = false;
};

uint32_t Clamped(int64_t value) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

// The part of the region that lies within `total` units, or all of them without a region.
int32_t WithinRegion(uint32_t total, const XoRange* region) {
    uint64_t count = total;
    if (region != nullptr)
        count = region->offset >= total ? 0 : std::min<uint64_t>(region->length, total - region->offset);
    return static_cast<int32_t>(std::min<uint64_t>(count, INT32_MAX));
}

bool CountBytes(void* data, const XoRange* region, int32_t& r_count) {
    r_count = WithinRegion(XoDataGetLength(static_cast<XoDataRef>(data)), region);
    return true;
}

bool CountCodeunits(void* data, const XoRange* region, int32_t& r_count) {
    r_count = WithinRegion(XoStringGetLength(static_cast<XoStringRef>(data)), region);
    return true;
}

bool CountElements(void* data, const XoRange* region, int32_t& r_count) {
    r_count = WithinRegion(XoProperListGetLength(static_cast<XoProperListRef>(data)), region);
    return true;
}

bool CountChars(void* data, const XoRange* region, int32_t& r_count) {
    auto string = static_cast<XoStringRef>(data);
    uint32_t length = XoStringGetLength(string);
    XoRange units{0, length};
    if (region != nullptr)
        units = region->offset >= length
                    ? XoRange{length, 0}
                    : XoRange{region->offset, std::min(region->length, length - region->offset)};
    XoRange clusters{0, 0};
    XoStringUnmapGraphemeIndices(string, units, clusters);
    r_count = static_cast<int32_t>(std::min<uint32_t>(clusters.length, INT32_MAX));
    return true;
}

} // namespace

bool XoChunkResolveRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first, int32_t last,
                         XoChunkCountCallback count, void* data, const XoRange* region, uint32_t& r_start,
                         uint32_t& r_count) {
    LazyCount units(count, data, region);
    int64_t n = 0;
    int64_t s = int64_t{first} - 1;
    if (first < 0) {
        if (!units.get(n)) return false;
        s = first + n;
    }
    int64_t e = last;
    if (last < 0) {
        if (!units.get(n)) return false;
        e = last + n + 1;
    }
    int64_t run = s < 0 ? e : e - s;
    if (strict) {
        if (s < -1 || (s == -1 && !allow_zero) || run == 0) return false;
        if (!units.get(n)) return false;
        if (n + 1 < run + s || (run + s == n + 1 && !allow_past_end)) return false;
    }
    r_start = Clamped(s);
    r_count = Clamped(run);
    return true;
}

bool XoChunkResolveIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                         XoChunkCountCallback count, void* data, const XoRange* region, uint32_t& r_start,
                         bool& r_found) {
    LazyCount units(count, data, region);
    int64_t n = 0;
    int64_t i = int64_t{index} - 1;
    if (index < 0) {
        if (!units.get(n)) return false;
        i = index + n;
    }
    if (strict) {
        if (i < -1 || (i == -1 && !allow_zero)) return false;
        if (!units.get(n)) return false;
        if (i > n || (i == n && !allow_past_end)) return false;
    }
    r_start = Clamped(i);
    r_found = i >= 0;
    return true;
}

bool XoChunkResolveByteRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first, int32_t last,
                             XoDataRef data, const XoRange* region, uint32_t& r_start, uint32_t& r_count) {
    return XoChunkResolveRange(strict, allow_zero, allow_past_end, first, last, CountBytes, data, region,
                               r_start, r_count);
}

bool XoChunkResolveByteIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index, XoDataRef data,
                             const XoRange* region, uint32_t& r_start, bool& r_found) {
    return XoChunkResolveIndex(strict, allow_zero, allow_past_end, index, CountBytes, data, region, r_start,
                               r_found);
}

bool XoChunkResolveCodeunitRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first,
                                 int32_t last, XoStringRef string, const XoRange* region, uint32_t& r_start,
                                 uint32_t& r_count) {
    return XoChunkResolveRange(strict, allow_zero, allow_past_end, first, last, CountCodeunits, string,
                               region, r_start, r_count);
}

bool XoChunkResolveCodeunitIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                                 XoStringRef string, const XoRange* region, uint32_t& r_start,
                                 bool& r_found) {
    return XoChunkResolveIndex(strict, allow_zero, allow_past_end, index, CountCodeunits, string, region,
                               r_start, r_found);
}

bool XoChunkResolveCharRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first, int32_t last,
                             XoStringRef string, const XoRange* region, uint32_t& r_start,
                             uint32_t& r_count) {
    return XoChunkResolveRange(strict, allow_zero, allow_past_end, first, last, CountChars, string, region,
                               r_start, r_count);
}

bool XoChunkResolveCharIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                             XoStringRef string, const XoRange* region, uint32_t& r_start, bool& r_found) {
    return XoChunkResolveIndex(strict, allow_zero, allow_past_end, index, CountChars, string, region, r_start,
                               r_found);
}

bool XoChunkResolveElementRange(bool strict, bool allow_zero, bool allow_past_end, int32_t first,
                                int32_t last, XoProperListRef list, const XoRange* region, uint32_t& r_start,
                                uint32_t& r_count) {
    return XoChunkResolveRange(strict, allow_zero, allow_past_end, first, last, CountElements, list, region,
                               r_start, r_count);
}

bool XoChunkResolveElementIndex(bool strict, bool allow_zero, bool allow_past_end, int32_t index,
                                XoProperListRef list, const XoRange* region, uint32_t& r_start,
                                bool& r_found) {
    return XoChunkResolveIndex(strict, allow_zero, allow_past_end, index, CountElements, list, region,
                               r_start, r_found);
}
