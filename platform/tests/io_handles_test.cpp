// IO handles of each kind: memory handles (borrowed and growing), mapped files, files with a
// held byte, files appended to, pipes that never block, callback handles, and the byte-order
// marks.
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/tests/isolated_machine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Exercises every kind of IO handle through its own methods and the XoIOHandle functions, checking
// counts, positions and end marks after each step. Handles are held in a unique_ptr whose deleter
// calls close() rather than delete, so reset() is how a test closes one early, to let a pipe's
// reader see the end or to finish a file before reading it back. The one handle given to
// XoIOHandleTakeBuffer is released first. Memory, callback and pipe tests need no surroundings,
// while file tests run in an isolated machine with the system layer initialized.
struct HandleCloser {
    void operator()(XoIOHandle* handle) const {
        if (handle != nullptr) handle->close();
    }
};
using Handle = std::unique_ptr<XoIOHandle, HandleCloser>;

TEST(MemoryHandle, ReadingPastTheEndGivesWhatIsThereAndSetsTheEnd) {
    const char text[] = "abcd";
    Handle handle(XoIOHandleCreateForData(text, 4));
    char buffer[10] = {};
    uint32_t count = 0;
    // Asking for 10 bytes of 4 succeeds with a count of 4. The end is marked by this short read
    // already, and the next read reports it with a count of 0.
    ASSERT_TRUE(handle->read(buffer, 10, count));
    EXPECT_EQ(count, 4u);
    EXPECT_TRUE(handle->isExhausted());
    EXPECT_EQ(XoIOHandleReadAvailable(buffer, 1, handle.get(), count), kXoIOStatusEnd);
    EXPECT_EQ(count, 0u);
    // Borrowed buffers are read-only.
    EXPECT_EQ(XoIOHandleWrite("x", 1, 1, handle.get()), kXoIOStatusError);
    EXPECT_EQ(XoIOHandleTruncate(handle.get()), kXoIOStatusError);
}

TEST(MemoryHandle, SeeksWithinItsLengthOnly) {
    Handle handle(XoIOHandleCreateForData("abcd", 4));
    // The position may equal the length, 4, which is the end itself, but not pass it.
    EXPECT_TRUE(handle->seek(4, kXoIOOriginStart));
    EXPECT_FALSE(handle->seek(5, kXoIOOriginStart));
    EXPECT_TRUE(handle->seek(-1, kXoIOOriginEnd));
    EXPECT_EQ(handle->tell(), 3);
    // From 3, going back 4 would give -1. The refused seek leaves the position at 3, which is why
    // putting a byte back then gives 2.
    EXPECT_FALSE(handle->seek(-4, kXoIOOriginCurrent));
    EXPECT_TRUE(handle->putBack('x'));
    EXPECT_EQ(handle->tell(), 2);
    handle->seek(0, kXoIOOriginStart);
    // At position 0 there is no earlier place to step back to, so nothing can be put back.
    EXPECT_FALSE(handle->putBack('x'));
    EXPECT_TRUE(XoIOHandleIsAtEnd(handle.get()) == false);
}

TEST(MemoryHandle, TruncatesUnlessItsBufferIsBorrowed) {
    Handle borrowed(XoIOHandleCreateForData("abcd", 4));
    // Position 2 would be a valid place to cut, so the refusal comes from the borrowed buffer and
    // not from the position.
    borrowed->seek(2, kXoIOOriginStart);
    EXPECT_FALSE(borrowed->truncate());
    EXPECT_EQ(borrowed->getFileSize(), 4);
    // A growing handle that has not been written yet owns no buffer but is not borrowed.
    Handle fresh(XoIOHandleCreateForWrite());
    EXPECT_TRUE(fresh->truncate());
    EXPECT_EQ(fresh->getFileSize(), 0);
}

