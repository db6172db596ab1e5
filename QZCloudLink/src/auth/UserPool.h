#pragma once

#include "client/CloudClient.h"

#include <Platform/JSONCoding.h>
#include <Platform/Task.h>

#include <string>

namespace QZCloudLink::detail {

/// One call of the user pool's JSON 1.1 API ("SignUp", "InitiateAuth", ...), unsigned (the app client has no
/// secret). Gives the answer's body; throws ServiceError or Platform::URLError.
Platform::Task<std::string> callUserPool(ClientSettings settings, std::string operation, Platform::JSON body);

}
