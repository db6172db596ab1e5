#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace TNZelvoIL {

/// An optional value kept on the heap, for a large member that most instances never set: an empty one is a
/// pointer, not the value's whole size. Reads and writes as std::optional does; copies copy the value.
template <typename T>
class HeapOptional {
public:
    HeapOptional() noexcept = default;
    HeapOptional(std::nullopt_t) noexcept { }
    HeapOptional(T value)
        : value_(std::make_unique<T>(std::move(value)))
    {
    }
    HeapOptional(std::optional<T> value)
    {
        if (value)
            value_ = std::make_unique<T>(std::move(*value));
    }
    HeapOptional(const HeapOptional& other)
        : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr)
    {
    }
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(HeapOptional other) noexcept
    {
        value_ = std::move(other.value_);
        return *this;
    }

    bool has_value() const noexcept { return value_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    const T& value() const
    {
        if (!value_)
            throw std::bad_optional_access();
        return *value_;
    }
    template <typename U>
    T value_or(U&& fallback) const
    {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    void reset() noexcept { value_.reset(); }

    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b)
    {
        return a.value_ && b.value_ ? *a.value_ == *b.value_ : a.value_ == b.value_;
    }

private:
    std::unique_ptr<T> value_;
};

}