TEST(MemoryHandle, GrowsPastItsSizeInSteps) {
    Handle handle(XoIOHandleCreateForWrite());
    std::string block(4096, 'a');
    ASSERT_EQ(XoIOHandleWrite(block.data(), 1, 4096, handle.get()), kXoIOStatusOk);
    // The next multiple of 4096 above the need: 8192 bytes of room, 4096 used.
    EXPECT_EQ(handle->getFileSize(), 4096);
    ASSERT_EQ(XoIOHandleWrite("0123456789", 10, 1, handle.get()), kXoIOStatusOk);
    // Writes the 2 bytes at offset 1 without moving the handle: the position stays at 4096 + 10 =
    // 4106, and later writes still go to the end.
    ASSERT_EQ(XoIOHandleWriteAt("XY", 2, 1, handle.get()), kXoIOStatusOk);
    EXPECT_EQ(handle->tell(), 4106);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(handle->write(block.data(), 4096));
    EXPECT_EQ(handle->getFileSize(), 4106 + 3 * 4096);
    handle->seek(4100, kXoIOOriginStart);
    // Cuts at the position, 4100, leaving the first block and 4 of the 10 digits, hence "0123" at
    // offset 4096 below.
    ASSERT_TRUE(handle->truncate());
    void* buffer = nullptr;
    uint32_t length = 0;
    // The handle is released from its owner because this call takes it over along with the buffer;
    // keeping it in the unique_ptr would close it a second time. The buffer then belongs to the
    // test, which frees it at the end.
    ASSERT_EQ(XoIOHandleTakeBuffer(handle.release(), buffer, length), kXoIOStatusOk);
    ASSERT_EQ(length, 4100u);
    std::string taken(static_cast<char*>(buffer), length);
    EXPECT_EQ(taken.substr(0, 4), "aXYa");
    EXPECT_EQ(taken.substr(4096), "0123");
    XoMemoryDeallocate(buffer);
}

TEST(CallbackHandle, ReadsThroughItsCallbacks) {
    // The context shared by the callbacks, with its own read position. It is declared before the
    // handle, so it is destroyed after it and stays valid as long as a callback can run.
    struct Source {
        std::string text;
        size_t at = 0;
    } source{"hello", 0};
    static const XoIOCallbacks kCallbacks = {
        [](void* context, void* buffer, uint32_t size, uint32_t& r_count) -> uint32_t {
            auto* from = static_cast<Source*>(context);
            if (from->at >= from->text.size()) return kXoIOStatusEnd;
            // Gives the smaller of what is asked and what is left; subtracting is valid because
            // the check above has already returned when nothing is left.
            r_count = uint32_t(std::min<size_t>(size, from->text.size() - from->at));
            std::memcpy(buffer, from->text.data() + from->at, r_count);
            from->at += r_count;
            return kXoIOStatusOk;
        },
        [](void* context) -> int64_t { return int64_t(static_cast<Source*>(context)->at); },
        [](void* context, int64_t offset) -> uint32_t {
            static_cast<Source*>(context)->at = size_t(offset);
            return kXoIOStatusOk;
        },
        nullptr,
    };
    Handle handle(XoIOHandleCreateForCallbacks(&kCallbacks, &source));
    char buffer[8] = {};
    EXPECT_EQ(XoIOHandleReadExact(buffer, 5, handle.get()), kXoIOStatusOk);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    uint32_t count = 0;
    // All 5 bytes are used up, so the callback answers with the end status, which the handle turns
    // into a failed read and an end mark.
    EXPECT_FALSE(handle->read(buffer, 1, count));
    EXPECT_TRUE(handle->isExhausted());
    EXPECT_TRUE(handle->seek(1, kXoIOOriginStart));
    EXPECT_EQ(handle->tell(), 1);
    // Only absolute seeks work on a callback handle. The other origins are refused even with an
    // offset of 0, and the size is reported as 0 although the source holds 5 bytes.
    EXPECT_FALSE(handle->seek(0, kXoIOOriginCurrent));
    EXPECT_FALSE(handle->seek(0, kXoIOOriginEnd));
    EXPECT_EQ(handle->getFileSize(), 0);
}

