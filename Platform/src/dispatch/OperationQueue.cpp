#include "Platform/OperationQueue.h"

#include "Platform/Operation.h"
#include "dispatch/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace Platform {

namespace {
// The queue whose operation or job the thread is running, for isCurrent().
thread_local const void* currentQueueState = nullptr;

// Marks the thread as running work of `state` for the scope.
class CurrentQueueScope {
public:
    explicit CurrentQueueScope(const void* state)
        : outer_(std::exchange(currentQueueState, state))
    {
    }
    ~CurrentQueueScope() { currentQueueState = outer_; }
    CurrentQueueScope(const CurrentQueueScope&) = delete;
    CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

private:
    const void* outer_;
};

// Set while a worker runs a queue's operation: when that operation finishes on this thread and frees its
// slot for the next one, the queue leaves the next one here and the worker starts it as soon as the
// finished one's start() returns, instead of waking another thread for it while this one goes idle.
struct Handoff {
    const void* state;
    const Operation* running = nullptr;
    std::shared_ptr<Operation> next;
};
thread_local Handoff* currentHandoff = nullptr;
}

struct OperationQueue::State : std::enable_shared_from_this<State> {
    mutable std::mutex mutex;
    std::condition_variable allFinished;
    int maxConcurrentOperationCount = defaultMaxConcurrentOperationCount;
    QualityOfService qos = QualityOfService::defaultClass;
    bool suspended = false;
    // In line to start: an operation, or (without one) a job given to execute().
    struct Waiting {
        std::shared_ptr<Operation> operation;
        Executor::Job job;
    };
    std::deque<Waiting> waiting;                   // added, not yet started
    std::unordered_set<const Operation*> started;  // started by this queue, not yet finished
    int runningJobs = 0;                           // jobs started, not yet returned
    int count = 0;                                 // operations added, not yet finished

    // Starts what the limit allows, in order of addition, skipping operations not ready yet. `finished`:
    // the operation whose end freed a slot, when this runs on its thread.
    void schedule(const Operation* finished = nullptr)
    {
        std::vector<Waiting> toStart;
        {
            std::lock_guard lock(mutex);
            auto free = [&] {
                return maxConcurrentOperationCount < 0 || static_cast<int>(started.size()) + runningJobs < maxConcurrentOperationCount;
            };
            for (auto it = waiting.begin(); !suspended && free() && it != waiting.end();) {
                if (it->operation) {
                    if (!it->operation->isReady()) {
                        ++it;
                        continue;
                    }
                    started.insert(it->operation.get());
                } else
                    ++runningJobs;
                toStart.push_back(std::move(*it));
                it = waiting.erase(it);
            }
        }
        for (auto& entry : toStart) {
            if (entry.operation) {
                auto* handoff = currentHandoff;
                if (finished && handoff && handoff->state == this && handoff->running == finished && !handoff->next) {
                    handoff->next = std::move(entry.operation);
                    continue;
                }
                detail::WorkerPool::shared().submit([self = shared_from_this(), operation = std::move(entry.operation)]() mutable {
                    self->run(std::move(operation));
                });
            } else
                detail::WorkerPool::shared().submit([self = shared_from_this(), job = std::move(entry.job)]() mutable {
                    {
                        CurrentQueueScope scope(self.get());
                        detail::runQueuedWork(job, "OperationQueue");
                    }
                    job = nullptr; // release what the job holds before the slot frees
                    self->jobFinished();
                });
        }
    }

    // Starts `operation` on this worker, then each operation its end hands to this thread.
    void run(std::shared_ptr<Operation> operation)
    {
        CurrentQueueScope scope(this);
        Handoff handoff { this, nullptr, {} };
        auto* outer = std::exchange(currentHandoff, &handoff);
        while (operation) {
            handoff.running = operation.get();
            detail::runQueuedWork([&] { operation->start(); }, "OperationQueue");
            handoff.running = nullptr;
            operation = std::move(handoff.next);
        }
        currentHandoff = outer;
    }

    void jobFinished()
    {
        {
            std::lock_guard lock(mutex);
            --runningJobs;
        }
        schedule();
    }

    void operationFinished(Operation& operation)
    {
        std::shared_ptr<Operation> removed; // released outside the lock
        {
            std::lock_guard lock(mutex);
            if (started.erase(&operation) == 0) {
                // Finished without this queue starting it (started by hand): drop it from the waiting line.
                for (auto it = waiting.begin(); it != waiting.end(); ++it)
                    if (it->operation.get() == &operation) {
                        removed = std::move(it->operation);
                        waiting.erase(it);
                        break;
                    }
            }
            if (--count == 0)
                allFinished.notify_all();
        }
        schedule(&operation);
    }
};

OperationQueue::OperationQueue()
    : state_(std::make_shared<State>())
{
}

OperationQueue::~OperationQueue() = default;

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    if (!operation)
        throw std::invalid_argument("OperationQueue: no operation to add");
    if (operation->isExecuting() || operation->isFinished())
        throw std::invalid_argument("OperationQueue: the operation is executing or finished and cannot be added");
    // The link holds the queue's state until the operation finishes, so a dropped queue still runs it.
    bool attached = operation->attach([state = state_](Operation& op, Operation::QueueEvent event) {
        if (event == Operation::QueueEvent::finished)
            state->operationFinished(op);
        else
            state->schedule();
    });
    if (!attached)
        throw std::invalid_argument("OperationQueue: the operation is already in a queue");
    {
        std::lock_guard lock(state_->mutex);
        ++state_->count;
        state_->waiting.push_back({ std::move(operation), {} });
    }
    state_->schedule();
}

void OperationQueue::execute(Job job)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back({ nullptr, std::move(job) });
    }
    state_->schedule();
}

void OperationQueue::addOperations(const std::vector<std::shared_ptr<Operation>>& operations, WaitUntilFinished wait)
{
    for (const auto& operation : operations)
        addOperation(operation);
    if (wait == WaitUntilFinished::yes)
        for (const auto& operation : operations)
            operation->waitUntilFinished();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(state_->mutex);
    state_->allFinished.wait(lock, [&] { return state_->count == 0; });
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrentOperationCount;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->maxConcurrentOperationCount = count < 0 ? defaultMaxConcurrentOperationCount : count;
    }
    state_->schedule();
}

QualityOfService OperationQueue::qualityOfService() const
{
    std::lock_guard lock(state_->mutex);
    return state_->qos;
}

void OperationQueue::setQualityOfService(QualityOfService qos)
{
    std::lock_guard lock(state_->mutex);
    state_->qos = qos;
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->suspended = suspended;
    }
    state_->schedule();
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->count;
}

bool OperationQueue::isCurrent() const
{
    return currentQueueState == state_.get();
}

}
