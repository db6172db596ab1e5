#pragma once

#include "TNZelvoIL/ContextValue.h"

#include <concepts>
#include <cstdint>
#include <string>

namespace TNZelvoIL {

/// Plain values that know their own context value and wrap themselves unchanged, without the general
/// conversion: std::int64_t (integer), float (float), double (double, not narrowed), std::string
/// (string), Color (color), Date (date) and bool (bool).
template <typename T>
struct ContextValueRepresentation;

template <typename T>
concept TNTemplateContextValueRepresentable = requires(const T& value) {
    { ContextValueRepresentation<T>::contextValue(value) } -> std::same_as<ContextValue>;
};

/// The value's own context value.
template <TNTemplateContextValueRepresentable T>
ContextValue contextValue(const T& value)
{
    return ContextValueRepresentation<T>::contextValue(value);
}

template <>
struct ContextValueRepresentation<std::int64_t> {
    static ContextValue contextValue(std::int64_t value) { return ContextValue::integer(value); }
};
template <>
struct ContextValueRepresentation<float> {
    static ContextValue contextValue(float value) { return ContextValue::float_(value); }
};
template <>
struct ContextValueRepresentation<double> {
    static ContextValue contextValue(double value) { return ContextValue::double_(value); }
};
template <>
struct ContextValueRepresentation<std::string> {
    static ContextValue contextValue(const std::string& value) { return ContextValue::string(value); }
};
template <>
struct ContextValueRepresentation<Platform::Color> {
    static ContextValue contextValue(const Platform::Color& value) { return ContextValue::color(value); }
};
template <>
struct ContextValueRepresentation<Platform::Date> {
    static ContextValue contextValue(const Platform::Date& value) { return ContextValue::date(value); }
};
template <>
struct ContextValueRepresentation<bool> {
    static ContextValue contextValue(bool value) { return ContextValue::bool_(value); }
};

}
