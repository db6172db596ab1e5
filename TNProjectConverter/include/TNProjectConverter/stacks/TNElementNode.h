#pragma once

// One element instance of a page's (or the shared plug-in data's) flat node map, and its named containers.

#include "Platform/Forward.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoIL {
class Context;
}

namespace TNProjectConverter {

struct TNElementContainer {
    std::vector<std::string> references;
    std::optional<bool> layoutViewExpanded;

    static TNElementContainer decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
    bool operator==(const TNElementContainer&) const = default;
};

struct TNElementNode {
    /// The element of a page's root node.
    static constexpr const char* rootElementId = "com.dizadivevazezor.tavrin.root";

    std::string identifier;
    std::optional<std::string> parentIdentifier;
    std::optional<std::string> elementId;
    std::optional<std::string> nodeRef;
    /// Shared by copies of the node; never null.
    std::shared_ptr<TNZelvoIL::Context> context;
    std::map<std::string, TNElementContainer> containers;

    /// "identifier", "context" and "containers" are required; unknown keys are ignored.
    static TNElementNode decode(const Platform::Decoder&);
    void encode(Platform::Encoder&) const;
};

}
