#include "MediaFixtures.h"

#include "TNZelvoExtensions/TNResourcePreview.h"
#include "media/TNResourcePreviewOperation.h"

#include <Platform/MainExecutor.h>

#include <TestSupport/Diagnostics.h>
#include <TestSupport/LoopbackServer.h>

#include <gtest/gtest.h>

using namespace TNZelvoExtensions;
using namespace MediaFixtures;
using Platform::KeyObserverRegistry;

namespace {

class Preview : public ::testing::Test {
protected:
    std::shared_ptr<Platform::MainLoopExecutor> main = std::make_shared<Platform::MainLoopExecutor>();
    Platform::ScopedMainExecutor installed { main };

    bool runUntilReady(TNResourcePreview& preview)
    {
        // Generous: the first preview also starts the image library, slow under ThreadSanitizer.
        return main->runUntil([&] { return preview.state() == TNResourcePreview::State::ready; }, std::chrono::minutes(2));
    }
};

}

TEST_F(Preview, OneOperationHoweverOftenReadAndOneStateChangeFromPendingToReady)
{
    auto resource = fileResource("photo.png", gradient(800, 400).pngData(), "public.png");
    auto preview = resource->preview();
    EXPECT_EQ(resource->preview(), preview);
    std::vector<std::string> stateChanges;
    auto observing = preview->keyObservers().observe("state", [&](std::string_view, KeyObserverRegistry::Change change) {
        stateChanges.push_back(std::to_string(int(preview->state())) + (change == KeyObserverRegistry::Change::willChange ? " will" : " did"));
    });

    EXPECT_FALSE(preview->image());
    auto operation = preview->generatePreviewImageOperation();
    ASSERT_TRUE(operation);
    EXPECT_FALSE(preview->imageRef());
    EXPECT_EQ(preview->imageSize(), (Platform::Size {}));
    EXPECT_EQ(preview->generatePreviewImageOperation(), operation) << "no second operation";
    ASSERT_TRUE(runUntilReady(*preview));

    EXPECT_EQ(stateChanges, (std::vector<std::string> { "0 will", "2 did" }));
    ASSERT_TRUE(preview->imageRef());
    EXPECT_EQ(preview->imageRef()->pixelWidth(), 360);
    EXPECT_EQ(preview->imageSize(), (Platform::Size { 800, 400 }));
    ASSERT_TRUE(preview->image());
    EXPECT_EQ(preview->image()->size(), (Platform::Size { 800, 400 }));
    EXPECT_TRUE(preview->imageSourceRef());
}

TEST_F(Preview, NothingStartsWhileTheResourceLoads)
{
    auto resource = fileResource("photo.png", gradient(40, 40).pngData(), "public.png");
    resource->setIsLoading(true);
    auto preview = resource->preview();
    EXPECT_FALSE(preview->image());
    EXPECT_EQ(preview->imageSize(), (Platform::Size {}));
    main->runPending();
    EXPECT_EQ(preview->state(), TNResourcePreview::State::pending);
    resource->setIsLoading(false);
    EXPECT_FALSE(preview->image());
    ASSERT_TRUE(runUntilReady(*preview));
    EXPECT_TRUE(preview->image());

    // A state the host set to generating answers empty values and starts nothing.
    auto held = TNResourcePreview::make(resource);
    held->setState(TNResourcePreview::State::generating);
    EXPECT_FALSE(held->image());
    EXPECT_EQ(held->state(), TNResourcePreview::State::generating);
    EXPECT_EQ(TNResourcePreview::stateFromRawValue(3), std::nullopt);
}

TEST_F(Preview, WhatEachKindOfResourceEndsWith)
{
    TestSupport::LoopbackServer missing(404, "gone");
    auto remote = TNResource::make();
    remote->kind = SiteResourceKind::remoteResource;
    remote->setName("remote.png");
    remote->thumbnailURL = *Platform::URL::parse(missing.url("/remote.png"));

    struct Row {
        const char* what;
        std::shared_ptr<TNResource> resource;
        bool image;
        std::optional<int> bitmapSide;
        Platform::Size size;
    };
    const Row rows[] = {
        { "an SVG the renderer cannot draw", fileResource("broken.svg", Platform::dataFromString("<svg"), "public.svg-image"), false, std::nullopt,
            { 512, 512 } },
        { "an SVG", fileResource("shape.svg", Platform::dataFromString(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"><rect width="4" height="2"/></svg>)"),
                        "public.svg-image"),
            true, 512, { 512, 512 } },
        { "a remote picture that cannot be read", remote, false, std::nullopt, {} },
        { "a text file: its type's icon", fileResource("notes.txt", Platform::dataFromString("hello"), "public.plain-text"), true, 256, { 256, 256 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto preview = row.resource->preview();
        preview->image();
        ASSERT_TRUE(runUntilReady(*preview));
        EXPECT_EQ(preview->image().has_value(), row.image);
        EXPECT_EQ(preview->imageSize(), row.size);
        if (row.bitmapSide) {
            ASSERT_TRUE(preview->imageRef());
            EXPECT_EQ(std::max(preview->imageRef()->pixelWidth(), preview->imageRef()->pixelHeight()), *row.bitmapSide);
            EXPECT_LE(*row.bitmapSide, 512);
        } else {
            EXPECT_FALSE(preview->imageRef());
        }
    }
    auto icon = rows[3].resource->preview()->image();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), (Platform::Size { 256, 256 }));
}

TEST_F(Preview, ACompletedPreviewIsPublishedAndItsEndIsWritten)
{
    auto resource = fileResource("photo.png", gradient(20, 20).pngData(), "public.png");
    auto preview = TNResourcePreview::make(resource);
    std::vector<bool> published;
    auto subscription = preview->imagePublisher().sink([&](const std::optional<Platform::Image>& image) { published.push_back(image.has_value()); });
    preview->imageSize();
    ASSERT_TRUE(runUntilReady(*preview));
    EXPECT_EQ(published, (std::vector<bool> { false, true }));

    TestSupport::CapturedLines lines;
    const std::string description = preview->description();
    subscription.cancel();
    preview.reset();
    EXPECT_EQ(lines.take(), "DEINIT " + description + "\n");
}
