// Property references: the forms the parser reads (ids, modifier functions, counts, objects,
// keys), the parse errors of malformed references, and reading and setting the properties of
// the running handler through the global property table.
#include "exec/global_properties.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/property_node.h"
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/property_ids.h"
#include "script_test_support.h"

#include <memory>
#include <string>

namespace {

// Short script texts become script points, which are parsed either directly into an XoProperty
// node or as a whole expression, and the outcome is compared with tables of expected fields, error
// codes or printed values. Evaluate and Set run what was parsed in an XoExecContext and fold a
// value, a parse failure or an execution failure into one string, so a row needs a single expected
// column for each. The parse and execution error lists are shared state and must be cleared before
// a parse or run, or old entries would count as new. Settings live in the context, so where steps
// share one, their order matters.
class PropertyTest : public ScriptErrorsFixture {};

// A text that cannot be loaded is recorded as a test failure, but the point is returned all the
// same: the ASSERT macros return without a value and so cannot be used in a function that returns
// one. The caller owns the point.
std::unique_ptr<XoScriptPoint> PointOver(const char* text) {
    auto point = std::make_unique<XoScriptPoint>();
    EXPECT_TRUE(point->initFromString(MakeNativeString(text).get()));
    return point;
}

// The codes of the parse error list, one per line, each followed by ";".
std::string Codes() {
    std::string text = ParseErrors(), out;
    size_t start = 0;
    // For the list "295,0,1" and "146,0,1" on two lines this builds "295;146;". The closing ";"
    // lets a search for "29;" miss "295;".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line has no newline after it, so the end of the text closes it; start then
        // passes the size and the loop ends.
        if (end == std::string::npos) end = text.size();
        // The code is what stands before the first comma, so a line must contain one.
        out += text.substr(start, text.find(',', start) - start) + ";";
        start = end + 1;
    }
    return out;
}

std::string NextWord(XoScriptPoint& point) {
    uint32_t type;
    if (point.nextToken(type) != kXoParseStatusNormal) return "<none>";
    return Utf8(point.getTokenString());
}

