// The stack record of stack files: the kind byte 3, the object base record, the stack's own
// fields (icon, title, decorations and window shape, size limits, externals, the font table,
// stack files, menu bar, link colours), its custom property sets, its cards, controls and clips
// as child records and, for a main stack, its substacks.
#include "controls/button.h"
#include "controls/colour_palette.h"
#include "controls/eps.h"
#include "controls/graphic.h"
#include "controls/magnify.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "images/image.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "platform/windows/io_handle.h"
#include "stacks/card.h"
#include "stacks/font_table.h"
#include "stacks/group.h"
#include "stacks/group_records.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <new>

namespace {

// Format versions at which the record's layout changes. A file of exactly 1001, 2300, 2700 or 7000
// already has the newer form, while kVersionFontTable is tested with "greater than", so loadFields
// first reads a font table at 1301.
constexpr uint32_t kVersionNoTitle = 1001;
constexpr uint32_t kVersionFontTable = 1300;
constexpr uint32_t kVersionLinkColors = 2300;
constexpr uint32_t kVersionCheckByte = 2700;
constexpr uint32_t kVersionUTF8 = 7000;

// Decoration bits that decide whether a window shape follows them.
constexpr uint16_t kDecorationShape = 0x20;
constexpr uint16_t kDecorationAsNumber = 0x8000;
// Flags older files carry that this format gives other meanings (link colours, old format,
// bits 8 and 27).
constexpr uint32_t kFlagsBefore2300 = 0x20 | 0x40 | 0x100 | 0x8000000;

// Writes the objects of a circular list in order, beginning with the given one. The start also
// serves as the end marker, hence the do-while: a ring of one is written once, and a null ring
// writes nothing and counts as success. The first failed save ends the walk.
template <typename T>
uint32_t SaveRing(T* ring, XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) {
    if (ring == nullptr) return kXoIOStatusOk;
    XoObject* object = ring;
    do {
        XO_IO_TRY(object->save(stream, part, force_extended, version));
        object = static_cast<XoObject*>(object->next());
    } while (object != ring);
    return kXoIOStatusOk;
}

// A missing name goes out as an empty string, so the reader always finds a string after the
// colour. ReadNamedColor turns that empty string back into no name.
uint32_t WriteNamedColor(const XoColor& color, XoStringRef name, XoObjectOutputStream& stream, bool utf8) {
    XO_IO_TRY(XoIOWriteColor(color, stream));
    return XoIOWriteStringRef(name != nullptr ? name : kXoEmptyString, stream, utf8);
}

// The previous r_name is overwritten without being released, so pass one that is null. loadFields
// does so by reading into a freshly value-initialised structure.
uint32_t ReadNamedColor(XoColor& r_color, XoStringRef& r_name, XoObjectInputStream& stream, bool utf8) {
    XO_IO_TRY(XoIOReadColor(r_color, stream));
    XoAutoRef<XoString> name;
    XO_IO_TRY(XoIOReadStringRef(name.out(), stream, utf8));
    // An empty name is kept as no name.
    if (!XoStringIsEmpty(name.get())) r_name = name.take();
    return kXoIOStatusOk;
}

// The structure owns a reference to each of its three names, so they are released before the
// structure itself goes.
void FreeLinkColors(XoStackLinkColors* colors) {
    if (colors == nullptr) return;
    XoValueRelease(colors->colorName);
    XoValueRelease(colors->hiliteColorName);
    XoValueRelease(colors->visitedColorName);
    delete colors;
}

} // namespace

// The new title is retained before the old one is released, so passing the current title in again
// cannot destroy it halfway. Null is stored as the empty string. The title flag is not touched
// here; saveObject works it out from the text.
void XoStack::setTitle(XoStringRef title) {
    XoStringRef held = XoValueRetainAs(title != nullptr ? title : kXoEmptyString);
    XoValueRelease(m_title);
    m_title = held;
}

// Takes ownership of the structure, which must come from new because FreeLinkColors deletes it.
// Setting the pointer already held does nothing, otherwise the stack would keep a structure it had
// just freed. Null drops the link colours, and the next saveObject then clears their flag.
void XoStack::setLinkColors(XoStackLinkColors* colors) {
    if (colors == m_link_colors) return;
    FreeLinkColors(m_link_colors);
    m_link_colors = colors;
}

// Writing.

