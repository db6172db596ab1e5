/*
 * Sends one named operation to the user pool's endpoint and hands back the answer's bytes as text,
 * still unparsed.
 */
#include "auth/UserPool.h"

#include "http/HTTPS.h"

namespace QZCloudLink::detail {

Platform::Task<std::string> callUserPool(ClientSettings settings, std::string operation, Platform::JSON body)
{
    Platform::Data answer = co_await callJSONService(settings.userPoolEndpoint, "AWSCognitoIdentityProviderService." + operation,
        Platform::serializeJSON(body));
    co_return std::string(answer.begin(), answer.end());
}

}
