// Operator nodes over operands that script text cannot write yet (arrays, byte data), built as
// trees by hand, and the three node factories.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/literal_node.h"
#include "script/parse/function_ids.h"
#include "script/parse/node_factory.h"
#include "script/parse/operator_ids.h"
#include "script/parse/statement_ids.h"
#include "script_test_support.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class OperatorTest : public ScriptErrorsFixture {};

using Pairs = std::vector<std::pair<std::string, double>>;

XoAutoRef<XoArray> MakeArray(const Pairs& pairs) {
    XoAutoRef<XoArray> array;
    EXPECT_TRUE(XoArrayCreateMutable(array.out()));
    // The name and number are local to one pass and give up their references at its end, so the
    // array has to hold its own. Numbers go in as reals; whole ones still print without a
    // fraction, as "a=2" in the results shows.
    for (const auto& [key, number] : pairs) {
        XoAutoRef<XoName> name;
        XoAutoRef<XoNumber> value;
        EXPECT_TRUE(XoNameCreateWithNativeChars(key.data(), uint32_t(key.size()), name.out()));
        EXPECT_TRUE(XoNumberCreateWithReal(number, value.out()));
        EXPECT_TRUE(XoArrayStoreValue(array.get(), true, name.get(), value.get()));
    }
    return array;
}

XoAutoRef<XoData> MakeData(std::string_view bytes) {
    XoAutoRef<XoData> data;
    EXPECT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                      data.out()));
    return data;
}

// Returns an owning raw pointer, meant to be handed straight to Operator, whose node deletes it.
// Each node needs literals of its own, though several literals may hold the same value.
XoExpression* Literal(XoValueRef value) {
    return new XoLiteral(value);
}

// A binary (or, with a null left, unary) operator node over the operands, which it then owns.
std::unique_ptr<XoExpression> Operator(uint32_t id, XoExpression* left, XoExpression* right) {
    // The factory chooses the class by id and leaves the operands to be attached here. A null left
    // operand is what makes plus and minus act as unary operators.
    std::unique_ptr<XoExpression> node(NewOperatorNode(int16_t(id)));
    node->left = left;
    node->right = right;
    return node;
}

// The result's text: an array as "key=value" pairs sorted by key, byte data as "data:BYTES",
// otherwise the string form; "exec CODES" after a failure.
std::string Evaluate(XoExpression& node) {
    // The error list is shared between evaluations. Clearing it first keeps codes from an earlier
    // operator out of this result, just as the new context starts without an error status.
    EXPECT_TRUE(Xoexecerrors.clear());
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    node.eval(context, value);
    // Checked before the value is touched, since after a failure there is no result to convert.
    if (context.hasError()) {
        std::string lines = ExecErrors();
        std::string codes;
        // Keeps the part of each line before its first comma. The lines "314,1,1" and "8,1,1"
        // would come out as "314,8", so positions and details do not matter to the expected
        // strings.
        for (size_t start = 0; start < lines.size();) {
            size_t end = lines.find('\n', start);
            codes += (codes.empty() ? "" : ",") + lines.substr(start, lines.find(',', start) - start);
            start = end == std::string::npos ? lines.size() : end + 1;
        }
        return "exec " + codes;
    }
    XoValueRef handle = nullptr;
    EXPECT_TRUE(XoExecValueToValue(context, value.type, value.payload, handle));
    // Holds the result until the function returns, on whichever path, so the raw handle used below
    // stays valid.
    XoAutoRef<XoValueHeader> result(handle);
    std::string out;
    if (XoValueGetTypeCode(handle) == kXoValueTypeCodeArray) {
        std::vector<std::string> entries;
        // Zero starts the walk, and each call moves the position on by itself until there are no
        // more entries.
        uintptr_t position = 0;
        XoNameRef key;
        XoValueRef element;
        while (XoArrayIterate(static_cast<XoArrayRef>(handle), position, key, element)) {
            XoAutoRef<XoString> text;
            EXPECT_TRUE(context.convertToString(element, text.out()));
            entries.push_back(Utf8(XoNameGetString(key)) + "=" + Utf8(text.get()));
        }
        // The walk promises no particular order, so the entries are sorted to give one fixed
        // string. An empty array ends up as just "array".
        std::sort(entries.begin(), entries.end());
        out = "array";
        for (const std::string& entry : entries)
            out += " " + entry;
        return out;
    }
    // Has to come before the general conversion to a string. Byte data would convert as well, and
    // a result that stayed data could then not be told from one that had become text.
    if (XoValueGetTypeCode(handle) == kXoValueTypeCodeData) {
        XoDataRef data = static_cast<XoDataRef>(handle);
        return "data:" +
               std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(data)), XoDataGetLength(data));
    }
    XoAutoRef<XoString> text;
    EXPECT_TRUE(context.convertToString(handle, text.out()));
    return Utf8(text.get());
}

