// The engine clipboard: one clipboard over a raw clipboard (raw_clipboard.h), turning the
// engine's notions (plain text, styled text, RTF, HTML, images, file lists, pickled objects,
// private data) into representations of known kinds and back. The raw clipboard is read on the
// first lock (pull) and written on the last unlock (push), so a nested lock pulls once and
// pushes once.
//
// Three live for the engine's life: `Xoclipboard` (the system clipboard), `Xodragboard` (the
// drag board, locked from its creation, never pulled: the engine's own drags keep their data in
// the process, a drag from another program is an external item read through the drag transport)
// and `Xoselection` (the selection clipboard: the selected text of fields, the X PRIMARY selection
// on a screen, in the process without one; its private data goes at each first lock while
// another program owns it).
//
// Every operation answers false when the raw clipboard refuses a step, a conversion fails or
// memory runs out; callers turn false into their own messages. Fetches answer false when the
// kind is absent. Out values are new references.
#pragma once

#include "services/clipboard/raw_clipboard.h"

#include "foundation/values/value.h"

#include <cstdint>
#include <memory>

class XoField;
class XoParagraph;

class XoClipboard {
  public:
    XoClipboard(std::unique_ptr<XoRawClipboard> raw, bool dragboard);
    ~XoClipboard();
    XoClipboard(const XoClipboard&) = delete;
    XoClipboard& operator=(const XoClipboard&) = delete;

    bool lock();
    bool unlock();
    bool isLocked() const { return m_lock_count > 0; }
    bool clear();
    bool pullUpdates();
    bool pushUpdates(bool force);
    void releaseExternalData();
    void flush();
    bool isOwned();
    bool isEmpty();
    bool isDragboard() const { return m_dragboard; }
    XoRawClipboard* getRawClipboard() const { return m_raw.get(); }
    // After representations were added to the raw clipboard directly: pushed at the last unlock.
    void setPushPending() { m_push_pending = true; }

    bool addText(XoStringRef text);
    bool addFileList(XoStringRef lines);
    bool addStyledText(XoDataRef pickled);
    bool addStyledTextArray(XoArrayRef array);
    bool addRTFText(XoDataRef rtf);
    bool addHTMLText(XoStringRef html);
    bool addRTF(XoDataRef rtf);
    bool addHTML(XoStringRef html);
    bool addImage(XoDataRef data);
    bool addPNG(XoDataRef data);
    bool addGIF(XoDataRef data);
    bool addJPEG(XoDataRef data);
    bool addWinDIB(XoDataRef bmp);
    bool addWinMetafile(XoDataRef data);
    bool addWinEnhMetafile(XoDataRef data);
    bool addObjects(XoDataRef data);
    // Data kept in the engine only; null clears it.
    bool setPrivateData(XoDataRef data);

    bool hasText();
    bool hasFileList();
    bool hasObjects();
    bool hasStyledText();
    bool hasRTF();
    bool hasHTML();
    bool hasPNG();
    bool hasGIF();
    bool hasJPEG();
    bool hasWinDIB();
    bool hasWinMetafile();
    bool hasWinEnhMetafile();
    bool hasImage();
    bool hasTextCompatible();
    bool hasStyledTextCompatible();
    bool hasPrivateData() const { return m_private.get() != nullptr; }

    bool copyAsText(XoStringRef& r_text);
    bool copyAsFileList(XoStringRef& r_lines);
    bool copyAsStyledText(XoDataRef& r_pickled);
    bool copyAsStyledTextArray(XoArrayRef& r_array);
    bool copyAsRTFText(XoDataRef& r_rtf);
    bool copyAsHTMLText(XoStringRef& r_html);
    bool copyAsRTF(XoDataRef& r_rtf);
    bool copyAsHTML(XoStringRef& r_html);
    bool copyAsPNG(XoDataRef& r_data);
    bool copyAsGIF(XoDataRef& r_data);
    bool copyAsJPEG(XoDataRef& r_data);
    bool copyAsWinDIB(XoDataRef& r_bmp);
    bool copyAsWinMetafile(XoDataRef& r_data);
    bool copyAsWinEnhMetafile(XoDataRef& r_data);
    bool copyAsImage(XoDataRef& r_data);
    bool copyAsObjects(XoDataRef& r_data);
    bool copyPrivateData(XoDataRef& r_data);
    // The paragraphs a paste into the field takes, owned by it: the styled text when there is
    // one (null when it does not read: hostile or damaged data pastes nothing), else the text.
    XoParagraph* copyAsParagraphs(XoField* field);

  private:
    // The raw clipboard's current item, or a new one; a push is pending after it.
    XoRawClipboardItem* getOrCreateItem();
    bool hasKind(uint32_t kind);
    bool fetchKind(uint32_t kind, XoDataRef& r_data);
    bool addKind(XoRawClipboardItem* item, uint32_t kind, XoDataRef data);
    bool addTextToItem(XoRawClipboardItem* item, XoStringRef text);
    // The lock of an add: foreign content goes first, so engine data never mixes with it.
    bool beginAdd();

    std::unique_ptr<XoRawClipboard> m_raw;
    uint32_t m_lock_count = 0;
    XoAutoRef<XoData> m_private;
    bool m_push_pending = false;
    bool m_dragboard = false;
};

// The engine's three clipboards (null before XoClipboardsCreate and after XoClipboardsDestroy).
extern XoClipboard* Xoclipboard;
extern XoClipboard* Xodragboard;
extern XoClipboard* Xoselection;
// Makes the three in their order (system, drag board, selection) once; false when memory runs out.
bool XoClipboardsCreate();
// Flushes the system clipboard and frees the three.
void XoClipboardsDestroy();

// The styled-text conversions (through the template field). A pickled styled text is a
// "ZARB8100" record of one styled-text carrier.
bool XoStyledTextToText(XoDataRef pickled, XoStringRef& r_text);
bool XoStyledTextToStyledArray(XoDataRef pickled, XoArrayRef& r_array);
bool XoStyledTextFromStyledArray(XoArrayRef array, XoDataRef& r_pickled);
bool XoStyledTextFromText(XoStringRef text, XoDataRef& r_pickled);
// RTF (native bytes) and HTML (a string) of pickled styled text, and back.
bool XoStyledTextToRTF(XoDataRef pickled, XoDataRef& r_rtf);
bool XoStyledTextToHTML(XoDataRef pickled, XoStringRef& r_html);
bool XoStyledTextFromRTF(XoDataRef rtf, XoDataRef& r_pickled);
bool XoStyledTextFromHTML(XoStringRef html, XoDataRef& r_pickled);
// Pickles a paragraph list (left as it is) as styled text.
bool XoStyledTextFromParagraphs(const XoParagraph* paragraphs, XoDataRef& r_pickled);
// The paragraphs of pickled styled text, owned by the field; null when the data is no styled
// text (another object kind, damage, hostile input).
XoParagraph* XoStyledTextToParagraphs(XoDataRef pickled, XoField* field);
