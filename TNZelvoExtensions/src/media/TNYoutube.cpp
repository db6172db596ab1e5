/*
 * Looks up a playlist, its items or one video through the YouTube Data API and returns their
 * snippets as Video values. Each query coroutine moves to the shared thread pool, then fetch puts
 * the key and the query values into one https URL, loads it and decodes the body as an
 * APIResponse. firstSnippet narrows that response to one Video for the single look-ups, while
 * playlistItems collects every snippet present. Host and key are process-wide settings read again
 * for each request. A thumbnail is downloaded separately, from the URL of the widest entry.
 */
#include "TNZelvoExtensions/TNYoutube.h"

#include "VideoCatalogueRequests.h"

#include <Platform/JSONCoding.h>
#include <Platform/ThreadPool.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

#include <algorithm>

namespace TNZelvoExtensions {

namespace {

// Created at first use, so a setter called early still wins: it first builds the setting from the
// environment, then overwrites it.
detail::CatalogueSetting& hostSetting()
{
    static detail::CatalogueSetting setting("ZELVO_YOUTUBE_API_HOST", "www.googleapis.com");
    return setting;
}

detail::CatalogueSetting& keySetting()
{
    static detail::CatalogueSetting setting("ZELVO_YOUTUBE_API_KEY", "");
    return setting;
}

// One GET of the Data API; query values in the order given, after the key.
TNYoutube::APIResponse fetch(const std::string& path, std::vector<std::pair<std::string, std::string>> query)
{
    // Copied once, so the key that passed the check is the one sent even if setApiKey runs
    // meanwhile.
    std::string key = keySetting().get();
    if (key.empty())
        throw Platform::URLError(Platform::URLError::Code::badURL, "ZELVO_YOUTUBE_API_KEY is not set");
    std::string pathAndQuery = path + "?key=" + detail::percentEncodeComponent(key);
    // Values are encoded but names are appended as they are, so names must be plain literals. The
    // name id with the value a&b adds &id=a%26b to the URL.
    for (const auto& [name, value] : query)
        pathAndQuery += "&" + name + "=" + detail::percentEncodeComponent(value);
    Platform::URLRequest request { detail::catalogueURL(TNYoutube::apiHost(), pathAndQuery, "ZELVO_YOUTUBE_API_HOST") };
    request.allowedSchemes = { "https" };
    // The key is in the URL: never follow it to another host.
    request.followsRedirects = false;
    auto response = Platform::URLLoader::load(request);
    // The body decides, whatever the status: the service's error documents have no "items".
    return TNYoutube::decodeResponse(response.data);
}

TNYoutube::Video firstSnippet(TNYoutube::APIResponse response)
{
    // Emptiness is tested first because front() on an empty vector is undefined. No item, or a
    // first item without a snippet, is reported as a failure; further items are ignored.
    if (response.items.empty() || !response.items.front().snippet)
        throw TNYoutube::TNYoutubeError(TNYoutube::TNYoutubeError::Code::failedToGetVideo);
    return std::move(*response.items.front().snippet);
}

}

TNYoutube::Video::Thumbnail TNYoutube::Video::Thumbnail::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // The values are matched by position: width and height have the same type, so swapping them
    // would compile unnoticed.
    return { c.decodeIfPresent<std::string>("url"), c.decodeIfPresent<std::int64_t>("width"), c.decodeIfPresent<std::int64_t>("height") };
}

void TNYoutube::Video::Thumbnail::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("url", url);
    c.encodeIfPresent("width", width);
    c.encodeIfPresent("height", height);
}

TNYoutube::Video::ResourceId TNYoutube::Video::ResourceId::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("kind"), c.decodeIfPresent<std::string>("videoId") };
}

void TNYoutube::Video::ResourceId::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("kind", kind);
    c.encodeIfPresent("videoId", videoId);
}

TNYoutube::Video TNYoutube::Video::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Video video;
    video.title = c.decodeIfPresent<std::string>("title");
    video.description = c.decodeIfPresent<std::string>("description");
    // Held in a std::map, so iteration follows the sorted key names, not the order in the reply or
    // the width.
    video.thumbnails = c.decodeIfPresent<std::map<std::string, Thumbnail>>("thumbnails");
    video.channelTitle = c.decodeIfPresent<std::string>("channelTitle");
    video.tags = c.decodeIfPresent<std::vector<std::string>>("tags");
    video.resourceId = c.decodeIfPresent<ResourceId>("resourceId");
    return video;
}

