#pragma once

#include <pthread.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Platform {

/// Guards state the way a concurrent dispatch queue with barrier writes does: read() blocks run side by
/// side, a write() block runs alone once the reads in progress have ended, and a waiting write holds new
/// reads back so writers are not starved. Both run the block on the calling thread and return its result;
/// an exception thrown by the block passes through.
///
/// A block may call read() or write() of the same queue again (it runs directly, as the thread already
/// holds it), except that a write() nested in a read() would deadlock and throws std::logic_error.
class ReaderWriterQueue {
public:
    /// The label is a literal, kept by address: queues guard small objects made by the thousand, and a
    /// copy of the text was an allocation each.
    explicit ReaderWriterQueue(const char* label = "");
    ReaderWriterQueue(const ReaderWriterQueue&) = delete;
    ReaderWriterQueue& operator=(const ReaderWriterQueue&) = delete;
    ~ReaderWriterQueue();

    std::string_view label() const { return label_; }

    template<class F>
    std::invoke_result_t<F&> read(F&& block) const
    {
        Hold hold(*this, Mode::read);
        return block();
    }

    template<class F>
    std::invoke_result_t<F&> write(F&& block) const
    {
        Hold hold(*this, Mode::write);
        return block();
    }

private:
    enum class Mode { read, write };

    class Hold {
    public:
        Hold(const ReaderWriterQueue& queue, Mode mode);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        const ReaderWriterQueue& queue_;
        bool locked_ = false;
    };

    mutable pthread_rwlock_t lock_;
    const char* label_;
};

}
