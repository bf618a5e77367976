// The array functions: keys, extents, the matrix functions and encoding arrays as bytes.
#include "exec/library_arrays.h"

#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class ArrayFunctionsTest : public ScriptErrorsFixture {
  protected:
    XoExecContext context;

    XoAutoRef<XoArray> Make(const Pairs& pairs) {
        XoAutoRef<XoArray> array;
        EXPECT_TRUE(XoArrayCreateMutable(array.out()));
        for (const auto& [key, value] : pairs)
            Store(array.get(), key, MakeNativeString(value).get());
        return array;
    }

    static void Store(XoArrayRef array, const std::string& key, XoValueRef value) {
        XoAutoRef<XoName> name;
        EXPECT_TRUE(XoNameCreateWithNativeChars(key.data(), static_cast<uint32_t>(key.size()), name.out()));
        EXPECT_TRUE(XoArrayStoreValue(array, false, name.get(), value));
    }

    // "key:value" entries sorted and joined by "|", nested arrays in braces.
    std::string Describe(XoArrayRef array) {
        std::vector<std::string> entries;
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        while (XoArrayIterate(array, position, key, element)) {
            std::string entry = Utf8(XoNameGetString(key));
            entry += ':';
            if (XoValueGetTypeCode(element) == kXoValueTypeCodeArray) {
                entry += '{';
                entry += Describe(static_cast<XoArrayRef>(element));
                entry += '}';
            } else {
                XoAutoRef<XoString> text;
                EXPECT_TRUE(context.convertToString(element, text.out()));
                entry += Utf8(text.get());
            }
            entries.push_back(entry);
        }
        std::sort(entries.begin(), entries.end());
        std::string out;
        for (const std::string& entry : entries) {
            if (!out.empty()) out += '|';
            out += entry;
        }
        return out;
    }

    void Reset() {
        context.status = kXoExecStatusNormal;
        ASSERT_TRUE(Xoexecerrors.clear());
    }
};

TEST_F(ArrayFunctionsTest, KeysAreJoinedByLineFeeds) {
    struct Case {
        Pairs pairs;
        std::vector<std::string> expected; // in any order
    };
    const Case cases[] = {
        {{}, {""}},
        {{{"only", "1"}}, {"only"}},
        {{{"b", "1"}, {"a", "2"}, {"10", "3"}}, {"10", "a", "b"}},
    };
    for (const Case& test : cases) {
        XoAutoRef<XoArray> array = Make(test.pairs);
        XoAutoRef<XoString> keys;
        XoArraysEvalKeys(context, array.get(), keys.out());
        ASSERT_FALSE(context.hasError());
        std::vector<std::string> lines;
        std::string text = Utf8(keys.get()), line;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        lines.push_back(text.substr(start));
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, test.expected) << text;
    }
}

TEST_F(ArrayFunctionsTest, ExtentsPerKeyPosition) {
    struct Case {
        std::vector<std::string> keys;
        const char* expected;
    };
    const Case cases[] = {
        {{"1,1", "1,2", "3,5"}, "1,3\n1,5"},
        {{"1,1", "1,2", "3,5", "x"}, ""}, // a part that is no number
        {{"1,1", "2"}, ""},               // different numbers of parts
        {{}, ""},
        {{"2", "-4", "7"}, "-4,7"},
        {{"3.7,1,9", "1,1,2"}, "1,3\n1,1\n2,9"}, // parts taken as integers
        {{"1,", "2,2"}, "1,2\n0,2"},             // an empty part reads as 0, as empty text does
    };
    for (const Case& test : cases) {
        Pairs pairs;
        for (const std::string& key : test.keys)
            pairs.push_back({key, "v"});
        XoAutoRef<XoArray> array = Make(pairs);
        XoAutoRef<XoString> extents;
        XoArraysEvalExtents(context, array.get(), extents.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Utf8(extents.get()), test.expected) << test.keys.size();
    }
}

