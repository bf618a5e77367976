// Script-only stacks made from their text and saved back to it: the stack a header makes, its
// behavior by stack name, the mark and line ends kept through a save, and the refusals that
// leave the file as it was.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/parent_script.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/script_only_stack.h"
#include "stacks/stack.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class ScriptOnlyStackTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "script_only_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        for (XoStack* stack : made) {
            Xodispatcher->removeStack(stack);
            delete stack;
        }
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
        XoResultClear();
        ScriptErrorsFixture::TearDown();
    }

    // The bytes read as a stack file would be, the stack joined to the dispatcher.
    XoStack* read(const std::string& bytes, const std::string& path) {
        XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
        XoStack* stack = nullptr;
        EXPECT_EQ(XoScriptOnlyStackRead(MakeNativeString(path).get(), handle, uint32_t(bytes.size()), nullptr,
                                        stack),
                  0u);
        XoIOHandleClose(handle);
        if (stack != nullptr) {
            Xodispatcher->appendStack(stack);
            made.push_back(stack);
        }
        return stack;
    }
    static std::string Contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Result() {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoResultFetchValue(), text.out()));
        return Utf8(text.get());
    }
    uint32_t save(XoStack* stack, const fs::path& path) {
        return XoScriptOnlyStackSave(stack, MakeNativeString(path.string()).get());
    }

    fs::path folder;
    std::vector<XoStack*> made;
};

TEST_F(ScriptOnlyStackTest, TheHeaderMakesAnInvisibleStackWithOneCard) {
    XoStack* stack = read("script \"Lib\"\non a\n  put 1\nend a\n", "/x/lib.tvs");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(Utf8(XoNameGetString(stack->getName())), "Lib");
    EXPECT_EQ(Utf8(stack->getScript()), "on a\n  put 1\nend a\n");
    EXPECT_TRUE(stack->isScriptOnly());
    EXPECT_FALSE(stack->hasFlag(kXoObjectFlagVisible));
    EXPECT_EQ(stack->countCards(), 1u);
    EXPECT_EQ(Utf8(stack->getFileName()), "/x/lib.tvs");
    EXPECT_EQ(stack->getParent(), Xodispatcher);
    EXPECT_EQ(stack->getBehaviorUse(), nullptr);

    // Text that is no script-only stack makes none, and is no failure.
    XoIOHandle* handle = XoIOHandleCreateForData("on a\nend a\n", 11);
    XoStack* none = nullptr;
    EXPECT_EQ(XoScriptOnlyStackRead(kXoEmptyString, handle, 11, nullptr, none), 0u);
    EXPECT_EQ(none, nullptr);
    // Bytes the stream does not have are a failure.
    EXPECT_EQ(XoScriptOnlyStackRead(kXoEmptyString, handle, 40, nullptr, none), 2u);
    XoIOHandleClose(handle);
}

TEST_F(ScriptOnlyStackTest, ABehaviorNamedInTheHeaderIsKeptByName) {
    XoStack* base = read("script \"Base\"\n", "");
    XoStack* lib = read("script \"Lib\" with parentScript \"Base\"\n", "");
    ASSERT_NE(lib, nullptr);
    ASSERT_NE(lib->getBehaviorUse(), nullptr);
    EXPECT_EQ(lib->getBehaviorUse()->getParentObject(), base);

    // A behavior stack that is not loaded is still written back.
    XoStack* orphan = read("script \"Orphan\" with behavior \"Missing\"\r\nbody", "");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getBehaviorUse()->getParentObject(), nullptr);
    fs::path path = folder / "orphan.tvs";
    ASSERT_EQ(save(orphan, path), 0u) << Result();
    EXPECT_EQ(Contents(path), "\xEF\xBB\xBFscript \"Orphan\" with behavior \"Missing\"\r\nbody");
}

