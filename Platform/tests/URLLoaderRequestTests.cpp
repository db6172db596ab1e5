/*
 * Checks what a request sends and what its response reports, against small servers on the loopback
 * address that record each request and often echo it in the reply. A request can name its method,
 * fields, body and allowed schemes, and choose whether redirects are followed, response fields
 * collected and the connection kept. Refusals arrive as URLError codes. The later tests reuse one
 * kept handle for differing requests, since settings left over from the one before are the risk
 * there.
 */
#include "Platform/URLError.h"
#include "Platform/URLLoader.h"

#include <TestSupport/LoopbackServer.h>

#include <gtest/gtest.h>

using namespace Platform;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;

namespace {

// Gives unknown when the load succeeds, so a test that expects any other code also fails if
// nothing was refused.
URLError::Code codeOf(const URLRequest& request)
{
    try {
        URLLoader::load(request);
    } catch (const URLError& error) {
        return error.code();
    }
    return URLError::Code::unknown;
}

}

TEST(URLLoaderRequest, MethodsHeadersAndResponseHeaders)
{
    // The reply shows what arrived: the method and range come back as fields and a POST body as
    // the body. Only a GET with a range is answered with 206.
    LoopbackServer server([](const HTTPRequest& request) {
        std::string extra = "Accept-Ranges: bytes\r\nX-Method: " + request.method + "\r\nX-Range: " + request.header("range") + "\r\n";
        return HTTPReply::make(request.method == "GET" && request.has("range") ? 206 : 200, request.method == "POST" ? request.body : "body",
            "text/plain", extra);
    });
    URLRequest head { *URL::parse(server.url("/clip.mp4")) };
    head.httpMethod = "HEAD";
    auto headResponse = URLLoader::load(head);
    EXPECT_EQ(headResponse.statusCode, 200);
    EXPECT_TRUE(headResponse.data.empty()) << "HEAD reads no body";
    // Field names are looked up without regard to case: the server wrote Accept-Ranges and
    // X-Method. A field that was not sent gives an empty optional.
    EXPECT_EQ(headResponse.value("accept-ranges"), "bytes");
    EXPECT_EQ(headResponse.value("X-METHOD"), "HEAD");
    EXPECT_FALSE(headResponse.value("Content-Range"));

    URLRequest ranged { *URL::parse(server.url("/clip.mp4")) };
    ranged.setValue("bytes=0-1", "Range");
    auto rangedResponse = URLLoader::load(ranged);
    EXPECT_EQ(rangedResponse.statusCode, 206);
    EXPECT_EQ(rangedResponse.value("X-Range"), "bytes=0-1");

    URLRequest post { *URL::parse(server.url("/api")) };
    post.httpMethod = "POST";
    post.httpBody = dataFromString("{\"a\":1}");
    post.setValue("application/json", "Content-Type");
    auto posted = URLLoader::load(post);
    EXPECT_EQ(std::string(posted.data.begin(), posted.data.end()), "{\"a\":1}");
    auto requests = server.waitForRequests(3);
    ASSERT_GE(requests.size(), 3u);
    // Requests are listed as they arrived: HEAD, the ranged GET, then this POST at index 2.
    EXPECT_EQ(requests[2].header("content-type"), "application/json");
}

TEST(URLLoaderRequest, AllowedSchemesAndRefusedFields)
{
    LoopbackServer server(200, "ok");
    URLRequest onlySecure { *URL::parse(server.url("/")) };
    // The server is up and speaks plain http, so the error can come only from the list of schemes,
    // not from a failed connection.
    onlySecure.allowedSchemes = { "https" };
    EXPECT_EQ(codeOf(onlySecure), URLError::Code::unsupportedURL);

    URLRequest noFiles { URL::fileURL("/etc/hostname") };
    noFiles.allowedSchemes = { "http", "https" };
    EXPECT_EQ(codeOf(noFiles), URLError::Code::unsupportedURL);

    URLRequest injected { *URL::parse(server.url("/")) };
    // The line break would end this field and begin another one. The whole request is refused; the
    // value is not cut or cleaned up.
    injected.setValue("x\r\nX-Injected: yes", "X-Note");
    EXPECT_EQ(codeOf(injected), URLError::Code::badURL);
    URLRequest badMethod { *URL::parse(server.url("/")) };
    // A method with a space and a line break could write a request line of its own, so it is
    // refused with the same code.
    badMethod.httpMethod = "GET /other HTTP/1.1\r\n";
    EXPECT_EQ(codeOf(badMethod), URLError::Code::badURL);
}

TEST(URLLoaderRequest, RedirectsFollowedOnlyWhenAllowed)
{
    LoopbackServer target(200, "moved here");
    // The redirect leads to a second server, whose own list of requests shows whether it was
    // followed.
    LoopbackServer server(HTTPReply::make(302, "", "text/plain", "Location: " + target.url("/there") + "\r\n"));
    URLRequest request { *URL::parse(server.url("/here")) };
    EXPECT_EQ(URLLoader::load(request).statusCode, 200);

    request.followsRedirects = false;
    auto response = URLLoader::load(request);
    EXPECT_EQ(response.statusCode, 302);
    // When not followed, the 302 is an ordinary response, and the caller can read the new address
    // from it.
    EXPECT_EQ(response.value("Location"), target.url("/there"));
    EXPECT_EQ(target.requests().size(), 1u) << "only the first request reached the target";
}

