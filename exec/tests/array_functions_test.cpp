// The array functions: keys, extents, the matrix functions and encoding arrays as bytes.
#include "exec/library_arrays.h"

#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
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

// Runs the array functions on arrays built from text pairs and compares what comes back as sorted
// text, numbers or bytes. A failure shows in two places, the status of the context and the codes
// recorded in Xoexecerrors. Both outlive a call, so a test that expects errors in several cases
// has to clear them with Reset before each one. Make and Store build the input, and Describe turns
// a result array into one comparable string.
class ArrayFunctionsTest : public ScriptErrorsFixture {
  protected:
    XoExecContext context;

    // Values are stored as strings even when they look like numbers, so the matrix and dot product
    // tests also cover the conversion from text.
    XoAutoRef<XoArray> Make(const Pairs& pairs) {
        XoAutoRef<XoArray> array;
        EXPECT_TRUE(XoArrayCreateMutable(array.out()));
        for (const auto& [key, value] : pairs)
            Store(array.get(), key, MakeNativeString(value).get());
        return array;
    }

    // The key is passed with its length rather than as a terminated string, so an empty key and a
    // key with a zero byte inside are both stored whole.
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
            // Nested arrays are described by recursion, giving for example inner:{deep:value}.
            if (XoValueGetTypeCode(element) == kXoValueTypeCodeArray) {
                entry += '{';
                entry += Describe(static_cast<XoArrayRef>(element));
                entry += '}';
            } else {
                XoAutoRef<XoString> text;
                // The conversion needs the fixture's context, so this method can't be static. The
                // number 17 and the string "17" give the same text here; a test that cares about
                // the kind must check the type code itself.
                EXPECT_TRUE(context.convertToString(element, text.out()));
                entry += Utf8(text.get());
            }
            entries.push_back(entry);
        }
        // Whole entries are sorted, not just keys. An entry with an empty key starts with ':',
        // which sorts before letters but after digits.
        std::sort(entries.begin(), entries.end());
        std::string out;
        for (const std::string& entry : entries) {
            // Each entry holds at least its ':', so an empty `out` can only mean that no entry has
            // been added yet.
            if (!out.empty()) out += '|';
            out += entry;
        }
        return out;
    }

    // Without both steps an error from one case would still be seen by the next. A failed
    // assertion here returns from Reset alone; the calling test goes on.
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
    // Expected lists must be in byte order, since the lines are sorted before the comparison. An
    // empty array is expected to give one empty line, because empty text splits into a single
    // empty piece.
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
        // Cuts the text at each line feed and leaves `start` behind the last one. The piece after
        // it is added below, so a trailing line feed in the result would show up as an extra empty
        // line and fail the test.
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
    // For the keys 1,1 and 1,2 and 3,5 the first position runs from 1 to 3 and the second from 1
    // to 5, which gives one "low,high" line per position.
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
        // The same value goes under each key, as the extents are expected to depend on the keys
        // alone.
        for (const std::string& key : test.keys)
            pairs.push_back({key, "v"});
        XoAutoRef<XoArray> array = Make(pairs);
        XoAutoRef<XoString> extents;
        XoArraysEvalExtents(context, array.get(), extents.out());
        // Keys that form no extents give empty text and no error, unlike the matrix functions,
        // which raise one.
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Utf8(extents.get()), test.expected) << test.keys.size();
    }
}

TEST_F(ArrayFunctionsTest, TransposeSwapsRowsAndColumns) {
    struct Case {
        Pairs pairs;
        const char* expected;
    };
    // The second matrix has rows 2 to 3 and columns 5 to 6, so the bounds needn't start at 1: cell
    // 2,6 moves to 6,2 with its value q.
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
    // In the vast rectangle each side spans 4000000001 positions, more than a signed 32-bit
    // integer holds, and its area of about 1.6e19 passes the signed 64-bit range too. A cell count
    // that wrapped around could be taken for a match with the two keys present.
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
        // A plain reference that starts as null, so the check below can tell that the failing call
        // stored no array.
        XoArrayRef result = nullptr;
        XoArraysEvalTranspose(context, array.get(), result);
        EXPECT_TRUE(context.hasError()) << pairs.size();
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), "601") << pairs.size();
    }
}

