// Arrays under random traffic against a plain model: caseless stores, fetches and removals
// under every case of their keys (through names, native text and index keys), and exact ones
// with keys that differ only in case, checked entry by entry and through iteration as the
// entries and their index grow, fill holes and shrink.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

XoAutoRef<XoName> Name(const std::string& text) {
    XoAutoRef<XoName> name;
    EXPECT_TRUE(XoNameCreateWithNativeChars(text.data(), uint32_t(text.size()), name.out()));
    return name;
}

XoAutoRef<XoNumber> Integer(int32_t value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number.out()));
    return number;
}

std::string TextOf(XoNameRef key) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(XoNameGetString(key), length);
    return std::string(chars, length);
}

// Native text folded as the caseless match folds it: ASCII letters and the accented letters
// of the native range this test uses.
std::string Folded(std::string text) {
    for (char& c : text) {
        auto byte = uint8_t(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
            c = char(byte + 32);
    }
    return text;
}

// A key from a small stem set in a random case, so that the same key comes back often under
// other cases; some keys are whole numbers, which index stores make too.
std::string RandomKey(std::mt19937& random) {
    static const char* const kStems[] = {"k", "key", "caf\xE9", "\xC9t\xE9", "Mixed-Case", "a b", ""};
    std::string text = kStems[random() % std::size(kStems)];
    text += std::to_string(random() % 300);
    for (char& c : text) {
        if (random() % 2 == 0) continue;
        auto byte = uint8_t(c);
        if (byte >= 'a' && byte <= 'z')
            c = char(byte - 32);
        else if (byte >= 'A' && byte <= 'Z')
            c = char(byte + 32);
        else if (byte == 0xE9)
            c = char(0xC9);
        else if (byte == 0xC9)
            c = char(0xE9);
    }
    return text;
}

// The entries, by folded key when `caseless`, else by exact key: each with its key's text and
// its value.
using Model = std::map<std::string, std::pair<std::string, int32_t>>;

void ExpectSame(XoArrayRef array, const Model& model, bool caseless) {
    ASSERT_EQ(XoArrayGetCount(array), model.size());
    Model seen;
    uintptr_t position = 0;
    XoNameRef key;
    XoValueRef value;
    while (XoArrayIterate(array, position, key, value)) {
        std::string text = TextOf(key);
        ASSERT_TRUE(seen.emplace(caseless ? Folded(text) : text,
                                 std::pair(text, XoNumberFetchAsInteger(static_cast<XoNumberRef>(value))))
                        .second)
            << text;
    }
    EXPECT_EQ(seen, model);
}

// Out of ten actions at a step of the traffic, how many remove: growth, churn around a steady
// size, then mostly removals.
uint32_t RemoveWeight(int step) {
    return step < 7000 ? 2 : step < 14000 ? 5 : 8;
}

TEST(ArrayModelTest, CaselessTrafficKeepsOneEntryPerFoldedKeyUnderItsFirstCase) {
    std::mt19937 random(2026);
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    Model model;
    for (int step = 0; step < 20000; ++step) {
        uint32_t remove_weight = RemoveWeight(step);
        std::string text = RandomKey(random);
        std::string folded = Folded(text);
        uint32_t action = random() % 10;
        auto found = model.find(folded);
        if (action < remove_weight) {
            ASSERT_TRUE(XoArrayRemoveValue(array.get(), false, Name(text).get())) << text;
            if (found != model.end()) model.erase(found);
        } else if (action == 9) {
            XoValueRef by_text = nullptr;
            bool is_there = XoArrayFetchValueWithNativeChars(array.get(), false, text.data(),
                                                             uint32_t(text.size()), by_text);
            XoValueRef by_name = nullptr;
            ASSERT_EQ(XoArrayFetchValue(array.get(), false, Name(text).get(), by_name), is_there) << text;
            ASSERT_EQ(is_there, found != model.end()) << text;
            if (is_there) {
                EXPECT_EQ(by_text, by_name);
                EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(by_text)), found->second.second);
            }
            EXPECT_FALSE(XoErrorIsPending());
        } else {
            int32_t number = int32_t(random() % 100000);
            if (random() % 2 == 0)
                ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), false, text.data(),
                                                             uint32_t(text.size()), Integer(number).get()));
            else
                ASSERT_TRUE(XoArrayStoreValue(array.get(), false, Name(text).get(), Integer(number).get()));
            if (found != model.end())
                found->second.second = number;
            else
                model.emplace(folded, std::pair(text, number));
        }
        if (step % 1000 == 0) ExpectSame(array.get(), model, true);
    }
    ExpectSame(array.get(), model, true);
}

