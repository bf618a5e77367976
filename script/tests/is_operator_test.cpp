// The "is" and "there is" operators: the forms their parse chooses (with where the operands end
// up), their parse errors, their evaluation from script text, and the forms whose operands
// script text cannot write (arrays, byte data, nothing) or that lack an operand, built by hand.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/is_operators.h"
#include "script/nodes/literal_node.h"
#include "script/parse/node.h"
#include "script/parse/script_point.h"
#include "script_test_support.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

// These tests reduce every result to a short string, so a table row is just an input and the
// string it must give. Script text goes through Parse and then either to Form, which prints the
// fields of the root node, or to Outcome, which evaluates the tree. EvaluateForm leaves the parser
// out: it fills in a node by hand and evaluates that. Errors collect in the shared lists
// Xoparseerrors and Xoexecerrors, so a list has to be cleared before a run whose codes are to be
// read from it.
class IsOperatorTest : public ScriptErrorsFixture {};

// Parses the text as one expression; null (with the parse error codes in r_errors) on failure.
std::unique_ptr<XoExpression> Parse(std::u16string_view text, std::string& r_errors) {
    // Stands for a failure before the parser ran, such as a string that could not be made. It is
    // also still there after a successful parse, so callers must test the returned pointer and not
    // this text.
    r_errors = "failed";
    XoScriptPoint point;
    XoAutoRef<XoString> string;
    // Clearing comes first so that the codes reported below belong to this text alone. The steps
    // are chained because each needs the one before it: no string, no script point.
    if (!Xoparseerrors.clear() ||
        !XoStringCreateWithChars(text.data(), uint32_t(text.size()), string.out()) ||
        !point.initFromString(string.get()))
        return nullptr;
    XoExpression* root = nullptr;
    XoParseStatus status = point.parseExpression(false, true, root);
    // Ownership is taken before the status is looked at, so that whatever tree a failed parse left
    // in root is freed on the early return too.
    std::unique_ptr<XoExpression> owned(root);
    if (status != kXoParseStatusNormal) {
        r_errors = "parse " + ErrorCodes(Xoparseerrors);
        return nullptr;
    }
    return owned;
}

// Shows which operand slots are filled, left slot first. A type test such as "x is a date" gives
// "-R", an equality "LR".
std::string Operands(const XoExpression& node) {
    return std::string(node.left != nullptr ? "L" : "-") + (node.right != nullptr ? "R" : "-");
}

// The fields of the root operator: "is kind form chunk rank operands" or "there kind form
// object|no-object operands"; "parse CODES" on failure.
std::string Form(std::u16string_view text) {
    std::string errors;
    std::unique_ptr<XoExpression> root = Parse(text, errors);
    // This is either "parse CODES" or the "failed" that Parse sets at its start.
    if (root == nullptr) return errors;
    // Only the outermost node is examined. An expression whose root is some other operator ends in
    // "other root", even if an "is" operator lies deeper in the tree.
    if (auto* is = dynamic_cast<XoIsOperator*>(root.get())) {
        // For example, "x is not among the items on y" prints "is 2 0 64 7 LR": kind 2, no type
        // form, chunk 64, rank 7 and both operands.
        std::ostringstream out;
        out << "is " << is->kind << " " << is->form << " " << is->chunk << " " << is->rank << " "
            << Operands(*is);
        return out.str();
    }
    // No chunk or rank is printed here. The object flag tells the two families apart: "there is a
    // button 1" holds an object, while files, folders, processes and urls hold a plain operand in
    // the right slot.
    if (auto* there = dynamic_cast<XoThereIsOperator*>(root.get())) {
        std::ostringstream out;
        out << "there " << there->kind << " " << there->form << " "
            << (there->object ? "object" : "no-object") << " " << Operands(*there);
        return out.str();
    }
    return "other root";
}

