// The stack-file font table.
#include "stacks/font_table.h"

#include "fields/block.h"
#include "fields/paragraph.h"

#include "foundation/text/string_search.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "objects/object_visitor.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file_io.h"

namespace {

constexpr uint32_t kFirstCapacity = 32;
constexpr uint16_t kSizeMask = 0x7FFF;
// Bytes an entry takes at least: size, style and an empty name's count.
constexpr uint32_t kSmallestEntry = 6;

struct FontTable {
    XoLogicalFont* entries = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

FontTable s_table;

bool Resize(uint32_t capacity) {
    XoLogicalFont* grown = nullptr;
    if (!XoMemoryReallocateTyped(s_table.entries, capacity, grown)) return false;
    s_table.entries = grown;
    s_table.capacity = capacity;
    return true;
}

bool IsEqual(const XoLogicalFont& entry, XoNameRef name, uint16_t style, uint16_t size, bool unicode) {
    return entry.name == name && entry.style == style && entry.size == size && entry.unicode == unicode;
}

bool Append(XoNameRef name, uint16_t style, uint16_t size, bool unicode) {
    if (s_table.count == 0xFFFF) return false;
    if (s_table.count == s_table.capacity &&
        !Resize(s_table.capacity == 0 ? kFirstCapacity : s_table.capacity * 2))
        return false;
    s_table.entries[s_table.count++] = {XoValueRetainAs(name), style, size, unicode};
    return true;
}

} // namespace

void XoLogicalFontTableInitialize() {
    XoLogicalFontTableFinish();
}

void XoLogicalFontTableFinish() {
    for (uint32_t i = 0; i < s_table.count; ++i)
        XoValueRelease(s_table.entries[i].name);
    XoMemoryDeallocate(s_table.entries);
    s_table = {};
}

void XoLogicalFontTableFinalize() {
    XoLogicalFontTableFinish();
}

uint16_t XoLogicalFontTableFindOrAdd(XoNameRef name, uint16_t style, uint16_t size, bool unicode, bool add) {
    for (uint32_t i = 0; i < s_table.count; ++i)
        if (IsEqual(s_table.entries[i], name, style, size, unicode)) return uint16_t(i);
    if (add && Append(name, style, size, unicode)) return uint16_t(s_table.count - 1);
    return uint16_t(s_table.count - 1);
}

uint16_t XoLogicalFontTableLookup(XoNameRef name, uint16_t style, uint16_t size, bool unicode) {
    return XoLogicalFontTableFindOrAdd(name, style, size, unicode, false);
}

XoLogicalFont XoLogicalFontTableGetEntry(uint16_t index) {
    if (index < s_table.count) return s_table.entries[index];
    return {XoNAME("Helvetica"), kXoLogicalFontDefaultStyle, kXoLogicalFontDefaultSize, false};
}

uint16_t XoLogicalFontTableGetCount() {
    return uint16_t(s_table.count);
}

uint32_t XoLogicalFontTableGetCapacity() {
    return s_table.capacity;
}

uint32_t XoLogicalFontTableSave(XoObjectOutputStream& stream, uint32_t version) {
    bool utf8 = version >= 7000;
    if (uint32_t status = XoIOWriteUInt16(uint16_t(s_table.count), stream); status != kXoIOStatusOk)
        return status;
    for (uint32_t i = 0; i < s_table.count; ++i) {
        const XoLogicalFont& entry = s_table.entries[i];
        XoAutoRef<XoString> name(XoValueRetainAs(XoNameGetString(entry.name)));
        if (entry.unicode && !XoStringFormat(name.out(), "%@,unicode", XoNameGetString(entry.name)))
            return kXoIOStatusError;
        if (uint32_t status = XoIOWriteUInt16(entry.size & kSizeMask, stream); status != kXoIOStatusOk)
            return status;
        if (uint32_t status = XoIOWriteUInt16(entry.style, stream); status != kXoIOStatusOk) return status;
        if (uint32_t status = XoIOWriteStringRef(name.get(), stream, utf8); status != kXoIOStatusOk)
            return status;
    }
    return kXoIOStatusOk;
}

uint32_t XoLogicalFontTableLoad(XoObjectInputStream& stream, uint32_t version) {
    XoLogicalFontTableFinish();
    uint16_t count = 0;
    if (uint32_t status = XoIOReadUInt16(count, stream); status != kXoIOStatusOk) return status;
    if (uint32_t status = stream.checkCount(count, kSmallestEntry); status != kXoIOStatusOk) return status;
    if (count > 0 && !Resize(count)) return kXoIOStatusError;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t size = 0;
        uint16_t style = 0;
        XoAutoRef<XoString> text;
        if (uint32_t status = XoIOReadUInt16(size, stream); status != kXoIOStatusOk) return status;
        if (uint32_t status = XoIOReadUInt16(style, stream); status != kXoIOStatusOk) return status;
        if (uint32_t status = XoIOReadStringRef(text.out(), stream, version >= 7000); status != kXoIOStatusOk)
            return status;
        uint32_t comma = 0;
        bool unicode = XoStringFirstIndexOfChar(text.get(), ',', 0, kXoStringOptionsExact, comma);
        if (unicode) {
            XoStringRef family = nullptr;
            if (!XoStringCopySubstring(text.get(), XoRangeMake(0, comma), family)) return kXoIOStatusError;
            text.reset(family);
        }
        XoAutoRef<XoName> name;
        if (!XoNameCreate(text.get(), name.out()) || !Append(name.get(), style, size & kSizeMask, unicode))
            return kXoIOStatusError;
    }
    return kXoIOStatusOk;
}

namespace {

class FontTableVisitor : public XoObjectVisitor {
  public:
    explicit FontTableVisitor(uint32_t version) : m_version(version) {}
    // A paragraph adds the fonts of its runs (a run is never counted on its own).
    bool onParagraph(void* paragraph) override {
        static_cast<XoParagraph*>(paragraph)->addFontsToTable(m_version);
        return true;
    }
    bool onObject(XoObject* object) override {
        if (!object->needsFontData()) return true;
        XoNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        object->getFontAttributes(name, size, style);
        XoLogicalFontTableFindOrAdd(name, style, size, (object->getFontFlags() & kXoFontFlagUnicode) != 0,
                                    true);
        return true;
    }
    // A run the walk reaches on its own adds its font too (the table keeps each font once).
    bool onBlock(void* block) override {
        static_cast<XoBlock*>(block)->addFontToTable(m_version);
        return true;
    }

  private:
    uint32_t m_version;
};

} // namespace

void XoLogicalFontTableBuild(XoObject* object, uint32_t part, uint32_t version) {
    XoLogicalFontTableFinish();
    FontTableVisitor visitor(version);
    object->visit(kXoVisitRecursive, part, &visitor);
}
