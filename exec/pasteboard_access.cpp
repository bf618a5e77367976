// The clipboard and the drag board as scripts see them: the clipboard function, the keys of
// the data properties and the tests whether a name is among them, the plain, raw and full data
// properties, the script's clipboard locks, copy, cut and paste; the drag state and the custom
// colours of the colour chooser. Every "clipboard" name works on the system clipboard, every
// "drag" name on the drag board.
#include "exec/library_pasteboard.h"
#include "images/mutable_image_rep.h"

#include "fields/field.h"
#include "fields/field_ranges.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/selected_list.h"
#include "runtime/colour_parsing.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/script_errors.h"
#include "services/clipboard/clipboard.h"
#include "stacks/object_paste.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

// Gives scripts one route to two boards: each public entry picks SystemBoard() or DragBoard() and
// hands the pointer to a shared helper for the plain, raw or full form. Plain and full helpers
// hold a BoardLock while they work, while raw helpers demand that the board is locked already. A
// key goes through TypeFromName() to a TransferType, and FetchOfType() and AddOfType() turn that
// into the board's own calls. Copy and cut try the focus field, then the edited image, then the
// selected objects. The counter below remembers the script's locks on the system clipboard so that
// they can be given back.
uint32_t Xoclipboardlocks = 0;

namespace {

// These values are single bits: move 1, copy 2, link 4. The set table after it holds the powers
// instead, so "copy" is 1 there and 1 << 1 = 2 here. A new action needs a row in both tables, and
// the row counts in the two type records near the end raised to match.
constexpr XoPropertyEnumRow kDragActionRows[] = {
    {"none", 0, false}, {"move", 1, false}, {"copy", 2, false}, {"link", 4, false}};
constexpr XoPropertySetRow kAllowableDragActionRows[] = {{"move", 0}, {"copy", 1}, {"link", 2}};

struct ChooserColour {
    uint8_t red, green, blue;
};
// Starts as sixteen times 0,0,0. Black doubles as "not set": the getter gives an empty line for
// it, and the setter stores it for an empty or missing line.
std::array<ChooserColour, 16> s_chooser_colours = {};

// Sets the status and nothing more, so the caller must still leave by itself. Being void, it can
// stand in "return Fail(context);" of another void function.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// The transfer types named by the keys of the data properties.
enum TransferType : uint32_t {
    // The numeric order is relied on. Each value indexes kTypeNames, text to htmltext (1 to 6) is
    // tested as a range by IsAmongData() and PlainPairAllowed(), and SetData() drops whatever lies
    // above kTypeObjects (10). A type put in the middle shifts all three.
    kTypeNone = 0,
    kTypeText = 1,
    kTypeUnicode = 2,
    kTypeStyles = 3,
    kTypeStyledText = 4,
    kTypeRtfText = 5,
    kTypeHtmlText = 6,
    kTypeImage = 7,
    kTypeFiles = 8,
    kTypePrivate = 9,
    kTypeObjects = 10,
    kTypeRtf = 11,
    kTypeHtml = 12,
    kTypePng = 13,
    kTypeGif = 14,
    kTypeJpeg = 15,
    kTypeWindowsBitmap = 16,
    kTypeWindowsMetafile = 17,
    kTypeWindowsEnhancedMetafile = 18,
};

// One name per TransferType value, in the same order; TypeFromName() runs from kTypeText to the
// last type and would read past the end if a name were missing. The empty first entry keeps the
// index in step and is never compared.
constexpr const char* kTypeNames[] = {
    "",
    "text",
    "unicode",
    "styles",
    "styledtext",
    "rtftext",
    "htmltext",
    "image",
    "files",
    "private",
    "objects",
    "rtf",
    "html",
    "png",
    "gif",
    "jpeg",
    "windows bitmap",
    "windows metafile",
    "windows enhanced metafile",
};

// A null name and an empty one both mean "no key". What follows differs by property: the plain
// ones take it as text, the setters of the raw and full ones expect a whole array, and their
// getters raise an error.
bool KeyIsEmpty(XoNameRef key) {
    return key == nullptr || XoStringIsEmpty(XoNameGetString(key));
}

// The type of a key; with the text form "rtf" and "html" are the text conversions.
uint32_t TypeFromName(XoNameRef key, bool text_form) {
    if (key == nullptr) return kTypeNone;
    XoStringRef name = XoNameGetString(key);
    // The comparison ignores case, so "RTF" and "rtf" are one key. A name that matches no entry
    // ends as kTypeNone, which callers treat as unknown.
    for (uint32_t type = kTypeText; type <= kTypeWindowsEnhancedMetafile; type++) {
        if (!XoStringIsEqualToCString(name, kTypeNames[type], kXoStringOptionsCaseless)) continue;
        // With the text form the key "rtf" matches entry 11 but is answered as 5, the same type as
        // "rtftext"; "html" goes from 12 to 6 likewise. The plain properties therefore never see
        // kTypeRtf or kTypeHtml, whereas the full ones keep the two kinds apart.
        if (text_form && type == kTypeRtf) return kTypeRtfText;
        if (text_form && type == kTypeHtml) return kTypeHtmlText;
        return type;
    }
    return kTypeNone;
}

// The content type: objects, a file list, text of any form, an image, private data, else none.
uint32_t ContentType(XoClipboard& board) {
    // The order decides when a board holds several forms. PutObjects() may add a picture beside a
    // single image object, and such a board must still count as objects, not as an image. The
    // caller holds a lock while asking.
    if (board.hasObjects()) return kTypeObjects;
    if (board.hasFileList()) return kTypeFiles;
    if (board.hasTextCompatible()) return kTypeText;
    if (board.hasImage()) return kTypeImage;
    if (board.hasPrivateData()) return kTypePrivate;
    return kTypeNone;
}

// The boards are created before the global is read, since reading it first could give a pointer
// from before they existed. Callers still allow for null, either through BoardLock or with a test
// of their own.
XoClipboard* SystemBoard() {
    XoClipboardsCreate();
    return Xoclipboard;
}

XoClipboard* DragBoard() {
    XoClipboardsCreate();
    return Xodragboard;
}

// A lock held for one operation; the lock's answer says whether the board could be read.
class BoardLock {
  public:
    // A null board gives ok() false and no lock() call, so callers can pass SystemBoard() or
    // DragBoard() straight in and test once. After ok() is true the board pointer may be
    // dereferenced.
    explicit BoardLock(XoClipboard* board) : m_board(board) { m_ok = board != nullptr && board->lock(); }
    // Unlocks whenever there is a board, also when lock() answered false, so that each lock() call
    // is matched by one unlock(). The answer of unlock() is dropped here; code that must know
    // whether the board was written out locks by hand, as PutObjects() does.
    ~BoardLock() {
        if (m_board != nullptr) m_board->unlock();
    }
    // A copy would unlock the same board a second time.
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;
    bool ok() const { return m_ok; }