// "true"/"false", "parse CODES" or "exec CODES".
std::string Outcome(std::u16string_view text) {
    std::string errors;
    std::unique_ptr<XoExpression> root = Parse(text, errors);
    // If the parse worked but the execution errors could not be cleared, the text returned is the
    // "failed" that Parse left behind.
    if (root == nullptr || !Xoexecerrors.clear()) return errors;
    XoExecContext context;
    // Starting from null gives the release on the error path a defined value to work on, even when
    // eval stops before it stores a result.
    XoExecValue value = XoExecValueMakeNull();
    root->eval(context, value);
    // The error is checked before the type, because after a failure the value says nothing about
    // the operator.
    if (context.hasError()) {
        XoExecValueRelease(value);
        return "exec " + ErrorCodes(Xoexecerrors);
    }
    if (value.type != kXoExecValueTypeBool) {
        XoExecValueRelease(value);
        return "not a boolean";
    }
    // A boolean sits directly in the payload, so this path has nothing to release.
    return value.payload.boolValue ? "true" : "false";
}

// The expected string is in the notation of the helper the table is run through: Form for the two
// parse tests, Outcome for the tests that evaluate.
struct Case {
    std::u16string_view text;
    const char* expected;
};

// Kinds, forms and chunks are written as plain numbers, so renumbering the operator's constants or
// the chunk types makes rows fail here. The rank does not follow from the kind alone: "is in" and
// "is among the chars of" are both kind 4, but the first has rank 8 and the second rank 7.
TEST_F(IsOperatorTest, ParseChoosesTheForm) {
    const Case cases[] = {
        // Equality; "no" is "not".
        {u"1 is 2", "is 3 0 0 7 LR"},
        {u"1 is not 2", "is 5 0 0 7 LR"},
        {u"1 is no 2", "is 5 0 0 7 LR"},
        // A factor word after "is" starts the right operand.
        {u"1 is (2)", "is 3 0 0 7 LR"},
        {u"1 is -2", "is 3 0 0 7 LR"},
        // "in" binds tighter than the other forms.
        {u"1 is in 2", "is 4 0 0 8 LR"},
        {u"1 is not in 2", "is 6 0 0 8 LR"},
        {u"p is within r", "is 7 0 0 7 LR"},
        {u"p is not within r", "is 8 0 0 7 LR"},
        // Type tests take no right operand: the left one moves into the right slot.
        {u"x is a color", "is 3 2 0 7 -R"},
        {u"x is a date", "is 3 3 0 7 -R"},
        {u"x is an integer", "is 3 4 0 7 -R"},
        {u"x is a boolean", "is 3 5 0 7 -R"},
        {u"x is a logical", "is 3 5 0 7 -R"},
        {u"x is a number", "is 3 6 0 7 -R"},
        {u"x is a point", "is 3 7 0 7 -R"},
        {u"x is a rect", "is 3 8 0 7 -R"},
        {u"x is a rectangle", "is 3 8 0 7 -R"},
        {u"x is an array", "is 3 9 0 7 -R"},
        {u"x is an ascii string", "is 3 10 0 7 -R"},
        {u"x is not a number", "is 5 6 0 7 -R"},
        // Membership by the plural word; characters are a substring test.
        {u"x is among the lines of y", "is 1 0 61 7 LR"},
        {u"x is among the menuitems of y", "is 1 0 61 7 LR"},
        {u"x is among the paragraphs of y", "is 1 0 62 7 LR"},
        {u"x is among the sentences of y", "is 1 0 63 7 LR"},
        {u"x is not among the items on y", "is 2 0 64 7 LR"},
        {u"x is among the segments of y", "is 1 0 65 7 LR"},
        {u"x is among the truewords of y", "is 1 0 66 7 LR"},
        {u"x is among the tokens of y", "is 1 0 67 7 LR"},
        {u"x is among the chars of y", "is 4 0 68 7 LR"},
        {u"x is not among the characters of y", "is 6 0 68 7 LR"},
        {u"x is among the codepoints of y", "is 1 0 69 7 LR"},
        {u"x is among the codeunits of y", "is 1 0 70 7 LR"},
        {u"x is among bytes of y", "is 1 0 71 7 LR"},
        {u"x is among the cards of y", "is 1 0 46 7 LR"},
        {u"x is among the keys of y", "is 1 0 74 7 LR"},
        // The keys of the clipboard and drag data complete the operator.
        {u"f is among the keys of the dragdata", "is 9 0 74 7 -R"},
        {u"f is not among the keys of the dragdata", "is 10 0 74 7 -R"},
        {u"f is among the keys of the clipboarddata", "is 11 0 74 7 -R"},
        {u"f is not among the keys of the rawclipboarddata", "is 14 0 74 7 -R"},
        {u"f is among the keys of the rawdragdata", "is 15 0 74 7 -R"},
        {u"f is among the keys of the fullclipboarddata", "is 17 0 74 7 -R"},
        {u"f is not among the keys of the fulldragdata", "is 20 0 74 7 -R"},
        // Any other word after "the": the right operand starts at "the".
        {u"f is among the keys of the result", "is 1 0 74 7 LR"},
        // Strict type tests.
        {u"x is strictly nothing", "is 21 0 0 7 -R"},
        {u"x is strictly a nothing", "is 21 0 0 7 -R"},
        {u"x is strictly an integer", "is 21 4 0 7 -R"},
        {u"x is strictly a boolean", "is 21 5 0 7 -R"},
        {u"x is strictly a logical", "is 21 5 0 7 -R"},
        {u"x is strictly an array", "is 21 9 0 7 -R"},
        {u"x is strictly a string", "is 21 11 0 7 -R"},
        {u"x is strictly a binary string", "is 21 12 0 7 -R"},
        {u"x is not strictly a real", "is 22 13 0 7 -R"},
        // "there is".
        {u"there is a file \"p\"", "there 3 2 no-object -R"},
        {u"there is not a folder \"p\"", "there 5 1 no-object -R"},
        {u"there is a directory \"p\"", "there 3 1 no-object -R"},
        {u"there is a process \"n\"", "there 3 3 no-object -R"},
        {u"there is an url \"u\"", "there 3 4 no-object -R"},
        {u"there is file \"p\"", "there 3 2 no-object -R"},
        {u"there is a button 1", "there 3 0 object -R"},
        {u"there is not a field \"f\"", "there 5 0 object -R"},
    };
    // A failing row does not stop the loop, so one run reports every wrong row, each with its
    // script text.
    for (const Case& c : cases)
        EXPECT_EQ(Form(c.text), c.expected) << Utf8(MakeString(c.text).get());
}

