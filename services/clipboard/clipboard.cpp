// The engine clipboard: locking with pull and push, the add frame and its representations, the
// presence tests, the fetches and the three instances.
#include "services/clipboard/clipboard.h"

#include "fields/field.h"
#include "fields/styled_export.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_utilities.h"

#include <cstring>
#include <string>

// All three are null until XoClipboardsCreate succeeds and again after XoClipboardsDestroy, which
// owns their deletion. They are set together, so testing Xoclipboard alone tells whether the set
// exists.
XoClipboard* Xoclipboard = nullptr;
XoClipboard* Xodragboard = nullptr;
XoClipboard* Xoselection = nullptr;

namespace {

// Gives the platform's type name for a kind. Null means the platform has none, so the text loops
// skip such a kind and addKind refuses it.
const char* TypeOf(uint32_t kind) {
    return XoRawClipboardKnownType(kind);
}

// The length is tested first, so memcmp never reads past short input. The count is passed by hand
// and must match the bytes in the prefix literal.
bool StartsWith(std::span<const uint8_t> bytes, const char* prefix, size_t count) {
    return bytes.size() >= count && std::memcmp(bytes.data(), prefix, count) == 0;
}

// Text bytes with a final NUL removed (some programs end their text with one) and the line
// endings made line feeds.
std::string NormalisedText(std::span<const uint8_t> bytes) {
    // For the bytes "a\r\nb\0" the length drops from 5 to 4, the "\r" writes one line feed and
    // skips the "\n" after it, and the result is "a\nb". A lone "\r" also becomes a line feed.
    // Only one final NUL goes; earlier ones stay in the text.
    size_t length = bytes.size();
    if (length > 0 && bytes[length - 1] == 0) length--;
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; i++) {
        char c = char(bytes[i]);
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < length && bytes[i + 1] == '\n') i++;
        } else {
            text.push_back(c);
        }
    }
    return text;
}

bool DecodeText(XoDataRef data, XoStringEncoding encoding, XoStringRef& r_text) {
    std::string text = NormalisedText(XoDataGetSpan(data));
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   encoding, false, r_text);
}

// Makes the bytes for one text kind. The conversion buffers belong to this function and must be
// freed with XoMemoryDeleteArray on each path after a successful conversion. A kind that is not
// text returns false.
bool EncodeText(XoStringRef text, uint32_t kind, XoDataRef& r_data) {
    char* bytes = nullptr;
    uint32_t count = 0;
    bool made = false;
    switch (kind) {
    case kXoClipboardKindTextUTF8:
        made = XoStringConvertToWellFormedUTF8(text, bytes, count);
        break;
    case kXoClipboardKindTextNative: {
        // Latin-1, as the window system's STRING is: a character beyond it is one "?".
        XoUnichar* units = nullptr;
        if (!XoStringConvertToUnicode(text, units, count)) return false;
        std::string latin;
        latin.reserve(count);
        for (uint32_t i = 0; i < count; i++) {
            XoUnichar unit = units[i];
            // A surrogate pair is stepped over as one character: D83D DE00 moves i to the second
            // unit, and the first, being above 0xFF, writes a single "?". U+00E9 fits and becomes
            // the byte E9.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
                units[i + 1] < 0xE000)
                i++;
            latin.push_back(unit <= 0xFF ? char(unit) : '?');
        }
        XoMemoryDeleteArray(units);
        return XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(latin.data()), uint32_t(latin.size()),
                                     r_data);
    }
    case kXoClipboardKindTextUTF16: {
        XoUnichar* units = nullptr;
        if (!XoStringConvertToUnicode(text, units, count)) return false;
        // The count is in 16-bit units, so 3 units make 6 bytes. No byte order mark is added here.
        bool ok = XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(units), count * 2, r_data);
        XoMemoryDeleteArray(units);
        return ok;
    }
    default:
        return false;
    }
    if (!made) return false;
    // Only the UTF-8 case gets this far. The result is held in ok so that the buffer is freed
    // whether or not the data could be made.
    bool ok = XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes), count, r_data);
    XoMemoryDeleteArray(bytes);
    return ok;
}