  private:
    XoClipboard* m_board;
    bool m_ok = false;
};

// Hands the caller a new reference to data of length zero. On failure r_value is left untouched.
bool EmptyData(XoValueRef& r_value) {
    XoDataRef empty = nullptr;
    if (!XoDataCreateWithBytes(nullptr, 0, empty)) return false;
    r_value = empty;
    return true;
}

// For reads that find nothing: the script gets empty data and a message in the result, and the
// status stays good. The status turns to an error just when the empty data cannot be made.
void AnswerEmptyData(XoExecContext& context, XoValueRef& r_value, const char* result) {
    if (!EmptyData(r_value)) return Fail(context);
    if (result != nullptr) context.setResultCString(result);
}

bool MakeString(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}

void AnswerString(XoExecContext& context, const std::string& text, XoStringRef& r_string) {
    if (!MakeString(text, r_string)) Fail(context);
}

// A value converted to another execution type; the status is left as it was on failure.
bool Convert(XoExecContext& context, XoValueRef value, uint32_t to_type, XoValueRef& r_value) {
    // On success r_value holds a reference the caller must release; on failure it is not written.
    // The value is retained for the payload because the caller keeps its own reference, and
    // nothing here releases that extra one: the conversion is counted on to use it up.
    XoExecValuePayload from;
    from.value = value != nullptr ? XoValueRetainAs(value) : nullptr;
    XoExecValuePayload to;
    // A failed conversion may leave an error status behind. The old one is put back so that the
    // caller can choose what failure means, such as raising its own error with the key in it.
    uint32_t status = context.status;
    if (!XoExecValueConvert(context, kXoExecValueTypeValue, from, to_type, to)) {
        context.status = status;
        return false;
    }
    r_value = to.value;
    return true;
}

// The cast holds because Convert() was asked for a string. ToData() and the last part of ToArray()
// rest on the same reasoning, and all three pass the new reference to the caller.
bool ToString(XoExecContext& context, XoValueRef value, XoStringRef& r_string) {
    XoValueRef converted = nullptr;
    if (!Convert(context, value, kXoExecValueTypeString, converted)) return false;
    r_string = static_cast<XoStringRef>(converted);
    return true;
}

bool ToData(XoExecContext& context, XoValueRef value, XoDataRef& r_data) {
    XoValueRef converted = nullptr;
    if (!Convert(context, value, kXoExecValueTypeData, converted)) return false;
    r_data = static_cast<XoDataRef>(converted);
    return true;
}

bool ToArray(XoExecContext& context, XoValueRef value, XoArrayRef& r_array) {
    // An array is passed on as it is, with a reference added, so that the caller releases the
    // result the same way whether or not a conversion took place.
    if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeArray) {
        r_array = static_cast<XoArrayRef>(XoValueRetainAs(value));
        return true;
    }
    XoValueRef converted = nullptr;
    if (!Convert(context, value, kXoExecValueTypeArray, converted)) return false;
    r_array = static_cast<XoArrayRef>(converted);
    return true;
}

// --- keys and their tests ----------------------------------------------------------------------

std::string JoinLines(std::initializer_list<const char*> keys) {
    std::string text;
    for (const char* key : keys) {
        if (!text.empty()) text.push_back('\n');
        text += key;
    }
    return text;
}

void KeysOfData(XoExecContext& context, XoClipboard* board, XoStringRef& r_string) {
    BoardLock lock(board);
    // An unreadable board is no script error: the answer is an empty string and the reason goes
    // into the result. KeysOfFullData() answers empty as well but leaves the result alone.
    if (!lock.ok()) {
        context.setResultCString("unable to query clipboard");
        return AnswerString(context, "", r_string);
    }
    std::string keys;
    // The list follows from the content type alone, not from which forms are present. It is
    // shorter than what IsAmongData() accepts: "styledtext" is not listed for text content, yet
    // the test says true for it. An empty board falls to the default and gives an empty list.
    switch (ContentType(*board)) {
    case kTypeText:
        keys = JoinLines({"text", "unicode", "styles", "rtf", "html"});
        break;
    case kTypeFiles:
        keys = JoinLines({"files", "text"});
        break;
    case kTypeImage:
        keys = "image";
        break;
    case kTypePrivate:
        keys = "private";
        break;
    case kTypeObjects:
        keys = "objects";
        break;
    default:
        break;
    }
    AnswerString(context, keys, r_string);
}

void KeysOfRawData(XoExecContext& context, XoClipboard* board, XoStringRef& r_string) {
    // Raw access takes no lock of its own but insists on one being held, so that several raw calls
    // in a row look at the same locked board. A missing board raises the same error.
    if (board == nullptr || !board->isLocked())
        return context.raiseError(kXoExecErrorPasteboardNotLocked, nullptr);
    std::string keys;
    // Raw data is read from the first item alone. With no item the list of keys is empty, which is
    // not an error.
    if (XoRawClipboardItem* item = board->getRawClipboard()->getItemAtIndex(0)) {
        for (uint32_t i = 0; i < item->getRepresentationCount(); i++) {
            if (i > 0) keys.push_back('\n');
            keys += item->getTypeAt(i);
        }
    }
    AnswerString(context, keys, r_string);
}

