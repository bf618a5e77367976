// URL containers: which texts are URLs and local forms, reading and writing "file:" (text, with
// its encodings and line ends) and "binfile:" (bytes), the results that report failures, the
// getURL and putURL messages, and puts into, before and after a URL.
#include "network/tests/network_test_support.h"

#include "foundation/values/memory.h"
#include "network/url_verbs.h"
#include "script/interpreter/chunk.h"

namespace {

// Checks URL handling in layers: first the classification of plain texts, then XoUrlGet, XoUrlPut
// and the put with a mark against files in the test's folder, and last whole script handlers that
// read and write chunks of URLs. File tests compare the bytes on disk as well as the value and the
// result, because a failed file operation still answers true and shows only in the result. URLs
// that are not local are answered by handlers in a script object, so nothing goes over a network.
// The out-of-memory tests repeat one operation with a later allocation failing each time, until a
// run gets through.
TEST(UrlForms, ValidUrls) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The rows sit on the edges of the rule: "ab:c" has the shortest scheme that may stand before
    // a colon, "c:/path/file" is one letter short of it, and "ab:" lacks the text after the colon.
    // "1ab:c" and ":x" already fail on their first character, since a scheme starts with a letter.
    const Case cases[] = {
        {"http://example.com/a", true},
        {"mailto:someone", true},
        {"a+b-c.d:x", true},
        {"scheme", true}, // a scheme alone is the whole text
        {"ab:c", true},
        {"c:/path/file", false}, // a drive letter is no scheme
        {"ab:", false},          // nothing after the colon
        {"1ab:c", false},
        {"a b:c", false},
        {"", false},
        {":x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoUrlIsValid(MakeNativeString(c.text).get()), c.valid) << c.text;
}

TEST(UrlForms, LocalFormsIgnoreCaseAndNeedAPath) {
    struct Case {
        const char* text;
        XoUrlLocalForm form;
        uint32_t path_start;
    };
    const Case cases[] = {
        {"file:a.txt", kXoUrlLocalFormFile, 5},      {"FiLe:/tmp/a", kXoUrlLocalFormFile, 5},
        {"binfile:x", kXoUrlLocalFormBinFile, 8},    {"BINFILE:x", kXoUrlLocalFormBinFile, 8},
        {"resfile:x", kXoUrlLocalFormResFile, 8},    {"file:", kXoUrlLocalFormNone, 0},
        {"binfile:", kXoUrlLocalFormNone, 0},        {"files:x", kXoUrlLocalFormNone, 0},
        {"http://x/file:y", kXoUrlLocalFormNone, 0},
    };
    for (const Case& c : cases) {
        uint32_t start = 0;
        EXPECT_EQ(XoUrlGetLocalForm(MakeNativeString(c.text).get(), start), c.form) << c.text;
        // The start is written only when a form is found, so for the other rows it has no meaning.
        if (c.form != kXoUrlLocalFormNone) {
            EXPECT_EQ(start, c.path_start) << c.text;
        }
    }
}

TEST_F(NetworkTest, TextFilesDecodeTheirEncodingAndLineEnds) {
    struct Case {
        const char* label;
        // Rows with zero bytes give their length, since a plain literal would end at the first
        // zero. Some literals are split after a hex escape, because a following "c", "a", "f" or
        // "A" would be read as more digits of that escape.
        std::string bytes;
        std::u16string text;
    };
    // The UTF-32 mark begins with the same two bytes as the little-endian UTF-16 mark. Its row
    // therefore fails if the shorter mark is tried first: the text would then be a zero character,
    // "B" and another zero instead of "B". The UTF-16 row holds 41 00 and 2C 20, which are the
    // units 0041 and 202C.
    const Case cases[] = {
        {"native", "caf\xE9", u"caf\u00E9"},
        {"utf-8 mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         u"caf\u00E9"},
        {"utf-16 le mark",
         std::string("\xFF\xFE"
                     "A\0\x2C\x20",
                     6),
         u"A\u202C"},
        {"utf-16 be mark", std::string("\xFE\xFF\0A", 4), u"A"},
        {"utf-32 le mark",
         std::string("\xFF\xFE\0\0"
                     "B\0\0\0",
                     8),
         u"B"},
        {"crlf", "a\r\nb\r\n", u"a\nb\n"},
        {"cr", "a\rb", u"a\nb"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes("t.txt", c.bytes);
        XoAutoRef<XoValueHeader> text;
        ASSERT_TRUE(XoUrlGet(context, Url("file:", "t.txt").get(), text.out()));
        // The casts below hold only for a string, so a value of another type ends the test here.
        ASSERT_EQ(XoValueGetTypeCode(text.get()), kXoValueTypeCodeString);
        EXPECT_TRUE(XoStringIsEqualTo(static_cast<XoStringRef>(text.get()), MakeString(c.text).get(),
                                      kXoStringOptionsExact))
            << Utf8(static_cast<XoStringRef>(text.get()));
        // The same file as bytes is untouched.
        XoAutoRef<XoValueHeader> bytes;
        ASSERT_TRUE(XoUrlGet(context, Url("binfile:", "t.txt").get(), bytes.out()));
        EXPECT_EQ(Text(bytes.get()), c.bytes);
        EXPECT_EQ(Result(), "");
    }
}

TEST_F(NetworkTest, PutsWriteTextAsNativeLinesAndDataAsBytes) {
    struct Case {
        const char* scheme;
        XoAutoRef<XoValueHeader> value;
        std::string bytes;
    };
    // The scheme decides about line ends, not the type of the value: the text "a\r\nb" reaches
    // "binfile:" unchanged, while the same bytes as data go through text for "file:" and lose the
    // carriage return. In the first row both the pair and the lone carriage return become one line
    // feed.
    Case cases[] = {
        {"file:", Value(MakeString(u"caf\u00E9\r\nx\ry\n")), "caf\xE9\nx\ny\n"},
        {"file:", Value(MakeString(u"\u4E00")), "?"}, // no native form
        {"binfile:", Value(MakeData(std::string("\0\r\n\xFF", 4))), std::string("\0\r\n\xFF", 4)},
        {"binfile:", Value(MakeNativeString("a\r\nb")), "a\r\nb"},
        {"file:", Value(MakeData("a\r\nb")), "a\nb"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        context.setResultCString("stale");
        // All rows write the same file, so they also show that old content is replaced: the first
        // leaves nine bytes, the second just one.
        ASSERT_TRUE(XoUrlPut(context, Url(c.scheme, "out.txt").get(), c.value.get()));
        EXPECT_EQ(ReadBytes("out.txt"), c.bytes);
        EXPECT_EQ(Result(), "");
    }
}

TEST_F(NetworkTest, FailuresAreResultsAndGiveEmpty) {
    WriteBytes("present.txt", "x");
    // A folder exists but is no file, so reading it has to answer like a missing file and not with
    // a read error.
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        std::string url;
        const char* result;
    };
    // "file:" has no path and so is no local form, and with nothing after its colon it is no valid
    // URL either. It ends up with the same message as "no url".
    const Case cases[] = {
        {"file:" + Path("missing.txt"), "can't open file"},
        {"binfile:" + Path("missing.txt"), "can't open file"},
        {"file:" + Path("folder"), "can't open file"},
        {"resfile:" + Path("present.txt"), "not supported"},
        {"c:/windows/file.txt", "invalid URL: c:/windows/file.txt"},
        {"file:", "invalid URL: file:"},
        {"no url", "invalid URL: no url"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        XoAutoRef<XoValueHeader> value;
        // The get itself succeeds for every row: a script goes on with an empty value and finds
        // the reason in the result.
        ASSERT_TRUE(XoUrlGet(context, MakeNativeString(c.url).get(), value.out()));
        EXPECT_EQ(context.status, kXoExecStatusNormal);
        EXPECT_EQ(Text(value.get()), "");
        EXPECT_EQ(Result(), c.result);
    }
    // A put does not create missing folders, and it does not replace a folder by a file.
    const Case puts[] = {
        {"file:" + Path("no_folder/x.txt"), "can't open file"},
        {"binfile:" + Path("folder"), "can't open file"},
        {"c:/x", "invalid URL: c:/x"},
        {"resfile:" + Path("present.txt"), "not supported"},
    };
    for (const Case& c : puts) {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(XoUrlPut(context, MakeNativeString(c.url).get(), MakeNativeString("data").get()));
        EXPECT_EQ(Result(), c.result);
    }
    // The "resfile:" put named this file and must not have touched it.
    EXPECT_EQ(ReadBytes("present.txt"), "x");
}

TEST_F(NetworkTest, OtherUrlsGoThroughTheMessagePath) {
    // Without an object nothing answers: the value is empty.
    XoAutoRef<XoValueHeader> value;
    ASSERT_TRUE(XoUrlGet(context, MakeNativeString("http://example.com/").get(), value.out()));
    EXPECT_EQ(Text(value.get()), "");

    UrlLibraryObject library;
    context.object = &library.object;
    ASSERT_TRUE(XoUrlGet(context, MakeNativeString("http://example.com/a").get(), value.out()));
    // The handler returns empty, so this text can only have come through the URL result.
    EXPECT_EQ(Text(value.get()), "got http://example.com/a");
    ASSERT_TRUE(
        XoUrlPut(context, MakeNativeString("ftp://example.com/b").get(), MakeNativeString("v").get()));
    // putURL gets the value first and the URL second.
    EXPECT_EQ(Global("gLog"), "getURL http://example.com/a;putURL v ftp://example.com/b;");
    // An earlier answer does not pass for a request that nothing answers.
    context.object = nullptr;
    ASSERT_TRUE(XoUrlGet(context, MakeNativeString("http://example.com/unanswered").get(), value.out()));
    EXPECT_EQ(Text(value.get()), "");
    context.object = &library.object;
    // A handler that fails fails the get.
    XoAutoRef<XoValueHeader> failed;
    EXPECT_FALSE(XoUrlGet(context, MakeNativeString("http://fail.example/").get(), failed.out()));
    EXPECT_EQ(context.status, kXoExecStatusError);
    // The output is written only on success, so the handle is still null.
    EXPECT_EQ(failed.get(), nullptr);
}

TEST_F(NetworkTest, PutIntoBeforeAndAfterAUrl) {
    struct Case {
        uint32_t mode;
        XoAutoRef<XoValueHeader> value;
        uint32_t chunk_type; // 0: the whole URL
        uint32_t start, finish;
        std::string bytes;
    };
    // Offsets count from 0 and the finish is exclusive. In "ab\ncd" the line feed is at 2, so 3 to
    // 5 is "cd" and 0 to 1 is "a"; inserting after the latter gives "a>b\ncd".
    Case cases[] = {
        {kXoPutModeInto, Value(MakeNativeString("new")), 0, 0, 0, "new"},
        {kXoPutModeAfter, Value(MakeNativeString("+")), 0, 0, 0, "ab\ncd+"},
        {kXoPutModeBefore, Value(MakeNativeString("+")), 0, 0, 0, "+ab\ncd"},
        // Data joins as data: the bytes follow the content unchanged.
        {kXoPutModeAfter, Value(MakeData(std::string("\0\xFF", 2))), 0, 0, 0, std::string("ab\ncd\0\xFF", 7)},
        {kXoPutModeBefore, Value(MakeData("\r\n")), 0, 0, 0, "\r\nab\ncd"},
        // A marked range: into replaces it, before and after insert at its ends.
        {kXoPutModeInto, Value(MakeNativeString("XY")), kXoChunkTypeLine, 3, 5, "ab\nXY"},
        {kXoPutModeBefore, Value(MakeNativeString("<")), kXoChunkTypeLine, 3, 5, "ab\n<cd"},
        {kXoPutModeAfter, Value(MakeNativeString(">")), kXoChunkTypeChar, 0, 1, "a>b\ncd"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteBytes("u.bin", "ab\ncd");
        XoUrlChunkMark mark;
        XoAutoRef<XoString> url = Url("binfile:", "u.bin");
        mark.url = url.get();
        mark.chunkType = c.chunk_type;
        // Replacing the whole URL needs no old content, so that one case goes without a mark.
        if (c.mode != kXoPutModeInto || c.chunk_type != 0) {
            ASSERT_TRUE(XoNetworkMarkUrlContent(context, url.get(), mark.mark));
            // A fresh mark covers all five characters; the chunk rows narrow it by hand
            // afterwards.
            EXPECT_EQ(mark.mark.finish, 5u);
            if (c.chunk_type != 0) {
                mark.mark.start = c.start;
                mark.mark.finish = c.finish;
            }
        }
        context.setResultCString("stale");
        EXPECT_TRUE(XoNetworkExecPutIntoUrlMark(context, c.value.get(), c.mode, mark));
        // Marking the content hands its text over to the caller and the put only reads it, so it
        // is released here.
        XoValueRelease(mark.mark.text);
        EXPECT_EQ(ReadBytes("u.bin"), c.bytes);
        EXPECT_EQ(Result(), "");
    }
}

#ifdef TARVISH_FAULT_INJECTION
// Each allocation of a put and a get in turn fails: the operation fails (or copes) without a
// crash or a leak, and never reports success with a wrong value.
TEST_F(NetworkTest, OutOfMemoryFailsCleanly) {
    XoAutoRef<XoString> url = Url("file:", "f.txt");
    XoAutoRef<XoString> value = MakeString(u"line one\r\nline two \u00E9");
    bool succeeded = false;
    // The loop ends at the first n that lies beyond the allocations needed. The limit only keeps a
    // run that fails every time from going on forever.
    for (long n = 0; n < 200 && !succeeded; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        // A failed round leaves the error status behind, and the check for it below would then
        // pass without the next round having set it.
        context.status = kXoExecStatusNormal;
        XoMemoryFailAfter(n);
        bool put = XoUrlPut(context, url.get(), value.get());
        XoAutoRef<XoValueHeader> got;
        bool get = put && XoUrlGet(context, url.get(), got.out());
        // The checks below allocate too, so the failing is switched off before them.
        XoMemoryFailAfter(-1);
        XoErrorReset();
        if (get) {
            // The carriage return is lost on writing. The accented letter is one native byte in
            // the file and two bytes once the text is shown as UTF-8.
            EXPECT_EQ(Text(got.get()), "line one\nline two \xC3\xA9");
            succeeded = true;
        } else {
            EXPECT_EQ(context.status, kXoExecStatusError);
        }
    }
    EXPECT_TRUE(succeeded);
}
#endif

} // namespace

namespace {

// Chunks of URLs and bytes through a running handler: the script's view of the services.
class UrlChunkTest : public NetworkTest {
  protected:
    // Runs the statements in a handler, the n-th allocation of the run failing (-1: none), and
    // answers its status; gOut holds what they left.
    uint32_t Run(const std::string& statements, long fail_at = -1) {
        // The global is declared ahead of the handler so that the statements can store into gOut,
        // which outlives the object.
        std::string script = "global gOut\non t\n" + statements + "\nend t\n";
        XoScriptObject object;
        if (!object.setScript(MakeNativeString(script).get())) return 0;
        XoScriptHandler* handler = nullptr;
        if (object.getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("t"), handler) !=
            kXoExecStatusNormal)
            return 0;
#ifdef TARVISH_FAULT_INJECTION
        // Set only once the script is compiled and its handler found, so the count covers the
        // execution alone.
        XoMemoryFailAfter(fail_at);
        uint32_t status = object.execHandler(handler, nullptr);
        XoMemoryFailAfter(-1);
        return status;
#else
        (void)fail_at;
        return object.execHandler(handler, nullptr);
#endif
    }
    std::string Statements() const {
        std::string text = "\"file:" + Path("c.txt") + "\"";
        std::string bytes = "\"binfile:" + Path("c.txt") + "\"";
        return "  put \"ab\" & return & \"cd\" into url " + text + "\n" + "  put \"X\" into line 2 of url " +
               text + "\n" + "  put \"!\" after byte 1 of url " + bytes + "\n" + "  put url " + text +
               " into v\n" + "  put \"q\" into byte 2 of v\n" + "  put v & \"|\" & char 1 of line 2 of url " +
               text + " into gOut";
    }
};

TEST_F(UrlChunkTest, ChunksOfUrlsAndBytes) {
    ASSERT_EQ(Run(Statements()), kXoExecStatusNormal) << ExecErrors();
    EXPECT_EQ(Global("gOut"), "aqb\nX|X");
    // The "q" went into the variable, so the file keeps its "!".
    EXPECT_EQ(ReadBytes("c.txt"), "a!b\nX");
}

TEST_F(UrlChunkTest, FailuresOfTheUrlLibraryStopThePut) {
    // The handler of "fail.example" fails: the fetch for the line fails, and nothing is stored.
    std::string script = "on t\n  put \"z\" into line 2 of url \"http://fail.example/\"\nend t\n";
    XoScriptObject object;
    // The object that runs the put also holds the URL handlers, so its own messages reach them.
    // Its getURL throws for any URL.
    ASSERT_TRUE(object.setScript(
        MakeNativeString(script + "\n" +
                         "on getURL\n  throw \"failed\"\nend getURL\n"
                         "on putURL\n  global gOut\n  put \"stored\" into gOut\nend putURL\n")
            .get()));
    XoVariableEnsureGlobal(XoNAME("gOut"))->setValue(kXoEmptyString);
    XoScriptHandler* handler = nullptr;
    ASSERT_EQ(object.getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("t"), handler),
              kXoExecStatusNormal);
    EXPECT_EQ(object.execHandler(handler, nullptr), kXoExecStatusError);
    // The handler's thrown value is the error the caller sees.
    EXPECT_EQ(ExecErrors(), "failed");
    // putURL would have stored a text here, so the empty global shows that the put stopped at the
    // failed fetch.
    EXPECT_EQ(Global("gOut"), "");
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(UrlChunkTest, OutOfMemoryFailsCleanly) {
    std::string statements = Statements();
    bool succeeded = false;
    for (long n = 0; n < 2000 && !succeeded; n++) {
        SCOPED_TRACE(testing::Message() << "allocation " << n);
        // Each round starts without the file and with an empty gOut, so that nothing written by a
        // round that failed halfway can help the next one.
        std::filesystem::remove(Path("c.txt"));
        XoVariableEnsureGlobal(XoNAME("gOut"))->setValue(kXoEmptyString);
        uint32_t status = Run(statements, n);
        XoErrorReset();
        // The error lists are global and would carry the errors of this round into the next.
        ASSERT_TRUE(Xoexecerrors.clear());
        ASSERT_TRUE(Xoparseerrors.clear());
        if (status == kXoExecStatusNormal) {
            // A normal status must come with the full text; an allocation failure lost on the way
            // would show here as a wrong value.
            EXPECT_EQ(Global("gOut"), "aqb\nX|X");
            succeeded = true;
        }
    }
    EXPECT_TRUE(succeeded);
}
#endif

} // namespace
