// The project loader over crafted ".project" sections: the sections it collects, and each of its
// failure texts.
#include "exec/message_digest.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "installer/project_loader.h"
#include "installer/tests/capsule_test_support.h"
#include "installer/tests/fuzz/installer_fuzz.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/script_index.h"
#include "stacks/script_only_stack.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The length comes from strlen, so the bytes end before the first NUL of the literal and the
// terminator is not part of them.
Bytes Text(const char* text) {
    return Bytes(text, text + std::strlen(text));
}

// The section: a length word that counts itself, then the capsule.
Bytes Section(const Bytes& inflated) {
    Bytes capsule = Capsule(inflated);
    // The word is stored low byte first. A capsule of 300 bytes gives 304, or 0x130, stored as 30
    // 01 00 00.
    uint32_t word = static_cast<uint32_t>(capsule.size() + 4);
    Bytes section(capsule.size() + 4);
    for (int i = 0; i < 4; i++)
        section[i] = static_cast<uint8_t>(word >> (8 * i));
    std::copy(capsule.begin(), capsule.end(), section.begin() + 4);
    return section;
}

// The inflated sections with a digest section of the MD5 of everything before it.
Bytes WithDigest(Bytes inflated) {
    // The input must not hold an end section yet, since this adds the digest (type 2) and then the
    // end (type 0). The MD5 runs over the inflated bytes, so it covers the section headers as well
    // as their contents.
    uint8_t digest[16];
    EXPECT_TRUE(XoMD5Buffer(inflated.data(), inflated.size(), digest));
    Bytes tail = Inflated({{2, Bytes(digest, digest + 16)}, {0, {}}});
    inflated.insert(inflated.end(), tail.begin(), tail.end());
    return inflated;
}

