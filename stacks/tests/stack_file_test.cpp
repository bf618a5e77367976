// Stack files through the dispatcher: the version chosen for a save and its first and last bytes,
// round trips of the stack record at every version (with custom property sets and substacks), a
// Mac OS Roman file read with its charset, every reader result text from crafted files, the
// "~" backup protocol (a read-only target, a failed save, a lone "~" file), the permissions of
// a saved file, and loading by name along the search path.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/custom_property_set.h"
#include "objects/dispatch.h"
#include "objects/parent_script.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/engine_startup.h"
#include "runtime/tests/isolated_machine.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/font_table.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;
namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Result() {
    XoValueRef result = XoResultFetchValue();
    if (result == nullptr || XoValueGetTypeCode(result) != kXoValueTypeCodeString) return "";
    return UTF8(reinterpret_cast<XoStringRef>(result));
}

XoAutoRef<XoString> PathString(const fs::path& path) {
    return StrUTF8(path.string());
}

class StackFileTest : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        ASSERT_TRUE(Xoexecerrors.clear());
        XoResultClear();
        folder = fs::current_path();
    }
    void TearDown() override {
        while (XoStack* stack = Xodispatcher->getFirstStack()) {
            Xodispatcher->removeStack(stack);
            delete stack;
        }
        for (XoStack* stack : loose)
            delete stack;
        XoLogicalFontTableFinish();
        XoResultClear();
        IsolatedMachine::TearDown();
    }

    // A stack that is none of the main stacks (the tests save and read it).
    XoStack* stack(const char* name) {
        auto* made = new XoStack();
        made->setNameFromCString(name);
        loose.push_back(made);
        return made;
    }
    uint32_t save(XoStack* what, const fs::path& path, int32_t version) {
        return Xodispatcher->saveStack(what, PathString(path).get(), version);
    }
    uint32_t saveFile(XoStack* what, const fs::path& path, uint32_t version) {
        uint32_t status = Xodispatcher->saveStackFile(what, PathString(path).get(), version);
        XoLogicalFontTableFinish();
        return status;
    }
    // Loads the file as the engine does: every form in turn, joined to the main stacks.
    uint32_t load(const fs::path& path, XoStack*& r_stack) {
        XoIOHandle* handle = XoSystemOpenFile(PathString(path).get(), kXoFileOpenRead, false, false, 0);
        if (handle == nullptr) return 99;
        uint32_t status = Xodispatcher->loadStackFromStream(PathString(path).get(), handle, r_stack);
        XoLogicalFontTableFinish();
        XoIOHandleClose(handle);
        return status;
    }
    // Loads crafted bytes; the result text.
    std::string loadBytes(const Bytes& bytes) {
        fs::path path = folder / "crafted";
        WriteFile(path, bytes);
        XoStack* read = nullptr;
        EXPECT_EQ(load(path, read), kXoIOStatusError);
        EXPECT_EQ(read, nullptr);
        return Result();
    }

    fs::path folder;
    std::vector<XoStack*> loose;
};

TEST_F(StackFileTest, TheVersionChosenAndTheFramingBytes) {
    XoStack* plain = stack("Plain");
    struct Case {
        int32_t asked;
        std::string header;
    };
    for (const Case& c :
         {Case{-1, "ZARB7000"}, Case{8100, "ZARB7000"}, Case{5500, "ZARB5500"}, Case{3000, "ZARB2700"}}) {
        ASSERT_EQ(save(plain, folder / "plain", c.asked), kXoIOStatusOk) << Result();
        Bytes bytes = ReadFile(folder / "plain");
        ASSERT_GT(bytes.size(), 14u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), c.header) << c.asked;
        // Charset 0, file type 2, the empty obsolete string, the stack's kind; the end byte.
        EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 13), B({0, 2, 0, 0, 3})) << c.asked;
        EXPECT_EQ(bytes.back(), 0) << c.asked;
    }
    ASSERT_EQ(save(plain, folder / "old", 2000), kXoIOStatusOk);
    Bytes old = ReadFile(folder / "old");
    EXPECT_EQ(std::string(old.begin(), old.begin() + 30), "#!/bin/sh\n# Quentrix 2.4 stack");
    EXPECT_EQ(Bytes(old.begin() + 255, old.begin() + 260), B({0, 2, 0, 0, 3}));
    // The file name follows the save; no backup is left.
    EXPECT_EQ(UTF8(plain->getFileName()), (folder / "old").string());
    EXPECT_FALSE(fs::exists(folder / "plain~"));
}