void KeysOfFullData(XoExecContext& context, XoClipboard* board, XoStringRef& r_string) {
    BoardLock lock(board);
    if (!lock.ok()) return AnswerString(context, "", r_string);
    std::string keys;
    // Takes the outcome of a test and adds the key when it holds, with a line break before each
    // key but the first.
    auto add = [&](bool present, const char* key) {
        if (!present) return;
        if (!keys.empty()) keys.push_back('\n');
        keys += key;
    };
    // Four keys hang on this one answer, since the board converts between the styled forms. Unlike
    // KeysOfData(), the list is built from separate tests, so one board can show "image" and "png"
    // together. "unicode" is left out, in line with GetFullData(), which refuses it.
    bool styled = board->hasStyledTextCompatible();
    add(board->hasTextCompatible() || board->hasFileList(), "text");
    for (const char* key : {"rtftext", "htmltext", "styles", "styledtext"})
        add(styled, key);
    add(board->hasImage(), "image");
    add(board->hasPNG(), "png");
    add(board->hasGIF(), "gif");
    add(board->hasJPEG(), "jpeg");
    add(board->hasWinDIB(), "windows bitmap");
    add(board->hasWinMetafile(), "windows metafile");
    add(board->hasWinEnhMetafile(), "windows enhanced metafile");
    add(board->hasRTF(), "rtf");
    add(board->hasHTML(), "html");
    add(board->hasObjects(), "objects");
    add(board->hasFileList(), "files");
    add(board->hasPrivateData(), "private");
    AnswerString(context, keys, r_string);
}

bool IsAmongData(XoClipboard* board, XoNameRef key) {
    BoardLock lock(board);
    if (!lock.ok()) return false;
    // Keys are read in the text form here. On text content "rtf" becomes 5, which lies within 2 to
    // 6, so the answer is true; "png" on image content is 13 against 7, so it is false even if a
    // PNG is there. File content also answers to "text".
    uint32_t type = TypeFromName(key, true);
    uint32_t content = ContentType(*board);
    if (type == kTypeNone || content == kTypeNone) return false;
    if (type == content) return true;
    if (content == kTypeFiles) return type == kTypeText;
    if (content == kTypeText) return type >= kTypeUnicode && type <= kTypeHtmlText;
    return false;
}

// The return value says whether there is an answer; the answer itself is in r_result. When it
// returns false an error has been raised or the status set, and r_result has not been written.
bool IsAmongRawData(XoExecContext& context, XoClipboard* board, XoNameRef key, bool& r_result) {
    if (board == nullptr || !board->isLocked()) {
        context.raiseError(kXoExecErrorPasteboardNotLocked, key);
        return false;
    }
    XoRawClipboardItem* item = board->getRawClipboard()->getItemAtIndex(0);
    XoAutoRef<XoString> type;
    // No item or no key means "not among the keys", a proper answer rather than a failure.
    if (item == nullptr || key == nullptr) {
        r_result = false;
        return true;
    }
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToWellFormedUTF8(XoNameGetString(key), bytes, count)) {
        Fail(context);
        return false;
    }
    // The converted bytes are the caller's to free, so they are released after the lookup and
    // before returning.
    r_result = item->hasRepresentation(bytes);
    XoMemoryDeleteArray(bytes);
    return true;
}

bool IsAmongFullData(XoClipboard* board, XoNameRef key) {
    BoardLock lock(board);
    if (!lock.ok()) return false;
    // Here "rtf" and "rtftext" are different questions: the first asks for RTF on the board, the
    // second for anything that can be had as styled text. "unicode" has no case and falls to the
    // default, so it is never among the full keys.
    switch (TypeFromName(key, false)) {
    case kTypeText:
        return board->hasTextCompatible() || board->hasFileList();
    case kTypeStyles:
    case kTypeStyledText:
    case kTypeRtfText:
    case kTypeHtmlText:
        return board->hasStyledTextCompatible();
    case kTypeImage:
        return board->hasImage();
    case kTypeFiles:
        return board->hasFileList();
    case kTypePrivate:
        return board->hasPrivateData();
    case kTypeObjects:
        return board->hasObjects();
    case kTypeRtf:
        return board->hasRTF();
    case kTypeHtml:
        return board->hasHTML();
    case kTypePng:
        return board->hasPNG();
    case kTypeGif:
        return board->hasGIF();
    case kTypeJpeg:
        return board->hasJPEG();
    case kTypeWindowsBitmap:
        return board->hasWinDIB();
    case kTypeWindowsMetafile:
        return board->hasWinMetafile();
    case kTypeWindowsEnhancedMetafile:
        return board->hasWinEnhMetafile();
    default:
        return false;
    }
}

// --- data --------------------------------------------------------------------------------------

// Text as UTF-16 in host order.
bool UnicodeData(XoStringRef text, XoValueRef& r_value) {
    XoUnichar* units = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUnicode(text, units, count)) return false;
    XoDataRef data = nullptr;
    // The count is in 16-bit units and the data wants bytes: 3 units give 6 bytes. The units are
    // freed on the next line whether or not the data could be made.
    bool ok = XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(units), count * 2, data);
    XoMemoryDeleteArray(units);
    if (ok) r_value = data;
    return ok;
}

// The data of a transfer type in the form the key asks for; false when it is not there.
bool FetchOfType(XoClipboard& board, uint32_t type, XoValueRef& r_value) {
    // Each case of the switch fills one of these three, and the end of the function picks the one
    // that is not null. The reference the board gave passes to the caller through r_value.
    XoStringRef string = nullptr;
    XoDataRef data = nullptr;
    XoArrayRef array = nullptr;
    bool ok = false;
    switch (type) {
    case kTypeText:
        ok = board.copyAsText(string);
        break;
    // The board has no call for this form, so the text is fetched and converted here. The text is
    // released on return, and the data made from it is what the caller gets.
    case kTypeUnicode: {
        XoAutoRef<XoString> text;
        return board.copyAsText(text.out()) && UnicodeData(text.get(), r_value);
    }
    case kTypeStyles:
        ok = board.copyAsStyledText(data);
        break;
    case kTypeStyledText:
        ok = board.copyAsStyledTextArray(array);
        break;
    case kTypeRtfText:
        ok = board.copyAsRTFText(data);
        break;
    case kTypeHtmlText:
        ok = board.copyAsHTMLText(string);
        break;
    case kTypeImage:
        ok = board.copyAsImage(data);
        break;
    case kTypeFiles:
        ok = board.copyAsFileList(string);
        break;
    case kTypePrivate:
        ok = board.copyPrivateData(data);
        break;
    case kTypeObjects:
        ok = board.copyAsObjects(data);
        break;
    case kTypeRtf:
        ok = board.copyAsRTF(data);
        break;
    case kTypeHtml:
        ok = board.copyAsHTML(string);
        break;
    case kTypePng:
        ok = board.copyAsPNG(data);
        break;
    case kTypeGif:
        ok = board.copyAsGIF(data);
        break;
    case kTypeJpeg:
        ok = board.copyAsJPEG(data);
        break;
    case kTypeWindowsBitmap:
        ok = board.copyAsWinDIB(data);
        break;
    case kTypeWindowsMetafile:
        ok = board.copyAsWinMetafile(data);
        break;
    case kTypeWindowsEnhancedMetafile:
        ok = board.copyAsWinEnhMetafile(data);
        break;
    default:
        break;
    }
    if (!ok) return false;
    r_value = string != nullptr ? XoValueRef(string) : data != nullptr ? XoValueRef(data) : XoValueRef(array);
    return true;
}

