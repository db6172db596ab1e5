/*
 * Lets a test serve the marketplace from a loopback HTTPS server. ScopedMarketplace changes an
 * environment variable and the global site setting and puts both back when destroyed, so scopes
 * must nest and tests must not overlap in one process.
 */
#pragma once

#include <TNMarketplace/MarketplaceSettings.h>

#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace MarketplaceTesting {

/// Trusts the test authority (or not) and points the marketplace setting at `site` for one test.
class ScopedMarketplace {
public:
    explicit ScopedMarketplace(std::string site, bool trustTestAuthority = true)
    {
        // Copied into a string because setenv may invalidate the pointer. An empty optional
        // records that the variable was unset, so the destructor unsets it again.
        if (const char* old = std::getenv("ZELVO_EXTRA_CA_FILE"))
            previousAuthority_ = old;
        if (trustTestAuthority)
            setenv("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().c_str(), 1);
        else
            unsetenv("ZELVO_EXTRA_CA_FILE");
        previousSite_ = TNMarketplace::marketplaceSiteURL();
        TNMarketplace::setMarketplaceSiteURL(std::move(site));
    }
    ~ScopedMarketplace()
    {
        TNMarketplace::setMarketplaceSiteURL(previousSite_);
        if (previousAuthority_)
            setenv("ZELVO_EXTRA_CA_FILE", previousAuthority_->c_str(), 1);
        else
            unsetenv("ZELVO_EXTRA_CA_FILE");
    }
    // A copy would restore the old settings a second time.
    ScopedMarketplace(const ScopedMarketplace&) = delete;
    ScopedMarketplace& operator=(const ScopedMarketplace&) = delete;

private:
    std::optional<std::string> previousAuthority_;
    std::string previousSite_;
};

/// The site of a loopback server: its origin without a path.
inline std::string siteOf(const TestSupport::LoopbackServer& server)
{
    // url("/") ends in a slash, and removing it leaves the bare origin.
    std::string url = server.url("/");
    url.pop_back();
    return url;
}

inline TestSupport::LoopbackServer::Options https()
{
    TestSupport::LoopbackServer::Options options;
    options.scheme = TestSupport::LoopbackServer::Scheme::https;
    return options;
}

}