// The reading side of EncodeText: the kind chosen in copyAsText decides how its bytes are decoded.
XoStringEncoding EncodingOf(uint32_t kind) {
    switch (kind) {
    case kXoClipboardKindTextUTF16:
        return kXoStringEncodingUTF16LE;
    case kXoClipboardKindTextNative:
        return kXoStringEncodingNative;
    default:
        return kXoStringEncodingUTF8;
    }
}

} // namespace

XoClipboard::XoClipboard(std::unique_ptr<XoRawClipboard> raw, bool dragboard)
    : m_raw(std::move(raw)), m_dragboard(dragboard) {
    // The drag board stays locked for the process: it is never pulled, and its changes reach
    // the system only through an explicit push.
    if (m_dragboard) {
        // Starting at 1 means that balanced lock and unlock calls never bring the count to 0, so
        // lock never pulls and unlock never pushes. The clear below goes 1, 2, 1 and merely leaves
        // a push pending.
        m_lock_count = 1;
        clear();
    }
}

XoClipboard::~XoClipboard() = default;

// --- locking -----------------------------------------------------------------------------------

bool XoClipboard::lock() {
    // Only the outermost lock pulls. The count goes up even when the pull fails, so a lock that
    // returned false still needs its unlock.
    if (m_lock_count++ > 0) return true;
    return pullUpdates();
}

bool XoClipboard::unlock() {
    if (m_lock_count == 0) return true;
    // Inner unlocks, and an outermost one with nothing changed, push nothing. Several adds inside
    // one outer lock therefore reach the system as a single push.
    if (--m_lock_count > 0 || !m_push_pending) return true;
    // Reset before the push, so a push that fails is reported once and not repeated by the next
    // unlock.
    m_push_pending = false;
    return m_raw->pushUpdates();
}

bool XoClipboard::pullUpdates() {
    // Private data goes with this program's own contents; once another program owns the clipboard
    // it is out of date. The drag board is exempt and keeps it until it is cleared or replaced.
    if (!m_dragboard && !m_raw->isOwned()) m_private.reset();
    return m_raw->pullUpdates();
}

// Pushes whatever the lock count is, which is how the drag board's changes get out. With force it
// pushes even when nothing is marked as changed.
bool XoClipboard::pushUpdates(bool force) {
    if (!m_push_pending && !force) return true;
    m_push_pending = false;
    return m_raw->pushUpdates();
}

bool XoClipboard::clear() {
    m_private.reset();
    // The lock comes before the raw clear because an outermost lock pulls, and a pull after the
    // clear could bring the old contents back. Called inside another lock, the emptied state waits
    // for the outer unlock.
    lock();
    m_raw->clear();
    m_push_pending = true;
    return unlock();
}

void XoClipboard::releaseExternalData() {
    // No push is marked, and private data is left alone, unlike in clear.
    if (m_raw->isExternalData()) m_raw->clear();
}

void XoClipboard::flush() {
    m_raw->flushData();
}

bool XoClipboard::isOwned() {
    return m_raw->isOwned();
}

bool XoClipboard::isEmpty() {
    // Private data counts as content even when the raw clipboard has no items.
    return m_raw->getItemCount() == 0 && m_private.get() == nullptr;
}

// --- adding ------------------------------------------------------------------------------------

XoRawClipboardItem* XoClipboard::getOrCreateItem() {
    // The clipboard works with one item, at index 0, and all kinds are representations of it. Null
    // is returned when none can be made; callers pass that straight to addKind, which answers
    // false.
    XoRawClipboardItem* item = m_raw->getItemAtIndex(0);
    if (item == nullptr) item = m_raw->createNewItem();
    if (item == nullptr) return nullptr;
    m_raw->pushItem(item);
    // Marked as soon as the item is handed out, before a representation is added, so the next
    // outermost unlock pushes.
    m_push_pending = true;
    return item;
}

// Takes the lock that each add method must give back with unlock, and the result is always true.
// From an unlocked start the count goes to 1, a clear of foreign data moves it to 2 and back
// without pushing, and the caller's unlock then pushes once.
bool XoClipboard::beginAdd() {
    // A failed pull leaves foreign data unknown; the engine's own data goes on all the same.
    lock();
    // Foreign contents are dropped whole, so an item never mixes another program's forms with the
    // engine's.
    if (m_raw->isExternalData()) clear();
    return true;
}

bool XoClipboard::addKind(XoRawClipboardItem* item, uint32_t kind, XoDataRef data) {
    const char* type = TypeOf(kind);
    return item != nullptr && type != nullptr && data != nullptr && item->addRepresentation(type, data);
}

