/*
 * Pins down how endpoint URLs are parsed, how raw reply bytes become a status, headers and body,
 * and how a full exchange behaves over a real socket. The parsing tests are tables of inputs and
 * expected results that need no network. The exchange tests start a loopback server whose handler
 * returns a scripted reply, send one request to it, and then check the response, the request the
 * server recorded, or the kind of failure thrown.
 */
#include "HTTPClient.h"
#include "JSONReply.h"

#include <gtest/gtest.h>

using namespace ZelvoMCPBridge;
using namespace ZelvoMCPBridgeTests;
using namespace std::chrono_literals;

namespace {

// Throws instead of returning an empty optional, so a mistyped test URL fails with its text rather
// than as a puzzling client error.
EndpointURL url(const std::string& text)
{
    auto parsed = EndpointURL::parse(text);
    if (!parsed)
        throw std::runtime_error("unparseable test URL " + text);
    return *parsed;
}

} // namespace

TEST(EndpointURL, ParsesHTTPURLs)
{
    struct Row {
        const char* description;
        const char* text;
        const char* host;
        const char* hostHeader;
        const char* path;
    } rows[] = {
        { "default endpoint", "http://127.0.0.1:9712/mcp", "127.0.0.1", "127.0.0.1:9712", "/mcp" },
        { "no port", "http://example.test/mcp", "example.test", "example.test", "/mcp" },
        { "port 80 written out", "http://example.test:80/", "example.test", "example.test:80", "/" },
        { "empty path, query and fragment", "http://h:1?x=1#f", "h", "h:1", "" },
        { "IPv6 literal is bracketed in Host", "http://[::1]:9712/mcp", "::1", "[::1]:9712", "/mcp" },
        { "user information is dropped", "http://user:secret@h:5/p", "h", "h:5", "/p" },
        { "scheme in capitals", "HTTP://h/p", "h", "h", "/p" },
        { "empty port names none", "http://h:/p", "h", "h", "/p" },
        { "no authority: no host", "http:mcp", "", "", "mcp" },
        { "port that is no TCP port still parses", "http://h:99999/p", "h", "h:99999", "/p" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto parsed = EndpointURL::parse(row.text);
        ASSERT_TRUE(parsed);
        // The original text is kept whole, including the user information and query that the other
        // fields leave out.
        EXPECT_EQ(parsed->text, row.text);
        EXPECT_EQ(parsed->host, row.host);
        EXPECT_EQ(parsed->hostHeader(), row.hostHeader);
        EXPECT_EQ(parsed->path, row.path);
    }
}

TEST(EndpointURL, RefusesWhatItCannotSpeakTo)
{
    // Besides foreign schemes and missing parts, the list holds raw spaces and line breaks. A host
    // with CR LF in it must not parse, because the host ends up in a request header, where a line
    // break would start another header.
    for (const char* text : { "", "https://127.0.0.1:9712/mcp", "ftp://h/", "127.0.0.1:9712/mcp", "/mcp",
                              "http://h/a b", "http://[::1/mcp", "http://h:12a/", "http://h\r\nX: y/",
                              "http://[zz]/", "://h/" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EndpointURL::parse(text));
    }
}

TEST(HTTPResponseParsing, AcceptsWhatServersSend)
{
    // The body column shows that this parser takes everything after the blank line:
    // "Content-Length: 2" followed by "abcdef" still gives six bytes. A chunked body is the
    // exception and comes back decoded, with the coding name matched in any letter case.
    struct Row {
        const char* description;
        std::string received;
        std::int64_t status;
        std::map<std::string, std::string> headers;
        std::string body;
    } rows[] = {
        { "head without body", "HTTP/1.1 204 No Content\r\n\r\n", 204, {}, "" },
        { "status line without reason phrase", "HTTP/1.1 200\r\nA: b\r\n\r\nx", 200, { { "a", "b" } }, "x" },
        { "names lower-cased, values trimmed, later repeat wins",
          "HTTP/1.1 200 OK\r\nMcp-Session-Id: \t first  \r\nmcp-session-ID:  second  value \t\r\n\r\n", 200,
          { { "mcp-session-id", "second  value" } }, "" },
        { "lines without colon and folded lines are skipped",
          "HTTP/1.1 200 OK\r\nnot a header\r\n continued: value\r\n\r\n", 200, { { " continued", "value" } }, "" },
        { "body is everything after the head, whatever Content-Length says",
          "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcdef", 200, { { "content-length", "2" } }, "abcdef" },
        { "chunked body is decoded",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\n\r\n", 200,
          { { "transfer-encoding", "Chunked" } }, "Wikipedia" },
        { "signed status", "HTTP/1.1 +500 Oops\r\n\r\n", 500, {}, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        HTTPResponse response = parseHTTPResponse(row.received);
        // A folded line is not joined to the one before it. " continued: value" has a colon, so it
        // becomes a header of its own whose name keeps the leading blank, while "not a header" has
        // none and disappears.
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.headers, row.headers);
        EXPECT_EQ(response.body, row.body);
    }
}

TEST(HTTPResponseParsing, RejectsWhatIsNoHTTPReply)
{
    // Each row breaks the head in one way, and every such break has to surface as the same failure
    // kind and detail. "+-200" matters because a single sign is accepted elsewhere, so only the
    // second one makes it invalid.
    struct Row {
        const char* description;
        std::string received;
    } rows[] = {
        { "nothing", "" },
        { "head never ends", "HTTP/1.1 200 OK\r\nA: b\r\n" },
        { "status line of one piece", "HTTP/1.1\r\n\r\n" },
        { "status not a number", "HTTP/1.1 OK 200\r\n\r\n" },
        { "status with a double sign", "HTTP/1.1 +-200 OK\r\n\r\n" },
        { "status past 64 bits", "HTTP/1.1 99999999999999999999 OK\r\n\r\n" },
        { "head not UTF-8", "HTTP/1.1 200 OK\r\nA: \xff\r\n\r\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        try {
            parseHTTPResponse(row.received);
            // Reached only when no exception was thrown, which is the failure this test looks for.
            ADD_FAILURE() << "parsed";
        } catch (const HTTPFailure& failure) {
            EXPECT_EQ(failure.kind(), HTTPFailure::Kind::badServerResponse);
            EXPECT_EQ(failure.detail(), "NSURLErrorDomain -1011");
        }
    }
}

TEST(ChunkedDecoding, KeepsWhatArrivedIntact)
{
    // Decoding never reports an error; it returns the chunks that arrived complete before the
    // first problem. In the cut-off row the size "10" is hexadecimal, so 16 bytes are due but only
    // the 5 of "short" arrive, and that chunk is dropped whole, leaving "abc". A missing CR LF
    // after the data is tolerated: the next size is then read straight after "abc".
    struct Row {
        const char* description;
        std::string body;
        std::string decoded;
    } rows[] = {
        { "two chunks and the last", "4\r\nabcd\r\n5\r\nefghi\r\n0\r\n\r\n", "abcdefghi" },
        { "extensions after the size", "4;name=value;x\r\nabcd\r\n0;end\r\n\r\n", "abcd" },
        { "upper- and lower-case hex", "A\r\n0123456789\r\nb\r\nabcdefghijk\r\n0\r\n\r\n", "0123456789abcdefghijk" },
        { "blanks around the size", " 3 \r\nabc\r\n0\r\n\r\n", "abc" },
        { "cut off inside a chunk", "3\r\nabc\r\n10\r\nshort", "abc" },
        { "chunk without its CR LF", "3\r\nabc2\r\nde\r\n0\r\n\r\n", "abcde" },
        { "no last chunk", "3\r\nabc\r\n", "abc" },
        { "size not hex", "3\r\nabc\r\nzz\r\nmore\r\n", "abc" },
        { "negative size", "3\r\nabc\r\n-2\r\nxy\r\n", "abc" },
        { "size past 64 bits", "3\r\nabc\r\nfffffffffffffffff\r\nxy\r\n", "abc" },
        { "only semicolons", ";;\r\nabc\r\n", "" },
        { "plus sign", "+3\r\nabc\r\n0\r\n\r\n", "abc" },
        { "empty", "", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Sizes are hexadecimal in either case: "A" takes the ten digits and "b" the eleven
        // letters after them.
        EXPECT_EQ(decodeChunked(row.body), row.decoded);
    }
}

TEST(HTTPClient, WritesOneRequestWithItsHeaders)
{
    // The handler replies the same to any request; what matters here is the request the server
    // records.
    LoopbackServer server([](const HTTPRequest&) { return jsonReply(200, "{}"); });
    // The URL carries a query and a fragment, and the caller asks for keep-alive. The checks below
    // expect neither to reach the wire: the target is the bare path, and the client's own
    // "Connection: close" wins over the caller's header.
    HTTPResponse response = sendHTTPRequest(url(server.url("/mcp?ignored=1#f")), "POST",
                                            { { "Content-Type", "application/json" }, { "Connection", "keep-alive" } },
                                            "{\"a\":1}", 10s);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{}");

    auto requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    const HTTPRequest& request = requests[0];
    EXPECT_EQ(request.head.substr(0, request.head.find("\r\n")), "POST /mcp HTTP/1.1");
    EXPECT_EQ(request.header("host"), "127.0.0.1:" + std::to_string(server.port()));
    // The body {"a":1} is seven bytes long.
    EXPECT_EQ(request.header("content-length"), "7");
    EXPECT_EQ(request.header("connection"), "close");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.body, "{\"a\":1}");
}

TEST(HTTPClient, EmptyPathAndEmptyBody)
{
    LoopbackServer server([](const HTTPRequest&) { return jsonReply(200); });
    sendHTTPRequest(url("http://127.0.0.1:" + std::to_string(server.port())), "DELETE", {}, "", 10s);
    auto requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "DELETE");
    // A URL without a path still needs a request target, so "/" is sent in its place. The length
    // header is present even for an empty body.
    EXPECT_EQ(requests[0].target, "/");
    EXPECT_EQ(requests[0].header("content-length"), "0");
}

