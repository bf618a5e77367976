// Runs: lifetime, ranges, splitting, comparing, fonts and images, attribute access and the
// exchange record.
#include "fields/block.h"

#include "fields/paragraph.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/object_visitor.h"

#include <initializer_list>
#include <new>

namespace {

// Manages what a styled run owns: its range, an attribute record allocated on demand, and the font
// and image it holds while open. A bit in m_flags says whether an attribute is present, and the
// getters read the record on the strength of that bit, so a setter raises it after the value is
// stored. When the last attribute bit goes, the record is freed. Opens are counted: the first
// resolves font and image, the last close gives them back, and images go through the owner reached
// by m_paragraph. Splitting, comparing and the exchange record all build on these same bits and
// accessors.
bool CopyColour(const XoColor* source, XoColor*& r_copy) {
    r_copy = nullptr;
    if (source == nullptr) return true;
    r_copy = new (std::nothrow) XoColor(*source);
    return r_copy != nullptr;
}

// Keeps the high byte of each 16-bit channel, so red 0x1234 becomes 0x12 in bits 16 to 23, and
// fills the top byte with 0xFF.
uint32_t PixelOf(const XoColor& colour) {
    return 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
           (colour.blue >> 8);
}

// Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
// Full intensity therefore stays full, and PixelOf gives back the same byte. The pixel's top byte
// is ignored.
XoColor ColourOf(uint32_t pixel) {
    return XoColor{uint16_t(((pixel >> 16) & 0xFF) * 257), uint16_t(((pixel >> 8) & 0xFF) * 257),
                   uint16_t((pixel & 0xFF) * 257)};
}

// The bytes of a string in the legacy 16-bit form, which cannot hold more than 65534.
bool FitsLegacyCount(XoStringRef string) {
    if (string == nullptr) return true;
    uint32_t length = 0;
    // Without a native character pointer, the length from XoStringGetLength meets the same limit:
    // 65534 passes, 65535 does not.
    if (XoStringGetNativeCharPtrAndLength(string, length) == nullptr)
        return XoStringGetLength(string) < 65535;
    return length < 65535;
}

} // namespace

XoBlock::XoBlock() = default;

// The copy starts unlinked, closed and with no cached width, whatever the state of the source.
// Whoever needs it open must call open on it, as split does.
XoBlock::XoBlock(const XoBlock& source)
    : XoDLList(), m_paragraph(source.m_paragraph), m_flags(source.m_flags), m_index(source.m_index),
      m_size(source.m_size), m_level(source.m_level) {
    const XoBlockAttributes* from = source.m_attributes;
    // With no attribute bit set there is nothing to copy, even if the source still holds a record,
    // as it can after clearStrings.
    if (from == nullptr || (source.m_flags & kXoBlockAttributeBits) == 0) return;
    m_attributes = new (std::nothrow) XoBlockAttributes;
    XoColor* text = nullptr;
    XoColor* background = nullptr;
    // The colours go into locals first, and all allocation comes before any string is retained, so
    // a failure has only the text colour and the bare record to undo. A failed background copy
    // leaves its pointer null.
    if (m_attributes == nullptr || !CopyColour(from->textColor, text) ||
        !CopyColour(from->backgroundColor, background)) {
        // Out of memory: the copy keeps its range but none of the attributes.
        delete text;
        delete m_attributes;
        m_attributes = nullptr;
        m_flags &= ~kXoBlockAttributeBits;
        return;
    }
    m_attributes->textColor = text;
    m_attributes->backgroundColor = background;
    // Each record releases its own references in freeAttributesIfEmpty, so the copy must retain
    // the strings and the name for itself.
    m_attributes->linkText = from->linkText != nullptr ? XoValueRetainAs(from->linkText) : nullptr;
    m_attributes->imageSource = from->imageSource != nullptr ? XoValueRetainAs(from->imageSource) : nullptr;
    m_attributes->metadata = from->metadata != nullptr ? XoValueRetainAs(from->metadata) : nullptr;
    m_attributes->fontName = from->fontName != nullptr ? XoValueRetainAs(from->fontName) : nullptr;
    m_attributes->textSize = from->textSize;
    m_attributes->textStyle = from->textStyle;
    m_attributes->textShift = from->textShift;
}

