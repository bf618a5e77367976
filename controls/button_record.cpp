// The button's record in stack files (kind 8), its extended block and its per-card hilite
// records (kind 9), at every format version; see button.h for the layout.
#include "controls/button.h"

#include "controls/button_internal.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "platform/windows/io_handle.h"
#include "stacks/card_layers.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <new>

namespace {

// Format versions at which the record changed.
constexpr uint32_t kVersionOldButtons = 2000; // up to it defaults and menus were laid out differently
constexpr uint32_t kVersionTwoIcons = 2300;   // up to it a button had an icon and a hilited icon
constexpr uint32_t kVersionUTF8 = 7000;

// The extended block's flag: an icon gravity follows.
constexpr uint32_t kPartIconGravity = 1;

// Menu modes above 5 are stored one lower.
uint8_t StoredMenuMode(uint8_t mode) {
    return mode > 5 ? uint8_t(mode - 1) : mode;
}

uint8_t MenuModeFromStore(uint8_t stored) {
    return stored > 5 ? uint8_t(stored + 1) : stored;
}

} // namespace

uint32_t XoButton::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    XoButtonPullEntryFieldText(this);
    // The flag follows the margins both ways: a new button's default margins are not written
    // either, so that its first save and every save after reading it give the same bytes.
    setFlag(hasDefaultMargins(), kXoButtonFlagDefaultMargins);
    // Files of 2300 and before hold only the icon and the hilited icon, and reading sets the flag
    // again from what it finds: written there only when one of the two is set, the record reads
    // back as it was.
    setFlag(version <= kVersionTwoIcons
                ? getIconId(kXoButtonIconPlain) != 0 || getIconId(kXoButtonIconHilited) != 0
                : m_icons != nullptr,
            kXoButtonFlagHasIcons);
    // Texts that have a lossless native form are stored natively in older files.
    bool unicode = false;
    for (XoStringRef text : {m_label, m_text, m_accel_text}) {
        if (text == nullptr) continue;
        XoStringNativize(text);
        unicode = unicode || !XoStringIsNative(text);
    }
    if (unicode)
        m_font_flags |= kXoFontFlagUnicode;
    else
        m_font_flags &= uint8_t(~kXoFontFlagUnicode);
    bool extended = force_extended || getIconId(kXoButtonIconHover) != 0 || m_icon_gravity != 0;
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordButton, stream));
    // Files of 2000 and before hold the rectangle with the old default and focus rings around
    // it, which reading takes off again (by the flags as written): written so, the record
    // reads back as it was.
    XoRectangle rect = m_rect;
    if (version <= kVersionOldButtons) {
        int32_t by = hasFlag(kXoButtonFlagDefault)                                         ? 4
                     : hasFlag(kXoObjectFlagTraversalOn) && !hasFlag(kXoButtonFlagAutoArm) ? 2
                                                                                           : 0;
        m_rect = XoRectangle{int16_t(m_rect.x - by), int16_t(m_rect.y - by),
                             uint16_t(std::min(65535, m_rect.width + 2 * by)),
                             uint16_t(std::min(65535, m_rect.height + 2 * by))};
    }
    uint32_t status = XoObject::save(stream, part, extended, version);
    m_rect = rect;
    if (status == kXoIOStatusOk) status = saveFields(stream, part, version);
    setFlag(m_icons != nullptr, kXoButtonFlagHasIcons);
    return status;
}