TEST_F(ArrayFunctionsTest, TransposeSwapsRowsAndColumns) {
    struct Case {
        Pairs pairs;
        const char* expected;
    };
    const Case cases[] = {
        {{{"1,1", "a"}, {"1,2", "b"}}, "1,1:a|2,1:b"},
        {{{"2,5", "p"}, {"2,6", "q"}, {"3,5", "r"}, {"3,6", "s"}}, "5,2:p|5,3:r|6,2:q|6,3:s"},
    };
    for (const Case& test : cases) {
        XoAutoRef<XoArray> array = Make(test.pairs);
        XoAutoRef<XoArray> result;
        XoArraysEvalTranspose(context, array.get(), result.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Describe(result.get()), test.expected);
    }
}

TEST_F(ArrayFunctionsTest, TransposeOfANonMatrixFails) {
    const Pairs cases[] = {
        {{"1,1", "a"}, {"1,2", "b"}, {"2,1", "c"}}, // one cell of the rectangle missing
        {{"1,1", "a"}, {"2,2", "b"}},               // count right for no rectangle
        {{"1", "a"}, {"2", "b"}},                   // one dimension
        {{"1,1,1", "a"}},                           // three dimensions
        {{"x", "a"}},
        {{"-2000000000,-2000000000", "a"}, {"2000000000,2000000000", "b"}}, // a vast rectangle
        {},
    };
    for (const Pairs& pairs : cases) {
        Reset();
        XoAutoRef<XoArray> array = Make(pairs);
        XoArrayRef result = nullptr;
        XoArraysEvalTranspose(context, array.get(), result);
        EXPECT_TRUE(context.hasError()) << pairs.size();
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), "601") << pairs.size();
    }
}

TEST_F(ArrayFunctionsTest, MatrixMultiply) {
    XoAutoRef<XoArray> a = Make({{"1,1", "1"}, {"1,2", "2"}, {"2,1", "3"}, {"2,2", "4"}});
    XoAutoRef<XoArray> b = Make({{"1,1", "5"}, {"2,1", "6"}});
    XoAutoRef<XoArray> product;
    XoArraysEvalMatrixMultiply(context, a.get(), b.get(), product.out());
    ASSERT_FALSE(context.hasError());
    EXPECT_EQ(Describe(product.get()), "1,1:17|2,1:39");
    XoValueRef cell = nullptr;
    XoAutoRef<XoName> key;
    ASSERT_TRUE(XoNameCreateWithNativeChars("2,1", 3, key.out()));
    ASSERT_TRUE(XoArrayFetchValue(product.get(), true, key.get(), cell));
    EXPECT_EQ(XoValueGetTypeCode(cell), kXoValueTypeCodeNumber);
}

TEST_F(ArrayFunctionsTest, MatrixMultiplyOfMismatchedOperandsFails) {
    struct Case {
        const char* name;
        Pairs left;
        Pairs right;
    };
    const Case cases[] = {
        {"first rows differ", {{"1,1", "1"}, {"1,2", "2"}}, {{"2,1", "3"}, {"3,1", "4"}}},
        {"columns and rows differ", {{"1,1", "1"}, {"1,2", "2"}}, {{"1,1", "3"}}},
        {"not a number", {{"1,1", "x"}}, {{"1,1", "2"}}},
        {"not full", {{"1,1", "1"}, {"2,2", "2"}}, {{"1,1", "3"}, {"2,1", "4"}}},
        {"empty", {}, {{"1,1", "3"}}},
    };
    for (const Case& test : cases) {
        Reset();
        XoAutoRef<XoArray> left = Make(test.left);
        XoAutoRef<XoArray> right = Make(test.right);
        XoArrayRef result = nullptr;
        XoArraysEvalMatrixMultiply(context, left.get(), right.get(), result);
        EXPECT_EQ(result, nullptr) << test.name;
        EXPECT_EQ(ErrorCodes(Xoexecerrors), "305") << test.name;
    }
}