// The codes separate a missing word from an unknown one: "x is a" ends too early and gives 206,
// while "x is a banana" has a word that names no type and gives 204. A type word without its
// article, as in "x is integer", counts as the first case. For the strict tests, "a" with nothing
// after it and "a number" share 564.
TEST_F(IsOperatorTest, ParseErrors) {
    const Case cases[] = {
        {u"x is", "parse 205"},
        {u"x is not", "parse 205"},
        {u"x is a", "parse 206"},
        {u"x is among", "parse 206"},
        {u"x is among the", "parse 206"},
        {u"x is ascii", "parse 206"},
        {u"x is integer", "parse 206"},
        {u"x is a banana", "parse 204"},
        {u"x is an among", "parse 204"},
        {u"x is an ascii", "parse 204"},
        {u"x is an ascii text", "parse 204"},
        {u"x is among the elements of y", "parse 203"},
        {u"x is among the foo of y", "parse 203"},
        {u"x is among the line of y", "parse 203"},
        {u"x is strictly", "parse 562"},
        {u"x is strictly integer", "parse 562"},
        {u"x is strictly a binary", "parse 563"},
        {u"x is strictly a binary number", "parse 563"},
        {u"x is strictly a number", "parse 564"},
        {u"x is strictly a", "parse 564"},
        {u"there", "parse 417"},
        {u"there are files", "parse 417"},
        {u"there is", "parse 418"},
        {u"there is not a", "parse 418"},
        // The factor parser reports the missing operand first.
        {u"there is a file", "parse 114,416"},
    };
    // Going through Form means that a text which parses against expectation shows up in the
    // message with the fields of its node.
    for (const Case& c : cases)
        EXPECT_EQ(Form(c.text), c.expected) << Utf8(MakeString(c.text).get());
}

