#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Platform {

template<typename Signature>
class FunctionRef;

/// A non-owning reference to a callable, for parameters called before the function returns: no
/// allocation and no copy of the callable. It must not outlive the callable it was made from, so never
/// store one.
template<typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    template<typename F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
    FunctionRef(F&& callable) noexcept
        : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(callable))))
        , call_([](void* callable, Args... args) -> R {
            return std::invoke(*static_cast<std::remove_reference_t<F>*>(callable), std::forward<Args>(args)...);
        })
    {
    }

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    void* callable_;
    R (*call_)(void*, Args...);
};

}