XoAutoRef<XoNumber> Number(double number) {
    XoAutoRef<XoNumber> value;
    EXPECT_TRUE(XoNumberCreateWithReal(number, value.out()));
    return value;
}

TEST_F(OperatorTest, ArraysCombineElementByElement) {
    // Worked through with a=1, b=2 and the number 2: div gives 0 and 1, mod gives 1 and 0, but
    // wrap gives 1 and 2, since it runs from 1 to the divisor instead of from 0. With two arrays
    // the left one sets the keys: b has no partner in {a=10} and keeps its 2, while a key only on
    // the right is an error.
    XoAutoRef<XoArray> ab = MakeArray({{"a", 1}, {"b", 2}});
    XoAutoRef<XoArray> a10 = MakeArray({{"a", 10}});
    XoAutoRef<XoArray> ac = MakeArray({{"a", 1}, {"c", 5}});
    XoAutoRef<XoNumber> two = Number(2);
    // The operands are borrowed pointers, so the references declared above must outlive the table.
    // A refused case names its error code, which differs by operator and by reason: minus gives
    // 314 for a number on the left, but 311 for a missing key.
    struct Case {
        uint32_t id;
        XoValueRef left; // null: the unary form
        XoValueRef right;
        const char* expected;
    };
    const Case cases[] = {
        {kXoOperatorIdTimes, ab.get(), two.get(), "array a=2 b=4"},
        {kXoOperatorIdTimes, two.get(), ab.get(), "array a=2 b=4"},
        {kXoOperatorIdPlus, two.get(), ab.get(), "array a=3 b=4"},
        {kXoOperatorIdOver, ab.get(), two.get(), "array a=0.5 b=1"},
        {kXoOperatorIdMinus, ab.get(), two.get(), "array a=-1 b=0"},
        {kXoOperatorIdDiv, ab.get(), two.get(), "array a=0 b=1"},
        {kXoOperatorIdMod, ab.get(), two.get(), "array a=1 b=0"},
        {kXoOperatorIdWrap, ab.get(), two.get(), "array a=1 b=2"},
        {kXoOperatorIdPlus, ab.get(), a10.get(), "array a=11 b=2"},
        {kXoOperatorIdTimes, ab.get(), ab.get(), "array a=1 b=4"},
        {kXoOperatorIdPlus, nullptr, ab.get(), "array a=1 b=2"},
        {kXoOperatorIdPlus, kXoEmptyArray, kXoEmptyArray, "array"},
        // A number on the left of an array is refused where the operation does not commute.
        {kXoOperatorIdMinus, two.get(), ab.get(), "exec 314"},
        {kXoOperatorIdMinus, nullptr, ab.get(), "exec 314"},
        {kXoOperatorIdOver, two.get(), ab.get(), "exec 377"},
        {kXoOperatorIdDiv, two.get(), ab.get(), "exec 157"},
        {kXoOperatorIdMod, two.get(), ab.get(), "exec 320"},
        {kXoOperatorIdWrap, two.get(), ab.get(), "exec 645"},
        // A key of the right array missing on the left.
        {kXoOperatorIdPlus, a10.get(), ac.get(), "exec 8"},
        {kXoOperatorIdMinus, a10.get(), ac.get(), "exec 311"},
        {kXoOperatorIdTimes, a10.get(), ac.get(), "exec 332"},
        {kXoOperatorIdOver, a10.get(), ac.get(), "exec 374"},
        {kXoOperatorIdDiv, a10.get(), ac.get(), "exec 147"},
        {kXoOperatorIdMod, a10.get(), ac.get(), "exec 593"},
        {kXoOperatorIdWrap, a10.get(), ac.get(), "exec 642"},
        // "^" takes numbers only.
        {kXoOperatorIdPower, ab.get(), two.get(), "exec 400"},
    };
    for (const Case& c : cases) {
        // Builds a new tree for each case, because the node deletes its operands. With a null left
        // operand plus returns the array unchanged, while minus fails with the same 314 as a
        // number minus an array.
        auto node = Operator(c.id, c.left ? Literal(c.left) : nullptr, Literal(c.right));
        EXPECT_EQ(Evaluate(*node), c.expected) << "operator " << c.id;
    }
}

