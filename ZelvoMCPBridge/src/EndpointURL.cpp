/*
 * Splits an http URL into the parts needed to open a connection and write a request, and builds
 * the Host header from them. Parsing narrows the text step by step: the bytes are checked, then
 * the scheme, then path and authority are separated, and finally the authority yields host and
 * port. Malformed text gives nothing, while a missing host or an unusable port number is left for
 * the request to refuse. The port stays text until then, and hostHeader() only tidies its zeros.
 */
#include "EndpointURL.h"

#include <algorithm>

namespace ZelvoMCPBridge {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowercased(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::optional<EndpointURL> EndpointURL::parse(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // Blanks, control characters and raw non-ASCII never appear in a well-formed URL.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte >= 0x7F;
        }))
        return std::nullopt;

    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !isAlpha(text[0]))
        return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    if (lowercased(text.substr(0, colon)) != "http")
        return std::nullopt;

    EndpointURL url;
    url.text = text;
    std::string rest = text.substr(colon + 1);
    // Query and fragment are cut off here and do not reach the path; they remain only in the full
    // text.
    auto endOfPath = rest.find_first_of("?#");
    std::string hierarchy = rest.substr(0, endOfPath);

    if (hierarchy.rfind("//", 0) != 0) {
        url.path = hierarchy; // "http:path": no authority, so no host
        return url;
    }
    auto slash = hierarchy.find('/', 2);
    std::string authority = hierarchy.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    url.path = slash == std::string::npos ? std::string() : hierarchy.substr(slash);

    // User information is never sent: the endpoint takes no credentials in the URL.
    if (auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);

    std::string portText;
    bool hasPort = false;
    // An IPv6 address holds colons itself, so the port can only be looked for behind the closing
    // bracket.
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        url.host = authority.substr(1, close - 1);
        if (url.host.empty() || !std::all_of(url.host.begin(), url.host.end(), [](char c) {
                return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
            }))
            return std::nullopt;
        // Lets hostHeader() put back the brackets that were removed from the host.
        url.hostIsIPv6Literal = true;
        std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return std::nullopt;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        // Splits at the first colon. A second one, as in "a:b:1", ends up in the port text and
        // fails the digit check below.
        auto portColon = authority.find(':');
        url.host = authority.substr(0, portColon);
        if (portColon != std::string::npos) {
            hasPort = true;
            portText = authority.substr(portColon + 1);
        }
        if (url.host.find_first_of("[]") != std::string::npos)
            return std::nullopt;
    }
    if (hasPort) {
        // Digits are all that is checked: "99999" passes here and is refused by the client before
        // it connects. An empty text passes too, which is why it is tested separately.
        if (!std::all_of(portText.begin(), portText.end(), isDigit))
            return std::nullopt;
        if (!portText.empty()) // "host:" names no port
            url.port = portText;
    }
    return url;
}

std::string EndpointURL::hostHeader() const
{
    std::string header = hostIsIPv6Literal ? "[" + host + "]" : host;
    if (port) {
        // Written as a number, as a client that parsed the port would: "080" becomes "80".
        auto digits = port->find_first_not_of('0');
        // A port of zeros only, such as "000", has no first other digit and is written as "0".
        header += ":" + (digits == std::string::npos ? std::string("0") : port->substr(digits));
    }
    return header;
}

} // namespace ZelvoMCPBridge
