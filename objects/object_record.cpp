// The object base record of stack files: the fields every object record begins with, for every
// format version, and the extended block (the script of older files, custom properties with
// nested arrays, the behavior reference, font flags and theme) that follows them when needed.
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/custom_property_set.h"
#include "objects/object.h"
#include "objects/object_value_types.h"
#include "objects/parent_script.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/stack_file_io.h"

#include <cstring>
#include <new>

namespace {

// Format versions at which the record changed.
constexpr uint32_t kVersionFontIndex = 1301;
constexpr uint32_t kVersionCheckByte = 2700;
constexpr uint32_t kVersionUTF8 = 7000;

// The additional flags word.
enum : uint16_t {
    kAddPatternCount = 0x000F,
    kAddExtended = 0x0010,
    kAddOpacity = 0x0020,
    kAddFocusBorderHidden = 0x0040,
    kAddUnused = 0x0080,
    kAddLongScript = 0x0100,
    kAddCantSelect = 0x0200,
    kAddInk = 0x0400,
    kAddAltId = 0x0800,
    kAddTooltip = 0x1000,
    kAddShadowOffset = 0x2000,
    kAddBorderWidth = 0x4000,
    kAddPropertySets = 0x8000,
};

// The sections of the extended data, in the order they are written.
enum : uint32_t {
    kSectionNestedProperties = 1,
    kSectionBehavior = 2,
    kSectionBitmapEffects = 4,
    kSectionLayerMode = 8,
    kSectionFontFlags = 16,
    kSectionTheme = 32,
};

// The layer mode a control's record carries (0 for other objects and the static mode).
uint8_t RecordLayerMode(const XoObject& object) {
    const XoControl* control = XoControl::From(const_cast<XoObject*>(&object));
    return control != nullptr ? control->getLayerMode() : 0;
}

constexpr uint8_t kFontFlagsOwn = kXoFontFlagTextFont | kXoFontFlagTextStyle | kXoFontFlagTextSize;
// A script longer than this cannot take the 2-byte count of older files.
constexpr uint32_t kLegacyScriptLimit = 65534;

// The name of a code in an enumeration (the empty name for a code it does not have), and the
// code of a name (caseless; 0 for a name it does not have).
const char* NameOfCode(const XoPropertyEnumType& type, uint32_t code) {
    for (uint32_t i = 0; i < type.count; i++)
        if (uint32_t(type.rows[i].value) == code) return type.rows[i].name;
    return "";
}

uint32_t CodeOfName(const XoPropertyEnumType& type, XoStringRef name) {
    for (uint32_t i = 0; i < type.count; i++)
        if (type.rows[i].name[0] != 0 &&
            XoStringIsEqualToCString(name, type.rows[i].name, kXoStringOptionsCaseless))
            return uint32_t(type.rows[i].value);
    return 0;
}

// Any fixed function of the id and flags words as written serves: nothing tests it on reading.
uint8_t CheckByte(uint32_t id, uint32_t flags) {
    uint32_t word = id ^ flags;
    return uint8_t(word ^ (word >> 8) ^ (word >> 16) ^ (word >> 24));
}

} // namespace

// Font data.

bool XoObject::needsFontData() const {
    if ((m_font_flags & (kFontFlagsOwn | kXoFontFlagUnicode)) != 0 || m_text_height != 0) return true;
    XoObject* owner = getParent();
    return owner != nullptr &&
           (owner->m_font_flags & kXoFontFlagUnicode) != (m_font_flags & kXoFontFlagUnicode);
}

namespace {

// Sets the attributes a record gives (the name when not empty, style and size when not 0).
void ApplyFontAttributes(XoObjectFontAttributes*& x_attributes, XoNameRef name, uint16_t style,
                         uint16_t size) {
    bool has_name = name != nullptr && !XoNameIsEmpty(name);
    if (!has_name && style == 0 && size == 0) return;
    if (x_attributes == nullptr &&
        (x_attributes = new (std::nothrow) XoObjectFontAttributes{nullptr, 0, 0}) == nullptr)
        return;
    if (has_name) {
        XoNameRef held = XoValueRetainAs(name);
        XoValueRelease(x_attributes->textFont);
        x_attributes->textFont = held;
    }
    if (style != 0) x_attributes->textStyle = style;
    if (size != 0) x_attributes->textSize = size;
}

} // namespace

