// Script indexes: a handler list whose text has a registered index answers as the whole parse
// does (handlers, lines, statement counts, property names, declarations, globals) while its
// handlers wait for their first call, and runs them as the whole parse would; an index that
// does not describe the text, or settings it was not made for, give the whole parse; a handler
// that does not parse as its index said fails its calls with its own parse errors; damaged
// forms are refused with their reason.
#include "foundation/values/name.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/script_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class ScriptIndexTest : public ObjectTreeFixture {
  protected:
    void TearDown() override {
        XoScriptIndexClearRegistered();
        XoScriptIndexSetRecorder(nullptr);
        Xoexplicitvariables = false;
        ObjectTreeFixture::TearDown();
    }

    // The index that a whole parse of the text records.
    static XoScriptIndexScript Record(const std::string& text) {
        std::vector<XoScriptIndexScript> recorded;
        XoScriptIndexSetRecorder(&recorded);
        XoHandlerList list;
        bool parsed = list.parseString(nullptr, MakeNativeString(text).get());
        XoScriptIndexSetRecorder(nullptr);
        EXPECT_TRUE(parsed) << ParseErrors();
        EXPECT_EQ(recorded.size(), 1u);
        return recorded.empty() ? XoScriptIndexScript{} : recorded[0];
    }

    static std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // What a list answers before any handler runs.
    static std::string Summary(const XoHandlerList& list) {
        XoAutoRef<XoString> all;
        XoAutoRef<XoString> public_only;
        XoAutoRef<XoString> locals;
        XoAutoRef<XoString> globals;
        EXPECT_TRUE(list.listHandlers(true, all.out()) && list.listHandlers(false, public_only.out()) &&
                    list.listScriptLocals(locals.out()) && list.listScriptGlobals(globals.out()));
        std::string summary;
        for (XoStringRef part : {all.get(), public_only.get(), locals.get(), globals.get()}) {
            summary.append(Utf8(part));
            summary.push_back('\n');
        }
        summary.append(std::to_string(list.countStatements()));
        for (uint32_t kind = 1; kind <= kXoHandlerKindCount; kind++) {
            summary.push_back(' ');
            summary.append(std::to_string(list.getCount(kind)));
        }
        return summary;
    }

    static uint32_t PendingHandlers(const XoHandlerList& list) {
        uint32_t pending = 0;
        for (uint32_t kind = 1; kind <= kXoHandlerKindCount; kind++)
            for (uint32_t i = 0; i < list.getCount(kind); i++)
                if (list.getHandler(kind, i)->isPending()) pending++;
        return pending;
    }
};

// Every handler kind, a duplicate, declarations between handlers that only the handlers below
// them see, comments and continued lines, a handler's own global and a "$" global.
const char* const kScript = "-- the script\n"
                            "local sCount = 3\n"
                            "on logIt pWord\n"
                            "  global gLog\n"
                            "  put pWord & \";\" after gLog\n"
                            "end logIt\n"
                            "on early\n"
                            "  logIt sLate\n"
                            "  logIt kLate\n"
                            "  logIt gShared\n"
                            "  logIt sCount\n"
                            "end early\n"
                            "local sLate = \"late\"\n"
                            "constant kLate = \"constant\"\n"
                            "global gShared\n"
                            "/* on fake\n"
                            "end fake */\n"
                            "on late\n"
                            "  put \"shared\" into gShared\n"
                            "  logIt sLate\n"
                            "  logIt kLate\n"
                            "  logIt gShared\n"
                            "  logIt helper(2, \\\n"
                            "     3)\n"
                            "  global gOnlyInLate\n"
                            "  put $TARVISH_INDEX_TEST_ONLY into tEnvironment\n"
                            "end late\n"
                            "private function helper a, b\n"
                            "  return a * b + sCount\n"
                            "end helper\n"
                            "command Early\n"
                            "end Early\n"
                            "getProp uColour\n"
                            "  return \"red\"\n"
                            "end uColour\n"
                            "setProp uColour pValue\n"
                            "  pass uColour\n"
                            "end uColour\n"
                            "before late\n"
                            "  logIt \"before\"\n"
                            "end late\n"
                            "after late\n"
                            "  logIt \"after\"\n"
                            "end late\n";

