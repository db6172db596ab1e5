// The render benchmark's card rendered on eight threads at once, one context per thread as the renders of
// different elements run: run under ThreadSanitizer, this is the benchmark's code path checked for races.

#include "RenderFixture.h"

#include <Platform/AnyValue.h>
#include <TestSupport/Files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace TNZelvoIL {

namespace {

// The fixtures are read from the source tree through a path set at build time, so the test does
// not depend on the working directory.
const std::filesystem::path benchDirectory = std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoIL/bench";

// Builds a whole new context from the files at each call, so that no two threads share one.
std::shared_ptr<Context> cardContext()
{
    Platform::AnyValue data = Platform::AnyValue::fromJSON(Platform::parseJSON(TestSupport::readFile(benchDirectory / "card-data.json")));
    // A reference into data, which must stay alive while entries is used; the top level of the
    // JSON has to be an object.
    const auto& entries = *data.as<Platform::AnyValue::Dictionary>();
    auto context = Context::fromDict(entries);
    PageContextData page;
    page.project["mode"] = Platform::AnyValue("publish");
    context->setPageContextData(page);
    NodeContextData node;
    node.node.id = "node-1";
    node.component.id = "com.example.card";
    context->setNodeContextData(node);
    context->renderState.slateResults = std::map<std::string, TNSlate::TNSlateResult> {
        { "body", { *entries.at("bodyHtml").as<std::string>(), std::vector<std::string> {}, std::nullopt } },
    };
    return context;
}

}

TEST(TemplateRender, CardsRenderedOnEightThreadsEqualTheExpectedHTML)
{
    // Decoded once and then read by all eight threads through the same reference; it is the object
    // they share while rendering.
    const auto compiled = Platform::JSONDecoder().decode<TNTemplate>(TestSupport::readFile(benchDirectory / "card.tnil"));
    const std::string expected = TestSupport::readFile(benchDirectory / "card.html");
    // One slot per thread needs no lock, because distinct int elements are distinct memory
    // locations; the packed bits of a vector<bool> would not be.
    std::vector<int> mismatches(8, 0);
    std::vector<std::int64_t> lastIndex(8, -1);
    std::vector<std::thread> threads;
    // The loop variable is captured by value because it changes while earlier threads are still
    // running.
    for (int thread = 0; thread < 8; ++thread)
        threads.emplace_back([&, thread] {
            auto context = cardContext();
            // One context serves all forty passes, so a render that left something behind to alter
            // the next would also count as a mismatch.
            for (int pass = 0; pass < 40; ++pass)
                mismatches[thread] += testing::render(compiled, *context).html != expected;
            lastIndex[thread] = context->value<std::int64_t>("item::index");
        });
    // Joining makes the threads' writes visible here and keeps the captured locals alive until the
    // last use.
    for (auto& thread : threads)
        thread.join();
    for (int thread = 0; thread < 8; ++thread) {
        EXPECT_EQ(mismatches[thread], 0) << thread;
        EXPECT_EQ(lastIndex[thread], 9) << "the loop's last index stays in the context";
    }
}

}