void XoObject::applyRecordFontIndex(uint16_t index) {
    XoLogicalFont entry = XoLogicalFontTableGetEntry(index);
    ApplyFontAttributes(m_font_attributes, entry.name, entry.style, entry.size);
    if (entry.unicode) m_font_flags |= kXoFontFlagUnicodeInherited;
    m_flags &= ~kXoObjectFlagFontInRecord;
}

// Behaviors by reference.

bool XoObject::setBehaviorReference(uint32_t object_id, XoNameRef stack_name) {
    XoParentScriptUse* use = XoParentScriptAcquire(this, object_id, stack_name);
    if (use == nullptr) return false;
    setBehaviorUse(use);
    Xobehaviorspending = true;
    return true;
}

// Writing.

uint32_t XoObject::saveExtended(XoObjectOutputStream& stream, uint32_t, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    uint32_t sections = 0;
    XoObjectScratchStream scratch;
    XoObjectOutputStream* out = scratch.get();
    if (out == nullptr) return kXoIOStatusError;
    if (!utf8 && propertySetsHaveNestedArrays()) {
        sections |= kSectionNestedProperties;
        XO_IO_TRY(saveNestedArrays(*out));
    }
    if (m_behavior != nullptr && m_behavior->getStackName() != nullptr) {
        sections |= kSectionBehavior;
        XO_IO_TRY(out->writeUInt8(1));
        XO_IO_TRY(out->writeUInt8(0x80));
        XO_IO_TRY(out->writeUInt32(m_behavior->getObjectId()));
        XO_IO_TRY(out->writeNameRef(m_behavior->getStackName(), utf8));
        XO_IO_TRY(out->writeStringRef(kXoEmptyString, utf8));
    }
    if (uint8_t layer_mode = RecordLayerMode(*this); layer_mode != 0) {
        sections |= kSectionLayerMode;
        XO_IO_TRY(out->writeUInt8(layer_mode));
    }
    if (needsFontData() && (m_font_flags & kFontFlagsOwn) != kFontFlagsOwn) {
        sections |= kSectionFontFlags;
        XO_IO_TRY(out->writeUInt8(m_font_flags & kFontFlagsOwn));
    }
    if (m_theme != 0 || m_theme_class != 0) {
        sections |= kSectionTheme;
        XO_IO_TRY(out->writeStringRef(XoSTR(NameOfCode(kXoObjectThemeType, m_theme)), utf8));
        XO_IO_TRY(out->writeStringRef(XoSTR(NameOfCode(kXoObjectControlTypeType, m_theme_class)), utf8));
    }
    XO_IO_TRY(scratch.finish());
    if (sections == 0) return kXoIOStatusOk;
    XO_IO_TRY(stream.writeTag(sections, scratch.length()));
    return stream.write(scratch.bytes(), scratch.length());
}

uint32_t XoObject::saveExtendedWithHeader(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    XO_IO_TRY(stream.writeTag(0, 0));
    return XoObject::saveExtended(stream, part, version);
}

