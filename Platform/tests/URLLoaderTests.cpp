#include "Platform/URLError.h"
#include "Platform/URLLoader.h"

#include "support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Platform::URL;
using Platform::URLError;
using Platform::URLLoader;
using Platform::URLRequest;

namespace {

URLError::Code failure(const URLRequest& request)
{
    try {
        URLLoader::load(request);
    } catch (const URLError& error) {
        return error.code();
    }
    return URLError::Code::unknown;
}

}

TEST(URLLoader, ReturnsBodyAndStatus)
{
    LoopbackHTTPServer server(404, "not here", "text/html");
    auto response = URLLoader::load({ *URL::parse(server.url("/font.ttf")) });
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "not here");

    LoopbackHTTPServer ok(200, "bytes");
    EXPECT_TRUE(URLLoader::load({ *URL::parse(ok.url()) }).isSuccess());
}

TEST(URLLoader, ReadsFileURLs)
{
    auto path = std::filesystem::temp_directory_path() / "url-loader-test.bin";
    std::ofstream(path) << "file body";
    auto response = URLLoader::load({ URL::fileURL(path) });
    EXPECT_FALSE(response.statusCode);
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "file body");
    std::filesystem::remove(path);
    EXPECT_EQ(failure({ URL::fileURL(path) }), URLError::Code::fileDoesNotExist);
}

TEST(URLLoader, ReportsFailures)
{
    LoopbackHTTPServer server(200, std::string(1000, 'x'));
    URLRequest capped { *URL::parse(server.url()) };
    capped.maximumLength = 999;
    EXPECT_EQ(failure(capped), URLError::Code::dataLengthExceedsMaximum);
    capped.maximumLength = 1000;
    EXPECT_EQ(URLLoader::load(capped).data.size(), 1000u);
    // A body whose length is not announced is cut off as it arrives.
    LoopbackHTTPServer unannounced(LoopbackHTTPServer::Raw { "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(1000, 'x') });
    URLRequest streamed { *URL::parse(unannounced.url()) };
    streamed.maximumLength = 999;
    EXPECT_EQ(failure(streamed), URLError::Code::dataLengthExceedsMaximum);

    int closedPort;
    {
        LoopbackHTTPServer gone(200, "");
        closedPort = std::stoi(gone.url().substr(std::string("http://127.0.0.1:").size()));
    }
    EXPECT_EQ(failure({ *URL::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/") }), URLError::Code::cannotConnectToHost);
    EXPECT_EQ(failure({ *URL::parse("ftp://127.0.0.1/a") }), URLError::Code::unsupportedURL);
}
