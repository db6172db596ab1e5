#pragma once

#include "QZCloudLink/Subscriptions.h"

#include <Platform/AsyncStream.h>
#include <Platform/JSONCoding.h>

#include <memory>
#include <optional>
#include <string>

// The real-time subscription connection: a TLS WebSocket (subprotocol "graphql-ws") to the GraphQL API's
// real-time endpoint, one reader thread per connection, reconnecting after growing delays while the stream
// lives. The URL carries the user's token: it is never written out.
namespace QZCloudLink::detail {

/// The real-time URL of a GraphQL endpoint: "appsync-api" becomes "appsync-realtime-api" in the host, else
/// "/realtime" is appended to the path; https becomes wss. Without the query.
std::string realtimeURL(const std::string& graphQLEndpoint);

/// Reads one server message of the protocol; absent when it is no JSON object with a "type" text.
struct RealtimeMessage {
    std::string type;
    std::string id;
    Platform::JSON payload;
};
std::optional<RealtimeMessage> readRealtimeMessage(std::string_view text);

/// Opens the subscription at once. The stream ends normally on "complete", with GraphQLFailure for an
/// error answer, with the client's error for a failure before any connection (not configured, signed
/// out); ending it from the consumer's side sends "stop" and closes the connection.
Platform::AsyncStream<RealtimeEvent> openSubscription(std::string document, std::optional<Platform::JSON> variables);

}
