// The object base record and custom property sets in stack files: the bytes of defaults and of
// custom properties at 5500 and 7000, round trips at every version with every optional field,
// the long script and the extended block of older files, unknown sections of later versions,
// and damaged records refused with status 2.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/custom_property_set.h"
#include "objects/parent_script.h"
#include "objects/tests/object_test_support.h"
#include "stacks/font_table.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace stacks_test;

constexpr uint32_t kVersions[] = {2400, 2700, 5500, 7000, 8100};

// An object whose protected fields the test sets and reads.
class RecordObject : public TestObject {
  public:
    explicit RecordObject(XoObject* owner = nullptr, uint32_t code = kXoObjectTypeButton)
        : TestObject("button", code, 0, owner) {}

    void fillEveryField() {
        setIdValue(1234);
        setNameFromCString("Knob");
        setScriptValue(Str("on mouseUp\n  beep\nend mouseUp").get());
        m_rect = {-5, 7, 300, 40};
        m_color_flags = 0x0005 | 0x0200; // colour slots 0 and 2, pattern slot 1
        m_color_count = 2;
        XoMemoryAllocateTyped(2, m_colors);
        XoMemoryAllocateTyped(2, m_color_names);
        m_colors[0] = {0xFFFF, 0, 0};
        m_colors[1] = {1, 2, 3};
        m_color_names[0] = Str("red").take();
        m_color_names[1] = nullptr;
        m_pattern_count = 1;
        XoMemoryAllocateTyped(1, m_patterns);
        m_patterns[0] = {2001, nullptr};
        m_border_width = 7;
        m_shadow_offset = -3;
        m_alt_id = 99;
        m_ink = 12;
        m_opacity = 60;
        m_extra_flags = kXoExtraFlagCantSelect | kXoExtraFlagFocusBorderHidden;
        XoValueRelease(m_tooltip);
        m_tooltip = Str("Press me").take();
        m_theme = 2;
        m_theme_class = 7;
    }
    void setTextSize(uint16_t size) {
        m_font_flags |= kXoFontFlagTextSize;
        m_font_attributes = new XoObjectFontAttributes{nullptr, 0, size};
    }
    // Stores into the named set (the default set for ""), creating it second when missing.
    void store(const char* set_name, const char* key, XoValueRef value) {
        XoCustomPropertySet* set = nullptr;
        ASSERT_TRUE(findOrCreatePropertySet(Name(set_name).get(), false, set));
        XoArrayRef array = nullptr;
        ASSERT_TRUE(set->ensureArray(array));
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name(key).get(), value));
    }

    using XoObject::m_alt_id;
    using XoObject::m_border_width;
    using XoObject::m_color_count;
    using XoObject::m_color_flags;
    using XoObject::m_color_names;
    using XoObject::m_colors;
    using XoObject::m_font_attributes;
    using XoObject::m_font_flags;
    using XoObject::m_ink;
    using XoObject::m_opacity;
    using XoObject::m_pattern_count;
    using XoObject::m_patterns;
    using XoObject::m_shadow_offset;
    using XoObject::m_text_height;
    using XoObject::m_theme;
    using XoObject::m_theme_class;
};

// The value of a key in the object's set (null when absent).
XoValueRef Fetch(XoObject& object, const char* set_name, const char* key) {
    XoCustomPropertySet* set = nullptr;
    if (!object.findPropertySet(Name(set_name).get(), false, set) || set->getArray() == nullptr)
        return nullptr;
    XoValueRef value = nullptr;
    return XoArrayFetchValue(set->getArray(), true, Name(key).get(), value) ? value : nullptr;
}

std::string ValueText(XoValueRef value) {
    XoAutoRef<XoString> text;
    if (value == nullptr || !XoValueConvertToString(value, text.out())) return "<none>";
    return UTF8(text.get());
}

XoAutoRef<XoArray> NestedArray() {
    XoAutoRef<XoArray> inner;
    EXPECT_TRUE(XoArrayCreateMutable(inner.out()));
    XoAutoRef<XoNumber> one;
    EXPECT_TRUE(XoNumberCreateWithInteger(1, one.out()));
    EXPECT_TRUE(XoArrayStoreValue(inner.get(), true, Name("c").get(), one.get()));
    return inner;
}

// The record and the set records as a class record writes them.
Bytes SaveRecord(XoObject& object, uint32_t version, bool force_extended = false) {
    return Written([&](XoObjectOutputStream& s) {
        uint32_t status = object.save(s, 0, force_extended, version);
        return status != kXoIOStatusOk ? status : object.savePropertySets(s, version);
    });
}