TEST(HTTPClient, SpeaksToIPv6Literals)
{
    LoopbackServer server([](const HTTPRequest&) { return jsonReply(200, "{}"); }, { .address = "::1" });
    // Not every machine has an IPv6 loopback address, so a server that could not listen skips the
    // test instead of failing it.
    if (!server.isListening())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    HTTPResponse response = sendHTTPRequest(url(server.url("/mcp")), "POST", {}, "{}", 10s);
    EXPECT_EQ(response.status, 200);
    auto requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    // The address is connected to without brackets but has to be written with them here, or its
    // colons would run into the one before the port.
    EXPECT_EQ(requests[0].header("host"), "[::1]:" + std::to_string(server.port()));
}

TEST(HTTPClient, ReadsChunkedRepliesInPieces)
{
    // Larger than one receive, so the reply arrives in several pieces.
    std::string payload(300 * 1024, 'x');
    // The handler captures payload by reference; payload is declared first and therefore outlives
    // the server.
    LoopbackServer server([&](const HTTPRequest&) {
        std::string bytes = "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n";
        // The 307200 bytes become four chunks of 70000, announced as 11170 in hexadecimal, and a
        // last one of 27200, announced as 6A40. Each size line also carries an extension that must
        // not leak into the body.
        for (size_t offset = 0; offset < payload.size(); offset += 70000) {
            std::string chunk = payload.substr(offset, 70000);
            char size[32];
            std::snprintf(size, sizeof size, "%zX;chunk-ext=\"a\"\r\n", chunk.size());
            bytes += size + chunk + "\r\n";
        }
        return HTTPReply::raw(bytes + "0\r\n\r\n", false);
    });
    HTTPResponse response = sendHTTPRequest(url(server.url("/mcp")), "POST", {}, "{}", 10s);
    EXPECT_EQ(response.body, payload);
}

