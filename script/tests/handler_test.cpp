// Handler lists and handler runs: the sorted arrays that lookups binary-search (also after a
// script that fails to parse), duplicates, listings, and the binding of actual parameters.
#include "foundation/values/name.h"
#include "objects/script_object.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class HandlerListTest : public ScriptErrorsFixture {
  protected:
    bool Parse(XoHandlerList& list, const char* text) {
        return list.parseString(nullptr, MakeNativeString(text).get());
    }

    static XoScriptHandler* Find(const XoHandlerList& list, uint32_t kind, const char* name) {
        XoScriptHandler* handler = nullptr;
        return list.findHandler(kind, XoNAME(name), handler) == kXoExecStatusNormal ? handler : nullptr;
    }
};

TEST_F(HandlerListTest, HandlersAreSortedAndFoundCaselessly) {
    XoHandlerList list;
    ASSERT_TRUE(Parse(list, "on zeta\nend zeta\n"
                            "on Alpha\nend alpha\n"
                            "function mid\nend mid\n"
                            "on mu\nend mu\n"
                            "on beta\nend beta\n"
                            "on ALPHA\nend ALPHA\n"))
        << ParseErrors();
    EXPECT_TRUE(list.isSorted());
    EXPECT_EQ(list.getCount(kXoHandlerKindCommand), 4u) << "the second alpha is dropped";
    for (const char* name : {"zeta", "ALPHA", "Mu", "beta"})
        EXPECT_NE(Find(list, kXoHandlerKindCommand, name), nullptr) << name;
    // The first of two handlers whose names differ only in case stays.
    EXPECT_EQ(Find(list, kXoHandlerKindCommand, "alpha")->getFirstLine(), 3);
    // Kinds are apart: "mid" is a function, not a command.
    EXPECT_EQ(Find(list, kXoHandlerKindCommand, "mid"), nullptr);
    EXPECT_NE(Find(list, kXoHandlerKindFunction, "mid"), nullptr);
    EXPECT_EQ(Find(list, kXoHandlerKindCommand, "gamma"), nullptr);

    XoAutoRef<XoString> listing;
    ASSERT_TRUE(list.listHandlers(true, listing.out()));
    EXPECT_EQ(Utf8(listing.get()), "M Alpha 3 4\nM beta 9 10\nM mu 7 8\nM zeta 1 2\nF mid 5 6");
}

// A script whose third handler fails leaves no handler behind, so that no lookup meets an
// unsorted array; a later good script fills the list again.
TEST_F(HandlerListTest, FailedParseLeavesTheListEmptyAndSorted) {
    XoHandlerList list;
    ASSERT_TRUE(Parse(list, "on old\nend old\n"));
    EXPECT_FALSE(Parse(list, "on zeta\nend zeta\n"
                             "on alpha\nend alpha\n"
                             "on broken\n  then\nend broken\n"
                             "on beta\nend beta\n"));
    EXPECT_NE(ParseErrors().find("176,"), std::string::npos) << ParseErrors();
    EXPECT_NE(ParseErrors().find("165,"), std::string::npos) << ParseErrors();
    for (uint32_t kind = 1; kind <= kXoHandlerKindCount; kind++)
        EXPECT_EQ(list.getCount(kind), 0u);
    EXPECT_TRUE(list.isSorted());
    for (const char* name : {"zeta", "alpha", "old", "beta"})
        EXPECT_EQ(Find(list, kXoHandlerKindCommand, name), nullptr);

    ASSERT_TRUE(Parse(list, "on b\nend b\non a\nend a\n"));
    EXPECT_TRUE(list.isSorted());
    EXPECT_NE(Find(list, kXoHandlerKindCommand, "a"), nullptr);
}

struct BadScript {
    const char* text;
    const char* first_error; // the first line of the parse error list
};

class HandlerParseErrorTest : public HandlerListTest, public testing::WithParamInterface<BadScript> {};

// Positions follow the script point's rule: the start of the token before the one that failed.
TEST_P(HandlerParseErrorTest, ReportsCodeLineAndColumn) {
    XoHandlerList list;
    EXPECT_FALSE(Parse(list, GetParam().text));
    std::string errors = ParseErrors();
    EXPECT_EQ(errors.substr(0, errors.find('\n')), GetParam().first_error) << errors;
}

INSTANTIATE_TEST_SUITE_P(Cases, HandlerParseErrorTest,
                         testing::Values(BadScript{"private getprop x\nend x\n", "165,1,1,getprop"},
                                         BadScript{"private local x\n", "165,1,1,local"},
                                         BadScript{"on put\nend put\n", "169,1,1,put"},
                                         BadScript{"on abs\nend abs\n", "169,1,1,abs"},
                                         BadScript{"on\n", "175,1,1"},
                                         BadScript{"on a x, x\nend a\n", "493,1,7,x"},
                                         BadScript{"on a\n  put 1\nend b\n", "167,3,1,b"},
                                         BadScript{"on a\n  put 1\nend\n", "174,3,1"},
                                         BadScript{"on a\n  put 1\n", "168,3,1"},
                                         BadScript{"on a\n  else\nend a\n", "176,2,1,else"},
                                         BadScript{"on a\n  on b\nend a\n", "166,2,1,on"}));