TEST(PipeHandle, ReadsWhatIsWaitingWithoutBlockingAndSeesTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Handle reader(XoIOHandleCreateForDescriptor(ends[0], true));
    Handle writer(XoIOHandleCreateForDescriptor(ends[1], true));
    char buffer[16] = {};
    uint32_t count = 99;
    // An empty pipe whose writer is still open gives a successful read of 0 bytes and no end mark,
    // so a caller must not take a count of 0 for the end. The preset 99 proves the count is
    // written.
    ASSERT_TRUE(reader->read(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(reader->isExhausted());
    ASSERT_EQ(XoIOHandleWrite("line\n", 5, 1, writer.get()), kXoIOStatusOk);
    ASSERT_TRUE(reader->read(buffer, 3, count));
    EXPECT_EQ(std::string(buffer, count), "lin");
    ASSERT_TRUE(reader->putBack('N'));
    // A pipe handle holds back one byte at most. The next read gives that byte first and then the
    // waiting "e\n", joined as "Ne\n" in a single call.
    EXPECT_FALSE(reader->putBack('M'));
    ASSERT_TRUE(reader->read(buffer, sizeof buffer, count));
    EXPECT_EQ(std::string(buffer, count), "Ne\n");
    // A pipe reports its end only once its last writing descriptor is closed, so the writer has to
    // go before the next read.
    writer.reset();
    EXPECT_EQ(XoIOHandleReadAvailable(buffer, sizeof buffer, reader.get(), count), kXoIOStatusEnd);
    EXPECT_EQ(count, 0u);
}

TEST(PipeHandle, TheWritingEndNeverReadsWhetherOrNotBytesWait) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Handle writer(XoIOHandleCreateForDescriptor(ends[1], true));
    char buffer[8] = {};
    uint32_t count = 99;
    EXPECT_FALSE(writer->read(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);
    // Written straight to the descriptor, past the handle, so that bytes really are waiting in the
    // pipe when the second read is refused.
    ASSERT_EQ(write(ends[1], "abc", 3), 3);
    count = 99;
    EXPECT_FALSE(writer->read(buffer, sizeof buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(writer->isExhausted());
    // No handle was made for the reading end, so the test closes it by hand.
    close(ends[0]);
}

TEST(PipeHandle, AHeldByteAndWhatWasLeftBeforeTheWriterClosedComeBeforeTheEnd) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    Handle reader(XoIOHandleCreateForDescriptor(ends[0], true));
    ASSERT_EQ(write(ends[1], "tail", 4), 4);
    // Closing the writer does not discard the 4 bytes already in the pipe. The reads below get
    // "ta", the held "A", then "il", and only after that the end.
    close(ends[1]);
    char buffer[16] = {};
    uint32_t count = 0;
    ASSERT_TRUE(reader->read(buffer, 2, count));
    EXPECT_EQ(std::string(buffer, count), "ta");
    ASSERT_TRUE(reader->putBack('A'));
    ASSERT_TRUE(reader->read(buffer, 1, count));
    EXPECT_EQ(std::string(buffer, count), "A");
    EXPECT_FALSE(reader->isExhausted());
    ASSERT_TRUE(reader->read(buffer, sizeof buffer, count));
    EXPECT_EQ(std::string(buffer, count), "il");
    EXPECT_EQ(XoIOHandleReadAvailable(buffer, sizeof buffer, reader.get(), count), kXoIOStatusEnd);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(reader->isExhausted());
}

TEST(ByteOrderMarks, Table) {
    struct Case {
        std::string bytes;
        uint32_t encoding;
        uint32_t mark;
    };
    // The UTF-32LE mark begins with the UTF-16LE one, so the longer must be tried first; with only
    // 3 bytes, FF FE 00 is still UTF-16LE. A cut-off UTF-8 mark counts as none. Rows with zero
    // bytes give their length, as a literal would stop at the first.
    for (const Case& c : {
             Case{std::string("\xFF\xFE\x00\x00", 4), kXoFileEncodingUTF32LE, 4},
             Case{std::string("\x00\x00\xFE\xFF", 4), kXoFileEncodingUTF32BE, 4},
             Case{"\xFE\xFF", kXoFileEncodingUTF16BE, 2},
             Case{"\xFF\xFEz", kXoFileEncodingUTF16LE, 2},
             Case{std::string("\xFF\xFE\x00", 3), kXoFileEncodingUTF16LE, 2},
             Case{"\xEF\xBB\xBFx", kXoFileEncodingUTF8, 3},
             Case{"\xEF\xBB", kXoFileEncodingNative, 0},
             Case{"", kXoFileEncodingNative, 0},
             Case{"plain", kXoFileEncodingNative, 0},
         }) {
        uint32_t mark = 99;
        EXPECT_EQ(XoIODetectByteOrderMark(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                          uint32_t(c.bytes.size()), mark),
                  c.encoding);
        EXPECT_EQ(mark, c.mark);
    }
}

class FileHandleTest : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        ASSERT_TRUE(XoSystemInitialize());
    }

    // The returned reference keeps the string alive until the end of the full expression, so
    // Path(...).get() is valid inside the call it is passed to but must not be stored. A failure
    // is noted with EXPECT because ASSERT cannot be used in a function that returns a value.
    static XoAutoRef<XoString> Path(const std::string& text) {
        XoAutoRef<XoString> path;
        EXPECT_TRUE(XoStringCreateWithCString(text.c_str(), path.out()));
        return path;
    }

    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test opens it.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(work() / name, std::ios::binary) << bytes;
    }
};