// Checks both what the parser stores and where it stops: after "itemdel of x" the word "of" must
// still be unread, because that property takes no object.
TEST_F(PropertyTest, ParsedForms) {
    struct Form {
        const char* text;
        bool the;
        // An id must be read together with the function: 1003 appears for "long english date" and
        // for "working screenRects", and only the function tells them apart.
        uint32_t id;
        uint32_t function;
        // Set when things are counted, else 0. "number of card 3" has 0 here because it asks for
        // the number of one object, while "number of buttons" is a count.
        uint32_t count_type;
        // The kind of object that narrows a count: "number of card buttons of card 2" counts
        // buttons with card as the container.
        uint32_t count_container;
        // Whether the node holds an object expression. It does for "number of buttons" too,
        // although the text names no owner.
        bool object;
        bool key;
        bool effective;
        const char* next; // the token after the reference
    };
    const Form forms[] = {
        {"itemDelimiter", true, kXoPropertyIdItemdel, 0, 0, 0, false, false, false, "<none>"},
        {"itemdel of x", true, kXoPropertyIdItemdel, 0, 0, 0, false, false, false, "of"},
        {"effective lockScreen", true, kXoPropertyIdLockscreen, 0, 0, 0, false, false, true, "<none>"},
        {"long date", true, kXoPropertyIdDetailed, kXoFunctionIdDate, 0, 0, false, false, false, "<none>"},
        {"long english date", true, 1003, kXoFunctionIdDate, 0, 0, false, false, false, "<none>"},
        {"short system time", true, 2001, kXoFunctionIdTime, 0, 0, false, false, false, "<none>"},
        {"system date", true, 2007, kXoFunctionIdDate, 0, 0, false, false, false, "<none>"},
        {"long internet date", true, kXoPropertyIdInternet, kXoFunctionIdDate, 0, 0, false, false, false,
         "<none>"},
        {"long seconds", true, kXoPropertyIdDetailed, kXoFunctionIdSec, 0, 0, false, false, false, "<none>"},
        {"working screenRect", true, 1008, kXoFunctionIdScreenrect, 0, 0, false, false, false, "<none>"},
        {"working screenRects", true, 1003, kXoFunctionIdScreenrect, 0, 0, false, false, false, "<none>"},
        {"long name of button 1", true, 220, 0, 0, 0, true, false, false, "<none>"},
        {"short id of card 2", true, 222, 0, 0, 0, true, false, false, "<none>"},
        {"english name of button 1", true, 1006, 0, 0, 0, true, false, false, "<none>"},
        {"abbr owner of button 1", true, 359, 0, 0, 0, true, false, false, "<none>"},
        {"engine folder", true, kXoPropertyIdEngine, 0, 0, 0, false, false, false, "<none>"},
        {"clipboardData[\"text\"]", true, kXoPropertyIdClipboarddata, 0, 0, 0, false, true, false, "<none>"},
        {"clipboardData", true, kXoPropertyIdClipboarddata, 0, 0, 0, false, false, false, "<none>"},
        {"tool()", true, kXoPropertyIdTool, 0, 0, 0, false, false, false, "<none>"},
        {"foo of button 1", true, kXoPropertyIdCustom, 0, 0, 0, true, false, false, "<none>"},
        {"foo[\"k\"] of button 1", true, kXoPropertyIdCustom, 0, 0, 0, true, true, false, "<none>"},
        {"number of buttons", true, kXoPropertyIdNum, 0, kXoChunkTypeButton, 0, true, false, false, "<none>"},
        {"number of buttons + 1", true, kXoPropertyIdNum, 0, kXoChunkTypeButton, 0, true, false, false, "+"},
        {"number of card buttons of card 2", true, kXoPropertyIdNum, 0, kXoChunkTypeButton, kXoChunkTypeCard,
         true, false, false, "<none>"},
        {"number of marked cards", true, kXoPropertyIdNum, 0, kXoChunkTypeMarked, 0, true, false, false,
         "<none>"},
        {"number of lines of x", true, kXoPropertyIdNum, 0, kXoChunkTypeLine, 0, true, false, false,
         "<none>"},
        {"number of items in the x", true, kXoPropertyIdNum, 0, kXoChunkTypeItem, 0, true, false, false,
         "<none>"},
        {"number of card 3", true, kXoPropertyIdNum, 0, 0, 0, true, false, false, "<none>"},
        {"width button 1", true, kXoPropertyIdWidth, 0, 0, 0, true, false, false, "<none>"},
        {"width of (button 1)", true, kXoPropertyIdWidth, 0, 0, 0, true, false, false, "<none>"},
        {"marked of card 2", true, kXoPropertyIdMarked, 0, 0, 0, true, false, false, "<none>"},
        {"url of button 1", true, kXoPropertyIdUrl, 0, 0, 0, true, false, false, "<none>"},
        {"textStyle", true, kXoPropertyIdTextstyle, 0, 0, 0, false, false, false, "<none>"},
        {"textStyle of field 1", true, kXoPropertyIdTextstyle, 0, 0, 0, true, false, false, "<none>"},
        {"textSize then", true, kXoPropertyIdTextsize, 0, 0, 0, false, false, false, "then"},
        {"numberFormat of field 1", true, kXoPropertyIdNumberformat, 0, 0, 0, true, false, false, "<none>"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.text);
        ASSERT_TRUE(Xoparseerrors.clear());
        auto point = PointOver(form.text);
        XoProperty node;
        // The fields mean nothing after a failed parse, so a failure here ends the whole test and
        // the remaining rows do not run.
        ASSERT_EQ(node.parse(*point, form.the), kXoParseStatusNormal) << ParseErrors();
        EXPECT_EQ(node.propertyId, form.id);
        EXPECT_EQ(node.function, form.function);
        EXPECT_EQ(node.countType, form.count_type);
        EXPECT_EQ(node.countContainer, form.count_container);
        EXPECT_EQ(node.object != nullptr, form.object);
        EXPECT_EQ(node.key != nullptr, form.key);
        EXPECT_EQ(node.effective, form.effective);
        EXPECT_EQ(node.variable, nullptr);
        // Reads from the same point the parser used, so it has to come after the parse.
        EXPECT_EQ(NextWord(*point), form.next);
    }
}

