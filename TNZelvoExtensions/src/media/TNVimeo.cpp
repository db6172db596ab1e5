/*
 * Fetches albums, album contents and single videos from the Vimeo web API as typed records, and
 * downloads their pictures. The three query coroutines move to the shared thread pool and call
 * fetch, which builds an https URL, sends the token as a header, decodes the JSON body into the
 * requested record and throws if that record carries an error code. Host and token live in
 * process-wide settings that fetch reads again for every request, so a setter affects later
 * requests. Pictures are downloaded separately, from the link of the widest size.
 */
#include "TNZelvoExtensions/TNVimeo.h"

#include "VideoCatalogueRequests.h"

#include <Platform/JSONCoding.h>
#include <Platform/ThreadPool.h>
#include <Platform/URLError.h>
#include <Platform/URLLoader.h>

namespace TNZelvoExtensions {

namespace {

// Built on first use, when the environment is read; a later change to the environment has no
// effect. C++ runs a local static's initialiser once, even when threads race to the first call.
detail::CatalogueSetting& hostSetting()
{
    static detail::CatalogueSetting setting("ZELVO_VIMEO_API_HOST", "api.vimeo.com");
    return setting;
}

detail::CatalogueSetting& tokenSetting()
{
    static detail::CatalogueSetting setting("ZELVO_VIMEO_ACCESS_TOKEN", "");
    return setting;
}

// T must derive from ErrorFields, because the decoded record goes straight to checkErrorFields.
// The load is not awaited, so callers move to the thread pool first.
template<class T>
T fetch(const std::string& path)
{
    // One copy serves both the check and the header, so a concurrent setAccessToken cannot swap
    // the token between them.
    std::string token = tokenSetting().get();
    if (token.empty())
        throw Platform::URLError(Platform::URLError::Code::badURL, "ZELVO_VIMEO_ACCESS_TOKEN is not set");
    Platform::URLRequest request { detail::catalogueURL(TNVimeo::apiHost(), path, "ZELVO_VIMEO_API_HOST"), 60 };
    request.allowedSchemes = { "https" };
    // The token travels in a header: never follow it to another host.
    request.followsRedirects = false;
    request.setValue("Bearer " + token, "Authorization");
    auto response = Platform::URLLoader::load(request);
    // The body decides, whatever the status.
    T record = Platform::JSONDecoder().decode<T>(response.data);
    // An error reply decodes as a record whose own fields are absent, so it has to be turned into
    // an exception here; otherwise callers would receive an empty Video or Album as a success.
    TNVimeo::checkErrorFields(record);
    return record;
}

void decodeErrorFields(const Platform::KeyedDecodingContainer& c, TNVimeo::ErrorFields& fields)
{
    fields.error = c.decodeIfPresent<std::string>("error");
    fields.error_code = c.decodeIfPresent<std::int64_t>("error_code");
    fields.developer_message = c.decodeIfPresent<std::string>("developer_message");
}

void encodeErrorFields(Platform::KeyedEncodingContainer& c, const TNVimeo::ErrorFields& fields)
{
    c.encodeIfPresent("error", fields.error);
    c.encodeIfPresent("error_code", fields.error_code);
    c.encodeIfPresent("developer_message", fields.developer_message);
}

// Takes the picture by value: the task starts only when awaited, possibly after its record is gone.
Platform::Task<std::optional<Platform::Data>> downloadWidest(std::optional<TNVimeo::Pictures::Picture> widest)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    // A widest picture without a link gives no data; a narrower one is not tried.
    if (!widest || !widest->link)
        co_return std::nullopt;
    co_return detail::downloadThumbnail(*widest->link, TNVimeo::thumbnailMaximumLength);
}

}

TNVimeo::Pictures::Picture TNVimeo::Pictures::Picture::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::int64_t>("width"), c.decodeIfPresent<std::int64_t>("height"), c.decodeIfPresent<std::string>("link"),
        c.decodeIfPresent<std::string>("link_with_play_button") };
}

void TNVimeo::Pictures::Picture::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("width", width);
    c.encodeIfPresent("height", height);
    c.encodeIfPresent("link", link);
    c.encodeIfPresent("link_with_play_button", link_with_play_button);
}

TNVimeo::Pictures TNVimeo::Pictures::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decodeIfPresent<std::string>("uri"), c.decode<std::vector<Picture>>("sizes") };
}

void TNVimeo::Pictures::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("uri", uri);
    c.encode("sizes", sizes);
}

std::optional<TNVimeo::Pictures::Picture> TNVimeo::Pictures::widest() const
{
    const Picture* widest = nullptr;
    for (const auto& picture : sizes) {
        // A missing width counts as 0 and the comparison is strict, so the earlier picture wins a
        // tie: widths 100, 640, 640 give the second, and a list with no widths gives the first.
        if (!widest || picture.width.value_or(0) > widest->width.value_or(0))
            widest = &picture;
    }
    if (!widest)
        return std::nullopt;
    return *widest;
}

