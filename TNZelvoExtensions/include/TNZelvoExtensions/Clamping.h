#pragma once


namespace TNZelvoExtensions {

/// `value` limited to the closed range `lower`...`upper`: first raised to `lower`, then lowered to `upper`.
template<class T>
constexpr T clamped(const T& value, const T& lower, const T& upper)
{
    const T& raised = value < lower ? lower : value;
    return upper < raised ? upper : raised;
}

/// `value` raised to at least `bound`.
template<class T>
constexpr T atLeast(const T& value, const T& bound)
{
    return value < bound ? bound : value;
}

/// `value` lowered to at most `bound`.
template<class T>
constexpr T atMost(const T& value, const T& bound)
{
    return bound < value ? bound : value;
}

}
