// The end of the message path.
#include "objects/root_object.h"

#include "objects/message_path.h"
#include "objects/object_value_types.h"
#include "objects/property_table.h"

#include "exec/interface_value_types.h"
#include "foundation/text/string.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"

#include <iterator>

namespace {

// The root's defaults, read by an object that inherits a text or colour property and finds no
// value on its way up: black for every colour but back and hilite, which are white; as pixels
// the display's black, background (0xC0C0C0) and white; no pattern.
constexpr uint32_t kBlackPixel = 0x000000;
// The background entry is a mid grey, so a background read as a pixel is 0xC0C0C0 while the same
// default read as a colour is white: the two sets of getters choose their values separately.
constexpr uint32_t kBackgroundPixel = 0xC0C0C0;
constexpr uint32_t kWhitePixel = 0xFFFFFF;

// K is the index of the colour kind, fixed at compile time, so one template serves eight table
// rows. The record arrives untyped: the row must name kNamedColor as its type, because the cast
// writes a whole XoInterfaceNamedColor through r_record.
template <uint32_t K> void GetDefaultColour(XoExecContext&, void* r_record) {
    bool white = K == 1 || K == 2;
    // Channels have 16 bits, so full white is 0xFFFF in each. K = 1 gives (0xFFFF, 0xFFFF, 0xFFFF)
    // named "white"; K = 3 gives (0, 0, 0) named "black".
    uint16_t channel = white ? 0xFFFF : 0;
    *static_cast<XoInterfaceNamedColor*>(r_record) =
        XoInterfaceNamedColorMake(XoColor{channel, channel, channel}, XoSTR(white ? "white" : "black"));
}

template <uint32_t K> void GetDefaultPixel(XoExecContext&, uint32_t& r_pixel) {
    // K = 1 answers the grey, K = 4 white, and each other index from 0 to 7 black. The index
    // follows the pixel rows of kRootRows, so moving a row to another K changes its default.
    r_pixel = K == 1 ? kBackgroundPixel : K == 4 ? kWhitePixel : kBlackPixel;
}

void GetNoPattern(XoExecContext&, uint32_t*& r_pattern) {
    // Null stands for "no pattern" and ends the search of an inheriting object without an error.
    r_pattern = nullptr;
}

void GetTextAlign(XoExecContext&, int32_t& r_align) {
    r_align = 0;
}

// Only 16 bits are written through r_style, so the storage behind kXoObjectTextStyleType has to be
// a uint16_t.
void GetTextStyle(XoExecContext&, void* r_style) {
    *static_cast<uint16_t*>(r_style) = kXoTextStylePlain;
}

void GetTextHeight(XoExecContext&, uint16_t& r_height) {
    r_height = 18;
}

constexpr const XoPropertyCustomType& kNamedColor = kXoInterfaceNamedColorType;

// The second template argument is the setter; null in every row makes the root's defaults read
// only. Rows whose getter takes a void pointer also name a custom type, which tells what the
// pointer refers to.
constexpr XoPropertyInfo kRootRows[] = {
    XoPropertyRow<&XoRootObject::GetTextFont, nullptr>(kXoPropertyIdTextfont),
    XoPropertyRow<&XoRootObject::GetTextSize, nullptr>(kXoPropertyIdTextsize),
    XoPropertyRow<&GetTextAlign, nullptr>(kXoPropertyIdTextalign, kXoObjectTextAlignType),
    XoPropertyRow<&GetTextStyle, nullptr>(kXoPropertyIdTextstyle, kXoObjectTextStyleType),
    XoPropertyRow<&GetTextHeight, nullptr>(kXoPropertyIdTextheight),
    XoPropertyRow<&GetDefaultPixel<0>, nullptr>(kXoPropertyIdFirstpixel),
    XoPropertyRow<&GetDefaultPixel<1>, nullptr>(kXoPropertyIdBackgroundpixel),
    XoPropertyRow<&GetDefaultPixel<2>, nullptr>(kXoPropertyIdHilitepixel),
    XoPropertyRow<&GetDefaultPixel<3>, nullptr>(kXoPropertyIdFourthpixel),
    XoPropertyRow<&GetDefaultPixel<4>, nullptr>(kXoPropertyIdFifthpixel),
    XoPropertyRow<&GetDefaultPixel<5>, nullptr>(kXoPropertyIdBottompixel),
    XoPropertyRow<&GetDefaultPixel<6>, nullptr>(kXoPropertyIdSeventhpixel),
    XoPropertyRow<&GetDefaultPixel<7>, nullptr>(kXoPropertyIdEighthpixel),
    XoPropertyRow<&GetDefaultColour<0>, nullptr>(kXoPropertyIdFirstcolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<1>, nullptr>(kXoPropertyIdBackcolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<2>, nullptr>(kXoPropertyIdHilitecolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<3>, nullptr>(kXoPropertyIdBordercolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<4>, nullptr>(kXoPropertyIdFifthcolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<5>, nullptr>(kXoPropertyIdBottomcolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<6>, nullptr>(kXoPropertyIdSeventhcolor, kNamedColor),
    XoPropertyRow<&GetDefaultColour<7>, nullptr>(kXoPropertyIdEighthcolor, kNamedColor),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdForegroundpattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdBackgroundpattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdHilitepattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdBorderpattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdToppattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdBottompattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdShadowpattern),
    XoPropertyRow<&GetNoPattern, nullptr>(kXoPropertyIdFocuspattern),
};
// 5 text rows, 8 pixels, 8 colours and 8 patterns make 29. Adding or dropping a row stops the
// build until this number is changed too.
static_assert(std::size(kRootRows) == 29);
constexpr XoPropertyTable kRootTable = {&kXoObjectPropertyTable, static_cast<uint32_t>(std::size(kRootRows)),
                                        kRootRows};

} // namespace

// The flags are assigned, not merged, so whatever the base constructor put in m_flags is dropped,
// visibility included. The internal flags are merged, so the base's bits stay and the root bit
// joins them.
XoRootObject::XoRootObject() {
    setNameFromCString("dispatch");
    m_flags = 0;
    m_internal_flags |= kXoInternalFlagRoot;
}

uint32_t XoRootObject::handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters, XoObject*) {
    uint32_t status = XoBackScriptsHandle(kind, message, parameters);
    // A status other than passed or not handled means a back script settled the message, so it
    // goes back unchanged and nothing is reported.
    if (status != kXoMessageStatusPassed && status != kXoMessageStatusNotHandled) return status;
    // The target is checked through its handle because a handler may have deleted it while the
    // message travelled. The false argument reports the message as not handled.
    if (Xomessagemessages && Xotarget.isValid())
        Xotarget.getObject()->notifyMessageHandled(kind, message, false);
    return status;
}

const XoPropertyTable* XoRootObject::getPropertyTable() const {
    return &kRootTable;
}

void XoRootObject::GetTextFont(XoExecContext& context, XoStringRef& r_font) {
    // On success the caller gets the new string in r_font; on failure only the status tells, so it
    // must be checked before the font is used.
    if (!XoStringCreateWithCString("Helvetica", r_font)) context.status = kXoExecStatusError;
}

void XoRootObject::GetTextSize(XoExecContext&, uint32_t& r_size) {
    r_size = 14;
}
