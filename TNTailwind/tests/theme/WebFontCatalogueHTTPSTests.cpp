// The web-font catalogue client against a loopback HTTPS server whose certificate comes from the test authority.

#include "support/ScopedEnvironment.h"

#include <TNTailwind/theme/GoogleFonts.h>

#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace TNTailwind;
using TNTailwind::testing::ScopedEnvironment;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;

namespace {

// Travels in the request's query, so the tests below search error messages for it.
const std::string key = "dummy-key-not-a-real-one-0123456789abc";

const std::string catalogue = R"({"kind":"webfonts#webfontList","items":[
    {"family":"Roboto","version":"v30","category":"sans-serif",
     "files":{"italic":"https://f.test/i.ttf","700":"https://f.test/7.ttf","regular":"https://f.test/r.ttf","700italic":"https://f.test/7i.ttf","bold":"https://f.test/b.ttf"}}]})";

LoopbackServer::Options https()
{
    return { .scheme = LoopbackServer::Scheme::https };
}

std::string host(const LoopbackServer& server)
{
    return "127.0.0.1:" + std::to_string(server.port());
}

// Create this before the client connects, as the client's trust depends on the variable. The tests
// declare it first, so it also outlives the server.
struct TrustTestAuthority {
    ScopedEnvironment extraCA { "ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().string() };
};

// Returns the error's text. If nothing is thrown it records a failure, because the empty text
// would otherwise pass the callers' check that the key is not in it. Other exception types pass
// through.
std::string failure(const std::function<void()>& body)
{
    try {
        body();
    } catch (const GoogleFontsError& error) {
        return error.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

}

TEST(WebFontCatalogueHTTPS, RequestAndAnswer)
{
    TrustTestAuthority trust;
    LoopbackServer server(HTTPReply::make(200, catalogue, "application/json"), https());
    auto fonts = GoogleFontService(key, host(server)).fetchFonts();
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/webfonts/v1/webfonts?key=" + key + "&sort=alpha");
    ASSERT_EQ(fonts.size(), 1u);
    std::vector<GoogleFontStyle> styles;
    for (const auto& file : fonts[0]->files)
        styles.push_back(file->style);
    // The order follows the styles, not the catalogue, and the five file entries give four styles:
    // 700 and bold count as one.
    EXPECT_EQ(styles, (std::vector<GoogleFontStyle> { GoogleFontStyle::normal, GoogleFontStyle::normalItalic, GoogleFontStyle::bold,
                          GoogleFontStyle::boldItalic }));
}

TEST(WebFontCatalogueHTTPS, TheBodyDecidesNotTheStatus)
{
    TrustTestAuthority trust;
    // A 503 with a readable catalogue counts as success; the 403 below fails because its body
    // holds an error instead of fonts.
    LoopbackServer accepted(HTTPReply::make(503, catalogue, "application/json"), https());
    EXPECT_EQ(GoogleFontService(key, host(accepted)).fetchFonts().size(), 1u);

    // The answer repeats the key inside its message, so this also checks that server text does not
    // carry the key into the exception.
    LoopbackServer refused(HTTPReply::make(403, R"({"error":{"code":403,"message":"bad key )" + key + R"("}})", "application/json"), https());
    auto message = failure([&] { GoogleFontService(key, host(refused)).fetchFonts(); });
    EXPECT_EQ(message.find(key), std::string::npos) << message;
}

TEST(WebFontCatalogueHTTPS, AnotherAuthoritysServerFails)
{
    ScopedEnvironment noExtraCA("ZELVO_EXTRA_CA_FILE", std::nullopt);
    LoopbackServer server(HTTPReply::make(200, catalogue, "application/json"), https());
    auto message = failure([&] { GoogleFontService(key, host(server)).fetchFonts(); });
    EXPECT_EQ(message.find(key), std::string::npos) << message;
    // The TLS handshake fails before the request line is sent, so the key in its target does not
    // leave the client.
    EXPECT_TRUE(server.requests().empty()) << "no request reaches a server the client does not trust";
}

TEST(WebFontCatalogueHTTPS, ConcurrentCallersShareOneRequestAndAFailureIsRetried)
{
    TrustTestAuthority trust;
    std::atomic<int> served { 0 };
    // The counter and the gate are declared before the server, so they outlive the handler that
    // refers to them.
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    LoopbackServer server(
        [&](const HTTPRequest&) {
            int n = ++served;
            // The first answer cannot be read, so the first getFonts throws. That failure must not
            // be remembered, or the next call would send no request.
            if (n == 1)
                return HTTPReply::make(200, "not json", "text/plain");
            auto reply = HTTPReply::make(200, catalogue, "application/json");
            reply.gate = gate;
            return reply;
        },
        https());
    GoogleFonts fonts([&] { return GoogleFontService(key, host(server)).fetchFonts(); });

    EXPECT_THROW(fonts.getFonts(), GoogleFontsError);
    std::vector<GoogleFontList> results(2);
    std::thread first([&] { results[0] = fonts.getFonts(); });
    // Waits for the failed request plus the first thread's one. The second reply is held by the
    // gate, so the load is still running when the second thread starts.
    server.waitForRequests(2);
    std::thread second([&] { results[1] = fonts.getFonts(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the second caller arrives while the load runs
    // Must come before the joins: the threads wait for the held reply and would not end.
    gate->open();
    first.join();
    second.join();
    EXPECT_EQ(served.load(), 2) << "one failed request, then one shared by both callers";
    ASSERT_EQ(results[0].size(), 1u);
    EXPECT_EQ(results[0][0], results[1][0]);
}