uint32_t XoButton::saveFields(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    bool unicode = (m_font_flags & kXoFontFlagUnicode) != 0;
    auto write_string = [&](XoStringRef text) {
        if (text == nullptr) text = kXoEmptyString;
        return utf8 ? XoIOWriteStringRef(text, stream, true)
                    : XoIOWriteLegacyStringRef(text, stream, unicode, 2);
    };
    if (version <= kVersionTwoIcons) {
        // The icon, and the hilited icon when the button has icons.
        XO_IO_TRY(XoIOWriteUInt32(getIconId(kXoButtonIconPlain), stream));
        if (hasFlag(kXoButtonFlagHasIcons))
            XO_IO_TRY(XoIOWriteUInt32(getIconId(kXoButtonIconHilited), stream));
    } else if (hasFlag(kXoButtonFlagHasIcons)) {
        for (XoButtonIconSlot slot : {kXoButtonIconArmed, kXoButtonIconDisabled, kXoButtonIconHilited,
                                      kXoButtonIconPlain, kXoButtonIconVisited})
            XO_IO_TRY(XoIOWriteUInt32(getIconId(slot), stream));
    }
    if (hasFlag(kXoButtonFlagHasLabel)) XO_IO_TRY(write_string(m_label));
    if (hasFlag(kXoButtonFlagHasLabelWidth)) XO_IO_TRY(XoIOWriteUInt16(m_label_width, stream));
    if (!hasFlag(kXoButtonFlagDefaultMargins)) {
        for (int16_t margin : {m_left_margin, m_right_margin, m_top_margin, m_bottom_margin})
            XO_IO_TRY(XoIOWriteInt16(margin, stream));
    }
    XO_IO_TRY(XoIOWriteNameRef(m_menu_name != nullptr ? m_menu_name : kXoEmptyName, stream, utf8));
    if (hasFlag(kXoButtonFlagHasText)) XO_IO_TRY(write_string(m_text));
    // Only the low four bits of each survive.
    m_menu_mouse_button &= 0xF;
    XO_IO_TRY(XoIOWriteUInt8(uint8_t(((uint32_t(m_family) & 0xF) << 4) | m_menu_mouse_button), stream));
    XO_IO_TRY(XoIOWriteUInt8(StoredMenuMode(m_menu_mode), stream));
    if ((m_menu_mode == kXoButtonMenuOption || m_menu_mode == kXoButtonMenuTabbed) &&
        (!XoNameIsEmpty(m_menu_name) || hasFlag(kXoButtonFlagHasText)))
        XO_IO_TRY(XoIOWriteUInt16(m_menu_history, stream));
    if (hasFlag(kXoButtonFlagHasMenuLines)) XO_IO_TRY(XoIOWriteUInt16(m_menu_lines, stream));
    XO_IO_TRY(write_string(m_accel_text));
    // A key below 256 is stored in the Mac set, as reading takes it.
    uint16_t key = uint16_t(m_accel_key);
    XO_IO_TRY(XoIOWriteUInt16(key < 256 ? XoNativeToMacRoman(uint8_t(key)) : key, stream));
    XO_IO_TRY(XoIOWriteUInt8(m_accel_mods, stream));
    XO_IO_TRY(XoIOWriteUInt8(m_mnemonic, stream));
    XO_IO_TRY(savePropertySets(stream, version));
    // A pickle for one card carries a shared hilite as it is (under 0) and no other card's.
    bool shared_in_pickle = part != 0 && hasFlag(kXoButtonFlagSharedHilite);
    if (XoCardData* entry = m_card_data; entry != nullptr) {
        do {
            if (!shared_in_pickle)
                XO_IO_TRY(entry->save(stream, kXoCardRecordButtonData, part, version));
            else if (entry->getId() == 0)
                XO_IO_TRY(entry->save(stream, kXoCardRecordButtonData, 0, version));
            entry = static_cast<XoCardData*>(entry->next());
        } while (entry != m_card_data);
    }
    return kXoIOStatusOk;
}

uint32_t XoButton::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    XO_IO_TRY(XoIOWriteUInt32(getIconId(kXoButtonIconHover), stream));
    bool gravity = m_icon_gravity != 0;
    XO_IO_TRY(stream.writeTag(gravity ? kPartIconGravity : 0, gravity ? 4 : 0));
    if (gravity) XO_IO_TRY(XoIOWriteUInt32(m_icon_gravity, stream));
    return XoObject::saveExtended(stream, part, version);
}

uint32_t XoButton::load(XoObjectInputStream& stream, uint32_t version) {
    XO_IO_TRY(XoObject::load(stream, version));
    return loadFields(stream, version);
}

uint32_t XoButton::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    if (length == 0) return kXoIOStatusOk;
    uint32_t hover = 0;
    XO_IO_TRY(XoIOReadUInt32(hover, stream));
    if (hover != 0) {
        if (m_icons == nullptr && (m_icons = new (std::nothrow) Icons()) == nullptr) return kXoIOStatusError;
        m_icons->ids[kXoButtonIconHover] = hover;
    }
    uint32_t parts = 0, record_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(parts, record_length, header));
    stream.mark();
    if ((parts & kPartIconGravity) != 0) {
        uint32_t gravity = 0;
        XO_IO_TRY(XoIOReadUInt32(gravity, stream));
        m_icon_gravity = uint8_t(gravity & 0x1F);
    }
    XO_IO_TRY(stream.skipToRecordEnd(record_length));
    uint64_t used = 4 + uint64_t(header) + record_length;
    if (used > length) return kXoIOStatusError;
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}

