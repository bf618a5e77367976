// Helpers of the stack-stream tests: bytes written through an object output stream over a
// memory handle, and object input streams over given bytes.
#pragma once

#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace stacks_test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> values) {
    Bytes bytes;
    for (int value : values)
        bytes.push_back(uint8_t(value));
    return bytes;
}

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes `write` puts through an output stream; its status is checked, then the stream is
// flushed.
template <typename Write> Bytes Written(Write&& write, uint32_t expected_status = kXoIOStatusOk) {
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    {
        XoObjectOutputStream stream(handle);
        EXPECT_EQ(write(stream), expected_status);
        EXPECT_EQ(stream.flush(), kXoIOStatusOk);
    }
    if (XoIOHandleGetSize(handle) == 0) {
        XoIOHandleClose(handle);
        return {};
    }
    void* buffer = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(XoIOHandleTakeBuffer(handle, buffer, length), kXoIOStatusOk);
    Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    XoMemoryDeallocate(buffer);
    return bytes;
}

// Where an input stream's bytes come from: a memory handle, which lends them all to the
// stream at once, or a handle served by callbacks, which the stream reads through its buffer
// as it reads a file.
enum class Source { Memory, Served };

// An input stream over a copy of the bytes, the whole of them as its block.
class Input {
  public:
    explicit Input(Bytes bytes, bool utf8 = true, Source source = Source::Memory)
        : Input(bytes, uint64_t(bytes.size()), utf8, source) {}
    Input(Bytes bytes, uint64_t block, bool utf8, Source source = Source::Memory)
        : m_bytes(std::move(bytes)),
          m_handle(source == Source::Memory
                       ? XoIOHandleCreateForData(m_bytes.data(), uint32_t(m_bytes.size()))
                       : XoIOHandleCreateForCallbacks(&kServed, this)),
          m_stream(std::make_unique<XoObjectInputStream>(m_handle, block, utf8)) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input() {
        m_stream.reset();
        XoIOHandleClose(m_handle);
    }
    XoObjectInputStream& operator*() { return *m_stream; }
    XoObjectInputStream* operator->() { return m_stream.get(); }
    XoIOHandle* handle() { return m_handle; }

  private:
    static uint32_t ServeRead(void* context, void* buffer, uint32_t size, uint32_t& r_count) {
        auto& input = *static_cast<Input*>(context);
        uint64_t left = input.m_bytes.size() - input.m_served;
        r_count = uint32_t(std::min<uint64_t>(size, left));
        if (r_count > 0) std::memcpy(buffer, input.m_bytes.data() + input.m_served, r_count);
        input.m_served += r_count;
        return r_count < size ? kXoIOStatusEnd : kXoIOStatusOk;
    }
    static int64_t ServeTell(void* context) { return int64_t(static_cast<Input*>(context)->m_served); }
    static uint32_t ServeSeek(Input& input, int64_t to) {
        if (to < 0 || uint64_t(to) > input.m_bytes.size()) return kXoIOStatusError;
        input.m_served = uint64_t(to);
        return kXoIOStatusOk;
    }
    static uint32_t ServeSeekSet(void* context, int64_t offset) {
        return ServeSeek(*static_cast<Input*>(context), offset);
    }
    static uint32_t ServeSeekCurrent(void* context, int64_t offset) {
        auto& input = *static_cast<Input*>(context);
        return ServeSeek(input, int64_t(input.m_served) + offset);
    }
    static constexpr XoIOCallbacks kServed = {ServeRead, ServeTell, ServeSeekSet, ServeSeekCurrent};

    Bytes m_bytes;
    uint64_t m_served = 0;
    XoIOHandle* m_handle;
    std::unique_ptr<XoObjectInputStream> m_stream;
};

inline XoAutoRef<XoString> Str(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithCString(text, string.out()));
    return string;
}

inline XoAutoRef<XoString> StrUTF8(const std::string& text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                        kXoStringEncodingUTF8, false, string.out()));
    return string;
}

inline XoAutoRef<XoName> Name(const char* text) {
    XoAutoRef<XoName> name;
    EXPECT_TRUE(XoNameCreateWithNativeChars(text, uint32_t(std::strlen(text)), name.out()));
    return name;
}

// The string's UTF-8 text, for comparisons.
inline std::string UTF8(XoStringRef string) {
    char* bytes = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(XoStringConvertToUTF8(string, bytes, count));
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

} // namespace stacks_test
