#include "Platform/detail/IdleSpin.h"

#include "Platform/ProcessInfo.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Platform::detail {

namespace {

constexpr auto watchTime = std::chrono::microseconds(50);

std::atomic<std::uint64_t> changes { 0 };
std::atomic<int> watchers { 0 };

// Half the processors this process may run on (not the machine's), and none on two or fewer: there, a
// watcher spins on the very processor that the work it waits for (or a peer answering it) needs, and slows
// that work down more than a wake would cost.
int maxWatchers()
{
    static const int count = activeProcessorCount() <= 2 ? 0 : activeProcessorCount() / 2;
    return count;
}

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}

void noteWorkPosted() noexcept
{
    changes.fetch_add(1, std::memory_order_release);
}

bool spinUntilReady(std::unique_lock<std::mutex>& lock, FunctionRef<bool()> ready)
{
    if (ready())
        return true;
    if (watchers.fetch_add(1, std::memory_order_relaxed) >= maxWatchers()) {
        watchers.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    std::uint64_t seen = changes.load(std::memory_order_acquire);
    lock.unlock();
    const auto deadline = std::chrono::steady_clock::now() + watchTime;
    bool isReady = false;
    for (;;) {
        for (int i = 0; i < 16; ++i)
            relax();
        const std::uint64_t now = changes.load(std::memory_order_acquire);
        // The lock is only tried after a change, so watchers do not contend with the threads they watch;
        // a failed try keeps `seen`, to look again on the next turn.
        if (now != seen && lock.try_lock()) {
            seen = now;
            if (ready()) {
                isReady = true;
                break;
            }
            lock.unlock();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.lock();
            isReady = ready();
            break;
        }
    }
    watchers.fetch_sub(1, std::memory_order_relaxed);
    return isReady;
}

}