// Reads a record saved by SaveRecord, with the byte that ends the set records after it.
uint32_t LoadRecord(XoObject& object, const Bytes& bytes, uint32_t version) {
    Input input(bytes + B({0}), version >= 7000);
    uint32_t status = object.load(*input, version);
    if (status == kXoIOStatusOk) status = object.loadPropertySets(*input, version);
    uint8_t end = 1;
    if (status == kXoIOStatusOk) {
        EXPECT_EQ(input->readUInt8(end), kXoIOStatusOk);
        EXPECT_EQ(end, 0) << "the byte after the sets stays for the enclosing record";
    }
    return status;
}

class ObjectRecordTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        XoLogicalFontTableFinish();
        Xotranslatemac = false;
        Xobehaviorspending = false;
        Xostackfontindex = -1;
    }
    void TearDown() override {
        XoLogicalFontTableFinish();
        ScriptErrorsFixture::TearDown();
    }
};

TEST_F(ObjectRecordTest, DefaultsWriteTheShortestRecord) {
    RecordObject object;
    object.setIdValue(5);
    object.setNameFromCString("B");
    object.setRect({10, 20, 30, 40});
    Bytes fixed = B({0, 0, 0, 5});
    Bytes rest = B({0, 0, 0x09, 0x60, 0, 0, 0, 0, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40});
    // From 2700 the check byte ends the record, and no opacity byte comes before it.
    EXPECT_EQ(SaveRecord(object, 8100), fixed + B({0, 1, 'B'}) + rest + B({0x6C}));
    EXPECT_EQ(SaveRecord(object, 5500), fixed + B({0, 2, 'B', 0}) + rest + B({0x6C}));
    EXPECT_EQ(SaveRecord(object, 2400), fixed + B({0, 2, 'B', 0}) + rest);
}

TEST_F(ObjectRecordTest, CustomPropertyAt7000And5500) {
    RecordObject object;
    object.setIdValue(5);
    object.store("", "a", Str("1").get());
    Bytes head = B({0, 0, 0, 5});
    Bytes flags = B({0, 0, 0x09, 0x60, 0, 0, 0, 0});
    Bytes additional = B({0x80, 0x00});
    Bytes rect = B({0, 0, 0, 0, 0, 0, 0, 0});
    // 7000: the flag in the base record; the set as a record of kind 24 with a stored array.
    EXPECT_EQ(SaveRecord(object, 7000), head + B({0, 0}) + flags + additional + rect + B({0x6C}) +
                                            B({24, 0, 0, 13, 0, 0, 0, 1, 0, 1, 'a', 8, 0, 1, '1'}));
    // 5500: the default set's flat array in the base record, no set records.
    EXPECT_EQ(SaveRecord(object, 5500), head + B({0, 0}) + flags + additional + rect +
                                            B({0, 0, 0, 1, 2, 'a', 0, 0, 1, '1'}) + B({0x6C}));
}

