#pragma once

#include "TNElement/DevElementInfo.h"
#include "TNElement/DevTemplateFiles.h"
#include "TNElement/PackTheme.h"
#include "TNElement/TNElementPackProtocol.h"

#include <TNZelvoExtensions/BannerLayer.h>
#include <TNZelvoExtensions/TNProjectFiles.h>

#include <Platform/JSONCoding.h>
#include <Platform/URL.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class TNResources;
}

// What the pack conversion reads of a dev (source) pack: a still picture of the pack folder and its
// element folders, taken at one moment. Reading a folder into it watches nothing; the live folder objects
// can fill the same records from what they hold.
namespace TNElement::Dev {

class Properties;
class TemplateFile;

/// One collection folder of a dev element.
struct CollectionSource {
    /// The collection's own identifier, a UUID text made when it is read.
    std::string uuid;
    /// "info.json": the identifier the element's collection properties name, and a title.
    struct Info {
        std::string identifier;
        std::optional<std::string> title;
    };
    std::optional<Info> info;
    /// "properties.json"; null when it is missing or unreadable.
    std::shared_ptr<const Properties> properties;
    /// The "items" of "defaults.json", each an object from field name to value; absent without the file.
    std::optional<std::vector<Platform::JSON>> defaults;
};

/// One element folder of a dev pack.
struct ElementSource {
    struct Templates {
        /// The files of "templates" and its scope folders, each with its own scope.
        std::vector<ElementTemplateFile> templates;
        std::vector<ElementTemplateFile> includes;
        std::vector<ElementTemplateFile> backendTemplates;
    };
    struct Assets {
        std::vector<Platform::URL> siteAssets;
        std::vector<Platform::URL> pageAssets;
    };

    Platform::URL url;
    /// "info.json"; absent when it is missing or does not read.
    std::optional<DevElementInfo> info;
    /// Absent when the element has no "templates" folder.
    std::optional<Templates> templates;
    /// "properties.json"; null when it is missing or does not read.
    std::shared_ptr<const Properties> properties;
    /// "hooks.js" as UTF-8 text.
    std::optional<std::string> hooks;
    /// The banner-layer pictures found below the folder, by file name.
    std::vector<TNZelvoExtensions::BannerLayer> bannerLayers;
    /// Absent when the element has no "assets" folder.
    std::optional<Assets> assets;
    /// Absent when the element has no "collections" folder.
    std::optional<std::vector<CollectionSource>> collections;

    /// Reads an element folder as it stands: templates compiled, lists in URL order. Never fails: a part
    /// that does not read is absent.
    static ElementSource read(const Platform::URL& folder);
    /// The file as the conversion reads it: its compiled template (none when compiling failed), its
    /// containers and its scope.
    static ElementTemplateFile templateFile(const TemplateFile& file);
};

/// A whole dev pack folder.
struct PackSource {
    /// "info.json" of the pack, the parts the conversion takes.
    struct Info {
        std::string identifier;
        std::optional<std::string> author;
        std::optional<std::int64_t> version;
    };

    Platform::URL url;
    /// Absent when "info.json" is missing or has no identifier.
    std::optional<Info> info;
    /// The element folders of "components" ("shared" aside) in URL order; absent without "components".
    std::optional<std::vector<ElementSource>> elements;
    /// The joined script of "components/shared/hooks"; absent without it.
    std::optional<std::string> sharedHooks;
    /// The files of "components/shared/assets", in URL order.
    std::vector<Platform::URL> sharedAssets;
    /// The files of the scope folders of "components/shared/templates", in URL order.
    std::vector<SharedTemplateFile> sharedTemplates;
    /// The folders of "themes", in URL order.
    std::vector<Theme> themes;
    /// "projects.json".
    std::optional<TNZelvoExtensions::TNDevProjectFiles> projectFiles;
    /// "resources.json", or an empty library.
    std::shared_ptr<TNZelvoExtensions::TNResources> resources;
    /// "templates.json", or a new folder "Dev Pack".
    TNElementPackProtocol::Node::NodePtr rootPrefabNode;

    /// Reads a pack folder as it stands. Never fails: a part that does not read is absent or empty.
    static PackSource read(const Platform::URL& folder);
};

/// What the conversion reports to the converter: an element begins, is done, or failed (with its error).
enum class ConverterCallbackType { packFailed, addComponent, componentCompleted, componentFailed };
/// Called on the converting thread; `error` is set for componentFailed only.
using ConverterCallback = std::function<void(ConverterCallbackType, const ElementSource& element, std::exception_ptr error)>;

}
