/*
 * Keeps the process-wide table of web links, the video settings and the handler that opens URLs. A
 * single Settings object, built with default links on first use, holds them all behind one mutex.
 * Getters return copies and setters replace whole values under that mutex, so a caller never holds
 * a reference into the shared state.
 */
#include "TNZelvoExtensions/WebLinks.h"

#include <array>
#include <mutex>

namespace TNZelvoExtensions {

namespace {

constexpr const char* makerSite = "https://www.dizadivevazezor.com";
constexpr const char* forumSite = "https://forum.dizadivevazezor.com";
constexpr const char* communitySite = "https://community.tavrinzelvo.com";

struct Settings {
    std::mutex mutex;
    // Indexed by the numeric value of WebLink. A link added to the enum needs a larger array and a
    // default in the constructor.
    std::array<Platform::URL, 12> links;
    VideoHosts hosts;
    VideoPageBases pageBases;
    std::function<void(const Platform::URL&)> opener;

    Settings()
    {
        // The parse result is dereferenced without a test, so each default text must be a valid
        // URL.
        auto set = [this](WebLink link, std::string text) { links[static_cast<size_t>(link)] = *Platform::URL::parse(text); };
        set(WebLink::manual, std::string(makerSite) + "/zelvo/manual");
        set(WebLink::forum, std::string(makerSite) + "/zelvo/forum");
        set(WebLink::youtube, std::string(makerSite) + "/zelvo/youtube");
        set(WebLink::dizadivEvazezor, makerSite);
        set(WebLink::releaseNotes, std::string(makerSite) + "/tavrin/releasenotes");
        set(WebLink::hosting, std::string(makerSite) + "/tavrin/hosting");
        set(WebLink::zelvoHosting, "https://www.zelvohosting.com");
        set(WebLink::httpsSupport, std::string(makerSite) + "/tavrin/https-support");
        set(WebLink::community, communitySite);
        set(WebLink::communityTutorials, std::string(communitySite) + "/tutorials");
        set(WebLink::communityBetaFeedback, std::string(forumSite) + "/c/tavrin-zelvo/beta-feedback");
        set(WebLink::unsplash, "https://unsplash.com");
    }

    static Settings& shared()
    {
        // A function-local static is built once, on the first call, even when several threads
        // arrive together.
        static Settings settings;
        return settings;
    }
};

}

Platform::URL webLink(WebLink link)
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    // at() throws std::out_of_range for a value outside the twelve slots.
    return settings.links.at(static_cast<size_t>(link));
}

void setWebLink(WebLink link, Platform::URL url)
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    settings.links.at(static_cast<size_t>(link)) = std::move(url);
}

VideoHosts videoHosts()
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    return settings.hosts;
}

void setVideoHosts(VideoHosts hosts)
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    settings.hosts = std::move(hosts);
}

VideoPageBases videoPageBases()
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    return settings.pageBases;
}

void setVideoPageBases(VideoPageBases bases)
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    settings.pageBases = std::move(bases);
}

void openURL(const Platform::URL& url)
{
    // The handler is copied under the lock and called after its release. It may therefore call
    // back into these functions, setURLOpener() included, without deadlocking on the mutex. With
    // no handler set, the call does nothing.
    std::function<void(const Platform::URL&)> opener;
    {
        auto& settings = Settings::shared();
        std::lock_guard lock(settings.mutex);
        opener = settings.opener;
    }
    if (opener)
        opener(url);
}

void setURLOpener(std::function<void(const Platform::URL&)> opener)
{
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    settings.opener = std::move(opener);
}

}
