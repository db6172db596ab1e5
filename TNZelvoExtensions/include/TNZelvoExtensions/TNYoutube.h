#pragma once

#include <Platform/Data.h>
#include <Platform/Forward.h>
#include <Platform/Task.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// Reads the public catalogue of the YouTube Data API v3: a playlist's snippet, its entries' snippets, a
/// video's snippet and a video's thumbnail bytes. Stateless: every operation is one HTTPS GET through
/// Platform's URL loader, run on the shared thread pool, then JSON decoding.
///
/// The host and key are process-wide settings, first read from ZELVO_YOUTUBE_API_HOST and
/// ZELVO_YOUTUBE_API_KEY. Without a key (or with a host that forms no URL) a request fails with URLError
/// badURL naming the setting, before any traffic. Request URLs and the key are never printed.
class TNYoutube {
public:
    TNYoutube() = delete;

    /// The service's "snippet" object. Absent fields are omitted when written, never null.
    struct Video {
        struct Thumbnail {
            std::optional<std::string> url;
            std::optional<std::int64_t> width;
            std::optional<std::int64_t> height;

            static Thumbnail decode(const Platform::Decoder&);
            void encode(Platform::Encoder&) const;
            bool operator==(const Thumbnail&) const = default;
        };
        struct ResourceId {
            std::optional<std::string> kind;
            std::optional<std::string> videoId;

            static ResourceId decode(const Platform::Decoder&);
            void encode(Platform::Encoder&) const;
            bool operator==(const ResourceId&) const = default;
        };

        std::optional<std::string> title;
        std::optional<std::string> description;
        /// By the service's size names ("default", "medium", "high", ...).
        std::optional<std::map<std::string, Thumbnail>> thumbnails;
        std::optional<std::string> channelTitle;
        std::optional<std::vector<std::string>> tags;
        /// Present in the snippets of playlist entries: the video the entry points to.
        std::optional<ResourceId> resourceId;

        static Video decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
        bool operator==(const Video&) const = default;

        /// The widest thumbnail (a missing width counts as 0; equal widths: the first in size-name order).
        /// Absent without thumbnails.
        std::optional<Thumbnail> widestThumbnail() const;
        /// The bytes of the widest thumbnail; nothing when there is none, it has no http(s) URL, or the
        /// server answers other than 2xx. At most `thumbnailMaximumLength` bytes (larger: URLError).
        /// Transport failures are thrown.
        Platform::Task<std::optional<Platform::Data>> thumbnailData() const;
    };

    struct APIResponse {
        struct Item {
            std::optional<std::string> kind;
            std::optional<std::string> id;
            std::optional<Video> snippet;

            static Item decode(const Platform::Decoder&);
            void encode(Platform::Encoder&) const;
        };
        /// Required when reading: the service's error documents carry none, so they fail decoding.
        std::vector<Item> items;

        static APIResponse decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
    };

    class TNYoutubeError : public std::runtime_error {
    public:
        enum class Code { failedToGetVideo };
        explicit TNYoutubeError(Code code)
            : std::runtime_error("failedToGetVideo")
            , code_(code)
        {
        }
        Code code() const { return code_; }

    private:
        Code code_;
    };

    static constexpr std::size_t thumbnailMaximumLength = 32 * 1024 * 1024;
    /// The service documents 0 to 50 entries per page.
    static constexpr int playlistPageSize = 50;

    /// Host name, optionally with ":port"; the scheme is always https. Default "www.googleapis.com".
    static std::string apiHost();
    static void setApiHost(std::string host);
    /// Empty when unset.
    static std::string apiKey();
    static void setApiKey(std::string key);

    /// The playlist's own snippet. Throws URLError (transport), DecodingError, or failedToGetVideo when
    /// the first item is missing or has no snippet.
    static Platform::Task<Video> playlist(std::string playlistId);
    /// One snippet per entry of the first page, in order; items without a snippet are skipped.
    static Platform::Task<std::vector<Video>> playlistItems(std::string playlistId);
    /// The video's snippet; errors as `playlist`.
    static Platform::Task<Video> video(std::string videoId);

    /// The decoding step of the three requests, for callers holding a body already.
    static APIResponse decodeResponse(const Platform::Data& body);
};

}