TEST_F(ScriptIndexTest, AnIndexedListAnswersAndRunsAsTheWholeParse) {
    // The whole parse first, on the second object.
    second->script(kScript);
    ASSERT_NE(second->getHandlerList(), nullptr);
    std::string whole = Summary(*second->getHandlerList());
    EXPECT_EQ(PendingHandlers(*second->getHandlerList()), 0u);
    second->send("early");
    second->send("late");
    std::string whole_log = Log();
    ClearLog();

    XoScriptIndexScript index = Record(kScript);
    EXPECT_EQ(index.handlers.size(), 9u) << "the duplicate is recorded too";
    XoScriptIndexRegisterScript(index);

    first->script(kScript);
    XoHandlerList* list = first->getHandlerList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Summary(*list), whole);
    EXPECT_EQ(PendingHandlers(*list), 8u);
    EXPECT_TRUE(XoHandlerListsMayHavePropertyHandler(XoNAME("uColour")));
    // A waiting handler's variables are listed as the whole parse's are.
    auto variables = [](XoHandlerList& handlers) {
        XoScriptHandler* handler = nullptr;
        XoAutoRef<XoString> names;
        EXPECT_EQ(handlers.findHandler(kXoHandlerKindFunction, XoNAME("helper"), handler), 1u);
        EXPECT_TRUE(handler != nullptr && handler->listVariableNames(true, names.out()));
        return Utf8(names.get());
    };
    EXPECT_EQ(variables(*list), variables(*second->getHandlerList()));
    EXPECT_EQ(PendingHandlers(*list), 7u);
    EXPECT_EQ(Summary(*list), whole) << "unchanged by a listing that parsed a handler";

    first->send("early");
    first->send("late");
    EXPECT_EQ(Log(), whole_log);
    EXPECT_EQ(Log(), "sLate;kLate;gShared;3;late;constant;shared;9;");
    EXPECT_EQ(Summary(*list), whole) << "the same once its handlers have run";
    EXPECT_EQ(PendingHandlers(*list), 4u) << "the property handlers, before and after wait still";
}

// The globals that a handler's parse makes (its own declarations, "$" names) are made when the
// text is set, before the handler is parsed. The index is the one a recording of the text makes,
// made from a text of the same form with other names (a recording of the text itself would make
// them).
TEST_F(ScriptIndexTest, TheGlobalsOfHandlersAreMadeWhenTheTextIsSet) {
    const std::string text = "on use\n  global gIndexOnly\n  put $TARVISH_INDEX_ONLY into tValue\nend use\n";
    const std::string other = "on use\n  global gIndexOnlx\n  put $TARVISH_INDEX_ONLX into tValue\nend use\n";
    ASSERT_EQ(text.size(), other.size());
    XoScriptIndexScript index = Record(other);
    ASSERT_EQ(index.handlers.size(), 1u);
    EXPECT_EQ(index.handlers[0].globals, (std::vector<std::string>{"gIndexOnlx", "$TARVISH_INDEX_ONLX"}));
    index.handlers[0].globals = {"gIndexOnly", "$TARVISH_INDEX_ONLY"};
    XoScriptIndexHash(reinterpret_cast<const XoUnichar*>(Units(text).data()), uint32_t(text.size()),
                      index.hash);
    XoScriptIndexRegisterScript(index);
    ASSERT_EQ(XoVariableFindGlobal(XoNAME("gIndexOnly")), nullptr);
    ASSERT_EQ(XoVariableFindGlobal(XoNAME("$TARVISH_INDEX_ONLY")), nullptr);

    first->script(text);
    ASSERT_NE(first->getHandlerList(), nullptr);
    EXPECT_EQ(PendingHandlers(*first->getHandlerList()), 1u);
    EXPECT_NE(XoVariableFindGlobal(XoNAME("gIndexOnly")), nullptr);
    EXPECT_NE(XoVariableFindGlobal(XoNAME("$TARVISH_INDEX_ONLY")), nullptr);
    // The index is the one the text's own recording makes (with no index registered).
    XoScriptIndexClearRegistered();
    XoScriptIndexScript own = Record(text);
    EXPECT_EQ(own.handlers[0].globals, index.handlers[0].globals);
    EXPECT_EQ(std::memcmp(own.hash, index.hash, 16), 0);
    first->send("use");
    EXPECT_EQ(PendingHandlers(*first->getHandlerList()), 0u);
}

