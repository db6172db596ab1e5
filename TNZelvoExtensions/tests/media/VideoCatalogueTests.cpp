// The YouTube and Vimeo catalogue clients against a loopback HTTPS server trusted through the test authority.

#include "TNZelvoExtensions/TNVimeo.h"
#include "TNZelvoExtensions/TNYoutube.h"

#include <Platform/CodingError.h>
#include <Platform/JSONCoding.h>
#include <Platform/TaskHandle.h>
#include <Platform/URLError.h>

#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <gtest/gtest.h>

#include "media/YoutubeFixtures.h"

#include <cstdlib>
#include <functional>

using namespace TNZelvoExtensions;
using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;

namespace {

const std::string youtubeKey = "AIzaTestKeyTestKeyTestKeyTestKeyTest123";
const std::string vimeoToken = "0123456789abcdef0123456789abcdef";

// Points both clients at one loopback HTTPS server for the test's lifetime, then restores the settings.
class Catalogues {
public:
    explicit Catalogues(LoopbackServer& server)
    {
        if (const char* old = std::getenv("ZELVO_EXTRA_CA_FILE"))
            previousCA_ = old;
        setenv("ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().c_str(), 1);
        std::string host = "127.0.0.1:" + std::to_string(server.port());
        TNYoutube::setApiHost(host);
        TNYoutube::setApiKey(youtubeKey);
        TNVimeo::setApiHost(host);
        TNVimeo::setAccessToken(vimeoToken);
    }
    ~Catalogues()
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

private:
    std::optional<std::string> previousCA_;
};

LoopbackServer::Options https() { return { .scheme = LoopbackServer::Scheme::https }; }

HTTPReply json(const std::string& body, int status = 200) { return HTTPReply::make(status, body, "application/json"); }

// What a call threw, as a short text: the client's error code, "decoding", "url:<code>", or "none".
std::string thrown(const std::function<void()>& body)
{
    try {
        body();
    } catch (const TNYoutube::TNYoutubeError&) {
        return "failedToGetVideo";
    } catch (const TNVimeo::TNVimeoError& error) {
        return error.code() == TNVimeo::TNVimeoError::Code::rateLimited ? "rateLimited" : "failedToGetVideo: " + error.description();
    } catch (const Platform::DecodingError&) {
        return "decoding";
    } catch (const Platform::URLError& error) {
        return "url:" + std::to_string(static_cast<int>(error.code()));
    }
    return "none";
}

}

TEST(YoutubeClient, SendsTheDocumentedRequests)
{
    LoopbackServer server([](const HTTPRequest&) { return json(YoutubeFixtures::answer("oneItem")); }, https());
    Catalogues catalogues(server);
    EXPECT_EQ(Platform::syncWait(TNYoutube::playlist("PL a&b")).title, "T");
    EXPECT_EQ(Platform::syncWait(TNYoutube::playlistItems("PL1")).size(), 1u);
    EXPECT_EQ(Platform::syncWait(TNYoutube::video("v/1")).title, "T");
    auto requests = server.waitForRequests(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/youtube/v3/playlists?key=" + youtubeKey + "&id=PL%20a%26b&part=snippet");
    // 50 is the largest page the service accepts.
    EXPECT_EQ(requests[1].target, "/youtube/v3/playlistItems?key=" + youtubeKey + "&playlistId=PL1&part=snippet&maxResults=50");
    EXPECT_EQ(requests[2].target, "/youtube/v3/videos?key=" + youtubeKey + "&id=v%2F1&part=snippet");
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_FALSE(request.has("authorization"));
    }
}

TEST(YoutubeClient, AnswersAsResultsOrErrors)
{
    struct Row {
        std::string body;
        int status;
        const char* single;  // playlist and video
        const char* entries; // playlistItems: titles joined by ",", or the error
    };
    using YoutubeFixtures::answer;
    const Row rows[] = {
        { answer("noItems"), 200, "failedToGetVideo", "" },
        { answer("firstItemWithoutSnippet"), 200, "failedToGetVideo", "B" },
        { answer("twoSnippets"), 200, "A", "A,B" },
        // Error pages are not documents of the service's schema.
        { R"({"error":{"code":403,"message":"quota"}})", 403, "decoding", "decoding" },
        { R"(<html>busy</html>)", 503, "decoding", "decoding" },
        { answer("widthAsText"), 200, "decoding", "decoding" },
        { answer("withNextPage"), 200, "A", "A" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        LoopbackServer server(json(row.body, row.status), https());
        Catalogues catalogues(server);
        for (auto fetch : { &TNYoutube::playlist, &TNYoutube::video }) {
            std::string title;
            std::string error = thrown([&] { title = Platform::syncWait(fetch("id")).title.value_or(""); });
            EXPECT_EQ(error == "none" ? title : error, row.single);
        }
        std::string titles;
        std::string error = thrown([&] {
            for (const auto& video : Platform::syncWait(TNYoutube::playlistItems("id")))
                titles += (titles.empty() ? "" : ",") + video.title.value_or("");
        });
        EXPECT_EQ(error == "none" ? titles : error, row.entries);
    }
}

TEST(YoutubeClient, ThumbnailIsTheWidestSuccessfulPicture)
{
    LoopbackServer server([](const HTTPRequest& request) {
        if (request.target == "/missing.jpg")
            return HTTPReply::make(404, "not found", "text/html");
        return HTTPReply::make(200, "bytes of " + request.target, "image/jpeg");
    },
        https());
    Catalogues catalogues(server);
    std::string base = server.url("/");
    base.pop_back();
    struct Row {
        std::string thumbnails;
        std::optional<std::string> bytes;
    };
    using YoutubeFixtures::answer;
    const Row rows[] = {
        { answer("threeThumbnails", base), "bytes of /480.jpg" },
        // Without a width a thumbnail counts as 0 wide.
        { answer("thumbnailWithoutWidth", base), "bytes of /10.jpg" },
        { answer("onlyThumbnailWithoutWidth", base), "bytes of /nowidth.jpg" },
        // The widest without a URL: nothing, the narrower one is not tried.
        { answer("widestWithoutURL", base), std::nullopt },
        { answer("noThumbnails"), std::nullopt },
        { answer("thumbnailNotAURL"), std::nullopt },
        { answer("thumbnailLocalFile"), std::nullopt },
        // An error page is not a picture.
        { answer("thumbnailMissing", base), std::nullopt },
        // A size the schema does not name still counts.
        { answer("thumbnailUnknownSize", base), "bytes of /10.jpg" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.thumbnails);
        auto video = Platform::JSONDecoder().decode<TNYoutube::Video>(R"({"thumbnails":)" + row.thumbnails + "}");
        auto data = Platform::syncWait(video.thumbnailData());
        EXPECT_EQ(data ? std::optional(Platform::stringFromData(*data)) : std::nullopt, row.bytes);
    }
    EXPECT_FALSE(Platform::syncWait(TNYoutube::Video {}.thumbnailData()));
}

TEST(YoutubeClient, RecordsWriteOnlyPresentFields)
{
    TNYoutube::Video video;
    video.title = "Only";
    std::string text = Platform::JSONEncoder().encodeToString(video);
    EXPECT_EQ(text, R"({"title":"Only"})");
    EXPECT_EQ(Platform::JSONDecoder().decode<TNYoutube::Video>(text), video);

    std::string full = YoutubeFixtures::answer("fullVideoRecord");
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(Platform::JSONDecoder().decode<TNYoutube::Video>(full)), full);
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(TNYoutube::APIResponse {}), R"({"items":[]})");
}