// Whether the plain data of a content type can be had as the key's type.
bool PlainPairAllowed(uint32_t content, uint32_t type) {
    // Text content can be had as any of types 1 to 6, files as a list or as text, and the other
    // kinds as themselves alone. The key "png" on an image board is 13 against 7 and is refused;
    // that form is reached through the full properties.
    switch (content) {
    case kTypeText:
        return type >= kTypeText && type <= kTypeHtmlText;
    case kTypeImage:
    case kTypePrivate:
    case kTypeObjects:
        return type == content;
    case kTypeFiles:
        return type == kTypeText || type == kTypeFiles;
    default:
        return false;
    }
}

void GetData(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef& r_value) {
    BoardLock lock(board);
    if (!lock.ok()) return AnswerEmptyData(context, r_value, "unable to query clipboard");
    // No key asks for text, whatever the board holds. With an image on the board that ends as
    // "format not available" and empty data, not as the image.
    uint32_t type = KeyIsEmpty(key) ? uint32_t(kTypeText) : TypeFromName(key, true);
    uint32_t content = ContentType(*board);
    if (!PlainPairAllowed(content, type)) return AnswerEmptyData(context, r_value, "format not available");
    // Files asked for as text are the file list.
    if (content == kTypeFiles) type = kTypeFiles;
    // The form can still fail to arrive after the pair was allowed, for instance when the board
    // cannot convert it. The script sees the same answer as for a pair that is not allowed.
    if (!FetchOfType(*board, type, r_value)) AnswerEmptyData(context, r_value, "format not available");
}

// Adds a value as a transfer type (the plain and full forms share these); false when the value
// does not convert or the board refuses it.
bool AddOfType(XoExecContext& context, XoClipboard& board, uint32_t type, XoValueRef value) {
    // Handles the types that need a string, decoded text or an array. The rest fall through to one
    // conversion to data and the second switch, so a new binary type needs a case just there.
    // Values made here are released on return by their XoAutoRef.
    switch (type) {
    case kTypeText:
    case kTypeFiles:
    case kTypeHtmlText:
    case kTypeHtml: {
        XoAutoRef<XoString> text;
        if (!ToString(context, value, text.out())) return false;
        if (type == kTypeText) return board.addText(text.get());
        if (type == kTypeFiles) return board.addFileList(text.get());
        return type == kTypeHtml ? board.addHTML(text.get()) : board.addHTMLText(text.get());
    }
    // The reverse of UnicodeData(): the bytes are taken as little-endian UTF-16 and added as
    // ordinary text. The && chain stops at the first step that fails, so the board gets nothing
    // from bytes that did not decode.
    case kTypeUnicode: {
        XoAutoRef<XoData> data;
        XoAutoRef<XoString> text;
        return ToData(context, value, data.out()) &&
               XoStringDecode(data.get(), kXoStringEncodingUTF16LE, false, text.out()) &&
               board.addText(text.get());
    }
    case kTypeStyledText: {
        XoAutoRef<XoArray> array;
        // A value that is no array, null included, is not converted: an empty array is added in
        // its place. An array is passed on with a reference of its own, which the XoAutoRef gives
        // back.
        if (value == nullptr || XoValueGetTypeCode(value) != kXoValueTypeCodeArray) {
            if (!XoArrayCreateMutable(array.out())) return false;
        } else {
            array.reset(static_cast<XoArrayRef>(XoValueRetainAs(value)));
        }
        return board.addStyledTextArray(array.get());
    }
    default:
        break;
    }
    XoAutoRef<XoData> data;
    // Conversion comes before the type is looked at, so an unknown type with a good value is
    // turned down by the default case below, and a value that does not convert never reaches the
    // board.
    if (!ToData(context, value, data.out())) return false;
    switch (type) {
    case kTypeStyles:
        return board.addStyledText(data.get());
    case kTypeRtfText:
        return board.addRTFText(data.get());
    case kTypeImage:
        return board.addImage(data.get());
    case kTypePrivate:
        return board.setPrivateData(data.get());
    case kTypeObjects:
        return board.addObjects(data.get());
    case kTypeRtf:
        return board.addRTF(data.get());
    case kTypePng:
        return board.addPNG(data.get());
    case kTypeGif:
        return board.addGIF(data.get());
    case kTypeJpeg:
        return board.addJPEG(data.get());
    case kTypeWindowsBitmap:
        return board.addWinDIB(data.get());
    case kTypeWindowsMetafile:
        return board.addWinMetafile(data.get());
    case kTypeWindowsEnhancedMetafile:
        return board.addWinEnhMetafile(data.get());
    default:
        return false;
    }
}

void SetData(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef value) {
    if (board == nullptr) return Fail(context);
    BoardLock lock(board);
    // Clearing before the value is looked at is what makes setting the property to empty clear the
    // board. It also means that a later failure leaves the board without its old content.
    board->clear();
    if (!lock.ok()) return Fail(context);
    if (XoValueIsEmpty(value)) return;
    // "rtf" and "html" pass the test that follows because the text form makes them 5 and 6. "png"
    // stays 13, above kTypeObjects, so such a set clears the board and adds nothing, without an
    // error.
    uint32_t type = KeyIsEmpty(key) ? uint32_t(kTypeText) : TypeFromName(key, true);
    // Raw forms and unknown names add nothing.
    if (type == kTypeNone || type > kTypeObjects) return;
    if (!AddOfType(context, *board, type, value)) Fail(context);
}

// The key as the raw type string.
bool TypeString(XoExecContext& context, XoNameRef key, std::string& r_type) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToWellFormedUTF8(XoNameGetString(key), bytes, count)) {
        Fail(context);
        return false;
    }
    // Copied by length into the string so that the converted buffer can be freed at once and
    // callers have nothing to release.
    r_type.assign(bytes, count);
    XoMemoryDeleteArray(bytes);
    return true;
}

