// The raw clipboard's items and representations, its two flavours, the type strings of the
// known kinds and the transfer encodings of file lists, HTML and bitmaps.
#include "services/clipboard/raw_clipboard.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_utilities.h"
#include "images/formats/image_loader.h"
#include "images/image_rep.h"

#include <strings.h>

#include <cstring>

namespace {

// The position in the table is the kind's number, so entries must stay in step with
// XoClipboardKind. A null entry is harmless to look up: hasRepresentation and
// fetchRepresentationByType answer false for a null type.
constexpr const char* kKnownTypes[kXoClipboardKindCount] = {
    "UTF8_STRING",                       // 0 text, UTF-8
    nullptr,                             // 1 text, UTF-16
    nullptr,                             // 2 text, code 3
    nullptr,                             // 3 text, code 2
    "STRING",                            // 4 text, native (Latin-1 on X11)
    "text/rtf",                          // 5
    "text/html",                         // 6
    "image/png",                         // 7
    "image/gif",                         // 8
    "image/jpeg",                        // 9
    "image/tiff",                        // 10
    "image/x-wmf",                       // 11
    "image/x-emf",                       // 12
    nullptr,                             // 13 plain bitmap: the version-5 form stands for it
    "image/bmp",                         // 14
    "com.daskel.moradine.objects/1",     // 15
    "com.daskel.moradine.text/styled/1", // 16
    nullptr,                             // 17 one file per item: never more than one item here
    "text/uri-list",                     // 18
    nullptr,
    nullptr,
};

// The three registered transports, null until a screen sets them. They are plain pointers, and
// nothing here deletes them.
XoClipboardTransport* s_transport = nullptr;
XoClipboardTransport* s_drag_transport = nullptr;
XoClipboardTransport* s_selection_transport = nullptr;

// Never connected to the system; it never reports its data as still owned, so the clipboard
// over it drops its private data at each first lock.
class PrivateRawClipboard : public XoRawClipboard {
  public:
    bool isOwned() override { return false; }
    bool pushUpdates() override { return true; }
    bool pullUpdates() override { return true; }
    bool flushData() override { return true; }
};

// The window system's clipboard (or its selection clipboard) through the registered transport;
// without one the data stays in the process, which then counts as the clipboard's only owner.
class SystemRawClipboard : public XoRawClipboard {
  public:
    // Holds a reference to the registration variable, not the pointer in it. A transport
    // registered, replaced or set to null after this clipboard was made therefore takes effect at
    // the next call.
    explicit SystemRawClipboard(XoClipboardTransport*& transport) : m_transport(transport) {}
    // An empty clipboard counts as owned even with a transport. Otherwise the item must be the
    // engine's own and the transport must confirm that the last offer still stands; an external
    // item is never owned.
    bool isOwned() override {
        if (m_transport == nullptr || m_item == nullptr) return true;
        return !m_item->isExternal() && m_transport->isOwner();
    }

    bool pushUpdates() override {
        // Nothing changed since the last push, so the transport is not asked again and the
        // ownership is not taken anew.
        if (!m_modified) return true;
        if (m_transport != nullptr) {
            // A modified clipboard without an item is one that was cleared, so the ownership is
            // given up. An external item is never offered back; its data belongs to the other
            // program.
            if (m_item == nullptr)
                m_transport->release();
            else if (!m_item->isExternal() && !m_transport->offer(m_item->representations()))
                return false;
        }
        // Reached only when no offer was refused. After a refusal the flag stays set, so the next
        // push tries the same content again.
        m_modified = false;
        return true;
    }

    bool pullUpdates() override {
        if (m_transport == nullptr) return true;
        // While the engine still owns the clipboard its own item is the current content, so
        // reading it back through the transport is skipped.
        if (m_item != nullptr && !m_item->isExternal() && m_transport->isOwner()) return true;
        // The old content is dropped before the types are read. When the read fails, the clipboard
        // is left empty instead of showing outdated data.
        m_item.reset();
        m_external = false;
        std::vector<std::string> types;
        if (!m_transport->readTypes(types)) return false;
        // No types means that there is nothing to paste: a success with no item.
        if (types.empty()) return true;
        auto item = std::make_unique<XoRawClipboardItem>(this, true);
        // Only the type names are stored now. The bytes of each type are read when copyDataAt
        // first asks for them.
        item->setExternalTypes(types);
        m_item = std::move(item);
        m_external = true;
        return true;
    }