TEST_F(StackFileTest, TheStackRecordRoundTripsAtEveryVersion) {
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u, 8100u}) {
        SCOPED_TRACE(version);
        XoStack* main = stack("Main");
        main->setTitle(StrUTF8(version >= 5500 ? "T\xC3\xA9l\xC3\xA9 \xE2\x82\xAC" : "Title").get());
        main->setIcon(3001);
        main->setExternals(Str("one.so\ntwo.so").get());
        auto* links = new XoStackLinkColors{
            {1, 2, 3}, Str("navy").take(), {4, 5, 6}, nullptr, {7, 8, 9}, nullptr, true};
        main->setLinkColors(links);
        main->setRectAndGeometry({40, 50, 640, 480});
        XoCustomPropertySet* set = nullptr;
        ASSERT_TRUE(main->findOrCreatePropertySet(Name("prefs").get(), false, set));
        XoArrayRef array = nullptr;
        ASSERT_TRUE(set->ensureArray(array));
        XoAutoRef<XoArray> inner;
        ASSERT_TRUE(XoArrayCreateMutable(inner.out()));
        ASSERT_TRUE(XoArrayStoreValue(inner.get(), true, Name("depth").get(), Str("2").get()));
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name("nested").get(), inner.get()));
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name("colour").get(), Str("blue").get()));
        ASSERT_TRUE(XoCustomPropertySetsMakeCurrent(main->propertySets(), Name("prefs").get()));
        XoStack* sub = new XoStack();
        sub->setNameFromCString("Sub");
        Xodispatcher->appendStack(main);
        loose.erase(std::find(loose.begin(), loose.end(), main));
        main->appendSubstack(sub);
        std::string name = "v";
        name += std::to_string(version);
        fs::path path = folder / name;
        ASSERT_EQ(saveFile(main, path, version), kXoIOStatusOk) << Result();
        Xodispatcher->removeStack(main);
        delete main;

        XoStack* back = nullptr;
        ASSERT_EQ(load(path, back), kXoIOStatusOk) << Result();
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(Xodispatcher->isMainStack(back));
        EXPECT_EQ(UTF8(XoNameGetString(back->getName())), "Main");
        EXPECT_EQ(UTF8(back->getTitle()), version >= 5500 ? "T\xC3\xA9l\xC3\xA9 \xE2\x82\xAC" : "Title");
        EXPECT_EQ(back->getIcon(), 3001u);
        EXPECT_EQ(UTF8(back->getExternals()), "one.so\ntwo.so");
        XoRectangle rect = back->getRect();
        EXPECT_EQ(rect.x, 40);
        EXPECT_EQ(rect.height, 480);
        EXPECT_EQ(back->getViewRequestedRect().width, 640);
        ASSERT_NE(back->getLinkColors(), nullptr);
        EXPECT_EQ(back->getLinkColors()->visitedColor.blue, 9);
        EXPECT_EQ(UTF8(back->getLinkColors()->colorName), "navy");
        EXPECT_EQ(back->getLinkColors()->hiliteColorName, nullptr);
        EXPECT_TRUE(back->getLinkColors()->underline);
        EXPECT_EQ(UTF8(XoNameGetString(back->getCurrentPropertySetName())), version >= 7000 ? "prefs" : "");
        ASSERT_TRUE(back->findPropertySet(Name("prefs").get(), false, set));
        XoValueRef value = nullptr;
        ASSERT_TRUE(XoArrayFetchValue(set->getArray(), true, Name("nested").get(), value));
        ASSERT_EQ(XoValueGetTypeCode(value), kXoValueTypeCodeArray);
        XoValueRef depth = nullptr;
        EXPECT_TRUE(XoArrayFetchValue(reinterpret_cast<XoArrayRef>(value), true, Name("depth").get(), depth));
        ASSERT_TRUE(XoArrayFetchValue(set->getArray(), true, Name("colour").get(), value));
        ASSERT_NE(back->getSubstacks(), nullptr);
        EXPECT_EQ(UTF8(XoNameGetString(back->getSubstacks()->getName())), "Sub");
        EXPECT_EQ(back->getSubstacks()->getParent(), back);
        Xodispatcher->removeStack(back);
        delete back;
    }
}