TEST(ArrayModelTest, ExactTrafficKeepsKeysThatDifferInCaseApart) {
    std::mt19937 random(23);
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    Model model;
    for (int step = 0; step < 20000; ++step) {
        uint32_t remove_weight = RemoveWeight(step);
        uint32_t action = random() % 10;
        // A third of the keys are indexes, stored and removed through the index calls.
        bool by_index = random() % 3 == 0;
        int32_t index = int32_t(random() % 400) - 50;
        std::string text = by_index ? std::to_string(index) : RandomKey(random);
        auto found = model.find(text);
        if (action < remove_weight) {
            if (by_index)
                ASSERT_TRUE(XoArrayRemoveValueAtIndex(array.get(), index));
            else
                ASSERT_TRUE(XoArrayRemoveValue(array.get(), true, Name(text).get()));
            if (found != model.end()) model.erase(found);
        } else if (action == 9) {
            XoValueRef value = nullptr;
            bool is_there = by_index ? XoArrayFetchValueAtIndex(array.get(), index, value)
                                     : XoArrayFetchValueWithNativeChars(array.get(), true, text.data(),
                                                                        uint32_t(text.size()), value);
            ASSERT_EQ(is_there, found != model.end()) << text;
            if (is_there) {
                EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)), found->second.second);
            }
            EXPECT_FALSE(XoErrorIsPending());
        } else {
            int32_t number = int32_t(random() % 100000);
            if (by_index)
                ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), index, Integer(number).get()));
            else if (random() % 2 == 0)
                ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), true, text.data(),
                                                             uint32_t(text.size()), Integer(number).get()));
            else
                ASSERT_TRUE(XoArrayStoreValue(array.get(), true, Name(text).get(), Integer(number).get()));
            model[text] = {text, number};
        }
        if (step % 1000 == 0) ExpectSame(array.get(), model, false);
    }
    ExpectSame(array.get(), model, false);
}