    bool flushData() override {
        if (m_transport != nullptr) m_transport->flush();
        return true;
    }

    bool fetchExternal(const std::string& type, XoDataRef& r_data) override {
        // The transport is tested again here because it may have been unregistered after the item
        // was pulled.
        return m_transport != nullptr && m_transport->readData(type, r_data);
    }

  private:
    // The registered transport this clipboard mirrors (the system's or the selection's).
    XoClipboardTransport*& m_transport;
};

// The drag board's: the engine's own drags stay in the process; the item of a drag from another
// program fetches its data through the drag transport.
class DragRawClipboard : public XoRawClipboard {
  public:
    // Pulling and pushing do nothing, so the content stays as the engine's own adds or
    // setExternalItem left it until it is cleared or replaced.
    bool isOwned() override { return false; }
    bool pushUpdates() override { return true; }
    bool pullUpdates() override { return true; }
    bool flushData() override { return true; }
    bool fetchExternal(const std::string& type, XoDataRef& r_data) override {
        return s_drag_transport != nullptr && s_drag_transport->readData(type, r_data);
    }
};

// The bytes that go into a file URL as they are. The slash is among them so that the separators of
// a path survive; everything else, including each byte of a non-ASCII UTF-8 character, is
// percent-encoded.
bool Unreserved(uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/';
}

// Accepts both letter cases and answers -1 for a byte that is no hex digit, which PathOfUri uses
// to tell a real escape from a stray percent sign.
int HexValue(uint8_t byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

// The path of one line of a URI list: only file URLs of this machine, percent-decoded; false
// for anything else (and for a path holding a NUL, which no path may).
bool PathOfUri(std::string_view line, std::string& r_path) {
    constexpr std::string_view kScheme = "file://";
    // The size is compared first because a string view has no terminating NUL to stop the
    // comparison. The scheme matches in any letter case.
    if (line.size() < kScheme.size() || strncasecmp(line.data(), kScheme.data(), kScheme.size()) != 0)
        return false;
    line.remove_prefix(kScheme.size());
    size_t slash = line.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view host = line.substr(0, slash);
    // The host must be empty or "localhost" in any letter case. The 9 is the length of that word,
    // so longer and shorter names fail before the comparison.
    if (!host.empty() && (host.size() != 9 || strncasecmp(host.data(), "localhost", 9) != 0)) return false;
    line.remove_prefix(slash);
    std::string path;
    for (size_t i = 0; i < line.size(); i++) {
        uint8_t byte = uint8_t(line[i]);
        // An escape needs two hex digits within the line. "%20" becomes 0x20, from 2 * 16 + 0;
        // "%zz", or a percent sign with fewer than two characters after it, is kept literally.
        if (byte == '%' && i + 2 < line.size() && HexValue(uint8_t(line[i + 1])) >= 0 &&
            HexValue(uint8_t(line[i + 2])) >= 0) {
            byte = uint8_t(HexValue(uint8_t(line[i + 1])) * 16 + HexValue(uint8_t(line[i + 2])));
            i += 2;
        }
        // Tested after decoding, so "%00" is refused as well as a raw NUL. The out value is set
        // only at the end and stays untouched on refusal.
        if (byte == 0) return false;
        path.push_back(char(byte));
    }
    r_path = std::move(path);
    return true;
}

bool DataOf(const std::string& bytes, XoDataRef& r_data) {
    return XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                 r_data);
}

// Writes the low bytes of the value, lowest first, whatever the byte order of the machine: 138 in
// 4 bytes gives 8A 00 00 00.
void PutLittle(std::string& x_out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++)
        x_out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The first frame of PNG, GIF or JPEG bytes as a bitmap file with a version-5 header: 32 bits a
// pixel with an alpha mask, rows from the last to the first. False when the bytes do not decode.
bool BitmapFileOfImage(XoDataRef data, XoDataRef& r_bmp) {
    XoStreamRef stream = nullptr;
    if (!XoMemoryInputStreamCreate(XoDataGetBytePtr(data), XoDataGetLength(data), stream)) return false;
    XoImageLoader* loader = nullptr;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // The steps stop at the first failure, and a loader that yields no frame or a frame without a
    // bitmap counts as one. The frames are taken out of the loader, so they remain usable after it
    // and the stream are gone.
    bool ok = XoImageLoaderCreateForStream(stream, XoImageEngineCodecOptions(), loader) &&
              loader->takeFrames(frames, count) && count > 0 && frames[0].bitmap != nullptr;
    if (loader != nullptr) XoImageLoaderDestroy(loader);
    XoValueRelease(stream);
    if (ok) {
        const XoImageBitmap* bitmap = frames[0].bitmap;
        // 14 bytes of file header and 124 of version-5 header, so the pixels begin at offset 138.
        constexpr uint32_t kHeaders = 14 + 124;
        // Counted in 64 bits because the file size must fit the 32-bit field: a frame of 40000 by
        // 40000 needs 6400000000 bytes and is refused, where a 32-bit product would have wrapped
        // to a smaller number.
        uint64_t pixels = uint64_t(bitmap->width) * bitmap->height * 4;
        ok = pixels <= UINT32_MAX - kHeaders;
        std::string file;
        if (ok) {
            file.reserve(kHeaders + size_t(pixels));
            // The file header: the mark, the whole size, four reserved bytes and the offset of the
            // pixels. The version-5 header follows, beginning with its own size of 124. The order
            // and width of these writes are the file format.
            file += "BM";
            PutLittle(file, uint32_t(kHeaders + pixels), 4);
            PutLittle(file, 0, 4);
            PutLittle(file, kHeaders, 4);
            PutLittle(file, 124, 4);
            PutLittle(file, bitmap->width, 4);
            PutLittle(file, bitmap->height, 4);
            PutLittle(file, 1, 2);
            PutLittle(file, 32, 2);
            for (int i = 0; i < 6; i++) // compression, image size, resolutions, colours
                PutLittle(file, 0, 4);
            // Red, green, blue and alpha masks, which describe how each 32-bit pixel below is laid
            // out.
            for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
                PutLittle(file, mask, 4);
            PutLittle(file, 0x57696E20, 4);
            // Zeros fill the rest of the header. 60 of its 124 bytes are written by now (4 + 4 + 4
            // + 2 + 2 + 24 + 16 + 4), so 64 remain; a field added or removed above must change
            // this count too.
            file.append(124 - 60, '\0');
            // A positive height in the header means that the last row comes first. Counting from
            // the height down to 1 and reading row y - 1 keeps the unsigned counter from passing
            // below zero.
            for (uint32_t y = bitmap->height; y > 0; y--) {
                const uint32_t* row = XoImageBitmapRow(bitmap, y - 1);
                for (uint32_t x = 0; x < bitmap->width; x++)
                    PutLittle(file, row[x], 4);
            }
            ok = DataOf(file, r_bmp);
        }
    }
    // Runs on every path past the loader; where no frames were taken, the pointer and the count
    // are still null and 0.
    XoImageBitmapFramesDestroy(frames, count);
    return ok;
}

} // namespace