// A file read from memory (its bytes lent to the reader in place) and from a file on disk (read
// through the stream's buffer) gives the same stack, which saves the same bytes again, and
// either handle stands just after the file's end byte, before the bytes that follow it.
TEST_F(StackFileTest, AFileReadsAlikeFromMemoryAndFromDiskAndStopsAtItsEnd) {
    for (uint32_t version : {2700u, 5500u, 7000u}) {
        SCOPED_TRACE(version);
        XoStack* main = stack("Alike");
        for (int i = 0; i < 3; ++i) {
            auto* card = new XoCard();
            card->setNameFromCString(("card " + std::to_string(i)).c_str());
            main->appendCard(card);
            card->setIdValue(main->newId());
            XoCustomPropertySet* set = nullptr;
            XoArrayRef array = nullptr;
            ASSERT_TRUE(card->findOrCreatePropertySet(kXoEmptyName, false, set));
            ASSERT_TRUE(set->ensureArray(array));
            ASSERT_TRUE(XoArrayStoreValue(array, true, Name("title").get(), Str("a title").get()));
            ASSERT_TRUE(XoArrayStoreValue(array, true, Name("notes").get(),
                                          Str(std::string(5000, 'n').c_str()).get()));
            ASSERT_TRUE(card->findOrCreatePropertySet(Name("geometry").get(), false, set));
            ASSERT_TRUE(set->ensureArray(array));
            XoAutoRef<XoArray> inner;
            ASSERT_TRUE(XoArrayCreateMutable(inner.out()));
            ASSERT_TRUE(XoArrayStoreValue(inner.get(), true, Name("label").get(), Str("point").get()));
            ASSERT_TRUE(XoArrayStoreValue(array, true, Name("origin").get(), inner.get()));
        }
        fs::path path = folder / ("alike" + std::to_string(version));
        ASSERT_EQ(saveFile(main, path, version), kXoIOStatusOk) << Result();
        Bytes saved = ReadFile(path);
        Bytes with_tail = saved + B({1, 2, 3, 4, 5});
        WriteFile(path, with_tail);

        std::vector<Bytes> again;
        for (bool from_memory : {true, false}) {
            SCOPED_TRACE(from_memory ? "memory" : "disk");
            XoIOHandle* handle =
                from_memory ? XoIOHandleCreateForData(with_tail.data(), uint32_t(with_tail.size()))
                            : XoSystemOpenFile(PathString(path).get(), kXoFileOpenRead, false, false, 0);
            ASSERT_NE(handle, nullptr);
            XoStack* read = nullptr;
            const char* error = nullptr;
            ASSERT_EQ(Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, read, error),
                      kXoIOStatusOk);
            XoLogicalFontTableFinish();
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(XoIOHandleTell(handle), int64_t(saved.size()));
            XoIOHandleClose(handle);
            fs::path copy = folder / (from_memory ? "from-memory" : "from-disk");
            EXPECT_EQ(saveFile(read, copy, version), kXoIOStatusOk);
            again.push_back(ReadFile(copy));
            Xodispatcher->destroyStack(read, false);
        }
        EXPECT_EQ(again[0], saved);
        EXPECT_EQ(again[1], saved);
    }
}

TEST_F(StackFileTest, AMacRomanFileIsReadWithItsCharset) {
    XoStack* mac = stack("x");
    ASSERT_TRUE(mac->setNameFromCString("Caf\x80"));
    ASSERT_EQ(saveFile(mac, folder / "mac", 5500), kXoIOStatusOk);
    Bytes bytes = ReadFile(folder / "mac");
    bytes[8] = 1; // the charset byte: Mac OS Roman
    WriteFile(folder / "mac", bytes);
    XoStack* back = nullptr;
    ASSERT_EQ(load(folder / "mac", back), kXoIOStatusOk) << Result();
    // Mac 0x80 is the capital A with diaeresis, 0xC4 in the native set.
    EXPECT_EQ(UTF8(XoNameGetString(back->getName())), "Caf\xC3\x84");
    EXPECT_TRUE(back->hasState(kXoStackStateMacCharset));
    EXPECT_FALSE(Xotranslatemac) << "the flag lasts only while the file is read";
}

