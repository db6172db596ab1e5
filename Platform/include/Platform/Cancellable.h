#pragma once

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Platform {

/// Something that can be stopped: a subscription, a pending piece of work.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    /// Stops the activity; calling it again does nothing.
    virtual void cancel() = 0;
};

/// Owns a cancellable and cancels it when destroyed, so a subscription lives exactly as long as its token.
/// Move-only; tokens compare and hash by identity, so they can be kept in a vector or a set.
class AnyCancellable final {
public:
    AnyCancellable() = default;
    explicit AnyCancellable(std::shared_ptr<Cancellable> target) : target_(std::move(target)) { }
    /// Runs `cancel` once, on cancel() or destruction.
    explicit AnyCancellable(std::function<void()> cancel);

    AnyCancellable(AnyCancellable&& other) noexcept = default;
    AnyCancellable& operator=(AnyCancellable&& other) noexcept
    {
        if (this != &other) {
            cancel();
            target_ = std::move(other.target_);
        }
        return *this;
    }
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() { cancel(); }

    void cancel()
    {
        if (auto target = std::move(target_))
            target->cancel();
    }

    /// Moves the token into `tokens`, which then keeps the subscription alive.
    void store(std::vector<AnyCancellable>& tokens) && { tokens.push_back(std::move(*this)); }

    /// False for an empty token (default-made, moved from, or cancelled).
    explicit operator bool() const { return target_ != nullptr; }

    friend bool operator==(const AnyCancellable& a, const AnyCancellable& b) { return a.target_ == b.target_; }
    friend std::strong_ordering operator<=>(const AnyCancellable& a, const AnyCancellable& b)
    {
        return std::compare_three_way {}(a.target_.get(), b.target_.get());
    }

private:
    friend struct std::hash<AnyCancellable>;
    std::shared_ptr<Cancellable> target_;
};

}

template<>
struct std::hash<Platform::AnyCancellable> {
    std::size_t operator()(const Platform::AnyCancellable& token) const noexcept
    {
        return std::hash<const void*> {}(token.target_.get());
    }
};