uint32_t XoStack::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    // The stack's own record comes first: empty in this format.
    XO_IO_TRY(stream.writeTag(0, 0));
    // The base class's part follows the stack's own record, the same order in which loadExtended
    // takes them apart.
    return XoObject::saveExtended(stream, part, version);
}

// Writes one complete stack: kind byte, base record, two empty strings, then everything in
// saveFields. The flags and the rectangle are adjusted on the stack itself because XoObject::save
// is handed no separate copies, so the adjustments must come before that call and the temporary
// ones be undone after it.
uint32_t XoStack::saveObject(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                             uint32_t version) {
    // 1. Every record of this stack finds its font in the table written with it.
    XoLogicalFontTableBuild(this, part, version);
    // 2. The file holds the group as a group, not its children on a scratch card.
    stopEditingGroup();
    // 3. Presence bits from the data; the run-time bit is never saved.
    setFlag(m_link_colors != nullptr, kXoStackFlagLinkColors);
    // The optional fields carry no marker of their own. loadFields decides from these flags
    // whether to read them, so a flag that disagreed with what saveFields writes would shift every
    // later field.
    setFlag(!XoStringIsEmpty(m_title), kXoStackFlagTitle);
    setFlag(false, kXoStackFlagRuntime);
    bool old_format = hasFlag(kXoStackFlagOldFormat);
    if (version < kVersionCheckByte) setFlag(true, kXoStackFlagOldFormat);
    // 4. A full-screen stack stores the rectangle it returns to; the scroll is part of the height.
    XoRectangle rect = m_rect;
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordStack, stream));
    if ((m_stack_flags & kXoStackFlagsFullscreen) != 0) m_rect = m_view_requested_rect;
    // The scroll is added after the rectangle has been chosen, so it counts for a full-screen
    // stack too. A height of 400 with a scroll of 22 is stored as 422, and the live rectangle is
    // put back from rect below.
    m_rect.height = uint16_t(m_rect.height + m_scroll);
    // 5. The base record always carries an extended block from 2700 on.
    uint32_t status = XoObject::save(stream, part, true, version);
    // 6.
    m_rect = rect;
    if (version < kVersionCheckByte) setFlag(old_format, kXoStackFlagOldFormat);
    // The status is looked at only now so that a failed base save still gets its rectangle and
    // old-format flag back first.
    XO_IO_TRY(status);
    // loadObject reads these two empty strings back as one 32-bit value and drops it. They must
    // stay together, directly after the base record.
    XO_IO_TRY(XoIOWriteLegacyString(nullptr, stream, 2, true));
    XO_IO_TRY(XoIOWriteLegacyString(nullptr, stream, 2, true));
    // 7.
    return saveFields(stream, part, force_extended, version);
}

// Order and conditions must mirror loadFields exactly, since the fields have neither tags nor
// lengths to resynchronise on. A field added here needs the same version or flag test there.
uint32_t XoStack::saveFields(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                             uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    XO_IO_TRY(XoIOWriteUInt32(m_icon, stream));
    if (hasFlag(kXoStackFlagTitle)) XO_IO_TRY(XoIOWriteTextForVersion(m_title, stream, version));
    if (hasFlag(kXoStackFlagDecorations)) {
        XO_IO_TRY(XoIOWriteUInt16(m_decorations, stream));
        // The shape id follows only when 0x20 is set and 0x8000 is clear: decorations of 0x0021
        // are followed by the id, 0x8021 and 0x0001 are not. loadFields repeats the test on the
        // value it has just read.
        if ((m_decorations & kDecorationShape) != 0 && (m_decorations & kDecorationAsNumber) == 0)
            XO_IO_TRY(XoIOWriteUInt32(m_window_shape, stream));
    }
    if (hasFlag(kXoStackFlagResizable)) {
        XO_IO_TRY(XoIOWriteUInt16(m_min_width, stream));
        XO_IO_TRY(XoIOWriteUInt16(m_min_height, stream));
        XO_IO_TRY(XoIOWriteUInt16(m_max_width, stream));
        XO_IO_TRY(XoIOWriteUInt16(m_max_height, stream));
    }
    XO_IO_TRY(XoIOWriteStringRef(m_externals, stream, utf8));
    // Comes before the child records, so a reader has the fonts at hand when it reaches them.
    XO_IO_TRY(XoLogicalFontTableSave(stream, version));
    if (hasFlag(kXoStackFlagHasStackFiles)) {
        XoAutoRef<XoString> files;
        if (!getStackFiles(files.out())) return kXoIOStatusError;
        XO_IO_TRY(XoIOWriteStringRef(files.get(), stream, utf8));
    }
    if (hasFlag(kXoStackFlagMenubar)) XO_IO_TRY(XoIOWriteNameRef(m_menubar, stream, utf8));
    if (hasFlag(kXoStackFlagLinkColors)) {
        // saveObject sets this flag from the pointer, so a set flag means that the structure
        // exists.
        const XoStackLinkColors& links = *m_link_colors;
        XO_IO_TRY(WriteNamedColor(links.color, links.colorName, stream, utf8));
        XO_IO_TRY(WriteNamedColor(links.hiliteColor, links.hiliteColorName, stream, utf8));
        XO_IO_TRY(WriteNamedColor(links.visitedColor, links.visitedColorName, stream, utf8));
        XO_IO_TRY(XoIOWriteUInt8(links.underline ? 1 : 0, stream));
    }
    XO_IO_TRY(savePropertySets(stream, version));
    // Children in the order of their lists; then the substacks of a main stack.
    XO_IO_TRY(SaveRing(m_cards, stream, part, force_extended, version));
    XO_IO_TRY(SaveRing(m_controls, stream, part, force_extended, version));
    XO_IO_TRY(SaveRing(m_audio_clips, stream, part, force_extended, version));
    XO_IO_TRY(SaveRing(m_video_clips, stream, part, force_extended, version));
    // Substacks come last because each one runs the whole of saveObject, which builds the font
    // table anew for itself. This stack's own children must be written before that happens. Only a
    // main stack writes the list, so substacks are stored one level deep.
    if (m_substacks != nullptr && isMainStack()) {
        XoStack* substack = m_substacks;
        do {
            XO_IO_TRY(substack->saveObject(stream, part, force_extended, version));
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != m_substacks);
    }
    return kXoIOStatusOk;
}