// With the second argument false and no "of" after the name, "width" is taken as a variable, and
// the "+" stays unread for the caller to go on with the expression.
TEST_F(PropertyTest, AnObjectPropertyWithoutTheOrOfIsAVariable) {
    auto point = PointOver("width + 1");
    XoProperty node;
    ASSERT_EQ(node.parse(*point, false), kXoParseStatusNormal) << ParseErrors();
    EXPECT_NE(node.variable, nullptr);
    EXPECT_EQ(node.object, nullptr);
    EXPECT_EQ(NextWord(*point), "+");
}

// The expected code may stand anywhere in the list, so other codes beside it do not fail a row.
TEST_F(PropertyTest, MalformedReferencesAreParseErrors) {
    struct Bad {
        const char* text;
        bool the;
        const char* code; // "": a failure without an error, the caller decides
    };
    // Several rows come in pairs that separate a text that ends too early from one that goes on
    // wrongly: "engine" gives 146 and "engine stack" 145, "width of" gives 294 and "width of +"
    // 290.
    const Bad cases[] = {
        {"", true, "295"},
        {"\"x\"", true, "295"},
        {"and", true, "296"},
        {"url of x", false, "296"},
        {"long", true, "146"},
        {"long beep", true, "145"},
        {"long width of button 1", true, "292"},
        {"long random", true, "144"},
        {"internet time", true, "122"},
        {"long screenRect", true, "122"},
        {"engine", true, "146"},
        {"engine stack", true, "145"},
        {"clipboardData[", true, "442"},
        {"clipboardData[1", true, "443"},
        {"tool(1", true, "125"},
        {"foo[1", true, "291"},
        {"width[1 of button 1", true, "291"},
        {"width of", true, "294"},
        {"width of +", true, "290"},
        {"number of lines", true, "293"},
        {"number of lines 3", true, "298"},
        {"foo", true, ""},
        {"foo of button 1", false, ""},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.text);
        // Without this, a code left by an earlier row could satisfy the search for this one.
        ASSERT_TRUE(Xoparseerrors.clear());
        auto point = PointOver(bad.text);
        XoProperty node;
        EXPECT_EQ(node.parse(*point, bad.the), kXoParseStatusError);
        std::string codes = Codes();
        // An empty code needs its own branch: adding ";" to it would search for a bare ";", which
        // demands at least one entry, while these rows demand an empty list.
        if (bad.code[0] == 0)
            EXPECT_EQ(codes, "");
        else
            EXPECT_NE(codes.find(std::string(bad.code) + ";"), std::string::npos) << codes;
    }
}

// Evaluates the text as one expression in the context: the value's text, or "exec CODES" with
// the first line of the execution error list.
std::string Evaluate(XoExecContext& context, const char* text) {
    if (!Xoparseerrors.clear() || !Xoexecerrors.clear()) return "failed";
    auto point = PointOver(text);
    XoExpression* root = nullptr;
    if (point->parseExpression(false, true, root) != kXoParseStatusNormal) {
        // A failed parse may still have stored part of a tree in root; deleting a null root does
        // nothing.
        delete root;
        return "parse " + ParseErrors();
    }
    std::unique_ptr<XoExpression> owned(root);
    // The context is reused between calls, so the status of an earlier failure must not be taken
    // for this one's.
    context.status = kXoExecStatusNormal;
    // Starting from null keeps the release on the error path valid even when the evaluation stored
    // nothing.
    XoExecValue value = XoExecValueMakeNull();
    root->eval(context, value);
    if (context.hasError()) {
        XoExecValueRelease(value);
        std::string errors = ExecErrors();
        return "exec " + errors.substr(0, errors.find('\n'));
    }
    // Numbers and booleans become strings here, which is what makes reading payload.string below
    // valid; a count of 2 comes out as "2".
    if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
    // The text is copied out before the value that holds it is released.
    std::string out = Utf8(value.payload.string);
    XoExecValueRelease(value);
    return out;
}