// Closes as often as the run was opened, so that its font and image are given back before the
// record goes. A run still holding an image reaches the owner here, so its paragraph must still be
// alive.
XoBlock::~XoBlock() {
    while (m_open_count > 0)
        close();
    clearAttributes();
}

// --- ranges -----------------------------------------------------------------------------------

void XoBlock::imageRangeRule() {
    // Clears every attribute, not just the image: colours and font settings of an emptied image
    // run go too.
    if (m_size == 0 && hasImage()) clearAttributes();
}

void XoBlock::setRange(int32_t index, int32_t size) {
    m_index = index;
    m_size = size;
    m_width = 0;
    imageRangeRule();
}

void XoBlock::moveRange(int32_t delta_index, int32_t delta_size) {
    m_index += delta_index;
    m_size += delta_size;
    // The width depends on the text covered and not on where it starts, so a pure shift of the
    // index keeps the cached value.
    if (delta_size != 0) {
        m_width = 0;
        imageRangeRule();
    }
}

bool XoBlock::split(int32_t at, XoBlock*& r_after) {
    auto* copy = new (std::nothrow) XoBlock(*this);
    if (copy == nullptr) return false;
    // The old end must be read before m_size shrinks. Splitting a run of index 10 and size 6 at 13
    // gives the copy index 13, size 3, and leaves this run index 10, size 3.
    int32_t end = getEnd();
    copy->m_index = at;
    copy->m_size = end - at;
    m_size = at - m_index;
    m_width = 0;
    // A split at either edge leaves one half empty. If the run has an image, that half drops it,
    // so the image stays with one run.
    copy->imageRangeRule();
    imageRangeRule();
    copy->insertBefore(next());
    // The copy constructor leaves the open count at zero, so the second half of an open run has to
    // acquire its own font and image.
    if (m_open_count > 0) copy->open(m_paragraph != nullptr ? m_paragraph->owner().getTextFont() : nullptr);
    r_after = copy;
    return true;
}

bool XoBlock::sameAttributesAs(const XoBlock& other, bool ignore_marks) const {
    uint32_t mask = ignore_marks ? kXoBlockCompareBitsIgnoringMarks : kXoBlockCompareBits;
    // Once the masked bits agree, a bit set here is also set in the other run, so the tests below
    // may read both records after checking one side.
    if (((m_flags ^ other.m_flags) & mask) != 0) return false;
    // The image bit is in neither mask. Runs with an image are refused here outright, even when
    // both name the same source.
    if (hasImage() || other.hasImage()) return false;
    const XoBlockAttributes* a = m_attributes;
    const XoBlockAttributes* b = other.m_attributes;
    if ((m_flags & kXoBlockHasFontName) != 0 && a->fontName != b->fontName) return false;
    if ((m_flags & kXoBlockHasTextStyle) != 0 && a->textStyle != b->textStyle) return false;
    if ((m_flags & kXoBlockHasTextSize) != 0 && a->textSize != b->textSize) return false;
    // Link texts are interned by setString, so equal texts share one pointer and comparing
    // pointers is enough.
    if (getLinkText() != other.getLinkText()) return false;
    XoStringRef metadata = getMetadata();
    XoStringRef other_metadata = other.getMetadata();
    if (metadata != other_metadata && !XoStringIsEqualTo(metadata, other_metadata, kXoStringOptionsExact))
        return false;
    auto same = [](const XoColor* x, const XoColor* y) {
        return x->red == y->red && x->green == y->green && x->blue == y->blue;
    };
    if ((m_flags & kXoBlockHasTextColor) != 0 && !same(a->textColor, b->textColor)) return false;
    if ((m_flags & kXoBlockHasBackgroundColor) != 0 && !same(a->backgroundColor, b->backgroundColor))
        return false;
    if ((m_flags & kXoBlockHasShift) != 0 && a->textShift != b->textShift) return false;
    return m_level == other.m_level;
}

bool XoBlock::visit(uint32_t, uint32_t, XoObjectVisitor& visitor) {
    return visitor.onBlock(this);
}

uint32_t XoBlock::getMinimumStackFileVersion() const {
    // Two bytes per code unit: index 32767 gives 65534 and fits, 32768 gives 65536 and does not.
    // The 64-bit arithmetic keeps large values from overflowing, and the highest version is tested
    // first so that it wins over 7000.
    if (int64_t(m_index) * 2 > 65535 || int64_t(m_size) * 2 > 65535) return 8100;
    if (m_attributes != nullptr && (!FitsLegacyCount(getLinkText()) || !FitsLegacyCount(getImageSource()) ||
                                    !FitsLegacyCount(m_attributes->metadata)))
        return 7000;
    return 2400;
}