uint32_t XoObject::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    bool font_data = needsFontData();
    uint32_t script_length = XoStringGetLength(m_script);
    if (script_length != 0) m_flags |= kXoObjectFlagHasScript;

    // 1. Whether the record needs an extended block.
    bool extended =
        (version >= kVersionCheckByte && force_extended) || (!utf8 && propertySetsHaveNestedArrays()) ||
        (m_behavior != nullptr && m_behavior->getStackName() != nullptr) || RecordLayerMode(*this) != 0 ||
        (font_data && (m_font_flags & kFontFlagsOwn) != kFontFlagsOwn);

    // 3. The flags as written; older files keep a long script, or one beside an extended block,
    // out of the fixed fields.
    uint16_t additional = uint16_t(m_pattern_count & kAddPatternCount);
    uint32_t flags = m_flags | (font_data ? uint32_t(kXoObjectFlagFontInRecord) : 0u);
    if (!utf8 && (script_length > kLegacyScriptLimit || extended)) {
        additional |= kAddLongScript;
        flags &= ~kXoObjectFlagHasScript;
    }
    if (extended) additional |= kAddExtended;
    if (version >= kVersionCheckByte && m_opacity != 100) additional |= kAddOpacity;
    if ((m_extra_flags & kXoExtraFlagFocusBorderHidden) != 0) additional |= kAddFocusBorderHidden;
    if ((m_extra_flags & kXoExtraFlagCantSelect) != 0) additional |= kAddCantSelect;
    // Files before 2700 know no ink from 25 on: such an ink is written as 3 (copy), and like
    // every ink 3 then not written at all, so that the record reads back as it was written.
    uint8_t ink = version < kVersionCheckByte && m_ink >= 25 ? uint8_t(3) : m_ink;
    if (ink != 3) additional |= kAddInk;
    if (m_alt_id != 0) additional |= kAddAltId;
    if (!XoStringIsEmpty(m_tooltip)) additional |= kAddTooltip;
    if (m_shadow_offset != 4) additional |= kAddShadowOffset;
    if (m_border_width != 2) additional |= kAddBorderWidth;
    if (m_property_sets != nullptr) additional |= kAddPropertySets;

    uint32_t id = part != 0 ? 0 : m_id;
    XO_IO_TRY(XoIOWriteUInt32(id, stream));
    XO_IO_TRY(XoIOWriteNameRef(m_name, stream, utf8));
    XO_IO_TRY(XoIOWriteUInt32(flags, stream));
    if (font_data && version < kVersionFontIndex) {
        // Files before the font table hold the object's own name, size and style in the record
        // (the text height between), as reading takes them.
        XO_IO_TRY(
            XoIOWriteNameRef(getOwnTextFont() != nullptr ? getOwnTextFont() : kXoEmptyName, stream, false));
        XO_IO_TRY(XoIOWriteUInt16(m_text_height, stream));
        XO_IO_TRY(XoIOWriteUInt16(getOwnTextSize(), stream));
        XO_IO_TRY(XoIOWriteUInt16(getOwnTextStyle(), stream));
    } else if (font_data) {
        // 4. Lookups do not add entries: the table was collected from the tree before.
        XoNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        getFontAttributes(name, size, style);
        bool unicode = (m_font_flags & kXoFontFlagUnicode) != 0;
        XO_IO_TRY(XoIOWriteUInt16(XoLogicalFontTableLookup(name, style, size, unicode), stream));
        XO_IO_TRY(XoIOWriteUInt16(m_text_height, stream));
    }
    if ((flags & kXoObjectFlagHasScript) != 0) XO_IO_TRY(XoIOWriteStringRef(m_script, stream, utf8));

    XO_IO_TRY(XoIOWriteUInt16(m_color_flags, stream));
    XO_IO_TRY(XoIOWriteUInt16(m_color_count, stream));
    for (uint16_t i = 0; i < m_color_count; i++) {
        XO_IO_TRY(XoIOWriteColor(m_colors[i], stream));
        XoStringRef name = m_color_names != nullptr ? m_color_names[i] : nullptr;
        XO_IO_TRY(XoIOWriteStringRef(name != nullptr ? name : kXoEmptyString, stream, utf8));
    }
    XO_IO_TRY(XoIOWriteUInt16(additional, stream));
    for (uint16_t i = 0; i < m_pattern_count; i++)
        XO_IO_TRY(XoIOWriteUInt32(m_patterns[i].imageId, stream));
    XO_IO_TRY(XoIOWriteInt16(int16_t(m_rect.x + Xosaveoffset.x), stream));
    XO_IO_TRY(XoIOWriteInt16(int16_t(m_rect.y + Xosaveoffset.y), stream));
    XO_IO_TRY(XoIOWriteUInt16(m_rect.width, stream));
    XO_IO_TRY(XoIOWriteUInt16(m_rect.height, stream));

    if (!utf8 && (additional & kAddPropertySets) != 0) XO_IO_TRY(saveDefaultPropertySetLegacy(stream));
    if ((additional & kAddBorderWidth) != 0) XO_IO_TRY(XoIOWriteUInt8(m_border_width, stream));
    if ((additional & kAddShadowOffset) != 0) XO_IO_TRY(XoIOWriteInt8(m_shadow_offset, stream));
    if ((additional & kAddTooltip) != 0) XO_IO_TRY(XoIOWriteTextForVersion(m_tooltip, stream, version));
    if ((additional & kAddAltId) != 0) XO_IO_TRY(XoIOWriteUInt16(static_cast<uint16_t>(m_alt_id), stream));
    if ((additional & kAddInk) != 0) XO_IO_TRY(XoIOWriteUInt8(ink, stream));

    if (extended) {
        // 7. A placeholder for the length, filled in once the block is complete.
        uint64_t at = stream.tell();
        XO_IO_TRY(stream.writeUInt32(0));
        // Older files start the block with the script as a zero-ended text: a script holding a
        // zero byte (which a record's counted script can) is written up to it, as it reads back.
        if (!utf8) XO_IO_TRY(stream.writeZeroEndedText(m_script));
        XO_IO_TRY(saveExtended(stream, part, version));
        if (!utf8) XO_IO_TRY(stream.writeUInt8(0));
        XO_IO_TRY(stream.writeUInt32At(at, uint32_t(stream.tell() - at - 4)));
    } else if ((additional & kAddLongScript) != 0) {
        XO_IO_TRY(XoIOWriteStringRef(m_script, stream, false, 4));
    }
    if (version >= kVersionCheckByte) {
        if ((additional & kAddOpacity) != 0) XO_IO_TRY(XoIOWriteUInt8(m_opacity, stream));
        XO_IO_TRY(XoIOWriteUInt8(CheckByte(id, flags), stream));
    }
    return kXoIOStatusOk;
}