TEST(HTTPClient, FailuresAndTheirDetails)
{
    // A port that was just free: nothing listens there.
    int closedPort;
    {
        // The probe server is destroyed at the end of this block, which frees the port while its
        // number is kept for the refused row.
        LoopbackServer probe([](const HTTPRequest&) { return jsonReply(200); });
        closedPort = probe.port();
    }
    // Without Content-Length or chunks only the server's close ends a reply.
    LoopbackServer neverCloses([](const HTTPRequest&) {
        return HTTPReply::raw("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{}", true);
    });
    // The reply has no valid status line, so it must be reported as a bad response rather than as
    // a connection error.
    LoopbackServer garbage([](const HTTPRequest&) { return HTTPReply::raw("SSH-2.0-not-http\r\n", false); });

    // The long time-outs are deliberate: a refused port has 60 seconds to spare, so passing the
    // limit below proves that the refusal itself ended the exchange. Only the reply that never
    // ends is meant to run into its time-out, hence 300 ms. The two port rows parse as URLs, since
    // parsing does not check the range, and are refused only when sending. The number 111 is
    // ECONNREFUSED on Linux.
    struct Row {
        const char* description;
        std::string url;
        std::chrono::duration<double> timeout;
        HTTPFailure::Kind kind;
        std::string detail;
    } rows[] = {
        { "refused port fails at once", "http://127.0.0.1:" + std::to_string(closedPort) + "/mcp", 60s,
          HTTPFailure::Kind::connection, "ECONNREFUSED 111" },
        { "reply that never ends times out", neverCloses.url("/mcp"), 300ms, HTTPFailure::Kind::timedOut,
          "NSURLErrorDomain -1001" },
        { "no HTTP reply", garbage.url("/mcp"), 10s, HTTPFailure::Kind::badServerResponse, "NSURLErrorDomain -1011" },
        { "URL without host", "http:mcp", 10s, HTTPFailure::Kind::badURL, "NSURLErrorDomain -1000" },
        { "port past 16 bits", "http://127.0.0.1:70000/", 10s, HTTPFailure::Kind::badURL, "NSURLErrorDomain -1000" },
        { "port 0", "http://127.0.0.1:0/", 10s, HTTPFailure::Kind::badURL, "NSURLErrorDomain -1000" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // Measured per row, so one slow failure cannot hide behind quick ones.
        auto start = std::chrono::steady_clock::now();
        try {
            sendHTTPRequest(url(row.url), "POST", {}, "{}", row.timeout);
            ADD_FAILURE() << "succeeded";
        } catch (const HTTPFailure& failure) {
            EXPECT_EQ(failure.kind(), row.kind);
            EXPECT_EQ(failure.detail(), row.detail);
        }
        // None of these may wait for a time-out it does not name.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }
}

TEST(HTTPClient, CompleteRepliesEndWhileTheServerKeepsTheConnection)
{
    // Each reply shows its own end in a different way: a byte count, a last chunk with or without
    // trailers, or a 204 status, which by the HTTP rules has no body. The client must stop there.
    // If it waited for the connection to close, the 30 second time-out would throw and fail the
    // row.
    struct Row {
        const char* description;
        std::string reply;
        std::int64_t status;
        std::string body;
    } rows[] = {
        { "Content-Length", "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 9\r\n\r\n{\"a\":[1]}", 200, "{\"a\":[1]}" },
        { "Content-Length 0", "HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\n\r\n", 202, "" },
        { "last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;x=y\r\n{}\r\n0\r\n\r\n", 200, "{}" },
        { "last chunk with trailers", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n 2 \r\n{}\r\n0\r\nX-T: 1\r\n\r\n", 200, "{}" },
        { "no content", "HTTP/1.1 204 No Content\r\n\r\n", 204, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        LoopbackServer server([&](const HTTPRequest&) { return HTTPReply::raw(row.reply, true); });
        HTTPResponse response = sendHTTPRequest(url(server.url("/mcp")), "POST", {}, "{}", 30s);
        EXPECT_EQ(response.status, row.status);
        // Trailers after the last chunk are not part of the body, so that row still yields just
        // {}.
        EXPECT_EQ(response.body, row.body);
    }
}

TEST(HTTPClient, CancellationEndsAWaitingExchange)
{
    // The head lacks its closing blank line, so the reply can never count as complete and the
    // client has to keep waiting.
    LoopbackServer neverCloses([](const HTTPRequest&) { return HTTPReply::raw("HTTP/1.1 200 OK\r\n", true); });
    CancellationSignal cancel;
    std::thread canceller([&] {
        // Waiting for the request makes sure the exchange is under way before it is cancelled;
        // otherwise the test might only cover a signal raised before the start.
        neverCloses.waitForRequests(1);
        cancel.cancel();
    });
    try {
        sendHTTPRequest(url(neverCloses.url("/mcp")), "POST", {}, "{}", 60s, &cancel);
        ADD_FAILURE() << "succeeded";
    } catch (const HTTPFailure& failure) {
        // The kind tells a cancellation apart from the 60 second time-out, which would also end
        // the exchange.
        EXPECT_EQ(failure.kind(), HTTPFailure::Kind::cancelled);
    }
    // The thread uses the server and the signal by reference, so it has to finish before they are
    // destroyed.
    canceller.join();
}