// --- fonts and images -------------------------------------------------------------------------

void XoBlock::open(XoFont* field_font) {
    // Later opens merely raise the count, and their field_font is ignored. A changed field font
    // has to come through updateFont.
    if (m_open_count++ > 0) return;
    resolveFont(field_font);
    openImage();
    m_width = 0;
}

// Returns the number of opens still outstanding. Closing a run that is not open does nothing and
// returns 0.
uint32_t XoBlock::close() {
    if (m_open_count == 0) return 0;
    if (--m_open_count > 0) return m_open_count;
    closeImage();
    XoFontRelease(m_font);
    m_font = nullptr;
    return 0;
}

// Replaces the held font. A run with no font attribute shares the field's font by retaining it;
// otherwise a font is created from the effective name, size and style. If creation fails, m_font
// stays null.
void XoBlock::resolveFont(XoFont* field_font) {
    XoFontRelease(m_font);
    m_font = nullptr;
    if ((m_flags & kXoBlockFontBits) == 0) {
        m_font = XoFontRetain(field_font);
        return;
    }
    XoBlockFont font = getEffectiveFont(nullptr);
    uint32_t flags = XoFontStyleFromTextStyle(font.style);
    // The created font does not derive from field_font, so the printer property has to be carried
    // over by hand.
    if (XoFontIsPrinterFont(field_font)) flags |= kXoFontStylePrinter;
    XoFont* made = nullptr;
    if (XoFontCreate(font.name, flags, font.size, made)) m_font = made;
}

bool XoBlock::updateFont(XoFont* field_font) {
    // Holding a reference to the old font keeps its address from being reused by a newly created
    // one, which would make the pointer comparison below report no change.
    XoFont* before = XoFontRetain(m_font);
    if ((m_flags & kXoBlockFontBits) != 0) {
        resolveFont(field_font);
    } else if (m_font != field_font) {
        XoFontRelease(m_font);
        m_font = XoFontRetain(field_font);
    }
    bool changed = before != m_font;
    XoFontRelease(before);
    if (changed) m_width = 0;
    return changed;
}

// Does nothing unless the run has an image source and a paragraph, since the owner does the
// lookup. If no image results, getImage returns null and the run measures as text.
void XoBlock::openImage() {
    if (!hasImage() || m_attributes == nullptr || m_attributes->imageSource == nullptr) return;
    if (m_paragraph == nullptr) return;
    m_attributes->image = m_paragraph->owner().openInlineImage(m_attributes->imageSource);
}

void XoBlock::closeImage() {
    if (m_attributes == nullptr || m_attributes->image == nullptr) return;
    XoObject* image = m_attributes->image;
    // The record forgets the image before the owner is called, so the run no longer shows it
    // during that call.
    m_attributes->image = nullptr;
    if (m_paragraph != nullptr) m_paragraph->owner().closeInlineImage(image);
}

// --- attributes -------------------------------------------------------------------------------

bool XoBlock::ensureAttributes() {
    if (m_attributes != nullptr) return true;
    m_attributes = new (std::nothrow) XoBlockAttributes;
    return m_attributes != nullptr;
}

// Every path that clears a bit through a setter ends here. The record survives while at least one
// attribute bit is set, so callers must clear their bit first.
void XoBlock::freeAttributesIfEmpty() {
    if (m_attributes == nullptr || (m_flags & kXoBlockAttributeBits) != 0) return;
    // Must come before the deletes, because the resolved image is found through the record.
    closeImage();
    delete m_attributes->textColor;
    delete m_attributes->backgroundColor;
    XoValueRelease(m_attributes->linkText);
    XoValueRelease(m_attributes->imageSource);
    XoValueRelease(m_attributes->metadata);
    XoValueRelease(m_attributes->fontName);
    delete m_attributes;
    m_attributes = nullptr;
}

// As in the getters below, a false result means the run has no value of its own and leaves the
// output untouched.
bool XoBlock::getFontName(XoNameRef& r_name) const {
    if ((m_flags & kXoBlockHasFontName) == 0) return false;
    r_name = m_attributes->fontName;
    return true;
}