TEST_F(ArrayFunctionsTest, DotProduct) {
    struct Case {
        Pairs left;
        Pairs right;
        double expected; // NaN: error 891
    };
    const double fails = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{{"a", "2"}, {"b", "3"}},
         {{"a", "4"}, {"b", "5"}, {"c", "100"}},
         23}, // keys only on the right ignored
        {{}, {{"a", "1"}}, 0},
        {{{"a", "2"}, {"b", "3"}}, {{"a", "4"}}, fails},
        {{{"a", "2"}}, {{"a", "x"}}, fails},
        {{{"a", "y"}}, {{"a", "1"}}, fails},
    };
    for (const Case& test : cases) {
        Reset();
        XoAutoRef<XoArray> left = Make(test.left);
        XoAutoRef<XoArray> right = Make(test.right);
        double result = -1;
        XoArraysEvalVectorDotProduct(context, left.get(), right.get(), result);
        if (std::isnan(test.expected)) {
            EXPECT_EQ(ErrorCodes(Xoexecerrors), "891");
            EXPECT_EQ(result, -1);
        } else {
            EXPECT_FALSE(context.hasError());
            EXPECT_EQ(result, test.expected);
        }
    }
}

class ArrayEncodingTest : public ArrayFunctionsTest {
  protected:
    XoAutoRef<XoArray> Nested() {
        XoAutoRef<XoArray> array = Make({{"name", "pear"}, {"", "empty key"}});
        XoAutoRef<XoArray> inner = Make({{"deep", "value"}});
        XoAutoRef<XoNumber> number;
        EXPECT_TRUE(XoNumberCreateWithReal(2.5, number.out()));
        Store(array.get(), "inner", inner.get());
        Store(array.get(), "number", number.get());
        return array;
    }

    std::vector<uint8_t> Encode(XoArrayRef array, const char* version) {
        XoAutoRef<XoData> data;
        XoAutoRef<XoString> text;
        if (version != nullptr) text = MakeNativeString(version);
        XoArraysEvalArrayEncode(context, array, text.get(), data.out());
        if (context.hasError()) return {};
        const uint8_t* bytes = XoDataGetBytePtr(data.get());
        return std::vector<uint8_t>(bytes, bytes + XoDataGetLength(data.get()));
    }

    // The decoded array described, or "fails" with error 671.
    std::string Decode(const std::vector<uint8_t>& bytes) {
        Reset();
        XoAutoRef<XoData> data;
        EXPECT_TRUE(XoDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), data.out()));
        XoArrayRef array = nullptr;
        XoArraysEvalArrayDecode(context, data.get(), array);
        XoAutoRef<XoArray> held(array);
        if (context.hasError()) {
            EXPECT_EQ(array, nullptr);
            EXPECT_EQ(ErrorCodes(Xoexecerrors), "671");
            EXPECT_FALSE(XoErrorIsPending());
            return "fails";
        }
        return Describe(array);
    }
};

TEST_F(ArrayEncodingTest, RoundTrip) {
    const char* versions[] = {nullptr, "7.0", "8.1.2", "not a version"};
    XoAutoRef<XoArray> array = Nested();
    for (const char* version : versions) {
        Reset();
        std::vector<uint8_t> bytes = Encode(array.get(), version);
        ASSERT_FALSE(context.hasError()) << (version ? version : "none");
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], 6);
        EXPECT_EQ(Decode(bytes), ":empty key|inner:{deep:value}|name:pear|number:2.5");
    }
    EXPECT_EQ(Decode({2}), "");
}

TEST_F(ArrayEncodingTest, OlderVersionsAreRefused) {
    XoAutoRef<XoArray> array = Nested();
    for (const char* version : {"6.5", "2.7.3"}) {
        Reset();
        EXPECT_TRUE(Encode(array.get(), version).empty());
        EXPECT_EQ(ErrorCodes(Xoexecerrors), "669") << version;
    }
}

