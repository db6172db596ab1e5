/*
 * Tests the image property's model against a fake host and a recording page. ImageFixture builds
 * the model through the registry and counts its signals. A new resource goes to the host as a
 * request with a completion, and the id in the answer is what the page writes into the shared
 * context; an empty id skips the host. Images themselves come through a separate asynchronous
 * hook, run on the environment's loop.
 */
#include "support/NewKindModels.h"
#include "support/ImageProperties.h"

#include <TNZelvoInspector/ImageContextModel.h>

#include <Platform/TaskHandle.h>
#include <TNZelvoIL/DataCollection.h>

#include <gtest/gtest.h>

using namespace TNZelvoInspectorTests;
using namespace TNZelvoInspector;
namespace Hook = TNZelvoInspector::InspectorHook;

namespace {

struct ImageFixture {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    ModelRegistry registry;
    ImageHost host;
    int signals = 0;
    Platform::AnyCancellable signalSub;

    ImageFixture()
    {
        registerBuiltins(registry);
        registerNewKinds(registry);
        // The page writes into the context the model reads, so one write gives two signals: the
        // model's own and the one for the context's change.
        page->store = context;
    }

    // adjust runs once the usual parameters are filled in and before the model is made, so a test
    // can swap the page, add a collection or set the asynchronous hook.
    std::shared_ptr<ImageContextModel> model(std::shared_ptr<const TNElement::TNElementPropertyProtocol> property = imageProperty(),
        std::function<void(VCModelParams&)> adjust = nullptr)
    {
        auto params = environment.params(std::move(property), context, page, { std::make_shared<TestNode>() });
        params.hook = host.hook();
        if (adjust)
            adjust(params);
        auto made = std::dynamic_pointer_cast<ImageContextModel>(makeItemModel(params, registry));
        EXPECT_TRUE(made);
        signalSub = made->resourceChangedPublisher.sink([this] { ++signals; });
        return made;
    }
};

struct HostFailure : std::runtime_error {
    HostFailure() : std::runtime_error("host failed") { }
};

// The co_return after the throw is not reached, but it makes this a coroutine: the exception is
// then kept in the task and surfaces at wait, not at the call.
Platform::Task<std::any> failing()
{
    throw HostFailure();
    co_return std::any();
}

Platform::Task<std::any> picture() { co_return std::any(Platform::Image(2, 2, std::vector<std::uint8_t>(16, 200))); }

}

