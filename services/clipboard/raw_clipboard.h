// The raw clipboard: a store of items, each a list of representations that pair a type string
// with bytes, under the engine clipboard (clipboard.h). Two flavours: the private one, which
// never leaves the process (the selection clipboard and the drag board), and the system one,
// which mirrors the window system's clipboard through a transport that the screen registers
// (the X11 CLIPBOARD selection); without a transport (no display) the system flavour keeps its
// data in the process like the private one, so headless runs copy and paste among themselves.
//
// Type strings are the window system's target names: the engine's known kinds map to them
// through XoRawClipboardKnownType, and scripts see them as the keys of the raw data.
#pragma once

#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XoRawClipboard;

// The engine's known kinds of clipboard data, indexes of XoRawClipboardKnownType.
enum XoClipboardKind : uint32_t {
    kXoClipboardKindTextUTF8 = 0,
    kXoClipboardKindTextUTF16 = 1,
    kXoClipboardKindTextCode3 = 2,
    kXoClipboardKindTextCode2 = 3,
    kXoClipboardKindTextNative = 4,
    kXoClipboardKindRTF = 5,
    kXoClipboardKindHTML = 6,
    kXoClipboardKindPNG = 7,
    kXoClipboardKindGIF = 8,
    kXoClipboardKindJPEG = 9,
    kXoClipboardKindTIFF = 10,
    kXoClipboardKindMetafile = 11,
    kXoClipboardKindEnhancedMetafile = 12,
    kXoClipboardKindDIB = 13,
    kXoClipboardKindDIBV5 = 14,
    kXoClipboardKindObjects = 15,
    kXoClipboardKindStyledText = 16,
    kXoClipboardKindFileItem = 17,
    kXoClipboardKindFileList = 18,
    kXoClipboardKindCount = 21,
};

// The type string of a kind ("UTF8_STRING", "STRING", "text/rtf", "text/html", "image/png",
// "image/gif", "image/jpeg", "image/tiff", "image/x-wmf", "image/x-emf", "image/bmp" for the
// version-5 bitmap, the engine's two private formats, "text/uri-list"); null for kinds this
// platform has no type for (UTF-16 text, the codes 2 and 3, the plain bitmap, one-file items).
const char* XoRawClipboardKnownType(uint32_t kind);

// One representation: its type and its bytes (null until an external one is fetched).
struct XoRawClipboardRep {
    std::string type;
    XoAutoRef<XoData> data;
    bool fetched = false;
};

// The window system's clipboard under the system flavour (registered by a screen).
class XoClipboardTransport {
  public:
    virtual ~XoClipboardTransport() = default;
    // Makes the engine the clipboard's owner, answering other programs from these
    // representations (none: an empty item of the engine's); false when refused.
    virtual bool offer(const std::vector<XoRawClipboardRep>& representations) = 0;
    // Gives the ownership up (the engine's clipboard was emptied).
    virtual void release() = 0;
    // Whether the engine's last offer is still the window system's clipboard.
    virtual bool isOwner() = 0;
    // The types another program offers (none when the clipboard has no owner); false when the
    // owner does not answer in time.
    virtual bool readTypes(std::vector<std::string>& r_types) = 0;
    // The bytes of one type from the other program; false when it refuses or does not answer.
    virtual bool readData(const std::string& type, XoDataRef& r_data) = 0;
    // At exit: hands the data to a clipboard manager, when the window system has one.
    virtual void flush() = 0;
};

// The screen's transport for the system clipboard; null when the screen goes.
void XoClipboardSetSystemTransport(XoClipboardTransport* transport);
XoClipboardTransport* XoClipboardGetSystemTransport();
// The screen's transport for the data of a drag between programs (the drag board reads a drop's
// data through it; a drag leaving the engine offers the board through it); null when none.
void XoClipboardSetDragTransport(XoClipboardTransport* transport);
XoClipboardTransport* XoClipboardGetDragTransport();
// The screen's transport for the selection clipboard (the X PRIMARY selection); null when none.
void XoClipboardSetSelectionTransport(XoClipboardTransport* transport);
XoClipboardTransport* XoClipboardGetSelectionTransport();