const char* XoRawClipboardKnownType(uint32_t kind) {
    // Numbers at or beyond the count give null, the same answer as a kind without a type.
    return kind < kXoClipboardKindCount ? kKnownTypes[kind] : nullptr;
}

void XoClipboardSetSystemTransport(XoClipboardTransport* transport) {
    s_transport = transport;
}

XoClipboardTransport* XoClipboardGetSystemTransport() {
    return s_transport;
}

void XoClipboardSetDragTransport(XoClipboardTransport* transport) {
    s_drag_transport = transport;
}

XoClipboardTransport* XoClipboardGetDragTransport() {
    return s_drag_transport;
}

void XoClipboardSetSelectionTransport(XoClipboardTransport* transport) {
    s_selection_transport = transport;
}

XoClipboardTransport* XoClipboardGetSelectionTransport() {
    return s_selection_transport;
}

// --- items -------------------------------------------------------------------------------------

bool XoRawClipboardItem::copyDataAt(uint32_t index, XoDataRef& r_data) {
    // An index past the end is a plain false here, unlike in getTypeAt, which does not check.
    if (index >= m_representations.size()) return false;
    XoRawClipboardRep& rep = m_representations[index];
    if (m_external && !rep.fetched) {
        XoDataRef fetched = nullptr;
        // Set before the attempt, so a type is asked for once only. A fetch that fails leaves the
        // data null, and later calls answer false without waiting for the other program again.
        rep.fetched = true;
        if (m_owner->fetchExternal(rep.type, fetched)) rep.data.reset(fetched);
    }
    if (rep.data.get() == nullptr) return false;
    // The caller gets its own reference while the item keeps its one for the next request.
    r_data = XoValueRetainAs(rep.data.get());
    return true;
}