TEST(ImageModel, AnEmptyIdIsWrittenAtOnceAnotherOnlyAsTheHostAnswers)
{
    ImageFixture fixture;
    auto model = fixture.model(imageProperty(R"("types":[],"accepts":"image/*","excludes":"gif")"));
    EXPECT_EQ(model->itemIdentifier(), "ImageVC");
    EXPECT_EQ(model->height(10), 92);
    EXPECT_EQ(model->resourceId(), "") << "nothing stored reads as the empty id";

    model->setResourceId("");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].value, ContextValue::string(""));
    EXPECT_EQ(fixture.page->calls[0].propertyName, "image");
    EXPECT_EQ(fixture.page->calls[0].title, "Picture");
    EXPECT_EQ(fixture.signals, 2) << "one for the write, one for the context's change";

    fixture.signals = 0;
    model->setResourceId("a");
    auto ensured = fixture.host.sent<Hook::EnsureResourceExistsInProject>();
    ASSERT_EQ(ensured.size(), 1u);
    EXPECT_EQ(ensured[0].resourceId, "a");
    EXPECT_EQ(ensured[0].accepts, "image/*,!.gif");
    EXPECT_EQ(fixture.page->calls.size(), 1u) << "nothing written before the host answers";
    EXPECT_EQ(fixture.signals, 0);

    std::weak_ptr<ImageContextModel> weak = model;
    // Drops the test's only strong reference, so what keeps the model alive from here is the
    // completion waiting in the host.
    model.reset();
    EXPECT_FALSE(weak.expired()) << "a pending completion holds the model";
    fixture.host.pending[0]("b");
    ASSERT_EQ(fixture.page->calls.size(), 2u);
    EXPECT_EQ(fixture.page->calls[1].value, ContextValue::string("b")) << "the id the host answers, not the one set";
    EXPECT_EQ(fixture.context->value<std::string>("image"), "b");
}

TEST(ImageModel, CompletionsWithoutAnIdWriteNothingAndTheLastAnswerStays)
{
    ImageFixture fixture;
    auto model = fixture.model();
    fixture.signals = 0;
    model->acceptURLs({ Platform::URL::fileURL("/tmp/one.png"), Platform::URL::fileURL("/tmp/two.png") });
    auto added = fixture.host.sent<Hook::AddResourceURL>();
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].url.path(), "/tmp/one.png");
    EXPECT_EQ(added[1].url.path(), "/tmp/two.png");
    EXPECT_FALSE(added[0].accepts) << "a rule that accepts everything sends no accept string";

    // Completions are answered out of order and one of them twice: nothing for the first, "R2" for
    // the second, then "R1" for the first. Order of arrival decides, not order of request, so "R1"
    // ends up stored.
    fixture.host.pending[0](std::nullopt);
    EXPECT_TRUE(fixture.page->calls.empty());
    EXPECT_EQ(fixture.signals, 0) << "no id, no signal";
    fixture.host.pending[1]("R2");
    fixture.host.pending[0]("R1");
    EXPECT_EQ(fixture.context->value<std::string>("image"), "R1") << "the completion that arrived last stays";

    model->acceptFilePromise({ std::make_shared<int>(1), std::make_shared<int>(2) });
    EXPECT_EQ(fixture.host.sent<Hook::AddFilePromise>().size(), 2u);
    model->acceptImage(Platform::URL::fileURL("/tmp/three.png"));
    EXPECT_EQ(fixture.host.sent<Hook::AddResourceURL>().size(), 3u);
}

TEST(ImageModel, CollectionItemsBindWhenCurrentAndAnyWriterSignals)
{
    ImageFixture fixture;
    auto collection = fixture.context->dataCollection("slides");
    auto model = fixture.model(imageProperty(), [&](VCModelParams& params) { params.dataCollection = collection; });
    // No id differs from an empty id: without a current item there is no context to read, while an
    // item that stores nothing reads as "".
    EXPECT_FALSE(model->resourceId()) << "no current item, no id";
    EXPECT_FALSE(model->value());

    fixture.signals = 0;
    collection->addItem();
    EXPECT_GE(fixture.signals, 1) << "the new current item binds and signals";
    EXPECT_EQ(model->resourceId(), "");
    EXPECT_EQ(model->dataCollectionItemId, collection->children()[0]->identifier);

    fixture.signals = 0;
    // Writes straight into the item's context, past the model and the page, so there is one signal
    // instead of two.
    collection->children()[0]->context->setValue<std::string>("image", "elsewhere");
    EXPECT_EQ(fixture.signals, 1) << "a change of the key by anyone signals";
    EXPECT_EQ(model->resourceId(), "elsewhere");

    model->setResourceId("");
    ASSERT_EQ(fixture.page->calls.size(), 1u);
    EXPECT_EQ(fixture.page->calls[0].dataCollectionId, "slides");
    EXPECT_EQ(fixture.page->calls[0].dataCollectionItemId, collection->children()[0]->identifier);
}

TEST(ImageModel, WithoutAPageOnlyTheSignalIsSent)
{
    ImageFixture fixture;
    auto model = fixture.model(imageProperty(), [](VCModelParams& params) { params.page = nullptr; });
    fixture.signals = 0;
    // With no page the write reaches no context, so the second signal seen with a page is missing.
    model->setResourceId("");
    EXPECT_EQ(fixture.signals, 1);
    EXPECT_TRUE(fixture.page->calls.empty());
}

TEST(ImageModel, ImagesComeFromTheHostAndItsErrorReachesTheCaller)
{
    ImageFixture fixture;
    std::vector<std::string> asked;
    bool fail = false;
    auto model = fixture.model(imageProperty(), [&](VCModelParams& params) {
        // fail is captured by reference and read on each request, so one model can serve both the
        // success and the failure. std::get throws if a request other than an image arrives.
        params.asyncHook = [&](InspectorHookAppKit request) {
            asked.push_back(std::get<Hook::Image>(request).id);
            return fail ? failing() : picture();
        };
    });
    // Drives the loop until the task has finished, so the wait that callers make afterwards finds
    // its result or its exception ready.
    auto run = [&](std::optional<std::string> id) {
        auto handle = Platform::spawn(model->getImage(std::move(id)), fixture.environment.loop());
        EXPECT_TRUE(fixture.environment.loop().runUntil([&] { return handle.isFinished(); }));
        return handle;
    };
    EXPECT_FALSE(run(std::nullopt).wait()) << "no id, no request";
    EXPECT_TRUE(asked.empty());
    auto image = run("");
    EXPECT_EQ(asked, std::vector<std::string> { "" }) << "an empty id is still asked for";
    EXPECT_EQ(image.wait()->pixelWidth(), 2);
    fail = true;
    auto failed = run("R1");
    EXPECT_THROW(failed.wait(), HostFailure);
}