// Adds one representation to the first raw item. The caller must have checked that the board
// exists and is locked, as SetRawDataWhole() does. On false the status or an error is already set,
// so callers add no message of their own.
bool SetRawData(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef value) {
    XoRawClipboard* raw = board->getRawClipboard();
    // Content that came from outside cannot be added to through a single key. The whole-array form
    // calls clear() before it gets here.
    if (raw->isExternalData()) {
        context.raiseError(kXoExecErrorPasteboardExternal, key);
        return false;
    }
    XoRawClipboardItem* item = raw->getItemAtIndex(0);
    // The first item is made on demand, so the first key set on an empty board works and later
    // keys join the same item.
    if (item == nullptr) {
        item = raw->createNewItem();
        if (item == nullptr || !raw->pushItem(item)) {
            context.raiseError(kXoExecErrorPasteboardNoItem, key);
            return false;
        }
    }
    // The item is changed directly and not through one of the board's add methods, so the board
    // has to be told separately that there is something to push.
    board->setPushPending();
    std::string type;
    XoAutoRef<XoData> data;
    if (!TypeString(context, key, type)) return false;
    if (!ToData(context, value, data.out()) || !item->addRepresentation(type, data.get())) {
        context.raiseError(kXoExecErrorPasteboardData, key);
        return false;
    }
    return true;
}

void GetRawData(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef& r_value) {
    if (board == nullptr || !board->isLocked())
        return context.raiseError(kXoExecErrorPasteboardNotLocked, key);
    // Raw data has no default form, so a missing key is an error here, where GetData() would take
    // it as text. Testing it first also keeps a null key away from TypeString().
    if (KeyIsEmpty(key)) return context.raiseError(kXoExecErrorPasteboardData, key);
    std::string type;
    if (!TypeString(context, key, type)) return;
    XoRawClipboardItem* item = board->getRawClipboard()->getItemAtIndex(0);
    XoDataRef data = nullptr;
    if (item == nullptr || !item->fetchRepresentationByType(type.c_str(), data))
        return context.raiseError(kXoExecErrorPasteboardData, key);
    r_value = data;
}

void SetRawDataWhole(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef value) {
    if (board == nullptr || !board->isLocked())
        return context.raiseError(kXoExecErrorPasteboardNotLocked, key);
    // With a key, one representation is added beside those already there. The return value can be
    // ignored because SetRawData() has raised its error by then.
    if (!KeyIsEmpty(key)) {
        SetRawData(context, board, key, value);
        return;
    }
    XoAutoRef<XoArray> array;
    // Converted before clear(), so a value that is no array leaves the board as it was.
    if (!ToArray(context, value, array.out())) return context.raiseError(kXoExecErrorPasteboardData, nullptr);
    board->clear();
    uintptr_t position = 0;
    XoNameRef entry_key = nullptr;
    XoValueRef entry_value = nullptr;
    while (XoArrayIterate(array.get(), position, entry_key, entry_value)) {
        // All or nothing: if the third of five entries fails, the two already added are cleared
        // too, and the script sees an empty board with the error and not half an array.
        if (!SetRawData(context, board, entry_key, entry_value)) {
            board->clear();
            return;
        }
    }
}

void GetFullData(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef& r_value) {
    if (KeyIsEmpty(key)) return context.raiseError(kXoExecErrorPasteboardData, key);
    BoardLock lock(board);
    uint32_t type = TypeFromName(key, false);
    // The tests run left to right, so the board is touched by FetchOfType() just when the lock
    // held. Every failure raises the one error with the key, where the plain property would answer
    // with empty data.
    if (!lock.ok() || type == kTypeNone || type == kTypeUnicode || !FetchOfType(*board, type, r_value))
        context.raiseError(kXoExecErrorPasteboardData, key);
}

bool SetFullPair(XoExecContext& context, XoClipboard& board, XoNameRef key, XoValueRef value) {
    uint32_t type = TypeFromName(key, false);
    // Shared by the one-key and array forms. An unknown name and a value the board refuses give
    // the same error, with the key attached so that the bad array entry can be found.
    if (type == kTypeNone || !AddOfType(context, board, type, value)) {
        context.raiseError(kXoExecErrorPasteboardData, key);
        return false;
    }
    return true;
}

void SetFullData(XoExecContext& context, XoClipboard* board, XoNameRef key, XoValueRef value) {
    if (board == nullptr) return Fail(context);
    if (!KeyIsEmpty(key)) {
        BoardLock lock(board);
        // The one-key form does not call clear(), as the array form below does: clearing here
        // would throw away forms that earlier one-key sets had added, so that "png" after "text"
        // would leave the PNG alone.
        board->releaseExternalData();
        SetFullPair(context, *board, key, value);
        return;
    }
    XoAutoRef<XoArray> array;
    // Converted before the board is locked and cleared, so a value that is no array costs the
    // script nothing of what was there.
    if (!ToArray(context, value, array.out())) return context.raiseError(kXoExecErrorPasteboardData, nullptr);
    BoardLock lock(board);
    board->clear();
    uintptr_t position = 0;
    XoNameRef entry_key = nullptr;
    XoValueRef entry_value = nullptr;
    while (XoArrayIterate(array.get(), position, entry_key, entry_value)) {
        if (!SetFullPair(context, *board, entry_key, entry_value)) {
            // As with the raw form, one bad entry empties the board again. The BoardLock is still
            // held at this point and is given back on return.
            board->clear();
            return;
        }
    }
}

} // namespace

// --- functions ---------------------------------------------------------------------------------

void XoPasteboardEvalClipboard(XoExecContext& context, XoNameRef& r_name) {
    XoClipboard* board = SystemBoard();
    BoardLock lock(board);
    // An unreadable board and an empty one differ: the first gives the empty name and a message in
    // the result, the second the word "empty". Both names are retained, since the caller owns what
    // it gets in r_name.
    if (!lock.ok()) {
        context.setResultCString("unable to access clipboard");
        r_name = XoValueRetainAs(kXoEmptyName);
        return;
    }
    const char* name = "empty";
    switch (ContentType(*board)) {
    case kTypeText:
        name = "text";
        break;
    case kTypeImage:
        name = "image";
        break;
    case kTypeFiles:
        name = "files";
        break;
    case kTypePrivate:
        name = "private";
        break;
    case kTypeObjects:
        name = "objects";
        break;
    default:
        break;
    }
    r_name = XoValueRetainAs(XoNAME(name));
}

