#include "support/Cloud.h"

#include "auth/IdentityPool.h"
#include "client/CloudClient.h"
#include "client/Clock.h"
#include "signing/SignatureV4.h"

#include <Platform/JSONCoding.h>
#include <Platform/URLLoader.h>
#include <TestSupport/Diagnostics.h>

#include <gtest/gtest.h>

using namespace QZCloudLinkTests;
using QZCloudLink::RESTError;

namespace {

Platform::JSON echo(const Platform::Data& data) { return Platform::parseJSON(data); }

// Only a RESTError is caught; other exceptions go on to gtest and fail the test there. When
// nothing is thrown, the returned error is there just to let the caller continue.
RESTError restErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RESTError& error) {
        return error;
    }
    ADD_FAILURE() << "no RESTError";
    return RESTError::other("none");
}

class REST : public ::testing::Test {
protected:
    void SetUp() override { configureFor(sharedStandIn()); }
    StandIn& standIn = sharedStandIn();
};

}

TEST_F(REST, RequestShapes)
{
    // The query is given as b, a, Z and arrives as Z, a, b, since upper case sorts before lower
    // case by byte. A space becomes %20 rather than a plus sign, and the two UTF-8 bytes C3 BC are
    // escaped one by one.
    auto got = echo(run(QZCloudLink::get("/items/Abc_1~x/-sub", QZCloudLink::Query { { "b", "2" }, { "a", "x y" }, { "Z", "\xC3\xBC/&=" } })));
    EXPECT_EQ(got["method"], "GET");
    EXPECT_EQ(got["path"], "/api/items/Abc_1~x/-sub") << "the path is sent as given";
    EXPECT_EQ(got["query"], "Z=%C3%BC%2F%26%3D&a=x%20y&b=2") << "canonical order and encoding";
    EXPECT_EQ(got["hasBody"], false) << "GET never sends a body";
    EXPECT_EQ(got["body"], "");

    got = echo(run(QZCloudLink::post("/items", Platform::dataFromString("{\"k\":1}"))));
    EXPECT_EQ(got["method"], "POST");
    EXPECT_EQ(got["query"], "");
    EXPECT_EQ(got["body"], "{\"k\":1}");

    got = echo(run(QZCloudLink::post("/items")));
    EXPECT_EQ(got["query"], "");
    EXPECT_EQ(got["body"], "");

    got = echo(run(QZCloudLink::del("/items/7", QZCloudLink::Query { { "force", "yes" } }, Platform::dataFromString("why"))));
    EXPECT_EQ(got["method"], "DELETE");
    EXPECT_EQ(got["query"], "force=yes");
    EXPECT_EQ(got["body"], "why");
    EXPECT_EQ(got["authenticated"], false) << "nobody signed in: an unauthenticated identity";
}

TEST_F(REST, StandInRefusesATamperedSignature)
{
    // The stand-in's own check must be able to fail, or the tests above would prove nothing.
    auto settings = *QZCloudLink::detail::CloudClient::shared().settings();
    auto credentials = run(QZCloudLink::detail::IdentityPool::shared().credentials(settings, std::nullopt));
    // Host is signed but not set among the headers below, because the loader sends it itself. The
    // signed text has to equal what is sent, port included.
    std::string host = "127.0.0.1:" + std::to_string(standIn.port());
    std::string date = QZCloudLink::detail::Clock::amzDate(QZCloudLink::detail::Clock::now());
    auto signature = QZCloudLink::detail::sign({ "GET", "/api/a", {}, { { "Host", host }, { "X-Amz-Date", date }, { "X-Amz-Security-Token", credentials.sessionToken } }, "" },
        { credentials.accessKeyId, credentials.secretKey }, { date, settings.config.region, "execute-api" });
    // One signature, made for /api/a, is sent to both paths: it fits the first, giving 200, and
    // not the second, giving 403.
    for (const char* path : { "/api/a", "/api/b" }) {
        Platform::URLRequest request { *Platform::URL::parse(standIn.url(path)) };
        request.headers = { { "X-Amz-Date", date }, { "X-Amz-Security-Token", credentials.sessionToken }, { "Authorization", signature.authorization } };
        EXPECT_EQ(Platform::URLLoader::load(request).statusCode, std::string(path) == "/api/a" ? 200 : 403) << path;
    }
}

TEST_F(REST, FailuresMapToTheirKinds)
{
    RESTError missing = restErrorOf([] { run(QZCloudLink::get("/missing")); });
    EXPECT_EQ(missing, RESTError::httpStatus(404));
    EXPECT_EQ(std::string(missing.what()).find("missing page"), std::string::npos) << "the body is dropped";

    // Following the redirect would add a second call to the list, so the count must rise by
    // exactly one.
    auto before = standIn.state()["apiCalls"].size();
    EXPECT_EQ(restErrorOf([] { run(QZCloudLink::get("/redirect")); }), RESTError::httpStatus(302));
    auto calls = standIn.state()["apiCalls"];
    ASSERT_EQ(calls.size(), before + 1) << "the redirect is not followed";
    EXPECT_EQ(calls.back()["target"], "/api/redirect");
}

