/*
 * Gives both catalogue clients their mutex-guarded settings, the encoding and assembly of request
 * URLs, and the thumbnail download. Clients encode ids and query values first, then pass the
 * finished path to catalogueURL, which adds the host and does no encoding itself. Thumbnail links
 * skip that route, since they arrive complete in a service's reply.
 */
#include "VideoCatalogueRequests.h"

#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <cstdlib>

namespace TNZelvoExtensions::detail {

CatalogueSetting::CatalogueSetting(const char* environmentName, std::string fallback)
    : value_(std::move(fallback))
{
    // An empty variable counts as unset and leaves the fallback in place.
    if (const char* fromEnvironment = std::getenv(environmentName); fromEnvironment && *fromEnvironment)
        value_ = fromEnvironment;
}

std::string CatalogueSetting::get() const
{
    std::lock_guard lock(mutex_);
    return value_;
}

void CatalogueSetting::set(std::string value)
{
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
}

std::string percentEncodeComponent(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because bytes from 0x80 up would be negative in a signed char and index hex out of
    // range. A slash, 0x2F, takes the digits hex[2] and hex[15], giving %2F.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

Platform::URL catalogueURL(const std::string& host, const std::string& pathAndQuery, const char* hostSetting)
{
    auto refuse = [&] { return Platform::URLError(Platform::URLError::Code::badURL, std::string(hostSetting) + " does not name a host"); };
    // These characters could end the host early or turn its start into user information. A colon
    // passes, so a port may follow the name.
    if (host.empty() || host.find_first_of("/?#@ \t\r\n\\") != std::string::npos)
        throw refuse();
    auto url = Platform::URL::parse("https://" + host + pathAndQuery);
    if (!url || !url->host() || url->host()->empty())
        throw refuse();
    return *url;
}

std::optional<Platform::Data> downloadThumbnail(const std::string& link, std::size_t maximumLength)
{
    auto url = Platform::URL::parse(link);
    if (!url || (url->scheme() != "https" && url->scheme() != "http"))
        return std::nullopt;
    Platform::URLRequest request { *url, 60, maximumLength };
    request.allowedSchemes = { "http", "https" };
    auto response = Platform::URLLoader::load(request);
    // An error page is no picture: only a successful body becomes the thumbnail.
    if (!response.statusCode || *response.statusCode < 200 || *response.statusCode >= 300)
        return std::nullopt;
    return std::move(response.data);
}

}
