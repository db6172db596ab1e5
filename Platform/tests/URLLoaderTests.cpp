/*
 * Checks loading over http, https and from files, with the failures a caller can meet: size
 * limits, refused connections, untrusted certificates, time-outs and cancellation. Each test runs
 * its own loopback server and reads back the requests it received. Trust in the test certificates
 * is switched through an environment variable, which belongs to the whole process, so it is set
 * for one scope at a time and restored afterwards. Tests that need a transfer under way hold the
 * reply behind a gate, and wait for the request to arrive before they act.
 */
#include "Platform/URLError.h"
#include "Platform/URLLoader.h"

#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Platform::URL;
using Platform::URLError;
using Platform::URLLoader;
using Platform::URLRequest;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;

namespace {

// Turns the URLError of a load into its code, so that a refusal can be checked in one expression.
// Other exceptions pass through and fail the test.
URLError::Code failure(const URLRequest& request)
{
    try {
        URLLoader::load(request);
    } catch (const URLError& error) {
        return error.code();
    }
    return URLError::Code::unknown;
}

// Sets an environment variable for one test and restores it afterwards.
class ScopedSetting {
public:
    ScopedSetting(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = getenv(name))
            previous_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedSetting()
    {
        // A variable that was not set before is removed again, since an empty value would not be
        // the same state.
        if (previous_)
            setenv(name_, previous_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> previous_;
};

}

TEST(URLLoader, ReturnsBodyAndStatus)
{
    LoopbackServer server(404, "not here", "text/html");
    auto response = URLLoader::load({ *URL::parse(server.url("/font.ttf")) });
    // An answer of 404 is a response, not an exception: the body is still delivered, and only
    // isSuccess() tells the two apart.
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "not here");

    LoopbackServer ok(200, "bytes");
    EXPECT_TRUE(URLLoader::load({ *URL::parse(ok.url()) }).isSuccess());
}

// Compression is asked for unless the request says otherwise (small answers, where the field costs more).
TEST(URLLoader, AsksForCompressionUnlessTheRequestDeclines)
{
    LoopbackServer server(200, "x");
    for (bool accepts : { true, false }) {
        URLRequest request { *URL::parse(server.url()) };
        request.acceptsCompression = accepts;
        URLLoader::load(request);
        const auto sent = server.requests().back();
        // True only if the field was sent and names gzip, so one comparison covers both the asking
        // and the declining request.
        EXPECT_EQ(sent.has("accept-encoding") && sent.header("accept-encoding").find("gzip") != std::string::npos, accepts) << accepts;
    }
}

TEST(URLLoader, ReadsFileURLs)
{
    auto path = std::filesystem::temp_directory_path() / "url-loader-test.bin";
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is loaded.
    std::ofstream(path) << "file body";
    auto response = URLLoader::load({ URL::fileURL(path) });
    // A file has no HTTP status, so the optional stays empty instead of claiming 200.
    EXPECT_FALSE(response.statusCode);
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "file body");
    std::filesystem::remove(path);
    EXPECT_EQ(failure({ URL::fileURL(path) }), URLError::Code::fileDoesNotExist);
}