TEST(VimeoClient, SendsTheDocumentedRequests)
{
    LoopbackServer server([](const HTTPRequest&) { return json(R"({"name":"N","data":[]})"); }, https());
    Catalogues catalogues(server);
    EXPECT_EQ(Platform::syncWait(TNVimeo::albumInfo("12")).name, "N");
    EXPECT_TRUE(Platform::syncWait(TNVimeo::albumVideos("12")).empty());
    EXPECT_EQ(Platform::syncWait(TNVimeo::video("34")).name, "N");
    // An identifier from a document stays one path segment.
    Platform::syncWait(TNVimeo::video("../me?x#y"));
    auto requests = server.waitForRequests(4);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].target, "/albums/12");
    EXPECT_EQ(requests[1].target, "/albums/12/videos");
    EXPECT_EQ(requests[2].target, "/videos/34");
    EXPECT_EQ(requests[3].target, "/videos/%2E%2E%2Fme%3Fx%23y");
    for (const auto& request : requests)
        EXPECT_EQ(request.header("authorization"), "Bearer " + vimeoToken);
}

TEST(VimeoClient, ErrorDocuments)
{
    struct Row {
        const char* body;
        const char* video;  // the error, or the fields of the decoded video
        const char* videos; // albumVideos: count, or the error
    };
    const Row rows[] = {
        { R"({"error":"Slow down","error_code":9000})", "rateLimited", "rateLimited" },
        { R"({"error_code":5000,"developer_message":"dev"})", "failedToGetVideo: dev", "failedToGetVideo: dev" },
        { R"({"error_code":5000,"error":"user","developer_message":"dev"})", "failedToGetVideo: user", "failedToGetVideo: user" },
        { R"({"error_code":5000})", "failedToGetVideo: Unknown Error", "failedToGetVideo: Unknown Error" },
        // An error text without a code is a success.
        { R"({"error":"odd"})", R"({"error":"odd"})", "0" },
        { R"({"data":null})", R"({})", "0" },
        { R"({"data":[{"name":"a"},{"name":"b"}]})", R"({})", "2" },
        { R"({"pictures":{"uri":"/p"}})", "decoding", "0" },
        { R"({"name":"n"})", R"({"name":"n"})", "0" },
        { R"(not json)", "decoding", "decoding" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        LoopbackServer server(json(row.body, 400), https());
        Catalogues catalogues(server);
        std::string fields;
        std::string error = thrown([&] { fields = Platform::JSONEncoder().encodeToString(Platform::syncWait(TNVimeo::video("1"))); });
        EXPECT_EQ(error == "none" ? fields : error, row.video);
        size_t count = 0;
        error = thrown([&] { count = Platform::syncWait(TNVimeo::albumVideos("1")).size(); });
        EXPECT_EQ(error == "none" ? std::to_string(count) : error, row.videos);
    }
}

TEST(VimeoClient, PicturesAndTags)
{
    LoopbackServer server([](const HTTPRequest& request) {
        if (request.target == "/missing.jpg")
            return HTTPReply::make(404, "nope", "text/html");
        return HTTPReply::make(200, request.target + (request.has("authorization") ? " with token" : ""), "image/jpeg");
    },
        https());
    Catalogues catalogues(server);
    std::string base = server.url("/");
    base.pop_back();
    struct Row {
        std::string sizes;
        std::optional<std::string> bytes;
    };
    const Row rows[] = {
        { R"([{"width":100,"link":")" + base + R"(/100"},{"width":640,"link":")" + base + R"(/640a"},{"width":640,"link":")" + base + R"(/640b"}])",
            "/640a" },
        { R"([{"width":640,"link_with_play_button":")" + base + R"(/play"},{"width":10,"link":")" + base + R"(/10"}])", std::nullopt },
        { R"([])", std::nullopt },
        { R"([{"width":1,"link":")" + base + R"(/missing.jpg"}])", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sizes);
        auto pictures = Platform::JSONDecoder().decode<TNVimeo::Pictures>(R"({"sizes":)" + row.sizes + "}");
        auto data = Platform::syncWait(pictures.thumbnailData());
        EXPECT_EQ(data ? std::optional(Platform::stringFromData(*data)) : std::nullopt, row.bytes);
    }

    auto video = Platform::JSONDecoder().decode<TNVimeo::Video>(R"({"tags":[{"tag":"a"},{"name":"x"},{"tag":"c"}]})");
    EXPECT_EQ(video.getTags(), (std::vector<std::string> { "a", "c" }));
    EXPECT_TRUE(TNVimeo::Video {}.getTags().empty());
    EXPECT_EQ(Platform::JSONEncoder().encodeToString(TNVimeo::Pictures {}), R"({"sizes":[]})");
}

TEST(VideoCatalogueSettings, MissingCredentialsOrHostFailBeforeAnyTraffic)
{
    LoopbackServer server(json(R"({"items":[]})"), https());
    Catalogues catalogues(server);
    TNYoutube::setApiKey({});
    TNVimeo::setAccessToken({});
    std::string badURL = "url:" + std::to_string(static_cast<int>(Platform::URLError::Code::badURL));
    EXPECT_EQ(thrown([] { Platform::syncWait(TNYoutube::video("1")); }), badURL);
    EXPECT_EQ(thrown([] { Platform::syncWait(TNVimeo::video("1")); }), badURL);
    try {
        Platform::syncWait(TNYoutube::playlist("1"));
    } catch (const Platform::URLError& error) {
        EXPECT_NE(std::string(error.what()).find("ZELVO_YOUTUBE_API_KEY"), std::string::npos);
    }

    TNYoutube::setApiKey(youtubeKey);
    TNVimeo::setAccessToken(vimeoToken);
    for (std::string host : { "", "evil.test/x?", "user@host", "a b" }) {
        SCOPED_TRACE(host);
        TNYoutube::setApiHost(host);
        TNVimeo::setApiHost(host);
        EXPECT_EQ(thrown([] { Platform::syncWait(TNYoutube::video("1")); }), badURL);
        EXPECT_EQ(thrown([] { Platform::syncWait(TNVimeo::video("1")); }), badURL);
    }
    EXPECT_TRUE(server.requests().empty());
}