bool XoClipboard::addTextToItem(XoRawClipboardItem* item, XoStringRef text) {
    // Relies on the text kinds being consecutive values, as do hasText and copyAsText. Each kind
    // the platform knows is offered; the first that fails ends the loop, and those already added
    // stay on the item.
    for (uint32_t kind = kXoClipboardKindTextUTF8; kind <= kXoClipboardKindTextNative; kind++) {
        if (TypeOf(kind) == nullptr) continue;
        XoAutoRef<XoData> bytes;
        if (!EncodeText(text, kind, bytes.out()) || !addKind(item, kind, bytes.get())) return false;
    }
    return true;
}

bool XoClipboard::addText(XoStringRef text) {
    beginAdd();
    // Plain text replaces styled forms, which would no longer agree with it.
    if (hasStyledTextCompatible()) m_raw->clear();
    bool ok = addTextToItem(getOrCreateItem(), text);
    unlock();
    return ok;
}

bool XoClipboard::addStyledText(XoDataRef pickled) {
    beginAdd();
    XoRawClipboardItem* item = getOrCreateItem();
    XoAutoRef<XoString> text, html;
    XoAutoRef<XoData> rtf, html_bytes, wrapped;
    // Each step needs the ones before it, and the first failure ends the chain; forms added by
    // then stay and are still pushed by the unlock. Plain text goes through addTextToItem, because
    // addText would find the styled forms just added and clear them.
    bool ok = addKind(item, kXoClipboardKindStyledText, pickled) && XoStyledTextToRTF(pickled, rtf.out()) &&
              addKind(item, kXoClipboardKindRTF, rtf.get()) && XoStyledTextToHTML(pickled, html.out()) &&
              EncodeText(html.get(), kXoClipboardKindTextUTF8, html_bytes.out()) &&
              m_raw->encodeHTMLFragmentForTransfer(html_bytes.get(), wrapped.out()) &&
              addKind(item, kXoClipboardKindHTML, wrapped.get()) && XoStyledTextToText(pickled, text.out()) &&
              addTextToItem(item, text.get());
    unlock();
    return ok;
}

bool XoClipboard::addStyledTextArray(XoArrayRef array) {
    XoAutoRef<XoData> pickled;
    // Converted before the clipboard is touched, so a bad array leaves its contents as they were.
    // The RTF and HTML text versions below work the same way.
    return XoStyledTextFromStyledArray(array, pickled.out()) && addStyledText(pickled.get());
}

bool XoClipboard::addRTFText(XoDataRef rtf) {
    XoAutoRef<XoData> pickled;
    return XoStyledTextFromRTF(rtf, pickled.out()) && addStyledText(pickled.get());
}

bool XoClipboard::addHTMLText(XoStringRef html) {
    XoAutoRef<XoData> pickled;
    return XoStyledTextFromHTML(html, pickled.out()) && addStyledText(pickled.get());
}

// Adds the RTF exactly as given and no other form. addRTFText instead converts it and offers every
// styled and plain form.
bool XoClipboard::addRTF(XoDataRef rtf) {
    beginAdd();
    bool ok = addKind(getOrCreateItem(), kXoClipboardKindRTF, rtf);
    unlock();
    return ok;
}

bool XoClipboard::addHTML(XoStringRef html) {
    XoAutoRef<XoData> bytes, wrapped;
    // Both encodings are done before beginAdd, so a failure here changes nothing and leaves no
    // lock behind.
    if (!EncodeText(html, kXoClipboardKindTextUTF8, bytes.out()) ||
        !m_raw->encodeHTMLFragmentForTransfer(bytes.get(), wrapped.out()))
        return false;
    beginAdd();
    bool ok = addKind(getOrCreateItem(), kXoClipboardKindHTML, wrapped.get());
    unlock();
    return ok;
}

bool XoClipboard::addImage(XoDataRef data) {
    std::span<const uint8_t> bytes = XoDataGetSpan(data);
    // The format is told from the leading bytes alone, and each size test comes first so that the
    // bytes read exist. Unrecognised data returns false with the clipboard untouched.
    if (bytes.size() > 7 && StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) return addPNG(data);
    if (bytes.size() > 5 && (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)))
        return addGIF(data);
    // The fourth byte must be 0xDB or 0xE0 as well; other JPEG openings are not taken.
    if (bytes.size() > 8 && StartsWith(bytes, "\xff\xd8\xff", 3) && (bytes[3] == 0xDB || bytes[3] == 0xE0))
        return addJPEG(data);
    if (bytes.size() > 1 && StartsWith(bytes, "BM", 2)) return addWinDIB(data);
    return false;
}

