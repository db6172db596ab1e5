/*
 * Exercises Operation on its own and then OperationQueue: its limit, order, suspension, readiness,
 * lifetime and refusals. The helper operations report through counters, vectors and Events owned
 * by the test, so a test has to wait for its operations before those locals go away. Work enters a
 * queue as operations, as plain jobs through execute() or as coroutines through resumeOn(); the
 * later tests check that jobs obey suspension and that coroutines share the limit. Several tests
 * force an interleaving by suspending the queue or by holding an operation on an Event.
 */
#include "Platform/Operation.h"
#include "Platform/OperationQueue.h"
#include "Platform/TaskHandle.h"

#include <TestSupport/Waiting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Platform;
using TestSupport::Counter;
using TestSupport::Event;

namespace {

// Logs each notice as its phase and key, such as "will isExecuting". The sink keeps a reference to
// log, so log must stay alive while the operation can still send notices.
void recordNotices(Operation& operation, std::vector<AnyCancellable>& tokens, std::vector<std::string>& log)
{
    operation.keyValueChanges
        .sink([&log](const KeyValueChange& change) {
            log.push_back((change.phase == KeyValueChange::Phase::willChange ? "will " : "did ") + change.key);
        })
        .store(tokens);
}

class CountingOperation : public Operation {
public:
    // Several operations share the two counters, so the peak covers the whole group. With a null
    // hold, main() does not block.
    CountingOperation(std::atomic<int>& running, std::atomic<int>& peak, Event* hold = nullptr)
        : running_(running)
        , peak_(peak)
        , hold_(hold)
    {
    }
    void main() override
    {
        int now = ++running_;
        // Raises the peak without a lock. A failed exchange reloads seen, so the loop retries
        // until the peak is at least now: with now 2 and a stored 1 it writes 2, but if another
        // thread has meanwhile stored 3 it stops.
        for (int seen = peak_; now > seen && !peak_.compare_exchange_weak(seen, now);) { }
        if (hold_)
            hold_->wait();
        --running_;
    }

private:
    std::atomic<int>& running_;
    std::atomic<int>& peak_;
    Event* hold_;
};

class RecordingOperation : public Operation {
public:
    // The vector has no lock, so this operation belongs on a queue that runs one operation at a
    // time.
    RecordingOperation(std::vector<int>& order, int id) : order_(order), id_(id) { }
    void main() override { order_.push_back(id_); }

private:
    std::vector<int>& order_;
    int id_;
};

}

TEST(Operation, SynchronousOperationNoticesAndCompletion)
{
    struct Row {
        const char* description;
        bool cancelFirst;
        std::vector<std::string> notices;
        bool ranMain;
    };
    // The isFinished pair is nested inside the closing isExecuting pair, so an observer of either
    // key sees both states change together. The cancelled row lacks the opening isExecuting pair
    // because the operation goes straight to finished.
    const std::vector<Row> rows = {
        { "runs main between executing and finished", false,
            { "will isExecuting", "did isExecuting", "will isExecuting", "will isFinished", "did isFinished", "did isExecuting" },
            true },
        { "cancelled: finishes without running main", true,
            { "will isCancelled", "did isCancelled", "will isExecuting", "will isFinished", "did isFinished", "did isExecuting" },
            false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        struct Work : Operation {
            bool ran = false;
            void main() override { ran = true; }
        };
        auto operation = std::make_shared<Work>();
        std::vector<AnyCancellable> tokens;
        std::vector<std::string> log;
        recordNotices(*operation, tokens, log);
        bool completionRan = false;
        // Stores isFinished() as seen from inside the block, so the check below fails both when
        // the block never runs and when it runs before the operation counts as finished.
        operation->setCompletionBlock([&] { completionRan = operation->isFinished(); });
        if (row.cancelFirst)
            operation->cancel();
        operation->start();
        operation->waitUntilFinished();
        EXPECT_EQ(log, row.notices);
        EXPECT_EQ(operation->ran, row.ranMain);
        EXPECT_TRUE(completionRan);
        // An operation runs once; a second start is an error for the cancelled row too.
        EXPECT_THROW(operation->start(), std::logic_error);
    }
}

TEST(OperationQueue, BatchRespectsTheLimitAndWaitReturnsAfterTheLast)
{
    OperationQueue queue;
    // Twelve operations compete for two slots, so most of them have to wait for an earlier one to
    // end.
    queue.setMaxConcurrentOperationCount(2);
    std::atomic<int> running = 0, peak = 0;
    std::vector<std::shared_ptr<Operation>> batch;
    for (int i = 0; i < 12; ++i)
        batch.push_back(std::make_shared<CountingOperation>(running, peak));
    queue.addOperations(batch, OperationQueue::WaitUntilFinished::yes);
    for (auto& operation : batch)
        EXPECT_TRUE(operation->isFinished());
    // An upper bound and not an equality, because such short operations may never overlap.
    EXPECT_LE(peak.load(), 2);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, SerialQueueStartsInOrderOfAddition)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::vector<int> order;
    for (int i = 0; i < 20; ++i)
        queue.addOperation(std::make_shared<RecordingOperation>(order, i));
    queue.waitUntilAllOperationsAreFinished();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    // With one slot, the recorded ids must come out exactly as 0 to 19.
    EXPECT_EQ(order, expected);
}