TEST(URLLoader, ReportsFailures)
{
    LoopbackServer server(200, std::string(1000, 'x'));
    URLRequest capped { *URL::parse(server.url()) };
    // The limit is inclusive: a body of 1000 bytes fails at 999 and passes at 1000.
    capped.maximumLength = 999;
    EXPECT_EQ(failure(capped), URLError::Code::dataLengthExceedsMaximum);
    capped.maximumLength = 1000;
    EXPECT_EQ(URLLoader::load(capped).data.size(), 1000u);
    // A body whose length is not announced is cut off as it arrives.
    LoopbackServer unannounced(HTTPReply::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(1000, 'x')));
    URLRequest streamed { *URL::parse(unannounced.url()) };
    streamed.maximumLength = 999;
    EXPECT_EQ(failure(streamed), URLError::Code::dataLengthExceedsMaximum);

    int closedPort;
    {
        // Takes a port from a server that is gone again at the end of this block, so that the
        // connection below finds nobody listening.
        LoopbackServer gone(200, "");
        // Cuts off the part before the port; std::stoi stops at the first character that is not a
        // digit, so whatever follows the number does no harm.
        closedPort = std::stoi(gone.url().substr(std::string("http://127.0.0.1:").size()));
    }
    EXPECT_EQ(failure({ *URL::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/") }), URLError::Code::cannotConnectToHost);
    EXPECT_EQ(failure({ *URL::parse("ftp://127.0.0.1/a") }), URLError::Code::unsupportedURL);
}

TEST(URLLoader, VerifiesHTTPSServersAgainstTheSystemAndTheExtraAuthorities)
{
    LoopbackServer server(HTTPReply::make(200, "secret", "text/plain"), { .scheme = LoopbackServer::Scheme::https });
    URLRequest request { *URL::parse(server.url("/a?b=1")) };
    {
        // Kept in a block of its own so that the variable is back to its old value before the next
        // setting saves and replaces it.
        ScopedSetting none("ZELVO_EXTRA_CA_FILE", "");
        EXPECT_EQ(failure(request), URLError::Code::serverCertificateUntrusted);
    }
    ScopedSetting trusted("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().string());
    auto response = URLLoader::load(request);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "secret");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u); // the refused handshake never got as far as a request
    EXPECT_EQ(requests[0].method, "GET");
    // The query travels with the path in the request target.
    EXPECT_EQ(requests[0].target, "/a?b=1");
    // The port belongs in the Host field because it is not the default one for https.
    EXPECT_EQ(requests[0].header("host"), "127.0.0.1:" + std::to_string(server.port()));
}

// Each new connection trusts the extra authorities in a store of its own; handshakes at once on several
// threads must not share the parsed certificates (OpenSSL caches state inside them as it compares them).
TEST(URLLoader, HandshakesOnSeveralThreadsAtOnceEachTrustTheExtraAuthorities)
{
    LoopbackServer server(HTTPReply::make(200, "x"), { .scheme = LoopbackServer::Scheme::https });
    // Set before the threads start and restored after they have ended, because changing the
    // environment while another thread reads it is a data race.
    ScopedSetting trusted("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().string());
    constexpr int threads = 6, rounds = 3;
    // Serves as a starting signal: the threads wait on the shared future until set_value releases
    // them together, which makes their handshakes likely to overlap.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::future<int>> succeeded;
    for (int thread = 0; thread < threads; ++thread)
        succeeded.push_back(std::async(std::launch::async, [&] {
            started.wait();
            // Counts the rounds answered with 200, so a thread without failures returns 3. An
            // exception in a thread is rethrown by get() in the test.
            int count = 0;
            for (int round = 0; round < rounds; ++round)
                count += URLLoader::load({ *URL::parse(server.url()) }).statusCode == 200;
            return count;
        }));
    go.set_value();
    for (auto& result : succeeded)
        EXPECT_EQ(result.get(), rounds);
}

TEST(URLLoader, RefusesAnExtraAuthorityFileWithoutCertificates)
{
    LoopbackServer server(HTTPReply::make(200, "x"), { .scheme = LoopbackServer::Scheme::https });
    auto empty = std::filesystem::temp_directory_path() / "url-loader-no-certificate.pem";
    std::ofstream(empty) << "not a certificate";
    // One file exists but holds no certificate, the other does not exist. Neither may be passed
    // over in silence, as the user would then see only an untrusted server.
    for (std::string file : { empty.string(), (std::filesystem::temp_directory_path() / "url-loader-missing.pem").string() }) {
        ScopedSetting setting("ZELVO_EXTRA_CA_FILE", file);
        try {
            URLLoader::load({ *URL::parse(server.url()) });
            ADD_FAILURE() << file << " was accepted";
        } catch (const URLError& error) {
            EXPECT_EQ(error.code(), URLError::Code::unknown);
            // The code alone does not say what went wrong, so the message has to name the file.
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
        }
    }
    std::filesystem::remove(empty);
    // The load fails before a request is sent, for both files.
    EXPECT_TRUE(server.requests().empty());
}

// The extra authorities are parsed once and kept: a file rewritten in place must still be read again.
TEST(URLLoader, ReadsTheExtraAuthorityFileAgainOnceItChanges)
{
    LoopbackServer server(HTTPReply::make(200, "x"), { .scheme = LoopbackServer::Scheme::https });
    // The process id keeps test runs going on at the same time from rewriting each other's file.
    auto file = std::filesystem::temp_directory_path() / ("url-loader-rewritten-" + std::to_string(::getpid()) + ".pem");
    // Truncates and rewrites the same path. The temporary stream closes within the statement, so
    // the next load sees the complete text.
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; };
    std::ifstream authority(TestSupport::TestCertificates::authorityFile(), std::ios::binary);
    std::string pem(std::istreambuf_iterator<char>(authority), {});
    ScopedSetting setting("ZELVO_EXTRA_CA_FILE", file.string());
    URLRequest request { *URL::parse(server.url()) };

    write(pem);
    EXPECT_EQ(URLLoader::load(request).statusCode, 200);
    // The path stays the same while the content changes, so certificates remembered by path alone
    // would be out of date here and again after the next write.
    write("not a certificate");
    EXPECT_EQ(failure(request), URLError::Code::unknown);
    write(pem);
    EXPECT_EQ(URLLoader::load(request).statusCode, 200);
    std::filesystem::remove(file);
}

TEST(URLLoader, WaitsForAHeldReplyUntilItsIdleTimeOut)
{
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    HTTPReply held = HTTPReply::make(200, "late");
    // The server takes the request but keeps back the reply until the gate opens.
    held.gate = gate;
    LoopbackServer server(held);

    URLRequest request { *URL::parse(server.url()) };
    request.timeoutInterval = 1;
    EXPECT_EQ(failure(request), URLError::Code::timedOut);

    // Long enough that the second load is ended by the reply and not by the clock.
    request.timeoutInterval = 20;
    auto loading = std::async(std::launch::async, [&] { return URLLoader::load(request); });
    // Two, because the request that timed out had reached the server as well.
    ASSERT_EQ(server.waitForRequests(2).size(), 2u);
    // The load must still be waiting while the gate is closed; a result this early could not be
    // the held reply.
    EXPECT_EQ(loading.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    gate->open();
    auto response = loading.get();
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "late");
}

TEST(URLLoader, AStopRequestEndsATransferAtOnce)
{
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    HTTPReply held = HTTPReply::make(200, "late");
    held.gate = gate;
    LoopbackServer server(held);

    URLRequest request { *URL::parse(server.url()) };
    std::stop_source stop;
    request.stopToken = stop.get_token();
    // The thread reads the request by reference, so it must not be changed until get() has
    // returned; the new stop token further down is set after that.
    auto loading = std::async(std::launch::async, [&] { return failure(request); });
    // Makes sure that the stop meets a transfer under way and not one that has yet to start.
    ASSERT_EQ(server.waitForRequests(1).size(), 1u);
    stop.request_stop();
    // Far less than the idle time-out, and than the second libcurl takes between two progress calls.
    ASSERT_EQ(loading.wait_for(std::chrono::milliseconds(800)), std::future_status::ready);
    EXPECT_EQ(loading.get(), URLError::Code::cancelled);

    // Stopped before it starts: no request at all; a token never stopped changes nothing.
    EXPECT_EQ(failure(request), URLError::Code::cancelled);
    EXPECT_EQ(server.requests().size(), 1u);
    // Lets the reply through for the last load, which would otherwise wait for its time-out.
    gate->open();
    std::stop_source unused;
    request.stopToken = unused.get_token();
    auto response = URLLoader::load(request);
    EXPECT_EQ(std::string(response.data.begin(), response.data.end()), "late");
}

TEST(URLLoaderDeathTest, TransfersUnderWayAtExitEndBeforeTheTLSLibraryIsFreed)
{
    // In this style the child process runs the test program afresh up to the statement below,
    // which suits a statement that starts threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child leaves through std::exit while a detached thread is still waiting for a held
    // reply. That load must end as cancelled, and the thread must get to print so, before the
    // process is gone. The test matches the text on the child's standard error and also wants exit
    // code 0, so a crash during the clean-up fails it.
    EXPECT_EXIT(
        {
            setenv("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().c_str(), 1);
            auto gate = std::make_shared<TestSupport::ReplyGate>();
            HTTPReply held = HTTPReply::make(200, "late");
            held.gate = gate;
            static LoopbackServer server(held, { LoopbackServer::Scheme::https });
            std::thread([] {
                // The server is static, so this thread can use it without a capture, and it does
                // not go away with the block that started the thread.
                URLRequest request { *URL::parse(server.url()) };
                // Far longer than the test needs, so that the load cannot end by timing out before
                // the exit reaches it.
                request.timeoutInterval = 30;
                std::fprintf(stderr, "%s\n", failure(request) == URLError::Code::cancelled ? "cancelled at exit" : "other");
            }).detach();
            server.waitForRequests(1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "cancelled at exit");
}