// One body for the kinds stored without conversion. The item is fetched after beginAdd, which may
// clear the clipboard, and the bytes are not checked against the kind.
#define XO_ADD_KIND(Name, kind)                                                                              \
    bool XoClipboard::Name(XoDataRef data) {                                                                 \
        beginAdd();                                                                                          \
        bool ok = addKind(getOrCreateItem(), kind, data);                                                    \
        unlock();                                                                                            \
        return ok;                                                                                           \
    }
XO_ADD_KIND(addPNG, kXoClipboardKindPNG)
XO_ADD_KIND(addGIF, kXoClipboardKindGIF)
XO_ADD_KIND(addJPEG, kXoClipboardKindJPEG)
XO_ADD_KIND(addWinMetafile, kXoClipboardKindMetafile)
XO_ADD_KIND(addWinEnhMetafile, kXoClipboardKindEnhancedMetafile)
XO_ADD_KIND(addObjects, kXoClipboardKindObjects)
#undef XO_ADD_KIND

bool XoClipboard::addWinDIB(XoDataRef bmp) {
    XoAutoRef<XoData> dib;
    // A BMP is not stored as it is: the raw clipboard turns it into its transfer form first, and
    // copyAsWinDIB reverses this.
    if (!m_raw->encodeBMPForTransfer(bmp, dib.out())) return false;
    beginAdd();
    bool ok = addKind(getOrCreateItem(), kXoClipboardKindDIBV5, dib.get());
    unlock();
    return ok;
}

bool XoClipboard::addFileList(XoStringRef lines) {
    XoAutoRef<XoData> list;
    if (!m_raw->encodeFileListForTransfer(lines, list.out())) return false;
    beginAdd();
    XoRawClipboardItem* item = getOrCreateItem();
    bool ok =
        addKind(item, kXoClipboardKindFileList, list.get()) && (hasText() || addTextToItem(item, lines));
    unlock();
    return ok;
}

bool XoClipboard::setPrivateData(XoDataRef data) {
    lock();
    if (m_raw->isExternalData()) clear();
    // Set after the possible clear, which would drop it again. The clipboard holds its own
    // reference; null removes the private data.
    m_private.reset(data != nullptr ? XoValueRetainAs(data) : nullptr);
    // The clipboard then holds this program's (empty) item, so others see it changed hands.
    if (m_raw->getItemCount() == 0 && m_raw->createNewItem() != nullptr) {
        m_raw->pushItem(m_raw->getItemAtIndex(0));
        m_push_pending = true;
    }
    unlock();
    return true;
}

// --- tests -------------------------------------------------------------------------------------

bool XoClipboard::hasKind(uint32_t kind) {
    // Looks at the first item only and takes no lock, so a caller that needs the system's current
    // contents must lock first. The same holds for the fetches.
    XoRawClipboardItem* item = m_raw->getItemAtIndex(0);
    return item != nullptr && item->hasRepresentation(TypeOf(kind));
}

bool XoClipboard::hasText() {
    for (uint32_t kind = kXoClipboardKindTextUTF8; kind <= kXoClipboardKindTextNative; kind++)
        if (hasKind(kind)) return true;
    return false;
}