bool XoRawClipboardItem::addRepresentation(const std::string& type, XoDataRef data) {
    // An external item mirrors another program's offer and takes no additions; missing data and an
    // empty type are refused before the clipboard is marked as modified.
    if (m_external || data == nullptr || type.empty()) return false;
    m_owner->setModified();
    for (XoRawClipboardRep& rep : m_representations) {
        // A match in any letter case replaces the data in place, so the earlier spelling and
        // position of the type remain and no duplicate arises.
        if (strcasecmp(rep.type.c_str(), type.c_str()) == 0) {
            rep.data.reset(XoValueRetainAs(data));
            return true;
        }
    }
    XoRawClipboardRep rep;
    rep.type = type;
    rep.data.reset(XoValueRetainAs(data));
    // The bytes are already here, so nothing is left to fetch for this entry.
    rep.fetched = true;
    m_representations.push_back(std::move(rep));
    // A picture brings its bitmap along for the programs that read only bitmaps; a picture that
    // does not decode brings none.
    const char* bitmap_type = XoRawClipboardKnownType(kXoClipboardKindDIBV5);
    for (uint32_t kind : {kXoClipboardKindPNG, kXoClipboardKindGIF, kXoClipboardKindJPEG})
        if (type == XoRawClipboardKnownType(kind) && !hasRepresentation(bitmap_type)) {
            XoAutoRef<XoData> bitmap;
            if (BitmapFileOfImage(data, bitmap.out())) return addRepresentation(bitmap_type, bitmap.get());
            // Running out of memory is the one error that fails the add. Other decoding errors are
            // cleared so that they do not surface later, and the picture stays without a bitmap.
            if (XoErrorIsPendingOutOfMemory()) return false;
            XoErrorReset();
        }
    return true;
}

bool XoRawClipboardItem::hasRepresentation(const char* type) {
    if (type == nullptr) return false;
    // For an external item this tells only that the type is listed; reading its bytes may still
    // fail.
    for (const XoRawClipboardRep& rep : m_representations)
        if (rep.type == type) return true;
    return false;
}

bool XoRawClipboardItem::fetchRepresentationByType(const char* type, XoDataRef& r_data) {
    if (type == nullptr) return false;
    for (uint32_t i = 0; i < m_representations.size(); i++)
        if (m_representations[i].type == type) return copyDataAt(i, r_data);
    return false;
}

void XoRawClipboardItem::setExternalTypes(const std::vector<std::string>& types) {
    // The new entries start with no data and not fetched, which is what lets copyDataAt request
    // them.
    m_representations.clear();
    for (const std::string& type : types) {
        XoRawClipboardRep rep;
        rep.type = type;
        m_representations.push_back(std::move(rep));
    }
}

// --- the raw clipboard -------------------------------------------------------------------------

void XoRawClipboard::clear() {
    m_item.reset();
    // Emptying is a change as well: it makes the next push of the system flavour release its
    // ownership.
    m_modified = true;
    m_external = false;
}

XoRawClipboardItem* XoRawClipboard::createNewItem() {
    // An existing item is never replaced silently. The caller has to clear first, or go on with
    // the current item.
    if (m_item != nullptr) return nullptr;
    m_item = std::make_unique<XoRawClipboardItem>(this, false);
    return m_item.get();
}

bool XoRawClipboard::pushItem(XoRawClipboardItem* item) {
    // Compares identities, so an item left over from before a clear or a pull is not taken for the
    // current one.
    if (item == nullptr || item != m_item.get()) return false;
    m_modified = true;
    return true;
}

