#pragma once

#include <Platform/URL.h>

#include <functional>
#include <string>

// The application's web links and the video hosts it recognises: process-wide settings with defaults that
// any caller may replace; a new value holds for all later readers until the process ends. Safe from any thread.
namespace TNZelvoExtensions {

enum class WebLink {
    manual,
    forum,
    youtube,
    dizadivEvazezor,
    releaseNotes,
    hosting,
    zelvoHosting,
    httpsSupport,
    community,
    communityTutorials,
    communityBetaFeedback,
    unsplash,
};

Platform::URL webLink(WebLink link);
void setWebLink(WebLink link, Platform::URL url);

/// Host names that the video-link tests look for (matched exactly, with case, anywhere in the host).
struct VideoHosts {
    std::string youtube = "youtube.com";
    std::string youtubeShort = "youtu.be";
    std::string vimeo = "vimeo.com";
};

VideoHosts videoHosts();
void setVideoHosts(VideoHosts hosts);

/// The web sites whose addresses open an online video's or playlist's page (no trailing slash).
struct VideoPageBases {
    std::string youtube = "https://www.youtube.com";
    std::string vimeo = "https://vimeo.com";
};

VideoPageBases videoPageBases();
void setVideoPageBases(VideoPageBases bases);

/// Opens a web page in the user's browser through the opener the host installed; without one nothing
/// opens. The opener runs on the calling thread.
void openURL(const Platform::URL& url);
void setURLOpener(std::function<void(const Platform::URL&)> opener);

}