TEST_F(ArrayFunctionsTest, MatrixMultiply) {
    // A 2 by 2 matrix times a 2 by 1 matrix: 1*5 + 2*6 = 17 and 3*5 + 4*6 = 39, one column with
    // two rows.
    XoAutoRef<XoArray> a = Make({{"1,1", "1"}, {"1,2", "2"}, {"2,1", "3"}, {"2,2", "4"}});
    XoAutoRef<XoArray> b = Make({{"1,1", "5"}, {"2,1", "6"}});
    XoAutoRef<XoArray> product;
    XoArraysEvalMatrixMultiply(context, a.get(), b.get(), product.out());
    ASSERT_FALSE(context.hasError());
    EXPECT_EQ(Describe(product.get()), "1,1:17|2,1:39");
    // The description above can't tell the number 39 from the text "39", so one cell is fetched to
    // check that products are stored as numbers although the operands were text.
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
    // In the first case the sizes fit, two columns against two rows, but the left rows start at 1
    // and the right ones at 2. In the fourth the left operand spans 2 by 2 cells and holds just
    // two of them.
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

// The keys of the left array decide which products are summed: 2*4 + 3*5 = 23, with the right-hand
// c left out. A left key missing on the right is an error, while an empty left array gives 0.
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
        // None of the expected sums is -1, so finding it again after an error shows that the
        // failing call left the result untouched.
        double result = -1;
        XoArraysEvalVectorDotProduct(context, left.get(), right.get(), result);
        // NaN never equals itself, so the marker has to be tested with isnan rather than by
        // comparison.
        if (std::isnan(test.expected)) {
            EXPECT_EQ(ErrorCodes(Xoexecerrors), "891");
            EXPECT_EQ(result, -1);
        } else {
            EXPECT_FALSE(context.hasError());
            EXPECT_EQ(result, test.expected);
        }
    }
}

using Bytes = std::vector<uint8_t>;

// Takes the left operand by value, so a shared prefix such as `one` can be reused in case after
// case without being changed.
Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Lets a test write nesting far beyond the limit straight as bytes, which the encoder would refuse
// to produce.
Bytes Repeat(const Bytes& unit, size_t times) {
    Bytes bytes;
    for (size_t i = 0; i < times; i++)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

// Adds helpers that encode an array to bytes and decode bytes to an array, checking on the way
// that a failure leaves no result and no pending error. Encode and DecodeArray each begin with
// Reset, so calls can follow one another freely, but the codes in Xoexecerrors are then those of
// the latest call.
class ArrayEncodingTest : public ArrayFunctionsTest {
  protected:
    // Mixes an empty key, strings, a nested array and a real. Each of them has a form in both
    // encodings that reads back to the same description, which the round trip and damage tests
    // rely on.
    XoAutoRef<XoArray> Nested() {
        XoAutoRef<XoArray> array = Make({{"name", "pear"}, {"", "empty key"}});
        XoAutoRef<XoArray> inner = Make({{"deep", "value"}});
        Store(array.get(), "inner", inner.get());
        Store(array.get(), "number", Real(2.5).get());
        return array;
    }

    static XoAutoRef<XoNumber> Real(double real) {
        XoAutoRef<XoNumber> number;
        EXPECT_TRUE(XoNumberCreateWithReal(real, number.out()));
        return number;
    }
    static XoAutoRef<XoNumber> Integer(int32_t integer) {
        XoAutoRef<XoNumber> number;
        EXPECT_TRUE(XoNumberCreateWithInteger(integer, number.out()));
        return number;
    }

    // An array of one element under "k".
    XoAutoRef<XoArray> One(XoValueRef value) {
        XoAutoRef<XoArray> array;
        EXPECT_TRUE(XoArrayCreateMutable(array.out()));
        Store(array.get(), "k", value);
        return array;
    }

    // `depth` arrays inside each other, the innermost holding "leaf" under "k".
    XoAutoRef<XoArray> Deep(uint32_t depth) {
        XoAutoRef<XoArray> array = Make({{"k", "leaf"}});
        // The innermost array counts as level 1, so the loop adds depth - 1 wrappers: a depth of
        // 64 runs it 63 times.
        for (uint32_t level = 1; level < depth; level++)
            array = One(array.get());
        return array;
    }

    // The bytes, or nothing with the error codes in `errors`.
    Bytes Encode(XoArrayRef array, const char* version) {
        Reset();
        XoAutoRef<XoData> data;
        XoAutoRef<XoString> text;
        // With a null version the string reference stays null, which is how a call without a
        // version is made.
        if (version != nullptr) text = MakeNativeString(version);
        XoArraysEvalArrayEncode(context, array, text.get(), data.out());
        // Copied at once, because a later Decode resets Xoexecerrors.
        errors = ErrorCodes(Xoexecerrors);
        // Checked on success and failure alike: a lower-level error must have been dealt with by
        // the time the function returns.
        EXPECT_FALSE(XoErrorIsPending());
        if (context.hasError()) {
            EXPECT_EQ(data.get(), nullptr);
            // Empty bytes stand for failure. They can't be mistaken for a result, as even an empty
            // array encodes to a lead byte and more.
            return {};
        }
        const uint8_t* bytes = XoDataGetBytePtr(data.get());
        return Bytes(bytes, bytes + XoDataGetLength(data.get()));
    }

    // The decoded array, or null when it fails with error 671 (and nothing else).
    XoAutoRef<XoArray> DecodeArray(const Bytes& bytes) {
        Reset();
        XoAutoRef<XoData> data;
        EXPECT_TRUE(XoDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), data.out()));
        XoArrayRef array = nullptr;
        XoArraysEvalArrayDecode(context, data.get(), array);
        // Takes over the reference before the checks, so the array is released whichever way the
        // method ends.
        XoAutoRef<XoArray> held(array);
        EXPECT_FALSE(XoErrorIsPending());
        if (context.hasError()) {
            EXPECT_EQ(array, nullptr);
            EXPECT_EQ(ErrorCodes(Xoexecerrors), "671");
        }
        return held;
    }

    // The decoded array described, or "fails".
    std::string Decode(const Bytes& bytes) {
        XoAutoRef<XoArray> array = DecodeArray(bytes);
        // An empty array is described as empty text, so failure needs a word of its own.
        return array.get() != nullptr ? Describe(array.get()) : "fails";
    }

    // Set by Encode and left alone by the decoding helpers, so it always describes the latest
    // encoding.
    std::string errors;
};

