#pragma once

// Elements defined inside the project document: the store, a component and its five files, and the converted
// stacks partial record.

#include "TNProjectConverter/stacks/TNElementNode.h"

#include "Platform/Forward.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TNProjectConverter::TNZProject {

struct CustomComponent {
    struct File {
        std::string identifier;
        /// One entry: the kind's name ("template", "css", "js", "hooks", "properties") to an empty map.
        std::map<std::string, std::map<std::string, std::string>> kind;
        std::string filename;
        std::string content;

        void encode(Platform::Encoder&) const;
    };

    std::string uuid;
    std::string identifier;
    bool deprecated = false;
    bool hidden = false;
    std::string group = "Custom";
    std::string author;
    std::string build;
    std::string version;
    std::vector<std::string> tags;
    std::string title;
    std::string subTitle;
    std::vector<File> files;
    std::vector<std::string> collections;

    /// A component whose template renders to `html` exactly: the five files Template (the HTML, with every
    /// "{{" written in the template language's literal form), Styles, Javascript, Hooks and Properties.
    static CustomComponent fromPage(std::string title, std::string_view html);

    void encode(Platform::Encoder&) const;
};

/// `html` as template text that renders to itself: "{{" opens a tag in the template language, so each is
/// written "\{{".
std::string templateLiteral(std::string_view html);

/// The document's one store; pages share it.
class CustomComponents {
public:
    std::map<std::string, CustomComponent> components;

    void encode(Platform::Encoder&) const;
};

struct DocumentPartial {
    std::string id;
    std::string rootNodeIdentifier;
    std::map<std::string, TNElementNode> nodes;
    std::string title;

    void encode(Platform::Encoder&) const;
};

}
