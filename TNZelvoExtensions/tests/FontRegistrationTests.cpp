/*
 * Tests that fonts can be made from raw bytes, from a file and over HTTP, and that failures give
 * no font but a printed message. Local servers supply the good and bad responses, so no outside
 * network is needed. Standard output is captured around the calls, because the messages are part
 * of what is checked.
 */
#include "TNZelvoExtensions/FontRegistration.h"

#include "../../Platform/tests/support/LoopbackHTTPServer.h"

#include <Platform/TaskHandle.h>
#include <Platform/URL.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using TNZelvoExtensions::FontRegistration;

namespace {

// The tests need this font on the machine; it is used both as raw bytes and through a file URL.
const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// If the file can't be opened the result is empty, and the first check for a font then fails.
Platform::Data fontBytes()
{
    std::ifstream file(fontPath, std::ios::binary);
    return Platform::Data(std::istreambuf_iterator<char>(file), {});
}

}

TEST(FontRegistration, MakesFontsFromBytes)
{
    // One capture spans the good and the empty input, so the exact comparison below also shows
    // that the successful call prints nothing.
    testing::internal::CaptureStdout();
    auto font = Platform::syncWait(FontRegistration::registerFont(fontBytes(), 32));
    auto none = Platform::syncWait(FontRegistration::registerFont(Platform::Data(), 32));
    std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 32);
    EXPECT_EQ(font->descriptor().familyName, "DejaVu Sans");
    EXPECT_FALSE(none);
    // The text is compared letter by letter, so this spelling has to match what the code prints.
    EXPECT_EQ(output, "Unsucessfully registered font\n");
}

TEST(FontRegistration, LoadsFontsFromURLs)
{
    Platform::Data font = fontBytes();
    std::string body(font.begin(), font.end());
    LoopbackHTTPServer served(200, body, "font/ttf");
    LoopbackHTTPServer errorPage(404, "<html>missing</html>", "text/html");
    // An error page that happens to carry font bytes is still no font.
    LoopbackHTTPServer fontWithError(500, body, "font/ttf");

    testing::internal::CaptureStdout();
    // This goes through the asynchronous call, while the file below uses the immediate one, so
    // both ways in are covered.
    auto fromServer = Platform::syncWait(FontRegistration::registerFont(*Platform::URL::parse(served.url("/a.ttf")), 32));
    auto fromFile = FontRegistration::registerFontNow(Platform::URL::fileURL(std::filesystem::path(fontPath)), 12);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(fromServer);
    EXPECT_EQ(fromServer->pointSize(), 32);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->pointSize(), 12);

    // The first server fails in both status and body, the second in status alone, which shows that
    // the status is checked and not just the bytes.
    for (const LoopbackHTTPServer* server : { &errorPage, &fontWithError }) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(FontRegistration::registerFontNow(*Platform::URL::parse(server->url()), 32));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unsucessfully registered font\n");
    }

    int closedPort;
    {
        // The server is started only to obtain a port number. It is destroyed at the end of the
        // block, so that the connection attempt below finds nobody listening.
        LoopbackHTTPServer gone(200, "");
        // Cuts off the scheme and host; std::stoi then stops at the first character that isn't a
        // digit, so a path after the port does no harm.
        closedPort = std::stoi(gone.url().substr(std::string("http://127.0.0.1:").size()));
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(FontRegistration::registerFontNow(*Platform::URL::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/"), 32));
    std::string output = testing::internal::GetCapturedStdout();
    // In Foundation's URL error domain, -1004 means that the host could not be connected to.
    EXPECT_NE(output.find("NSURLErrorDomain -1004"), std::string::npos) << output;
    EXPECT_EQ(output.back(), '\n');
}