TEST_F(StackFileTest, EveryReaderResultTextFromCraftedFiles) {
    XoStack* plain = stack("Plain");
    ASSERT_EQ(saveFile(plain, folder / "good", 7000), kXoIOStatusOk);
    Bytes good = ReadFile(folder / "good");
    auto with_header = [&](const char* header) {
        Bytes bytes = good;
        std::copy(header, header + 8, bytes.begin());
        return bytes;
    };
    EXPECT_EQ(loadBytes(with_header("ZARB9000")), kXoStackFileErrorNewer);
    EXPECT_EQ(loadBytes(with_header("ZARBA000")), kXoStackFileErrorNewer);
    // Cut short before the stack exists, inside the stack record, or without the end byte.
    EXPECT_EQ(loadBytes(Bytes(good.begin(), good.begin() + 9)), kXoStackFileErrorCorrupted);
    EXPECT_EQ(loadBytes(Bytes(good.begin(), good.begin() + 30)), kXoStackFileErrorCorrupted);
    EXPECT_EQ(loadBytes(Bytes(good.begin(), good.end() - 1)), kXoStackFileErrorCorrupted);
    Bytes wrong_kind = good;
    wrong_kind[12] = 4;
    EXPECT_EQ(loadBytes(wrong_kind), kXoStackFileErrorCorrupted);
    Bytes wrong_end = good;
    wrong_end.at(wrong_end.size() - 1) = 7;
    EXPECT_EQ(loadBytes(wrong_end), kXoStackFileErrorCorrupted);
    // A stack holding a control is refused, not read without it.
    Bytes control(good.begin(), good.end() - 1);
    control = control + B({kXoStackFileRecordPlayer, 0, 0, 0, 0});
    EXPECT_EQ(loadBytes(control), kXoStackFileErrorUnsupportedObjects);
    // Neither a binary stack nor a script-only one; a text-mode transfer's mark is replaced.
    EXPECT_EQ(loadBytes(Text("just some words\n")), kXoStackFileErrorNotAStack);
    Bytes legacy = Text("#!/bin/sh\r\n# Quentrix 2.4 stack\r\n");
    legacy.resize(300, 0);
    EXPECT_EQ(loadBytes(legacy), kXoStackFileErrorNotAStack);
    EXPECT_EQ(Xodispatcher->getFirstStack(), nullptr) << "no half-read stack is left";
}

TEST_F(StackFileTest, ATextModeTransferIsReportedByTheBinaryReader) {
    Bytes legacy = Text("#!/bin/sh\r\n# Quentrix 2.4 stack\r\n");
    legacy.resize(300, 0);
    XoIOHandle* handle = XoIOHandleCreateForData(legacy.data(), uint32_t(legacy.size()));
    XoStack* read = nullptr;
    const char* error = nullptr;
    EXPECT_EQ(Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, read, error), kXoIOStatusOk);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Result(), "stack was corrupted by a non-binary file transfer");
    XoIOHandleClose(handle);
}

TEST_F(StackFileTest, OldFilesMeanNoLimitBy1280By1024) {
    for (uint32_t version : {2400u, 2700u}) {
        XoStack* sized = stack("Sized");
        ASSERT_TRUE(sized->hasFlag(kXoStackFlagResizable));
        ASSERT_EQ(saveFile(sized, folder / "sized", version), kXoIOStatusOk);
        Bytes bytes = ReadFile(folder / "sized");
        // The four size limits follow the icon: patch the maximum to 1280 by 1024.
        Bytes limits = B({0, 32, 0, 32, 0xFF, 0xFF, 0xFF, 0xFF});
        auto at = std::search(bytes.begin(), bytes.end(), limits.begin(), limits.end());
        ASSERT_NE(at, bytes.end());
        at[4] = 0x05, at[5] = 0x00, at[6] = 0x04, at[7] = 0x00;
        WriteFile(folder / "sized", bytes);
        XoStack* back = nullptr;
        ASSERT_EQ(load(folder / "sized", back), kXoIOStatusOk) << Result();
        ASSERT_EQ(saveFile(back, folder / "again", 7000), kXoIOStatusOk);
        Bytes again = ReadFile(folder / "again");
        Bytes expected = version < 2700 ? B({0, 32, 0, 32, 0xFF, 0xFF, 0xFF, 0xFF})
                                        : B({0, 32, 0, 32, 0x05, 0x00, 0x04, 0x00});
        EXPECT_NE(std::search(again.begin(), again.end(), expected.begin(), expected.end()), again.end())
            << version;
        Xodispatcher->removeStack(back);
        delete back;
    }
}