bool XoBlock::getTextSize(uint16_t& r_size) const {
    if ((m_flags & kXoBlockHasTextSize) == 0) return false;
    r_size = m_attributes->textSize;
    return true;
}

bool XoBlock::getTextStyle(uint16_t& r_style) const {
    if ((m_flags & kXoBlockHasTextStyle) == 0) return false;
    r_style = m_attributes->textStyle;
    return true;
}

bool XoBlock::getShift(int16_t& r_shift) const {
    if ((m_flags & kXoBlockHasShift) == 0) return false;
    r_shift = m_attributes->textShift;
    return true;
}

bool XoBlock::getTextColor(XoColor& r_colour) const {
    if ((m_flags & kXoBlockHasTextColor) == 0) return false;
    r_colour = *m_attributes->textColor;
    return true;
}

bool XoBlock::getBackgroundColor(XoColor& r_colour) const {
    if ((m_flags & kXoBlockHasBackgroundColor) == 0) return false;
    r_colour = *m_attributes->backgroundColor;
    return true;
}

// Shared by both colour setters, with the member pointer and the bit naming the same attribute.
// The colour is copied into storage owned by the record, so the caller may pass a local, as
// importStyle does.
bool XoBlock::setColour(XoColor* XoBlockAttributes::*member, uint32_t bit, const XoColor* colour) {
    if (colour == nullptr) {
        if (m_attributes != nullptr) {
            delete (m_attributes->*member);
            m_attributes->*member = nullptr;
        }
        m_flags &= ~bit;
        freeAttributesIfEmpty();
        return true;
    }
    if (!ensureAttributes()) return false;
    XoColor*& slot = m_attributes->*member;
    if (slot == nullptr) slot = new (std::nothrow) XoColor;
    if (slot == nullptr) {
        // Drops a record that ensureAttributes may have just made for this colour; one that holds
        // other attributes stays.
        freeAttributesIfEmpty();
        return false;
    }
    *slot = *colour;
    m_flags |= bit;
    return true;
}

bool XoBlock::setTextColor(const XoColor* colour) {
    return setColour(&XoBlockAttributes::textColor, kXoBlockHasTextColor, colour);
}

bool XoBlock::setBackgroundColor(const XoColor* colour) {
    return setColour(&XoBlockAttributes::backgroundColor, kXoBlockHasBackgroundColor, colour);
}

bool XoBlock::setShift(int16_t shift) {
    // A shift of zero is the same as none, so it is stored as absence and two unshifted runs
    // compare equal.
    if (shift == 0) {
        m_flags &= ~kXoBlockHasShift;
        freeAttributesIfEmpty();
        return true;
    }
    if (!ensureAttributes()) return false;
    m_attributes->textShift = shift;
    m_flags |= kXoBlockHasShift;
    return true;
}

bool XoBlock::setFontName(XoNameRef name) {
    if (name == nullptr || XoStringIsEmpty(XoNameGetString(name))) {
        if (m_attributes != nullptr) {
            XoValueRelease(m_attributes->fontName);
            m_attributes->fontName = nullptr;
        }
        m_flags &= ~kXoBlockHasFontName;
        freeAttributesIfEmpty();
        return true;
    }
    if (!ensureAttributes()) return false;
    XoValueRelease(m_attributes->fontName);
    m_attributes->fontName = XoValueRetainAs(name);
    m_flags |= kXoBlockHasFontName;
    return true;
}

// Changes the record but not m_font. An open run keeps its old font until updateFont or
// importStyle resolves it again; the same holds for the name and style setters.
bool XoBlock::setTextSize(uint16_t size) {
    if (size == 0) {
        m_flags &= ~kXoBlockHasTextSize;
        freeAttributesIfEmpty();
        return true;
    }
    if (!ensureAttributes()) return false;
    m_attributes->textSize = size;
    m_flags |= kXoBlockHasTextSize;
    return true;
}

// Zero is stored as a real style that overrides the inherited one, which is why removal needs
// clearTextStyle.
bool XoBlock::setTextStyle(uint16_t style) {
    if (!ensureAttributes()) return false;
    m_attributes->textStyle = style;
    m_flags |= kXoBlockHasTextStyle;
    return true;
}

void XoBlock::clearTextStyle() {
    m_flags &= ~kXoBlockHasTextStyle;
    freeAttributesIfEmpty();
}

