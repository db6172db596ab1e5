#pragma once

#include "support/StandIn.h"

#include "QZCloudLink/QZCloudLink.h"

#include <Platform/TaskHandle.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace QZCloudLinkTests {

/// The stand-in of the identity pool, user pool, REST and GraphQL services shared by the tests of a process.
StandIn& sharedStandIn();

/// Settings pointing at `standIn` ("/api", "/graphql"), with the region given.
QZCloudLink::Config configFor(const StandIn& standIn, const std::string& region = "eu-west-2");

/// Trusts the test authority, forgets every configuration, session and credential, and puts the clock back.
void resetClient();
/// resetClient(), then configures the client for `standIn` with the service endpoints set to it.
void configureFor(const StandIn& standIn);

template<typename T>
T run(Platform::Task<T> task)
{
    return Platform::syncWait(std::move(task));
}

/// The exception that `call` throws, or null when it throws none.
std::exception_ptr thrownBy(const std::function<void()>& call);

}
