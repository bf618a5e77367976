// The network operations: sockets that are not open answer so, URL commands reach the message
// path or the local file, and host names are looked up on worker threads. Sockets that talk
// are tested by the script tests (tests/scripts/socket_*.tvs), which run the main loop.
#include "network/tests/network_test_support.h"

#include "exec/library_security.h"
#include "network/network_services.h"
#include "network/proxy_script.h"

#include <unistd.h>

#include <functional>

namespace {

// Runs network operations through the fixture's context and compares the status, the result text
// and the value handed out with fixed answers. Where a test loops over a table, the result is
// cleared or filled with a known text before each row, so that what the call did to it can be told
// afterwards. URL commands are observed through the global gLog, which the handlers of
// UrlLibraryObject append to, and through the global Xourlresult. Both are shared by all contexts,
// so the object has to be built, which empties them, before the first command is sent.
TEST_F(NetworkTest, SocketOperationsFindNoOpenSocket) {
    XoNameRef socket = XoNAME("localhost:8080");
    struct Case {
        const char* label;
        std::function<void(XoExecContext&)> run;
        const char* result;
    };
    const Case cases[] = {
        {"close", [&](XoExecContext& c) { XoNetworkExecCloseSocket(c, socket); }, "socket is not open"},
        {"read for", [&](XoExecContext& c) { XoNetworkExecReadFromSocketFor(c, socket, 5, 10, nullptr); },
         "socket is not open"},
        {"read until",
         [&](XoExecContext& c) {
             XoNetworkExecReadFromSocketUntil(c, socket, MakeNativeString("\n").get(), nullptr);
         },
         "socket is not open"},
        {"secure", [&](XoExecContext& c) { XoNetworkExecSecureSocket(c, socket, true, nullptr); },
         "socket is not open"},
        {"write",
         [&](XoExecContext& c) {
             XoNetworkExecWriteToSocket(c, socket, MakeNativeString("x").get(), nullptr);
         },
         "socket is not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows expect the same text, so without this a call that set nothing would pass on the
        // answer of the row before it.
        context.clearResult();
        c.run(context);
        EXPECT_EQ(context.status, kXoExecStatusNormal);
        EXPECT_EQ(Result(), c.result);
    }
    // The address functions answer in their value and leave the result alone.
    context.setResultCString("kept");
    XoAutoRef<XoString> local, peer, open;
    XoNetworkEvalHostAddress(context, socket, local.out());
    XoNetworkEvalPeerAddress(context, socket, peer.out());
    XoNetworkEvalOpenSockets(context, open.out());
    EXPECT_EQ(Utf8(local.get()), "not an open socket");
    EXPECT_EQ(Utf8(peer.get()), "not an open socket");
    // With no socket open the list is an empty text, not a message.
    EXPECT_EQ(Utf8(open.get()), "");
    EXPECT_EQ(Result(), "kept");
}

TEST_F(NetworkTest, DeleteUrl) {
    WriteBytes("a.txt", "x");
    WriteBytes("b.bin", "y");
    struct Case {
        std::string url;
        const char* result;
    };
    // The rows share their files and run in order: the first removes a.txt, which is why the
    // third, with the same URL, gets a message.
    const Case cases[] = {
        {"file:" + Path("a.txt"), ""},
        {"BINFILE:" + Path("b.bin"), ""},
        {"file:" + Path("a.txt"), "can't delete that file"}, // already gone
        {"resfile:" + Path("a.txt"), "not supported"},
        {"c:/a.txt", "invalid URL: c:/a.txt"},
        {"http://example.com/x", ""}, // no object: nothing handles it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        context.setResultCString("stale");
        // Rows that expect a message start from "stale" and so prove it is replaced. Rows that
        // expect an empty result start from an empty one and prove only that the call adds no
        // message.
        if (c.result[0] == '\0') context.clearResult();
        XoNetworkExecDeleteUrl(context, MakeNativeString(c.url).get());
        EXPECT_EQ(context.status, kXoExecStatusNormal);
        EXPECT_EQ(Result(), c.result);
    }
    // An empty result alone would not show that anything was deleted, so the disk is checked too.
    // The b.bin row also shows that the scheme may be in capitals.
    EXPECT_FALSE(std::filesystem::exists(Path("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(Path("b.bin")));
}

TEST_F(NetworkTest, UrlCommandsSendTheirMessages) {
    // The context is given the address of a member of this object, so it must live until the last
    // command of the test.
    UrlLibraryObject library;
    context.object = &library.object;
    XoNetworkExecLoadUrl(context, MakeNativeString("http://a/1").get(), XoNAME("done"));
    XoNetworkExecUnloadUrl(context, MakeNativeString("http://a/1").get());
    XoNetworkExecDeleteUrl(context, MakeNativeString("ftp://a/2").get());
    XoNetworkExecPostToUrl(context, MakeNativeString("k=v").get(), MakeNativeString("http://a/3").get());
    // Each handler appends one entry ending in a semicolon, so this single text proves the order
    // of the messages, their number and their parameters. A post passes the data first and the URL
    // second.
    EXPECT_EQ(Global("gLog"), "loadURL http://a/1 done;unloadURL http://a/1;deleteURL ftp://a/2;"
                              "postURL k=v http://a/3;");
    // This is the "with urlResult" part of the postURL handler's return.
    EXPECT_EQ(Global("Xourlresult"), "posted");
    // An invalid URL is not posted.
    XoNetworkExecPostToUrl(context, MakeNativeString("k=v").get(), MakeNativeString("c:/x").get());
    EXPECT_EQ(Result(), "invalid URL: c:/x");
    XoAutoRef<XoString> status;
    XoNetworkEvalUrlStatus(context, MakeNativeString("http://a/1").get(), status.out());
    EXPECT_EQ(Utf8(status.get()), "cached");
    EXPECT_EQ(context.status, kXoExecStatusNormal);

    // The two texts part ways: the first becomes the result, the second replaces "posted" in the
    // global.
    XoNetworkExecReturnWithUrlResult(context, MakeNativeString("header").get(),
                                     MakeNativeString("body").get());
    EXPECT_EQ(Result(), "header");
    EXPECT_EQ(Global("Xourlresult"), "body");
}

TEST_F(NetworkTest, HostNamesAndAddresses) {
    // One byte more than gethostname is told about stays zero, so the name is terminated even if
    // it fills the 64 bytes.
    char expected[65] = {};
    ASSERT_EQ(gethostname(expected, 64), 0);
    XoAutoRef<XoString> name;
    XoNetworkEvalHostName(context, name.out());
    EXPECT_EQ(Utf8(name.get()), expected);

    struct Case {
        const char* host;
        const char* addresses; // null: no address
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.0.0.1:80|request", "127.0.0.1"}, // the host part of a socket name
        {"", nullptr},
        {":80", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Both outcomes have to replace this text: a found address with an empty result, a host
        // without one with the message.
        context.setResultCString("stale");
        XoAutoRef<XoString> addresses;
        XoNetworkEvalHostNameToAddress(context, MakeNativeString(c.host).get(), nullptr, addresses.out());
        EXPECT_EQ(Utf8(addresses.get()), c.addresses != nullptr ? c.addresses : "");
        EXPECT_EQ(Result(), c.addresses != nullptr ? "" : "invalid host address");
    }
    XoAutoRef<XoString> local;
    XoNetworkEvalHostAddressToName(context, MakeNativeString("127.0.0.1:8080").get(), local.out());
    // The name given to the loopback address depends on the machine's configuration, so only its
    // presence is checked.
    EXPECT_NE(Utf8(local.get()), "");
    // The last row of the table left "invalid host address" here, so an empty result shows that a
    // successful lookup clears it.
    EXPECT_EQ(Result(), "");
    XoAutoRef<XoString> none;
    XoNetworkEvalHostAddressToName(context, MakeNativeString("").get(), none.out());
    EXPECT_EQ(Utf8(none.get()), "");
    EXPECT_EQ(Result(), "invalid host address");
}

TEST_F(NetworkTest, ProxyScriptAnswers) {
    XoAutoRef<XoString> url = MakeNativeString("http://a/"), host = MakeNativeString("a");
    XoAutoRef<XoString> before, with_script, again;
    XoNetworkEvalHttpProxyForUrl(context, url.get(), host.get(), before.out());
    XoNetworkEvalHttpProxyForUrlWithPac(
        context, url.get(), host.get(),
        MakeNativeString("function __FindProxyForURL(u, h) { return 'P ' + u + ' ' + h; }").get(),
        with_script.out());
    // This call passes no script, yet expects the same answer as the one before it: a script once
    // given stays in use for later lookups.
    XoNetworkEvalHttpProxyForUrl(context, url.get(), host.get(), again.out());
    EXPECT_EQ(Utf8(before.get()), "");
    EXPECT_EQ(Utf8(with_script.get()), "P http://a/ a");
    EXPECT_EQ(Utf8(again.get()), "P http://a/ a");
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    // The script outlives the call that brought it, so it is released here. Otherwise a later test
    // that expects no proxy would get its answer.
    XoProxyScriptRelease();
}

} // namespace