TEST_F(ObjectRecordTest, EveryFieldRoundTripsAtEveryVersion) {
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(version);
        XoLogicalFontTableFinish();
        RecordObject parent(nullptr, kXoObjectTypeCard);
        RecordObject behavior(&parent);
        behavior.setIdValue(1007);
        RecordObject object(&parent);
        object.fillEveryField();
        object.setTextSize(18);
        object.setBehaviorUse(XoParentScriptAcquire(&object, 1007, Name("Library").get()));
        // Sets: the named set current, nested arrays in both the default and the named set.
        object.store("", "plain", Str("text").get());
        object.store("", "deep", NestedArray().get());
        object.store("extra", "x", Str("y").get());
        object.store("extra", "tree", NestedArray().get());
        ASSERT_TRUE(XoCustomPropertySetsMakeCurrent(object.propertySets(), Name("extra").get()));
        XoLogicalFontTableFindOrAdd(Name("Helvetica").get(), 0, 18, false, true);
        Bytes bytes = SaveRecord(object, version);

        RecordObject back(&parent);
        ASSERT_EQ(LoadRecord(back, bytes, version), kXoIOStatusOk);
        EXPECT_EQ(back.getId(), 1234u);
        EXPECT_EQ(UTF8(XoNameGetString(back.getName())), "Knob");
        EXPECT_EQ(UTF8(back.getScript()), "on mouseUp\n  beep\nend mouseUp");
        EXPECT_TRUE(back.hasFlag(kXoObjectFlagHasScript));
        EXPECT_FALSE(back.hasFlag(kXoObjectFlagFontInRecord));
        XoRectangle rect = back.getRect();
        EXPECT_EQ(rect.x, -5);
        EXPECT_EQ(rect.width, 300);
        ASSERT_EQ(back.m_color_count, 2);
        EXPECT_EQ(back.m_color_flags, 0x0205);
        EXPECT_EQ(back.m_colors[1].blue, 3);
        EXPECT_EQ(UTF8(back.m_color_names[0]), "red");
        EXPECT_EQ(back.m_color_names[1], nullptr);
        ASSERT_EQ(back.m_pattern_count, 1);
        EXPECT_EQ(back.m_patterns[0].imageId, 2001u);
        EXPECT_EQ(back.m_border_width, 7);
        EXPECT_EQ(back.m_shadow_offset, -3);
        EXPECT_EQ(back.m_alt_id, 99);
        EXPECT_EQ(back.m_ink, 12);
        EXPECT_EQ(back.m_opacity, version >= 2700 ? 60 : 100);
        EXPECT_EQ(back.getExtraFlags(), kXoExtraFlagCantSelect | kXoExtraFlagFocusBorderHidden);
        EXPECT_EQ(UTF8(back.getTooltip()), "Press me");
        // The extended block: theme, font flags (only the size is the object's own) and the
        // behavior reference.
        EXPECT_EQ(back.m_theme, 2u);
        EXPECT_EQ(back.m_theme_class, 7u);
        EXPECT_EQ(back.m_font_flags & 7, kXoFontFlagTextSize);
        ASSERT_NE(back.m_font_attributes, nullptr);
        EXPECT_EQ(back.m_font_attributes->textSize, 18);
        ASSERT_NE(back.getBehaviorUse(), nullptr);
        EXPECT_EQ(back.getBehaviorUse()->getObjectId(), 1007u);
        EXPECT_EQ(UTF8(XoNameGetString(back.getBehaviorUse()->getStackName())), "Library");
        EXPECT_TRUE(Xobehaviorspending);
        // Sets: 7000 keeps the list order (the current set first); older files put the default
        // set first. Nested arrays come back in their sets either way.
        EXPECT_EQ(UTF8(XoNameGetString(back.getCurrentPropertySetName())), version >= 7000 ? "extra" : "");
        EXPECT_EQ(ValueText(Fetch(back, "", "plain")), "text");
        EXPECT_EQ(ValueText(Fetch(back, "extra", "x")), "y");
        for (const char* set_name : {"", "extra"}) {
            XoValueRef nested = Fetch(back, set_name, set_name[0] == 0 ? "deep" : "tree");
            ASSERT_NE(nested, nullptr) << set_name;
            ASSERT_EQ(XoValueGetTypeCode(nested), kXoValueTypeCodeArray);
            XoValueRef c = nullptr;
            EXPECT_TRUE(XoArrayFetchValue(reinterpret_cast<XoArrayRef>(nested), true, Name("c").get(), c));
            EXPECT_EQ(ValueText(c), "1");
        }
    }
}

std::string ManyKey(int i) {
    std::string key = std::to_string(i);
    key.insert(key.begin(), 'k');
    return key;
}

