#pragma once

// What the YouTube and Vimeo clients share: their process-wide settings, the URLs they build and the
// thumbnail download.

#include <Platform/Data.h>
#include <Platform/URL.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace TNZelvoExtensions::detail {

/// A text setting read once from the environment, then changed only through its setter.
class CatalogueSetting {
public:
    CatalogueSetting(const char* environmentName, std::string fallback);
    std::string get() const;
    void set(std::string value);

private:
    mutable std::mutex mutex_;
    std::string value_;
};

/// Every byte outside the unreserved set of RFC 3986 percent-encoded, so the text stays one query value
/// or one path segment ("/", "?", "#", "&" and "." included, so "../x" cannot reach another path).
std::string percentEncodeComponent(std::string_view text);

/// "https://<host><pathAndQuery>"; URLError badURL naming `hostSetting` when the host is empty or forms no
/// web URL with that host alone (a path, query, user or fragment in it).
Platform::URL catalogueURL(const std::string& host, const std::string& pathAndQuery, const char* hostSetting);

/// The body of a GET for `link`: nothing unless it is an http(s) URL answered 2xx; transport failures and
/// bodies over `maximumLength` throw URLError.
std::optional<Platform::Data> downloadThumbnail(const std::string& link, std::size_t maximumLength);

}
