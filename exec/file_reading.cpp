// The reading engine behind "read from file", "read from driver", "read from process" and
// "read from stdin". Bytes come from the record's read handle (bytes held back by an earlier
// look-ahead first); a source that has not given enough yet is waited for in the engine's wait
// loop, a quarter of a second a turn, until the time-out (a pipe's turn ends when it is ready).
// Text sources are decoded character by character in their encoding; native and binary sources
// take a byte as a character.
#include "exec/file_reading_internal.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/function_ids.h"
#include "script/parse/script_error_codes.h"

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Read-unit codes of the read statement.
enum : uint32_t {
    kUnitByte = 1,
    kUnitChar = 2,
    kUnitCodepoint = 3,
    kUnitCodeunit = 4,
    kUnitInt1 = 5,
    kUnitInt2 = 6,
    kUnitInt4 = 7,
    kUnitInt8 = 8,
    kUnitItem = 9,
    kUnitLine = 10,
    kUnitParagraph = 11,
    kUnitReal4 = 12,
    kUnitReal8 = 13,
    kUnitToken = 14,
    kUnitSentence = 15,
    kUnitWord = 16,
    kUnitTrueWord = 17,
    kUnitUint1 = 18,
    kUnitUint2 = 19,
    kUnitUint4 = 20,
    kUnitUint8 = 21,
};

// File-encoding codes.
enum : uint32_t {
    kNative = 1,
    kUTF8 = 2,
    kUTF16 = 3,
    kUTF16LE = 4,
    kUTF16BE = 5,
    kUTF32 = 6,
    kUTF32LE = 7,
    kUTF32BE = 8,
    kBinary = 9,
};

constexpr char32_t kEndOfFile = 4;
constexpr double kTurnSeconds = 0.25;
// Reads take ahead what is there, up to a block of this size.
constexpr uint32_t kBlockSize = 65536;

