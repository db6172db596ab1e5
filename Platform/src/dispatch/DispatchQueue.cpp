#include "Platform/DispatchQueue.h"

#include "dispatch/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>
#include <variant>
#include <vector>

namespace Platform {

namespace detail {

namespace {

// A sync() caller waiting for its turn on a serial queue; it lives on the caller's stack.
struct SyncTicket {
    std::condition_variable turnCame;
    bool turn = false;
};

using SerialItem = std::variant<std::function<void()>, SyncTicket*>;

// The queues whose work this thread is running, innermost last.
thread_local std::vector<const DispatchQueueState*> runningQueues;

struct RunningOn {
    explicit RunningOn(const DispatchQueueState* queue) { runningQueues.push_back(queue); }
    ~RunningOn() { runningQueues.pop_back(); }
};

}

// A serial queue is "owned" by exactly one runner at a time: a pool job draining it, or a sync() caller.
// Ownership passes from the drain to a waiting sync() caller and back, so the order of submission holds.
// Its lock and owner flag are written at every block run: in cache lines of its own, so that queues made one
// after another on one thread and then used from different threads share none.
struct alignas(64) DispatchQueueState final : Executor, std::enable_shared_from_this<DispatchQueueState> {
    DispatchQueueState(std::string label, DispatchQueue::Attributes attributes, QualityOfService qos)
        : label(std::move(label))
        , attributes(attributes)
        , qos(qos)
    {
    }

    const std::string label;
    const DispatchQueue::Attributes attributes;
    const QualityOfService qos;

    std::mutex mutex;
    std::deque<SerialItem> items;
    bool owned = false;

    bool isSerial() const { return attributes == DispatchQueue::Attributes::serial; }

    void execute(Job job) override;

    void startDrain() { WorkerPool::shared().submit([self = shared_from_this()] { self->drain(); }); }

    void drain()
    {
        RunningOn running(this);
        std::unique_lock lock(mutex);
        for (;;) {
            if (items.empty()) {
                owned = false;
                return;
            }
            auto item = std::move(items.front());
            items.pop_front();
            if (auto* ticket = std::get_if<SyncTicket*>(&item)) {
                (*ticket)->turn = true;
                (*ticket)->turnCame.notify_one();
                return; // the sync() caller owns the queue now
            }
            lock.unlock();
            runQueuedWork(std::get<std::function<void()>>(item), label);
            item = SerialItem {}; // release captures outside the lock
            lock.lock();
        }
    }

    // Called by the owner when it is done: hand the queue on to a drain, or free it.
    void release()
    {
        std::unique_lock lock(mutex);
        if (items.empty()) {
            owned = false;
            return;
        }
        lock.unlock();
        startDrain();
    }
};

namespace {

// Fires asyncAfter() work on one lazily started thread that sleeps until the earliest deadline.
class Timer {
public:
    static Timer& shared()
    {
        static auto* timer = new Timer; // never destroyed: its thread may outlive static destruction
        return *timer;
    }

    void schedule(std::chrono::steady_clock::time_point deadline, DispatchQueue queue, std::function<void()> work)
    {
        std::lock_guard lock(mutex_);
        entries_.emplace(deadline, Entry { std::move(queue), std::move(work) });
        if (!started_) {
            started_ = true;
            std::thread([this] { run(); }).detach();
        }
        changed_.notify_one();
    }

private:
    struct Entry {
        DispatchQueue queue;
        std::function<void()> work;
    };

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (entries_.empty()) {
                changed_.wait(lock);
                continue;
            }
            auto first = entries_.begin();
            if (std::chrono::steady_clock::now() < first->first) {
                changed_.wait_until(lock, first->first);
                continue;
            }
            Entry entry = std::move(first->second);
            entries_.erase(first);
            lock.unlock();
            entry.queue.async(std::move(entry.work));
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<std::chrono::steady_clock::time_point, Entry> entries_; // equal deadlines keep their order
    bool started_ = false;
};

}

}

void detail::DispatchQueueState::execute(Job job)
{
    DispatchQueue(shared_from_this()).async(std::move(job));
}

DispatchQueue::DispatchQueue(std::string label, Attributes attributes, QualityOfService qos)
    : state_(std::make_shared<detail::DispatchQueueState>(std::move(label), attributes, qos))
{
}

DispatchQueue DispatchQueue::global(QualityOfService qos)
{
    static std::mutex mutex;
    static auto* queues = new std::map<QualityOfService, DispatchQueue>;
    std::lock_guard lock(mutex);
    auto found = queues->find(qos);
    if (found == queues->end())
        found = queues->emplace(qos, DispatchQueue("global", Attributes::concurrent, qos)).first;
    return found->second;
}

Executor& DispatchQueue::executor() const { return *state_; }
const std::string& DispatchQueue::label() const { return state_->label; }
DispatchQueue::Attributes DispatchQueue::attributes() const { return state_->attributes; }
QualityOfService DispatchQueue::qos() const { return state_->qos; }

void DispatchQueue::async(std::function<void()> work) const
{
    auto& state = *state_;
    if (!state.isSerial()) {
        detail::WorkerPool::shared().submit([state = state_, work = std::move(work)] {
            detail::RunningOn running(state.get());
            detail::runQueuedWork(work, state->label);
        });
        return;
    }
    std::unique_lock lock(state.mutex);
    state.items.emplace_back(std::move(work));
    if (state.owned)
        return;
    state.owned = true;
    lock.unlock();
    state.startDrain();
}

void DispatchQueue::asyncAfter(std::chrono::steady_clock::duration delay, std::function<void()> work) const
{
    detail::Timer::shared().schedule(std::chrono::steady_clock::now() + delay, *this, std::move(work));
}

void DispatchQueue::syncBlock(const std::function<void()>& block) const
{
    auto& state = *state_;
    if (!state.isSerial()) {
        detail::RunningOn running(&state);
        block();
        return;
    }
    if (std::find(detail::runningQueues.begin(), detail::runningQueues.end(), &state) != detail::runningQueues.end())
        throw std::logic_error("DispatchQueue '" + state.label + "': sync() from work on the same serial queue would deadlock");
    {
        std::unique_lock lock(state.mutex);
        // Queued items imply an owner, who will hand the queue over to this ticket in turn.
        if (state.owned) {
            detail::SyncTicket ticket;
            state.items.emplace_back(&ticket);
            ticket.turnCame.wait(lock, [&] { return ticket.turn; });
        } else
            state.owned = true;
    }
    struct Release {
        detail::DispatchQueueState& state;
        ~Release() { state.release(); }
    } release { state };
    detail::RunningOn running(&state);
    block();
}

}
