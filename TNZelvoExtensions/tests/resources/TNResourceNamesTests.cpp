#include "TNZelvoExtensions/TNResource.h"

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;

namespace {

using Opt = std::optional<std::string>;

std::shared_ptr<TNResource> make(SiteResourceKind kind, std::string name, const std::shared_ptr<TNResource>& parent = nullptr)
{
    auto resource = TNResource::make();
    resource->kind = kind;
    resource->setName(std::move(name));
    if (parent) {
        resource->setParent(parent);
        auto children = parent->children();
        children.push_back(resource);
        parent->setChildren(children);
    }
    return resource;
}

}

TEST(TNResourceNames, WorkedExample)
{
    auto root = TNResource::folder("Resources");
    auto photos = make(SiteResourceKind::folder, "Photos 2024", root);
    auto photo = make(SiteResourceKind::internalResource, "My Photo.JPG", photos);
    photo->identifier = "U";
    auto clip = make(SiteResourceKind::internalResource, "Intro Clip.mov", photos);
    clip->identifier = "W";
    clip->typeIdentifier = "com.apple.quicktime-movie";

    struct Row {
        const char* property;
        std::function<Opt(const TNResource&)> read;
        Opt folder, file, video;
    };
    Row rows[] = {
        { "safeBasename", [](const TNResource& r) { return Opt(r.safeBasename()); }, "photos-2024", "my-photo", "intro-clip" },
        { "path", [](const TNResource& r) { return Opt(r.path()); }, "photos-2024", "photos-2024", "photos-2024" },
        { "webSafeExt", [](const TNResource& r) { return r.webSafeExt(); }, std::nullopt, "JPG", "mov" },
        { "format", [](const TNResource& r) { return r.format(); }, std::nullopt, "jpg", "mov" },
        { "webSafeName", [](const TNResource& r) { return Opt(r.webSafeName()); }, "photos-2024", "my-photo.JPG", "intro-clip.mov" },
        { "slug", [](const TNResource& r) { return Opt(r.slug()); }, "resources/photos-2024", "resources/photos-2024/my-photo.JPG",
            "resources/photos-2024/intro-clip.mov" },
        { "cmsResourcePath", [](const TNResource& r) { return Opt(r.cmsResourcePath()); }, "photos-2024", "photos-2024/my-photo.JPG",
            "photos-2024/intro-clip.mov" },
        { "macro", [](const TNResource& r) { return r.macro(); }, std::nullopt, "%resource(photos-2024/U)%", "%resource(photos-2024/W)%" },
        { "posterSlug", [](const TNResource& r) { return r.posterSlug(); }, std::nullopt, std::nullopt, "resources/photos-2024/intro-clip-poster.png" },
        { "thumbnailImageExt", [](const TNResource& r) { return r.thumbnailImageExt(); }, "png", "JPG", "png" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(row.read(*photos), row.folder);
        EXPECT_EQ(row.read(*photo), row.file);
        EXPECT_EQ(row.read(*clip), row.video);
    }
}

TEST(TNResourceNames, EdgeCases)
{
    auto root = TNResource::folder("Resources");
    struct Row {
        const char* description;
        SiteResourceKind kind;
        std::string name;
        Opt resourceId;
        Opt typeIdentifier;
        std::string identifier;
        // Expected: safeBasename, webSafeName, format, macro, posterSlug, thumbnailImageExt, slug
        std::string safeBasename, webSafeName;
        Opt format, posterSlug, thumbnailImageExt;
        std::string slug;
    };
    Row rows[] = {
        { "youtube video", SiteResourceKind::youtube, "Launch Video", std::nullopt, std::nullopt, "Y", "launch-video", "launch-video.jpg", "youtube",
            std::nullopt, "jpg", "resources/launch-video.jpg" },
        { "upper-case PNG", SiteResourceKind::internalResource, "photo.PNG", std::nullopt, "public.png", "P", "photo", "photo.PNG", "png", std::nullopt,
            "PNG", "resources/photo.PNG" },
        { "clip.MOV has no poster (case-sensitive)", SiteResourceKind::internalResource, "clip.MOV", std::nullopt, std::nullopt, "C", "clip",
            "clip.MOV", "mov", std::nullopt, "png", "resources/clip.MOV" },
        { "gif keeps its own extension", SiteResourceKind::internalResource, "a.gif", std::nullopt, "com.compuserve.gif", "G", "a", "a.gif", "gif",
            std::nullopt, "gif", "resources/a.gif" },
        { "plain text thumbnails as png", SiteResourceKind::internalResource, "notes.txt", std::nullopt, "public.plain-text", "T", "notes",
            "notes.txt", "txt", std::nullopt, "png", "resources/notes.txt" },
        { "non-Latin name falls back to the outside id", SiteResourceKind::internalResource, "写真.jpg", "abc123", std::nullopt, "I", "abc123",
            "abc123.jpg", "jpg", std::nullopt, "jpg", "resources/abc123.jpg" },
        { "non-Latin name without outside id: identifier, case kept", SiteResourceKind::internalResource, "写真.jpg", std::nullopt, std::nullopt,
            "AB-12", "AB-12", "AB-12.jpg", "jpg", std::nullopt, "jpg", "resources/AB-12.jpg" },
        { "hostile outside id is made safe", SiteResourceKind::remoteResource, "写真.jpg", "../../x", std::nullopt, "I", "..-..-x", "..-..-x.jpg", "jpg",
            std::nullopt, "jpg", "resources/..-..-x.jpg" },
        { "a name of dots counts as empty", SiteResourceKind::internalResource, "...", std::nullopt, std::nullopt, "D-1", "D-1", "D-1", std::nullopt,
            std::nullopt, "png", "resources/D-1" },
        { "outside id of dots falls through to the identifier", SiteResourceKind::internalResource, "..", "..", std::nullopt, "ID", "ID", "ID",
            std::nullopt, std::nullopt, "png", "resources/ID" },
        { "identifier with slashes", SiteResourceKind::internalResource, "%%.png", std::nullopt, std::nullopt, "a/../b", "a-..-b", "a-..-b.png",
            "png", std::nullopt, "png", "resources/a-..-b.png" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto resource = make(row.kind, row.name, root);
        resource->resourceId = row.resourceId;
        resource->typeIdentifier = row.typeIdentifier;
        resource->identifier = row.identifier;
        EXPECT_EQ(resource->safeBasename(), row.safeBasename);
        EXPECT_EQ(resource->webSafeName(), row.webSafeName);
        EXPECT_EQ(resource->format(), row.format);
        EXPECT_EQ(resource->posterSlug(), row.posterSlug);
        EXPECT_EQ(resource->thumbnailImageExt(), row.thumbnailImageExt);
        EXPECT_EQ(resource->slug(), row.slug);
        EXPECT_EQ(resource->path(), "");
    }
}

TEST(TNResourceNames, MacroOfAFileInTheRootAndSmartFolders)
{
    auto root = TNResource::folder("Resources");
    auto file = make(SiteResourceKind::internalResource, "a.png", root);
    file->identifier = "F";
    EXPECT_EQ(file->macro(), "%resource(F)%");
    EXPECT_EQ(file->slug(), "resources/a.png");

    auto smart = make(SiteResourceKind::smartFolder, "My List", root);
    EXPECT_EQ(smart->format(), std::nullopt);
    EXPECT_EQ(smart->webSafeExt(), "jpg");
    EXPECT_EQ(smart->pathExtension(), "jpg");
    EXPECT_EQ(smart->path(), "my-list");
    EXPECT_EQ(smart->macro(), std::nullopt);
    auto video = make(SiteResourceKind::youtube, "v", smart);
    EXPECT_EQ(video->path(), "my-list");
    EXPECT_EQ(video->macro(), std::nullopt);
}

TEST(TNResourceKinds, Tests)
{
    struct Row {
        const char* description;
        SiteResourceKind kind;
        SiteResourceSmartFolderKind smart;
        std::string name;
        Opt typeIdentifier;
        // image, gif, font, video, audio, folder, smartItem, youtubePlaylist
        bool image, gif, font, video, audio, folder, smartItem, youtubePlaylist;
    };
    using K = SiteResourceKind;
    using S = SiteResourceSmartFolderKind;
    Row rows[] = {
        { "png without type is no image", K::internalResource, S::none, "a.png", std::nullopt, false, false, false, false, false, false, false, false },
        { "png with type", K::internalResource, S::none, "a.png", "public.png", true, false, false, false, false, false, false, false },
        { "unknown type", K::internalResource, S::none, "a.png", "com.example.nothing", false, false, false, false, false, false, false, false },
        { "gif", K::internalResource, S::none, "a.gif", "com.compuserve.gif", true, true, false, false, false, false, false, false },
        { "GIF upper case", K::internalResource, S::none, "a.GIF", std::nullopt, false, false, false, false, false, false, false, false },
        { "woff2", K::internalResource, S::none, "f.woff2", "org.w3c.woff2", false, false, true, false, false, false, false, false },
        { "mp4", K::internalResource, S::none, "c.mp4", "public.mpeg-4", false, false, false, true, false, false, false, false },
        { "clip.MOV", K::internalResource, S::none, "clip.MOV", std::nullopt, false, false, false, false, false, false, false, false },
        { "flac", K::internalResource, S::none, "s.flac", std::nullopt, false, false, false, false, true, false, false, false },
        { "youtube named .mp4 counts as jpg", K::youtube, S::none, "v.mp4", std::nullopt, false, false, false, false, false, false, true, false },
        { "vimeo", K::vimeo, S::none, "v.gif", std::nullopt, false, false, false, false, false, false, true, false },
        { "playlist", K::smartFolder, S::youtubePlaylist, "p.mp3", std::nullopt, false, false, false, false, false, true, true, true },
        { "folder", K::folder, S::none, "Images", std::nullopt, false, false, false, false, false, true, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto r = TNResource::make();
        r->kind = row.kind;
        r->smartFolderKind = row.smart;
        r->setName(row.name);
        r->typeIdentifier = row.typeIdentifier;
        EXPECT_EQ(r->isImage(), row.image);
        EXPECT_EQ(r->isGif(), row.gif);
        EXPECT_EQ(r->isFont(), row.font);
        EXPECT_EQ(r->isVideo(), row.video);
        EXPECT_EQ(r->isAudio(), row.audio);
        EXPECT_EQ(r->isFolder(), row.folder);
        EXPECT_EQ(r->isSmartItem(), row.smartItem);
        EXPECT_EQ(r->isYoutubePlaylist(), row.youtubePlaylist);
        EXPECT_FALSE(r->isVimeoPlaylist());
    }
    EXPECT_TRUE(allowsDeletion(K::folder));
    EXPECT_FALSE(allowsNewItems(K::smartFolder));
    EXPECT_TRUE(allowsRefresh(K::unsplash));
    EXPECT_FALSE(allowsRefresh(K::folder));
}
