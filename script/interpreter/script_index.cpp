// Script indexes: the form, the process's registered indexes and the recorder.
#include "script/interpreter/script_index.h"

#include <cstring>
#include <utility>

namespace {

// Far more than any script has; a count above them is damage.
constexpr uint32_t kMaximumScripts = 4096;
constexpr uint32_t kMaximumHandlers = 65535;
// 2^28 units are 512 MiB of UTF-16 text, so offsets up to this limit fit easily in 32 bits.
constexpr uint32_t kMaximumUnits = 1u << 28;

// A bounds-checked cursor over bytes it does not own; they must stay alive while it is used. A
// single read that does not fit fails without moving the cursor, which XoScriptIndexRead relies on
// to tell a short header from a wrong version.
class Reader {
  public:
    Reader(const uint8_t* bytes, size_t length) : m_at(bytes), m_end(bytes + length) {}
    bool take(void* r_bytes, size_t count) {
        // Comparing with the bytes left, instead of adding count to m_at, keeps a huge count from
        // forming a pointer beyond the end.
        if (static_cast<size_t>(m_end - m_at) < count) return false;
        std::memcpy(r_bytes, m_at, count);
        m_at += count;
        return true;
    }
    // Builds the value from the last byte down, so the form reads the same on hosts of either byte
    // order: bytes 01 02 give 0x0201, or 513. r_value is untouched on failure.
    template <typename T> bool number(T& r_value) {
        uint8_t bytes[sizeof(T)];
        if (!take(bytes, sizeof bytes)) return false;
        uint64_t value = 0;
        for (size_t i = sizeof(T); i-- > 0;)
            value = value << 8 | bytes[i];
        r_value = static_cast<T>(value);
        return true;
    }
    bool position(XoScriptIndexPosition& r_position) {
        return number(r_position.offset) && number(r_position.line) && number(r_position.column);
    }
    size_t left() const { return static_cast<size_t>(m_end - m_at); }

