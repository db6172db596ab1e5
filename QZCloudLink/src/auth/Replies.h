#pragma once

#include <Platform/JSONCoding.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Readers of what the user pool sends: token claims and the answers of its calls. They take any bytes.
namespace QZCloudLink::detail {

/// The claims of a JSON Web Token (its payload, Base64url), read and not verified: the token came from the
/// pool over verified TLS. Absent when the text is no token or its payload no JSON object.
std::optional<Platform::JSON> jwtClaims(std::string_view token);

/// The token's "exp" as a time; absent without one.
std::optional<std::chrono::system_clock::time_point> jwtExpiry(std::string_view token);

struct PoolTokens {
    std::string idToken;
    std::string accessToken;
    std::optional<std::string> refreshToken;
};

/// When the first of the ID and access tokens expires; absent when either has no readable expiry.
std::optional<std::chrono::system_clock::time_point> firstExpiry(const PoolTokens& tokens);

/// What InitiateAuth or RespondToAuthChallenge answered: tokens, or a challenge with its session.
struct AuthAnswer {
    std::optional<PoolTokens> tokens;
    std::optional<std::string> challengeName;
    std::optional<std::string> session;
};

/// Throws ClientError when the answer is no JSON object or its tokens are malformed.
AuthAnswer readAuthAnswer(std::string_view body);

}