class XoRawClipboardItem {
  public:
    XoRawClipboardItem(XoRawClipboard* owner, bool external) : m_owner(owner), m_external(external) {}

    uint32_t getRepresentationCount() { return uint32_t(m_representations.size()); }
    const std::string& getTypeAt(uint32_t index) { return m_representations[index].type; }
    // The bytes of a representation (fetched from the other program once for an external one);
    // false when they cannot be had.
    bool copyDataAt(uint32_t index, XoDataRef& r_data);
    bool isExternal() const { return m_external; }
    // Replaces the data of a type that compares caselessly equal, else appends; false for an
    // external item. A PNG, GIF or JPEG brings its first frame as "image/bmp" (a bitmap file with
    // a version-5 header, 32 bits a pixel) when the item has none, for programs that read only
    // bitmaps.
    bool addRepresentation(const std::string& type, XoDataRef data);
    // Exact comparisons of the type.
    bool hasRepresentation(const char* type);
    bool fetchRepresentationByType(const char* type, XoDataRef& r_data);
    const std::vector<XoRawClipboardRep>& representations() const { return m_representations; }
    // An external item's types as the other program lists them (their data fetched on demand).
    void setExternalTypes(const std::vector<std::string>& types);

  private:
    XoRawClipboard* m_owner;
    bool m_external;
    std::vector<XoRawClipboardRep> m_representations;
};

class XoRawClipboard {
  public:
    virtual ~XoRawClipboard() = default;

    uint32_t getItemCount() const { return m_item ? 1 : 0; }
    XoRawClipboardItem* getItemAtIndex(uint32_t index) const { return index == 0 ? m_item.get() : nullptr; }
    uint32_t getMaximumItemCount() const { return 1; }
    // Drops the current item: modified set, external cleared.
    void clear();
    virtual bool isOwned() = 0;
    bool isExternalData() const { return m_external; }
    // A new own item becomes current when there is none (null when one exists).
    XoRawClipboardItem* createNewItem();
    // True, setting modified, for the current item only.
    bool pushItem(XoRawClipboardItem* item);
    virtual bool pushUpdates() = 0;
    virtual bool pullUpdates() = 0;
    virtual bool flushData() = 0;
    bool isModified() const { return m_modified; }
    void setModified() { m_modified = true; }

    // The transfer encodings of file lists (text/uri-list: file URLs, each percent-encoded and
    // ended by CR LF; only file URLs read back, as paths joined by line feeds), of HTML (the
    // document as it is) and of bitmaps (a whole BMP file either way).
    bool encodeFileListForTransfer(XoStringRef lines, XoDataRef& r_data) const;
    bool decodeTransferredFileList(XoDataRef data, XoStringRef& r_lines) const;
    bool encodeHTMLFragmentForTransfer(XoDataRef fragment, XoDataRef& r_data) const;
    bool decodeTransferredHTML(XoDataRef data, XoDataRef& r_html) const;
    bool encodeBMPForTransfer(XoDataRef bmp, XoDataRef& r_data) const;
    bool decodeTransferredBMP(XoDataRef data, XoDataRef& r_bmp) const;

    // Fetches an external representation's bytes (the system flavour asks its transport).
    virtual bool fetchExternal(const std::string& type, XoDataRef& r_data);
    // Replaces the content by another program's item of these types (their data fetched on
    // demand): what a drag from another program carries.
    void setExternalItem(const std::vector<std::string>& types);

  protected:
    std::unique_ptr<XoRawClipboardItem> m_item;
    bool m_modified = false;
    bool m_external = false;
};

// The flavours: private, system, the selection clipboard's (the system flavour over the selection
// transport), and the drag board's (private, but a drop from another program reads its data
// through the drag transport).
std::unique_ptr<XoRawClipboard> XoRawClipboardCreatePrivate();
std::unique_ptr<XoRawClipboard> XoRawClipboardCreateSystem();
std::unique_ptr<XoRawClipboard> XoRawClipboardCreateSelection();
std::unique_ptr<XoRawClipboard> XoRawClipboardCreateDrag();
