// The readers of what the cloud services send, on arbitrary bytes: token claims, the user pool's answers
// and error types, GraphQL answers with a decode path, real-time messages and endpoint URLs. Each either reads or refuses; nothing else.
#include "auth/IdentityPool.h"
#include "auth/Replies.h"
#include "graphql/Answers.h"
#include "graphql/Realtime.h"
#include "http/HTTPS.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace QZCloudLink::detail;
    jwtClaims(text);
    jwtExpiry(text);
    try {
        readAuthAnswer(text);
    } catch (const ClientError&) {
    }
    ServiceError error = serviceError(400, Platform::Data(data, data + size));
    (void)error.what();
    auto outcome = classifyGraphQLAnswer(text);
    if (auto* json = std::get_if<Platform::JSON>(&outcome)) {
        std::size_t cut = size ? data[0] % (size + 1) : 0;
        followPath(*json, text.substr(0, cut));
    }
    isGraphQLErrorAnswer(text);
    if (auto message = readRealtimeMessage(text); message && message->type == "data")
        classifyGraphQLValue(std::move(message->payload));
    realtimeURL(std::string(text));
    return 0;
}