TEST_F(FileHandleTest, HeldByteComesFirstAndAppendWritesAtTheEnd) {
    writeFile("a.bin", "abc");
    Handle handle(XoSystemOpenFile(Path("a.bin").get(), kXoFileOpenUpdate, false, false, 0));
    ASSERT_NE(handle, nullptr);
    // 0xFF is the byte that turns into -1 when taken as a signed char, so it shows that a held
    // byte is not confused with "nothing held".
    ASSERT_TRUE(handle->putBack(0xFF));
    uint8_t byte = 0;
    uint32_t count = 0;
    ASSERT_TRUE(handle->read(&byte, 1, count));
    EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(handle->getFileSize(), 3);
    // After a held byte, a read short of its size fails and marks the end.
    ASSERT_TRUE(handle->seek(2, kXoIOOriginStart));
    ASSERT_TRUE(handle->putBack('z'));
    uint8_t two[4] = {};
    // The held "z" and the file's last byte "c" make 2 of the 4 asked for. The read fails, yet the
    // count and the 2 bytes are still given.
    EXPECT_FALSE(handle->read(two, 4, count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(two), 2), "zc");
    EXPECT_TRUE(handle->isExhausted());
    handle.reset(XoSystemOpenFile(Path("a.bin").get(), kXoFileOpenAppend, false, false, 0));
    ASSERT_EQ(XoIOHandleWrite("de", 2, 1, handle.get()), kXoIOStatusOk);
    // The new handle is opened before reset() closes the appending one, but that close is done by
    // the time of the read. Starting at offset 1 skips the "a", so "abcde" reads as "bcde".
    handle.reset(XoSystemOpenFile(Path("a.bin").get(), kXoFileOpenRead, false, false, 1));
    char text[8] = {};
    // The end status can come together with data: 4 of 8 bytes arrive, so the count must be looked
    // at even when the status is not Ok.
    ASSERT_EQ(XoIOHandleReadAvailable(text, sizeof text, handle.get(), count), kXoIOStatusEnd);
    EXPECT_EQ(std::string(text, count), "bcde");
    // A missing file opened for reading is not created.
    EXPECT_EQ(XoSystemOpenFile(Path("missing").get(), kXoFileOpenRead, false, false, 0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(work() / "missing"));
}

TEST_F(FileHandleTest, ReadOnlyOpensMapFilesButNotEmptyOnes) {
    writeFile("full.txt", "mapped");
    writeFile("empty.txt", "");
    Handle full(XoSystemOpenFile(Path("full.txt").get(), kXoFileOpenRead, true, false, 0));
    ASSERT_NE(full, nullptr);
    // A mapped view hands its buffer as the file pointer and cannot be written.
    EXPECT_EQ(std::memcmp(full->getFilePointer(), "mapped", 6), 0);
    EXPECT_FALSE(full->write("x", 1));
    // A mapping of length 0 is not possible, so an empty file must open without one even though
    // mapping is allowed.
    Handle empty(XoSystemOpenFile(Path("empty.txt").get(), kXoFileOpenRead, true, false, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getFileSize(), 0);
    EXPECT_GT(reinterpret_cast<intptr_t>(empty->getFilePointer()), 2);
    // A device open never maps, even when the caller would allow it: its file pointer is the
    // descriptor.
    Handle device(XoSystemOpenFile(Path("full.txt").get(), kXoFileOpenRead, true, true, 0));
    ASSERT_NE(device, nullptr);
    // A descriptor is a small number while a mapped address is far larger; the bound of 1 << 20
    // tells the two apart.
    EXPECT_LT(reinterpret_cast<intptr_t>(device->getFilePointer()), 1 << 20);
}

// The handles that hold their bytes in memory lend them in place and move past them; the
// others, and a request for more than is left, lend nothing and leave the handle where it was.
TEST_F(FileHandleTest, MemoryAndMappedHandlesLendTheirBytesAndOthersDoNot) {
    const char text[] = "abcdef";
    Handle memory(XoIOHandleCreateForData(text, 6));
    ASSERT_TRUE(memory->seek(1, kXoIOOriginStart));
    const uint8_t* bytes = nullptr;
    ASSERT_TRUE(XoIOHandleLendExact(3, memory.get(), bytes));
    // The address lies inside the caller's own array, at offset 1, which proves the bytes are lent
    // and not copied. Such a pointer is good only as long as the buffer behind it.
    EXPECT_EQ(bytes, reinterpret_cast<const uint8_t*>(text + 1));
    EXPECT_EQ(memory->tell(), 4);
    // With 2 bytes left, a request for 3 lends nothing instead of a part. The request for exactly
    // 2 then succeeds, and reaching the end that way does not set the end mark.
    EXPECT_FALSE(XoIOHandleLendExact(3, memory.get(), bytes));
    EXPECT_EQ(memory->tell(), 4);
    ASSERT_TRUE(XoIOHandleLendExact(2, memory.get(), bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 2), "ef");
    EXPECT_FALSE(memory->isExhausted());

    writeFile("lent.txt", "mapped bytes");
    Handle mapped(XoSystemOpenFile(Path("lent.txt").get(), kXoFileOpenRead, true, false, 0));
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(XoIOHandleLendExact(6, mapped.get(), bytes));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 6), "mapped");
    EXPECT_EQ(mapped->tell(), 6);

    Handle file(XoSystemOpenFile(Path("lent.txt").get(), kXoFileOpenRead, false, false, 0));
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(XoIOHandleLendExact(6, file.get(), bytes));
    EXPECT_EQ(file->tell(), 0);
    EXPECT_FALSE(XoIOHandleLendExact(1, nullptr, bytes));
}