// The sets as the readers build them, at every version: a value of every stored kind (older
// files keep only text, and arrays in their extended block), keys that differ only in case or
// are not ASCII, a set of more keys than the readers keep names of, long texts, and sets that
// are empty or have no array. Two objects read from the same bytes hold sets of their own that
// a script can change.
TEST_F(ObjectRecordTest, PropertySetsOfEveryKindManyKeysAndEmptySetsReadBack) {
    XoAutoRef<XoNumber> integer, real;
    ASSERT_TRUE(XoNumberCreateWithInteger(42, integer.out()));
    ASSERT_TRUE(XoNumberCreateWithReal(2.5, real.out()));
    const uint8_t bytes[] = {0, 1, 0xFF, 'z'};
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 4, data.out()));
    XoAutoRef<XoArray> sequence;
    {
        XoValueRef items[] = {integer.get(), real.get(), kXoTrue};
        XoAutoRef<XoArray> mutable_sequence;
        ASSERT_TRUE(XoArrayCreateMutable(mutable_sequence.out()));
        for (int32_t i = 0; i < 3; i++)
            ASSERT_TRUE(XoArrayStoreValueAtIndex(mutable_sequence.get(), i + 1, items[i]));
        ASSERT_TRUE(XoArrayCopyAndRelease(mutable_sequence.take(), sequence.out()));
    }
    XoAutoRef<XoProperList> list;
    {
        XoAutoRef<XoProperList> mutable_list;
        ASSERT_TRUE(XoProperListCreateMutable(mutable_list.out()));
        ASSERT_TRUE(XoProperListPushElementOntoBack(mutable_list.get(), Str("one").get()));
        ASSERT_TRUE(XoProperListPushElementOntoBack(mutable_list.get(), integer.get()));
        ASSERT_TRUE(XoProperListCopyAndRelease(mutable_list.take(), list.out()));
    }
    std::string long_text(6000, 'x');
    long_text[5999] = 'y';
    XoAutoRef<XoName> word = Name("word");
    XoAutoRef<XoString> upper = Str("upper"), lower = Str("lower"), accented = Str("cr\xE8me"),
                        long_string = Str(long_text.c_str());
    XoAutoRef<XoArray> tree = NestedArray();
    struct Element {
        const char* key;
        XoValueRef value;
        bool in_older_files; // older files keep text and nested arrays only
    };
    const Element elements[] = {
        {"null", kXoNull, true},
        {"yes", kXoTrue, true},
        {"no", kXoFalse, true},
        {"integer", integer.get(), true},
        {"real", real.get(), true},
        {"empty name", kXoEmptyName, true},
        {"name", word.get(), true},
        {"empty", kXoEmptyString, true},
        {"Key", upper.get(), true},
        {"key", lower.get(), true},
        {"caf\xE9", accented.get(), true},
        {"long", long_string.get(), true},
        {"empty data", kXoEmptyData, false},
        {"data", data.get(), false},
        {"empty array", kXoEmptyArray, false},
        {"sequence", sequence.get(), false},
        {"tree", tree.get(), true},
        {"empty list", kXoEmptyProperList, false},
        {"list", list.get(), false},
    };
    constexpr int kManyKeys = 600;
    for (uint32_t version : kVersions) {
        SCOPED_TRACE(version);
        bool stored_values = version >= 7000;
        RecordObject object;
        for (const Element& element : elements)
            if (stored_values || element.in_older_files) object.store("", element.key, element.value);
        for (int i = 0; i < kManyKeys; i++) {
            XoAutoRef<XoNumber> number;
            ASSERT_TRUE(XoNumberCreateWithInteger(i, number.out()));
            object.store("many", ManyKey(i).c_str(), number.get());
        }
        XoCustomPropertySet* set = nullptr;
        ASSERT_TRUE(object.findOrCreatePropertySet(Name("no array").get(), false, set));
        XoArrayRef array = nullptr;
        ASSERT_TRUE(object.findOrCreatePropertySet(Name("emptied").get(), false, set));
        ASSERT_TRUE(set->ensureArray(array));
        Bytes saved = SaveRecord(object, version);

        RecordObject first, second;
        ASSERT_EQ(LoadRecord(first, saved, version), kXoIOStatusOk);
        ASSERT_EQ(LoadRecord(second, saved, version), kXoIOStatusOk);
        for (const Element& element : elements) {
            if (!stored_values && !element.in_older_files) continue;
            SCOPED_TRACE(element.key);
            XoValueRef value = Fetch(first, "", element.key);
            ASSERT_NE(value, nullptr);
            EXPECT_FALSE(XoValueIsMutable(value));
            if (stored_values || XoValueGetTypeCode(element.value) == kXoValueTypeCodeArray) {
                EXPECT_EQ(XoValueGetTypeCode(value), XoValueGetTypeCode(element.value));
                EXPECT_TRUE(XoValueIsEqualTo(value, element.value));
            } else {
                EXPECT_EQ(ValueText(value), ValueText(element.value));
            }
        }
        for (int i = 0; i < kManyKeys; i += 37)
            EXPECT_EQ(ValueText(Fetch(first, "many", ManyKey(i).c_str())), std::to_string(i));
        // The sets made last come right after the default set.
        std::vector<std::string> names;
        for (XoCustomPropertySet* each = first.getPropertySets(); each != nullptr; each = each->getNext()) {
            names.push_back(UTF8(XoNameGetString(each->getName())));
            if (each->getArray() != nullptr) {
                EXPECT_TRUE(XoArrayIsMutable(each->getArray())) << names.back();
            }
        }
        EXPECT_EQ(names, (std::vector<std::string>{"", "emptied", "no array", "many"}));
        EXPECT_EQ(Fetch(first, "emptied", "k0"), nullptr);
        // A change to one object's set is its own.
        object.store("", "integer", Str("changed").get());
        XoCustomPropertySet* own = nullptr;
        ASSERT_TRUE(first.findPropertySet(kXoEmptyName, false, own));
        ASSERT_TRUE(own->ensureArray(array));
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name("integer").get(), Str("mine").get()));
        EXPECT_EQ(ValueText(Fetch(first, "", "integer")), "mine");
        EXPECT_EQ(ValueText(Fetch(second, "", "integer")), "42");
    }
}