bool HostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// What separates words: blanks and line ends.
bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class Reader {
  public:
    Reader(XoExecContext& context, const XoReadSource& source, double timeout)
        : m_context(context), m_source(source), m_time_left(timeout), m_entry(source.find(source.context)) {}

    uint32_t status() const { return m_status; }

    // Byte sources (native, binary and any read of binary numbers) take one byte per character.
    bool bytewise() const {
        return m_entry == nullptr || m_entry->encoding <= kNative || m_entry->encoding == kBinary;
    }
    uint32_t encoding() const { return m_entry != nullptr ? m_entry->encoding : kBinary; }

    // Keeps the bytes read ahead and not used in the record, for its next read.
    ~Reader() {
        size_t left = m_buffer.size() - m_offset;
        XoProcessEntry* entry = left > 0 ? m_source.find(m_source.context) : nullptr;
        if (entry == nullptr) return;
        if (entry->held.empty()) {
            // The block goes to the record as it is, with where its unused bytes start.
            entry->held.swap(m_buffer);
            entry->held_start = m_offset;
            return;
        }
        entry->held = m_buffer.substr(m_offset) + entry->held.substr(entry->held_start);
        entry->held_start = 0;
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Exactly `size` bytes, waiting as needed; fewer (and false, with the status set) at the end
    // of the input, on a time-out or an interrupted wait. Reads ahead in blocks of what is there.
    bool fetch(uint8_t* out, uint32_t size, uint32_t& r_got) {
        r_got = 0;
        for (;;) {
            XoProcessEntry* entry = m_entry;
            if (entry == nullptr || entry->read_handle == nullptr) return stop(kXoReadStatusEnd);
            if (!entry->held.empty()) {
                if (m_offset == m_buffer.size()) {
                    m_buffer.swap(entry->held);
                    m_offset = entry->held_start;
                } else {
                    prepend(entry->held.substr(entry->held_start));
                }
                entry->held.clear();
                entry->held_start = 0;
            }
            size_t ready = std::min<size_t>(size - r_got, m_buffer.size() - m_offset);
            std::memcpy(out + r_got, m_buffer.data() + m_offset, ready);
            r_got += uint32_t(ready);
            m_offset += ready;
            if (r_got == size) return true;
            // The block is read into scratch bytes and only what came is kept: a poll that finds
            // nothing (a process or standard input read in 0 seconds) fills no 64 KiB.
            static uint8_t scratch[kBlockSize];
            m_offset = 0;
            uint32_t count = 0;
            uint32_t io = XoIOHandleReadAvailable(scratch, kBlockSize, entry->read_handle, count);
            m_buffer.assign(reinterpret_cast<const char*>(scratch), count);
            if (count > 0) continue;
            if (m_source.process) {
                XoSystemGet()->checkProcesses();
                entry = m_entry = m_source.find(m_source.context);
            }
            bool running = m_source.process && entry != nullptr && entry->pid != 0;
            // A file, a device or standard input that cannot be read is an error, never the end
            // of its input (a script reading to the end would take what it got for all of it).
            if (io == kXoIOStatusError && !m_source.process) return stop(kXoReadStatusError);
            if (io != kXoIOStatusOk && !running) return stop(kXoReadStatusEnd);
            if (!(m_source.pipe ? m_time_left > 0 : m_time_left >= kTurnSeconds))
                return stop(kXoReadStatusTimedOut);
            bool interrupted = m_source.pipe ? waitForData(entry, io == kXoIOStatusEnd) : waitTurn();
            // Scripts may have run meanwhile and closed, opened or moved the record.
            m_entry = m_source.find(m_source.context);
            if (interrupted) {
                m_context.raiseError(kXoExecErrorReadInterrupted, nullptr);
                return stop(kXoReadStatusError);
            }
        }
    }

    // One turn of waiting for a file or a device, counted whole. True when the wait was
    // interrupted.
    bool waitTurn() {
        m_time_left -= kTurnSeconds;
        return XoScreenWaitFor(kTurnSeconds, true, false);
    }

    // Waiting for a pipe (a process's output, standard input): the wait sleeps until data comes
    // on it, and the time is counted by the clock, so that a follower polling in milliseconds
    // hears a line as soon as it is written. A pipe at its end whose process still runs is
    // never watched (it is always ready): the wait sleeps until the process ends instead. True
    // when the wait was interrupted.
    bool waitForData(XoProcessEntry* entry, bool ended) {
        double turn = std::fmin(kTurnSeconds, m_time_left);
        int descriptor = -1;
        int end_watch = -1;
        if (entry != nullptr && ended && m_source.process)
            descriptor = end_watch = XoProcessOpenEndWatch(*entry);
        else if (entry != nullptr && entry->read_handle != nullptr)
            descriptor = int(reinterpret_cast<intptr_t>(entry->read_handle->getFilePointer()));
        double started = XoSystemGetCurrentTime();
        int previous = XoSystemWatchDescriptor(descriptor);
        bool interrupted = XoScreenWaitFor(turn, true, false);
        XoSystemWatchDescriptor(previous);
        if (end_watch >= 0) close(end_watch);
        // Data that came ends the wait early: only the time waited counts.
        m_time_left -= std::fmin(std::fmax(XoSystemGetCurrentTime() - started, 0.0), turn);
        return interrupted;
    }

    // Gives bytes back to what the next fetch (or read) takes first.
    void unread(const uint8_t* bytes, uint32_t count) {
        if (m_offset >= count) {
            m_offset -= count;
            std::memcpy(m_buffer.data() + m_offset, bytes, count);
            return;
        }
        prepend(std::string(reinterpret_cast<const char*>(bytes), count));
    }

    // One character in the source's encoding (a byte for byte sources); its bytes are kept
    // until the next, so that it can be given back exactly as it was read.
    bool next(char32_t& r_char) {
        uint32_t code = encoding();
        uint8_t bytes[6];
        uint32_t got = 0;
        m_last_count = 0;
        if (code <= kNative || code == kBinary) {
            if (!fetch(bytes, 1, got)) return false;
            keep(bytes, 1);
            r_char = bytes[0];
            return true;
        }
        if (code == kUTF8) {
            if (!fetch(bytes, 1, got)) return false;
            uint8_t lead = bytes[0];
            uint32_t more = lead >= 0xFC   ? 5
                            : lead >= 0xF8 ? 4
                            : lead >= 0xF0 ? 3
                            : lead >= 0xE0 ? 2
                            : lead >= 0xC0 ? 1
                                           : 0;
            keep(bytes, 1);
            char32_t value = more == 0 ? lead : char32_t(lead & (0x3F >> more));
            for (uint32_t i = 0; i < more; i++) {
                uint8_t follower = 0;
                if (!fetch(&follower, 1, got)) {
                    r_char = 0xFFFD;
                    return true;
                }
                if (follower < 0x80 || follower > 0xBF) {
                    unread(&follower, 1);
                    r_char = 0xFFFD;
                    return true;
                }
                keep(&follower, 1);
                value = (value << 6) | (follower & 0x3F);
            }
            if (lead >= 0x80 && more == 0) value = 0xFFFD;
            r_char = value > 0x10FFFF ? char32_t(0xFFFD) : value;
            return true;
        }
        bool wide = code == kUTF32 || code == kUTF32LE || code == kUTF32BE;
        bool big = code == kUTF16BE || code == kUTF32BE ||
                   ((code == kUTF16 || code == kUTF32) && !HostIsLittleEndian());
        uint32_t size = wide ? 4 : 2;
        if (!fetch(bytes, size, got)) return false;
        keep(bytes, size);
        char32_t value = 0;
        for (uint32_t i = 0; i < size; i++)
            value |= char32_t(bytes[big ? size - 1 - i : i]) << (8 * i);
        r_char = value;
        return true;
    }

    // Gives the character last read back, byte for byte.
    void unreadLast() {
        unread(m_last, m_last_count);
        m_last_count = 0;
    }

    // A character with CR LF and lone CR read as one line feed.
    bool nextLineChar(char32_t& r_char) {
        if (!next(r_char)) return false;
        if (r_char != '\r') return true;
        r_char = '\n';
        char32_t following = 0;
        uint32_t saved = m_status;
        double time = m_time_left;
        // Looks ahead only at what is there already: a CR at the end of what was sent ends the line.
        m_time_left = -1;
        bool more = next(following);
        m_time_left = time;
        m_status = saved;
        if (more && following != '\n') unreadLast();
        return true;
    }

    // For byte sources: the bytes up to and including the delimiter, appended to the output;
    // with `line_ends`, CR LF and a lone CR are read as one line feed (as nextLineChar reads
    // them). False at the end of the input or a stop, with what came before it appended.
    bool takeBytesThrough(char delimiter, bool line_ends, std::string& x_bytes) {
        m_last_count = 0;
        for (;;) {
            uint8_t first = 0;
            uint32_t got = 0;
            // Fills the block when it is used up (waiting as a read does), then the byte goes back.
            if (!fetch(&first, 1, got)) return false;
            m_offset--;
            const char* start = m_buffer.data() + m_offset;
            size_t available = m_buffer.size() - m_offset;
            // The first delimiter (or, with line ends, the first CR before it).
            const void* hit = std::memchr(start, delimiter, available);
            size_t at = hit != nullptr ? size_t(static_cast<const char*>(hit) - start) : available;
            if (line_ends) {
                const void* cr = std::memchr(start, '\r', at);
                if (cr != nullptr) at = size_t(static_cast<const char*>(cr) - start);
            }
            x_bytes.append(start, at);
            m_offset += at;
            if (at == available) continue;
            char found = start[at];
            m_offset++;
            if (found != '\r') {
                x_bytes.push_back(found);
                return true;
            }
            x_bytes.push_back('\n');
            // A line feed after the CR belongs to it: looked for only in what is there already.
            uint32_t saved = m_status;
            double time = m_time_left;
            m_time_left = -1;
            uint8_t following = 0;
            bool more = fetch(&following, 1, got);
            m_time_left = time;
            m_status = saved;
            if (more && following != '\n') m_offset--;
            if (delimiter == '\n') return true;
        }
    }

  private:
    void keep(const uint8_t* bytes, uint32_t count) {
        std::memcpy(m_last + m_last_count, bytes, count);
        m_last_count += count;
    }

    // Puts the bytes before what is left to take.
    void prepend(std::string bytes) {
        bytes.append(m_buffer, m_offset, std::string::npos);
        m_buffer.swap(bytes);
        m_offset = 0;
    }

    bool stop(uint32_t status) {
        m_status = status;
        return false;
    }

    XoExecContext& m_context;
    const XoReadSource& m_source;
    double m_time_left;
    // The record read from: looked up again only after a wait, since scripts run only then.
    XoProcessEntry* m_entry;
    uint32_t m_status = kXoReadStatusOk;
    std::string m_buffer;
    size_t m_offset = 0;
    // The bytes of the character last read.
    uint8_t m_last[6] = {};
    uint32_t m_last_count = 0;
};

// What a read gives "it": bytes as data (binary) or native text, characters as text with
// their line ends made line feeds (line separators become vertical tabs).
// Bytes as data (binary), or as native text with CR LF and lone CR made line feeds.
bool MakeBytesValue(bool binary, std::string& x_bytes, XoValueRef& r_value) {
    if (binary) {
        XoDataRef data = nullptr;
        if (!XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(x_bytes.data()), uint32_t(x_bytes.size()),
                                   data))
            return false;
        r_value = data;
        return true;
    }
    // Line ends become line feeds from the first CR on; text without one stays as it is.
    const void* first_cr = std::memchr(x_bytes.data(), '\r', x_bytes.size());
    size_t kept =
        first_cr != nullptr ? size_t(static_cast<const char*>(first_cr) - x_bytes.data()) : x_bytes.size();
    for (size_t i = kept; i < x_bytes.size(); i++) {
        char c = x_bytes[i];
        if (c == '\r') {
            c = '\n';
            if (i + 1 < x_bytes.size() && x_bytes[i + 1] == '\n') i++;
        }
        x_bytes[kept++] = c;
    }
    XoStringRef text = nullptr;
    if (!XoStringCreateWithNativeChars(x_bytes.data(), uint32_t(kept), text)) return false;
    r_value = text;
    return true;
}