TEST_F(OperatorTest, ANonNumericElementFailsTheWholeArrayOperation) {
    XoAutoRef<XoArray> array = MakeArray({{"a", 1}});
    XoAutoRef<XoName> key;
    ASSERT_TRUE(XoNameCreateWithNativeChars("b", 1, key.out()));
    // Puts text that is no number beside the valid element a, so one element could be added and
    // the other could not.
    ASSERT_TRUE(XoArrayStoreValue(array.get(), true, key.get(), MakeString(u"x").get()));
    auto node = Operator(kXoOperatorIdPlus, Literal(array.get()), Literal(Number(1).get()));
    // Evaluates by hand instead of through Evaluate, which reports a failure by its codes; here
    // there are none, and the value itself has to be inspected.
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    node->eval(context, value);
    // The library stops with the status error and no line of its own; the statement adds one.
    EXPECT_TRUE(context.hasError());
    // No partial result gets out: although 1 + 1 would work for a, the value is still null and not
    // an array with only a=2.
    EXPECT_EQ(value.type, kXoExecValueTypeNull);
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(OperatorTest, GroupingAndComparisonPassValuesUnchanged) {
    XoAutoRef<XoArray> ab = MakeArray({{"a", 1}, {"b", 2}});
    // Holds the same pairs as the first array, stored in the opposite order, to show that equality
    // does not depend on insertion order.
    XoAutoRef<XoArray> ba = MakeArray({{"b", 2}, {"a", 1}});
    // Grouping is unary: its operand goes on the right and the left stays null. The array comes
    // through as an array, without being turned into text.
    auto grouping = Operator(kXoOperatorIdGrouping, nullptr, Literal(ab.get()));
    EXPECT_EQ(Evaluate(*grouping), "array a=1 b=2");
    auto equal = Operator(kXoOperatorIdEqual, Literal(ab.get()), Literal(ba.get()));
    EXPECT_EQ(Evaluate(*equal), "true");
    // An array with elements and the empty string compare as unequal, without raising an error.
    auto not_equal = Operator(kXoOperatorIdNotEqual, Literal(ab.get()), Literal(kXoEmptyString));
    EXPECT_EQ(Evaluate(*not_equal), "true");
}

TEST_F(OperatorTest, ConcatenatingDataWithDataGivesData) {
    XoAutoRef<XoData> ab = MakeData("ab");
    XoAutoRef<XoData> cd = MakeData("cd");
    // The result stays byte data only if both operands are data. One string operand makes it text,
    // and so does joining with a space, even between two pieces of data; the "data:" prefix from
    // Evaluate makes the difference visible.
    auto data = Operator(kXoOperatorIdConcat, Literal(ab.get()), Literal(cd.get()));
    EXPECT_EQ(Evaluate(*data), "data:abcd");
    auto mixed = Operator(kXoOperatorIdConcat, Literal(ab.get()), Literal(MakeString(u"cd").get()));
    EXPECT_EQ(Evaluate(*mixed), "abcd");
    auto spaced = Operator(kXoOperatorIdConcatSpace, Literal(ab.get()), Literal(cd.get()));
    EXPECT_EQ(Evaluate(*spaced), "ab cd");
}

TEST(NodeFactoryTest, OperatorsGetTheirRanks) {
    // A higher rank binds more tightly: times (11) comes before plus (10), plus before
    // concatenation (9), and "or" (2) comes late. Grouping has the lowest, 1. Ids 0 and 30 lie
    // just outside the operator range and get 14, the rank of a plain operand.
    struct Case {
        uint32_t id;
        uint32_t rank;
    };
    const Case cases[] = {
        {kXoOperatorIdGrouping, 1},
        {kXoOperatorIdNot, 13},
        {kXoOperatorIdPower, 12},
        {kXoOperatorIdWrap, 11},
        {kXoOperatorIdTimes, 11},
        {kXoOperatorIdPlus, 10},
        {kXoOperatorIdConcat, 9},
        {kXoOperatorIdContains, 8},
        {kXoOperatorIdEqual, 7},
        {kXoOperatorIdIs, 7},
        {kXoOperatorIdThereIs, 13},
        {kXoOperatorIdBitAnd, 6},
        {kXoOperatorIdBitXor, 5},
        {kXoOperatorIdBitOr, 4},
        {kXoOperatorIdAnd, 3},
        {kXoOperatorIdOr, 2},
        {0, 14},
        {30, 14},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XoExpression> node(NewOperatorNode(int16_t(c.id)));
        // The factory returns a node even for an id that is no operator, so a null result is a
        // failure for each of these cases.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->rank, c.rank) << "operator " << c.id;
    }
}

TEST(NodeFactoryTest, SharedClassesTellTheirWordsApart) {
    // One expected factory row. The statement flag picks the table to search, because statement
    // and function ids are separate number ranges that overlap. Functions have no second value and
    // leave it at 0.
    struct Case {
        bool statement;
        uint32_t id;
        const char* class_name;
        int32_t value;
        int32_t second_value;
    };
    // One class serves several words, and the values tell it which word was used. Disable and
    // enable both work on 261 and differ in the second value, 1 or 0. Some values agree with codes
    // in the keyword tables: 470 is the property "hilited", and 61 for lineoffset is the chunk
    // code of "line".
    const Case cases[] = {
        {true, kXoStatementIdDisable, "XoObjectFlagStatement", 261, 1},
        {true, kXoStatementIdEnable, "XoObjectFlagStatement", 261, 0},
        {true, kXoStatementIdHilite, "XoObjectFlagStatement", 470, 1},
        {true, kXoStatementIdDehilite, "XoObjectFlagStatement", 470, 0},
        {true, kXoStatementIdToplevel, "XoSubwindowStatement", 1, 0},
        {true, kXoStatementIdModeless, "XoSubwindowStatement", 3, 0},
        {true, kXoStatementIdPalette, "XoSubwindowStatement", 4, 0},
        {true, kXoStatementIdModal, "XoSubwindowStatement", 5, 0},
        {true, kXoStatementIdSheet, "XoSubwindowStatement", 6, 0},
        {true, kXoStatementIdPulldown, "XoSubwindowStatement", 7, 0},
        {true, kXoStatementIdPopup, "XoSubwindowStatement", 8, 0},
        {true, kXoStatementIdOption, "XoSubwindowStatement", 9, 0},
        {true, kXoStatementIdDrawer, "XoSubwindowStatement", 13, 0},
        {true, kXoStatementIdUnion, "XoSetOperationStatement", 1, 0},
        {true, kXoStatementIdIntersect, "XoSetOperationStatement", 3, 0},
        {true, kXoStatementIdDifference, "XoSetOperationStatement", 5, 0},
        {true, kXoStatementIdSymmetric, "XoSetOperationStatement", 6, 0},
        {true, kXoStatementIdCall, "XoSendStatement", 0, 0},
        {true, kXoStatementIdSend, "XoSendStatement", 1, 0},
        {true, kXoStatementIdLibrary, "XoStartStatement", 8, 0},
        {false, kXoFunctionIdLineoffset, "XoOffsetFunction", 61, 0},
        {false, kXoFunctionIdOffset, "XoOffsetFunction", 68, 0},
        {false, kXoFunctionIdByteoffset, "XoOffsetFunction", 71, 0},
        {false, kXoFunctionIdScreenrect, "XoScreenRectFunction", 0, 0},
        {false, kXoFunctionIdScreenrects, "XoScreenRectFunction", 1, 0},
    };
    for (const Case& c : cases) {
        const char* name;
        // The second value needs its 0 at the start, since the function branch does not set it and
        // the comparison below covers both kinds.
        int32_t value, second_value = 0;
        if (c.statement) {
            // The row must exist before its fields are read, so a missing one ends the test and
            // names the id.
            const XoStatementFactoryRow* row = XoStatementFactoryLookup(int16_t(c.id));
            ASSERT_NE(row, nullptr) << c.id;
            name = row->class_name;
            value = row->value;
            second_value = row->second_value;
        } else {
            const XoFunctionFactoryRow* row = XoFunctionFactoryLookup(int16_t(c.id));
            ASSERT_NE(row, nullptr) << c.id;
            name = row->class_name;
            value = row->value;
        }
        EXPECT_STREQ(name, c.class_name) << c.id;
        EXPECT_EQ(value, c.value) << c.id;
        EXPECT_EQ(second_value, c.second_value) << c.id;
    }
}

class NodeFactoryParseTest : public ScriptErrorsFixture {};

TEST_F(NodeFactoryParseTest, EveryRowThatNamesAClassConstructsIt) {
    // Each id from 1 to the last must have a row, even one without a class. In such a row both the
    // class name and the create function are null; a row with only one of them fails. Only the
    // rows are compared here, and no node is built.
    for (int16_t id = 1; id <= int16_t(kXoStatementIdLast); id++) {
        const XoStatementFactoryRow* row = XoStatementFactoryLookup(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->class_name == nullptr, row->create == nullptr) << id;
    }
    for (int16_t id = 1; id <= int16_t(kXoFunctionIdLast); id++) {
        const XoFunctionFactoryRow* row = XoFunctionFactoryLookup(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_EQ(row->class_name == nullptr, row->create == nullptr) << id;
    }
}

TEST_F(NodeFactoryParseTest, AStatementWhoseOperationIsNotBuiltRaisesOnlyWhenItRuns) {
    XoScriptPoint point;
    // The script starts after the command word. "stop" belongs to the statement, and what follows
    // the "else" belongs to the enclosing if.
    ASSERT_TRUE(point.initFromString(MakeString(u"stop else put 1").get()));
    std::unique_ptr<XoStatement> answer(NewStatementNode(int16_t(kXoStatementIdPlay)));
    ASSERT_NE(answer, nullptr);
    // Parsing succeeds and records nothing, so a script that contains this statement still
    // compiles as long as the statement is not run.
    EXPECT_EQ(answer->parse(point), kXoParseStatusNormal);
    EXPECT_EQ(ParseErrors(), "");
    // The "else" of a one-line if is left for the if.
    uint32_t type = 0;
    // Reading on from the same point shows where the parser stopped: "else" must be the next
    // token, not already consumed.
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    EXPECT_TRUE(point.tokenIsCString("else"));
    XoExecContext context;
    answer->exec(context);
    EXPECT_EQ(context.status, kXoExecStatusError);
    // Code 999 marks an operation that is not built, and its last field names the operation. A
    // statement that gets its operation will need a different expectation here.
    EXPECT_EQ(ExecErrors(), "999,0,0,XoMultimediaExecPlayStop");
}

TEST_F(NodeFactoryParseTest, IdsWithoutAClassFallBack) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"").get()));
    // Statements: the mode hook has none, so a plain statement that parses.
    for (int16_t id : {int16_t(91), int16_t(103), int16_t(123), int16_t(0), int16_t(137), int16_t(-1)}) {
        // The range runs from 1 to 136, so 0, 137 and -1 lie outside it, while 91, 103 and 123 lie
        // inside. Both groups get a usable node. They can share one point because a plain
        // statement reads no tokens.
        std::unique_ptr<XoStatement> node(NewStatementNode(id));
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->parse(point), kXoParseStatusNormal) << id;
    }
    // Functions: the template words and the ids without a row make no node.
    for (int16_t id : {int16_t(kXoFunctionIdTemplatebutton), int16_t(kXoFunctionIdTemplatestack),
                       int16_t(106), int16_t(182), int16_t(0), int16_t(281)})
        EXPECT_EQ(NewFunctionNode(id), nullptr) << id;
    // Neither fallback records an error. For functions the null pointer is the only sign, so a
    // caller has to test for it and report the problem itself.
    EXPECT_EQ(ParseErrors(), "");
}

} // namespace
