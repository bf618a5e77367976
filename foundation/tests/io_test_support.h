// Helpers of the I/O tests: bytes in and out of data values and memory streams, the pending
// error's message and information, and the allocation-failure sweep.
#pragma once

#include "foundation/io/stream.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A scratch folder under the system's temporary folder (or the given parent), removed with
// everything in it when the test ends.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string name = (parent / "tarvish-io-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) m_path = name;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    bool made() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(const char* name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

inline std::string TextOf(XoStringRef string) {
    std::string chars(XoStringGetLength(string), '\0');
    XoStringGetNativeChars(string, XoRangeMake(0, kXoRangeToEnd), chars.data());
    return chars;
}

inline XoAutoRef<XoString> MakeString(const std::string& text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string.out()));
    return string;
}

inline XoAutoRef<XoData> MakeData(const Bytes& bytes) {
    XoAutoRef<XoData> data;
    EXPECT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data.out()));
    return data;
}

inline Bytes BytesOf(XoDataRef data) {
    const uint8_t* bytes = XoDataGetBytePtr(data);
    return Bytes(bytes, bytes + XoDataGetLength(data));
}

inline Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Everything written to a memory output stream so far (the stream is left empty).
inline Bytes FinishOutput(XoStreamRef stream) {
    void* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(XoMemoryOutputStreamFinish(stream, buffer, size));
    Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    XoMemoryDeallocate(buffer);
    return bytes;
}

// The caught pending error; null when there is none.
inline XoAutoRef<XoError> CatchError() {
    XoErrorRef error = nullptr;
    XoErrorCatch(error);
    return XoAutoRef<XoError>(error);
}

// The message of the pending error, which is caught; "" when none is pending.
inline std::string CatchMessage() {
    XoAutoRef<XoError> error = CatchError();
    return error ? TextOf(XoErrorGetMessage(error.get())) : std::string();
}

// An entry of an error's information, lent; null when absent.
inline XoValueRef InfoOf(XoErrorRef error, const char* key) {
    XoArrayRef info = XoErrorGetInfo(error);
    XoValueRef value;
    if (info == nullptr || !XoArrayFetchValue(info, false, XoNAME(key), value)) return nullptr;
    return value;
}

inline bool IsOutOfMemory(XoErrorRef error) {
    return error != nullptr && XoErrorGetType(error) == kXoOutOfMemoryErrorTypeInfo;
}

#ifdef TARVISH_FAULT_INJECTION
// Runs the operation with the n-th allocation failing, for n = 0, 1, ... until it succeeds:
// every failing run must end with the out-of-memory error pending. The sanitizer build checks
// that none of the runs leaks or crashes.
inline void SweepAllocationFailures(const std::function<bool()>& operation, long limit = 400) {
    for (long n = 0;; ++n) {
        ASSERT_LT(n, limit) << "the operation never succeeded";
        XoMemoryFailAfter(n);
        bool succeeded = operation();
        XoMemoryFailAfter(-1);
        XoAutoRef<XoError> error = CatchError();
        if (succeeded) {
            EXPECT_FALSE(error) << "success with an error pending after failure " << n;
            return;
        }
        EXPECT_TRUE(IsOutOfMemory(error.get())) << "failure " << n << " did not report out of memory";
    }
}
#endif