void XoPasteboardEvalClipboardDataKeys(XoExecContext& context, XoStringRef& r_string) {
    KeysOfData(context, SystemBoard(), r_string);
}
void XoPasteboardEvalDragDataKeys(XoExecContext& context, XoStringRef& r_string) {
    KeysOfData(context, DragBoard(), r_string);
}
void XoPasteboardEvalFullClipboardDataKeys(XoExecContext& context, XoStringRef& r_string) {
    KeysOfFullData(context, SystemBoard(), r_string);
}
void XoPasteboardEvalFullDragDataKeys(XoExecContext& context, XoStringRef& r_string) {
    KeysOfFullData(context, DragBoard(), r_string);
}
void XoPasteboardEvalRawClipboardDataKeys(XoExecContext& context, XoStringRef& r_string) {
    KeysOfRawData(context, SystemBoard(), r_string);
}
void XoPasteboardEvalRawDragDataKeys(XoExecContext& context, XoStringRef& r_string) {
    KeysOfRawData(context, DragBoard(), r_string);
}

// The drag's objects as long ids; empty without a drag.
namespace {
// No object gives a new reference to the empty string, so r_string holds something to release in
// that case as well.
void AnswerLongId(XoExecContext& context, XoObject* object, XoStringRef& r_string) {
    if (object == nullptr) {
        if (!XoStringCopy(kXoEmptyString, r_string)) Fail(context);
        return;
    }
    if (!object->getNameProperty(kXoObjectNameLongId, 0, r_string)) Fail(context);
}
} // namespace

void XoPasteboardEvalDragDestination(XoExecContext& context, XoStringRef& r_string) {
    AnswerLongId(context, Xodragdest.get(), r_string);
}
void XoPasteboardEvalDragSource(XoExecContext& context, XoStringRef& r_string) {
    AnswerLongId(context, Xodragsource.get(), r_string);
}
// The insertion point of the drop: "char P+1 to P of field N", P the characters before it.
void XoPasteboardEvalDropChunk(XoExecContext& context, XoStringRef& r_string) {
    // Without a drop field both the field and its paragraphs are null and the answer is empty. A
    // negative drop position counts as 0: P = 0 gives "char 1 to 0" and P = 5 gives "char 6 to 5",
    // an empty range that marks the point between characters.
    XoField* field = XoField::From(Xodropfield.get());
    XoParagraph* ring = field != nullptr ? field->getParagraphs() : nullptr;
    bool done = ring != nullptr ? XoFieldDescribeCharRange(field, ring, std::max(Xodropchar, 0),
                                                           std::max(Xodropchar, 0), false, r_string)
                                : XoStringCopy(kXoEmptyString, r_string);
    if (!done) Fail(context);
}

// Defines a test and its negation for one board. IsAmong is no parameter of the macro: it is
// looked up when the macro is used, so the #define in force at that moment chooses between the
// plain and the full test.
#define XO_AMONG(Form, Board)                                                                                \
    void XoPasteboardEvalIsAmongTheKeysOfThe##Form(XoExecContext&, XoNameRef key, bool& r_result) {          \
        r_result = IsAmong(Board(), key);                                                                    \
    }                                                                                                        \
    void XoPasteboardEvalIsNotAmongTheKeysOfThe##Form(XoExecContext&, XoNameRef key, bool& r_result) {       \
        r_result = !IsAmong(Board(), key);                                                                   \
    }
// Must be undefined before it is set to the full test, because a second, different #define of one
// name is not allowed.
#define IsAmong IsAmongData
XO_AMONG(ClipboardData, SystemBoard)
XO_AMONG(DragData, DragBoard)
#undef IsAmong
#define IsAmong IsAmongFullData
XO_AMONG(FullClipboardData, SystemBoard)
XO_AMONG(FullDragData, DragBoard)
#undef IsAmong
#undef XO_AMONG

void XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key,
                                                         bool& r_result) {
    IsAmongRawData(context, SystemBoard(), key, r_result);
}
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key,
                                                            bool& r_result) {
    // Negates just an answer that was given. When IsAmongRawData() returns false, r_result was not
    // written, and flipping it would read a value nobody set.
    if (IsAmongRawData(context, SystemBoard(), key, r_result)) r_result = !r_result;
}
void XoPasteboardEvalIsAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool& r_result) {
    IsAmongRawData(context, DragBoard(), key, r_result);
}
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key,
                                                       bool& r_result) {
    if (IsAmongRawData(context, DragBoard(), key, r_result)) r_result = !r_result;
}

// --- commands ----------------------------------------------------------------------------------

void XoPasteboardExecPaste(XoExecContext& context) {
    XoObject* pasted = nullptr;
    if (Xodispatcher == nullptr || !Xodispatcher->paste(pasted, true)) {
        context.setResultCString("can't paste (empty clipboard or locked destination)");
        return;
    }
    // A paste can succeed without handing back an object; "it" then keeps its value. Otherwise
    // "it" becomes the long id of what was pasted.
    if (pasted == nullptr) return;
    XoAutoRef<XoString> id;
    if (!pasted->getNameProperty(kXoObjectNameLongId, 0, id.out())) return Fail(context);
    context.setIt(id.get());
}

void XoPasteboardExecLockClipboard(XoExecContext&) {
    XoClipboard* board = SystemBoard();
    if (board == nullptr) return;
    // Counted whatever lock() answers, which keeps the number of unlock() calls equal to that of
    // lock() calls, as BoardLock does.
    board->lock();
    Xoclipboardlocks++;
}

void XoPasteboardExecUnlockClipboard(XoExecContext&) {
    // With a count of 0 the call does nothing, so an extra unlock in a script cannot undo a lock
    // that a BoardLock or PutObjects() is holding. After two locks and one unlock the count is 1
    // and the board stays locked.
    if (Xoclipboardlocks == 0 || Xoclipboard == nullptr) return;
    Xoclipboardlocks--;
    Xoclipboard->unlock();
}

void XoPasteboardReleaseScriptLocks() {
    // Gives back what scripts left locked. The count goes down even when there is no board, or the
    // loop would not end.
    while (Xoclipboardlocks > 0) {
        Xoclipboardlocks--;
        if (Xoclipboard != nullptr) Xoclipboard->unlock();
    }
}