// Reading.

uint32_t XoObject::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    if (length == 0) return kXoIOStatusOk;
    bool utf8 = version >= kVersionUTF8;
    uint32_t sections = 0, section_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(sections, section_length, header));
    stream.mark();
    if ((sections & kSectionNestedProperties) != 0) XO_IO_TRY(loadNestedArrays(stream));
    if ((sections & kSectionBehavior) != 0) {
        uint16_t ignored = 0;
        uint32_t object_id = 0;
        XoAutoRef<XoName> stack_name;
        XoAutoRef<XoString> unused;
        XO_IO_TRY(stream.readUInt16(ignored));
        XO_IO_TRY(stream.readUInt32(object_id));
        XO_IO_TRY(stream.readNameRef(stack_name.out(), utf8));
        XO_IO_TRY(stream.readStringRef(unused.out(), utf8));
        if (!setBehaviorReference(object_id, stack_name.get())) return kXoIOStatusError;
    }
    // Bitmap effects belong to controls; the sections after them cannot be found without
    // reading them, so the rest of the data is passed over.
    if ((sections & kSectionBitmapEffects) != 0) return stream.skipToRecordEnd(section_length);
    if ((sections & kSectionLayerMode) != 0) {
        uint8_t layer_mode = 0;
        XO_IO_TRY(stream.readUInt8(layer_mode));
        // The control's; objects without layers drop it.
        if (XoControl* control = XoControl::From(this); control != nullptr) {
            control->setLayerModeValue(layer_mode);
            control->markLayerAttributesChanged();
        }
    }
    if ((sections & kSectionFontFlags) != 0) XO_IO_TRY(stream.readUInt8(m_font_flags));
    if ((sections & kSectionTheme) != 0) {
        XoAutoRef<XoString> theme, theme_class;
        XO_IO_TRY(stream.readStringRef(theme.out(), utf8));
        XO_IO_TRY(stream.readStringRef(theme_class.out(), utf8));
        m_theme = CodeOfName(kXoObjectThemeType, theme.get());
        m_theme_class = CodeOfName(kXoObjectControlTypeType, theme_class.get());
    }
    // Sections of later versions are passed over.
    return stream.skipToRecordEnd(section_length);
}

uint32_t XoObject::loadExtendedWithHeader(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    if (length == 0) return kXoIOStatusOk;
    uint32_t type = 0, record_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(type, record_length, header));
    stream.mark();
    XO_IO_TRY(stream.skipToRecordEnd(record_length));
    uint64_t used = uint64_t(header) + record_length;
    if (used > length) return kXoIOStatusError;
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}