TEST_F(StackFileTest, AReadOnlyTargetOrAFolderIsRefusedAndLeftAlone) {
    XoStack* plain = stack("Plain");
    fs::path target = folder / "locked";
    WriteFile(target, Text("previous"));
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(saveFile(plain, target, 7000), kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorNoPermission);
    EXPECT_EQ(ReadFile(target), Text("previous"));
    EXPECT_FALSE(fs::exists(folder / "locked~"));
    fs::create_directory(folder / "a folder");
    EXPECT_EQ(saveFile(plain, folder / "a folder", 7000), kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorNoPermission);
    // The mode refuses to save into the project's own main stack.
    XoModeSetProjectStack(plain);
    EXPECT_EQ(saveFile(plain, folder / "project", 7000), kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorInstaller);
    EXPECT_FALSE(fs::exists(folder / "project"));
    XoModeSetProjectStack(nullptr);
    // The same for a script-only project stack, as the installer's own is.
    XoStack* script_only = stack("ScriptOnly");
    ASSERT_TRUE(script_only->makeScriptOnly(Str("on startup\nend startup\n").get()));
    XoModeSetProjectStack(script_only);
    EXPECT_EQ(Xodispatcher->saveStack(script_only, Str((folder / "project.tvs").string().c_str()).get(), -1),
              kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorInstaller);
    EXPECT_FALSE(fs::exists(folder / "project.tvs"));
    XoModeSetProjectStack(nullptr);
    XoStack* nameless = stack("Nameless");
    EXPECT_EQ(Xodispatcher->saveStack(nameless, kXoEmptyString, -1), kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorNoFilename);
}

TEST_F(StackFileTest, AFailedSaveLeavesThePreviousFileAndNoBackup) {
    XoStack* plain = stack("Plain");
    fs::path target = folder / "doc";
    ASSERT_EQ(saveFile(plain, target, 7000), kXoIOStatusOk);
    Bytes previous = ReadFile(target);
    // A custom property that no stored form holds makes the record writer fail midway.
    XoCustomPropertySet* set = nullptr;
    ASSERT_TRUE(plain->findOrCreatePropertySet(kXoEmptyName, false, set));
    XoArrayRef array = nullptr;
    ASSERT_TRUE(set->ensureArray(array));
    ASSERT_TRUE(XoArrayStoreValue(array, true, Name("odd").get(), kXoNullTypeInfo));
    EXPECT_EQ(saveFile(plain, target, 7000), kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorWrite);
    EXPECT_EQ(ReadFile(target), previous);
    EXPECT_FALSE(fs::exists(folder / "doc~"));
}

TEST_F(StackFileTest, ALoneBackupIsKeptAndSavedFilesAreNoPrograms) {
    XoStack* plain = stack("Plain");
    fs::path target = folder / "doc";
    // What a failed recovery left: the only copy of the previous file.
    WriteFile(folder / "doc~", Text("the only copy"));
    uint16_t saved_mask = XoSystemSetUMask(022);
    EXPECT_EQ(saveFile(plain, target, 7000), kXoIOStatusOk) << Result();
    XoSystemSetUMask(saved_mask);
    EXPECT_EQ(ReadFile(folder / "doc~"), Text("the only copy"));
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // With a backup made by this save, a good save removes it.
    EXPECT_EQ(saveFile(plain, target, 7000), kXoIOStatusOk);
    EXPECT_FALSE(fs::exists(folder / "doc~"));
}