// Reading.

uint32_t XoStack::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    // A zero length means there is no extended block, so there is not even a tag to read.
    if (length == 0) return kXoIOStatusOk;
    // The stack's own record: bit 0 of its type announces a 32-bit value this build drops.
    uint32_t type = 0, record_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(type, record_length, header));
    // Marked directly after the tag, because record_length counts from here. Skipping to the
    // record's end then works whether or not the value below was read, and passes over any further
    // data in the record.
    stream.mark();
    if ((type & 1) != 0) {
        uint32_t ignored = 0;
        XO_IO_TRY(stream.readUInt32(ignored));
    }
    XO_IO_TRY(stream.skipToRecordEnd(record_length));
    // The sum is made in 64 bits because record_length comes from the file: a header of 4 plus
    // 0xFFFFFFFF would wrap to 3 in 32 bits and pass the check. With a length of 40, a header of 4
    // and a record of 6, the base class is left 30 bytes.
    uint64_t used = uint64_t(header) + record_length;
    if (used > length) return kXoIOStatusError;
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}

// The caller has already read the kind byte and passes it in. Substacks are not read here;
// loadSubstacks does that as a separate step.
uint32_t XoStack::loadObject(XoObjectInputStream& stream, uint32_t version, uint8_t kind) {
    if (kind != kXoStackFileRecordStack) return kXoIOStatusError;
    // Reset before the base record is read, so that an index left by an earlier object is not
    // applied to this stack. A negative value means no index.
    Xostackfontindex = -1;
    XO_IO_TRY(XoObject::load(stream, version));
    uint32_t obsolete = 0;
    XO_IO_TRY(XoIOReadUInt32(obsolete, stream));
    return loadFields(stream, version);
}

