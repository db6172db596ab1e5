/*
 * Checks that the ways of requesting a render agree: a direct call, an operation on the shared
 * transpile queue, a coroutine, and SlateHTML used with an equivalent theme. Further tests compare
 * concurrent batches with sequential ones and follow an operation's result through waiting,
 * running and cancelling. The queue and the thread pool are shared by the whole process, so a test
 * that suspends the queue has to resume it.
 */
#include "TNSlate/TNSlate.h"

#include "TNSlate/SlateHTML.h"

#include <Platform/OperationQueue.h>
#include <Platform/TaskHandle.h>
#include <Platform/ThreadPool.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>

#include <gtest/gtest.h>

// Inside the namespace, TNSlate names the class of render requests.
namespace TNSlate {

using TNZelvoExtensions::TNValueMappings;
using json = nlohmann::json;

namespace {

TNValueMappings sampleMappings()
{
    // Holds the same five maps, in the same order, as the Theme built in the comparison test. The
    // two must be changed together, or the sample document that uses these identifiers stops
    // matching.
    return TNValueMappings({ { "s1", "brand" } }, { { "f1", "serif" } }, { { "z1", "large" } }, { { "p1", "/about.html" } }, { { "r1", "/a.pdf" } });
}

std::vector<json> sampleDocuments()
{
    return {
        json::array(),
        json::parse(R"([{"type":"none","children":[{"text":"one  line"}]}])"),
        json::parse(R"([{"type":"paragraph","align":"right","children":[{"text":"a","color":{"stripId":"s1","shade":"500"},"font":{"name":"f1"},"textSize":{"size":"z1"}},{"text":"b","customID":"x","link":{"pageId":"p1"}}]}])"),
        json::parse(R"([{"type":"bulleted-list","children":[{"type":"list-item","children":[{"text":"{{ item }}","link":{"resourceId":"r1"}}]}]}])"),
    };
}

// Holds the shared transpile queue so that operations added meanwhile stay unstarted.
class SuspendedTranspileQueue {
public:
    // Resuming in the destructor also covers a test that leaves its scope early; a queue left
    // suspended would block later tests that wait on it.
    SuspendedTranspileQueue() { TNZelvoExtensions::transpileQueue().setSuspended(true); }
    ~SuspendedTranspileQueue() { TNZelvoExtensions::transpileQueue().setSuspended(false); }
};

}

TEST(TNSlate, RenderWithoutMappings)
{
    // Missing mappings are not an error. Lookups simply find nothing, so the page link below gets
    // the address "undefined".
    auto empty = TNSlate::render(json::array(), std::nullopt);
    EXPECT_EQ(empty, (TNSlateResult { "", std::vector<std::string> {}, std::nullopt }));

    auto link = TNSlate::render(json::parse(R"([{"type":"paragraph","children":[{"text":"a","link":{"pageId":"p1"}}]}])"), std::nullopt);
    EXPECT_EQ(link.html, "<p ><a href=\"undefined\">a</a></p>");
    EXPECT_FALSE(link.error);
}

TEST(TNSlate, QueuedAndDirectRendersAgree)
{
    auto mappings = sampleMappings();
    for (const json& document : sampleDocuments()) {
        auto direct = TNSlate::render(document, mappings);
        auto operation = TNSlate::process(document, mappings);
        // The result is empty until the operation has run, so the wait has to come first. The
        // comparison after it also fails if no result was stored.
        operation->operation().waitUntilFinished();
        EXPECT_EQ(operation->result(), direct) << document.dump();
        EXPECT_EQ(Platform::syncWait(TNSlate::processAsync(document, mappings)), direct) << document.dump();

        SlateHTML::Theme theme { { { "s1", "brand" } }, { { "f1", "serif" } }, { { "z1", "large" } }, { { "p1", "/about.html" } }, { { "r1", "/a.pdf" } } };
        auto plain = SlateHTML::process(document, theme);
        EXPECT_EQ(direct, (TNSlateResult { plain.html, plain.anchors, std::nullopt })) << document.dump();
    }
}

// Many documents of every shape the renderer knows, different from one another.
std::vector<json> variedDocuments(int count)
{
    std::vector<json> documents;
    for (int i = 0; i < count; ++i) {
        json leaves = json::array();
        // Document i has between one and seven leaves. For i = 12, 12 % 7 is 5, so j runs from 0
        // to 5; leaves 0 and 3 are bold, 0 and 4 are links, 3 has a customID and 0 has a colour.
        for (int j = 0; j <= i % 7; ++j) {
            json leaf = { { "text", "leaf " + std::to_string(i) + (j % 2 ? "  <&>" : "") } };
            if ((i + j) % 3 == 0) leaf["bold"] = true;
            // The doubled braces make an object with one key; a single pair would build an array
            // of two strings.
            if ((i + j) % 4 == 0) leaf["link"] = { { "url", "https://x.org/" + std::to_string(j) } };
            if ((i + j) % 5 == 0) leaf["customID"] = "id" + std::to_string(i);
            if ((i + j) % 6 == 0) leaf["color"] = { { "stripId", "s1" }, { "shade", 100 * j } };
            leaves.push_back(std::move(leaf));
        }
        static const char* types[] = { "paragraph", "heading-two", "block-quote", "none", "code" };
        // The same leaves appear in a plain block and again in a list item, so a customID occurs
        // repeatedly within one document and its anchors must repeat in the same order.
        documents.push_back(json::array({ { { "type", types[i % 5] }, { "children", leaves } },
            { { "type", "bulleted-list" }, { "children", json::array({ { { "type", "list-item" }, { "children", leaves } } }) } } }));
    }
    return documents;
}

TEST(TNSlate, ConcurrentRendersEqualSequentialOnes)
{
    auto documents = variedDocuments(400);
    // Only the colour map is filled, because the varied documents use no fonts, text sizes, page
    // links or resource links.
    SlateHTML::Theme theme { { { "s1", "brand" } }, {}, {}, {}, {} };
    auto sequential = SlateHTML::processAll(documents, theme);
    EXPECT_EQ(SlateHTML::processAllConcurrent(documents, theme), sequential);
    EXPECT_TRUE(SlateHTML::processAllConcurrent({}, theme).empty());
}

TEST(TNSlate, ConcurrentRendersFromEveryPoolWorkerAtOnceComplete)
{
    // Callers that are themselves pool workers take part in their own loops instead of waiting for a free worker.
    auto documents = variedDocuments(200);
    auto expected = SlateHTML::processAll(documents, {});
    auto& pool = Platform::ThreadPool::shared();
    std::vector<Platform::TaskHandle<bool>> handles;
    // Twice as many callers as workers can keep the entire pool busy with callers.
    for (int i = 0; i < pool.threadCount() * 2; ++i) {
        // The coroutine takes its data as parameters because captures would die with the temporary
        // lambda. The parameters are still references, so both vectors must outlive the tasks.
        handles.push_back(Platform::spawn([](const std::vector<json>& documents, const std::vector<SlateHTML::Result>& expected) -> Platform::Task<bool> {
            co_return SlateHTML::processAllConcurrent(documents, {}) == expected;
        }(documents, expected)));
    }
    // Waiting on each handle keeps the vectors alive long enough. EXPECT does not leave the loop
    // on a failure, so the remaining tasks are still awaited.
    for (auto& handle : handles)
        EXPECT_TRUE(handle.wait());
}

TEST(TNSlate, ResultAppearsOnlyOnceTheOperationHasRun)
{
    // Declared outside the block so that it outlives the suspension. The block must end before the
    // wait, since a suspended queue would not start the operation.
    std::shared_ptr<SlateOperationResult> operation;
    {
        SuspendedTranspileQueue suspended;
        operation = TNSlate::process(json::parse(R"([{"type":"paragraph","children":[{"text":"a"}]}])"), std::nullopt);
        EXPECT_FALSE(operation->result());
        EXPECT_FALSE(operation->operation().isFinished());
    }
    operation->operation().waitUntilFinished();
    ASSERT_TRUE(operation->result());
    EXPECT_EQ(operation->result()->html, "<p >a</p>");
}

TEST(TNSlate, CancelledOperationHasNoResult)
{
    std::shared_ptr<SlateOperationResult> operation;
    {
        SuspendedTranspileQueue suspended;
        operation = TNSlate::process(json::parse(R"([{"type":"paragraph","children":[{"text":"a"}]}])"), sampleMappings());
        // Cancelling while the queue is suspended guarantees that the operation has not started,
        // which makes the outcome independent of timing.
        operation->operation().cancel();
    }
    operation->operation().waitUntilFinished();
    // A cancelled operation still reaches the finished state, so waiting on it returns; callers
    // have to check the result, not just completion.
    EXPECT_TRUE(operation->operation().isFinished());
    EXPECT_FALSE(operation->result());
}

}
