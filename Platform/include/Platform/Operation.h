#pragma once

#include "Platform/PassthroughSubject.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Platform {

class OperationQueue;

/// The observable keys of an operation.
namespace OperationKey {
inline constexpr std::string_view isReady = "isReady";
inline constexpr std::string_view isExecuting = "isExecuting";
inline constexpr std::string_view isFinished = "isFinished";
inline constexpr std::string_view isCancelled = "isCancelled";
}

/// A notice that the value under `key` will change or did change.
struct KeyValueChange {
    enum class Phase { willChange, didChange };
    std::string key;
    Phase phase;
    friend bool operator==(const KeyValueChange&, const KeyValueChange&) = default;
};

/// A unit of work, run once, by an OperationQueue or by calling start().
///
/// The base class is synchronous: start() runs main() and the operation is finished when main() returns.
/// Subclasses that finish later override start() and the state properties and announce every change of
/// them with willChangeValue()/didChangeValue(); a did-change notice of "isFinished" while isFinished()
/// is true is what completes the operation: the completion block runs, waiters wake and the queue frees
/// the operation's slot. Notices go to `keyValueChanges` on the thread that makes the change.
///
/// Held by std::shared_ptr; it may run on any thread.
class Operation : public std::enable_shared_from_this<Operation> {
public:
    Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    virtual ~Operation() = default;

    /// Runs the operation: a cancelled one only finishes, any other runs main() first.
    /// Throws std::logic_error when the operation is already executing or finished.
    virtual void start();
    /// The work of a synchronous operation; does nothing by default.
    virtual void main() { }

    /// Marks the operation cancelled; the work itself decides whether and when to stop.
    virtual void cancel();
    bool isCancelled() const { return cancelled_.load(); }

    virtual bool isReady() const { return true; }
    virtual bool isExecuting() const { return executing_.load(); }
    virtual bool isFinished() const { return finished_.load(); }
    virtual bool isAsynchronous() const { return false; }

    /// Blocks the calling thread until the operation has finished (for ever, if it never runs).
    void waitUntilFinished();

    /// Runs once after the operation finished, on the thread that finished it, before waiters wake.
    /// Released after it ran, so it may hold the operation.
    void setCompletionBlock(std::function<void()> block);

    PassthroughSubject<KeyValueChange> keyValueChanges;

protected:
    void willChangeValue(std::string_view key);
    void didChangeValue(std::string_view key);

private:
    friend class OperationQueue;
    enum class QueueEvent { finished, readinessChanged };
    using QueueHook = std::function<void(Operation&, QueueEvent)>;

    void completed();
    /// Links the operation to a queue; false when it already belongs to one.
    bool attach(QueueHook hook);

    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> executing_ = false;
    std::atomic<bool> finished_ = false;

    std::mutex mutex_;
    std::condition_variable finishedCondition_;
    bool completing_ = false;
    bool completed_ = false;
    bool attached_ = false;
    std::function<void()> completionBlock_;
    QueueHook queueHook_;
};

}
