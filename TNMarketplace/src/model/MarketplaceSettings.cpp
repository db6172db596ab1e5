/*
 * Keeps the marketplace site's address under a mutex. The first read settles it from the
 * environment variable, or from a built-in link when that is unset or empty; an address set
 * earlier wins, and later environment changes go unnoticed.
 */
#include "TNMarketplace/MarketplaceSettings.h"

#include <TNZelvoExtensions/WebLinks.h>

#include <cstdlib>
#include <mutex>
#include <optional>

namespace TNMarketplace {

namespace {

std::mutex settingMutex;
std::optional<std::string> setting;

}

std::string marketplaceSiteURL()
{
    std::lock_guard lock(settingMutex);
    if (!setting) {
        if (const char* configured = std::getenv("ZELVO_MARKETPLACE_URL"); configured && *configured)
            setting = configured;
        else
            setting = TNZelvoExtensions::webLink(TNZelvoExtensions::WebLink::dizadivEvazezor).absoluteString();
    }
    return *setting;
}

void setMarketplaceSiteURL(std::string url)
{
    std::lock_guard lock(settingMutex);
    setting = std::move(url);
}

}