TEST(OperationQueue, SuspendedQueueHoldsOperationsBack)
{
    OperationQueue queue;
    // Suspending before the operation is added rules out a race: it cannot have started by the
    // time of the checks below.
    queue.setSuspended(true);
    std::atomic<int> running = 0, peak = 0;
    auto operation = std::make_shared<CountingOperation>(running, peak);
    queue.addOperation(operation);
    EXPECT_FALSE(operation->isExecuting() || operation->isFinished());
    EXPECT_EQ(queue.operationCount(), 1);
    queue.setSuspended(false);
    operation->waitUntilFinished();
    // A peak of 1 proves that main() really ran after the queue resumed.
    EXPECT_EQ(peak.load(), 1);
}

TEST(OperationQueue, OperationsRunOnAfterTheQueueIsGone)
{
    Event release;
    std::atomic<int> running = 0, peak = 0;
    // Blocks in main() until release is set, so neither operation can finish before the queue
    // object is destroyed; second waits behind first for the single slot.
    auto first = std::make_shared<CountingOperation>(running, peak, &release);
    auto second = std::make_shared<CountingOperation>(running, peak);
    {
        OperationQueue queue;
        queue.setMaxConcurrentOperationCount(1);
        queue.addOperations({ first, second }, OperationQueue::WaitUntilFinished::no);
    }
    release.set();
    second->waitUntilFinished();
    // Having waited for second alone, this shows that the one-at-a-time order outlives the queue.
    EXPECT_TRUE(first->isFinished());
}

TEST(OperationQueue, RejectsAnOperationTwiceOrAfterItRan)
{
    OperationQueue queue, other;
    // Suspension keeps the operation pending, so the first two refusals concern an operation that
    // is queued but has not run.
    queue.setSuspended(true);
    auto operation = std::make_shared<Operation>();
    queue.addOperation(operation);
    EXPECT_THROW(queue.addOperation(operation), std::invalid_argument);
    EXPECT_THROW(other.addOperation(operation), std::invalid_argument);
    queue.setSuspended(false);
    operation->waitUntilFinished();
    // Finishing does not make an operation available again: the other queue still refuses it, as
    // it does a null pointer.
    EXPECT_THROW(other.addOperation(operation), std::invalid_argument);
    EXPECT_THROW(other.addOperation(nullptr), std::invalid_argument);
}

TEST(OperationQueue, WaitsForReadinessAnnouncedByTheOperation)
{
    struct Gated : Operation {
        std::atomic<bool> open = false;
        bool isReady() const override { return open; }
        void openGate()
        {
            willChangeValue(OperationKey::isReady);
            // Set between the two notices, so whoever reacts to the did notice already reads the
            // new value from isReady().
            open = true;
            didChangeValue(OperationKey::isReady);
        }
    };
    OperationQueue queue;
    // With a single slot, a gated operation that occupied it while not ready would leave the one
    // behind it stuck, and the wait below would not return.
    queue.setMaxConcurrentOperationCount(1);
    auto gated = std::make_shared<Gated>();
    std::vector<int> order;
    queue.addOperation(gated);
    auto behind = std::make_shared<RecordingOperation>(order, 1);
    queue.addOperation(behind);
    // The ready operation behind the gated one goes first.
    behind->waitUntilFinished();
    EXPECT_FALSE(gated->isFinished());
    gated->openGate();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(gated->isFinished());
}

namespace {

// Records how many tasks run at once; each pass holds its slot for a moment so overlaps show.
struct Gauge {
    // Shared with CountingOperation in the test below, which makes this the combined number of
    // coroutine passes and operations running.
    std::atomic<int> running = 0;
    std::atomic<int> peak = 0;
    void enter()
    {
        // Same lock-free maximum as in CountingOperation::main().
        int now = ++running;
        for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) { }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
    }
};

// The coroutine keeps both parameters as references, so the caller must wait for the task before
// the queue and the gauge go away.
Task<void> passesOn(OperationQueue& queue, Gauge& gauge)
{
    for (int pass = 0; pass < 3; ++pass) {
        // From here to the next suspension the coroutine runs on the queue and takes up one of its
        // slots.
        co_await resumeOn(queue);
        gauge.enter();
        co_await resumeOn(ThreadPool::shared()); // leaves the queue between passes
    }
}

}