// Some rows fix behaviour that is easy to break. Bytes are searched as a run, so "bc" is among the
// bytes of "abc", whereas "b" is not among the items of "a,bc", because an item must match whole.
// With object plurals both the plain and the negated form are false, so there "is not among" is
// not the opposite of "is among". The constant empty is an empty string and not nothing, so "empty
// is strictly nothing" is false.
TEST_F(IsOperatorTest, Evaluation) {
    // The concatenation row depends on rank: "&" binds tighter than "is in", so "ab" & "y" is
    // joined to "aby" first and then found in "xaby".
    const Case cases[] = {
        // Equality follows "=" and "<>"; "is not" is the negation of "is".
        {u"1 is 1.0", "true"},
        {u"\"abc\" is \"ABC\"", "true"},
        {u"\"\" is 0", "false"},
        {u"1 is not 2", "true"},
        {u"1 is no 1", "false"},
        {u"(1 is not 2) = not (1 is 2)", "true"},
        // "is in" searches the right operand for the left one.
        {u"\"ab\" is in \"xaby\"", "true"},
        {u"\"xaby\" is in \"ab\"", "false"},
        {u"\"ab\" is not in \"xaby\"", "false"},
        {u"\"ab\" & \"y\" is in \"xaby\"", "true"},
        {u"\"bc\" is among the chars of \"abcd\"", "true"},
        {u"\"bd\" is among the chars of \"abcd\"", "false"},
        {u"\"bd\" is not among the chars of \"abcd\"", "true"},
        // Membership among whole chunks, not parts of them.
        {u"\"b\" is among the items of \"a,b,c\"", "true"},
        {u"\"b\" is among the items of \"a,bc\"", "false"},
        {u"\"b\" is not among the items of \"a,bc\"", "true"},
        {u"\"y\" is among the words of \"x y z\"", "true"},
        {u"\"b\" is among the lines of \"a\" & return & \"b\"", "true"},
        {u"\"b\" is among the bytes of \"abc\"", "true"},
        {u"\"bc\" is among the bytes of \"abc\"", "true"},
        {u"\"d\" is not among the bytes of \"abc\"", "true"},
        // Object plurals test nothing.
        {u"\"b\" is among the cards of \"b\"", "false"},
        {u"\"b\" is not among the cards of \"b\"", "false"},
        // Type tests.
        {u"\"1e3\" is a number", "true"},
        {u"\"abc\" is a number", "false"},
        {u"\"abc\" is not a number", "true"},
        {u"empty is a number", "false"},
        {u"empty is an integer", "false"},
        {u"\"1e3\" is an integer", "true"},
        {u"2.5 is an integer", "false"},
        {u"2.5 is not an integer", "true"},
        {u"\"TRUE\" is a boolean", "true"},
        {u"1 is a boolean", "false"},
        {u"\"abc\" is an ascii string", "true"},
        {u"\"ab\u00e9\" is an ascii string", "false"},
        {u"\"abc\" is an array", "false"},
        // Strict type tests look at the storage type.
        {u"\"1\" is strictly a string", "true"},
        {u"(1 = 1) is strictly a boolean", "true"},
        {u"\"true\" is strictly a boolean", "false"},
        {u"(1 + 0.5) is strictly a real", "true"},
        {u"(3 bitand 1) is strictly an integer", "true"},
        {u"(3 bitand 1) is not strictly an integer", "false"},
        {u"(1 + 0.5) is strictly an integer", "false"},
        {u"empty is strictly nothing", "false"},
        {u"empty is not strictly nothing", "true"},
        {u"\"x\" is strictly an array", "false"},
        {u"\"x\" is strictly a binary string", "false"},
        // A right operand that is no array has no keys, without an error.
        {u"\"x\" is among the keys of 5", "false"},
        {u"\"x\" is not among the keys of 5", "true"},
        // The completed forms combine with the operators after them.
        {u"\"1\" is a number and \"x\" is not a number", "true"},
        {u"not (\"1\" is a number)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Outcome(c.text), c.expected) << Utf8(MakeString(c.text).get());
}

// Operand nodes over values that script text cannot write.

XoAutoRef<XoArray> MakeArray(std::initializer_list<const char*> keys) {
    XoAutoRef<XoArray> array;
    // The helpers that return a value use EXPECT, since the ASSERT macros return without a value
    // and compile only in void functions.
    EXPECT_TRUE(XoArrayCreateMutable(array.out()));
    for (const char* key : keys) {
        XoAutoRef<XoName> name;
        EXPECT_TRUE(
            XoNameCreateWithNativeChars(key, uint32_t(std::char_traits<char>::length(key)), name.out()));
        // The tests look only at keys and at whether there are elements, so every key gets the
        // same value.
        EXPECT_TRUE(XoArrayStoreValue(array.get(), true, name.get(), kXoTrue));
    }
    return array;
}

// The length comes from the view and not from a terminator, so zero bytes inside the data are
// kept.
XoAutoRef<XoData> MakeData(std::string_view bytes) {
    XoAutoRef<XoData> data;
    EXPECT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                      data.out()));
    return data;
}