// The value form: 6, then the array as a stored value (kind 13 with keys, kind 12 for the keys
// 1 to n); integers in 4 bytes big-endian, other numbers as doubles in this host's order,
// strings and names with a 16-bit length, data with a 32-bit count.
TEST_F(ArrayEncodingTest, TheValueFormHoldsEveryKind) {
    XoAutoRef<XoName> name;
    ASSERT_TRUE(XoNameCreateWithNativeChars("nm", 2, name.out()));
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("xy"), 2, data.out()));
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreate(nullptr, 0, list.out()));
    // Lead byte 6, kind 13, a count of 1 in four bytes, then the key length 1 in two bytes and the
    // key k. The cases append just the stored element.
    const Bytes one = {6, 13, 0, 0, 0, 1, 0, 1, 'k'};
    // The real 2.5 has the bit pattern 0x4004000000000000 and is listed low byte first, which
    // matches a little-endian host. Integers are high byte first whatever the host, so -2 is FF FF
    // FF FE. The keys 2 and 1 are stored in reverse, yet the elements must come out in key order
    // with no keys written.
    struct Case {
        const char* what;
        XoAutoRef<XoArray> array;
        Bytes expected;
    } cases[] = {
        {"a string", Make({{"k", "v"}}), one + Bytes{8, 0, 1, 'v'}},
        {"the empty string", Make({{"k", ""}}), one + Bytes{7}},
        {"an integer", One(Integer(3).get()), one + Bytes{3, 0, 0, 0, 3}},
        {"a negative integer", One(Integer(-2).get()), one + Bytes{3, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"a real", One(Real(2.5).get()), one + Bytes{4, 0, 0, 0, 0, 0, 0, 4, 0x40}},
        {"true", One(kXoTrue), one + Bytes{2}},
        {"false", One(kXoFalse), one + Bytes{1}},
        {"null", One(kXoNull), one + Bytes{0}},
        {"a name", One(name.get()), one + Bytes{6, 0, 2, 'n', 'm'}},
        {"the empty name", One(kXoEmptyName), one + Bytes{5}},
        {"data", One(data.get()), one + Bytes{10, 0, 0, 0, 2, 'x', 'y'}},
        {"empty data", One(kXoEmptyData), one + Bytes{9}},
        {"the empty array", One(kXoEmptyArray), one + Bytes{11}},
        {"the empty list", One(list.get()), one + Bytes{14}},
        {"a nested array", One(Make({{"k", "v"}}).get()),
         one + Bytes{13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 1, 'v'}},
        {"keys 1 to n", Make({{"2", "b"}, {"1", "a"}}), Bytes{6, 12, 0, 0, 0, 2, 8, 0, 1, 'a', 8, 0, 1, 'b'}},
        {"keys 1, 2 and 4", Make({{"1", "a"}}), Bytes{6, 12, 0, 0, 0, 1, 8, 0, 1, 'a'}},
        {"nothing", Make({}), Bytes{6, 11}},
    };
    // The bytes must be the same for each of these versions, and for no version at all.
    for (const Case& c : cases)
        for (const char* version : {static_cast<const char*>(nullptr), "7.0", "8.1", "7.0.5"}) {
            EXPECT_EQ(Encode(c.array.get(), version), c.expected)
                << c.what << " at " << (version ? version : "-");
            EXPECT_EQ(errors, "");
        }
    // A key of more than one byte of UTF-8 is counted in bytes.
    XoAutoRef<XoArray> accented = Make({{"caf\xE9", "1"}});
    // The four native characters become five bytes, as E9 turns into C3 A9, so the length field
    // reads 5. The parentheses around the list stop the preprocessor from splitting it at its
    // commas.
    EXPECT_EQ(Encode(accented.get(), nullptr),
              (Bytes{6, 13, 0, 0, 0, 1, 0, 5, 'c', 'a', 'f', 0xC3, 0xA9, 8, 0, 1, '1'}));
}

