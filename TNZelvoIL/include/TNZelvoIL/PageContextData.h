#pragma once

// What a render sees besides the instance's own values: the project and page, the node it occupies, the
// element definition it was made from and the running application's version. Plain values; the host
// builds them, the context and the script bridge read them.

#include <Platform/AnyValue.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TNZelvoIL {

/// Page-level data of the render in progress.
struct PageContextData {
    struct Theme {
        struct Breakpoints {
            /// The theme's screen names in the host's order.
            std::vector<std::string> names;
            /// Screen name to width in pixels.
            std::map<std::string, std::int64_t> screens;

            friend bool operator==(const Breakpoints&, const Breakpoints&) = default;
        };

        Breakpoints breakpoints;
        /// A hash of the theme's token names, computed by the host; carried, never interpreted.
        std::uint64_t tokenNameHash = 0;

        /// {"breakpoints": {"names": [...], "screens": {...}}}; the hash is left out.
        Platform::AnyValue::Dictionary jsDict() const;

        friend bool operator==(const Theme&, const Theme&) = default;
    };

    /// Project settings; the engine reads "mode" (text) and "allowDarkMode" (Boolean).
    Platform::AnyValue::Dictionary project;
    Theme theme;
    /// Carried for the host; nothing here reads it.
    Platform::AnyValue::Dictionary collections;
    Platform::AnyValue::Dictionary resources;
    std::vector<Platform::AnyValue::Dictionary> pages;
    Platform::AnyValue::Dictionary page;

    /// Placeholder data for evaluating a template outside a real page (working out its dropzones): edit
    /// mode, an empty logo and title, and the five default screens.
    static PageContextData forDropzoneCalculation();

    friend bool operator==(const PageContextData&, const PageContextData&) = default;
};

/// Node-level data of the render in progress.
struct NodeContextData {
    struct Node {
        struct Parent {
            std::string id;
            /// The parent's container that holds the node.
            std::string container;

            friend bool operator==(const Parent&, const Parent&) = default;
        };

        std::string id;
        std::string title;
        std::string backendPath;
        Parent parent;

        /// The node description: "id", "title", "backendPath" and "parent" ({"id", "container"}), always
        /// all of them.
        Platform::AnyValue::Dictionary jsDict() const;

        friend bool operator==(const Node&, const Node&) = default;
    };

    /// The element definition the instance was made from.
    struct Component {
        std::string id;
        std::string group;
        std::string title;
        std::int64_t version = 0;
        std::int64_t build = 0;
        std::string assetPath;
        std::string siteAssetPath;
        std::string sharedAssetPath;

        /// Every field under its own name; "version" and "build" as numbers.
        Platform::AnyValue::Dictionary jsDict() const;

        friend bool operator==(const Component&, const Component&) = default;
    };

    Node node;
    Component component;

    friend bool operator==(const NodeContextData&, const NodeContextData&) = default;
};

/// The running application's version and build.
struct System {
    std::string version;
    std::string build;

    /// Read anew at every call from the version and build the engine was built with.
    static System current();
    /// {"version", "build"}.
    Platform::AnyValue::Dictionary jsDict() const;

    friend bool operator==(const System&, const System&) = default;
};

}