// The engine's file-type setting names the stack-file type only while the file is made: after a
// good save and after one whose file cannot be made it is the same string as before.
TEST_F(StackFileTest, TheFileTypeIsTheStackFileTypeWhileTheFileIsMade) {
    XoAutoRef<XoString> text_type = Str("ttxtTEXT");
    XoAutoRef<XoString> stack_type = Str("ZarbRSTK");
    XoStringRef saved_file_type = Xofiletype;
    XoStringRef saved_stack_type = Xostackfiletype;
    Xofiletype = text_type.get();
    Xostackfiletype = stack_type.get();
    {
        XoStackFileTypeScope scope;
        EXPECT_EQ(Xofiletype, stack_type.get());
        scope.restore();
        EXPECT_EQ(Xofiletype, text_type.get());
        scope.restore();
    }
    EXPECT_EQ(Xofiletype, text_type.get());
    XoStack* plain = stack("Plain");
    EXPECT_EQ(saveFile(plain, folder / "doc", 7000), kXoIOStatusOk) << Result();
    EXPECT_EQ(Xofiletype, text_type.get());
    EXPECT_EQ(saveFile(plain, folder / "no" / "doc", 7000), kXoIOStatusError);
    EXPECT_EQ(Result(), kXoStackFileErrorOpen);
    EXPECT_EQ(Xofiletype, text_type.get());
    // Without a stack-file type the setting stays.
    Xostackfiletype = nullptr;
    {
        XoStackFileTypeScope scope;
        EXPECT_EQ(Xofiletype, text_type.get());
    }
    EXPECT_EQ(Xofiletype, text_type.get());
    Xofiletype = saved_file_type;
    Xostackfiletype = saved_stack_type;
}

// In installer mode a stack is loaded by its path or by its leaf name in the current folder;
// the folders of XoPATH, PATH and the home folder are never searched.
TEST_F(StackFileTest, InstallerModeLoadsStacksByPathOnly) {
    XoStack* library = stack("Library");
    fs::path home = fs::path(getenv("HOME"));
    fs::create_directories(home / "stacks");
    fs::create_directories(folder / "elsewhere");
    ASSERT_EQ(saveFile(library, home / "stacks" / "lib.stack", 7000), kXoIOStatusOk);
    ASSERT_EQ(saveFile(library, folder / "elsewhere" / "other.stack", 7000), kXoIOStatusOk);
    XoStack* found = nullptr;
    EXPECT_EQ(Xodispatcher->loadStackFile(Str("lib.stack").get(), found), kXoIOStatusError);
    setenv("XoPATH", (folder / "elsewhere").string().c_str(), 1);
    EXPECT_EQ(Xodispatcher->loadStackFile(Str("other.stack").get(), found), kXoIOStatusError);
    unsetenv("XoPATH");
    // A path that does not open is tried by its leaf in the current folder.
    EXPECT_EQ(Xodispatcher->loadStackFile(Str("/nowhere/other.stack").get(), found), kXoIOStatusError);
    ASSERT_EQ(saveFile(library, folder / "here.stack", 7000), kXoIOStatusOk);
    EXPECT_EQ(Xodispatcher->loadStackFile(Str("/nowhere/here.stack").get(), found), kXoIOStatusOk)
        << Result();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(UTF8(found->getFileName()), (folder / "here.stack").string());
    Xodispatcher->removeStack(found);
    delete found;
    std::string path = (home / "stacks" / "lib.stack").string();
    EXPECT_EQ(Xodispatcher->loadStackFile(Str(path.c_str()).get(), found), kXoIOStatusOk) << Result();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(UTF8(found->getFileName()), path);
    // The same stack from the same file: the open one answers.
    XoStack* again = nullptr;
    EXPECT_EQ(Xodispatcher->loadStackFile(Str(path.c_str()).get(), again), kXoIOStatusOk);
    EXPECT_EQ(again, found);
    Xodispatcher->removeStack(found);
    delete found;
    EXPECT_EQ(Xodispatcher->loadStackFile(Str("missing.stack").get(), found), kXoIOStatusError);
}

} // namespace