// Builds a number with integer storage, which the strict tests tell apart from a real: Integer(1)
// passes form 4 and fails form 13, and Real(0.5) does the reverse.
XoAutoRef<XoNumber> Integer(int32_t value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number.out()));
    return number;
}

XoAutoRef<XoNumber> Real(double value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithReal(value, number.out()));
    return number;
}

// Evaluates an "is" node of the form over literal operands (null: no operand).
std::string EvaluateForm(uint32_t kind, uint32_t form, uint32_t chunk, XoValueRef left, XoValueRef right,
                         bool case_sensitive = false) {
    // The codes returned at the end are read from the shared list, so those of an earlier call
    // must be gone first.
    EXPECT_TRUE(Xoexecerrors.clear());
    XoIsOperator node;
    node.kind = kind;
    node.form = form;
    node.chunk = chunk;
    // A null pointer leaves the slot empty, which is how a missing operand is made. The script
    // value kXoNull is something else: it is a real operand and gets a literal node. The literals
    // are handed over to the node, and nothing here deletes them.
    if (left != nullptr) node.left = new XoLiteral(left);
    if (right != nullptr) node.right = new XoLiteral(right);
    XoExecContext context;
    // Case sensitivity belongs to the context and not to the node, so the same operator can give
    // different answers in two contexts.
    context.setCaseSensitive(case_sensitive);
    XoExecValue value = XoExecValueMakeNull();
    node.eval(context, value);
    if (context.hasError()) {
        XoExecValueRelease(value);
        return "exec " + ErrorCodes(Xoexecerrors);
    }
    return value.type != kXoExecValueTypeBool ? "not a boolean" : value.payload.boolValue ? "true" : "false";
}