bool XoClipboard::hasFileList() {
    return hasKind(kXoClipboardKindFileItem) || hasKind(kXoClipboardKindFileList);
}
bool XoClipboard::hasObjects() {
    return hasKind(kXoClipboardKindObjects);
}
bool XoClipboard::hasStyledText() {
    return hasKind(kXoClipboardKindStyledText);
}
bool XoClipboard::hasRTF() {
    return hasKind(kXoClipboardKindRTF);
}
bool XoClipboard::hasHTML() {
    return hasKind(kXoClipboardKindHTML);
}
bool XoClipboard::hasPNG() {
    return hasKind(kXoClipboardKindPNG);
}
bool XoClipboard::hasGIF() {
    return hasKind(kXoClipboardKindGIF);
}
bool XoClipboard::hasJPEG() {
    return hasKind(kXoClipboardKindJPEG);
}
bool XoClipboard::hasWinDIB() {
    return hasKind(kXoClipboardKindDIB) || hasKind(kXoClipboardKindDIBV5);
}
bool XoClipboard::hasWinMetafile() {
    return hasKind(kXoClipboardKindMetafile);
}
bool XoClipboard::hasWinEnhMetafile() {
    return hasKind(kXoClipboardKindEnhancedMetafile);
}
bool XoClipboard::hasImage() {
    // Metafiles are not counted, in step with copyAsImage, which does not fetch them.
    return hasPNG() || hasGIF() || hasJPEG() || hasWinDIB();
}
bool XoClipboard::hasStyledTextCompatible() {
    return hasStyledText() || hasRTF() || hasHTML();
}
bool XoClipboard::hasTextCompatible() {
    return hasText() || hasStyledTextCompatible() || hasFileList();
}

// --- fetching ----------------------------------------------------------------------------------

bool XoClipboard::fetchKind(uint32_t kind, XoDataRef& r_data) {
    XoRawClipboardItem* item = m_raw->getItemAtIndex(0);
    return item != nullptr && item->fetchRepresentationByType(TypeOf(kind), r_data);
}

bool XoClipboard::copyAsText(XoStringRef& r_text) {
    // The first kind that can be fetched settles the result: if its bytes do not decode, the later
    // kinds are not tried. The file list is used only when no text kind could be fetched.
    for (uint32_t kind = kXoClipboardKindTextUTF8; kind <= kXoClipboardKindTextNative; kind++) {
        XoAutoRef<XoData> bytes;
        if (TypeOf(kind) != nullptr && fetchKind(kind, bytes.out()))
            return DecodeText(bytes.get(), EncodingOf(kind), r_text);
    }
    return copyAsFileList(r_text);
}

bool XoClipboard::copyAsFileList(XoStringRef& r_lines) {
    XoAutoRef<XoData> list;
    return fetchKind(kXoClipboardKindFileList, list.out()) &&
           m_raw->decodeTransferredFileList(list.get(), r_lines);
}

// Tries the forms from richest to plainest: pickled, RTF, HTML, then text. RTF that is fetched but
// does not convert gives false, while HTML that cannot be unwrapped or decoded falls through to
// text.
bool XoClipboard::copyAsStyledText(XoDataRef& r_pickled) {
    if (fetchKind(kXoClipboardKindStyledText, r_pickled)) return true;
    XoAutoRef<XoData> rtf;
    if (fetchKind(kXoClipboardKindRTF, rtf.out())) return XoStyledTextFromRTF(rtf.get(), r_pickled);
    // Decoded from UTF-8: read as Unicode text, which a meta tag's charset no longer changes.
    XoAutoRef<XoString> html, unicode;
    if (copyAsHTML(html.out()))
        return XoStringUnicodeCopy(html.get(), unicode.out()) &&
               XoStyledTextFromHTML(unicode.get(), r_pickled);
    XoAutoRef<XoString> text;
    return copyAsText(text.out()) && XoStyledTextFromText(text.get(), r_pickled);
}

bool XoClipboard::copyAsStyledTextArray(XoArrayRef& r_array) {
    XoAutoRef<XoData> pickled;
    return copyAsStyledText(pickled.out()) && XoStyledTextToStyledArray(pickled.get(), r_array);
}

// Gives RTF made from whatever form is there, even plain text. copyAsRTF returns only RTF that is
// really on the clipboard, unchanged.
bool XoClipboard::copyAsRTFText(XoDataRef& r_rtf) {
    XoAutoRef<XoData> pickled;
    return copyAsStyledText(pickled.out()) && XoStyledTextToRTF(pickled.get(), r_rtf);
}

bool XoClipboard::copyAsHTMLText(XoStringRef& r_html) {
    XoAutoRef<XoData> pickled;
    return copyAsStyledText(pickled.out()) && XoStyledTextToHTML(pickled.get(), r_html);
}

bool XoClipboard::copyAsRTF(XoDataRef& r_rtf) {
    return fetchKind(kXoClipboardKindRTF, r_rtf);
}

