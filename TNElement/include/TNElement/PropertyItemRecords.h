#pragma once

// Flat records describing single property items and the theme-value controls, each with its default
// value, offered to the host application. Nothing in the engine reads them. Plain values; JSON keys in
// the order written below, required unless optional; absent optionals are not written.

#include "TNElement/Forward.h"

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>
#include <TNZelvoIL/TNElementValue.h>

#include <cstdint>
#include <optional>
#include <string>

namespace TNElement {

/// A new upper-case UUID string: the identity of a new item.
std::string newItemIdentifier();

/// {"id", "propertyName", "defaultValue", "falseValue", "trueValue", "value", "fontAwesomeIcon",
/// "subtitle" (optional)}.
struct TNElementButton {
    std::string id;
    std::string propertyName;
    TNZelvoIL::TNElementValue defaultValue;
    TNZelvoIL::TNElementValue falseValue;
    TNZelvoIL::TNElementValue trueValue;
    /// Carried as given; buttonDefault does not read it.
    TNZelvoIL::TNElementValue value;
    std::int64_t fontAwesomeIcon = 0;
    std::optional<std::string> subtitle;

    TNElementButton(std::string id, std::string propertyName, TNZelvoIL::TNElementValue defaultValue, TNZelvoIL::TNElementValue falseValue,
        TNZelvoIL::TNElementValue trueValue, TNZelvoIL::TNElementValue value, std::int64_t fontAwesomeIcon,
        std::optional<std::string> subtitle = std::nullopt);

    /// What the default state stands for: the true value when the default reads as true, else the false
    /// value; the Boolean false when the chosen one wraps nothing.
    Platform::AnyValue buttonDefault() const;

    /// All eight fields, values by TNElementValue's own equality.
    friend bool operator==(const TNElementButton&, const TNElementButton&);

    static TNElementButton decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"id", "propertyName", "defaultValue", "subtitle" (optional)}.
struct TNElementColor {
    std::string id = newItemIdentifier();
    std::string propertyName;
    TNZelvoIL::TNElementValue defaultValue;
    std::optional<std::string> subtitle;

    static TNElementColor decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"id", "propertyName", "defaultValue", "subtitle" (optional), "format" (optional)}.
struct TNElementInput {
    std::string id;
    std::string propertyName;
    TNZelvoIL::TNElementValue defaultValue;
    std::optional<std::string> subtitle;
    std::optional<std::string> format;

    TNElementInput(std::string id, std::string propertyName, TNZelvoIL::TNElementValue defaultValue,
        std::optional<std::string> subtitle = std::nullopt, std::optional<std::string> format = std::nullopt);
    /// A new UUID string as id, the empty text as default value.
    explicit TNElementInput(std::string propertyName);

    static TNElementInput decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"id", "propertyName", "min", "max", "round", "defaultValue", "subtitle" (optional), "format"
/// (optional)}.
struct TNElementNumber {
    std::string id = newItemIdentifier();
    std::string propertyName;
    TNZelvoIL::TNElementValue min;
    TNZelvoIL::TNElementValue max;
    bool round = false;
    TNZelvoIL::TNElementValue defaultValue;
    std::optional<std::string> subtitle;
    std::optional<std::string> format;

    static TNElementNumber decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"icon", "title", "value", "default"}: "icon" before "title", and no "id": every decode gives a new
/// UUID string.
struct TNElementSegmentedItem {
    std::string id;
    std::string title;
    std::string icon;
    TNZelvoIL::TNElementValue value;
    bool isDefault = false;

    TNElementSegmentedItem(std::string id, std::string icon, std::string title, TNZelvoIL::TNElementValue value, bool isDefault);

    static TNElementSegmentedItem decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"title", "value"}; no "id", as for segments.
struct TNElementSelectItem {
    std::string id = newItemIdentifier();
    std::string title;
    TNZelvoIL::TNElementValue value;

    static TNElementSelectItem decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"propertyName"}.
struct TNElementThemeColor {
    std::string propertyName;
    static TNElementThemeColor decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};
struct TNElementThemeFont {
    std::string propertyName;
    static TNElementThemeFont decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};
struct TNElementThemeTextStyle {
    std::string propertyName;
    static TNElementThemeTextStyle decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};
struct TNElementThemeShadow {
    std::string propertyName;
    static TNElementThemeShadow decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};
struct TNElementThemeBorderWidth {
    std::string propertyName;
    static TNElementThemeBorderWidth decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};
struct TNElementThemeBorderRadius {
    std::string propertyName;
    static TNElementThemeBorderRadius decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

/// {"propertyName", "mode"}.
struct TNElementThemeSpacing {
    std::string propertyName;
    std::string mode;
    static TNElementThemeSpacing decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

}