void TNYoutube::Video::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("title", title);
    c.encodeIfPresent("description", description);
    c.encodeIfPresent("thumbnails", thumbnails);
    c.encodeIfPresent("channelTitle", channelTitle);
    c.encodeIfPresent("tags", tags);
    c.encodeIfPresent("resourceId", resourceId);
}

std::optional<TNYoutube::Video::Thumbnail> TNYoutube::Video::widestThumbnail() const
{
    if (!thumbnails || thumbnails->empty())
        return std::nullopt;
    const Thumbnail* widest = nullptr;
    for (const auto& [name, thumbnail] : *thumbnails) {
        // With widths of 120 under key a and 480 under both b and c, b is returned: the strict
        // comparison keeps the first of equals in key order, and a missing width counts as 0.
        if (!widest || thumbnail.width.value_or(0) > widest->width.value_or(0))
            widest = &thumbnail;
    }
    return *widest;
}

namespace {

// Takes the thumbnail by value: the task starts only when awaited, possibly after its video is gone.
Platform::Task<std::optional<Platform::Data>> downloadWidest(std::optional<TNYoutube::Video::Thumbnail> widest)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    // The widest one only: a missing URL there means no thumbnail, not the next size.
    if (!widest || !widest->url)
        co_return std::nullopt;
    co_return detail::downloadThumbnail(*widest->url, TNYoutube::thumbnailMaximumLength);
}

}

Platform::Task<std::optional<Platform::Data>> TNYoutube::Video::thumbnailData() const
{
    // The thumbnail is chosen and copied before the task exists, so the Video may be destroyed
    // before the task is awaited.
    return downloadWidest(widestThumbnail());
}

TNYoutube::APIResponse::Item TNYoutube::APIResponse::Item::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("kind"), c.decodeIfPresent<std::string>("id"), c.decodeIfPresent<Video>("snippet") };
}

void TNYoutube::APIResponse::Item::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("kind", kind);
    c.encodeIfPresent("id", id);
    c.encodeIfPresent("snippet", snippet);
}

TNYoutube::APIResponse TNYoutube::APIResponse::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    // items is read as a required key: a body without it fails to decode, so an error document
    // ends in an exception rather than in an empty list.
    return { c.decode<std::vector<Item>>("items") };
}

void TNYoutube::APIResponse::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("items", items);
}

std::string TNYoutube::apiHost() { return hostSetting().get(); }
void TNYoutube::setApiHost(std::string host) { hostSetting().set(std::move(host)); }
std::string TNYoutube::apiKey() { return keySetting().get(); }
void TNYoutube::setApiKey(std::string key) { keySetting().set(std::move(key)); }

TNYoutube::APIResponse TNYoutube::decodeResponse(const Platform::Data& body)
{
    return Platform::JSONDecoder().decode<APIResponse>(body);
}

Platform::Task<TNYoutube::Video> TNYoutube::playlist(std::string playlistId)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return firstSnippet(fetch("/youtube/v3/playlists", { { "id", playlistId }, { "part", "snippet" } }));
}

Platform::Task<std::vector<TNYoutube::Video>> TNYoutube::playlistItems(std::string playlistId)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    // Makes one request for a page of playlistPageSize entries; no further page is asked for.
    auto response = fetch("/youtube/v3/playlistItems",
        { { "playlistId", playlistId }, { "part", "snippet" }, { "maxResults", std::to_string(playlistPageSize) } });
    std::vector<Video> videos;
    for (auto& item : response.items) {
        // Items without a snippet are dropped here, whereas firstSnippet treats a missing one as
        // an error. The reply's order is kept.
        if (item.snippet)
            videos.push_back(std::move(*item.snippet));
    }
    co_return videos;
}

Platform::Task<TNYoutube::Video> TNYoutube::video(std::string videoId)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return firstSnippet(fetch("/youtube/v3/videos", { { "id", videoId }, { "part", "snippet" } }));
}

}