// Lookups by text that walk the entries in their order (forwards, each key twice as a read
// then a change, with skips, backwards) find what a lookup of the key's name finds, exactly
// and caselessly, also where two keys share a caseless group (the later one, "A5", stored
// exactly: a caseless lookup of its text finds the earlier "a5", first in probe order), over
// holes and after the entries were renumbered by a resize.
TEST(ArrayModelTest, WalksInEntryOrderFindWhatTheNamesFind) {
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    std::vector<std::string> texts;
    for (int i = 0; i < 600; ++i)
        texts.push_back(std::string("a").append(std::to_string(i)));
    for (const std::string& text : texts)
        ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), false, text.data(), uint32_t(text.size()),
                                                     Integer(int32_t(texts.size())).get()));
    for (const char* twin : {"A5", "A17", "a17x"}) {
        ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), true, twin, uint32_t(std::strlen(twin)),
                                                     Integer(-1).get()));
        texts.push_back(twin);
    }
    int32_t next_value = 0;
    auto check_walk = [&](const std::vector<std::string>& walk, bool case_sensitive, bool change) {
        for (const std::string& text : walk) {
            XoValueRef by_text = nullptr;
            XoValueRef by_name = nullptr;
            bool found = XoArrayFetchValueWithNativeChars(array.get(), case_sensitive, text.data(),
                                                          uint32_t(text.size()), by_text);
            ASSERT_EQ(XoArrayFetchValue(array.get(), case_sensitive, Name(text).get(), by_name), found)
                << text;
            if (found) {
                EXPECT_EQ(by_text, by_name) << text << (case_sensitive ? " exact" : " caseless");
            }
            if (!change || !found) continue;
            uint32_t count = XoArrayGetCount(array.get());
            ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), case_sensitive, text.data(),
                                                         uint32_t(text.size()), Integer(++next_value).get()));
            ASSERT_TRUE(XoArrayFetchValue(array.get(), case_sensitive, Name(text).get(), by_name));
            EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(by_name)), next_value) << text;
            EXPECT_EQ(XoArrayGetCount(array.get()), count) << text;
        }
    };
    auto walks = [&] {
        std::vector<std::string> forwards = texts, skipping, backwards(texts.rbegin(), texts.rend());
        for (size_t i = 0; i < texts.size(); i += 1 + i % 3)
            skipping.push_back(texts[i]);
        for (std::string& text : skipping)
            if (text.size() % 2 == 0) text[0] = char(text[0] ^ 0x20);
        for (bool case_sensitive : {false, true}) {
            check_walk(forwards, case_sensitive, false);
            check_walk(forwards, case_sensitive, true);
            check_walk(skipping, case_sensitive, true);
            check_walk(backwards, case_sensitive, false);
        }
    };
    walks();
    // Holes in the entries, then some filled again, then a resize that closes the rest up.
    for (size_t i = 3; i < 600; i += 7)
        ASSERT_TRUE(XoArrayRemoveValue(array.get(), true, Name(texts[i]).get()));
    walks();
    for (size_t i = 3; i < 300; i += 7)
        ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), false, texts[i].data(),
                                                     uint32_t(texts[i].size()), Integer(7).get()));
    walks();
    for (int i = 0; i < 800; ++i) {
        std::string text = std::string("z").append(std::to_string(i));
        ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), false, text.data(), uint32_t(text.size()),
                                                     Integer(i).get()));
        texts.push_back(text);
    }
    walks();
    // A copy that shares the entries reads them through its target.
    XoAutoRef<XoArray> copy;
    ASSERT_TRUE(XoArrayMutableCopy(array.get(), copy.out()));
    for (bool case_sensitive : {false, true}) {
        for (const std::string& text : texts) {
            XoValueRef by_text = nullptr;
            XoValueRef by_name = nullptr;
            bool found = XoArrayFetchValueWithNativeChars(copy.get(), case_sensitive, text.data(),
                                                          uint32_t(text.size()), by_text);
            ASSERT_EQ(XoArrayFetchValue(array.get(), case_sensitive, Name(text).get(), by_name), found)
                << text;
            if (found) {
                EXPECT_EQ(by_text, by_name) << text;
            }
        }
    }
    EXPECT_FALSE(XoErrorIsPending());
}

} // namespace

// The entries of two arrays side by side in slot order: the same keys (the same names) with
// equal values.
void ExpectTwins(XoArrayRef hinted, XoArrayRef plain) {
    ASSERT_EQ(XoArrayGetCount(hinted), XoArrayGetCount(plain));
    uintptr_t at_hinted = 0, at_plain = 0;
    XoNameRef key_hinted, key_plain;
    XoValueRef value_hinted, value_plain;
    while (XoArrayIterate(hinted, at_hinted, key_hinted, value_hinted)) {
        ASSERT_TRUE(XoArrayIterate(plain, at_plain, key_plain, value_plain));
        ASSERT_EQ(key_hinted, key_plain) << TextOf(key_hinted) << " / " << TextOf(key_plain);
        ASSERT_TRUE(XoValueIsEqualTo(value_hinted, value_plain)) << TextOf(key_hinted);
    }
    EXPECT_FALSE(XoArrayIterate(plain, at_plain, key_plain, value_plain));
}

// A number the traffic handed to another holder, with the real it had then.
struct Held {
    XoAutoRef<XoValueHeader> value;
    double real;
};