// Below 7.0: 5, then the nested object-stream form: a count, per element its type (1 empty,
// 2 text, 3 number, 5 array), its size, its key with a zero byte and its payload, then a zero.
TEST_F(ArrayEncodingTest, OlderVersionsWriteTheObjectStreamForm) {
    // The size counts its own four bytes, the key with its zero byte and the payload, but not the
    // type byte. For the string v that is 4 + 2 + 5 = 11, and for a number 4 + 2 + 8 = 14. Just
    // the low byte of the size is filled in, so an element must stay below 256 bytes.
    auto element = [](uint8_t type, uint32_t size, const Bytes& payload) {
        return Bytes{type, 0, 0, 0, uint8_t(size), 'k', 0} + payload;
    };
    const Bytes one = {5, 0, 0, 0, 1};
    // This form keeps fewer kinds: booleans become the text true or false, an empty array becomes
    // empty text, and integers become doubles. Doubles are high byte first here, so 1 is 3F F0 and
    // six zeros. The nested array's size is 4 + 2 for its size field and key plus 20 for its
    // count, its element and the closing zero, which makes 26.
    struct Case {
        const char* what;
        XoAutoRef<XoArray> array;
        Bytes expected;
    } cases[] = {
        {"a string", Make({{"k", "v"}}), one + element(2, 11, {0, 0, 0, 1, 'v'}) + Bytes{0}},
        {"a number", One(Real(2.5).get()), one + element(3, 14, {0x40, 4, 0, 0, 0, 0, 0, 0}) + Bytes{0}},
        {"an integer", One(Integer(1).get()),
         one + element(3, 14, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}) + Bytes{0}},
        {"null", One(kXoNull), one + element(1, 6, {}) + Bytes{0}},
        {"true", One(kXoTrue), one + element(2, 14, {0, 0, 0, 4, 't', 'r', 'u', 'e'}) + Bytes{0}},
        {"false", One(kXoFalse), one + element(2, 15, {0, 0, 0, 5, 'f', 'a', 'l', 's', 'e'}) + Bytes{0}},
        {"the empty array", One(kXoEmptyArray), one + element(2, 10, {0, 0, 0, 0}) + Bytes{0}},
        {"a nested array", One(One(Integer(1).get()).get()),
         one + element(5, 26, Bytes{0, 0, 0, 1} + element(3, 14, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}) + Bytes{0}) +
             Bytes{0}},
        {"nothing", Make({}), Bytes{5, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (const char* version : {"6.0", "2.4", "6.9.9"}) {
            EXPECT_EQ(Encode(c.array.get(), version), c.expected) << c.what << " at " << version;
            EXPECT_EQ(errors, "");
        }
}

TEST_F(ArrayEncodingTest, DecodesHandMadeDataOfEitherForm) {
    // After the lead byte 2 further bytes are ignored, whereas the other two forms reject a
    // surplus byte. Several object-stream cases give an element size of 0 and must still decode,
    // so a reader can't insist on a correct size there. Type 4 carries the same eight-byte double
    // as type 3.
    struct Case {
        Bytes bytes;
        const char* expected;
    } cases[] = {
        {{2}, ""},
        {{2, 'x', 'y'}, ""},
        {{6, 11}, ""},
        // Every first byte from 6 up is the value form.
        {{7, 11}, ""},
        {{0xFF, 13, 0, 0, 0, 1, 0, 1, 'k', 8, 0, 1, 'v'}, "k:v"},
        {{6, 12, 0, 0, 0, 3, 3, 0, 0, 0, 7, 2, 4, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1:7|2:true|3:1.5"},
        {{6,   13, 0, 0, 0, 4, 0,   1,   'a', 6, 0,   2, 'n', 'm', 0, 1,
          'b', 10, 0, 0, 0, 2, 'x', 'y', 0,   1, 'c', 1, 0,   0,   0},
         ":|a:nm|b:xy|c:false"},
        {{6, 13, 0, 0, 0, 1, 0, 1, 'o', 13, 0, 0, 0, 1, 0, 1, 'i', 5}, "o:{i:}"},
        // Any other first byte is the object-stream form; type 4 reads as a number too.
        {{5, 0, 0, 0, 1, 2, 0, 0, 0, 11, 'k', 0, 0, 0, 0, 1, 'v', 0}, "k:v"},
        {{0, 0, 0, 0, 2, 1, 0, 0, 0, 6, 'e', 0, 4, 0, 0, 0, 14, 'n', 0, 0x40, 4, 0, 0, 0, 0, 0, 0, 0},
         "e:|n:2.5"},
        {{3, 0, 0, 0, 1,   5, 0,    0,    0, 0, 'o', 0, 0, 0, 0, 1, 3,
          0, 0, 0, 0, 'i', 0, 0x3F, 0xF0, 0, 0, 0,   0, 0, 0, 0, 0},
         "o:{i:1}"},
        {{1, 0, 0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.expected) << int(c.bytes[0]) << " of " << c.bytes.size();

    // Kinds are kept: integers and reals, names, data, lists.
    XoAutoRef<XoArray> kinds = DecodeArray(
        {6, 12, 0, 0, 0, 4, 3, 0, 0, 0, 7, 6, 0, 1, 'n', 10, 0, 0, 0, 1, 'd', 15, 0, 0, 0, 1, 8, 0, 1, 's'});
    ASSERT_NE(kinds.get(), nullptr);
    // A name and a string with the same text look alike in a description, so the type codes are
    // compared directly.
    const XoValueTypeCode expected[] = {kXoValueTypeCodeNumber, kXoValueTypeCodeName, kXoValueTypeCodeData,
                                        kXoValueTypeCodeProperList};
    // Array indices start at 1 while the table of expected codes starts at 0.
    for (int32_t index = 1; index <= 4; index++) {
        XoValueRef element = nullptr;
        ASSERT_TRUE(XoArrayFetchValueAtIndex(kinds.get(), index, element));
        EXPECT_EQ(XoValueGetTypeCode(element), expected[index - 1]) << index;
    }
}

TEST_F(ArrayEncodingTest, RoundTripsInEitherForm) {
    XoAutoRef<XoArray> array = Nested();
    // The lead byte shows which form was chosen: 6 from version 7.0 up or without a version, 5
    // below that.
    const struct {
        const char* version;
        uint8_t first;
    } versions[] = {{nullptr, 6}, {"7.0", 6}, {"8.1", 6}, {"6.5", 5}, {"2.4", 5}};
    for (const auto& v : versions) {
        Bytes bytes = Encode(array.get(), v.version);
        // Has to end the test on failure, because the next line reads the first byte.
        ASSERT_FALSE(bytes.empty()) << (v.version ? v.version : "-") << ": " << errors;
        EXPECT_EQ(bytes[0], v.first);
        EXPECT_EQ(Decode(bytes), ":empty key|inner:{deep:value}|name:pear|number:2.5");
    }
}

TEST_F(ArrayEncodingTest, VersionsAreReadAsStackFileVersions) {
    XoAutoRef<XoArray> array = Nested();
    // 2.3 and 8.2 lie just outside 2.4 and 8.1, which the round trip test encodes. A bare 7 is
    // refused although 7.0 is accepted.
    for (const char* version : {"7", "9.0", "2.3", "8.2", "not a version", ""}) {
        EXPECT_TRUE(Encode(array.get(), version).empty()) << version;
        EXPECT_EQ(errors, "632") << version;
    }
}

// Nesting: 64 arrays deep are written and read in either form; one more is refused with the
// function's own error, on writing as on reading, however deep the data goes.
TEST_F(ArrayEncodingTest, NestingIsBoundedOnWritingAndReading) {
    for (const char* version : {"7.0", "6.0"}) {
        SCOPED_TRACE(version);
        // Exactly at the limit both directions must work; one level more is tried right after.
        Bytes bytes = Encode(Deep(kXoArrayNestingLimit).get(), version);
        EXPECT_EQ(errors, "");
        EXPECT_NE(DecodeArray(bytes).get(), nullptr);
        EXPECT_TRUE(Encode(Deep(kXoArrayNestingLimit + 1).get(), version).empty());
        EXPECT_EQ(errors, "669");
    }
    // The depth of 100000 is there for readers that recurse: one that checked the depth too late
    // could run out of stack instead of reporting an error.
    for (size_t depth : {size_t(kXoArrayNestingLimit + 1), size_t(100000)}) {
        SCOPED_TRACE(depth);
        // One level is kind 13 with a count of 1 and the key k, so the next level becomes its
        // element. The final byte 11 is an empty array that ends the chain.
        const Bytes value_level = {13, 0, 0, 0, 1, 0, 1, 'k'};
        EXPECT_EQ(Decode(Bytes{6} + Repeat(value_level, depth) + Bytes{11}), "fails");
        // Here a level is a type 5 element with size 0, key k and a count of 1. Each nested array
        // and the outermost one get a closing zero, hence depth + 1 of them.
        const Bytes stream_level = {5, 0, 0, 0, 0, 'k', 0, 0, 0, 0, 1};
        EXPECT_EQ(Decode(Bytes{5, 0, 0, 0, 1} + Repeat(stream_level, depth) + Repeat({0}, depth + 1)),
                  "fails");
    }
}

TEST_F(ArrayEncodingTest, ValuesWithoutAFormAreRefused) {
    // A list has no object-stream form.
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreate(nullptr, 0, list.out()));
    EXPECT_TRUE(Encode(One(list.get()).get(), "6.0").empty());
    EXPECT_EQ(errors, "669");
    EXPECT_FALSE(Encode(One(list.get()).get(), "7.0").empty());
    // Nor a key holding a zero byte, which would end the key there.
    XoAutoRef<XoArray> zero = Make({{std::string("a\0b", 3), "v"}});
    // Keys in the object-stream form end at their first zero byte, so this key would read back as
    // just a. The value form counts key bytes and can keep all three.
    EXPECT_TRUE(Encode(zero.get(), "6.0").empty());
    EXPECT_EQ(errors, "669");
    Bytes bytes = Encode(zero.get(), "7.0");
    EXPECT_EQ(bytes, (Bytes{6, 13, 0, 0, 0, 1, 0, 3, 'a', 0, 'b', 8, 0, 1, 'v'}));
    // The explicit length is needed, since a string built from the bare literal would stop at the
    // zero byte.
    EXPECT_EQ(Decode(bytes), std::string("a\0b:v", 5));
}

TEST_F(ArrayEncodingTest, DamagedDataFailsCleanly) {
    XoAutoRef<XoArray> array = Nested();
    for (const char* version : {"7.0", "6.0"}) {
        SCOPED_TRACE(version);
        Bytes bytes = Encode(array.get(), version);
        ASSERT_FALSE(bytes.empty());
        // Every cut of the encoding, and the whole with a byte too many.
        for (size_t length = 0; length < bytes.size(); length++)
            EXPECT_EQ(Decode(Bytes(bytes.begin(), bytes.begin() + long(length))), "fails") << length;
        // Data left over after a complete array counts as damage too.
        EXPECT_EQ(Decode(bytes + Bytes{0}), "fails");
        // Every byte after the first flipped: either a clean failure or some array.
        for (size_t i = 1; i < bytes.size(); i++) {
            // Each round damages a single byte of a fresh copy. The XOR inverts its eight bits, so
            // a 0 in a count or length becomes 255 and claims far more data than there is.
            Bytes flipped = bytes;
            flipped[i] ^= 0xFF;
            // The description is dropped because either outcome will do. The checks sit in
            // DecodeArray: no error left pending, and on failure code 671 alone with no array.
            Decode(flipped);
        }
    }
    // The oversized counts must fail as bad data with code 671. A reader that first tried to
    // allocate room for FFFFFFFF elements and ran out of memory would report no code, as the
    // allocation test expects, and so fail here. In the last entry 0F reads as a list kind, and
    // the next four bytes as a count of over 16 million.
    const Bytes others[] = {
        {},
        {6},
        {6, 8, 0, 1, 'x'},                      // a value that is no array
        {6, 16},                                // no such kind
        {6, 15, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},  // a count far beyond the data
        {6, 13, 0x7F, 0xFF, 0xFF, 0xFF},        // the same for keyed elements
        {5, 0, 0, 0, 1, 6, 0, 0, 0, 6, 'k', 0}, // no such element type
        {5, 0, 0, 0, 1, 2, 0, 0, 0, 9, 'k', 0, 0xFF, 0xFF, 0xFF, 0xFF},
        // The pickle the engine wrote before the stack files' forms were used.
        {6, 0x0F, 1, 1, 'k', 0x0D, 1, 'v'},
    };
    for (const Bytes& other : others)
        EXPECT_EQ(Decode(other), "fails") << other.size();
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ArrayEncodingTest, FailedAllocationsFailCleanly) {
    XoAutoRef<XoArray> array = Nested();
    XoAutoRef<XoArray> matrix = Make({{"1,1", "1"}, {"1,2", "2"}, {"2,1", "3"}, {"2,2", "4"}});
    // A memory failure fails either function without its error (nothing is wrong with the data).
    for (const char* version : {"7.0", "6.0"}) {
        SCOPED_TRACE(version);
        XoAutoRef<XoString> version_text = MakeNativeString(version);
        XoAutoRef<XoData> data;
        // Moves the failing allocation one step later each round until the call succeeds, so the
        // different points of failure are visited in turn. The bound of 400 stops the loop if
        // success never comes.
        for (long n = 0; n < 400 && data.get() == nullptr; n++) {
            Reset();
            // Injection is switched on just around the call under test. Left on, it would also hit
            // the allocations of the checks and of the next Reset.
            XoMemoryFailAfter(n);
            XoArraysEvalArrayEncode(context, array.get(), version_text.get(), data.out());
            XoMemoryFailAfter(-1);
            EXPECT_FALSE(XoErrorIsPending());
            // Error and result must exclude each other: either data comes back or the context
            // reports an error, never both or neither.
            EXPECT_EQ(context.hasError(), data.get() == nullptr);
            if (data.get() == nullptr) {
                EXPECT_EQ(ErrorCodes(Xoexecerrors), "") << n;
            }
        }
        // The decoding loop below needs a complete encoding as its input.
        ASSERT_NE(data.get(), nullptr);
        bool decoded = false;
        for (long m = 0; m < 400 && !decoded; m++) {
            Reset();
            XoArrayRef result = nullptr;
            XoMemoryFailAfter(m);
            XoArraysEvalArrayDecode(context, data.get(), result);
            XoMemoryFailAfter(-1);
            EXPECT_FALSE(XoErrorIsPending());
            XoAutoRef<XoArray> held(result);
            decoded = !context.hasError();
            if (decoded) {
                EXPECT_EQ(Describe(result), ":empty key|inner:{deep:value}|name:pear|number:2.5");
            } else {
                EXPECT_EQ(ErrorCodes(Xoexecerrors), "") << m;
            }
        }
        EXPECT_TRUE(decoded);
    }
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
    // Listed in the order of the operations. The matrix has rows 1 2 and 3 4, so its square starts
    // with 1*1 + 2*3 = 7 and 1*2 + 2*4 = 10. The extents are put in brackets, so that an empty
    // text would show as [] and stand out from the right answer.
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
            // This loop clears a pending error without checking for one, so that nothing carries
            // over into the next round.
            XoErrorReset();
            // Holds the result by its general value type, since it may be an array or a string,
            // and releases it at the end of the round.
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
        // Fails if the operation was still running out of memory after 400 rounds, in which case
        // no result was ever compared.
        EXPECT_TRUE(done) << index;
        index++;
    }
}
#endif

} // namespace