namespace {

// Reads the extended block: a stream bounded by its length, so that a damaged block cannot
// make the reader take bytes of the next record.
uint32_t LoadExtendedBlock(XoObject& object, XoObjectInputStream& stream, uint32_t version) {
    uint32_t length = 0;
    XO_IO_TRY(XoIOReadUInt32(length, stream));
    XO_IO_TRY(stream.checkCount(length));
    XoObjectInputStream block(stream, length, version >= kVersionUTF8);
    if (version >= kVersionUTF8) {
        XO_IO_TRY(object.loadExtended(block, version, length));
        return block.skipRemainder();
    }
    // Older files put the script first and a zero byte last.
    XoAutoRef<XoString> script;
    XO_IO_TRY(block.readLegacyCString(script.out()));
    object.setScriptValue(script.get());
    object.setFlag(!XoStringIsEmpty(script.get()), kXoObjectFlagHasScript);
    uint64_t left = block.getBytesLeft();
    if (left == 0) return kXoIOStatusError;
    if (left > 1) {
        XoObjectInputStream data(block, left - 1, false);
        XO_IO_TRY(object.loadExtended(data, version, uint32_t(left - 1)));
        XO_IO_TRY(data.skipRemainder());
    }
    uint8_t end = 0;
    XO_IO_TRY(block.readUInt8(end));
    if (end != 0) return kXoIOStatusError;
    return block.skipRemainder();
}

} // namespace