// An index holds only for its own text and for the settings it was made with: a text with an
// error in its fortieth handler, explicitVariables on, and an index whose handler is not where it
// says all give the whole parse and its errors.
TEST_F(ScriptIndexTest, TheWholeParseDecidesWhereTheIndexDoesNotHold) {
    std::string good;
    for (int i = 1; i <= 40; i++)
        good += "on h" + std::to_string(i) + "\n  put " + std::to_string(i) + " into tValue\nend h" +
                std::to_string(i) + "\n";
    std::string bad = good;
    bad.replace(bad.rfind("tValue"), 6, "(");
    XoHandlerList whole;
    ASSERT_FALSE(whole.parseString(nullptr, MakeNativeString(bad).get()));
    std::string bad_errors = ParseErrors();
    EXPECT_NE(bad_errors.find(",119,"), std::string::npos) << bad_errors;
    Clear();

    XoScriptIndexScript forged = Record(good);
    XoScriptIndexRegisterScript(Record(good));
    XoScriptIndexHash(reinterpret_cast<const XoUnichar*>(Units(bad).data()), uint32_t(bad.size()),
                      forged.hash);
    // The handler word of "h2" one unit later than it is.
    forged.handlers[1].start.offset++;
    XoScriptIndexRegisterScript(forged);

    XoHandlerList list;
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString(bad).get()));
    EXPECT_EQ(ParseErrors(), bad_errors);
    Clear();

    std::string undeclared = "on use\n  put tUndeclared into tOther\nend use\n";
    XoScriptIndexRegisterScript(Record(undeclared));
    Xoexplicitvariables = true;
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString(undeclared).get()));
    EXPECT_NE(ParseErrors(), "");
    Xoexplicitvariables = false;
    Clear();

    // The good text itself: every handler waits.
    ASSERT_TRUE(list.parseString(nullptr, MakeNativeString(good).get()));
    EXPECT_EQ(PendingHandlers(list), 40u);
}

// An index that says a handler parses when it does not (one made for another text and given the
// hash of this one): the text is set, and the handler's first call fails with the errors the
// whole parse reports, at the handler's own lines; so does every later call.
TEST_F(ScriptIndexTest, AHandlerThatDoesNotParseAsIndexedFailsItsCallsWithItsOwnErrors) {
    std::string lines;
    for (int i = 1; i <= 39; i++)
        lines += "-- line " + std::to_string(i) + "\n";
    std::string good = lines + "on ping\n  logIt 1\nend ping\non pong\n  logIt 2\nend pong\n";
    std::string bad = lines + "on ping\n  logIt (\nend ping\non pong\n  logIt 2\nend pong\n";
    ASSERT_EQ(good.size(), bad.size());
    owner->script("on logIt p\n  global gLog\n  put p & \";\" after gLog\nend logIt\n");

    XoHandlerList whole;
    ASSERT_FALSE(whole.parseString(nullptr, MakeNativeString(bad).get()));
    std::string whole_errors = ParseErrors();
    EXPECT_NE(whole_errors.find(",41,"), std::string::npos) << whole_errors;
    Clear();

    XoScriptIndexScript forged = Record(good);
    XoScriptIndexHash(reinterpret_cast<const XoUnichar*>(Units(bad).data()), uint32_t(bad.size()),
                      forged.hash);
    XoScriptIndexRegisterScript(forged);
    first->script(bad);
    ASSERT_NE(first->getHandlerList(), nullptr);
    EXPECT_EQ(PendingHandlers(*first->getHandlerList()), 2u);

    XoExecContext context(first, first->getHandlerList(), nullptr);
    XoScriptHandler* ping = nullptr;
    ASSERT_EQ(first->getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("ping"), ping), 1u);
    for (int call = 0; call < 2; call++) {
        EXPECT_EQ(ping->execute(context, nullptr), kXoExecStatusError);
        if (call == 0) {
            EXPECT_EQ(ParseErrors(), whole_errors);
        }
        EXPECT_TRUE(ErrorListHasCode(Xoexecerrors, "219")) << ExecErrors();
        EXPECT_NE(ExecErrors().find("219,40,1,ping"), std::string::npos) << ExecErrors();
        Clear();
    }
    // The other handler is whole.
    first->send("pong");
    EXPECT_EQ(Log(), "2;");
}

