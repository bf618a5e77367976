// The externals loader and handler lists over the example externals and ill-formed ones, and
// the table readers' fuzz seeds.
#include "externals/external.h"
#include "externals/external_handlers.h"
#include "externals/external_tables.h"

#include "foundation/io/system_process.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "runtime/library_loading.h"
#include "script/interpreter/exec_context.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

int XoExternalTablesFuzzInput(const uint8_t* data, size_t size);

namespace {

// The system layer loads the libraries; what the tests loaded is unloaded at the end.
class ExternalsEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(XoSInitialize()); }
    void TearDown() override {
        XoExternalsUnloadAll();
        XoSFinalize();
    }
};

const testing::Environment* const kExternalsEnvironment =
    testing::AddGlobalTestEnvironment(new ExternalsEnvironment);

XoStringRef Text(const std::string& text) {
    XoStringRef string = nullptr;
    EXPECT_TRUE(XoStringCreateWithCString(text.c_str(), string));
    return string;
}

std::string Std(XoStringRef string) {
    std::string out;
    for (uint32_t i = 0; i < XoStringGetLength(string); ++i)
        out.push_back(char(XoStringGetCharAtIndex(string, i)));
    return out;
}

std::string Broken(int kind) {
    return std::string(TARVISH_BROKEN_EXTERNALS_FOLDER) + "/broken_external_" + std::to_string(kind) + ".so";
}

bool Load(XoExternalHandlerList& list, const std::string& path) {
    XoAutoRef<XoString> name(Text(path));
    return list.load(name.get());
}

std::string Handlers(XoExternalHandlerList& list, uint32_t kind) {
    XoAutoRef<XoString> text;
    EXPECT_TRUE(list.listHandlers(kind, text.out()));
    return Std(text.get());
}

std::string Packages(XoExternalHandlerList& list) {
    XoAutoRef<XoString> text;
    EXPECT_TRUE(list.listExternals(text.out()));
    return Std(text.get());
}

TEST(Externals, ListsMergeHandlersCaselesslyAndTheFirstExternalKeepsAName) {
    XoExternalHandlerList list;
    ASSERT_TRUE(Load(list, TARVISH_SAMPLE_V0));
    ASSERT_TRUE(Load(list, TARVISH_SAMPLE_V1));
    EXPECT_EQ(Packages(list), "Sample Externals 0\nSample Externals 1");
    // The native xUpper row gives way to its UTF-8 row; version 1's xGreet loses to version 0's.
    std::string commands = Handlers(list, 1);
    EXPECT_NE(commands.find("xGreet"), std::string::npos);
    EXPECT_NE(commands.find("xvSwap"), std::string::npos);
    EXPECT_EQ(commands.find("xvSum"), std::string::npos);
    std::string functions = Handlers(list, 2);
    EXPECT_EQ(functions.find("xUpper"), functions.rfind("xUpper"));
    EXPECT_EQ(functions.find("xGreet"), std::string::npos);
    EXPECT_TRUE(list.hasHandler(XoNAME("XGREET"), 1));
    EXPECT_FALSE(list.hasHandler(XoNAME("xgreet"), 2));
    EXPECT_TRUE(list.hasHandler(XoNAME("XVSUM"), 2));
    EXPECT_FALSE(list.hasHandler(XoNAME("xNothing"), 1));
    // A message no external has is not handled.
    EXPECT_EQ(list.handle(nullptr, 1, XoNAME("xNothing"), nullptr), 10u);
    // A command called as a function is not handled either.
    EXPECT_EQ(list.handle(nullptr, 2, XoNAME("xGreet"), nullptr), 10u);
}

TEST(Externals, OwnersShareOneExternalUntilTheLastLetsGo) {
    XoAutoRef<XoString> name(Text(TARVISH_SAMPLE_V1));
    auto* first = new XoExternalHandlerList();
    auto* second = new XoExternalHandlerList();
    ASSERT_TRUE(first->load(name.get()));
    ASSERT_TRUE(second->load(name.get()));
    XoExternal* external = XoExternalsFirst();
    while (external != nullptr && std::string(external->getName()) != "Sample Externals 1")
        external = external->next;
    ASSERT_NE(external, nullptr);
    uint32_t base = external->references;
    delete first;
    EXPECT_EQ(external->references, base - 1);
    delete second;
    EXPECT_EQ(external->references, base - 2);
    // Still loaded: a later load finds it again and initialises it anew.
    XoExternalHandlerList again;
    ASSERT_TRUE(again.load(name.get()));
    EXPECT_EQ(external->references, base - 1);
}