namespace {

TEST_F(StackFileTest, BehaviorsReadFromAFileFindTheirObjectsAmongTheOpenStacks) {
    XoStack* library = stack("Library");
    Xodispatcher->appendStack(library);
    loose.erase(std::find(loose.begin(), loose.end(), library));

    XoStack* user = stack("User");
    auto* card = new XoCard();
    user->appendCard(card);
    card->setIdValue(user->newId());
    card->setBehaviorUse(XoParentScriptAcquire(card, 0, Name("library").get()));
    user->setBehaviorUse(XoParentScriptAcquire(user, 0, Name("Later").get()));
    ASSERT_EQ(saveFile(user, folder / "user", 7000), kXoIOStatusOk);
    XoStack* back = nullptr;
    ASSERT_EQ(load(folder / "user", back), kXoIOStatusOk) << Result();
    ASSERT_NE(back->getCurrentCard()->getBehaviorUse(), nullptr);
    EXPECT_EQ(back->getCurrentCard()->getBehaviorUse()->getParentObject(), library);
    EXPECT_NE(library->getStackFlags() & kXoStackFlagsBehaviorsRegistered, 0u);
    // A stack not loaded yet: the reference waits, blocked, and the stack is marked.
    EXPECT_EQ(back->getBehaviorUse()->getParentObject(), nullptr);
    EXPECT_TRUE(back->getBehaviorUse()->isBlocked());
    EXPECT_NE(back->getStackFlags() & kXoStackFlagsBehaviorsPending, 0u);
    // A blocked use is not searched again by a plain resolution...
    XoStack* later = new XoStack();
    later->setNameFromCString("Later");
    Xodispatcher->appendStack(later);
    EXPECT_TRUE(back->resolveBehaviors());
    EXPECT_EQ(back->getBehaviorUse()->getParentObject(), nullptr);
    // ...but the pass over the stacks loaded later tries it again. The mark stays.
    Xodispatcher->resolvePendingBehaviors();
    EXPECT_EQ(back->getBehaviorUse()->getParentObject(), later);
    EXPECT_NE(back->getStackFlags() & kXoStackFlagsBehaviorsPending, 0u);
}

} // namespace

namespace {

// A stack's font index is read before its font table: the stack and a card that set only their
// size keep it as their own through a save, at every version.
TEST_F(StackFileTest, AStackReadWithSubstacksHoldsThemOpenAndOneWithoutDoesNot) {
    // Only a main stack writes its substacks.
    XoStack* family = stack("Family");
    auto* sub = new XoStack();
    sub->setNameFromCString("Member");
    Xodispatcher->appendStack(family);
    loose.erase(std::find(loose.begin(), loose.end(), family));
    family->appendSubstack(sub);
    ASSERT_EQ(saveFile(family, folder / "family", 8100), kXoIOStatusOk);
    Xodispatcher->removeStack(family);
    delete family;
    XoStack* single = stack("Single");
    ASSERT_EQ(saveFile(single, folder / "single", 8100), kXoIOStatusOk);
    XoStack* family_back = nullptr;
    XoStack* single_back = nullptr;
    ASSERT_EQ(load(folder / "family", family_back), kXoIOStatusOk) << Result();
    ASSERT_EQ(load(folder / "single", single_back), kXoIOStatusOk) << Result();
    ASSERT_NE(family_back->getSubstacks(), nullptr);
    EXPECT_TRUE(family_back->holdsSubstacksOpen());
    EXPECT_EQ(family_back->getOpenCount(), 0u) << "the hold is not an open";
    EXPECT_FALSE(single_back->holdsSubstacksOpen());
}

TEST_F(StackFileTest, FontsOfTheStackAndItsCardsComeBackWithTheirOwnAttributes) {
    for (uint32_t version : {2400u, 5500u, 7000u}) {
        XoStack* sized = stack("Sized");
        ASSERT_TRUE(sized->setFontAttributes(kXoFontFlagTextSize, nullptr, 18, 0));
        auto* card = new XoCard();
        sized->appendCard(card);
        card->setIdValue(sized->newId());
        ASSERT_TRUE(
            card->setFontAttributes(kXoFontFlagTextFont | kXoFontFlagTextStyle, Name("Courier").get(), 0, 1));
        ASSERT_EQ(saveFile(sized, folder / "sized", version), kXoIOStatusOk);
        XoStack* back = nullptr;
        ASSERT_EQ(load(folder / "sized", back), kXoIOStatusOk) << Result();
        XoNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        EXPECT_EQ(back->getFontFlags() & 7, kXoFontFlagTextSize) << version;
        back->getFontAttributes(name, size, style);
        EXPECT_EQ(size, 18) << version;
        XoCard* card_back = back->getCurrentCard();
        EXPECT_EQ(card_back->getFontFlags() & 7, kXoFontFlagTextFont | kXoFontFlagTextStyle) << version;
        card_back->getFontAttributes(name, size, style);
        EXPECT_EQ(UTF8(XoNameGetString(name)), "Courier") << version;
        EXPECT_EQ(style, 1) << version;
        EXPECT_EQ(size, 18) << "the size comes from the stack";
        Xodispatcher->removeStack(back);
        delete back;
    }
}

} // namespace
