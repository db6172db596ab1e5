#pragma once

#include <memory>

namespace TNZelvoIL {

/// A value held behind a pointer so that recursive and large value types stay small: copies share one
/// immutable instance, assignment replaces it, equality compares the values. Never null.
template <typename T>
class Indirect {
public:
    Indirect(T value)
        : value_(std::make_shared<const T>(std::move(value)))
    {
    }

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    const T& get() const { return *value_; }

    friend bool operator==(const Indirect& a, const Indirect& b) { return a.value_ == b.value_ || *a.value_ == *b.value_; }

private:
    std::shared_ptr<const T> value_;
};

}