TEST(OperationQueue, TasksResumedOnTheQueueShareTheLimitWithItsOperations)
{
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(2);
    Gauge gauge;
    std::atomic<int> operationPeak = 0;
    std::vector<TaskHandle<void>> callers;
    for (int index = 0; index < 8; ++index)
        callers.push_back(spawn(passesOn(queue, gauge)));
    std::vector<std::shared_ptr<Operation>> operations;
    // The operations count in gauge.running but keep their own peak. Either peak therefore exceeds
    // 2 if operations and coroutines together take more than two slots, even when each kind alone
    // stays within the limit.
    for (int index = 0; index < 8; ++index)
        operations.push_back(std::make_shared<CountingOperation>(gauge.running, operationPeak));
    queue.addOperations(operations, OperationQueue::WaitUntilFinished::yes);
    // The queue's wait covers the operations; the coroutines spend part of their time on the
    // thread pool and need a wait of their own.
    for (auto& caller : callers)
        caller.wait();
    EXPECT_LE(gauge.peak, 2);
    EXPECT_LE(operationPeak, 2);
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST(OperationQueue, SuspendedQueueHoldsJobsBackToo)
{
    OperationQueue queue;
    queue.setSuspended(true);
    Counter ran;
    for (int index = 0; index < 3; ++index)
        queue.execute([&ran] { ran.add(); });
    // Waits a short while for something that must not happen; a job let through during suspension
    // would bring the count to 1 and fail this.
    EXPECT_FALSE(ran.waitUntilAtLeast(1, std::chrono::milliseconds(100)));
    queue.setSuspended(false);
    EXPECT_TRUE(ran.waitUntilAtLeast(3));
}

TEST(OperationQueue, IsCurrentOnlyInsideItsOwnOperationsAndJobs)
{
    class Probe : public Operation {
    public:
        Probe(const OperationQueue& own, const OperationQueue& other) : own_(own), other_(other) { }
        // Asks both queues from inside main(), so the pair should be true for the queue running
        // the probe and false for the other.
        void main() override { seen = { own_.isCurrent(), other_.isCurrent() }; }
        std::pair<bool, bool> seen;

    private:
        const OperationQueue& own_;
        const OperationQueue& other_;
    };

    OperationQueue queue, other;
    auto probe = std::make_shared<Probe>(queue, other);
    queue.addOperation(probe);
    probe->waitUntilFinished();
    EXPECT_EQ(probe->seen, std::make_pair(true, false));

    std::atomic<bool> inJob = false;
    Event ran;
    queue.execute([&] {
        inJob = queue.isCurrent();
        ran.set();
    });
    // The job stores inJob before it sets the event, so the value is ready once this wait returns.
    ran.wait();
    EXPECT_TRUE(inJob.load());
    EXPECT_FALSE(queue.isCurrent());
}

TEST(OperationQueue, OperationFinishedByAnotherOperationFreesItsSlotForAnotherThread)
{
    // Finishes when told, from whichever thread tells it.
    class ManualOperation : public Operation {
    public:
        // Replaces start() and not main(), so returning from it does not end the operation: it
        // stays executing until finishNow() is called.
        void start() override
        {
            willChangeValue(OperationKey::isExecuting);
            executing_ = true;
            didChangeValue(OperationKey::isExecuting);
            started.set();
        }
        void finishNow()
        {
            willChangeValue(OperationKey::isExecuting);
            willChangeValue(OperationKey::isFinished);
            // Both flags change after the will notices and before the did notices, so observers of
            // a did notice find the operation finished and no longer executing.
            executing_ = false;
            finished_ = true;
            didChangeValue(OperationKey::isFinished);
            didChangeValue(OperationKey::isExecuting);
        }
        bool isAsynchronous() const override { return true; }
        bool isExecuting() const override { return executing_; }
        bool isFinished() const override { return finished_; }
        Event started;

    private:
        std::atomic<bool> executing_ = false, finished_ = false;
    };
    class Signalling : public Operation {
    public:
        void main() override { ran.set(); }
        Event ran;
    };
    // Finishes the manual operation, which frees the slot the signalling one waits for, then waits for that
    // one to run while it still holds its own slot.
    class Finisher : public Operation {
    public:
        Finisher(ManualOperation& manual, Signalling& next) : manual_(manual), next_(next) { }
        void main() override
        {
            // Finishing comes after starting; without this wait finishNow() could run first and
            // start() would then mark a finished operation as executing.
            manual_.started.wait();
            manual_.finishNow();
            // The timeout turns a slot that is not handed on into a failed check instead of a test
            // that hangs.
            sawNextRun = next_.ran.wait(std::chrono::seconds(5));
        }
        std::atomic<bool> sawNextRun = false;

    private:
        ManualOperation& manual_;
        Signalling& next_;
    };

    OperationQueue queue;
    // The manual operation and the finisher fill both slots, so next can run during the finisher's
    // main() only in the slot freed by finishNow().
    queue.setMaxConcurrentOperationCount(2);
    auto manual = std::make_shared<ManualOperation>();
    auto next = std::make_shared<Signalling>();
    auto finisher = std::make_shared<Finisher>(*manual, *next);
    queue.addOperations({ manual, finisher, next }, OperationQueue::WaitUntilFinished::yes);
    EXPECT_TRUE(finisher->sawNextRun.load());
}