bool XoRawClipboard::fetchExternal(const std::string&, XoDataRef&) {
    // The default for flavours without another program behind them: there is nothing to fetch.
    return false;
}

void XoRawClipboard::setExternalItem(const std::vector<std::string>& types) {
    auto item = std::make_unique<XoRawClipboardItem>(this, true);
    item->setExternalTypes(types);
    m_item = std::move(item);
    m_external = true;
    // The content comes from outside, so there is nothing to push, and changes pending for the
    // replaced item are dropped with it.
    m_modified = false;
}

bool XoRawClipboard::encodeFileListForTransfer(XoStringRef lines, XoDataRef& r_data) const {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToWellFormedUTF8(lines, bytes, count)) return false;
    std::string_view text(bytes, count);
    std::string out;
    static constexpr char kHex[] = "0123456789ABCDEF";
    size_t start = 0;
    // The bound includes the end of the text, so a last line without a line feed is handled like
    // the others; after it the start lies past the end and the loop stops. Empty lines produce no
    // URL.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty()) {
            out += "file://";
            for (char c : line) {
                uint8_t byte = uint8_t(c);
                if (Unreserved(byte)) {
                    out.push_back(c);
                } else {
                    out.push_back('%');
                    out.push_back(kHex[byte >> 4]);
                    out.push_back(kHex[byte & 15]);
                }
            }
            out += "\r\n";
        }
        start = end + 1;
    }
    // The string view looks into these bytes, so they are freed only after the last line was read.
    XoMemoryDeleteArray(bytes);
    return DataOf(out, r_data);
}

bool XoRawClipboard::decodeTransferredFileList(XoDataRef data, XoStringRef& r_lines) const {
    std::span<const uint8_t> bytes = XoDataGetSpan(data);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string paths;
    size_t start = 0;
    while (start < text.size()) {
        // Either character ends a line. CR LF thus yields an extra empty line between two entries,
        // which the test below skips, and lists with bare line feeds read equally well.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        std::string path;
        // Lines that begin with a hash sign are comments of the format. They and the URLs that
        // PathOfUri refuses are left out without failing the rest, so a list with no usable entry
        // gives an empty string.
        if (!line.empty() && line[0] != '#' && PathOfUri(line, path)) {
            if (!paths.empty()) paths.push_back('\n');
            paths += path;
        }
        start = end + 1;
    }
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(paths.data()), uint32_t(paths.size()),
                                   kXoStringEncodingUTF8, false, r_lines);
}

bool XoRawClipboard::encodeHTMLFragmentForTransfer(XoDataRef fragment, XoDataRef& r_data) const {
    // HTML and bitmaps travel unchanged here, so these four conversions hand out a new reference
    // to the same data, which the caller releases.
    r_data = XoValueRetainAs(fragment);
    return true;
}

bool XoRawClipboard::decodeTransferredHTML(XoDataRef data, XoDataRef& r_html) const {
    r_html = XoValueRetainAs(data);
    return true;
}

bool XoRawClipboard::encodeBMPForTransfer(XoDataRef bmp, XoDataRef& r_data) const {
    r_data = XoValueRetainAs(bmp);
    return true;
}

bool XoRawClipboard::decodeTransferredBMP(XoDataRef data, XoDataRef& r_bmp) const {
    r_bmp = XoValueRetainAs(data);
    return true;
}

std::unique_ptr<XoRawClipboard> XoRawClipboardCreatePrivate() {
    return std::make_unique<PrivateRawClipboard>();
}

std::unique_ptr<XoRawClipboard> XoRawClipboardCreateSystem() {
    // Passes the registration variable itself, so the clipboard may be made before any screen has
    // registered its transport.
    return std::make_unique<SystemRawClipboard>(s_transport);
}

std::unique_ptr<XoRawClipboard> XoRawClipboardCreateSelection() {
    return std::make_unique<SystemRawClipboard>(s_selection_transport);
}

std::unique_ptr<XoRawClipboard> XoRawClipboardCreateDrag() {
    return std::make_unique<DragRawClipboard>();
}