TEST_F(ObjectRecordTest, LongScriptOfOlderFilesTakesAFourByteCount) {
    RecordObject object;
    std::string script(70000, 'x');
    object.setScriptValue(Str(script.c_str()).get());
    Bytes bytes = SaveRecord(object, 5500);
    // The flags word is written without bit 4; additional flag 0x100 says where the script is.
    EXPECT_EQ(bytes[4 + 2 + 3] & 0x10, 0);
    EXPECT_EQ(bytes[4 + 2 + 4 + 4], 0x01);
    RecordObject back;
    ASSERT_EQ(LoadRecord(back, bytes, 5500), kXoIOStatusOk);
    EXPECT_EQ(XoStringGetLength(back.getScript()), 70000u);
    EXPECT_TRUE(back.hasFlag(kXoObjectFlagHasScript));
    EXPECT_TRUE(object.hasFlag(kXoObjectFlagHasScript)) << "the object itself keeps bit 4";
}

TEST_F(ObjectRecordTest, BehaviorAt5500PutsTheScriptFirstInTheBlock) {
    RecordObject object;
    object.setScriptValue(Str("on x\nend x").get());
    object.setBehaviorUse(XoParentScriptAcquire(&object, 0, Name("S").get()));
    Bytes bytes = SaveRecord(object, 5500);
    // After the rectangle: the block length, the native script and its zero, then the tag of
    // the behavior section (kind 2, 6 bytes and two strings: "S" and the empty string).
    size_t block = 4 + 2 + 4 + 2 + 2 + 2 + 8;
    uint32_t length =
        uint32_t(bytes[block]) << 24 | bytes[block + 1] << 16 | bytes[block + 2] << 8 | bytes[block + 3];
    EXPECT_EQ(length, 11u + 4 + 6 + 2 + 1 + 1);
    EXPECT_EQ(Bytes(bytes.begin() + long(block) + 4, bytes.begin() + long(block) + 4 + 11 + 4),
              Text("on x\nend x") + B({0, 0, 0, 9, 2}));
    RecordObject back;
    ASSERT_EQ(LoadRecord(back, bytes, 5500), kXoIOStatusOk);
    EXPECT_EQ(UTF8(back.getScript()), "on x\nend x");
    ASSERT_NE(back.getBehaviorUse(), nullptr);
    EXPECT_EQ(back.getBehaviorUse()->getObjectId(), 0u);
}

TEST_F(ObjectRecordTest, FontFlagsSectionOnlyWhenTheObjectSetsPartOfItsFont) {
    XoLogicalFontTableFindOrAdd(Name("Helvetica").get(), 0, 18, false, true);
    RecordObject size_only;
    size_only.setTextSize(18);
    Bytes bytes = SaveRecord(size_only, 8100);
    // Flags with bit 3, the font index 0 and the text height, then (block) tag 16, length 1, 4.
    EXPECT_EQ(bytes[4 + 2 + 3], 0x68);
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 14), B({0, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.end() - 10, bytes.end() - 1), B({0, 0, 0, 5, 0, 0, 1, 16, 4}));

    RecordObject all;
    all.setTextSize(18);
    all.m_font_flags |= kXoFontFlagTextFont | kXoFontFlagTextStyle;
    all.m_font_attributes->textFont = XoValueRetainAs(Name("Helvetica").get());
    Bytes plain = SaveRecord(all, 8100);
    EXPECT_EQ(plain[4 + 2 + 3], 0x68);
    EXPECT_EQ(plain[4 + 2 + 4 + 4 + 4 + 1] & 0x10, 0) << "no extended block";
}