// Sets the property named by the text (parsed as "set" does) to the value: "" on success, else
// the first execution error line ("status" when the status alone reports it).
std::string Set(XoExecContext& context, const char* property, const char* value) {
    if (!Xoparseerrors.clear() || !Xoexecerrors.clear()) return "failed";
    auto point = PointOver(property);
    XoProperty node;
    // Passing true stands for a leading "the", so callers give the bare property name here but add
    // "the " for Evaluate.
    if (node.parse(*point, true) != kXoParseStatusNormal) return "parse " + ParseErrors();
    context.status = kXoExecStatusNormal;
    // The value is handed over as a string whatever the property's type, so converting "true" or
    // "-5", and refusing "maybe", happens inside the set.
    node.set(context, MakeNativeString(value).get());
    if (!context.hasError()) return "";
    std::string errors = ExecErrors();
    return errors.empty() ? "status" : errors.substr(0, errors.find('\n'));
}

TEST_F(PropertyTest, ContextPropertiesReadWhatWasSet) {
    // One context serves all steps, so the checks after the loop see the last value given to each
    // property.
    XoExecContext context;
    struct Step {
        const char* property;
        const char* value;
        // May differ from the value set: "#.##" reads back as "0.##", while ".##" stays without a
        // leading zero.
        const char* reads;
    };
    const Step steps[] = {
        {"itemDelimiter", "ab", "ab"},       {"itemDel", "", ""},
        {"columnDelimiter", "::", "::"},     {"rowDel", "r", "r"},
        {"lineDelimiter", "/", "/"},         {"caseSensitive", "true", "true"},
        {"caseSensitive", "false", "false"}, {"formSensitive", "true", "true"},
        {"wholeMatches", "true", "true"},    {"convertOctals", "true", "true"},
        {"useSystemDate", "true", "true"},   {"useUnicode", "true", "true"},
        {"useUnicode", "false", "false"},    {"centuryCutoff", "-5", "-5"},
        {"centuryCutoff", "32767", "32767"}, {"numberFormat", "0.00##", "0.00##"},
        {"numberFormat", ".##", ".##"},      {"numberFormat", "#.##", "0.##"},
        {"numberFormat", "0.00", "0.00"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.property) + " " + step.value);
        EXPECT_EQ(Set(context, step.property, step.value), "");
        EXPECT_EQ(Evaluate(context, (std::string("the ") + step.property).c_str()), step.reads);
    }
    // The stored fields: the compare option bit is inverted, the option bits are independent.
    EXPECT_EQ(context.stringOptions & 2u, 2u);
    // caseSensitive ended as false and formSensitive as true, which leaves one of the two bits set
    // and the other clear.
    EXPECT_EQ(context.stringOptions & 1u, 0u);
    EXPECT_EQ(context.convertOctals, 1);
    EXPECT_EQ(context.useUnicode, 0);
    // The last format set was "0.00": four characters, two digits after the point, both zeros and
    // so forced. That is why 1/3 prints as 0.33 below.
    EXPECT_EQ(context.numberFormatWidth, 4);
    EXPECT_EQ(context.numberFormatTrailing, 2);
    EXPECT_EQ(context.numberFormatForce, 2);
    EXPECT_EQ(Evaluate(context, "1/3"), "0.33");
}

TEST_F(PropertyTest, RefusedValuesLeaveThePropertyAsItWas) {
    // The context is not renewed between rows, so a refused value that was stored after all would
    // show in the reading. The centuryCutoff rows expect the 35 of a new context; 32768 and -32769
    // lie just outside the 16-bit range.
    XoExecContext context;
    struct Refusal {
        const char* property;
        const char* value;
        const char* error;
        // Reading can fail too: privateColors refuses the set with 448 and the read with 456.
        const char* reads;
    };
    const Refusal cases[] = {
        {"centuryCutoff", "32768", "453,0,1,32768", "35"},
        {"centuryCutoff", "-32769", "453,0,1,-32769", "35"},
        {"centuryCutoff", "abc", "status", "35"},
        {"caseSensitive", "maybe", "status", "false"},
        {"scriptExecutionErrors", "x", "448,0,1", ""},
        {"privateColors", "x", "448,0,1", "exec 456,0,1"},
        {"long english dateFormat", "x", "448,0,1", "%A, %B %#d, %#Y"},
        {"defaultMenubar", "x", "455,0,1,x", ""},
        // Buttons are looked up in the default stack, which these tests do not have.
        {"width of button 1", "3", "91,0,1", "exec 91,0,1"},
        {"foo of button 1", "3", "91,0,1", "exec 91,0,1"},
    };
    for (const Refusal& refusal : cases) {
        SCOPED_TRACE(refusal.property);
        EXPECT_EQ(Set(context, refusal.property, refusal.value), refusal.error);
        // Evaluate empties both error lists first, so the refusal just recorded does not leak into
        // this result.
        EXPECT_EQ(Evaluate(context, (std::string("the ") + refusal.property).c_str()), refusal.reads);
    }
}