TEST(URLLoaderRequest, KeptConnectionStillReportsEachAnswer)
{
    // The kept handle carries no option of one request into the next: method, body and redirects are reset.
    LoopbackServer server([](const HTTPRequest& request) {
        return HTTPReply::make(200, request.method + ":" + request.body, "text/plain");
    });
    URLRequest post { *URL::parse(server.url("/a")) };
    post.httpMethod = "POST";
    post.httpBody = dataFromString("x");
    post.reusesConnection = true;
    EXPECT_EQ(stringFromData(URLLoader::load(post).data), "POST:x");
    URLRequest get { *URL::parse(server.url("/b")) };
    get.reusesConnection = true;
    // The echo is the method, a colon and the body. Nothing after the colon shows that the x of
    // the POST before was not sent again.
    EXPECT_EQ(stringFromData(URLLoader::load(get).data), "GET:");
}

TEST(URLLoaderRequest, FailedHandshakeIsASecureConnectionFailure)
{
    LoopbackServer plain(200, "not TLS");
    std::string address = plain.url("/");
    // Replaces the four letters of "http" and keeps host and port, so a TLS handshake meets a
    // server that answers in plain text.
    address.replace(0, 4, "https");
    EXPECT_EQ(codeOf(URLRequest { *URL::parse(address) }), URLError::Code::secureConnectionFailed);
}

TEST(URLLoaderRequest, ResponseFieldsLeftOutOnlyWhenNotCollected)
{
    // Over one kept handle, alternately: a handle whose header function was dropped but whose header data was
    // left set would write the fields into the body.
    LoopbackServer server([](const HTTPRequest&) { return HTTPReply::make(200, "body", "text/plain", "X-Field: here\r\n"); });
    // This order covers both changes on the kept handle, from not collecting to collecting and
    // back.
    for (bool collects : { false, true, false }) {
        URLRequest request { *URL::parse(server.url("/fields")) };
        request.reusesConnection = true;
        request.collectsResponseHeaders = collects;
        URLResponse response = URLLoader::load(request);
        EXPECT_EQ(stringFromData(response.data), "body") << collects;
        EXPECT_EQ(response.value("X-Field"), collects ? std::optional<std::string>("here") : std::nullopt);
        EXPECT_EQ(response.headers.empty(), !collects);
    }
}

TEST(URLLoaderRequest, KeptHandleSendsWhatTheRequestSendsAlone)
{
    // A kept handle keeps its options when the next request has the same setup: whatever differs between the
    // two (fields, body, method, compression) must not leak from the first into the second.
    LoopbackServer server([](const HTTPRequest& request) { return HTTPReply::make(200, request.method + ":" + request.body, "text/plain"); });
    // Builds a request that uses the kept handle. Without a body httpBody is left unset, which is
    // not the same as an empty body.
    auto make = [&](std::string method, std::vector<std::pair<std::string, std::string>> headers, std::optional<std::string> body,
                    bool compression = false) {
        URLRequest request { *URL::parse(server.url("/kept")) };
        request.httpMethod = std::move(method);
        request.headers = std::move(headers);
        if (body)
            request.httpBody = dataFromString(*body);
        request.acceptsCompression = compression;
        request.reusesConnection = true;
        return request;
    };
    struct Case {
        const char* name;
        URLRequest first;
        URLRequest second;
    };
    // In each pair the second request lacks or changes something the first one set, so a leftover
    // would show in what the server receives.
    const Case cases[] = {
        { "other fields", make("GET", { { "A", "1" }, { "B", "2" } }, std::nullopt), make("GET", { { "C", "3" } }, std::nullopt) },
        { "fields, then none", make("GET", { { "A", "1" } }, std::nullopt), make("GET", {}, std::nullopt) },
        { "another body", make("POST", { { "Content-Type", "text/plain" } }, "first body"), make("POST", {}, "2nd") },
        { "a body, then none", make("POST", {}, "x"), make("POST", {}, std::nullopt) },
        { "HEAD, then GET", make("HEAD", {}, std::nullopt), make("GET", {}, std::nullopt) },
        { "DELETE with a body, then GET", make("DELETE", {}, "gone"), make("GET", {}, std::nullopt) },
        { "compression, then none", make("GET", {}, std::nullopt, true), make("GET", {}, std::nullopt) },
    };
    for (const auto& [name, first, second] : cases) {
        // The first load only leaves its settings on the kept handle. The second request then goes
        // out through that handle, and once more as a copy without reuse to serve as the model.
        URLLoader::load(first);
        auto kept = URLLoader::load(second);
        URLRequest alone = second;
        alone.reusesConnection = false;
        auto fresh = URLLoader::load(alone);
        EXPECT_EQ(kept.data, fresh.data) << name;
        auto requests = server.requests();
        ASSERT_GE(requests.size(), 2u) << name;
        // Each case adds three requests to the same server, so they are counted from the end: the
        // last is the fresh one and the one before it came through the kept handle.
        const HTTPRequest& viaKept = requests[requests.size() - 2];
        const HTTPRequest& viaFresh = requests.back();
        // Comparing the whole head, not chosen fields, also catches a leftover that nobody thought
        // to look for.
        EXPECT_EQ(viaKept.head, viaFresh.head) << name;
        EXPECT_EQ(viaKept.body, viaFresh.body) << name;
    }
}