// The hash tells a text from any text that differs in one unit, wherever it is (the last, partly
// filled block included), and from the same text one unit shorter.
TEST_F(ScriptIndexTest, TheHashTellsEveryChangedUnit) {
    std::u16string text = Units("on mouseUp\n  put \"a\" into tValue\nend mouseUp\n");
    auto hash = [](const std::u16string& units, size_t count) {
        uint8_t bytes[16];
        XoScriptIndexHash(reinterpret_cast<const XoUnichar*>(units.data()), uint32_t(count), bytes);
        return std::string(reinterpret_cast<const char*>(bytes), 16);
    };
    std::string original = hash(text, text.size());
    EXPECT_EQ(hash(text, text.size()), original);
    EXPECT_NE(hash(text, text.size() - 1), original);
    for (size_t i = 0; i < text.size(); i++)
        for (char16_t change : {char16_t(1), char16_t(0x100)}) {
            std::u16string changed = text;
            changed[i] = char16_t(changed[i] ^ change);
            EXPECT_NE(hash(changed, changed.size()), original) << i;
        }
}

TEST_F(ScriptIndexTest, TheFormReadsBackAndDamagedFormsAreRefusedWithTheirReason) {
    std::vector<XoScriptIndexScript> scripts{Record(kScript), Record("on a\nend a\n")};
    std::string form;
    XoScriptIndexWrite(scripts, form);
    std::vector<XoScriptIndexScript> read;
    const char* error = nullptr;
    ASSERT_TRUE(XoScriptIndexRead(reinterpret_cast<const uint8_t*>(form.data()), form.size(), read, error));
    std::string again;
    XoScriptIndexWrite(read, again);
    EXPECT_EQ(again, form);

    auto refused = [&](std::string bytes) {
        std::vector<XoScriptIndexScript> scripts_read;
        const char* reason = nullptr;
        bool accepted = XoScriptIndexRead(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          scripts_read, reason);
        EXPECT_TRUE(scripts_read.empty());
        return accepted ? std::string("accepted") : std::string(reason);
    };
    // The first script's first handler begins after its 12-byte header, 4 + 16 + 4 bytes.
    constexpr size_t kHandler = 12 + 24;
    std::string bad_magic = form;
    bad_magic[3] = 'Y';
    std::string other_version = form;
    other_version[4] = 2;
    std::string bad_kind = form;
    bad_kind[kHandler] = 7;
    std::string private_getprop = form;
    private_getprop[kHandler] = char(0x83);
    std::string beyond = form;
    beyond[kHandler + 9] = char(0xFF);
    beyond[kHandler + 10] = char(0xFF);
    std::string many = form;
    many[8] = char(0xFF);
    many[9] = char(0xFF);
    struct Case {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "bad header"},
        {bad_magic, "bad header"},
        {other_version, "unknown version"},
        {form.substr(0, form.size() - 1), "truncated"},
        {form + "x", "data after the last script"},
        {bad_kind, "bad handler kind"},
        {private_getprop, "bad handler kind"},
        {beyond, "bad handler position"},
        {many, "too many scripts"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(refused(test.bytes), test.reason);
}

} // namespace
