#include "auth/Logins.h"

namespace QZCloudLink::detail {

Platform::Task<std::optional<std::string>> idTokenForLogins() { co_return std::nullopt; }

}