// The storage type alone decides: a name counts as a string, byte data does not, and an integer is
// not a real. The operand goes into the right slot, where the parser puts it for type tests.
TEST_F(IsOperatorTest, StrictTypesOfEveryStorageType) {
    // These references own the values. The table below holds only bare pointers to them, so they
    // must live until the loop is done.
    XoAutoRef<XoNumber> one = Integer(1), half = Real(0.5);
    XoAutoRef<XoData> bytes = MakeData("ab");
    XoAutoRef<XoArray> array = MakeArray({"a"});
    XoAutoRef<XoString> text = MakeNativeString("1");
    struct StrictCase {
        uint32_t form;
        XoValueRef value;
        const char* expected;
    };
    const StrictCase cases[] = {
        {0, kXoNull, "true"},       {0, kXoEmptyName, "false"}, {4, one.get(), "true"},
        {4, half.get(), "false"},   {13, half.get(), "true"},   {13, one.get(), "false"},
        {5, kXoTrue, "true"},       {5, text.get(), "false"},   {11, text.get(), "true"},
        {11, kXoEmptyName, "true"}, {11, bytes.get(), "false"}, {12, bytes.get(), "true"},
        {12, text.get(), "false"},  {9, array.get(), "true"},   {9, text.get(), "false"},
    };
    for (const StrictCase& c : cases) {
        EXPECT_EQ(EvaluateForm(XoIsOperator::kStrictly, c.form, 0, nullptr, c.value), c.expected) << c.form;
        // The negated operator must give the exact opposite for every row. For example, form 4
        // over 0.5 expects "false" from the first check and "true" from this one.
        std::string negated = std::string(c.expected) == "true" ? "false" : "true";
        EXPECT_EQ(EvaluateForm(XoIsOperator::kNotStrictly, c.form, 0, nullptr, c.value), negated) << c.form;
    }
}

TEST_F(IsOperatorTest, ArraysAndByteData) {
    // The capital in "Alpha" matters: looking up "alpha" then succeeds or fails depending on case
    // sensitivity alone.
    XoAutoRef<XoArray> array = MakeArray({"Alpha", "b"});
    XoAutoRef<XoArray> empty = MakeArray({});
    // The length is given because a view made from the bare literal would end at the zero byte and
    // hold only "a". In the same way, the single zero byte below would become empty data.
    XoAutoRef<XoData> whole = MakeData(std::string_view("a\0c", 3));
    XoAutoRef<XoData> nul = MakeData(std::string_view("\0", 1));
    XoAutoRef<XoData> missing = MakeData("b");
    XoAutoRef<XoString> alpha = MakeNativeString("alpha");
    XoAutoRef<XoString> b = MakeNativeString("b");
    constexpr uint32_t kAmong = XoIsOperator::kAmong, kNotAmong = XoIsOperator::kNotAmong;
    // kKeys comes from the operator class and not from the chunk types, but it goes into the same
    // chunk field.
    constexpr uint32_t kKeys = XoIsOperator::kKeys;
    // Keys are caseless unless the context is case-sensitive.
    EXPECT_EQ(EvaluateForm(kAmong, 0, kKeys, alpha.get(), array.get()), "true");
    EXPECT_EQ(EvaluateForm(kAmong, 0, kKeys, alpha.get(), array.get(), true), "false");
    // The same lookup as the line before, negated: the key is not found with case respected, so
    // "is not among" holds.
    EXPECT_EQ(EvaluateForm(kNotAmong, 0, kKeys, alpha.get(), array.get(), true), "true");
    // An empty array is a valid right operand: the lookup finds nothing and raises no error.
    EXPECT_EQ(EvaluateForm(kAmong, 0, kKeys, b.get(), empty.get()), "false");
    // "is an array" needs elements.
    EXPECT_EQ(EvaluateForm(XoIsOperator::kIs, 9, 0, nullptr, array.get()), "true");
    EXPECT_EQ(EvaluateForm(XoIsOperator::kIs, 9, 0, nullptr, empty.get()), "false");
    EXPECT_EQ(EvaluateForm(XoIsOperator::kIsNot, 9, 0, nullptr, empty.get()), "true");
    // Bytes compare as bytes, a zero byte included.
    EXPECT_EQ(EvaluateForm(kAmong, 0, kXoChunkTypeByte, nul.get(), whole.get()), "true");
    EXPECT_EQ(EvaluateForm(kAmong, 0, kXoChunkTypeByte, missing.get(), whole.get()), "false");
    EXPECT_EQ(EvaluateForm(kNotAmong, 0, kXoChunkTypeByte, missing.get(), whole.get()), "true");
    // "is a number" on values that are no text: null is empty, an integer is a number.
    XoAutoRef<XoNumber> seven = Integer(7);
    EXPECT_EQ(EvaluateForm(XoIsOperator::kIs, 6, 0, nullptr, kXoNull), "false");
    EXPECT_EQ(EvaluateForm(XoIsOperator::kIs, 4, 0, nullptr, seven.get()), "true");
}