TEST_F(ScriptOnlyStackTest, ASaveKeepsTheMarkAndTheLineEndsAndLeavesNoTemporaryFile) {
    const std::string original = "\xEF\xBB\xBFscript \"Lib\"\r\non a\r\n  put 1\r\nend a\r\n";
    fs::path path = folder / "lib.tvs";
    Write(path, original);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    XoStack* stack = read(original, path.string());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(XoScriptOnlyStackSave(stack, kXoEmptyString), 0u) << Result();
    EXPECT_EQ(Contents(path), original);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // The file keeps its permissions.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A new file is not executable: it takes 0666 less the file-creation mask.
    fs::path fresh = folder / "fresh.tvs";
    mode_t mask = umask(022);
    ASSERT_EQ(save(stack, fresh), 0u) << Result();
    umask(mask);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(Utf8(stack->getFileName()), fresh.string());
}

TEST_F(ScriptOnlyStackTest, AStackReadFromMalformedUtf16SavesAFileThatReadsBack) {
    // UTF-16LE whose name ends in a high surrogate with no partner and whose script holds a lone
    // low surrogate.
    const std::string malformed("\xFF\xFEs\0c\0r\0i\0p\0t\0 \0\"\0W\0\x00\xD8\"\0\n\0o\0\x01\xDCk\0", 32);
    XoStack* stack = read(malformed, "");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(Utf8(XoNameGetString(stack->getName())), "W\xEF\xBF\xBD");
    EXPECT_EQ(Utf8(stack->getScript()), "o\xEF\xBF\xBDk");
    fs::path path = folder / "w.tvs";
    ASSERT_EQ(save(stack, path), 0u) << Result();
    const std::string saved = Contents(path);
    EXPECT_EQ(saved, "\xEF\xBB\xBFscript \"W\xEF\xBF\xBD\"\no\xEF\xBF\xBDk");
    // What was saved reads back to the same stack, and saves to the same bytes again.
    XoStack* again = read(saved, path.string());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(XoStringIsEqualTo(again->getScript(), stack->getScript(), kXoStringOptionsExact));
    ASSERT_EQ(XoScriptOnlyStackSave(again, kXoEmptyString), 0u) << Result();
    EXPECT_EQ(Contents(path), saved);
}

TEST_F(ScriptOnlyStackTest, RefusedSavesLeaveTheFileAsItWas) {
    XoStack* stack = read("script \"Lib\"\nbody\n", "");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(XoScriptOnlyStackSave(stack, kXoEmptyString), 2u);
    EXPECT_EQ(Result(), "stack does not have a filename");

    EXPECT_EQ(save(stack, folder), 2u);
    EXPECT_EQ(Result(), "can't open stack script file, no permission");

    fs::path locked = folder / "locked.tvs";
    Write(locked, "before");
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_EQ(save(stack, locked), 2u);
    EXPECT_EQ(Result(), "can't open stack script file, no permission");
    EXPECT_EQ(Contents(locked), "before");

    // A name the header cannot hold unquoted.
    fs::path target = folder / "target.tvs";
    Write(target, "before");
    for (const char* name : {"a\"b", "two\nlines", "x\" with behavior \"y"}) {
        stack->setNameFromCString(name);
        EXPECT_EQ(save(stack, target), 2u) << name;
        EXPECT_EQ(Result(), "can't save stack script file, name holds a quote or a line end") << name;
        EXPECT_EQ(Contents(target), "before");
    }

    // A folder that cannot be written to.
    stack->setNameFromCString("Lib");
    fs::path closed = folder / "closed";
    fs::create_directory(closed);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(closed.c_str(), W_OK) != 0) {
        EXPECT_EQ(save(stack, closed / "lib.tvs"), 2u);
        EXPECT_EQ(Result(), "can't open stack script file");
        EXPECT_TRUE(fs::is_empty(closed));
    }
    fs::permissions(closed, fs::perms::owner_all);

    // The installer's own project stack, saved by whatever path.
    XoModeSetProjectStack(stack);
    EXPECT_EQ(save(stack, target), 2u);
    EXPECT_EQ(Result(), "can't save into installer");
    EXPECT_EQ(Contents(target), "before");
    XoModeSetProjectStack(nullptr);
    EXPECT_EQ(save(stack, target), 0u) << Result();
}

} // namespace
