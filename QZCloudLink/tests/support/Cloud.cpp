#include "support/Cloud.h"

#include "auth/AuthSession.h"
#include "auth/IdentityPool.h"
#include "client/CloudClient.h"
#include "client/Clock.h"

#include <cstdlib>

namespace QZCloudLinkTests {

StandIn& sharedStandIn()
{
    static StandIn standIn;
    return standIn;
}

QZCloudLink::Config configFor(const StandIn& standIn, const std::string& region)
{
    return { region, standIn.url("/api"), standIn.url("/graphql"), region + "_PoolId1", region + ":identity-pool-1", "appclient1" };
}

void resetClient()
{
    setenv("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().c_str(), 1);
    unsetenv("ZELVO_CLOUD_IDENTITY_ENDPOINT");
    unsetenv("ZELVO_CLOUD_USER_POOL_ENDPOINT");
    QZCloudLink::detail::CloudClient::shared().resetForTesting();
    QZCloudLink::detail::IdentityPool::shared().clear();
    QZCloudLink::detail::AuthSession::shared().resetForTesting();
    QZCloudLink::detail::Clock::setOffset({});
}

void configureFor(const StandIn& standIn)
{
    // Has to come first: resetClient unsets the two endpoint variables that the next lines set, so
    // calling it later would undo them.
    resetClient();
    setenv("ZELVO_CLOUD_IDENTITY_ENDPOINT", standIn.url("/").c_str(), 1);
    setenv("ZELVO_CLOUD_USER_POOL_ENDPOINT", standIn.url("/").c_str(), 1);
    QZCloudLink::configure(configFor(standIn));
}

std::exception_ptr thrownBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}