namespace {

// The focus field's selection: copied, or cut.
bool CopyOrCutFocusSelection(bool cut) {
    XoField* field = XoField::From(Xofocusfield.get());
    // False tells CopyOrCut() to try the next source, so a focused field with nothing selected
    // does not keep the edited image or selected objects from being copied.
    if (field == nullptr || !field->hasSelection()) return false;
    // Done before the field is asked to copy, because this path does not go through SystemBoard().
    XoClipboardsCreate();
    return cut ? field->cutSelection() : field->copySelection();
}

// Pickled objects onto the system clipboard, replacing what it held; false (with the result
// saying so) when the clipboard refuses them. One image goes as its picture as well, for other
// programs (a picture it cannot give leaves the objects alone).
bool PutObjects(XoExecContext& context, XoDataRef data, const std::vector<XoObject*>& objects) {
    XoClipboard* board = SystemBoard();
    // Locked by hand instead of with BoardLock, because the answer of unlock() counts here: a
    // false from it turns the whole copy into a failure.
    bool ok = board != nullptr && board->lock();
    // The earlier answer stands last in the chain so that clear() and addObjects() run even if
    // lock() said false; the outcome is still false then.
    ok = board != nullptr && board->clear() && board->addObjects(data) && ok;
    XoImage* image = objects.size() == 1 ? XoImage::From(objects[0]) : nullptr;
    XoAutoRef<XoData> picture;
    // Just one object that is an image gets a picture. It is added after the objects and its
    // answer is dropped, so a failed picture cannot undo the copy.
    if (ok && image != nullptr && image->getTransferData(picture.out())) board->addImage(picture.get());
    if (board != nullptr && !board->unlock()) ok = false;
    if (!ok) context.setResultCString("unable to write to clipboard");
    return ok;
}

// The image being edited gives its selection (or its whole picture) as PNG; a cut clears it.
bool CopyOrCutImageSelection(XoExecContext& context, bool cut) {
    XoImage* image = XoImageBeingEdited();
    if (image == nullptr || image->getEditableRep() == nullptr) return false;
    XoAutoRef<XoData> picture;
    if (!image->copySelectionData(picture.out())) return false;
    XoClipboard* board = SystemBoard();
    bool ok = board != nullptr && board->lock();
    ok = board != nullptr && board->clear() && board->addImage(picture.get()) && ok;
    if (board != nullptr && !board->unlock()) ok = false;
    // The function returns true even after this message. The image selection was the thing to
    // copy, so CopyOrCut() must not go on and copy the selected objects in its place.
    if (!ok) context.setResultCString("unable to write to clipboard");
    // Cut comes after unlock() has been checked, so the pixels stay in the image if the clipboard
    // did not take them.
    if (ok && cut) image->cutSelection();
    return true;
}

void CopyOrCut(XoExecContext& context, bool cut) {
    if (CopyOrCutFocusSelection(cut)) return;
    if (CopyOrCutImageSelection(context, cut)) return;
    XoAutoRef<XoData> data;
    if (Xoselected != nullptr && Xoselected->pickleSelection(data.out())) {
        // The objects are deleted just when PutObjects() said they are on the clipboard; otherwise
        // a refused cut would lose them.
        if (PutObjects(context, data.get(), Xoselected->getObjects()) && cut)
            Xoselected->deleteCutSelection();
        return;
    }
    // Reached when no source had anything to give. That alone is no error; the status is set just
    // when something on the way left a message in the result, such as a selection that could not
    // be pickled.
    XoValueRef result = XoResultFetchValue();
    if (result != nullptr && !XoValueIsEmpty(result)) Fail(context);
}

void CopyOrCutObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count, bool cut) {
    std::vector<XoObject*> list;
    // Null entries are skipped. If nothing remains, the test below raises the same error as a
    // failed pickling.
    for (uint32_t i = 0; i < count; i++)
        if (objects[i].object != nullptr) list.push_back(objects[i].object);
    XoAutoRef<XoData> data;
    if (list.empty() || !XoPickleObjectsToData(list, data.out()))
        return context.raiseError(kXoExecErrorOutOfMemory, nullptr);
    if (!PutObjects(context, data.get(), list) || !cut) return;
    // Deleting one object can take others in the list with it, so raw pointers would dangle.
    // Handles are made for all of them before the first deletion, and one whose object has gone
    // gives null and is passed over.
    std::vector<XoObjectHandle> held(list.begin(), list.end());
    for (XoObjectHandle& handle : held) {
        XoObject* object = handle.get();
        if (object == nullptr) continue;
        // A refusal ends the loop, and objects deleted before it stay deleted. It becomes an error
        // just when the result holds a message; otherwise the cut stops quietly.
        if (!object->del(true)) {
            XoValueRef result = XoResultFetchValue();
            if (result != nullptr && !XoValueIsEmpty(result))
                return context.raiseError(kXoExecErrorDeleteRefused, nullptr);
            return;
        }
        if (XoStack* stack = XoStack::From(object); stack != nullptr && Xotodestroy != nullptr)
            Xotodestroy->remove(stack);
        object->scheduleDelete(false);
    }
}

void CopyOrCutRange(XoExecContext& context, const XoFieldTextRecord& range, bool cut) {
    XoField* field = XoField::From(range.object);
    if (field == nullptr) return context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
    XoClipboardsCreate();
    // The range is unsigned and the field takes signed positions. Capping first keeps a huge end
    // meaningful: 4294967295 becomes 2147483647, where a plain cast would give -1.
    int32_t start = int32_t(std::min<uint32_t>(range.start, INT32_MAX));
    int32_t finish = int32_t(std::min<uint32_t>(range.finish, INT32_MAX));
    if (cut)
        field->cutRange(range.part, start, finish);
    else
        field->copyRange(range.part, start, finish);
}

} // namespace

void XoPasteboardExecCopy(XoExecContext& context) {
    CopyOrCut(context, false);
}
void XoPasteboardExecCut(XoExecContext& context) {
    CopyOrCut(context, true);
}
void XoPasteboardExecCopyObjectsToClipboard(XoExecContext& context, const XoObjectPtr* objects,
                                            uint32_t count) {
    CopyOrCutObjects(context, objects, count, false);
}
void XoPasteboardExecCutObjectsToClipboard(XoExecContext& context, const XoObjectPtr* objects,
                                           uint32_t count) {
    CopyOrCutObjects(context, objects, count, true);
}
void XoPasteboardExecCopyTextToClipboard(XoExecContext& context, const XoFieldTextRecord& range) {
    CopyOrCutRange(context, range, false);
}
void XoPasteboardExecCutTextToClipboard(XoExecContext& context, const XoFieldTextRecord& range) {
    CopyOrCutRange(context, range, true);
}