// Shared by the link, image source and metadata setters. Null and empty both mean absent, so a set
// bit goes with a non-empty string.
bool XoBlock::setString(XoStringRef XoBlockAttributes::*member, uint32_t bit, XoStringRef value) {
    if (value == nullptr || XoStringIsEmpty(value)) {
        if (m_attributes != nullptr) {
            XoValueRelease(m_attributes->*member);
            m_attributes->*member = nullptr;
        }
        m_flags &= ~bit;
        freeAttributesIfEmpty();
        return true;
    }
    XoValueRef unique = nullptr;
    // Interning comes before the old value is released, so a failure leaves the run as it was, and
    // passing in the string already held does no harm.
    if (!XoValueInter(value, unique)) return false;
    if (!ensureAttributes()) {
        XoValueRelease(unique);
        return false;
    }
    XoValueRelease(m_attributes->*member);
    // The reference from interning passes to the record, so no further retain is needed.
    m_attributes->*member = static_cast<XoStringRef>(unique);
    m_flags |= bit;
    return true;
}

bool XoBlock::setLinkText(XoStringRef text) {
    return setString(&XoBlockAttributes::linkText, kXoBlockHasLink, text);
}

bool XoBlock::setImageSource(XoStringRef source) {
    // The old image has to go back to the owner first, as openImage would overwrite its pointer.
    // If setString fails, the old source is still in place and is opened again.
    if (m_open_count > 0) closeImage();
    bool done = setString(&XoBlockAttributes::imageSource, kXoBlockHasImage, source);
    if (m_open_count > 0) openImage();
    m_width = 0;
    return done;
}

bool XoBlock::setMetadata(XoStringRef metadata) {
    return setString(&XoBlockAttributes::metadata, kXoBlockHasMetadata, metadata);
}

XoStringRef XoBlock::getLinkText() const {
    return (m_flags & kXoBlockHasLink) != 0 ? m_attributes->linkText : nullptr;
}

XoStringRef XoBlock::getImageSource() const {
    return (m_flags & kXoBlockHasImage) != 0 ? m_attributes->imageSource : nullptr;
}

XoStringRef XoBlock::getMetadata() const {
    if ((m_flags & kXoBlockHasMetadata) == 0 || m_attributes->metadata == nullptr) return kXoEmptyString;
    return m_attributes->metadata;
}

// The three marks are plain flags outside kXoBlockAttributeBits, so they neither need a record nor
// keep one alive.
void XoBlock::setLinkPressed(bool pressed) {
    m_flags = pressed ? m_flags | kXoBlockLinkPressed : m_flags & ~kXoBlockLinkPressed;
}

void XoBlock::setVisited(bool visited) {
    m_flags = visited ? m_flags | kXoBlockVisited : m_flags & ~kXoBlockVisited;
}

void XoBlock::setFlagged(bool flagged) {
    m_flags = flagged ? m_flags | kXoBlockFlagged : m_flags & ~kXoBlockFlagged;
}

// A null image never matches, so a run whose image is unresolved is not reported as showing it.
bool XoBlock::isShowingImage(XoObject* image, bool forget) {
    if (!hasImage() || m_attributes == nullptr || m_attributes->image != image || image == nullptr)
        return false;
    // Drops the pointer without calling closeInlineImage, so a later close does not hand this
    // image back to the owner.
    if (forget) m_attributes->image = nullptr;
    return true;
}

// Clears the three string attributes and their bits but leaves the record allocated;
// clearAttributes frees it afterwards.
void XoBlock::clearStrings() {
    if (m_attributes == nullptr) return;
    closeImage();
    for (XoStringRef XoBlockAttributes::*member :
         {&XoBlockAttributes::linkText, &XoBlockAttributes::imageSource, &XoBlockAttributes::metadata}) {
        XoValueRelease(m_attributes->*member);
        m_attributes->*member = nullptr;
    }
    m_flags &= ~(kXoBlockHasLink | kXoBlockHasImage | kXoBlockHasMetadata);
}

void XoBlock::clearAttributes() {
    clearStrings();
    // With all bits gone the next call frees the record, including the colours and font name that
    // clearStrings does not touch.
    m_flags &= ~kXoBlockAttributeBits;
    freeAttributesIfEmpty();
}