// Entry hints kept for a few keys, each used on whichever array comes up, through random
// traffic: keys stored in random case, caselessly and exactly (so that keys come to share a
// caseless group), filler keys that grow the arrays and are removed again (holes, renumbering
// resizes, shrinking), copies that share an array and stores that split it again, arrays made
// immutable and mutable again, and arrays replaced by their mutable copies. Every hinted fetch,
// store and in-place change does what the plain calls do on a twin array that takes the same
// traffic without hints; no number handed to another holder (fetched and kept, or inside a copy)
// ever changes.
TEST(ArrayModelTest, EntryHintsDoWhatLookupsDo) {
    std::mt19937 random(33);
    constexpr int kArrays = 3;
    XoAutoRef<XoArray> hinted[kArrays], plain[kArrays];
    for (int i = 0; i < kArrays; ++i) {
        ASSERT_TRUE(XoArrayCreateMutable(hinted[i].out()));
        ASSERT_TRUE(XoArrayCreateMutable(plain[i].out()));
    }
    constexpr int kKeys = 8;
    XoArrayEntryHint hints[kKeys] = {};
    std::vector<Held> held;
    std::vector<std::pair<XoAutoRef<XoArray>, std::vector<std::pair<std::string, double>>>> copies;
    auto real_of = [](XoValueRef value) {
        return XoValueGetTypeCode(value) == kXoValueTypeCodeNumber
                   ? XoNumberFetchAsReal(static_cast<XoNumberRef>(value))
                   : -1.0;
    };
    auto key_text = [&](int k) {
        std::string text = std::string("key").append(std::to_string(k));
        for (char& c : text)
            if (random() % 3 == 0) c = char(std::toupper(uint8_t(c)));
        return text;
    };
    for (int step = 0; step < 12000; ++step) {
        int a = int(random() % kArrays);
        XoArrayRef h = hinted[a].get();
        XoArrayRef p = plain[a].get();
        bool case_sensitive = random() % 5 == 0;
        int k = int(random() % kKeys);
        XoAutoRef<XoName> key = Name(key_text(k));
        uint32_t action = random() % 100;
        bool mutable_now = XoArrayIsMutable(h);
        ASSERT_EQ(mutable_now, XoArrayIsMutable(p));
        if (action < 30) {
            XoValueRef by_hint = nullptr, by_lookup = nullptr;
            bool found = XoArrayFetchValueWithHint(h, case_sensitive, key.get(), hints[k], by_hint);
            ASSERT_EQ(found, XoArrayFetchValue(h, case_sensitive, key.get(), by_lookup)) << step;
            if (found) {
                ASSERT_EQ(by_hint, by_lookup) << step;
            }
            if (found && random() % 4 == 0)
                held.push_back({XoAutoRef<XoValueHeader>(XoValueRetain(by_hint)), real_of(by_hint)});
        } else if (action < 50 && mutable_now) {
            // Each side gets a value of its own, so that a number one side holds alone is alone.
            XoAutoRef<XoValueHeader> value, plain_value;
            if (random() % 6 == 0) {
                XoAutoRef<XoString> text;
                ASSERT_TRUE(XoStringCreateWithNativeChars("text", 4, text.out()));
                value.reset(XoValueRetain(text.get()));
                plain_value.reset(text.take());
            } else {
                int32_t number = int32_t(random() % 1000);
                value.reset(Integer(number).take());
                plain_value.reset(Integer(number).take());
            }
            ASSERT_TRUE(XoArrayStoreValueWithHint(h, case_sensitive, key.get(), hints[k], value.get()));
            ASSERT_TRUE(XoArrayStoreValue(p, case_sensitive, key.get(), plain_value.get()));
        } else if (action < 70) {
            double real = double(random() % 100000) / 8;
            XoValueRef before = nullptr;
            bool found = XoArrayFetchValue(h, case_sensitive, key.get(), before);
            bool alone = found && XoValueGetTypeCode(before) == kXoValueTypeCodeNumber &&
                         XoValueGetRetainCount(before) == 1;
            bool changed = XoArraySetRealInPlaceWithHint(h, case_sensitive, key.get(), hints[k], real);
            EXPECT_FALSE(XoErrorIsPending());
            if (changed) {
                ASSERT_TRUE(alone && mutable_now) << step;
                XoValueRef after = nullptr;
                ASSERT_TRUE(XoArrayFetchValue(h, case_sensitive, key.get(), after));
                ASSERT_EQ(after, before);
                ASSERT_TRUE(XoNumberIsReal(static_cast<XoNumberRef>(after)));
                XoAutoRef<XoNumber> number;
                ASSERT_TRUE(XoNumberCreateWithReal(real, number.out()));
                ASSERT_TRUE(XoArrayStoreValue(p, case_sensitive, key.get(), number.get()));
            }
        } else if (action < 80 && mutable_now) {
            // Filler keys: grow both arrays by a run of keys, or remove a run.
            bool grow = random() % 2 == 0;
            int start = int(random() % 200);
            for (int i = start; i < start + 20; ++i) {
                XoAutoRef<XoName> filler = Name(std::string("f").append(std::to_string(i)));
                if (grow) {
                    ASSERT_TRUE(XoArrayStoreValue(h, false, filler.get(), Integer(i).get()));
                    ASSERT_TRUE(XoArrayStoreValue(p, false, filler.get(), Integer(i).get()));
                } else {
                    ASSERT_TRUE(XoArrayRemoveValue(h, false, filler.get()));
                    ASSERT_TRUE(XoArrayRemoveValue(p, false, filler.get()));
                }
            }
        } else if (action < 85 && mutable_now) {
            ASSERT_TRUE(XoArrayRemoveValue(h, case_sensitive, key.get()));
            ASSERT_TRUE(XoArrayRemoveValue(p, case_sensitive, key.get()));
        } else if (action < 91) {
            // An immutable copy that shares the entries; both sides of the twin alike.
            XoAutoRef<XoArray> copy, plain_copy;
            ASSERT_TRUE(XoArrayCopy(h, copy.out()));
            ASSERT_TRUE(XoArrayCopy(p, plain_copy.out()));
            std::vector<std::pair<std::string, double>> contents;
            uintptr_t at = 0;
            XoNameRef entry_key;
            XoValueRef entry_value;
            while (XoArrayIterate(copy.get(), at, entry_key, entry_value))
                contents.emplace_back(TextOf(entry_key), real_of(entry_value));
            copies.emplace_back(std::move(copy), std::move(contents));
            if (copies.size() > 4) copies.erase(copies.begin());
        } else if (action < 95) {
            // The array is replaced by a mutable copy of itself (which reads through to it).
            XoAutoRef<XoArray> copy, plain_copy;
            ASSERT_TRUE(XoArrayMutableCopy(h, copy.out()));
            ASSERT_TRUE(XoArrayMutableCopy(p, plain_copy.out()));
            hinted[a] = copy;
            plain[a] = plain_copy;
        } else if (action < 98) {
            // Immutable as its only holder, then mutable again in place.
            XoArrayRef frozen = nullptr, plain_frozen = nullptr;
            ASSERT_TRUE(XoArrayCopyAndRelease(hinted[a].take(), frozen));
            ASSERT_TRUE(XoArrayCopyAndRelease(plain[a].take(), plain_frozen));
            hinted[a].reset(frozen);
            plain[a].reset(plain_frozen);
            if (random() % 4 != 0) {
                XoArrayRef thawed = nullptr, plain_thawed = nullptr;
                ASSERT_TRUE(XoArrayMutableCopyAndRelease(hinted[a].take(), thawed));
                ASSERT_TRUE(XoArrayMutableCopyAndRelease(plain[a].take(), plain_thawed));
                hinted[a].reset(thawed);
                plain[a].reset(plain_thawed);
            }
        } else if (!mutable_now) {
            XoArrayRef thawed = nullptr, plain_thawed = nullptr;
            ASSERT_TRUE(XoArrayMutableCopyAndRelease(hinted[a].take(), thawed));
            ASSERT_TRUE(XoArrayMutableCopyAndRelease(plain[a].take(), plain_thawed));
            hinted[a].reset(thawed);
            plain[a].reset(plain_thawed);
        }
        ExpectTwins(hinted[a].get(), plain[a].get());
        if (HasFatalFailure()) return;
        // What other holders see is checked after every step, so that a change through a hint
        // shows at once.
        {
            for (const Held& kept : held)
                ASSERT_EQ(real_of(kept.value.get()), kept.real) << step;
            for (const auto& [copy, contents] : copies) {
                uintptr_t at = 0;
                XoNameRef entry_key;
                XoValueRef entry_value;
                for (const auto& [text, real] : contents) {
                    ASSERT_TRUE(XoArrayIterate(copy.get(), at, entry_key, entry_value));
                    ASSERT_EQ(TextOf(entry_key), text);
                    ASSERT_EQ(real_of(entry_value), real) << text;
                }
            }
            if (held.size() > 40) held.erase(held.begin(), held.begin() + 20);
        }
    }
}
