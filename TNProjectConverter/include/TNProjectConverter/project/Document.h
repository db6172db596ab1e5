#pragma once

// The new project document, its package, and the import of a legacy project into it.

#include "TNProjectConverter/project/DocumentSettings.h"
#include "TNProjectConverter/project/Page.h"
#include "TNProjectConverter/stacks/TNElementNode.h"

#include "Platform/Forward.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {
class FileWrapper;
}

namespace TNTailwind {
class ZelvoTheme;
}

namespace TNProjectConverter {

class UntitledSVGCounter;
class ZelvoYHPartial;

namespace TN8Project {
struct File;
}

namespace TNZProject {

class CustomComponents;
class Resource;
class SiteResources;

/// A package child name that is not one safe file-name component: nothing is written.
class PackageNameError : public std::runtime_error {
public:
    explicit PackageNameError(std::string name)
        : std::runtime_error("A package file name is not one safe file-name component: \"" + name + "\"")
        , name(std::move(name))
    {
    }
    std::string name;
};

/// The shared stacks data's converted nodes, written as "content.json".
struct DocumentData {
    std::string id;
    std::map<std::string, TNElementNode> nodes;

    void encode(Platform::Encoder&) const;
};

/// A value; copies share the resource tree, the page-files folder, the component store, the theme, the
/// shared plug-in data and the import's SVG counter.
struct Document {
    double version = 9.0;
    std::string identifier;
    ProjectSettings projectSettings;
    SiteSettings siteSettings;
    SiteGlobals siteGlobals;
    SiteImages siteImages;
    PrivacySettings privacySettings;
    SocialSettings socialSettings;
    LocalizationSettings localizationSettings;
    PublishingSettings publishingSettings;
    std::shared_ptr<SiteResources> siteResources;
    std::shared_ptr<Resource> pageResourcesFolder;
    std::shared_ptr<CustomComponents> customComponents;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    Page rootPage;
    // Conversion only; never written as JSON.
    std::shared_ptr<Platform::FileWrapper> globalPluginData;
    std::optional<std::vector<std::shared_ptr<ZelvoYHPartial>>> stacksPartials;
    std::optional<std::vector<std::string>> stacksPartialsUsedImages;
    std::shared_ptr<UntitledSVGCounter> svgCounter;

    /// The initial values: version 9, a new identifier, new settings, an empty tree, an empty store, a new
    /// system theme, the root folder page.
    Document();
    /// Settings, resource tree, "page-files", page tree, shared plug-in data (only files and folders; links
    /// are left out with a diagnostic line) and the stacks data of the legacy project.
    static Document fromLegacy(const TN8Project::File& legacy);
    /// A copy whose root page's children carry their content; the SVG counter starts again at 1.
    Document importPageContents(bool importPageContent) const;
    /// A copy; the stacks plug-in folder's used files move to the top of the shared plug-in data beside
    /// "content.json" with every partial's converted nodes.
    Document convertStacksPartials() const;

    void encode(Platform::Encoder&) const;
};

struct File {
    Document document;

    /// The package: "data.json", "Page Data", "Site Resources", "Document Data". Throws
    /// Platform::EncodingError, or PackageNameError for a child name that is not one safe component.
    std::shared_ptr<Platform::FileWrapper> wrapper() const;
};

}

namespace TN8Project {

/// The import: the document from the legacy project, its page contents, its shared stacks data, the
/// empty folders removed. Never changes `legacy`.
TNZProject::File toTNZ(const File& legacy, bool importPageContent);

}

}