XoBlockFont XoBlock::getEffectiveFont(const XoBlockFont* inherited) const {
    XoBlockFont font;
    // The fallback is looked up only if at least one of the three values is missing. With an
    // inherited size of 12 and style of 1, a run that sets just size 18 yields size 18 and style
    // 1.
    if ((m_flags & kXoBlockFontBits) != kXoBlockFontBits) {
        if (inherited != nullptr)
            font = *inherited;
        else if (m_paragraph != nullptr)
            m_paragraph->owner().getFontAttributes(font.name, font.size, font.style);
        else
            XoParagraphOwnerDefault().getFontAttributes(font.name, font.size, font.style);
    }
    if ((m_flags & kXoBlockHasFontName) != 0) font.name = m_attributes->fontName;
    if ((m_flags & kXoBlockHasTextSize) != 0) font.size = m_attributes->textSize;
    if ((m_flags & kXoBlockHasTextStyle) != 0) font.style = m_attributes->textStyle;
    return font;
}

// --- the exchange record ------------------------------------------------------------------------

void XoBlock::exportStyle(XoBlockStyle& r_style) const {
    // Filled in a local and assigned at the end, so nothing left in r_style from earlier use
    // survives. Strings and name are lent and not retained, so the record must not outlive the
    // run's hold on them.
    XoBlockStyle style;
    if ((m_flags & kXoBlockHasTextColor) != 0) {
        style.has |= XoBlockStyle::kTextColor;
        style.textColor = PixelOf(*m_attributes->textColor);
    }
    if ((m_flags & kXoBlockHasBackgroundColor) != 0) {
        style.has |= XoBlockStyle::kBackgroundColor;
        style.backgroundColor = PixelOf(*m_attributes->backgroundColor);
    }
    if ((style.linkText = getLinkText()) != nullptr) style.has |= XoBlockStyle::kLinkText;
    if ((style.imageSource = getImageSource()) != nullptr) style.has |= XoBlockStyle::kImageSource;
    if ((m_flags & kXoBlockHasMetadata) != 0) {
        style.has |= XoBlockStyle::kMetadata;
        style.metadata = getMetadata();
    }
    if (getFontName(style.fontName)) style.has |= XoBlockStyle::kFontName;
    if (getTextStyle(style.textStyle)) style.has |= XoBlockStyle::kTextStyle;
    if (getTextSize(style.textSize)) style.has |= XoBlockStyle::kTextSize;
    // All eight bits of `has` are taken, so the shift is flagged in `hasMore`.
    if (getShift(style.textShift)) style.hasMore |= XoBlockStyle::kTextShift;
    r_style = style;
}

// Applies just the attributes flagged in the record and leaves the others as they are. A flagged
// null string, or a zero size or shift, clears that attribute.
bool XoBlock::importStyle(const XoBlockStyle& style) {
    bool done = true;
    if ((style.has & XoBlockStyle::kTextColor) != 0) {
        XoColor colour = ColourOf(style.textColor);
        // The setter stands before `&& done` so that it still runs after an earlier failure. One
        // failed attribute makes the result false without stopping the rest.
        done = setTextColor(&colour) && done;
    }
    if ((style.has & XoBlockStyle::kBackgroundColor) != 0) {
        XoColor colour = ColourOf(style.backgroundColor);
        done = setBackgroundColor(&colour) && done;
    }
    if ((style.has & XoBlockStyle::kLinkText) != 0) done = setLinkText(style.linkText) && done;
    if ((style.has & XoBlockStyle::kImageSource) != 0) done = setImageSource(style.imageSource) && done;
    if ((style.has & XoBlockStyle::kMetadata) != 0) done = setMetadata(style.metadata) && done;
    if ((style.has & XoBlockStyle::kFontName) != 0) done = setFontName(style.fontName) && done;
    if ((style.has & XoBlockStyle::kTextStyle) != 0) done = setTextStyle(style.textStyle) && done;
    if ((style.has & XoBlockStyle::kTextSize) != 0) done = setTextSize(style.textSize) && done;
    if ((style.hasMore & XoBlockStyle::kTextShift) != 0) done = setShift(style.textShift) && done;
    // The font setters leave m_font alone, so an open run resolves it once here, after name, style
    // and size are all in place.
    if (m_open_count > 0 &&
        (style.has & (XoBlockStyle::kFontName | XoBlockStyle::kTextStyle | XoBlockStyle::kTextSize)) != 0) {
        resolveFont(m_paragraph != nullptr ? m_paragraph->owner().getTextFont() : nullptr);
        m_width = 0;
    }
    return done;
}
