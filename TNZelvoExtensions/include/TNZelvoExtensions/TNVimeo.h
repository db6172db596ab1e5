#pragma once

#include <Platform/Data.h>
#include <Platform/Forward.h>
#include <Platform/Task.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace TNZelvoExtensions {

/// Reads the Vimeo API: an album's description, an album's videos, one video, and a picture's bytes. Every
/// request carries "Authorization: Bearer <token>". Stateless: one HTTPS GET through Platform's URL loader
/// on the shared thread pool, JSON decoding, then the service's error fields.
///
/// The host and token are process-wide settings, first read from ZELVO_VIMEO_API_HOST and
/// ZELVO_VIMEO_ACCESS_TOKEN. Without a token (or with a host that forms no URL) a request fails with
/// URLError badURL naming the setting, before any traffic. Identifiers go into the path as one
/// percent-encoded segment. Request URLs and the token are never printed.
class TNVimeo {
public:
    TNVimeo() = delete;

    struct Pictures {
        struct Picture {
            std::optional<std::int64_t> width;
            std::optional<std::int64_t> height;
            std::optional<std::string> link;
            std::optional<std::string> link_with_play_button;

            static Picture decode(const Platform::Decoder&);
            void encode(Platform::Encoder&) const;
            bool operator==(const Picture&) const = default;
        };

        std::optional<std::string> uri;
        /// Required when reading; always written.
        std::vector<Picture> sizes;

        static Pictures decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
        bool operator==(const Pictures&) const = default;

        /// The widest picture (a missing width counts as 0; equal widths: the first listed).
        std::optional<Picture> widest() const;
        /// The bytes behind the widest picture's "link" (never the play-button form); nothing without
        /// sizes, without a link there, for a link that is no http(s) URL, or for an answer other than 2xx.
        /// Sent without the token; at most `thumbnailMaximumLength` bytes (larger: URLError).
        Platform::Task<std::optional<Platform::Data>> thumbnailData() const;
    };

    /// The service's error fields, present in every document: a document with `error_code` is an error.
    struct ErrorFields {
        std::optional<std::string> error;
        std::optional<std::int64_t> error_code;
        std::optional<std::string> developer_message;

        bool operator==(const ErrorFields&) const = default;
    };

    struct Video : ErrorFields {
        struct Tag {
            std::optional<std::string> tag;

            static Tag decode(const Platform::Decoder&);
            void encode(Platform::Encoder&) const;
            bool operator==(const Tag&) const = default;
        };

        /// The video's path at the service; its last component is the video identifier.
        std::optional<std::string> uri;
        std::optional<std::string> name;
        std::optional<std::string> description;
        std::optional<std::string> type;
        std::optional<std::string> link;
        std::optional<Pictures> pictures;
        std::optional<std::vector<Tag>> tags;

        static Video decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
        bool operator==(const Video&) const = default;

        /// The `tag` of every entry that has one, in order.
        std::vector<std::string> getTags() const;
    };

    struct Album : ErrorFields {
        std::optional<std::vector<Video>> data;

        static Album decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
    };

    struct AlbumInfo : ErrorFields {
        std::optional<std::string> name;
        std::optional<std::string> description;
        std::optional<Pictures> pictures;

        static AlbumInfo decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
    };

    class TNVimeoError : public std::runtime_error {
    public:
        enum class Code { failedToGetVideo, rateLimited };
        TNVimeoError(Code code, std::string description)
            : std::runtime_error(code == Code::rateLimited ? "rateLimited" : "failedToGetVideo: " + description)
            , code_(code)
            , description_(std::move(description))
        {
        }
        Code code() const { return code_; }
        /// The service's message (failedToGetVideo); empty for rateLimited.
        const std::string& description() const { return description_; }

    private:
        Code code_;
        std::string description_;
    };

    static constexpr std::size_t thumbnailMaximumLength = 32 * 1024 * 1024;
    static constexpr std::int64_t rateLimitedCode = 9000;

    /// Host name, optionally with ":port"; the scheme is always https. Default "api.vimeo.com".
    static std::string apiHost();
    static void setApiHost(std::string host);
    /// Empty when unset.
    static std::string accessToken();
    static void setAccessToken(std::string token);

    /// Each throws URLError (transport), DecodingError, rateLimited (error code 9000) or failedToGetVideo
    /// with the document's "error", else its "developer_message", else "Unknown Error".
    static Platform::Task<AlbumInfo> albumInfo(std::string albumId);
    /// The album's "data" in order; empty when absent.
    static Platform::Task<std::vector<Video>> albumVideos(std::string albumId);
    static Platform::Task<Video> video(std::string videoId);

    /// Throws the service's error of a decoded document, as the requests do.
    static void checkErrorFields(const ErrorFields&);
};

}