uint32_t XoObject::load(XoObjectInputStream& stream, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    XoAutoRef<XoName> name;
    XO_IO_TRY(XoIOReadUInt32(m_id, stream));
    XO_IO_TRY(XoIOReadNameRef(name.out(), stream, utf8));
    setNameValue(name.get());
    XO_IO_TRY(XoIOReadUInt32(m_flags, stream));

    // 1-2. Font data.
    XoObject* owner = getParent();
    int32_t font_index = -1;
    if ((m_flags & kXoObjectFlagFontInRecord) != 0) {
        m_font_flags |= kFontFlagsOwn;
        if (version < kVersionFontIndex) {
            XoAutoRef<XoName> font;
            uint16_t size = 0, style = 0;
            XO_IO_TRY(XoIOReadLegacyNameRef(font.out(), stream));
            XO_IO_TRY(XoIOReadUInt16(m_text_height, stream));
            XO_IO_TRY(XoIOReadUInt16(size, stream));
            XO_IO_TRY(XoIOReadUInt16(style, stream));
            m_font_flags &= uint8_t(~kFontFlagsOwn);
            if (!XoNameIsEmpty(font.get())) m_font_flags |= kXoFontFlagTextFont;
            if (style != 0) m_font_flags |= kXoFontFlagTextStyle;
            if (size != 0) m_font_flags |= kXoFontFlagTextSize;
            ApplyFontAttributes(m_font_attributes, font.get(), style, size);
        } else {
            uint16_t index = 0;
            XO_IO_TRY(XoIOReadUInt16(index, stream));
            XO_IO_TRY(XoIOReadUInt16(m_text_height, stream));
            font_index = index;
        }
    } else if (owner != nullptr && (owner->m_font_flags & kXoFontFlagUnicodeInherited) != 0) {
        m_font_flags |= kXoFontFlagUnicodeInherited;
    }

    // 3. The script.
    if ((m_flags & kXoObjectFlagHasScript) != 0) {
        XoAutoRef<XoString> script;
        XO_IO_TRY(XoIOReadStringRef(script.out(), stream, utf8));
        setScriptValue(script.get());
        if (XoStringIsEmpty(script.get())) m_flags &= ~kXoObjectFlagHasScript;
    }

    // 4. Colours and their names.
    uint16_t color_count = 0;
    XO_IO_TRY(XoIOReadUInt16(m_color_flags, stream));
    XO_IO_TRY(XoIOReadUInt16(color_count, stream));
    if (color_count != 0) {
        // Each entry takes at least its colour and an empty name.
        XO_IO_TRY(stream.checkCount(color_count, 8));
        XoColor* colors = nullptr;
        XoStringRef* names = nullptr;
        if (!XoMemoryAllocateTyped(color_count, colors)) return kXoIOStatusError;
        if (!XoMemoryAllocateTyped(color_count, names)) {
            XoMemoryDeallocate(colors);
            return kXoIOStatusError;
        }
        for (uint16_t i = 0; i < m_color_count && m_color_names != nullptr; i++)
            XoValueRelease(m_color_names[i]);
        XoMemoryDeallocate(m_colors);
        XoMemoryDeallocate(m_color_names);
        std::memset(colors, 0, sizeof(XoColor) * color_count);
        std::memset(static_cast<void*>(names), 0, sizeof(XoStringRef) * color_count);
        m_colors = colors;
        m_color_names = names;
        m_color_count = color_count;
        for (uint16_t i = 0; i < color_count; i++) {
            XO_IO_TRY(XoIOReadColor(m_colors[i], stream));
            XoAutoRef<XoString> color_name;
            XO_IO_TRY(XoIOReadStringRef(color_name.out(), stream, utf8));
            if (!XoStringIsEmpty(color_name.get())) m_color_names[i] = color_name.take();
        }
    }

    // 5. Additional flags and patterns.
    uint16_t additional = 0;
    XO_IO_TRY(XoIOReadUInt16(additional, stream));
    uint16_t pattern_count = additional & kAddPatternCount;
    if (pattern_count != 0) {
        XoObjectPattern* patterns = nullptr;
        if (!XoMemoryAllocateTyped(pattern_count, patterns)) return kXoIOStatusError;
        XoMemoryDeallocate(m_patterns);
        m_patterns = patterns;
        m_pattern_count = pattern_count;
        for (uint16_t i = 0; i < pattern_count; i++) {
            m_patterns[i] = XoObjectPattern{0, nullptr};
            XO_IO_TRY(XoIOReadUInt32(m_patterns[i].imageId, stream));
        }
    }

    // 6. The rectangle, as stored.
    XO_IO_TRY(XoIOReadInt16(m_rect.x, stream));
    XO_IO_TRY(XoIOReadInt16(m_rect.y, stream));
    XO_IO_TRY(XoIOReadUInt16(m_rect.width, stream));
    XO_IO_TRY(XoIOReadUInt16(m_rect.height, stream));

    // 7-8.
    if (!utf8 && (additional & kAddPropertySets) != 0) XO_IO_TRY(loadDefaultPropertySetLegacy(stream));
    if ((additional & kAddBorderWidth) != 0) XO_IO_TRY(XoIOReadUInt8(m_border_width, stream));
    if ((additional & kAddShadowOffset) != 0) XO_IO_TRY(XoIOReadInt8(m_shadow_offset, stream));
    if ((additional & kAddTooltip) != 0) {
        XoAutoRef<XoString> tooltip;
        XO_IO_TRY(XoIOReadTextForVersion(tooltip.out(), stream, version));
        XoValueRelease(m_tooltip);
        m_tooltip = tooltip.take();
    }
    if ((additional & kAddAltId) != 0) {
        // The record keeps the alternative id in 16 bits.
        uint16_t alt_id = 0;
        XO_IO_TRY(XoIOReadUInt16(alt_id, stream));
        m_alt_id = alt_id;
    }
    if ((additional & kAddInk) != 0) XO_IO_TRY(XoIOReadUInt8(m_ink, stream));
    setExtraFlags((additional & kAddCantSelect) != 0, kXoExtraFlagCantSelect);
    setExtraFlags((additional & kAddFocusBorderHidden) != 0, kXoExtraFlagFocusBorderHidden);

    // 9. The extended block, or the long script of an older file.
    if ((additional & kAddExtended) != 0) {
        XO_IO_TRY(LoadExtendedBlock(*this, stream, version));
    } else if (!utf8 && (additional & kAddLongScript) != 0) {
        XoAutoRef<XoString> script;
        XO_IO_TRY(XoIOReadStringRef(script.out(), stream, false, 4));
        setScriptValue(script.get());
        setFlag(!XoStringIsEmpty(script.get()), kXoObjectFlagHasScript);
    }

    // 10. Opacity and the check byte (never tested); then the font the index names.
    if (version >= kVersionCheckByte) {
        if ((additional & kAddOpacity) != 0) XO_IO_TRY(XoIOReadUInt8(m_opacity, stream));
        uint8_t check = 0;
        XO_IO_TRY(XoIOReadUInt8(check, stream));
    }
    if (font_index >= 0 && getTypeCode() == kXoObjectTypeStack) {
        Xostackfontindex = font_index;
    } else if (font_index >= 0) {
        applyRecordFontIndex(uint16_t(font_index));
    } else {
        m_flags &= ~kXoObjectFlagFontInRecord;
    }
    if (font_index < 0 || getTypeCode() != kXoObjectTypeStack) checkRecordFontFlags();
    return kXoIOStatusOk;
}

void XoObject::checkRecordFontFlags() {
    // The font flags claim only the attributes the record gave (a damaged file may claim more).
    if (m_font_attributes == nullptr)
        m_font_flags &= uint8_t(~kFontFlagsOwn);
    else if (m_font_attributes->textFont == nullptr)
        m_font_flags &= uint8_t(~kXoFontFlagTextFont);
}
