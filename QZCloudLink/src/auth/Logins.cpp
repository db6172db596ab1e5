/*
 * Passes both questions about the ID token on to the shared AuthSession, unchanged.
 */
#include "auth/Logins.h"

#include "auth/AuthSession.h"

namespace QZCloudLink::detail {

Platform::Task<std::optional<std::string>> idTokenForLogins() { return AuthSession::shared().idToken(); }

std::optional<std::optional<std::string>> idTokenForLoginsAtOnce() { return AuthSession::shared().idTokenAtOnce(); }

}
