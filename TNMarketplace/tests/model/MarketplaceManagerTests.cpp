/*
 * Runs MarketplaceManager::fetchMarketplace against loopback servers and checks the decoded
 * document and the way failures surface. A test starts its server, then a ScopedMarketplace that
 * points the global site setting at it, and only then fetches, because the request goes to the
 * address in that setting. Transport and status failures arrive as URLError codes, while a reply
 * that cannot be decoded arrives as a DecodingError.
 */
#include "support/MarketplaceServer.h"

#include <TNMarketplace/MarketplaceManager.h>

#include <Platform/CodingError.h>
#include <Platform/TaskHandle.h>
#include <Platform/URLError.h>

#include <gtest/gtest.h>

#include <set>

using namespace TNMarketplace;
using namespace MarketplaceTesting;
using Platform::URLError;
using TestSupport::HTTPReply;
using TestSupport::LoopbackServer;

namespace {

const std::string oneAddon = R"({"per_page":20,"next_page_url":null,"data":[{"title":"Bakery","version":"1","developer":"Crumbs",)"
                             R"("description":"d","descriptionHTML":"h","price":0,"priceForHumans":"Free","kind":"project","zelvoCloudId":"c1"}]})";

// Fetches once and reduces the outcome to a code; nullopt means success. Only URLError is caught,
// so a DecodingError escapes and fails the calling test instead of passing for success.
std::optional<URLError::Code> fetchFailure(MarketplaceManager& manager)
{
    try {
        Platform::syncWait(manager.fetchMarketplace());
    } catch (const URLError& error) {
        return error.code();
    }
    return std::nullopt;
}

}

TEST(MarketplaceManager, SendsAPlainGETAndDecodesA200)
{
    LoopbackServer server(HTTPReply::make(200, oneAddon, "application/json"), https());
    ScopedMarketplace site(siteOf(server));
    MarketplaceManager manager;
    Marketplace document = Platform::syncWait(manager.fetchMarketplace());
    ASSERT_EQ(document.addons.size(), 1u);
    EXPECT_EQ(document.addons[0].zelvoCloudId, "c1");

    auto requests = server.waitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/api/zelvo/addons");
    EXPECT_EQ(requests[0].head.substr(0, requests[0].head.find("\r\n")), "GET /api/zelvo/addons HTTP/1.1");
    EXPECT_TRUE(requests[0].body.empty());
    // Only what the transport itself sends.
    const std::set<std::string> transport { "host", "accept", "accept-encoding" };
    // The expected names are lower case, so a match needs the server to record header names that
    // way.
    for (const auto& [name, value] : requests[0].headers)
        EXPECT_TRUE(transport.count(name)) << name << ": " << value;
}

TEST(MarketplaceManager, AnyStatusButOKIsABadServerResponseWhateverTheBody)
{
    // 201 and 204 count as successes in HTTP yet must fail here. Except for 204 the body is a
    // valid document, so the status alone decides. The 301 carries no Location, so there is
    // nothing to follow.
    for (int status : { 201, 204, 500, 404, 301 }) {
        LoopbackServer server(HTTPReply::make(status, status == 204 ? "" : oneAddon, "application/json"), https());
        ScopedMarketplace site(siteOf(server));
        MarketplaceManager manager;
        EXPECT_EQ(fetchFailure(manager), URLError::Code::badServerResponse) << status;
    }
}

TEST(MarketplaceManager, AnUndecodableReplyFailsWithItsDecodingError)
{
    LoopbackServer server(HTTPReply::make(200, R"({"data":[]})", "application/json"), https());
    ScopedMarketplace site(siteOf(server));
    MarketplaceManager manager;
    EXPECT_THROW(Platform::syncWait(manager.fetchMarketplace()), Platform::DecodingError);
}

TEST(MarketplaceManager, TransportFailuresPassUnchanged)
{
    int refusedPort = 0;
    {
        // This server lives just long enough to yield a port number; after the block it no longer
        // listens there and a connection is refused.
        LoopbackServer gone(HTTPReply::make(200, oneAddon), https());
        refusedPort = gone.port();
    }
    {
        ScopedMarketplace site("https://127.0.0.1:" + std::to_string(refusedPort));
        MarketplaceManager manager;
        EXPECT_EQ(fetchFailure(manager), URLError::Code::cannotConnectToHost);
    }
    {
        LoopbackServer server(HTTPReply::make(200, oneAddon), https());
        ScopedMarketplace site(siteOf(server), /*trustTestAuthority=*/false);
        MarketplaceManager manager;
        EXPECT_EQ(fetchFailure(manager), URLError::Code::serverCertificateUntrusted);
    }
}

TEST(MarketplaceManager, ARedirectToHTTPIsNotFollowed)
{
    // The redirect target would answer with a valid document, so following it would make the fetch
    // succeed.
    LoopbackServer plain(HTTPReply::make(200, oneAddon));
    LoopbackServer server(HTTPReply::make(302, "", "text/plain", "Location: " + plain.url("/api/zelvo/addons") + "\r\n"), https());
    ScopedMarketplace site(siteOf(server));
    MarketplaceManager manager;
    EXPECT_EQ(fetchFailure(manager), URLError::Code::unsupportedURL);
    EXPECT_TRUE(plain.requests().empty());
}

TEST(MarketplaceManager, ASiteThatIsNoHTTPSOriginFailsBeforeAnyTraffic)
{
    LoopbackServer server(HTTPReply::make(200, oneAddon), https());
    LoopbackServer plain(HTTPReply::make(200, oneAddon));
    const std::string origin = siteOf(server);
    for (const std::string& setting : { siteOf(plain), origin + "/shop", origin + "/api/zelvo/addons", origin + "?q=1",
             origin + "#top", "https://user:pw@" + origin.substr(8), std::string("not a url"), std::string() }) {
        ScopedMarketplace site(setting);
        MarketplaceManager manager;
        EXPECT_EQ(fetchFailure(manager), URLError::Code::badURL) << setting;
    }
    // Has to come before the trailing-slash fetch below, which does reach the HTTPS server.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(plain.requests().empty());
    ScopedMarketplace withSlash(origin + "/");
    MarketplaceManager manager;
    EXPECT_EQ(fetchFailure(manager), std::nullopt) << "a bare trailing slash is still the origin";
}

TEST(MarketplaceManager, CancellingTheTaskStopsTheTransfer)
{
    // The gate is never opened, so no reply can end the fetch before the cancel does.
    auto gate = std::make_shared<TestSupport::ReplyGate>();
    HTTPReply held = HTTPReply::make(200, oneAddon);
    held.gate = gate;
    LoopbackServer server(held, https());
    ScopedMarketplace site(siteOf(server));
    MarketplaceManager manager;
    auto fetch = Platform::spawn(manager.fetchMarketplace());
    // Waiting for the request makes sure the cancel hits a transfer under way, not a task that has
    // yet to start.
    ASSERT_EQ(server.waitForRequests(1).size(), 1u);
    fetch.cancel();
    try {
        fetch.wait();
        ADD_FAILURE() << "the fetch ended normally";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::Code::cancelled);
    }
    EXPECT_FALSE(gate->isOpen());
}