bool MakeValue(bool bytewise, bool binary, const std::u32string& read, XoValueRef& r_value) {
    if (bytewise) {
        std::string bytes;
        bytes.reserve(read.size());
        for (char32_t c : read)
            bytes.push_back(char(uint8_t(c)));
        return MakeBytesValue(binary, bytes, r_value);
    }
    std::u16string units;
    units.reserve(read.size());
    for (size_t i = 0; i < read.size(); i++) {
        char32_t c = read[i];
        if (c == '\r') {
            c = '\n';
            if (i + 1 < read.size() && read[i + 1] == '\n') i++;
        } else if (c == 0x2028) {
            c = 11;
        } else if (c == 0x2029) {
            c = '\n';
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(char16_t(c > 0xFFFF ? 0xFFFD : c));
        }
    }
    XoStringRef text = nullptr;
    if (!XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(units.data()), uint32_t(units.size()),
                                 text))
        return false;
    r_value = text;
    return true;
}

void Finish(XoExecContext& context, uint32_t status, XoValueRef value) {
    if (context.hasError()) return;
    context.setIt(value);
    static const char* const kTexts[] = {nullptr, nullptr, "error reading file", "eof", "timed out"};
    if (status != kXoReadStatusOk && status < 5)
        context.setResultCString(kTexts[status]);
    else
        context.clearResult();
}