// Handlers named "log" are allowed although "log" is a command word.
TEST_F(HandlerListTest, LogMayNameAHandler) {
    XoHandlerList list;
    EXPECT_TRUE(Parse(list, "on log\nend log\n")) << ParseErrors();
}

// Running handlers directly: parameters bind by value, by reference, or fail with 242.
class HandlerRunTest : public HandlerListTest {
  protected:
    void SetUp() override {
        HandlerListTest::SetUp();
        ASSERT_TRUE(object.setScript(MakeNativeString("on byref @x\n  put 7 into x\nend byref\n"
                                                      "on byvalue x, y\n  global gSeen\n"
                                                      "  put x & \"|\" & y into gSeen\nend byvalue\n")
                                         .get()))
            << ParseErrors();
    }

    uint32_t Run(const char* name, XoParameter* parameters) {
        XoScriptHandler* handler = Find(*object.getHandlerList(), kXoHandlerKindCommand, name);
        EXPECT_NE(handler, nullptr);
        return object.execHandler(handler, parameters);
    }

    XoScriptObject object;
};

TEST_F(HandlerRunTest, ByReferenceWithoutAContainerFailsWith242) {
    // Called without parameters: the binding fails, and the failed handler names its object.
    EXPECT_EQ(Run("byref", nullptr), kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "242,0,1,byref\n353,0,0,control id 0 of the templateControl");
    ASSERT_TRUE(Xoexecerrors.clear());

    // Called with a value: there is no container to bind.
    XoParameter value;
    value.setValue(MakeNativeString("5").get());
    EXPECT_EQ(Run("byref", &value), kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "242,0,1,byref\n353,0,0,control id 0 of the templateControl");
}

TEST_F(HandlerRunTest, ByReferenceChangesTheCallersVariable) {
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("v")));
    ASSERT_NE(variable, nullptr);
    XoContainer container;
    container.variable = variable.get();
    XoParameter parameter;
    parameter.setContainer(&container);
    EXPECT_EQ(Run("byref", &parameter), kXoExecStatusNormal) << ExecErrors();
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    ASSERT_TRUE(variable->evalTyped(context, nullptr, 0, value));
    ASSERT_TRUE(XoExecValueConvertInPlace(context, value, kXoExecValueTypeString));
    EXPECT_EQ(Utf8(value.payload.string), "7");
    XoExecValueRelease(value);
}

TEST_F(HandlerRunTest, MissingByValueParametersAreEmpty) {
    XoParameter first;
    first.setValue(MakeNativeString("a").get());
    EXPECT_EQ(Run("byvalue", &first), kXoExecStatusNormal) << ExecErrors();
    XoVariable* seen = XoVariableFindGlobal(XoNAME("gSeen"));
    ASSERT_NE(seen, nullptr);
    XoExecContext context;
    XoAutoRef<XoString> text;
    ASSERT_TRUE(context.convertToString(seen->getValue(), text.out()));
    EXPECT_EQ(Utf8(text.get()), "a|");
}

} // namespace

// With preserveVariables set, a script parsed again keeps the values of the script locals it
// declares again; without it, or for a local declared with a value, they start afresh.
TEST_F(HandlerRunTest, PreservedScriptLocalsKeepTheirValues) {
    const char* script = "local sCount, sGone\nlocal sFresh = 1\n"
                         "on bump\n  global gSeen\n  add 1 to sCount\n  add 1 to sFresh\n"
                         "  put sCount & \",\" & sFresh into gSeen\nend bump\n";
    const char* again = "local sCount\nlocal sFresh = 1\n"
                        "on bump\n  global gSeen\n  add 1 to sCount\n  add 1 to sFresh\n"
                        "  put sCount & \",\" & sFresh into gSeen\nend bump\n";
    struct Case {
        bool preserve;
        const char* expected;
    };
    for (const Case& c : {Case{true, "2,2"}, Case{false, "1,2"}}) {
        ASSERT_TRUE(object.setScript(MakeNativeString(script).get())) << ParseErrors();
        EXPECT_EQ(Run("bump", nullptr), kXoExecStatusNormal) << ExecErrors();
        Xopreservevariables = c.preserve;
        bool parsed = object.setScript(MakeNativeString(again).get());
        Xopreservevariables = false;
        ASSERT_TRUE(parsed) << ParseErrors();
        EXPECT_EQ(Run("bump", nullptr), kXoExecStatusNormal) << ExecErrors();
        XoVariable* seen = XoVariableFindGlobal(XoNAME("gSeen"));
        ASSERT_NE(seen, nullptr);
        XoExecContext context;
        XoAutoRef<XoString> text;
        ASSERT_TRUE(context.convertToString(seen->getValue(), text.out()));
        EXPECT_EQ(Utf8(text.get()), c.expected) << c.preserve;
    }
}
