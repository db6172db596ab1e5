/*
 * Turns the user pool's answers and tokens into typed values. The token readers give an absent
 * value for text they cannot read, whereas readAuthAnswer throws ClientError when an answer is
 * unusable. It asks for readable claims but not for an expiry, so a token without "exp" passes
 * there and makes firstExpiry absent later.
 */
#include "auth/Replies.h"

#include "auth/IdentityPool.h"

#include <Platform/Base64.h>

#include <algorithm>

namespace QZCloudLink::detail {

namespace {

std::optional<std::string> base64URLDecoded(std::string_view text)
{
    std::string standard(text);
    for (char& c : standard) {
        // The URL alphabet replaces + and / by - and _ and is used here without padding, so text
        // that already holds +, / or = is refused.
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (c == '+' || c == '/' || c == '=')
            return std::nullopt;
    }
    // A Base64 character carries 6 bits, so a single one left over after the groups of four cannot
    // hold a byte: no encoder gives such a length.
    if (standard.size() % 4 == 1)
        return std::nullopt;
    // Length 6 gets (4 - 2) % 4 = 2 signs and length 7 gets 1; for length 8 the outer remainder
    // turns 4 into 0.
    standard.append((4 - standard.size() % 4) % 4, '=');
    auto bytes = Platform::base64Decoded(standard);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> stringMember(const Platform::JSON& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

}

std::optional<Platform::JSON> jwtClaims(std::string_view token)
{
    std::size_t first = token.find('.');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::size_t second = token.find('.', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    auto payload = base64URLDecoded(token.substr(first + 1, second - first - 1));
    if (!payload)
        return std::nullopt;
    try {
        Platform::JSON claims = Platform::parseJSON(*payload);
        if (!claims.is_object())
            return std::nullopt;
        return claims;
    } catch (const Platform::DecodingError&) {
        return std::nullopt;
    }
}

std::optional<std::chrono::system_clock::time_point> jwtExpiry(std::string_view token)
{
    auto claims = jwtClaims(token);
    if (!claims)
        return std::nullopt;
    auto found = claims->find("exp");
    if (found == claims->end() || !found->is_number())
        return std::nullopt;
    double seconds = found->get<double>();
    // Beyond the clock's range (some 292 years of nanoseconds from 1970) the conversion would overflow: such a
    // time is refused, and the token counts as due.
    constexpr double clockLimit = double(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::duration::max()).count());
    // Negated as a whole so that a NaN, for which both comparisons are false, is refused as well.
    if (!(seconds >= 0 && seconds < clockLimit))
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

std::optional<std::chrono::system_clock::time_point> firstExpiry(const PoolTokens& tokens)
{
    auto id = jwtExpiry(tokens.idToken);
    auto access = jwtExpiry(tokens.accessToken);
    if (!id || !access)
        return std::nullopt;
    // An ID token good until second 1000 and an access token good until 900 give 900, since the
    // two are refreshed together.
    return std::min(*id, *access);
}

AuthAnswer readAuthAnswer(std::string_view body)
{
    Platform::JSON json;
    try {
        json = Platform::parseJSON(body);
    } catch (const Platform::DecodingError&) {
        throw ClientError("the user pool's answer is no JSON");
    }
    if (!json.is_object())
        throw ClientError("the user pool's answer is no JSON object");
    AuthAnswer answer;
    answer.challengeName = stringMember(json, "ChallengeName");
    answer.session = stringMember(json, "Session");
    // An answer without this object is no error: the tokens stay absent, and the challenge name
    // and session tell the caller how to go on.
    if (auto result = json.find("AuthenticationResult"); result != json.end() && result->is_object()) {
        auto idToken = stringMember(*result, "IdToken");
        auto accessToken = stringMember(*result, "AccessToken");
        // The refresh token is left out of this check: it may be missing, and it is passed on
        // without being decoded.
        if (!idToken || !accessToken || !jwtClaims(*idToken) || !jwtClaims(*accessToken))
            throw ClientError("the user pool's answer holds no readable tokens");
        answer.tokens = PoolTokens { *idToken, *accessToken, stringMember(*result, "RefreshToken") };
    }
    return answer;
}

}