void FinishBytes(XoExecContext& context, Reader& reader, bool binary, std::string& x_bytes) {
    if (context.hasError()) return;
    XoAutoRef<XoValueHeader> value;
    if (!MakeBytesValue(binary, x_bytes, value.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    Finish(context, reader.status(), value.get());
}

void FinishText(XoExecContext& context, Reader& reader, bool bytewise, bool binary,
                const std::u32string& read) {
    if (context.hasError()) return;
    XoAutoRef<XoValueHeader> value;
    if (!MakeValue(bytewise, binary, read, value.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    Finish(context, reader.status(), value.get());
}

// Binary numbers: the unit's size and its text form.
uint32_t SizeOfUnit(uint32_t unit) {
    switch (unit) {
    case kUnitInt2:
    case kUnitUint2:
        return 2;
    case kUnitInt4:
    case kUnitUint4:
    case kUnitReal4:
        return 4;
    case kUnitInt8:
    case kUnitUint8:
    case kUnitReal8:
        return 8;
    default:
        return 1;
    }
}

std::string NumberText(uint32_t unit, const uint8_t* bytes) {
    char buffer[64];
    switch (unit) {
    case kUnitInt1:
        std::snprintf(buffer, sizeof buffer, "%d", int(int8_t(bytes[0])));
        break;
    case kUnitUint1:
        std::snprintf(buffer, sizeof buffer, "%d", int(bytes[0]));
        break;
    case kUnitInt2: {
        int16_t value;
        std::memcpy(&value, bytes, 2);
        std::snprintf(buffer, sizeof buffer, "%d", int(value));
        break;
    }
    case kUnitUint2: {
        uint16_t value;
        std::memcpy(&value, bytes, 2);
        std::snprintf(buffer, sizeof buffer, "%d", int(value));
        break;
    }
    case kUnitInt4: {
        int32_t value;
        std::memcpy(&value, bytes, 4);
        std::snprintf(buffer, sizeof buffer, "%d", value);
        break;
    }
    case kUnitUint4: {
        uint32_t value;
        std::memcpy(&value, bytes, 4);
        std::snprintf(buffer, sizeof buffer, "%u", value);
        break;
    }
    case kUnitInt8: {
        int64_t value;
        std::memcpy(&value, bytes, 8);
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
        break;
    }
    case kUnitUint8: {
        uint64_t value;
        std::memcpy(&value, bytes, 8);
        std::snprintf(buffer, sizeof buffer, "%" PRIu64, value);
        break;
    }
    case kUnitReal4: {
        float value;
        std::memcpy(&value, bytes, 4);
        std::snprintf(buffer, sizeof buffer, "%f", double(value));
        break;
    }
    default: {
        double value;
        std::memcpy(&value, bytes, 8);
        std::snprintf(buffer, sizeof buffer, "%lf", value);
        break;
    }
    }
    return buffer;
}

bool IsNumberUnit(uint32_t unit) {
    return (unit >= kUnitInt1 && unit <= kUnitInt8) || unit == kUnitReal4 || unit == kUnitReal8 ||
           (unit >= kUnitUint1 && unit <= kUnitUint8);
}

void ReadNumbers(XoExecContext& context, Reader& reader, uint32_t count, uint32_t unit) {
    uint32_t code = reader.encoding();
    if (code > kNative && code != kBinary) {
        Finish(context, kXoReadStatusError, kXoEmptyString);
        return;
    }
    uint32_t size = SizeOfUnit(unit);
    std::string list;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t bytes[8] = {};
        uint32_t got = 0;
        if (!reader.fetch(bytes, size, got)) break;
        if (!list.empty()) list.push_back(',');
        list += NumberText(unit, bytes);
    }
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithNativeChars(list.data(), uint32_t(list.size()), text.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    Finish(context, reader.status(), text.get());
}

// Everything to the end of the input, character by character; and the bytes of a byte source
// to its end, in blocks.
void ReadBytesToEnd(Reader& reader, std::string& x_bytes) {
    uint8_t block[4096];
    uint32_t got = 0;
    bool more = true;
    while (more) {
        more = reader.fetch(block, sizeof block, got);
        x_bytes.append(reinterpret_cast<const char*>(block), got);
    }
}

void ReadToEnd(Reader& reader, std::u32string& x_read) {
    char32_t c = 0;
    while (reader.next(c))
        x_read.push_back(c);
}

} // namespace

double XoReadTimeoutSeconds(double timeout, uint32_t time_unit) {
    if (time_unit == kXoFunctionIdMillisec) return timeout / 1000;
    if (time_unit == kXoFunctionIdTick) return timeout / 60;
    return timeout;
}

void XoReadForUnits(XoExecContext& context, const XoReadSource& source, uint32_t count, uint32_t unit,
                    double timeout) {
    Reader reader(context, source, timeout);
    if (IsNumberUnit(unit)) {
        ReadNumbers(context, reader, count, unit);
        return;
    }
    bool bytewise = reader.bytewise() || unit == kUnitByte;
    bool binary = reader.encoding() == kBinary;
    if (bytewise && (unit == kUnitLine || unit == kUnitParagraph || unit == kUnitItem)) {
        // Byte sources scan their block for the delimiter instead of taking a character at a time.
        std::string bytes;
        char delimiter = unit == kUnitItem ? ',' : '\n';
        for (uint32_t n = 0; n < count; n++)
            if (!reader.takeBytesThrough(delimiter, !binary, bytes)) break;
        FinishBytes(context, reader, binary, bytes);
        return;
    }
    std::u32string read;
    char32_t c = 0;
    switch (unit) {
    case kUnitLine:
    case kUnitParagraph:
    case kUnitItem: {
        char32_t delimiter = unit == kUnitItem ? ',' : '\n';
        for (uint32_t n = 0; n < count; n++) {
            bool ended = false;
            while (!ended && (binary ? reader.next(c) : reader.nextLineChar(c))) {
                read.push_back(c);
                ended = c == delimiter;
            }
            if (!ended) break;
        }
        break;
    }
    case kUnitWord:
    case kUnitTrueWord:
    case kUnitToken:
    case kUnitSentence:
        // A word runs to a blank; the blanks after it are part of it.
        for (uint32_t n = 0; n < count; n++) {
            bool seen_text = false, in_blanks = false, ended = false;
            while (reader.next(c)) {
                if (in_blanks && !IsBlank(c)) {
                    reader.unreadLast();
                    ended = true;
                    break;
                }
                read.push_back(c);
                if (IsBlank(c)) {
                    if (seen_text) in_blanks = true;
                } else {
                    seen_text = true;
                }
            }
            if (!ended && reader.status() != kXoReadStatusOk) break;
        }
        break;
    default:
        // Characters, code points and code units in the source's encoding; bytes as they are,
        // whatever the encoding.
        for (uint32_t n = 0; n < count; n++) {
            if (unit == kUnitByte) {
                uint8_t byte = 0;
                uint32_t got = 0;
                if (!reader.fetch(&byte, 1, got)) break;
                c = byte;
            } else if (!reader.next(c)) {
                break;
            }
            read.push_back(c);
        }
        break;
    }
    FinishText(context, reader, bytewise, binary, read);
}

void XoReadUntil(XoExecContext& context, const XoReadSource& source, XoStringRef sentinel, double timeout) {
    Reader reader(context, source, timeout);
    bool bytewise = reader.bytewise();
    bool binary = reader.encoding() == kBinary;
    std::u32string read;
    uint32_t length = sentinel != nullptr ? XoStringGetLength(sentinel) : 0;
    if (length == 0 || (length == 1 && XoStringGetCharAtIndex(sentinel, 0) == kEndOfFile)) {
        if (bytewise) {
            std::string bytes;
            ReadBytesToEnd(reader, bytes);
            FinishBytes(context, reader, binary, bytes);
            return;
        }
        ReadToEnd(reader, read);
        FinishText(context, reader, bytewise, binary, read);
        return;
    }
    // The target: NFC for text sources, its native bytes for byte sources.
    std::u32string target;
    XoAutoRef<XoString> normal;
    if (!XoStringNormalizedCopyNFC(sentinel, normal.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    if (bytewise) {
        char* chars = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(sentinel, chars, count)) {
            context.status = kXoExecStatusError;
            return;
        }
        for (uint32_t i = 0; i < count; i++)
            target.push_back(uint8_t(chars[i]));
        XoMemoryDeleteArray(chars);
    } else {
        uint32_t count = XoStringGetLength(normal.get());
        for (uint32_t i = 0; i < count; i++) {
            XoUnichar unit = XoStringGetCharAtIndex(normal.get(), i);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                XoUnichar low = XoStringGetCharAtIndex(normal.get(), ++i);
                target.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
            } else {
                target.push_back(unit);
            }
        }
    }
    bool line_feed = target.size() == 1 && target[0] == '\n' && !binary;
    char32_t c = 0;
    while (line_feed ? reader.nextLineChar(c) : reader.next(c)) {
        read.push_back(c);
        if (read.size() >= target.size() &&
            read.compare(read.size() - target.size(), target.size(), target) == 0)
            break;
    }
    FinishText(context, reader, bytewise, binary, read);
}

bool XoWriteEncode(XoStringRef text, uint32_t encoding, XoDataRef& r_bytes) {
    XoStringEncoding form = kXoStringEncodingNative;
    switch (encoding) {
    case kUTF8:
        form = kXoStringEncodingUTF8;
        break;
    case kUTF16:
        form = HostIsLittleEndian() ? kXoStringEncodingUTF16LE : kXoStringEncodingUTF16BE;
        break;
    case kUTF16LE:
        form = kXoStringEncodingUTF16LE;
        break;
    case kUTF16BE:
        form = kXoStringEncodingUTF16BE;
        break;
    case kUTF32:
        form = HostIsLittleEndian() ? kXoStringEncodingUTF32LE : kXoStringEncodingUTF32BE;
        break;
    case kUTF32LE:
        form = kXoStringEncodingUTF32LE;
        break;
    case kUTF32BE:
        form = kXoStringEncodingUTF32BE;
        break;
    default:
        break;
    }
    return XoStringEncode(text, form, false, r_bytes);
}
