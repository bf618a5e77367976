// Capsules built byte by byte for the tests: sections with their headers and padding, raw
// deflate, and the zero bytes behind the stream.
#pragma once

#include "installer/capsule.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct Section {
    uint32_t type;
    Bytes data;
};

inline Bytes Inflated(const std::vector<Section>& sections) {
    Bytes bytes;
    for (const Section& section : sections) {
        uint8_t header[8];
        uint32_t size =
            XoCapsuleEncodeHeader(section.type, static_cast<uint32_t>(section.data.size()), header);
        bytes.insert(bytes.end(), header, header + size);
        bytes.insert(bytes.end(), section.data.begin(), section.data.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    return bytes;
}

// Raw deflate of the bytes, then `padding` zero bytes.
inline Bytes Deflated(const Bytes& inflated, size_t padding) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, inflated.size()) + padding);
    z.next_in = const_cast<uint8_t*>(inflated.data());
    z.avail_in = static_cast<uInt>(inflated.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    out.insert(out.end(), padding, 0);
    return out;
}

// The capsule input as the builder writes it: the stream ends 4 to 7 bytes before a multiple of 4.
inline Bytes Capsule(const Bytes& inflated) {
    Bytes stream = Deflated(inflated, 0);
    stream.insert(stream.end(), 4 + (4 - stream.size() % 4) % 4, 0);
    return stream;
}
