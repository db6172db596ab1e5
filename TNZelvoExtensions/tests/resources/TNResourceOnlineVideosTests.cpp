// Video resources and playlist smart folders refreshed against a loopback HTTPS catalogue, stored on a pumped
// main loop.
#include "TNZelvoExtensions/TNResource.h"

#include <Platform/MainExecutor.h>
#include <Platform/TaskHandle.h>

#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <gtest/gtest.h>

#include "media/YoutubeFixtures.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>

using namespace TNZelvoExtensions;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;
using ResourcePtr = TNResource::ResourcePtr;

namespace {

// A catalogue that answers by request path (query dropped), a main loop, and both clients pointed at it.
class Catalogue {
public:
    Catalogue()
        : server_([this](const HTTPRequest& request) { return answer(request); }, { .scheme = LoopbackServer::Scheme::https })
    {
        if (const char* old = std::getenv("ZELVO_EXTRA_CA_FILE"))
            previousCA_ = old;
        setenv("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().c_str(), 1);
        std::string host = "127.0.0.1:" + std::to_string(server_.port());
        TNYoutube::setApiHost(host);
        TNYoutube::setApiKey("AIzaTestKeyTestKeyTestKeyTestKeyTest123");
        TNVimeo::setApiHost(host);
        TNVimeo::setAccessToken("0123456789abcdef0123456789abcdef");
    }
    ~Catalogue()
    {
        if (previousCA_)
            setenv("ZELVO_EXTRA_CA_FILE", previousCA_->c_str(), 1);
        else
            unsetenv("ZELVO_EXTRA_CA_FILE");
        TNYoutube::setApiHost("www.googleapis.com");
        TNYoutube::setApiKey({});
        TNVimeo::setApiHost("api.vimeo.com");
        TNVimeo::setAccessToken({});
    }

    void set(const std::string& path, std::string body)
    {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(body);
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    std::vector<std::string> paths() const
    {
        std::vector<std::string> result;
        for (const auto& request : server_.requests())
            result.push_back(request.target.substr(0, request.target.find('?')));
        return result;
    }

    // Runs the main loop until `resource` stops loading.
    bool settle(const ResourcePtr& resource)
    {
        return loop_->runUntil([&] { return !resource->isLoading(); });
    }

    std::shared_ptr<Platform::MainLoopExecutor> loop_ = std::make_shared<Platform::MainLoopExecutor>();

private:
    HTTPReply answer(const HTTPRequest& request)
    {
        std::lock_guard lock(mutex_);
        auto found = answers_.find(request.target.substr(0, request.target.find('?')));
        if (found == answers_.end())
            return HTTPReply::make(404, "no such page", "text/html");
        return HTTPReply::make(200, found->second, "application/json");
    }

    Platform::ScopedMainExecutor main_ { loop_ };
    std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::optional<std::string> previousCA_;
    LoopbackServer server_;
};

std::string content(const ResourcePtr& resource)
{
    return resource->wrapper() ? Platform::stringFromData(resource->wrapperFileContent()) : "(none)";
}

ResourcePtr smartFolder(SiteResourceSmartFolderKind kind, std::string id)
{
    auto folder = TNResource::make();
    folder->kind = SiteResourceKind::smartFolder;
    folder->smartFolderKind = kind;
    folder->resourceId = std::move(id);
    return folder;
}

}

TEST(OnlineVideos, YoutubePlaylistBecomesChildrenAndAFailedRefreshKeepsThem)
{
    Catalogue catalogue;
    std::string base = catalogue.url("/");
    base.pop_back();
    for (const char* width : { "120", "480", "320" })
        catalogue.set(std::string("/t/") + width + ".jpg", std::string("jpeg ") + width);
    // Thumbnails 120, 480 and 320 wide; entries "One", two "Private video" (one with the service's own
    // description) and a "Deleted video".
    catalogue.set("/youtube/v3/playlists", YoutubeFixtures::answer("playlist", base));
    catalogue.set("/youtube/v3/playlistItems", YoutubeFixtures::answer("playlistOfFourEntries", base));

    auto folder = smartFolder(SiteResourceSmartFolderKind::youtubePlaylist, "PL1");
    folder->updateYoutubePlaylistData();
    EXPECT_TRUE(folder->isLoading());
    ASSERT_TRUE(catalogue.settle(folder));
    EXPECT_EQ(folder->name(), "My list");
    EXPECT_EQ(content(folder), "jpeg 480");
    EXPECT_TRUE(folder->wrapperIsDirty);
    ASSERT_EQ(folder->children().size(), 2u);
    struct Expected {
        const char* name;
        const char* id;
    };
    const Expected expected[] = { { "One", "v1" }, { "Private video", "v3" } };
    for (size_t index = 0; index < 2; ++index) {
        const auto& child = folder->children()[index];
        EXPECT_EQ(child->kind, SiteResourceKind::youtube);
        EXPECT_EQ(child->name(), expected[index].name);
        EXPECT_EQ(child->resourceId, expected[index].id);
        EXPECT_EQ(child->publishedURL->absoluteString(), std::string("https://www.youtube.com/watch?v=") + expected[index].id);
        EXPECT_EQ(content(child), "jpeg 480");
        EXPECT_EQ(child->parent(), folder);
        ASSERT_TRUE(child->youtubeVideo);
    }

    // The service answers with an error document: loading ends, nothing else changes.
    catalogue.set("/youtube/v3/playlistItems", R"({"error":{"code":403}})");
    auto before = folder->children();
    folder->updateYoutubePlaylistData();
    ASSERT_TRUE(catalogue.settle(folder));
    EXPECT_EQ(folder->children(), before);
    EXPECT_EQ(folder->name(), "My list");
}

TEST(OnlineVideos, VimeoAlbumAndVideoRefreshes)
{
    Catalogue catalogue;
    catalogue.set("/p/640", "album picture");
    catalogue.set("/p/v", "video picture");
    std::string videoPictures = R"({"sizes":[{"width":100,"link":")" + catalogue.url("/p/v") + R"("}]})";
    catalogue.set("/albums/7", R"({"name":"Showcase","pictures":{"sizes":[{"width":640,"link":")" + catalogue.url("/p/640") + R"("}]}})");
    catalogue.set("/albums/7/videos",
        R"({"data":[{"uri":"/videos/11","name":"Eleven","pictures":)" + videoPictures + R"(},{"uri":"/videos/12","name":"Twelve"}]})");
    auto album = smartFolder(SiteResourceSmartFolderKind::vimeoPlaylist, "7");
    album->resyncFromSource();
    ASSERT_TRUE(catalogue.settle(album));
    EXPECT_EQ(album->name(), "Showcase");
    EXPECT_EQ(content(album), "album picture");
    ASSERT_EQ(album->children().size(), 2u);
    EXPECT_EQ(album->children()[0]->resourceId, "11");
    EXPECT_EQ(album->children()[0]->publishedURL->absoluteString(), "https://vimeo.com/11");
    EXPECT_EQ(content(album->children()[0]), "video picture");
    EXPECT_EQ(content(album->children()[1]), "(none)");

    // A video whose record cannot be fetched keeps record, name and content.
    auto video = album->children()[0];
    catalogue.set("/videos/11", R"({"error":"gone","error_code":404})");
    video->resyncFromSource();
    ASSERT_TRUE(catalogue.settle(video));
    EXPECT_EQ(video->name(), "Eleven");
    EXPECT_EQ(content(video), "video picture");
    EXPECT_EQ(video->vimeoVideo->name, "Eleven");

    catalogue.set("/videos/11", R"({"uri":"/videos/11","name":"Renamed"})");
    video->resyncFromSource();
    ASSERT_TRUE(catalogue.settle(video));
    EXPECT_EQ(video->name(), "Renamed");
    EXPECT_EQ(content(video), "video picture");
}

TEST(OnlineVideos, ResyncChoosesByKindAndAnUnknownYoutubeVideoKeepsItsRecord)
{
    Catalogue catalogue;
    catalogue.set("/youtube/v3/videos", YoutubeFixtures::answer("noItems"));
    auto video = TNResource::make();
    video->kind = SiteResourceKind::youtube;
    video->resourceId = "gone";
    video->setName("Kept");
    video->youtubeVideo = TNYoutube::Video { .title = "Kept" };
    video->resyncFromSource();
    ASSERT_TRUE(catalogue.settle(video));
    EXPECT_EQ(video->name(), "Kept");
    EXPECT_EQ(video->youtubeVideo->title, "Kept");

    struct Row {
        SiteResourceKind kind;
        SiteResourceSmartFolderKind smart;
        bool hasId;
        const char* path; // "" when no request goes out
    };
    const Row rows[] = {
        { SiteResourceKind::youtube, SiteResourceSmartFolderKind::none, true, "/youtube/v3/videos" },
        { SiteResourceKind::smartFolder, SiteResourceSmartFolderKind::youtubePlaylist, true, "/youtube/v3/playlists" },
        { SiteResourceKind::vimeo, SiteResourceSmartFolderKind::none, true, "/videos/x" },
        { SiteResourceKind::smartFolder, SiteResourceSmartFolderKind::vimeoPlaylist, true, "/albums/x" },
        { SiteResourceKind::smartFolder, SiteResourceSmartFolderKind::none, true, "" },
        { SiteResourceKind::remoteResource, SiteResourceSmartFolderKind::none, true, "" },
        { SiteResourceKind::youtube, SiteResourceSmartFolderKind::none, false, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        auto before = catalogue.paths().size();
        auto resource = TNResource::make();
        resource->kind = row.kind;
        resource->smartFolderKind = row.smart;
        if (row.hasId)
            resource->resourceId = "x";
        resource->resyncFromSource();
        EXPECT_EQ(resource->isLoading(), *row.path != 0);
        ASSERT_TRUE(catalogue.settle(resource));
        auto paths = catalogue.paths();
        std::vector<std::string> added(paths.begin() + static_cast<std::ptrdiff_t>(before), paths.end());
        if (*row.path)
            EXPECT_NE(std::find(added.begin(), added.end(), row.path), added.end());
        else
            EXPECT_TRUE(added.empty());
    }
}

TEST(OnlineVideos, RemoteResourceAdoptsANewAddress)
{
    auto loop = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor main(loop);
    TNResourcePublishers publishers;
    std::vector<std::string> events;
    auto changed = publishers.resourceChanged->sink([&](const auto&) { events.push_back("changed"); });
    auto image = publishers.resourceImageChanged->sink([&](const auto&) { events.push_back("image"); });
    struct Row {
        std::optional<std::string> url;
        std::string name;
    };
    const Row rows[] = { { "https://example.com/media/photo.jpg", "photo.jpg" }, { std::nullopt, "photo.jpg" }, { "https://example.com/", "/" } };
    auto resource = TNResource::make();
    resource->kind = SiteResourceKind::remoteResource;
    resource->setPublishers(publishers);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url.value_or("(none)"));
        events.clear();
        resource->setIsLoading(true);
        std::optional<Platform::URL> url = row.url ? Platform::URL::parse(*row.url) : std::nullopt;
        std::atomic<bool> done = false;
        resource->updateRemoteResourceURL(url, [&] { done = true; });
        ASSERT_TRUE(loop->runUntil([&] { return done.load(); }));
        EXPECT_EQ(resource->name(), row.name);
        EXPECT_EQ(resource->publishedURL, url);
        EXPECT_EQ(resource->thumbnailURL, url);
        EXPECT_FALSE(resource->isLoading());
        // The name's own change, then the two announcements.
        EXPECT_EQ(events, (std::vector<std::string> { "changed", "changed", "image" }));
    }
}
