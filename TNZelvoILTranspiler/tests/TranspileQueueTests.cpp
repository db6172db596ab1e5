// The awaitable entry points of rich-text rendering and transpiling run on the shared transpile queue, so
// they count against the limit its operations respect.
#include "TranspilerTests.h"

#include <Platform/Operation.h>
#include <Platform/TaskHandle.h>
#include <TNSlate/TNSlate.h>
#include <TNZelvoExtensions/OperationQueueSettings.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

using namespace TNZelvoILTranspiler;
using namespace std::chrono_literals;

namespace {

// Holds one slot of its queue until released.
class Gate final : public Platform::Operation {
public:
    void main() override
    {
        entered_.set_value();
        release_.get_future().wait();
    }
    void waitUntilEntered() { entered_.get_future().wait(); }
    void release() { release_.set_value(); }

private:
    std::promise<void> entered_;
    std::promise<void> release_;
};

Platform::Task<std::string> renderHTML(int index)
{
    auto document = nlohmann::json::parse(R"([{"type":"paragraph","children":[{"text":"r)" + std::to_string(index) + R"("}]}])");
    TNSlate::TNSlateResult result = co_await TNSlate::TNSlate::processAsync(std::move(document), std::nullopt);
    co_return result.html.value_or("<none>");
}

Platform::Task<std::string> transpileText(int index)
{
    TNZelvoResult result = co_await TNZelvoTranspiler::asyncProcess("t" + std::to_string(index));
    co_return result.template_ ? "ok" : "<failed>";
}

}

TEST(TranspileQueue, AwaitableRendersAndTranspilesTakeItsSlots)
{
    ::setenv("ZELVO_RESOURCES_TNZELVOILTRANSPILER", TranspilerTests::fixtures().c_str(), 0);
    auto& queue = TNZelvoExtensions::transpileQueue();
    queue.setMaxConcurrentOperationCount(2);
    auto pinned = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    queue.addOperation(pinned);
    queue.addOperation(second);
    pinned->waitUntilEntered();
    second->waitUntilEntered();

    // Eight callers, four of each entry point, while both slots are taken.
    std::vector<Platform::TaskHandle<std::string>> callers;
    for (int index = 0; index < 4; ++index) {
        callers.push_back(Platform::spawn(renderHTML(index)));
        callers.push_back(Platform::spawn(transpileText(index)));
    }
    std::this_thread::sleep_for(200ms);
    for (auto& caller : callers)
        EXPECT_FALSE(caller.isFinished()) << "ran outside the queue's limit";

    // One slot frees: all eight get through it while the pinned operation still holds the other, so no
    // more than two ever ran at once.
    second->release();
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(callers[2 * index].wait(), "<p >r" + std::to_string(index) + "</p>");
        EXPECT_EQ(callers[2 * index + 1].wait(), "ok");
    }
    EXPECT_TRUE(pinned->isExecuting());
    pinned->release();
    queue.waitUntilAllOperationsAreFinished();
}