TEST_F(FileHandleTest, DetectEncodingReturnsToWhereTheHandleWas) {
    writeFile("marked.txt", "\xEF\xBB\xBFhello");
    // Opened at offset 5, past the 3-byte mark, so the detection has to look at the start of the
    // file and then come back to 5.
    Handle handle(XoSystemOpenFile(Path("marked.txt").get(), kXoFileOpenRead, false, false, 5));
    uint32_t mark = 0;
    EXPECT_EQ(XoIOHandleDetectEncoding(handle.get(), mark), kXoFileEncodingUTF8);
    EXPECT_EQ(mark, 3u);
    EXPECT_EQ(handle->tell(), 5);
}

TEST_F(FileHandleTest, AppendingWithReadSeesTheMarkAndWritesAtTheEndOnly) {
    writeFile("log.txt", "\xEF\xBB\xBFone\n");
    Handle handle(XoSystemOpenFile(Path("log.txt").get(), kXoFileOpenAppendWithRead, false, false, 0));
    ASSERT_NE(handle, nullptr);
    // The handle starts at the end: 3 bytes of mark and 4 of "one\n".
    EXPECT_EQ(handle->tell(), 7);
    uint32_t mark = 0;
    EXPECT_EQ(XoIOHandleDetectEncoding(handle.get(), mark), kXoFileEncodingUTF8);
    EXPECT_EQ(mark, 3u);
    // What another writer appends meanwhile stays: the held-back bytes land after it.
    ASSERT_EQ(XoIOHandleWrite("two\n", 4, 1, handle.get()), kXoIOStatusOk);
    std::ofstream(work() / "log.txt", std::ios::binary | std::ios::app) << "other\n";
    ASSERT_EQ(XoIOHandleWrite("three\n", 6, 1, handle.get()), kXoIOStatusOk);
    // Settling writes out what was held back. "two" was written to the handle before "other"
    // reached the file, yet it lands after it, because the end is taken when the bytes go out.
    ASSERT_EQ(XoIOHandleSettle(handle.get()), kXoIOStatusOk);
    // A seek anywhere but the end makes the writes go where the handle stands.
    ASSERT_EQ(XoIOHandleSeekSet(handle.get(), 3), kXoIOStatusOk);
    ASSERT_EQ(XoIOHandleWrite("O", 1, 1, handle.get()), kXoIOStatusOk);
    handle.reset();
    std::ifstream in(work() / "log.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "\xEF\xBB\xBFOne\nother\ntwo\nthree\n");
    // Only a regular file opens in this mode; a named pipe is left to the write-only one.
    ASSERT_EQ(mkfifo((work() / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(XoSystemOpenFile(Path("pipe").get(), kXoFileOpenAppendWithRead, false, false, 0), nullptr);
}

TEST_F(FileHandleTest, StandardStreamsStayOpenAndStandardInputTakesWritesSilently) {
    Handle input(XoSystemGet()->openStandardFile(kXoStandardInput));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(XoIOHandleWrite("ignored", 7, 1, input.get()), kXoIOStatusOk);
    input.reset();
    // Closing the handle left the process's stream open.
    EXPECT_GE(fcntl(STDIN_FILENO, F_GETFD), 0);
    EXPECT_EQ(XoSystemGet()->openStandardFile(-13), nullptr);
}

TEST_F(FileHandleTest, SerialPortNamesNeedTheirColon) {
    // COMX without a colon is an ordinary file name here.
    Handle handle(XoSystemOpenFile(Path("COMX").get(), kXoFileOpenWrite, false, false, 0));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(std::filesystem::exists(work() / "COMX"));
}

} // namespace
