#pragma once

#include <Platform/Task.h>

#include <optional>
#include <string>

namespace QZCloudLink::detail {

/// The signed-in user's ID token (refreshed first when it is about to expire), for the identity pool's
/// Logins entry; absent when nobody is signed in.
Platform::Task<std::optional<std::string>> idTokenForLogins();
/// The same when it needs no wait; absent when idTokenForLogins() must be awaited.
std::optional<std::optional<std::string>> idTokenForLoginsAtOnce();

}