TEST(Externals, MissingAndIllFormedLibrariesAreRefusedWithoutChangingTheList) {
    XoExternalHandlerList list;
    ASSERT_TRUE(Load(list, TARVISH_SAMPLE_V0));
    std::string before = Handlers(list, 1) + "|" + Handlers(list, 2);
    const std::string refused[] = {
        "/nonexistent/folder/nothing.so",
        "",
        "nothing_in_the_engine_folder",
        Broken(1), // describe answers null
        Broken(2), // a callback outside code
        Broken(3), // initialise refuses
        Broken(4), // a row without a type
        Broken(5), // neither entry point
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Load(list, path));
    }
    EXPECT_EQ(Handlers(list, 1) + "|" + Handlers(list, 2), before);
    EXPECT_EQ(Packages(list), "Sample Externals 0");
}

TEST(Externals, TheDispatchersListAnswersAndGoesWhenItHoldsNothing) {
    XoAutoRef<XoString> missing(Text("/nonexistent/nothing.so")), sample(Text(TARVISH_SAMPLE_V1));
    EXPECT_FALSE(XoDispatchLoadExternal(missing.get()));
    EXPECT_EQ(XoDispatchHandleExternal(nullptr, 2, XoNAME("xvCounts"), nullptr), 10u);
    ASSERT_TRUE(XoDispatchLoadExternal(sample.get()));
    EXPECT_EQ(XoDispatchHandleExternal(nullptr, 2, XoNAME("XVCOUNTS"), nullptr), 1u);
    XoAutoRef<XoString> result;
    ASSERT_TRUE(XoStringCopy(static_cast<XoStringRef>(XoResultFetchValue()), result.out()));
    EXPECT_NE(Std(result.get()).find('/'), std::string::npos);
    // The command row called as a function, and a name the list does not hold.
    EXPECT_EQ(XoDispatchHandleExternal(nullptr, 2, XoNAME("xvSwap"), nullptr), 10u);
    EXPECT_EQ(XoDispatchHandleExternal(nullptr, 1, XoNAME("xNothing"), nullptr), 10u);
    XoDispatchReleaseExternals();
    EXPECT_EQ(XoDispatchHandleExternal(nullptr, 2, XoNAME("xvCounts"), nullptr), 10u);
}

TEST(Externals, RelativeNamesLoadOnlyFromTheEnginesFolder) {
    // With the current folder holding the example, a bare name still does not find it: the
    // test binary's folder (the engine's) does not hold it.
    std::string path = TARVISH_SAMPLE_V0;
    std::string folder = path.substr(0, path.rfind('/'));
    std::string saved = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    for (const char* name : {"tarvish_sample_v0", "tarvish_sample_v0.so"}) {
        SCOPED_TRACE(name);
        XoAutoRef<XoString> text(Text(name));
        XoCustomValueRef library = XoExternalLoadLibrary(text.get());
        EXPECT_EQ(library, nullptr);
        XoLibraryRelease(library);
    }
    std::filesystem::current_path(saved);
    XoAutoRef<XoString> absolute(Text(path));
    XoCustomValueRef library = XoExternalLoadLibrary(absolute.get());
    EXPECT_NE(library, nullptr);
    XoLibraryRelease(library);
}

TEST(Externals, TableReadersRefuseWhatLiesOutsideTheView) {
    // A row table whose name points past the end of the one readable range.
    const char name[] = "xName";
    uintptr_t row[5] = {reinterpret_cast<uintptr_t>(name) + 4096 * 1024, 0, 0, 0, 0};
    XoExternalMemoryView view;
    view.addRange(reinterpret_cast<uintptr_t>(row), sizeof row, reinterpret_cast<const uint8_t*>(row), false);
    std::vector<XoExternalTableRow> rows;
    EXPECT_FALSE(XoExternalReadV0Table(view, reinterpret_cast<uintptr_t>(row), rows));
    EXPECT_FALSE(XoExternalReadV0Table(view, reinterpret_cast<uintptr_t>(row) + 8, rows));
    std::string text;
    EXPECT_FALSE(XoExternalReadV1Description(view, 16, text, rows));
}

TEST(Externals, FuzzSeeds) {
    XoRunSeedCorpus(TARVISH_EXTERNAL_TABLES_CORPUS, XoExternalTablesFuzzInput);
}

} // namespace