TEST_F(PropertyTest, KeysSelectTheRowAndAnEmptyKeyIsNoKey) {
    XoExecContext context;
    // The library mapping has only a keyed row: an empty key looks for the plain row, which
    // does not exist (456); a key reaches the keyed row, which knows no such library (907).
    struct KeyCase {
        const char* reference;
        const char* errors;
    };
    const KeyCase keys[] = {{"qelLibraryMapping[\"\"]", "456,0,1"},
                            {"qelLibraryMapping[\"x\"]", "907,0,1,x"}};
    for (const KeyCase& key : keys) {
        SCOPED_TRACE(key.reference);
        XoProperty node;
        auto point = PointOver(key.reference);
        ASSERT_EQ(node.parse(*point, true), kXoParseStatusNormal);
        XoExecValue value = XoExecValueMakeNull();
        // Evaluated directly and not through Evaluate, which keeps just the first error line; here
        // the entire list must match.
        node.eval(context, value);
        EXPECT_EQ(ExecErrors(), key.errors);
        XoExecValueRelease(value);
        // Otherwise the 456 of the first row would still stand before the 907 of the second.
        ASSERT_TRUE(Xoexecerrors.clear());
        context.status = kXoExecStatusNormal;
    }
    // For itemDelimiter the second argument makes no difference to the row found, while a true
    // third argument finds none.
    EXPECT_EQ(XoGlobalPropertyFind(kXoPropertyIdItemdel, true, false),
              XoGlobalPropertyFind(kXoPropertyIdItemdel, false, false));
    EXPECT_EQ(XoGlobalPropertyFind(kXoPropertyIdItemdel, false, true), nullptr);
}

TEST_F(PropertyTest, CountsOfTextChunksFollowTheDelimiters) {
    // The table relies on the comma as the item delimiter, so it must run before the delimiter is
    // changed further down.
    XoExecContext context;
    struct Count {
        const char* text;
        const char* count;
    };
    // A closing delimiter adds no item, so "a,b," has 2 and "," has 1, but an empty item in the
    // middle counts: "a,,b" has 3, and the "+ 1" applied to the count gives 4. A plain string has
    // no elements, hence 0.
    const Count cases[] = {
        {"the number of items of \"a,b,\"", "2"},
        {"the number of items of \",\"", "1"},
        {"the number of items of empty", "0"},
        {"the number of items of \"a,,b\" + 1", "4"},
        {"the number of lines of (\"a\" & return & \"b\" & return)", "2"},
        {"the number of words of \" two  words \"", "2"},
        {"the number of chars of line 2 of (\"ab\" & return & \"xyz\")", "3"},
        {"the number of bytes of \"abcd\"", "4"},
        {"the number of elements of \"abc\"", "0"},
        {"the number of buttons", "exec 91,0,1"},
        {"the number of card 3", "exec 91,0,1"},
    };
    for (const Count& count : cases) {
        SCOPED_TRACE(count.text);
        EXPECT_EQ(Evaluate(context, count.text), count.count);
    }
    // The delimiter may be longer than one character and follows caseSensitive. Ignoring case,
    // "xAByabz" splits at "AB" and "ab" into x, y and z; with case it splits only at "ab", into
    // "xABy" and "z".
    ASSERT_EQ(Set(context, "itemDelimiter", "ab"), "");
    EXPECT_EQ(Evaluate(context, "the number of items of \"xAByabz\""), "3");
    ASSERT_EQ(Set(context, "caseSensitive", "true"), "");
    EXPECT_EQ(Evaluate(context, "the number of items of \"xAByabz\""), "2");
}

} // namespace