TEST_F(REST, NoAnswerIsANetworkFailure)
{
    using TestSupport::TestCertificates::Issuer;
    // Each certificate fails for one reason: here the names are right and the authority is
    // foreign, in the next one it is the other way round.
    StandIn foreignCA("cloud_standin.py", TestSupport::TestCertificates::issue({ "IP:127.0.0.1", "DNS:localhost" }, Issuer::foreignAuthority));
    StandIn otherHost("cloud_standin.py", TestSupport::TestCertificates::issue({ "DNS:other.example" }, Issuer::testAuthority));
    int refusedPort = 0;
    {
        StandIn closed; // a port that was just in use and is closed now
        refusedPort = closed.port();
    }
    struct Row {
        const char* name;
        std::string apiEndpoint;
    } rows[] = {
        { "refused port", "https://127.0.0.1:" + std::to_string(refusedPort) + "/api" },
        { "certificate of another authority", foreignCA.url("/api") },
        { "certificate for another host", otherHost.url("/api") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        configureFor(standIn);
        // Credentials come from the good stand-in; only the API call meets the failure.
        run(QZCloudLink::get("/warm"));
        QZCloudLink::detail::CloudClient::shared().resetForTesting();
        auto config = configFor(standIn);
        config.apiEndpoint = row.apiEndpoint;
        QZCloudLink::configure(config);
        // All three causes give the same error, so a caller cannot tell a refused port from a
        // rejected certificate.
        EXPECT_EQ(restErrorOf([] { run(QZCloudLink::get("/x")); }), RESTError::network());
    }
}

TEST_F(REST, CredentialsAreKeptUntilShortlyBeforeTheyExpire)
{
    auto fetched = [&] { return standIn.state()["getCredentials"].get<int>(); };
    int start = fetched();
    for (int i = 0; i < 3; ++i)
        run(QZCloudLink::get("/again"));
    // Three calls share one fetch.
    EXPECT_EQ(fetched(), start + 1);
    // The first ones last an hour: within the renewal margin of their end, new ones (for two hours) are fetched.
    standIn.control("set", { { "credentialLifetime", 7200 } });
    // Moves the client's clock to 30 seconds before the end of the first hour. The next call
    // fetches new credentials, and the one after it finds them still good.
    QZCloudLink::detail::Clock::setOffset(std::chrono::minutes(59) + std::chrono::seconds(30));
    run(QZCloudLink::get("/again"));
    EXPECT_EQ(fetched(), start + 2);
    run(QZCloudLink::get("/again"));
    EXPECT_EQ(fetched(), start + 2);
    standIn.control("set", { { "credentialLifetime", 3600 } });
}

TEST_F(REST, ConnectionsAreReused)
{
    int before = standIn.state()["connections"].get<int>();
    for (int i = 0; i < 12; ++i)
        run(QZCloudLink::get("/reuse"));
    // Calls one after another share one kept connection whichever threads make them (the identity pool's
    // calls too), plus the one that reads the count; without reuse there would be at least 14.
    EXPECT_LE(standIn.state()["connections"].get<int>() - before, 1 + 1);
}

TEST_F(REST, NoCredentialOrSignatureReachesOutput)
{
    // Starts before the first call, so that output from fetching credentials is captured as well.
    TestSupport::CapturedLines captured;
    std::string texts;
    run(QZCloudLink::get("/quiet", QZCloudLink::Query { { "q", "1" } }));
    run(QZCloudLink::post("/quiet", Platform::dataFromString("b")));
    // The text of an error counts as output too and is searched together with the captured lines.
    texts += restErrorOf([] { run(QZCloudLink::get("/missing")); }).what();
    auto state = standIn.state();
    EXPECT_EQ(leakedSecrets(state, captured.take() + texts), std::vector<std::string> {});
    EXPECT_EQ(texts.find("Signature="), std::string::npos);
}

TEST(RESTUnconfigured, CallsBeforeConfigureFailInOrder)
{
    // A plain TEST, because the REST fixture would configure the client first.
    resetClient();
    // The plus sign turns each lambda into a plain function pointer, giving the three one common
    // type for the braced list.
    for (auto* call : { +[] { run(QZCloudLink::get("/a")); }, +[] { run(QZCloudLink::post("/a")); }, +[] { run(QZCloudLink::del("/a")); } }) {
        RESTError error = restErrorOf(call);
        EXPECT_EQ(error.kind(), RESTError::Kind::other);
        EXPECT_NE(std::string(error.what()).find("not configured"), std::string::npos);
    }
}