// An equality reports 198 for a missing left operand and 199 for a missing right one, while the
// membership rows use 268 and 269 for the same two cases. Type tests read only the right slot, so
// an operand placed in the left one does not help, and they raise 268.
TEST_F(IsOperatorTest, MissingOperandsRaiseTheOperandErrors) {
    XoAutoRef<XoString> text = MakeNativeString("a");
    // The two flags say which operands are present, so false marks the missing one.
    struct MissingCase {
        uint32_t kind;
        uint32_t form;
        uint32_t chunk;
        bool left;
        bool right;
        const char* expected;
    };
    const MissingCase cases[] = {
        {XoIsOperator::kIs, 0, 0, false, true, "exec 198"},
        {XoIsOperator::kIsNot, 0, 0, true, false, "exec 199"},
        {XoIsOperator::kAmong, 0, kXoChunkTypeItem, false, true, "exec 268"},
        {XoIsOperator::kAmong, 0, kXoChunkTypeItem, true, false, "exec 269"},
        {XoIsOperator::kIn, 0, 0, true, false, "exec 269"},
        {XoIsOperator::kNotAmong, 0, XoIsOperator::kKeys, true, false, "exec 269"},
        {XoIsOperator::kAmong, 0, kXoChunkTypeByte, false, true, "exec 268"},
        {XoIsOperator::kIs, 6, 0, true, false, "exec 268"},
        {XoIsOperator::kStrictly, 11, 0, true, false, "exec 268"},
        {XoIsOperator::kClipboardData, 0, XoIsOperator::kKeys, true, false, "exec 268"},
    };
    for (const MissingCase& c : cases)
        EXPECT_EQ(EvaluateForm(c.kind, c.form, c.chunk, c.left ? text.get() : nullptr,
                               c.right ? text.get() : nullptr),
                  c.expected)
            << c.kind << " " << c.chunk;

    // Each EvaluateForm call clears the list before it runs but leaves its own codes behind.
    // Without this, the last row's 268 would stand next to the 591 expected below.
    ASSERT_TRUE(Xoexecerrors.clear());
    XoThereIsOperator there;
    // Only the form is set and the right slot stays empty, so evaluation has no file name to work
    // with.
    there.form = XoThereIsOperator::kFile;
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    there.eval(context, value);
    EXPECT_TRUE(context.hasError());
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "591");
}

#ifdef TARVISH_FAULT_INJECTION
// Parsing and evaluating under failing allocations fails cleanly (no crash, no leak) until
// there is memory enough.
TEST_F(IsOperatorTest, FailingAllocationsFailCleanly) {
    // In the first text "&" joins before the membership test, which makes the list "a,bc" with the
    // items "a" and "bc". No item is "b", so the negated test is true.
    const Case cases[] = {
        {u"\"b\" is not among the items of \"a,b\" & \"c\"", "true"},
        {u"\"1e3\" is an integer", "true"},
        {u"\"x\" is strictly a binary string", "false"},
    };
    for (const Case& c : cases) {
        bool succeeded = false;
        // The point of failure moves on by one each round, through the parse and then the
        // evaluation, until a round gives the right answer. A text that needs 400 or more
        // allocations would never get there, so a longer case may need a higher limit.
        for (long n = 0; n < 400 && !succeeded; n++) {
            XoMemoryFailAfter(n);
            std::string outcome = Outcome(c.text);
            // Injection ends before anything else allocates, such as the failure message after the
            // loop.
            XoMemoryFailAfter(-1);
            // An error left pending by a failed allocation must not carry over into the next
            // round.
            XoErrorReset();
            // "failed", "parse CODES" and "exec CODES" are all acceptable outcomes of a round that
            // ran out of memory; they only lead to the next one.
            succeeded = outcome == c.expected;
        }
        EXPECT_TRUE(succeeded) << Utf8(MakeString(c.text).get());
    }
}
#endif

} // namespace