// Gives the text a failed read left in the global result. No result and one that cannot be
// converted both give "", so callers clear the result first when they compare the text. The value
// is taken to be a string.
std::string Result() {
    XoValueRef result = XoResultFetchValue();
    char* bytes = nullptr;
    uint32_t count = 0;
    if (result == nullptr || !XoStringConvertToUTF8(reinterpret_cast<XoStringRef>(result), bytes, count))
        return "";
    // Built from the count, so the converted bytes need no terminator. They are copied here
    // because the array is freed on the next line.
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

TEST(ProjectLoader, ReadsTheStacksAndKeepsTheStartupScript) {
    // The types used here are 1 for the prologue, 4 for a main stack in script form, 8 for an
    // auxiliary one and 10 for a start-up script. WithDigest adds the digest and the end.
    Bytes inflated = WithDigest(Inflated({{1, Bytes(8, 0)},
                                          {4, Text("script \"LoaderMain\"\non startUp\nend startUp\n")},
                                          {8, Text("script \"LoaderUtilities\"\n")},
                                          {10, Text("send \"init\" to stack \"Lib\"\0ignored")}}));
    Bytes section = Section(inflated);
    XoInstallerProject project;
    ASSERT_TRUE(XoInstallerReadProjectSection(section.data(), section.size(), nullptr, project)) << Result();
    ASSERT_NE(project.main, nullptr);
    EXPECT_TRUE(XoStringIsEqualToCString(XoNameGetString(project.main->getName()), "LoaderMain",
                                         kXoStringOptionsExact));
    EXPECT_EQ(XoStack::From(Xodefaultstack.get()), project.main);
    ASSERT_EQ(project.auxiliaries.size(), 1u);
    // An auxiliary stack stands in the dispatcher as a main stack of its own, not as a substack of
    // the project's main stack.
    EXPECT_TRUE(Xodispatcher->isMainStack(project.auxiliaries[0]));
    ASSERT_EQ(project.startups.size(), 1u);
    EXPECT_EQ(project.startups[0].script, "send \"init\" to stack \"Lib\"");
    // A start-up script carries the stack it will run in, so the entry stays right if a further
    // main stack is read later.
    EXPECT_EQ(project.startups[0].stack, project.main);
    // The main stack is the installer's own: the mode refuses to save into it, not into others.
    EXPECT_FALSE(XoModeMaySaveStack(project.main));
    EXPECT_TRUE(XoModeMaySaveStack(project.auxiliaries[0]));
    // No digest section: the project loads; a start-up script without NUL is kept whole.
    Bytes plain = Section(Inflated({{4, Text("script \"LoaderPlain\"\n")}, {10, Text("put 1")}, {0, {}}}));
    XoInstallerProject unmarked;
    ASSERT_TRUE(XoInstallerReadProjectSection(plain.data(), plain.size(), nullptr, unmarked)) << Result();
    ASSERT_EQ(unmarked.startups.size(), 1u);
    EXPECT_EQ(unmarked.startups[0].script, "put 1");
    // Of two main stacks the second becomes the default stack; the first stays the installer's.
    Bytes twice = Section(
        Inflated({{4, Text("script \"LoaderFirst\"\n")}, {4, Text("script \"LoaderSecond\"\n")}, {0, {}}}));
    XoInstallerProject two;
    ASSERT_TRUE(XoInstallerReadProjectSection(twice.data(), twice.size(), nullptr, two)) << Result();
    // Looked up by name because project.main now points to the second stack. The first is still
    // open in the dispatcher.
    XoStack* first = Xodispatcher->findStackByName(XoNAME("LoaderFirst"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(XoStack::From(Xodefaultstack.get()), two.main);
    EXPECT_FALSE(XoModeMaySaveStack(first));
    EXPECT_TRUE(XoModeMaySaveStack(two.main));
}

TEST(ProjectLoader, RunsEveryStartupScriptInOrderInTheMainStackReadBeforeIt) {
    // Each script renames the stack it runs in: the names show which ran, where and in what order.
    Bytes inflated = Inflated({{4, Text("script \"LoaderRunsFirst\"\n")},
                               {10, Text("set the name of me to \"One\"")},
                               {10, Text("set the name of me to the short name of me & \"Two\"\0ignored")},
                               {4, Text("script \"LoaderRunsSecond\"\n")},
                               {10, Text("set the name of me to \"Three\"")},
                               {0, {}}});
    Bytes section = Section(inflated);
    XoInstallerProject project;
    ASSERT_TRUE(XoInstallerReadProjectSection(section.data(), section.size(), nullptr, project)) << Result();
    ASSERT_EQ(project.startups.size(), 3u);
    // The pointer is taken while the stack still has the name from its script, since the first
    // start-up script changes it. Finding it under that name also shows that reading the project
    // has not run the scripts.
    XoStack* first = Xodispatcher->findStackByName(XoNAME("LoaderRunsFirst"));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(XoInstallerRunStartupScripts(project));
    // The second script appends to the name it finds: "One" becomes "OneTwo". In the other order
    // the first script would overwrite the name and leave "One".
    EXPECT_EQ(Xodispatcher->findStackByName(XoNAME("OneTwo")), first);
    // The third script follows the second main stack in the capsule, so it renames that one, which
    // is also the project's main stack at the end.
    EXPECT_EQ(Xodispatcher->findStackByName(XoNAME("Three")), project.main);
}

TEST(ProjectLoader, KnowsTheInstallerProjectByItsMainStackAndItsWizard) {
    // The wizard is another stack of the capsule (as the installer builder makes it) or a
    // substack of the main stack.
    struct Case {
        const char* main;
        std::vector<const char*> others;
        std::vector<const char*> substacks;
        bool installer;
    };
    // The second row shows that letter case does not count. "UninstallerUI" ends in the wizard's
    // name but does not match, so whole names are compared. In the last two rows the main stack
    // has the wrong name: a wizard beside "Product" is not enough, nor is a main stack that itself
    // bears the wizard's name.
    const Case cases[] = {
        {"Installer", {"InstallerUtilities", "InstallerUI", "UninstallerUI"}, {}, true},
        {"installer", {}, {"Resources", "installerui"}, true},
        {"Installer", {"InstallerUtilities"}, {}, false},
        {"Installer", {"UninstallerUI"}, {"UninstallerUI"}, false},
        {"Product", {"InstallerUI"}, {"InstallerUI"}, false},
        {"InstallerUI", {}, {}, false},
    };
    auto stack = [](const char* name) {
        auto* made = new XoStack();
        made->setNameFromCString(name);
        return made;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        XoInstallerProject project;
        project.main = stack(c.main);
        for (const char* name : c.substacks)
            project.main->appendSubstack(stack(name));
        for (const char* name : c.others)
            project.auxiliaries.push_back(stack(name));
        EXPECT_EQ(XoInstallerIsInstallerProject(project), c.installer);
        // The main stack and the auxiliaries are deleted here. The substacks are not, as
        // appendSubstack has handed them to the main stack.
        delete project.main;
        for (XoStack* other : project.auxiliaries)
            delete other;
    }
    // A project into which nothing was read must give false, so the check has to cope without a
    // main stack.
    EXPECT_FALSE(XoInstallerIsInstallerProject(XoInstallerProject{}));
}

// The peak resident size of this process, in KiB.
long PeakResidentKiB() {
    // Linux reports ru_maxrss in KiB. It is a high-water mark that never falls, so the difference
    // between two readings is the growth of the peak, even if the memory was freed in between.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(ProjectLoader, ALengthWordClaimingMoreThanTheCapsuleHoldsCostsNoMemory) {
    struct Case {
        uint32_t type;
        const char* text;
    };
    // One type for each reader that takes a body of variable length: main stack, auxiliary stack
    // and start-up script. Each must fail with its own text.
    for (const Case& c : {Case{4, "failed to read project stack"}, Case{8, "failed to read auxillary stack"},
                          Case{10, "failed to read startup script"}}) {
        // A main stack first, then the section: its header claims 1 GiB, a few bytes follow.
        Bytes inflated = Inflated({{4, Text("script \"LoaderClaims\"\n")}});
        uint8_t header[8];
        // The encoder returns how many of the eight bytes it used, and only those are appended.
        // 0x40000000 is the 1 GiB claim.
        uint32_t size = XoCapsuleEncodeHeader(c.type, 0x40000000, header);
        inflated.insert(inflated.end(), header, header + size);
        Bytes few = Text("put 1 -- and nothing more");
        inflated.insert(inflated.end(), few.begin(), few.end());
        // Pads the data to a multiple of four bytes. No end section follows, so the data runs out
        // in the middle of the claimed body.
        while (inflated.size() % 4 != 0)
            inflated.push_back(0);
        Bytes section = Section(inflated);
        // Read after the section has been built, so the test's own buffers are already in the peak
        // and only the loader's growth is measured.
        long before = PeakResidentKiB();
        XoResultClear();
        XoInstallerProject project;
        EXPECT_FALSE(XoInstallerReadProjectSection(section.data(), section.size(), nullptr, project))
            << c.type;
        EXPECT_EQ(Result(), c.text) << c.type;
        // The limit is 64 MiB, while a buffer filled to the claimed size would add 1048576 KiB.
        // The gap leaves room for the ordinary cost of reading the first stack.
        EXPECT_LT(PeakResidentKiB() - before, 64 * 1024) << c.type;
    }
}

TEST(ProjectLoader, EveryFailureLeavesItsText) {
    // Left without an end section so that the digest and the end can be added behind it.
    Bytes main = Inflated({{4, Text("script \"Main\"\n")}});
    Bytes wrong_digest = main;
    // Sixteen bytes is the right length for a digest, so the length check passes and the
    // comparison itself has to fail.
    Bytes tail = Inflated({{2, Bytes(16, 7)}, {0, {}}});
    wrong_digest.insert(wrong_digest.end(), tail.begin(), tail.end());
    struct Case {
        const char* what;
        Bytes section;
        const char* text;
    };
    // The sections are well formed up to the one fault each is named for, so the reader gets that
    // far. The prologue has 4 bytes where 8 are accepted above, and the digest has 8 instead of
    // 16. Type 5 is unknown, and "TVSY" differs from the index mark "TVSX" in its last letter. A
    // start-up script before any main stack has no stack to run in.
    for (const Case& c : {
             Case{"a short length word", Bytes{16, 0, 0, 0, 0, 0, 0, 0}, "installer corrupted"},
             Case{"a length word past the section",
                  Bytes{200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "installer corrupted"},
             Case{"a short prologue",
                  Section(Inflated({{4, Text("script \"LoaderFill\"\n-- a few words of padding\n")},
                                    {1, Bytes(4, 0)},
                                    {0, {}}})),
                  "failed to read project prologue"},
             Case{"a short digest",
                  Section(Inflated({{4, Text("script \"LoaderFill\"\n-- a few words of padding\n")},
                                    {2, Bytes(8, 0)},
                                    {0, {}}})),
                  "failed to read project checksum"},
             Case{"a digest that differs", Section(wrong_digest), "project checksum mismatch"},
             Case{"a section after the end",
                  Section(Inflated(
                      {{4, Text("script \"LoaderFill\"\n-- a few words of padding\n")}, {0, {}}, {0, {}}})),
                  "unexpected data encountered"},
             Case{"a main stack that is no stack",
                  Section(Inflated({{3, Text("not a stack file at all")}, {0, {}}})),
                  "failed to read project stack"},
             Case{"an auxiliary stack that is no stack",
                  Section(Inflated({{4, Text("script \"LoaderFine\"\n")}, {7, Text("no stack")}, {0, {}}})),
                  "failed to read auxillary stack"},
             Case{"an unknown type", Section(Inflated({{5, Text("x")}, {0, {}}})),
                  "unrecognized section encountered"},
             Case{"a script index of another form", Section(Inflated({{11, Text("TVSY")}, {0, {}}})),
                  "failed to read project script index (bad header)"},
             Case{"a script index cut short",
                  Section(Inflated({{11, Bytes{'T', 'V', 'S', 'X', 1, 0, 0, 0, 1}}, {0, {}}})),
                  "failed to read project script index (truncated)"},
             Case{"a start-up script before the main stack",
                  Section(Inflated({{10, Text("put 1")}, {0, {}}})), "unexpected data encountered"},
         }) {
        // The result is global. Without this, the text of the case before could stand in for one
        // that this case failed to set.
        XoResultClear();
        XoInstallerProject project;
        EXPECT_FALSE(XoInstallerReadProjectSection(c.section.data(), c.section.size(), nullptr, project))
            << c.what;
        EXPECT_EQ(Result(), c.text) << c.what;
    }
    // The ".dat" form without its file: the capsule reader fails and sets no text.
    XoResultClear();
    // Low byte first, the length word is 0x80000014: a length of 20 with the top bit set. That bit
    // selects the form whose capsule lies in a separate file, so the path passed below comes into
    // play.
    Bytes external = {20, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    XoStringRef missing = nullptr;
    ASSERT_TRUE(XoStringCreateWithCString("/no/such/installer.dat", missing));
    XoInstallerProject project;
    EXPECT_FALSE(XoInstallerReadProjectSection(external.data(), external.size(), missing, project));
    // The test created the string and so releases its own reference once the read is over.
    XoValueRelease(missing);
    EXPECT_EQ(Result(), "");
}

// The capsule's script index is registered once the whole capsule has been read: the main stack's
// handlers then wait for their first call. A project without an index leaves none registered.
TEST(ProjectLoader, RegistersTheScriptIndexOfAProjectReadWhole) {
    const char* text = "script \"LoaderIndexed\"\non startUp\n  put 1 into tValue\nend startUp\n";
    // The same text is later put into both capsules, so the index recorded from this stack fits
    // the main stack they bring.
    XoStack* stack = XoScriptOnlyStackParse(reinterpret_cast<const uint8_t*>(text),
                                            uint32_t(std::strlen(text)), kXoStringEncodingUTF8);
    ASSERT_NE(stack, nullptr);
    Xodispatcher->appendStack(stack);
    std::vector<XoScriptIndexScript> recorded;
    // Parsing adds to the vector only while the recorder is set. It is taken away straight after
    // the parse, so later parses do not write into this local vector.
    XoScriptIndexSetRecorder(&recorded);
    ASSERT_TRUE(stack->parseScript(false, true));
    XoScriptIndexSetRecorder(nullptr);
    ASSERT_EQ(recorded.size(), 1u);
    std::string form;
    XoScriptIndexWrite(recorded, form);
    // The recording stack goes before the capsules are read, because each of them brings a stack
    // of the same name.
    Xodispatcher->destroyStack(stack, false);

    // Parses the stack and tells whether its startUp handler is still pending. The null check is
    // needed because a failed EXPECT does not end the lambda.
    auto handler_waits = [](XoStack* main) {
        EXPECT_TRUE(main->parseScript(false, true));
        XoScriptHandler* handler = main->findHandler(kXoHandlerKindCommand, XoNAME("startUp"));
        EXPECT_NE(handler, nullptr);
        return handler != nullptr && handler->isPending();
    };
    // The index (type 11) comes before the stack it describes. It is sent with a digest, so the
    // digest check is part of the complete read that must succeed before the index is registered.
    Bytes indexed = Section(
        WithDigest(Inflated({{1, Bytes(8, 0)}, {11, Bytes(form.begin(), form.end())}, {4, Text(text)}})));
    XoInstallerProject project;
    ASSERT_TRUE(XoInstallerReadProjectSection(indexed.data(), indexed.size(), nullptr, project)) << Result();
    EXPECT_TRUE(handler_waits(project.main));
    Xodispatcher->destroyStack(project.main, false);

    // The script text is the same as before, so an index left over from the first project would
    // still fit it and the handler would wait again. That it does not shows the second read left
    // none registered.
    Bytes plain = Section(WithDigest(Inflated({{1, Bytes(8, 0)}, {4, Text(text)}})));
    XoInstallerProject unindexed;
    ASSERT_TRUE(XoInstallerReadProjectSection(plain.data(), plain.size(), nullptr, unindexed)) << Result();
    EXPECT_FALSE(handler_waits(unindexed.main));
    Xodispatcher->destroyStack(unindexed.main, false);
}

// Every seed of the script index corpus runs through its fuzz target; those named "accepted-"
// are read, those named "refused-" are refused.
TEST(ScriptIndexFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    // Runs for each seed beside the fuzz target, which by itself does not tell an accepted input
    // from a refused one. The numbers 9 and 8 are the lengths of the two prefixes and must change
    // with them. A seed with another name is read without any expectation.
    auto read_as_named = [](const std::filesystem::path& path, const XoSeedBytes& bytes) {
        std::string name = path.filename().string();
        std::vector<XoScriptIndexScript> scripts;
        const char* error = nullptr;
        bool read = XoScriptIndexRead(bytes.data(), bytes.size(), scripts, error);
        if (name.compare(0, 9, "accepted-") == 0) {
            EXPECT_TRUE(read) << name << ": " << error;
        } else if (name.compare(0, 8, "refused-") == 0) {
            EXPECT_FALSE(read) << name;
        }
    };
    XoRunSeedCorpus(TARVISH_INSTALLER_CORPORA "/script_index_corpus", XoScriptIndexFuzzInput,
                    {.each = read_as_named});
}

// The seeds here carry no expected outcome: they go through the same function the fuzzer calls,
// and no check by name is passed.
TEST(ProjectFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    XoRunSeedCorpus(TARVISH_INSTALLER_CORPORA "/project_corpus", XoProjectFuzzInput);
}

} // namespace