TEST_F(ArrayEncodingTest, DamagedDataFailsCleanly) {
    XoAutoRef<XoArray> array = Nested();
    std::vector<uint8_t> bytes = Encode(array.get(), nullptr);
    ASSERT_FALSE(context.hasError());
    // Every cut of the encoding, and the whole with a byte too many.
    for (size_t length = 0; length < bytes.size(); length++)
        EXPECT_EQ(Decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length))), "fails")
            << length;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_EQ(Decode(longer), "fails");
    // Every byte after the first flipped: either a clean failure or some array.
    for (size_t i = 1; i < bytes.size(); i++) {
        std::vector<uint8_t> flipped = bytes;
        flipped[i] ^= 0xFF;
        Decode(flipped);
    }
    const std::vector<uint8_t> others[] = {
        {5, 1, 2, 3}, // the nested object-stream form
        {0},
        {6, 13, 1, 'x'},                       // a value that is no array
        {6, 15, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, // a count far beyond the data
    };
    for (const auto& other : others)
        EXPECT_EQ(Decode(other), "fails") << int(other[0]);
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ArrayEncodingTest, FailedAllocationsFailCleanly) {
    XoAutoRef<XoArray> array = Nested();
    XoAutoRef<XoArray> matrix = Make({{"1,1", "1"}, {"1,2", "2"}, {"2,1", "3"}, {"2,2", "4"}});
    bool encoded = false;
    for (long n = 0; n < 400 && !encoded; n++) {
        Reset();
        XoMemoryFailAfter(n);
        std::vector<uint8_t> bytes = Encode(array.get(), nullptr);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        encoded = !context.hasError();
        if (!encoded) continue;
        bool decoded = false;
        for (long m = 0; m < 400 && !decoded; m++) {
            Reset();
            XoAutoRef<XoData> data;
            ASSERT_TRUE(XoDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), data.out()));
            XoArrayRef result = nullptr;
            XoMemoryFailAfter(m);
            XoArraysEvalArrayDecode(context, data.get(), result);
            XoMemoryFailAfter(-1);
            XoErrorReset();
            XoAutoRef<XoArray> held(result);
            decoded = !context.hasError();
            if (decoded) {
                EXPECT_EQ(Describe(result), ":empty key|inner:{deep:value}|name:pear|number:2.5");
            }
        }
        EXPECT_TRUE(decoded);
    }
    EXPECT_TRUE(encoded);
    // Each operation hands back a value; a memory failure must fail it rather than give a
    // wrong answer (extents: the empty text that means "no matrix").
    using Operation = void (*)(XoExecContext&, XoArrayRef, XoValueRef&);
    const Operation operations[] = {
        [](XoExecContext& c, XoArrayRef a, XoValueRef& r) {
            XoArrayRef result = nullptr;
            XoArraysEvalTranspose(c, a, result);
            r = result;
        },
        [](XoExecContext& c, XoArrayRef a, XoValueRef& r) {
            XoArrayRef result = nullptr;
            XoArraysEvalMatrixMultiply(c, a, a, result);
            r = result;
        },
        [](XoExecContext& c, XoArrayRef a, XoValueRef& r) {
            XoStringRef result = nullptr;
            XoArraysEvalExtents(c, a, result);
            r = result;
        },
    };
    const char* expected[] = {"1,1:1|1,2:3|2,1:2|2,2:4", "1,1:7|1,2:10|2,1:15|2,2:22", "[1,2\n1,2]"};
    size_t index = 0;
    for (Operation operation : operations) {
        bool done = false;
        for (long n = 0; n < 400 && !done; n++) {
            Reset();
            XoValueRef result = nullptr;
            XoMemoryFailAfter(n);
            operation(context, matrix.get(), result);
            XoMemoryFailAfter(-1);
            XoErrorReset();
            XoAutoRef<XoValueHeader> held(result);
            done = !context.hasError();
            if (!done) {
                EXPECT_EQ(result, nullptr);
                EXPECT_EQ(ErrorCodes(Xoexecerrors), "") << index << " at " << n;
            } else if (XoValueGetTypeCode(result) == kXoValueTypeCodeArray) {
                EXPECT_EQ(Describe(static_cast<XoArrayRef>(result)), expected[index]) << n;
            } else {
                XoAutoRef<XoString> text;
                ASSERT_TRUE(context.convertToString(result, text.out()));
                std::string shown = "[";
                shown += Utf8(text.get());
                shown += ']';
                EXPECT_EQ(shown, expected[index]) << n;
            }
        }
        EXPECT_TRUE(done) << index;
        index++;
    }
}
#endif

} // namespace