TEST_F(ObjectRecordTest, LaterSectionsAndADamagedCheckByteAreAccepted) {
    RecordObject object;
    object.m_theme = 1;
    Bytes bytes = SaveRecord(object, 7000, true);
    // Grow the extended data by a section this version does not know (flag 64, 3 bytes).
    size_t block = 4 + 2 + 4 + 2 + 2 + 2 + 8;
    Bytes edited(bytes.begin(), bytes.begin() + long(block));
    Bytes data(bytes.begin() + long(block) + 4 + 4, bytes.end() - 1);
    uint32_t data_length = uint32_t(data.size()) + 3;
    edited = edited + B({0, 0, 0, int(data_length + 4)}) + B({0, 0, int(data_length), 32 | 64}) + data +
             B({'n', 'e', 'w'}) + B({0xEE});
    RecordObject back;
    ASSERT_EQ(LoadRecord(back, edited, 7000), kXoIOStatusOk);
    EXPECT_EQ(back.m_theme, 1u);
}

TEST_F(ObjectRecordTest, DamagedRecordsAnswerStatusTwo) {
    RecordObject object;
    object.setScriptValue(Str("s").get());
    object.store("", "deep", NestedArray().get());
    Bytes good = SaveRecord(object, 5500);
    {
        // The final byte of a legacy extended block must be 0.
        Bytes bad = good;
        bad[bad.size() - 2] = 7;
        RecordObject back;
        EXPECT_EQ(LoadRecord(back, bad, 5500), kXoIOStatusError);
    }
    {
        // A block length beyond the bytes left.
        size_t block = 4 + 2 + 4 + 2 + 2 + 2 + 8 + 4;
        Bytes bad(good.begin(), good.begin() + long(block));
        bad = bad + B({0x7F, 0xFF, 0xFF, 0xFF});
        RecordObject back;
        EXPECT_NE(LoadRecord(back, bad, 5500), kXoIOStatusOk);
    }
    {
        // A colour count the bytes cannot hold is refused before anything is allocated.
        Bytes bad = B({0, 0, 0, 1, 0, 0, 0, 0, 0x09, 0x60, 0, 0, 0xFF, 0xFF});
        RecordObject back;
        EXPECT_EQ(LoadRecord(back, bad, 7000), kXoIOStatusError);
    }
}

// Nested arrays of sets named by number: a number no set read answers is a damaged file, never
// a reason to make sets.
TEST_F(ObjectRecordTest, NestedArraysOfASetNumberBeyondTheSetsAreRefused) {
    RecordObject object;
    object.store("name", "k", NestedArray().get());
    Bytes good = SaveRecord(object, 5500);
    // The base fields, the empty flat array, the block length, the empty script, the tag.
    constexpr size_t kNumberAt = 24 + 4 + 4 + 1 + 4;
    ASSERT_EQ(Bytes(good.begin() + kNumberAt, good.begin() + kNumberAt + 4), B({0, 0, 0, 2}));
    struct Case {
        uint32_t number;
        uint32_t status;
    };
    for (Case c : {Case{1, kXoIOStatusOk}, Case{2, kXoIOStatusOk}, Case{3, kXoIOStatusError},
                   Case{0xFFFFFFFF, kXoIOStatusError}}) {
        SCOPED_TRACE(c.number);
        Bytes bytes = good;
        for (int i = 0; i < 4; i++)
            bytes[kNumberAt + size_t(i)] = uint8_t(c.number >> (24 - 8 * i));
        RecordObject back;
        EXPECT_EQ(LoadRecord(back, bytes, 5500), c.status);
        uint32_t sets = 0;
        for (XoCustomPropertySet* set = back.getPropertySets(); set != nullptr; set = set->getNext())
            sets++;
        EXPECT_EQ(sets, 2u) << "the default set and the named set, no set made for a number";
        if (c.status == kXoIOStatusOk) {
            EXPECT_NE(Fetch(back, c.number == 1 ? "" : "name", "k"), nullptr);
        }
    }
}

TEST_F(ObjectRecordTest, PropertySetRecordsOf7000) {
    RecordObject object;
    EXPECT_EQ(SaveRecord(object, 7000).back(), 0x69) << "no sets: no set records";
    {
        // A set record whose value is not an array, and a set named twice, are damaged.
        for (Bytes sets : {B({24, 0, 1, 'a', 7}), B({24, 0, 1, 'a', 11, 24, 0, 1, 'A', 11})}) {
            RecordObject back;
            Input input(sets + B({0}), true);
            EXPECT_EQ(back.loadPropertySets(*input, 7000), kXoIOStatusError);
        }
    }
}

} // namespace