Platform::Task<std::optional<Platform::Data>> TNVimeo::Pictures::thumbnailData() const
{
    // widest() runs now, while this object exists, and hands the task its own copy; a coroutine
    // body here would read sizes only once awaited.
    return downloadWidest(widest());
}

TNVimeo::Video::Tag TNVimeo::Video::Tag::decode(const Platform::Decoder& decoder)
{
    return { decoder.container().decodeIfPresent<std::string>("tag") };
}

void TNVimeo::Video::Tag::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encodeIfPresent("tag", tag);
}

TNVimeo::Video TNVimeo::Video::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Video video;
    // Every key of a video is optional, so an error reply that lacks them still decodes and
    // reaches checkErrorFields with its code.
    decodeErrorFields(c, video);
    video.uri = c.decodeIfPresent<std::string>("uri");
    video.name = c.decodeIfPresent<std::string>("name");
    video.description = c.decodeIfPresent<std::string>("description");
    video.type = c.decodeIfPresent<std::string>("type");
    video.link = c.decodeIfPresent<std::string>("link");
    video.pictures = c.decodeIfPresent<Pictures>("pictures");
    video.tags = c.decodeIfPresent<std::vector<Tag>>("tags");
    return video;
}

void TNVimeo::Video::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    encodeErrorFields(c, *this);
    c.encodeIfPresent("uri", uri);
    c.encodeIfPresent("name", name);
    c.encodeIfPresent("description", description);
    c.encodeIfPresent("type", type);
    c.encodeIfPresent("link", link);
    c.encodeIfPresent("pictures", pictures);
    c.encodeIfPresent("tags", tags);
}

std::vector<std::string> TNVimeo::Video::getTags() const
{
    std::vector<std::string> result;
    if (tags) {
        for (const auto& entry : *tags) {
            if (entry.tag)
                result.push_back(*entry.tag);
        }
    }
    return result;
}

TNVimeo::Album TNVimeo::Album::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    Album album;
    decodeErrorFields(c, album);
    album.data = c.decodeIfPresent<std::vector<Video>>("data");
    return album;
}

void TNVimeo::Album::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    encodeErrorFields(c, *this);
    c.encodeIfPresent("data", data);
}

TNVimeo::AlbumInfo TNVimeo::AlbumInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    AlbumInfo info;
    decodeErrorFields(c, info);
    info.name = c.decodeIfPresent<std::string>("name");
    info.description = c.decodeIfPresent<std::string>("description");
    info.pictures = c.decodeIfPresent<Pictures>("pictures");
    return info;
}

void TNVimeo::AlbumInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    encodeErrorFields(c, *this);
    c.encodeIfPresent("name", name);
    c.encodeIfPresent("description", description);
    c.encodeIfPresent("pictures", pictures);
}

void TNVimeo::checkErrorFields(const ErrorFields& fields)
{
    // The code alone decides: a record with error text but no error_code passes as a success.
    if (!fields.error_code)
        return;
    if (*fields.error_code == rateLimitedCode)
        throw TNVimeoError(TNVimeoError::Code::rateLimited, {});
    // The message falls back from error to developer_message to the fixed text, so the developer's
    // message is used only when error is absent.
    throw TNVimeoError(TNVimeoError::Code::failedToGetVideo, fields.error.value_or(fields.developer_message.value_or("Unknown Error")));
}

std::string TNVimeo::apiHost() { return hostSetting().get(); }
void TNVimeo::setApiHost(std::string host) { hostSetting().set(std::move(host)); }
std::string TNVimeo::accessToken() { return tokenSetting().get(); }
void TNVimeo::setAccessToken(std::string token) { tokenSetting().set(std::move(token)); }

Platform::Task<TNVimeo::AlbumInfo> TNVimeo::albumInfo(std::string albumId)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    // Encoding keeps the id within one path segment: 12/34 becomes /albums/12%2F34 rather than a
    // longer path.
    co_return fetch<AlbumInfo>("/albums/" + detail::percentEncodeComponent(albumId));
}

Platform::Task<std::vector<TNVimeo::Video>> TNVimeo::albumVideos(std::string albumId)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    auto album = fetch<Album>("/albums/" + detail::percentEncodeComponent(albumId) + "/videos");
    // A reply without data counts as an empty album, not as an error. The list is what this one
    // request returned; no further page is asked for.
    co_return album.data.value_or(std::vector<Video> {});
}

Platform::Task<TNVimeo::Video> TNVimeo::video(std::string videoId)
{
    co_await Platform::resumeOn(Platform::ThreadPool::shared());
    co_return fetch<Video>("/videos/" + detail::percentEncodeComponent(videoId));
}

}