uint32_t XoButton::loadFields(XoObjectInputStream& stream, uint32_t version) {
    if ((m_font_flags & kXoFontFlagUnicodeInherited) != 0) m_font_flags |= kXoFontFlagUnicode;
    bool utf8 = version >= kVersionUTF8;
    bool unicode = (m_font_flags & kXoFontFlagUnicode) != 0;
    auto read_string = [&](XoStringRef& r_text) {
        XoStringRef text = nullptr;
        uint32_t status =
            utf8 ? XoIOReadStringRef(text, stream, true) : XoIOReadLegacyStringRef(text, stream, unicode, 2);
        if (status != kXoIOStatusOk) return status;
        XoValueRelease(r_text);
        r_text = text;
        return status;
    };
    auto make_icons = [&]() {
        if (m_icons == nullptr) m_icons = new (std::nothrow) Icons();
        return m_icons != nullptr;
    };
    if (version <= kVersionTwoIcons) {
        uint32_t icon = 0, hilited = 0;
        XO_IO_TRY(XoIOReadUInt32(icon, stream));
        if (hasFlag(kXoButtonFlagHasIcons)) XO_IO_TRY(XoIOReadUInt32(hilited, stream));
        if (icon != 0 || hilited != 0) {
            if (!make_icons()) return kXoIOStatusError;
            m_icons->ids[kXoButtonIconPlain] = icon;
            m_icons->ids[kXoButtonIconHilited] = hilited;
        }
        setFlag(m_icons != nullptr, kXoButtonFlagHasIcons);
    } else if (hasFlag(kXoButtonFlagHasIcons)) {
        if (!make_icons()) return kXoIOStatusError;
        for (XoButtonIconSlot slot : {kXoButtonIconArmed, kXoButtonIconDisabled, kXoButtonIconHilited,
                                      kXoButtonIconPlain, kXoButtonIconVisited})
            XO_IO_TRY(XoIOReadUInt32(m_icons->ids[slot], stream));
    }
    if (hasFlag(kXoButtonFlagHasLabel)) XO_IO_TRY(read_string(m_label));
    if (hasFlag(kXoButtonFlagHasLabelWidth)) XO_IO_TRY(XoIOReadUInt16(m_label_width, stream));
    if (!hasFlag(kXoButtonFlagDefaultMargins)) {
        int16_t margins[4] = {};
        for (int16_t& margin : margins)
            XO_IO_TRY(XoIOReadInt16(margin, stream));
        setMarginValues(margins[0], margins[1], margins[2], margins[3]);
        if (hasDefaultMargins()) m_flags |= kXoButtonFlagDefaultMargins;
    }
    XoNameRef name = nullptr;
    XO_IO_TRY(XoIOReadNameRef(name, stream, utf8));
    XoValueRelease(m_menu_name);
    m_menu_name = name;
    if (hasFlag(kXoButtonFlagHasText)) XO_IO_TRY(read_string(m_text));
    uint8_t packed = 0, mode = 0;
    XO_IO_TRY(XoIOReadUInt8(packed, stream));
    m_family = int16_t(packed >> 4);
    m_menu_mouse_button = uint8_t(packed & 0xF);
    XO_IO_TRY(XoIOReadUInt8(mode, stream));
    m_menu_mode = MenuModeFromStore(mode);
    if ((m_menu_mode == kXoButtonMenuOption || m_menu_mode == kXoButtonMenuTabbed) &&
        (!XoNameIsEmpty(m_menu_name) || hasFlag(kXoButtonFlagHasText)))
        XO_IO_TRY(XoIOReadUInt16(m_menu_history, stream));
    if (hasFlag(kXoButtonFlagHasMenuLines)) XO_IO_TRY(XoIOReadUInt16(m_menu_lines, stream));
    XO_IO_TRY(read_string(m_accel_text));
    uint16_t key = 0;
    XO_IO_TRY(XoIOReadUInt16(key, stream));
    m_accel_key = key < 256 ? XoMacRomanToNative(uint8_t(key)) : key;
    XO_IO_TRY(XoIOReadUInt8(m_accel_mods, stream));
    XO_IO_TRY(XoIOReadUInt8(m_mnemonic, stream));
    if (version <= kVersionOldButtons) {
        auto inset = [this](int16_t by) {
            m_rect.x = int16_t(m_rect.x + by);
            m_rect.y = int16_t(m_rect.y + by);
            m_rect.width = uint16_t(m_rect.width > 2 * by ? m_rect.width - 2 * by : 0);
            m_rect.height = uint16_t(m_rect.height > 2 * by ? m_rect.height - 2 * by : 0);
        };
        if (hasFlag(kXoButtonFlagDefault))
            inset(4);
        else if (hasFlag(kXoObjectFlagTraversalOn) && !hasFlag(kXoButtonFlagAutoArm))
            inset(2);
        if (!XoNameIsEmpty(m_menu_name)) {
            if (m_menu_mode != kXoButtonMenuCascade) m_flags &= ~kXoButtonFlagAutoArm;
            m_flags = (m_flags & ~kXoButtonFlagStyleMask) | kXoButtonShapeMenu | kXoObjectFlagOpaque;
        }
        if (hasFlag(kXoButtonFlagAutoArm)) m_flags |= kXoObjectFlagTraversalOn | kXoObjectFlagOpaque;
    }
    XO_IO_TRY(loadPropertySets(stream, version));
    for (;;) {
        uint8_t kind = 0;
        uint32_t status = XoIOReadUInt8(kind, stream);
        // A record at the very end of its block has no per-card records after it.
        if (status == kXoIOStatusEnd) return kXoIOStatusOk;
        XO_IO_TRY(status);
        if (kind != kXoCardRecordButtonData) return stream.unreadByte();
        auto* entry = new (std::nothrow) XoCardData();
        if (entry == nullptr) return kXoIOStatusError;
        if (uint32_t read = entry->load(stream, kXoObjectTypeButton, version); read != kXoIOStatusOk) {
            delete entry;
            return read;
        }
        entry->appendTo(m_card_data);
    }
}