bool XoClipboard::copyAsHTML(XoStringRef& r_html) {
    XoAutoRef<XoData> wrapped, html;
    // The stored bytes carry the platform's transfer wrapping, which must come off before they are
    // decoded as UTF-8.
    return fetchKind(kXoClipboardKindHTML, wrapped.out()) &&
           m_raw->decodeTransferredHTML(wrapped.get(), html.out()) &&
           XoStringDecode(html.get(), kXoStringEncodingUTF8, false, r_html);
}

bool XoClipboard::copyAsPNG(XoDataRef& r_data) {
    return fetchKind(kXoClipboardKindPNG, r_data);
}
bool XoClipboard::copyAsGIF(XoDataRef& r_data) {
    return fetchKind(kXoClipboardKindGIF, r_data);
}
bool XoClipboard::copyAsJPEG(XoDataRef& r_data) {
    return fetchKind(kXoClipboardKindJPEG, r_data);
}
bool XoClipboard::copyAsWinMetafile(XoDataRef& r_data) {
    return fetchKind(kXoClipboardKindMetafile, r_data);
}
bool XoClipboard::copyAsWinEnhMetafile(XoDataRef& r_data) {
    return fetchKind(kXoClipboardKindEnhancedMetafile, r_data);
}
bool XoClipboard::copyAsObjects(XoDataRef& r_data) {
    return fetchKind(kXoClipboardKindObjects, r_data);
}

bool XoClipboard::copyAsWinDIB(XoDataRef& r_bmp) {
    XoAutoRef<XoData> dib;
    // DIBV5, the form addWinDIB writes, is preferred; the older DIB is the fallback. Either way
    // the caller gets a BMP.
    if (!fetchKind(kXoClipboardKindDIBV5, dib.out()) && !fetchKind(kXoClipboardKindDIB, dib.out()))
        return false;
    return m_raw->decodeTransferredBMP(dib.get(), r_bmp);
}

bool XoClipboard::copyAsImage(XoDataRef& r_data) {
    // The first format present wins, and the caller is not told which; it has to look at the
    // bytes.
    return copyAsPNG(r_data) || copyAsJPEG(r_data) || copyAsGIF(r_data) || copyAsWinDIB(r_data);
}

bool XoClipboard::copyPrivateData(XoDataRef& r_data) {
    if (m_private.get() == nullptr) return false;
    // The caller receives a reference of its own and must release it. On false r_data is not set.
    r_data = XoValueRetainAs(m_private.get());
    return true;
}

XoParagraph* XoClipboard::copyAsParagraphs(XoField* field) {
    // Only the engine's pickled form keeps its styles here; RTF or HTML without it is pasted from
    // the plain text. If the pickled form is present but cannot be fetched, the result is null
    // with no fallback to text.
    if (hasStyledText()) {
        XoAutoRef<XoData> pickled;
        if (!fetchKind(kXoClipboardKindStyledText, pickled.out())) return nullptr;
        return XoStyledTextToParagraphs(pickled.get(), field);
    }
    XoAutoRef<XoString> text;
    if (!copyAsText(text.out())) return nullptr;
    return XoFieldTextToParagraphs(field, text.get());
}

// --- the instances -----------------------------------------------------------------------------

bool XoClipboardsCreate() {
    // A second call is harmless and keeps the existing instances.
    if (Xoclipboard != nullptr) return true;
    auto* system = new (std::nothrow) XoClipboard(XoRawClipboardCreateSystem(), false);
    auto* drag = new (std::nothrow) XoClipboard(XoRawClipboardCreateDrag(), true);
    auto* selection = new (std::nothrow) XoClipboard(XoRawClipboardCreateSelection(), false);
    // All three or none: the globals are still null at this point, so after a failure the call can
    // be made again. Deleting a null pointer does nothing.
    if (system == nullptr || drag == nullptr || selection == nullptr) {
        delete system;
        delete drag;
        delete selection;
        return false;
    }
    Xoclipboard = system;
    Xodragboard = drag;
    Xoselection = selection;
    return true;
}

void XoClipboardsDestroy() {
    // The flush needs a live object and so comes before the deletes. Only the system clipboard is
    // flushed.
    if (Xoclipboard != nullptr) Xoclipboard->flush();
    delete Xoclipboard;
    delete Xodragboard;
    delete Xoselection;
    // Reset so that XoClipboardsCreate builds a new set, and a second destroy does nothing.
    Xoclipboard = Xodragboard = Xoselection = nullptr;
}
