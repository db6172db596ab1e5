/*
 * Checks that a context renders its rich text values to HTML and gathers them along its parent
 * chain. Two tests work on a single thread with small parent and child pairs. The other fills the
 * transpile queue with blocks that render from one shared context, using a mutex, a counter and a
 * condition variable to keep them all running at the same time.
 */
#include <TNZelvoIL/Context.h>

#include <Platform/Operation.h>
#include <Platform/OperationQueue.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

using namespace TNZelvoIL;

namespace {

// The text is pasted into the JSON unescaped, so a quote or backslash in it would break the parse.
// The second argument is the same "hash" whatever the text.
ContextValue richText(const char* text)
{
    auto nodes = nlohmann::json::parse(std::string(R"([{"type":"paragraph","children":[{"text":")") + text + R"("}]}])");
    return ContextValue::slateText(nodes, "hash");
}

// Runs a block on a queue's worker.
class BlockOperation : public Platform::Operation {
public:
    explicit BlockOperation(std::function<void()> block)
        : block_(std::move(block))
    {
    }
    void main() override { block_(); }

private:
    std::function<void()> block_;
};

}

TEST(ContextRichText, RendersOnlyOwnRichTextValues)
{
    auto parent = Context::make(Context::Values { { "inherited", richText("parent") } });
    auto context = Context::make(Context::Values { { "body", richText("Hello") }, { "plain", ContextValue::string("x") } });
    context->setParentContext(parent);

    auto body = context->slateHTMLValueFor("body", std::nullopt);
    EXPECT_NE(body.html.find("Hello"), std::string::npos);
    EXPECT_EQ(context->slateHTMLValueFor("plain", std::nullopt), Context::SlateHTML {});
    // The parent holds rich text under this key, yet the result is empty: rendering does not climb
    // the chain, unlike allSlateTextValues below.
    EXPECT_EQ(context->slateHTMLValueFor("inherited", std::nullopt), Context::SlateHTML {});
    EXPECT_EQ(context->slateHTMLValueFor("missing", std::nullopt), Context::SlateHTML {});
}

TEST(ContextRichText, RendersFromEveryWorkerOfTheTranspileQueueAtOnce)
{
    // Each worker holds its slot until every other one has rendered: a render that queued on the same
    // queue and waited could never start.
    auto context = Context::make(Context::Values { { "body", richText("Hello") } });
    auto& queue = TNZelvoExtensions::transpileQueue();
    // With a count of zero no block would be queued and the wait would succeed at once, having
    // checked nothing.
    int workers = std::max(1, queue.maxConcurrentOperationCount());
    std::mutex mutex;
    std::condition_variable changed;
    int rendered = 0;
    std::vector<std::shared_ptr<Platform::Operation>> operations;
    for (int i = 0; i < workers; ++i) {
        operations.push_back(std::make_shared<BlockOperation>([&] {
            // Rendered before the lock is taken; under the lock the blocks would render one after
            // another.
            auto html = context->slateHTMLValueFor("body", std::nullopt).html;
            std::unique_lock lock(mutex);
            if (html.find("Hello") != std::string::npos)
                ++rendered;
            changed.notify_all();
            // The last block to render brings the count up to the number of workers and wakes the
            // rest. The time limit turns a stuck render into a failure instead of a hang.
            changed.wait_for(lock, std::chrono::seconds(30), [&] { return rendered == workers; });
        }));
    }
    queue.addOperations(operations, Platform::OperationQueue::WaitUntilFinished::no);
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return rendered == workers; }));
    // Blocks need the mutex to return from their own wait, so holding it while waiting for the
    // queue would deadlock. That second wait also keeps the locals alive until the blocks that
    // refer to them are done.
    lock.unlock();
    queue.waitUntilAllOperationsAreFinished();
}

TEST(ContextRichText, SlateTextValuesCombineDownTheChain)
{
    auto parent = Context::make(Context::Values { { "a", richText("parent a") }, { "b", richText("parent b") }, { "c", richText("parent c") } });
    auto child = Context::make(Context::Values { { "a", ContextValue::string("plain") }, { "b", richText("child b") } });
    child->setParentContext(parent);
    child->setGlobalPropertyOverrides({ "c" });
    auto values = child->allSlateTextValues();
    // The child's plain "a" does not hide the parent's rich text, the child's own "b" wins, and
    // "c", overridden without a value, drops out: three keys become two.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NE(values.at("a").description().find("parent a"), std::string::npos);
    EXPECT_NE(values.at("b").description().find("child b"), std::string::npos);
}
