#pragma once

// The new project's page records: their tree, their JSON form, their conversion from legacy pages and the
// import of each page's content (its node tree, written as the page's own file).

#include "TNProjectConverter/project/PageData.h"
#include "TNProjectConverter/project/PluginIdentifier.h"
#include "TNProjectConverter/project/TNZPageAttributes.h"

#include "Platform/Date.h"
#include "Platform/Forward.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {
class FileWrapper;
}

namespace TNProjectConverter {

class UntitledSVGCounter;

namespace TN8Project {
class Page;
}

namespace TNZProject {

class CustomComponents;
class Resource;
class SiteResources;

/// Coded as its raw value: "folder", "page", "code", "externalLink".
enum class PageKind { folder, page, code, externalLink };
std::string_view rawValue(PageKind);
std::optional<PageKind> pageKind(std::string_view rawValue);
/// HTML and markdown are code, offsite an external link, folder a folder, every other kind a page.
PageKind pageKind(PluginIdentifier);

/// A value; copies share the legacy page, the component store and the content file.
struct Page {
    std::shared_ptr<TN8Project::Page> tn8Page;
    PluginIdentifier tn8PluginIdentifier = PluginIdentifier::folder;
    std::shared_ptr<CustomComponents> customComponents;
    /// The page's content file, set by importingPageContent; named by the package writer.
    std::shared_ptr<Platform::FileWrapper> wrapper;
    std::string identifier;
    PageKind kind = PageKind::folder;
    std::vector<Page> children;
    std::string uniqueID;
    PageAttributes attributes;
    bool isIndex = false;
    Platform::Date createdDate;
    std::string title;
    std::optional<std::string> browserTitle;
    std::optional<std::string> themeName;
    std::optional<std::string> code;
    std::optional<std::string> externalPageURL;
    /// One per regular file of the legacy plug-in files; for the stacks conversion, never written.
    std::vector<std::shared_ptr<Resource>> resources;
    /// Page data the conversion already built (a photo album's gallery).
    std::optional<PageData> pageData;

    /// A folder page: `uniqueID` = `identifier`, an empty file name, left out of the site map.
    static Page folder(std::string title);
    /// One legacy page and its subtree. Photo albums add a gallery folder and their pictures under the
    /// resources' root. Never fails; content a fallback drops is named in a diagnostic line.
    static Page fromLegacy(std::shared_ptr<TN8Project::Page> legacyPage, SiteResources& siteResources,
        std::shared_ptr<CustomComponents> customComponents);
    /// Appends a converted page; a code page with children becomes the childless page followed by a folder
    /// of the same title holding its children.
    static void appendSplittingCode(std::vector<Page>& list, Page page);
    /// The album's enabled pictures found by exact name in the page's "Data" folder, added under `folder`.
    static void importPhotoAlbumImages(const TN8Project::Page& legacyPage, const Resource& folder, SiteResources& siteResources);

    /// The legacy stacks tree's element nodes (the empty tree without one). `folder` receives the files.
    PageData stacksPageData(SiteResources& siteResources, const Resource& folder, UntitledSVGCounter& svgCounter) const;
    /// A copy whose children are imported too and whose `wrapper` holds its PageContent as pretty JSON.
    /// Throws only Platform::EncodingError from the JSON writer.
    Page importingPageContent(SiteResources& siteResources, const Resource& pageResourcesFolder, bool importPageContent,
        UntitledSVGCounter& svgCounter) const;
    /// This page, then its descendants depth first, each before its children.
    std::vector<const Page*> allPages() const;

    void encode(Platform::Encoder&) const;
};

}

}
