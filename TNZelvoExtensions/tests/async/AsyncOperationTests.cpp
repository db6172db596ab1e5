/*
 * Checks how two kinds of asynchronous operation move through ready, executing and finished, both
 * when started directly and when run by a queue, and what cancellation does to them. It also
 * checks the helpers that configure queues and the queues shared by the process. NoticeLog records
 * key-value notices in order, and Job hands its work to a lambda, so a test decides when finish()
 * is called. Flag holds threads at chosen points, which forces an ordering instead of hoping for
 * it. A log has to be attached before the operation is cancelled, queued or started, or the first
 * notices are missed.
 */
#include "TNZelvoExtensions/AsyncOperation.h"
#include "TNZelvoExtensions/OperationQueueSettings.h"
#include "async/TNAsyncOperation.h"

#include <Platform/DispatchQueue.h>
#include <Platform/ProcessInfo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace TNZelvoExtensions;
using Platform::AnyCancellable;
using Platform::KeyValueChange;
using Platform::OperationQueue;

namespace {

// Limit for waits that are expected to succeed. A passing run wakes as soon as the flag is set, so
// the length costs time only when something is broken.
constexpr auto patience = std::chrono::seconds(20);

// A flag threads wait on, with a time-out so a broken operation fails the test instead of hanging it.
class Flag {
public:
    void set()
    {
        // The value changes under the mutex, so a waiter cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(mutex_);
        set_ = true;
        changed_.notify_all();
    }
    bool wait(std::chrono::milliseconds timeout = patience)
    {
        std::unique_lock lock(mutex_);
        // The predicate covers a flag that was set before the wait began as well as a spurious
        // wake-up. The result is the flag's value when the wait ends, so false means the time ran
        // out.
        return changed_.wait_for(lock, timeout, [&] { return set_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

// Subscribes to an operation's notices for as long as the log lives and keeps each one as text,
// such as "will isExecuting" or "did isFinished".
class NoticeLog {
public:
    explicit NoticeLog(Platform::Operation& operation)
    {
        // The callback runs on the thread that changes the operation, hence the lock. Both vectors
        // grow under the same lock, so threads_[i] is the sender of notices_[i].
        token_ = operation.keyValueChanges.sink([this](const KeyValueChange& change) {
            std::lock_guard lock(mutex_);
            notices_.push_back((change.phase == KeyValueChange::Phase::willChange ? "will " : "did ") + change.key);
            threads_.push_back(std::this_thread::get_id());
        });
    }
    std::vector<std::string> notices()
    {
        std::lock_guard lock(mutex_);
        // The copy is made under the lock, so a test can keep iterators into it while further
        // notices arrive.
        return notices_;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> notices_;
    std::vector<std::thread::id> threads_;
    // Declared last so that it is destroyed first, before the mutex and the vectors that the
    // callback uses.
    AnyCancellable token_;
};

// Runs `body` as its work; finishing is up to the body.
class Job : public AsyncOperation {
public:
    // With no body given, the job finishes inside execute(), so it is already finished when
    // execute() returns.
    explicit Job(std::function<void(Job&)> body = [](Job& job) { job.finish(); }) : body_(std::move(body)) { }
    void execute() override
    {
        executed = true;
        body_(*this);
    }
    // Set before the body runs, so it tells whether execute() was entered at all. It is atomic
    // because a queue's thread may write it while the test reads it.
    std::atomic<bool> executed = false;

private:
    std::function<void(Job&)> body_;
};

const std::vector<std::string> cancelledRun = {
    "will isFinished", "did isFinished", "will isExecuting", "did isExecuting", // start: not finished, executing
    "will isExecuting", "did isExecuting", "will isFinished", "did isFinished", // then at once: stopped, finished
};

}

TEST(AsyncOperation, CancelledBeforeItIsQueuedFinishesWithoutRunning)
{
    auto job = std::make_shared<Job>();
    NoticeLog log(*job);
    job->cancel();
    OperationQueue queue;
    queue.addOperation(job);
    job->waitUntilFinished();
    // Two notices come from cancel(), made before the job was queued, and the eight in
    // cancelledRun follow from the run. The size check below keeps begin() + 2 within the vector.
    auto notices = log.notices();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[0], "will isCancelled");
    EXPECT_EQ(std::vector<std::string>(notices.begin() + 2, notices.end()), cancelledRun);
    EXPECT_FALSE(job->executed);
    EXPECT_FALSE(job->isExecuting());
    EXPECT_TRUE(job->isFinished());
}

TEST(AsyncOperation, CancelledAfterStartBeganStillSkipsExecute)
{
    struct Row {
        const char* description;
        // Drives a fresh job by hand, without a queue, to the point where the cancellation lands.
        std::function<void(Job&)> run;
    };
    const std::vector<Row> rows = {
        { "cancelled as start() announces executing",
            [](Job& job) {
                // "did isExecuting" arrives twice, once when the job starts and once when it
                // stops. The flag keeps the second one from calling cancel() again.
                bool cancelled = false;
                auto token = job.keyValueChanges.sink([&](const KeyValueChange& change) {
                    if (!cancelled && change.key == "isExecuting" && change.phase == KeyValueChange::Phase::didChange) {
                        cancelled = true;
                        job.cancel();
                    }
                });
                job.start();
            } },
        { "cancelled before main() runs", [](Job& job) {
             // These two calls repeat by hand the first four notices of cancelledRun, which places
             // cancel() exactly between the announcement and main(). So main() has to look for the
             // cancellation itself.
             job.setFinished(false);
             job.setExecuting(true);
             job.cancel();
             job.main();
         } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto job = std::make_shared<Job>();
        row.run(*job);
        EXPECT_FALSE(job->executed);
        EXPECT_FALSE(job->isExecuting());
        EXPECT_TRUE(job->isFinished());
        // Has to return at once for a finished job, even though no queue ever ran it.
        job->waitUntilFinished();
    }
}

TEST(AsyncOperation, StaysExecutingUntilFinishFromAnotherThread)
{
    Flag executeReturned, mayFinish, waiterWoke;
    std::thread finisher;
    std::thread::id finisherId;
    auto job = std::make_shared<Job>([&](Job& self) {
        // The thread is started from inside execute(), and execute() then returns while the job is
        // unfinished. That is the state under test.
        finisher = std::thread([&] {
            mayFinish.wait();
            self.finish();
        });
        // Saved now because a joined std::thread no longer reports its id, and the comparison
        // comes after the join.
        finisherId = finisher.get_id();
        // Last step of the body. Setting the flag also makes the writes to finisher and finisherId
        // visible to the test thread that waits on it.
        executeReturned.set();
    });
    NoticeLog log(*job);
    OperationQueue queue;
    queue.addOperation(job);
    ASSERT_TRUE(executeReturned.wait());
    EXPECT_TRUE(job->isExecuting());
    EXPECT_FALSE(job->isFinished());

    std::thread waiter([&] {
        job->waitUntilFinished();
        waiterWoke.set();
    });
    // Here the time-out is the expected result: for 50 ms the waiter must stay blocked.
    EXPECT_FALSE(waiterWoke.wait(std::chrono::milliseconds(50))) << "waitUntilFinished returned before finish()";
    // The job still counts as queued work although execute() has nothing left to do.
    EXPECT_EQ(queue.operationCount(), 1);

    mayFinish.set();
    EXPECT_TRUE(waiterWoke.wait());
    waiter.join();
    // Once the finisher is joined, finish() has returned, so all four of its notices are in the
    // log.
    finisher.join();
    EXPECT_FALSE(job->isExecuting());
    EXPECT_TRUE(job->isFinished());

    // finish()'s notices come from the thread that called it, in order.
    auto notices = log.notices();
    auto threads = log.threads();
    // Guards the end() - 4 iterators below.
    ASSERT_GE(notices.size(), 4u);
    std::vector<std::string> last(notices.end() - 4, notices.end());
    EXPECT_EQ(last, (std::vector<std::string> { "will isExecuting", "did isExecuting", "will isFinished", "did isFinished" }));
    for (auto it = threads.end() - 4; it != threads.end(); ++it)
        EXPECT_EQ(*it, finisherId);

    // A second finish() repeats the notices; the operation stays finished.
    job->finish();
    EXPECT_EQ(log.notices().size(), notices.size() + 4);
    EXPECT_TRUE(job->isFinished());
}

TEST(AsyncOperation, BatchLargerThanTheCoresNeverRunsMoreThanTheCoresAtOnce)
{
    // Example with 4 cores: 13 jobs are queued, the first 4 block until the fourth has arrived,
    // and the peak must be exactly 4.
    const int cores = Platform::activeProcessorCount();
    std::atomic<int> running = 0, peak = 0, finished = 0;
    Flag allCoresBusy;
    std::vector<std::shared_ptr<Platform::Operation>> batch;
    for (int i = 0; i < 3 * cores + 1; ++i)
        batch.push_back(std::make_shared<Job>([&](Job& job) {
            int now = ++running;
            // Raises peak to now unless it is already as high. A failed exchange reloads seen, so
            // the loop ends either with this thread's value stored or with a higher one found.
            for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) { }
            if (now >= cores)
                allCoresBusy.set();
            // Hold the slot until the queue has shown it runs a full set, then finish on another thread:
            // the slot stays taken until finish(), not until execute() returns.
            allCoresBusy.wait();
            Platform::DispatchQueue::global().async([&running, &finished, &job] {
                // Both counters change before finish(), which frees the slot. If running dropped
                // afterwards, the next job could be counted first and the peak would read one too
                // high.
                --running;
                ++finished;
                job.finish();
            });
        }));
    packLoaderQueue().addOperations(batch, OperationQueue::WaitUntilFinished::yes);
    EXPECT_EQ(finished.load(), static_cast<int>(batch.size()));
    // Equality checks both directions: no job beyond the limit, and a queue that really fills all
    // its slots.
    EXPECT_EQ(peak.load(), cores);
    for (const auto& operation : batch)
        EXPECT_TRUE(operation->isFinished());
}

TEST(OperationQueueSettings, SharedQueuesAreCreatedOnceForTheWholeProcess)
{
    Platform::OperationQueue* seen[2] = {};
    Flag go;
    std::vector<std::thread> readers;
    // Capturing slot by reference binds to the array element, not to the loop variable, so the
    // pointer stays valid after the iteration. Each thread writes its own element, and the joins
    // come before the reads.
    for (auto& slot : seen)
        readers.emplace_back([&go, &slot] {
            go.wait();
            slot = &transpileQueue();
        });
    // Releases both threads together, so that they compete for the first call.
    go.set();
    for (auto& reader : readers)
        reader.join();
    // Two null pointers would also compare equal, so this comes first.
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);

    for (auto* queue : { &editorRenderer(), &transpileQueue(), &packLoaderQueue() }) {
        EXPECT_EQ(queue->maxConcurrentOperationCount(), Platform::activeProcessorCount());
        EXPECT_EQ(queue->qualityOfService(), Platform::QualityOfService::defaultClass);
    }
    EXPECT_NE(&editorRenderer(), &transpileQueue());
    EXPECT_NE(&transpileQueue(), &packLoaderQueue());
}

TEST(OperationQueueSettings, EachSettingChangesAndReturnsTheSameQueue)
{
    struct Row {
        const char* description;
        // The lambdas spell out the reference return type, since a deduced one would be a value
        // and the identity check below would lose its meaning.
        std::function<OperationQueue&(OperationQueue&)> apply;
        int expectedCount;
        Platform::QualityOfService expectedQos;
    };
    const int cores = Platform::activeProcessorCount();
    const std::vector<Row> rows = {
        { "serial", [](OperationQueue& q) -> OperationQueue& { return serial(q); }, 1, Platform::QualityOfService::defaultClass },
        { "maxOperations 4", [](OperationQueue& q) -> OperationQueue& { return maxOperations(q, 4); }, 4, Platform::QualityOfService::defaultClass },
        { "maxOperationsForMachine", [](OperationQueue& q) -> OperationQueue& { return maxOperationsForMachine(q); }, cores, Platform::QualityOfService::defaultClass },
        { "qos utility", [](OperationQueue& q) -> OperationQueue& { return qos(q, Platform::QualityOfService::utility); },
            OperationQueue::defaultMaxConcurrentOperationCount, Platform::QualityOfService::utility },
        { "chained", [](OperationQueue& q) -> OperationQueue& { return serial(qos(q, Platform::QualityOfService::background)); },
            1, Platform::QualityOfService::background },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // A new queue for each row, so the setting a row does not touch must still have its
        // default. The chained row shows that neither setting undoes the other.
        OperationQueue queue;
        EXPECT_EQ(&row.apply(queue), &queue);
        EXPECT_EQ(queue.maxConcurrentOperationCount(), row.expectedCount);
        EXPECT_EQ(queue.qualityOfService(), row.expectedQos);
    }
}

namespace {

// Does its work in main(), as this library's own state-based jobs do.
class StateJob : public TNAsyncOperation {
public:
    void main() override
    {
        // Taken before the first setState(), so it shows what start() left behind.
        atMainEntry = { isExecuting(), isFinished(), state() };
        setState(State::executing);
        setState(State::finished);
    }
    struct Snapshot {
        // These defaults are the opposite of what the start test expects to find on entry to
        // main().
        bool executing = true, finished = true;
        State state = State::finished;
    };
    // Stays empty if main() is not entered, which is how the cancellation test tells that the work
    // was skipped.
    std::optional<Snapshot> atMainEntry;
};

}

TEST(TNAsyncOperation, StateRawValuesAreExactWords)
{
    using State = TNAsyncOperation::State;
    // Matching is case-sensitive, and the key path form "isReady" is not accepted as a raw value.
    const std::vector<std::pair<std::string, std::optional<State>>> rows = {
        { "Ready", State::ready }, { "Executing", State::executing }, { "Finished", State::finished },
        { "ready", std::nullopt }, { "", std::nullopt }, { "isReady", std::nullopt },
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(TNAsyncOperation::stateFromRawValue(text), expected) << text;
    EXPECT_EQ(TNAsyncOperation::keyPath(State::executing), "isExecuting");
}

TEST(TNAsyncOperation, StartKeepsReadyAndMainMovesTheState)
{
    auto job = std::make_shared<StateJob>();
    NoticeLog log(*job);
    job->start();
    ASSERT_TRUE(job->atMainEntry);
    EXPECT_FALSE(job->atMainEntry->executing);
    EXPECT_FALSE(job->atMainEntry->finished);
    EXPECT_EQ(job->atMainEntry->state, TNAsyncOperation::State::ready);
    // Each state change sends four notices, with the new state's pair nested inside the old
    // state's. Setting ready again therefore names isReady four times, and three changes give
    // twelve notices.
    EXPECT_EQ(log.notices(), (std::vector<std::string> {
                                 "will isReady", "will isReady", "did isReady", "did isReady", // start: ready again
                                 "will isReady", "will isExecuting", "did isExecuting", "did isReady",
                                 "will isExecuting", "will isFinished", "did isFinished", "did isExecuting" }));
    job->waitUntilFinished();
    EXPECT_TRUE(job->isFinished());
}

TEST(TNAsyncOperation, CancelledOperationGoesStraightToFinishedOnAQueue)
{
    auto job = std::make_shared<StateJob>();
    job->cancel();
    OperationQueue queue;
    queue.addOperation(job);
    job->waitUntilFinished();
    // Cancelled before queuing, the job reaches finished although main(), which normally sets that
    // state, was not entered.
    EXPECT_FALSE(job->atMainEntry);
    EXPECT_EQ(job->state(), TNAsyncOperation::State::finished);
}