// Relies on the flags that XoObject::load has restored, and on each version correction being made
// before the flag concerned is tested. On failure the stack keeps whatever was read so far, and
// the caller disposes of it.
uint32_t XoStack::loadFields(XoObjectInputStream& stream, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    // 1.
    if (version < kVersionCheckByte) setFlag(true, kXoStackFlagOldFormat);
    if (Xotranslatemac) setState(true, kXoStackStateMacCharset);
    // 2-3.
    XO_IO_TRY(XoIOReadUInt32(m_icon, stream));
    if (version < kVersionNoTitle) {
        // Such a file has neither field, so both flags are cleared and nothing is read for them.
        setFlag(false, uint32_t(kXoStackFlagDecorations) | uint32_t(kXoStackFlagTitle));
    } else {
        if (hasFlag(kXoStackFlagTitle)) {
            XoAutoRef<XoString> title;
            XO_IO_TRY(XoIOReadTextForVersion(title.out(), stream, version));
            setTitle(title.get());
        }
        if (hasFlag(kXoStackFlagDecorations)) {
            XO_IO_TRY(XoIOReadUInt16(m_decorations, stream));
            if ((m_decorations & kDecorationShape) != 0 && (m_decorations & kDecorationAsNumber) == 0)
                XO_IO_TRY(XoIOReadUInt32(m_window_shape, stream));
        }
    }
    // 4.
    if (version < kVersionLinkColors) setFlag(false, kFlagsBefore2300);
    // 5. Old files stored "no limit" as the screen size of their day; later files mean it.
    if (hasFlag(kXoStackFlagResizable)) {
        XO_IO_TRY(XoIOReadUInt16(m_min_width, stream));
        XO_IO_TRY(XoIOReadUInt16(m_min_height, stream));
        XO_IO_TRY(XoIOReadUInt16(m_max_width, stream));
        XO_IO_TRY(XoIOReadUInt16(m_max_height, stream));
        // Both values must match: in a 2600 file 1280 by 1024 becomes 65535 by 65535, but 1280 by
        // 900 stays as it is. From 2700 on, 1280 by 1024 is kept as a real limit.
        if (version < kVersionCheckByte && m_max_width == 1280 && m_max_height == 1024)
            m_max_width = m_max_height = 65535;
    }
    // 6-7.
    XoAutoRef<XoString> externals;
    XO_IO_TRY(XoIOReadStringRef(externals.out(), stream, utf8));
    setExternals(externals.get());
    if (version > kVersionFontTable) XO_IO_TRY(XoLogicalFontTableLoad(stream, version));
    // The font index can be applied only now that the table has been read. Flag and index are then
    // cleared, so the index is used once and does not carry over to another object.
    if (hasFlag(kXoObjectFlagFontInRecord)) {
        if (Xostackfontindex >= 0) applyRecordFontIndex(uint16_t(Xostackfontindex));
        setFlag(false, kXoObjectFlagFontInRecord);
        Xostackfontindex = -1;
    }
    checkRecordFontFlags();
    // 8.
    if (hasFlag(kXoStackFlagHasStackFiles)) {
        XoAutoRef<XoString> files;
        XO_IO_TRY(XoIOReadStringRef(files.out(), stream, utf8));
        if (!setStackFiles(files.get())) return kXoIOStatusError;
    }
    if (hasFlag(kXoStackFlagMenubar)) {
        XoAutoRef<XoName> menubar;
        XO_IO_TRY(XoIOReadNameRef(menubar.out(), stream, utf8));
        XoValueRelease(m_menubar);
        m_menubar = menubar.take();
    }
    // 9.
    if (hasFlag(kXoStackFlagLinkColors)) {
        // The stack takes ownership before the colours are read, so an early return on a read
        // error leaves the structure with the stack and does not leak it.
        auto* links = new (std::nothrow) XoStackLinkColors{};
        if (links == nullptr) return kXoIOStatusError;
        setLinkColors(links);
        XO_IO_TRY(ReadNamedColor(links->color, links->colorName, stream, utf8));
        XO_IO_TRY(ReadNamedColor(links->hiliteColor, links->hiliteColorName, stream, utf8));
        XO_IO_TRY(ReadNamedColor(links->visitedColor, links->visitedColorName, stream, utf8));
        uint8_t underline = 0;
        XO_IO_TRY(XoIOReadUInt8(underline, stream));
        links->underline = underline != 0;
    }
    // 10.
    XO_IO_TRY(loadPropertySets(stream, version));
    // 11-12. Child records in any order, up to the first kind byte that is not a child's.
    for (;;) {
        // Each pass reads one kind byte and one whole child. Appending in file order rebuilds the
        // lists in the order in which SaveRing wrote them.
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        switch (kind) {
        case kXoStackFileRecordCard: {
            auto* card = new (std::nothrow) XoCard();
            if (card == nullptr) return kXoIOStatusError;
            card->setParent(this);
            // The parent is set before loading, but the card joins the list only after a
            // successful load. Until then nothing else owns it, so a failure has to delete it
            // here. Groups follow the same pattern.
            if (uint32_t status = card->load(stream, version); status != kXoIOStatusOk) {
                delete card;
                return status;
            }
            appendCard(card);
            break;
        }
        case kXoStackFileRecordGroup: {
            auto* group = new (std::nothrow) XoGroup();
            if (group == nullptr) return kXoIOStatusError;
            group->setParent(this);
            if (uint32_t status = group->loadObject(stream, version); status != kXoIOStatusOk) {
                delete group;
                return status;
            }
            appendControl(group);
            break;
        }
        case kXoStackFileRecordScrollbar: {
            uint32_t status = kXoIOStatusOk;
            // A null result means failure, with the reason in status. The control is appended only
            // once it has been read completely, and the other kinds read through this helper work
            // alike.
            XoScrollbar* bar = XoReadControlRecord<XoScrollbar>(this, stream, version, status);
            if (bar == nullptr) return status;
            appendControl(bar);
            break;
        }
        case kXoStackFileRecordImage: {
            uint32_t status = kXoIOStatusOk;
            XoImage* image = XoReadControlRecord<XoImage>(this, stream, version, status);
            if (image == nullptr) return status;
            appendControl(image);
            break;
        }
        case kXoStackFileRecordField: {
            uint32_t status = kXoIOStatusOk;
            XoField* field = XoReadControlRecord<XoField>(this, stream, version, status);
            if (field == nullptr) return status;
            appendControl(field);
            break;
        }
        case kXoStackFileRecordButton: {
            uint32_t status = kXoIOStatusOk;
            XoButton* button = XoReadControlRecord<XoButton>(this, stream, version, status);
            if (button == nullptr) return status;
            appendControl(button);
            break;
        }
        case kXoStackFileRecordMagnify: {
            uint32_t status = kXoIOStatusOk;
            XoMagnify* magnifier = XoReadControlRecord<XoMagnify>(this, stream, version, status);
            if (magnifier == nullptr) return status;
            appendControl(magnifier);
            break;
        }
        case kXoStackFileRecordEps: {
            uint32_t status = kXoIOStatusOk;
            XoEPS* eps = XoReadControlRecord<XoEPS>(this, stream, version, status);
            if (eps == nullptr) return status;
            appendControl(eps);
            break;
        }
        case kXoStackFileRecordColors: {
            uint32_t status = kXoIOStatusOk;
            XoColourPalette* palette = XoReadControlRecord<XoColourPalette>(this, stream, version, status);
            if (palette == nullptr) return status;
            appendControl(palette);
            break;
        }
        case kXoStackFileRecordGraphic: {
            uint32_t status = kXoIOStatusOk;
            // Graphics have their own reader with a different argument order, but the same
            // contract: null on failure, with the reason in status.
            XoGraphic* graphic = XoGraphic::Read(stream, version, this, status);
            if (graphic == nullptr) return status;
            appendControl(graphic);
            break;
        }
        default:
            if (XoStackFileRecordIsObject(kind)) {
                // The other controls and the clips come with their classes; a file holding
                // them is refused rather than read without them.
                XoStackFileSetReadError(kXoStackFileErrorUnsupportedObjects);
                return kXoIOStatusError;
            }
            // The byte belongs to whatever follows this stack, for instance the kind byte of a
            // substack that loadSubstacks reads next, so it goes back into the stream.
            XO_IO_TRY(stream.unreadByte());
            // The saved rectangle is the one a full-screen stack returns to, so it also becomes
            // the requested one. This matches the swap made in saveObject.
            m_view_requested_rect = m_rect;
            XoGroupMarkShared(this);
            return kXoIOStatusOk;
        }
    }
}

// Reads stack records for as long as the next kind byte announces one. Each substack's loadFields
// stops at the following stack's kind byte and puts it back, so all of them end up directly under
// this stack rather than nested in each other.
uint32_t XoStack::loadSubstacks(XoObjectInputStream& stream, uint32_t version) {
    for (;;) {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        // The first other byte ends the list and is returned to the stream for the caller. With no
        // substacks at all this happens on the first pass.
        if (kind != kXoStackFileRecordStack) return stream.unreadByte();
        XoStack* substack = nullptr;
        if (!XoModeCreateStack(substack)) return kXoIOStatusError;
        substack->setParent(this);
        if (uint32_t status = substack->loadObject(stream, version, kind); status != kXoIOStatusOk) {
            // The substack is not in this stack's list yet, so it has to be disposed of here. The
            // dispatcher does it when there is one. Substacks appended on earlier passes stay with
            // this stack.
            if (Xodispatcher != nullptr)
                Xodispatcher->destroyStack(substack, false);
            else
                delete substack;
            return status;
        }
        appendSubstack(substack);
    }
}
