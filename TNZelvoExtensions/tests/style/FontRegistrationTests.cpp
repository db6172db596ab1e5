/*
 * Registers fonts from bytes, files and HTTP addresses and checks both the font returned and the
 * text printed. A refused font gives an empty result and a line on standard output, while success
 * prints nothing, so the output is captured around the calls. The asynchronous calls are waited
 * for with syncWait, and registerFontNow returns its result directly. HTTP replies come from
 * loopback servers in the test, and the font itself is an installed DejaVu file.
 */
#include "TNZelvoExtensions/FontRegistration.h"

#include <TestSupport/Files.h>
#include <TestSupport/LoopbackServer.h>

#include <Platform/TaskHandle.h>
#include <Platform/URL.h>

#include <TestSupport/Diagnostics.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using TestSupport::LoopbackServer;

using TNZelvoExtensions::FontRegistration;

namespace {

// The DejaVu Sans file has to be installed at this path; the family name expected below is the one
// stored in it.
const char* fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Platform::Data fontBytes()
{
    return Platform::dataFromString(TestSupport::readFile(fontPath));
}

}

TEST(FontRegistration, MakesFontsFromBytes)
{
    TestSupport::CapturedLines captured;
    auto font = Platform::syncWait(FontRegistration::registerFont(fontBytes(), 32));
    auto none = Platform::syncWait(FontRegistration::registerFont(Platform::Data(), 32));
    std::string output = captured.take();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 32);
    EXPECT_EQ(font->descriptor().familyName, "DejaVu Sans");
    EXPECT_FALSE(none);
    // The spelling belongs to the printed message and has to match it. One line for two calls
    // shows that the successful one was silent.
    EXPECT_EQ(output, "Unsucessfully registered font\n");
}

TEST(FontRegistration, RefusesABrokenFontFile)
{
    // The first kilobyte of a real font: its tables point past the end of the bytes.
    Platform::Data font = fontBytes();
    // The process id keeps test runs at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("broken-font-" + std::to_string(::getpid()) + ".ttf");
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before it is read.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), 1024);
    TestSupport::CapturedLines captured;
    auto fromFile = Platform::syncWait(FontRegistration::registerFont(Platform::URL::fileURL(path), 32));
    auto fromBytes = FontRegistration::registerFontNow(Platform::Data { 'n', 'o', ' ', 'f', 'o', 'n', 't' }, 32);
    std::string output = captured.take();
    std::filesystem::remove(path);
    EXPECT_FALSE(fromFile);
    EXPECT_FALSE(fromBytes);
    EXPECT_EQ(output, "Unsucessfully registered font\nUnsucessfully registered font\n");
}

TEST(FontRegistration, LoadsFontsFromURLs)
{
    Platform::Data font = fontBytes();
    std::string body(font.begin(), font.end());
    LoopbackServer served(200, body, "font/ttf");
    LoopbackServer errorPage(404, "<html>missing</html>", "text/html");
    // An error page that happens to carry font bytes is still no font.
    LoopbackServer fontWithError(500, body, "font/ttf");

    TestSupport::CapturedLines captured;
    auto fromServer = Platform::syncWait(FontRegistration::registerFont(*Platform::URL::parse(served.url("/a.ttf")), 32));
    auto fromFile = FontRegistration::registerFontNow(Platform::URL::fileURL(std::filesystem::path(fontPath)), 12);
    EXPECT_EQ(captured.take(), "");
    ASSERT_TRUE(fromServer);
    EXPECT_EQ(fromServer->pointSize(), 32);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->pointSize(), 12);

    for (const LoopbackServer* server : { &errorPage, &fontWithError }) {
        // Hides the outer capture inside the loop, so the exact comparison covers this server's
        // request alone.
        TestSupport::CapturedLines captured;
        EXPECT_FALSE(FontRegistration::registerFontNow(*Platform::URL::parse(server->url()), 32));
        EXPECT_EQ(captured.take(), "Unsucessfully registered font\n");
    }

    // A server announcing more than the cap is refused before any byte of the body is read.
    LoopbackServer oversized(TestSupport::HTTPReply::raw("HTTP/1.1 200 OK\r\nContent-Length: "
        + std::to_string(FontRegistration::maximumFontLength + 1) + "\r\nConnection: close\r\n\r\n" + body));
    EXPECT_FALSE(FontRegistration::registerFontNow(*Platform::URL::parse(oversized.url()), 32));
    std::string capped = captured.take();
    // In this error domain -1103 means that the data exceeds the maximum length.
    EXPECT_NE(capped.find("NSURLErrorDomain -1103"), std::string::npos) << capped;

    int closedPort;
    {
        // The server lives just for this block. Its port is known to have been usable and is
        // closed again by the time of the request, which must then fail to connect (-1004).
        LoopbackServer gone(200, "");
        closedPort = std::stoi(gone.url().substr(std::string("http://127.0.0.1:").size()));
    }
    EXPECT_FALSE(FontRegistration::registerFontNow(*Platform::URL::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/"), 32));
    std::string output = captured.take();
    EXPECT_NE(output.find("NSURLErrorDomain -1004"), std::string::npos) << output;
    EXPECT_EQ(output.back(), '\n');
}