  private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// The argument's type decides how many bytes are written, so callers cast sizes to the width the
// form gives them; an uncast size_t would take eight bytes on a 64-bit host and shift everything
// after it.
template <typename T> void Put(std::string& x_bytes, T value) {
    for (size_t i = 0; i < sizeof(T); i++)
        x_bytes.push_back(static_cast<char>(static_cast<uint64_t>(value) >> (8 * i) & 0xFF));
}

void PutPosition(std::string& x_bytes, const XoScriptIndexPosition& position) {
    Put(x_bytes, position.offset);
    Put(x_bytes, position.line);
    Put(x_bytes, position.column);
}

// A name of 1-255 bytes of well-formed UTF-8 without control characters.
bool IsGlobalName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    size_t i = 0;
    while (i < name.size()) {
        auto byte = static_cast<uint8_t>(name[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F) return false;
            i++;
            continue;
        }
        // The count of continuation bytes the lead byte announces. Stray continuation bytes, C0
        // and C1 (which could only start overlong forms) and F5 upwards give 0 and are refused.
        size_t count = byte >= 0xF0 && byte < 0xF5   ? 3
                       : byte >= 0xE0 && byte < 0xF0 ? 2
                       : byte >= 0xC2 && byte < 0xE0 ? 1
                                                     : 0;
        if (count == 0 || i + count >= name.size()) return false;
        // Keeps the lead byte's payload bits. For E2 82 AC, count is 2 and the mask 0x0F, leaving
        // 0x2; the two following bytes extend it to 0x82 and then 0x20AC.
        uint32_t code = byte & (0x3F >> count);
        for (size_t k = 1; k <= count; k++) {
            auto next = static_cast<uint8_t>(name[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, surrogates and codes above 0x10FFFF.
        // Two-byte forms need no test, since a lead byte of C2 or more already gives at least
        // 0x80.
        if ((count == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
            (count == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += count + 1;
    }
    return true;
}

// Reads one handler and checks it against its script: `after` is the previous handler's resume
// offset, `units` the text's length. On failure r_handler may be partly filled, and the caller
// drops it.
bool ReadHandler(Reader& reader, uint32_t units, uint32_t after, XoScriptIndexHandler& r_handler,
                 const char*& r_error) {
    uint8_t kind = 0;
    uint16_t globals = 0;
    if (!reader.number(kind) || !reader.position(r_handler.start) || !reader.position(r_handler.resume) ||
        !reader.number(r_handler.end_line) || !reader.number(r_handler.statements) ||
        !reader.number(globals)) {
        r_error = "truncated";
        return false;
    }
    // The top bit is the private flag and the rest the kind: 0x82 is a private handler of kind 2,
    // while 0x83 is refused below because only kinds 1 and 2 may be private.
    r_handler.is_private = (kind & 0x80) != 0;
    r_handler.kind = kind & 0x7F;
    if (r_handler.kind < 1 || r_handler.kind > 6 || (r_handler.is_private && r_handler.kind > 2)) {
        r_error = "bad handler kind";
        return false;
    }
    const XoScriptIndexPosition& start = r_handler.start;
    const XoScriptIndexPosition& resume = r_handler.resume;
    // Keeps handlers ordered and free of overlap. With `after` 40 and 90 units, a handler from 40
    // to 90 passes, since touching the previous one or the end of the text is allowed; one
    // starting at 39 does not.
    if (start.offset < after || start.offset >= resume.offset || resume.offset > units ||
        start.line > r_handler.end_line || r_handler.end_line > resume.line) {
        r_error = "bad handler position";
        return false;
    }
    for (uint16_t i = 0; i < globals; i++) {
        uint16_t length = 0;
        // The length is checked against the bytes left before the string is made, so the take
        // below cannot fail and its answer needs no test.
        if (!reader.number(length) || reader.left() < length) {
            r_error = "truncated";
            return false;
        }
        std::string name(length, '\0');
        reader.take(name.data(), length);
        if (!IsGlobalName(name)) {
            r_error = "bad global name";
            return false;
        }
        r_handler.globals.push_back(std::move(name));
    }
    return true;
}

std::vector<XoScriptIndexScript>& Registered() {
    // Made at the first call, so the list is ready even if something registers an index during
    // static initialisation.
    static std::vector<XoScriptIndexScript> scripts;
    return scripts;
}

// Borrowed, not owned: whoever sets it must set null again before the vector goes away.
std::vector<XoScriptIndexScript>* s_recorder = nullptr;

} // namespace

void XoScriptIndexHash(const XoUnichar* units, uint32_t count, uint8_t r_hash[16]) {
    // Two 64-bit lanes over 16-byte blocks of the units' little-endian bytes, mixed into each
    // other after every block and finished with the length: it tells a changed text from the
    // indexed one (it is not meant to withstand a forger, who could as well write the scripts).
    constexpr uint64_t kFirst = 0x87C37B91114253D5ull;
    constexpr uint64_t kSecond = 0x4CF5AD432745937Full;
    // bits must lie between 1 and 63, as a shift by 64 is undefined; the callers pass only
    // constants in that range.
    auto rotate = [](uint64_t value, int bits) { return value << bits | value >> (64 - bits); };
    auto finish = [](uint64_t value) {
        value ^= value >> 33;
        value *= 0xFF51AFD7ED558CCDull;
        value ^= value >> 33;
        value *= 0xC4CEB9FE1A85EC53ull;
        return value ^ (value >> 33);
    };
    // Copies instead of casting the pointer, because the units need not be aligned for a 64-bit
    // read.
    auto word = [](const uint8_t* bytes) {
        uint64_t value;
        std::memcpy(&value, bytes, 8);
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) value = __builtin_bswap64(value);
        return value;
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(units);
    size_t length = size_t(count) * 2;
    uint64_t a = 0x243F6A8885A308D3ull;
    uint64_t b = 0x13198A2E03707344ull;
    auto block = [&](uint64_t first, uint64_t second) {
        a = rotate(a ^ rotate(first * kFirst, 31) * kSecond, 27) * 5 + 0x52DCE729;
        b = rotate(b ^ rotate(second * kSecond, 33) * kFirst, 31) * 5 + 0x38495AB5;
        a += b;
        b += a;
    };
    size_t at = 0;
    for (; at + 16 <= length; at += 16)
        block(word(bytes + at), word(bytes + at + 8));
    // The rest of the text, 0 to 15 bytes, goes into a zero-filled block that is mixed even when
    // nothing is left. 20 units are 40 bytes: two whole blocks and 8 bytes here. Mixing in the
    // length afterwards separates texts whose padded blocks would be equal.
    uint8_t tail[16] = {};
    std::memcpy(tail, bytes + at, length - at);
    block(word(tail), word(tail + 8));
    a ^= length;
    b ^= length;
    a += b;
    b += a;
    a = finish(a);
    b = finish(b);
    a += b;
    b += a;
    for (int i = 0; i < 8; i++) {
        r_hash[i] = static_cast<uint8_t>(a >> (8 * i));
        r_hash[8 + i] = static_cast<uint8_t>(b >> (8 * i));
    }
}

// Scripts are gathered in a local list and moved out only once the whole form has passed, so a
// failure halfway leaves r_scripts empty. r_error is written only on failure.
bool XoScriptIndexRead(const uint8_t* bytes, size_t length, std::vector<XoScriptIndexScript>& r_scripts,
                       const char*& r_error) {
    r_scripts.clear();
    Reader reader(bytes, length);
    char magic[4];
    uint32_t version = 0;
    uint32_t count = 0;
    if (!reader.take(magic, 4) || std::memcmp(magic, "TVSX", 4) != 0) {
        r_error = "bad header";
        return false;
    }
    if (!reader.number(version) || version != kXoScriptIndexVersion) {
        // A failed read leaves the cursor just past the four magic bytes, so length - 4 bytes
        // remaining means the version was cut short; otherwise it was read and did not match.
        r_error = reader.left() == length - 4 ? "truncated" : "unknown version";
        return false;
    }
    if (!reader.number(count) || count > kMaximumScripts) {
        r_error = count > kMaximumScripts ? "too many scripts" : "truncated";
        return false;
    }
    std::vector<XoScriptIndexScript> scripts;
    for (uint32_t i = 0; i < count; i++) {
        XoScriptIndexScript script;
        uint32_t handlers = 0;
        if (!reader.number(script.units) || !reader.take(script.hash, 16) || !reader.number(handlers)) {
            r_error = "truncated";
            return false;
        }
        if (script.units > kMaximumUnits || handlers > kMaximumHandlers) {
            r_error = "bad script size";
            return false;
        }
        // Each handler takes 25 bytes at least: a count the bytes cannot hold reserves nothing.
        if (handlers > reader.left() / 25) {
            r_error = "truncated";
            return false;
        }
        // Offsets start over with each script, so its first handler may begin at 0.
        uint32_t after = 0;
        for (uint32_t k = 0; k < handlers; k++) {
            XoScriptIndexHandler handler;
            if (!ReadHandler(reader, script.units, after, handler, r_error)) return false;
            after = handler.resume.offset;
            script.handlers.push_back(std::move(handler));
        }
        scripts.push_back(std::move(script));
    }
    if (reader.left() != 0) {
        r_error = "data after the last script";
        return false;
    }
    r_scripts = std::move(scripts);
    return true;
}

// Replaces what r_bytes held and checks nothing itself; the result reads back only if the scripts
// keep the limits and ordering that XoScriptIndexRead enforces. Field order and widths must change
// together with the reader's.
void XoScriptIndexWrite(const std::vector<XoScriptIndexScript>& scripts, std::string& r_bytes) {
    r_bytes.assign("TVSX");
    Put(r_bytes, kXoScriptIndexVersion);
    Put(r_bytes, static_cast<uint32_t>(scripts.size()));
    for (const XoScriptIndexScript& script : scripts) {
        Put(r_bytes, script.units);
        r_bytes.append(reinterpret_cast<const char*>(script.hash), 16);
        Put(r_bytes, static_cast<uint32_t>(script.handlers.size()));
        for (const XoScriptIndexHandler& handler : script.handlers) {
            Put(r_bytes, static_cast<uint8_t>(handler.kind | (handler.is_private ? 0x80 : 0)));
            PutPosition(r_bytes, handler.start);
            PutPosition(r_bytes, handler.resume);
            Put(r_bytes, handler.end_line);
            Put(r_bytes, handler.statements);
            Put(r_bytes, static_cast<uint16_t>(handler.globals.size()));
            for (const std::string& name : handler.globals) {
                Put(r_bytes, static_cast<uint16_t>(name.size()));
                r_bytes.append(name);
            }
        }
    }
}

bool XoScriptIndexRegister(const uint8_t* bytes, size_t length, const char*& r_error) {
    std::vector<XoScriptIndexScript> scripts;
    // The whole form is read before anything is registered, so a bad one adds no scripts and
    // leaves earlier registrations as they were.
    if (!XoScriptIndexRead(bytes, length, scripts, r_error)) return false;
    for (XoScriptIndexScript& script : scripts)
        XoScriptIndexRegisterScript(std::move(script));
    return true;
}

void XoScriptIndexRegisterScript(XoScriptIndexScript script) {
    Registered().push_back(std::move(script));
}

void XoScriptIndexClearRegistered() {
    Registered().clear();
}

// The pointer leads into the registered list, so a later registration or clearing can invalidate
// it. Where two entries have the same length and hash, the one registered first is found.
const XoScriptIndexScript* XoScriptIndexFind(const XoUnichar* units, uint32_t count) {
    const std::vector<XoScriptIndexScript>& scripts = Registered();
    bool hashed = false;
    uint8_t hash[16];
    for (const XoScriptIndexScript& script : scripts) {
        // Lengths are compared first and the hash is computed at most once, so a text whose length
        // matches no index costs no hashing.
        if (script.units != count) continue;
        if (!hashed) {
            XoScriptIndexHash(units, count, hash);
            hashed = true;
        }
        if (std::memcmp(script.hash, hash, 16) == 0) return &script;
    }
    return nullptr;
}

void XoScriptIndexSetRecorder(std::vector<XoScriptIndexScript>* recorder) {
    s_recorder = recorder;
}

std::vector<XoScriptIndexScript>* XoScriptIndexGetRecorder() {
    return s_recorder;
}
