#include "Platform/URLError.h"
#include "Platform/URLLoader.h"

#include <TestSupport/LoopbackServer.h>

#include <gtest/gtest.h>

using namespace Platform;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;

namespace {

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
    EXPECT_EQ(requests[2].header("content-type"), "application/json");
}

TEST(URLLoaderRequest, AllowedSchemesAndRefusedFields)
{
    LoopbackServer server(200, "ok");
    URLRequest onlySecure { *URL::parse(server.url("/")) };
    onlySecure.allowedSchemes = { "https" };
    EXPECT_EQ(codeOf(onlySecure), URLError::Code::unsupportedURL);

    URLRequest noFiles { URL::fileURL("/etc/hostname") };
    noFiles.allowedSchemes = { "http", "https" };
    EXPECT_EQ(codeOf(noFiles), URLError::Code::unsupportedURL);

    URLRequest injected { *URL::parse(server.url("/")) };
    injected.setValue("x\r\nX-Injected: yes", "X-Note");
    EXPECT_EQ(codeOf(injected), URLError::Code::badURL);
    URLRequest badMethod { *URL::parse(server.url("/")) };
    badMethod.httpMethod = "GET /other HTTP/1.1\r\n";
    EXPECT_EQ(codeOf(badMethod), URLError::Code::badURL);
}

TEST(URLLoaderRequest, RedirectsFollowedOnlyWhenAllowed)
{
    LoopbackServer target(200, "moved here");
    LoopbackServer server(HTTPReply::make(302, "", "text/plain", "Location: " + target.url("/there") + "\r\n"));
    URLRequest request { *URL::parse(server.url("/here")) };
    EXPECT_EQ(URLLoader::load(request).statusCode, 200);

    request.followsRedirects = false;
    auto response = URLLoader::load(request);
    EXPECT_EQ(response.statusCode, 302);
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
    EXPECT_EQ(stringFromData(URLLoader::load(get).data), "GET:");
}

TEST(URLLoaderRequest, FailedHandshakeIsASecureConnectionFailure)
{
    LoopbackServer plain(200, "not TLS");
    std::string address = plain.url("/");
    address.replace(0, 4, "https");
    EXPECT_EQ(codeOf(URLRequest { *URL::parse(address) }), URLError::Code::secureConnectionFailed);
}
