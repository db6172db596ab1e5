#pragma once

#include "TNZelvoIL/Component.h"

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TNZelvoIL {

/// The editor's description of one editable place that a template declares: a text-like component or a
/// dropzone, with the elements a new dropzone starts with and the element kinds it accepts.
struct ContainerMeta {
    /// `count` instances of the element `elementId`. JSON {"count", "elementId"}, both required.
    struct InitItem {
        std::int64_t count = 1;
        std::string elementId;

        friend bool operator==(const InitItem&, const InitItem&) = default;
        static InitItem decode(const Platform::Decoder&);
        void encode(Platform::Encoder&) const;
    };

    std::optional<Component> component;
    std::string identifier;
    std::vector<InitItem> initWith;
    std::vector<std::string> accepts;
    std::optional<bool> horizontal = false;
    std::optional<std::string> title;
    std::optional<std::string> defaultValue;

    /// Parses the initial-items text ("2:card, text") and the accepted-kinds text ("a, b"), both absent
    /// meaning empty lists; an absent horizontal flag is stored as false. Never fails: unreadable item
    /// parts are dropped, accepted kinds are kept as written (trimmed), empty ones included.
    ContainerMeta(Component component, std::string identifier, std::optional<std::string_view> initWith = std::nullopt,
        std::optional<std::string_view> accepts = std::nullopt, std::optional<bool> horizontal = std::nullopt,
        std::optional<std::string> title = std::nullopt, std::optional<std::string> defaultValue = std::nullopt);

    /// One part of an initial-items text: "card" is one card, "2:card" two; a part with more than one
    /// colon or a count that is not a plain decimal integer gives nothing.
    static std::optional<InitItem> parseInitItem(std::string_view part);

    /// What the editor is sent for this container: "title" (empty when absent), "showAddButton" (true
    /// when there are initial items), "accepts" (array of strings), "horizontal" (true only when set
    /// and true). A new dictionary at every call.
    Platform::AnyValue::Dictionary editorMeta() const;

    friend bool operator==(const ContainerMeta&, const ContainerMeta&) = default;

    /// "identifier", "initWith" and "accepts" are required; "component", "horizontal", "title" and
    /// "defaultValue" optional and kept absent when missing. Throws Platform::DecodingError.
    static ContainerMeta decode(const Platform::Decoder&);
    /// Keys in the order component, identifier, initWith, accepts, horizontal, title, defaultValue;
    /// absent optionals are left out.
    void encode(Platform::Encoder&) const;
};

}
