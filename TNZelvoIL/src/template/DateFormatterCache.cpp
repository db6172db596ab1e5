#include "template/DateFormatterCache.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace TNZelvoIL {

namespace {

// Pack templates can name any number of custom patterns; past this many the thread starts afresh.
constexpr std::size_t maximumCachedFormatters = 64;

struct Cache {
    std::unordered_map<std::string, std::unique_ptr<const Platform::DateFormatter>> formatters;
};

thread_local Cache cache;

template <typename Make>
const Platform::DateFormatter* cached(std::string key, Make&& make)
{
    std::string locale = Platform::DateFormatter::currentLocaleIdentifier();
    std::string zone = Platform::DateFormatter::currentTimeZoneIdentifier();
    key.append(1, '\0').append(locale).append(1, '\0').append(zone);
    auto found = cache.formatters.find(key);
    if (found != cache.formatters.end())
        return found->second.get();
    std::unique_ptr<const Platform::DateFormatter> formatter;
    try {
        // Made in the current zone, which the key names.
        formatter = make(locale);
    } catch (const std::invalid_argument&) {
        // Remembered as absent, so a rejected pattern is not compiled again on every render.
    }
    if (cache.formatters.size() >= maximumCachedFormatters)
        cache.formatters.clear();
    return cache.formatters.emplace(std::move(key), std::move(formatter)).first->second.get();
}

}

const Platform::DateFormatter* currentDateFormatter(std::string_view pattern)
{
    return cached(std::string("p").append(pattern), [&](const std::string& locale) {
        return std::make_unique<const Platform::DateFormatter>(locale, pattern);
    });
}

const Platform::DateFormatter* currentDateFormatter(Platform::DateFormatter::Style dateStyle, Platform::DateFormatter::Style timeStyle)
{
    std::string key = "s";
    key += char('0' + int(dateStyle));
    key += char('0' + int(timeStyle));
    return cached(std::move(key), [&](const std::string& locale) {
        return std::make_unique<const Platform::DateFormatter>(locale, dateStyle, timeStyle);
    });
}

}