// The 4 here and the 3 in the next record are the lengths of the row tables at the top and are not
// derived from them, so a row added there must be counted here.
const XoPropertyEnumType kXoDragActionType = {"Pasteboard.DragAction", 4, kDragActionRows};
const XoPropertySetType kXoAllowableDragActionsType = {"Pasteboard.AllowableDragActions", 3,
                                                       kAllowableDragActionRows};

// --- properties --------------------------------------------------------------------------------

void XoPasteboardGetClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value) {
    GetData(context, SystemBoard(), key, r_value);
}
void XoPasteboardSetClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value) {
    SetData(context, SystemBoard(), key, value);
}
void XoPasteboardGetDragData(XoExecContext& context, XoNameRef key, XoValueRef& r_value) {
    GetData(context, DragBoard(), key, r_value);
}
void XoPasteboardSetDragData(XoExecContext& context, XoNameRef key, XoValueRef value) {
    SetData(context, DragBoard(), key, value);
}
void XoPasteboardGetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value) {
    GetRawData(context, SystemBoard(), key, r_value);
}
void XoPasteboardSetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value) {
    SetRawDataWhole(context, SystemBoard(), key, value);
}
void XoPasteboardGetRawDragData(XoExecContext& context, XoNameRef key, XoValueRef& r_value) {
    GetRawData(context, DragBoard(), key, r_value);
}
void XoPasteboardSetRawDragData(XoExecContext& context, XoNameRef key, XoValueRef value) {
    SetRawDataWhole(context, DragBoard(), key, value);
}
void XoPasteboardGetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value) {
    GetFullData(context, SystemBoard(), key, r_value);
}
void XoPasteboardSetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value) {
    SetFullData(context, SystemBoard(), key, value);
}
void XoPasteboardGetFullDragData(XoExecContext& context, XoNameRef key, XoValueRef& r_value) {
    GetFullData(context, DragBoard(), key, r_value);
}
void XoPasteboardSetFullDragData(XoExecContext& context, XoNameRef key, XoValueRef value) {
    SetFullData(context, DragBoard(), key, value);
}

void XoPasteboardGetDragAction(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = Xodragaction;
}

void XoPasteboardSetDragAction(XoExecContext&, XoNameRef, int32_t value) {
    Xodragaction = value;
}

void XoPasteboardGetAcceptDrop(XoExecContext&, XoNameRef, bool& r_value) {
    // acceptDrop has no storage of its own; it is a view of the drag action, true for move, copy
    // and link alike.
    r_value = Xodragaction != kXoDragActionNone;
}

void XoPasteboardSetAcceptDrop(XoExecContext&, XoNameRef, bool value) {
    // Setting true writes copy whatever was there: a dragAction of move set earlier is replaced.
    // To accept a drop as a move, the script has to set dragAction afterwards.
    Xodragaction = value ? kXoDragActionCopy : kXoDragActionNone;
}

void XoPasteboardGetAllowableDragActions(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = Xoallowedactions;
}

void XoPasteboardSetAllowableDragActions(XoExecContext&, XoNameRef, uint32_t value) {
    Xoallowedactions = value;
}

void XoPasteboardGetDragImage(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = Xodragimage;
}

void XoPasteboardSetDragImage(XoExecContext&, XoNameRef, uint32_t value) {
    Xodragimage = value;
}

void XoPasteboardGetDragImageOffset(XoExecContext&, XoNameRef, XoPoint*& r_value) {
    // r_value must point to the caller's own XoPoint on entry. With a drag image the offset is
    // written into it; without one the pointer itself is set to null, which stands for "no value".
    if (Xodragimage == 0)
        r_value = nullptr;
    else
        *r_value = Xodragimageoffset;
}

void XoPasteboardSetDragImageOffset(XoExecContext&, XoNameRef, const XoPoint* value) {
    // Null leaves the stored offset as it was; it does not reset it to zero.
    if (value != nullptr) Xodragimageoffset = *value;
}

void XoDialogGetColorDialogColors(XoExecContext& context, XoNameRef, XoPropertyList<XoStringRef>& r_value) {
    XoPropertyList<XoStringRef> lines;
    if (!XoPropertyListAllocate(static_cast<uint32_t>(s_chooser_colours.size()), lines)) return Fail(context);
    for (uint32_t i = 0; i < lines.count; i++) {
        const ChooserColour& colour = s_chooser_colours[i];
        // A black entry gives an empty line, so a colour set as "0,0,0" reads back as empty.
        // Others are written as decimals, such as "255,128,0". The list has sixteen lines in
        // either case.
        bool made = colour.red == 0 && colour.green == 0 && colour.blue == 0
                        ? XoStringCopy(kXoEmptyString, lines.items[i])
                        : XoStringFormat(lines.items[i], "%d,%d,%d", colour.red, colour.green, colour.blue);
        if (!made) {
            // The list is still local at this point, so the lines already made must be released
            // here. r_value is assigned once all sixteen exist.
            XoPropertyConvert::Discard(lines);
            return Fail(context);
        }
    }
    r_value = lines;
}

// Lines after the sixteenth are ignored; a line that is no colour leaves its colour as it was.
void XoDialogSetColorDialogColors(XoExecContext&, XoNameRef, XoPropertyList<XoStringRef> value) {
    for (uint32_t i = 0; i < s_chooser_colours.size(); i++) {
        ChooserColour& colour = s_chooser_colours[i];
        // A short list resets the rest: three lines given means colours four to sixteen become
        // black. An empty line in the middle does the same for its own colour.
        if (i >= value.count || XoStringIsEmpty(value.items[i])) {
            colour = {0, 0, 0};
            continue;
        }
        XoColor parsed{};
        if (XoColourParseString(value.items[i], parsed, nullptr) != 1) continue;
        // Parsed components have 16 bits and the table keeps the upper 8: 65535 becomes 255 and
        // 32896 becomes 128.
        colour = {static_cast<uint8_t>(parsed.red >> 8), static_cast<uint8_t>(parsed.green >> 8),
                  static_cast<uint8_t>(parsed.blue >> 8)};
    }
}
