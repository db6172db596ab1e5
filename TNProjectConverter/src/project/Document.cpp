/*
 * Converts a legacy project into the new document and lays that out as a package of files. toTNZ
 * drives the path: fromLegacy copies the settings and builds the resource tree, importPageContents
 * converts the pages, convertStacksPartials turns the shared partials into nodes, and empty
 * folders are then removed. Copying a Document does not copy what it holds by pointer, so the
 * steps work on one shared resource tree, SVG counter and plug-in data folder, and their order
 * matters. File::wrapper finally builds the folder tree, refusing unsafe names.
 */
#include "TNProjectConverter/project/Document.h"

#include "TNProjectConverter/project/CustomComponents.h"
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/LegacyFolders.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/reader/ProjectFile.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "TNTailwind/ZelvoTheme.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include "TNZelvoExtensions/StringHelpers.h"

#include <algorithm>

namespace TNProjectConverter::TNZProject {

namespace {

constexpr const char* systemThemeIdentifier = "com.dizadivevazezor.themes.system";
constexpr const char* stacksFolderName = "YHStacksPlugin";
constexpr const char* contentsName = "Contents.plist";

Platform::JSONEncoder prettyEncoder() { return Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }; }

// A copy of a legacy folder holding only its files and folders: a link (which could lead anywhere on the
// machine) is left out with a line. Files are shared, not copied; the legacy tree is never changed.
std::shared_ptr<Platform::FileWrapper> filesAndFolders(const Platform::FileWrapper& folder, const std::string& path)
{
    Platform::FileWrapper::Children children;
    for (const auto& [name, child] : folder.fileWrappers()) {
        if (!child)
            continue;
        std::string childPath = path.empty() ? name : path + "/" + name;
        // Tested before isDirectory, so a link never reaches the branch that descends into
        // folders.
        if (child->isSymbolicLink()) {
            Platform::printLine("Shared plug-in data: the link \"" + childPath + "\" is left out");
            continue;
        }
        if (child->isDirectory()) {
            auto copy = filesAndFolders(*child, childPath);
            // The copy is a new wrapper without a name, so it takes the original's preferred name
            // or, failing that, its key in the parent.
            copy->setPreferredFilename(child->preferredFilename().value_or(name));
            children.emplace(name, std::move(copy));
        } else {
            children.emplace(name, child);
        }
    }
    return Platform::FileWrapper::directory(std::move(children));
}

void requireSafeName(const std::string& name)
{
    if (!isSafeFileNameComponent(name))
        throw PackageNameError(name);
}

// Checks the keys at every depth and throws PackageNameError at the first unsafe one.
void requireSafeNames(const Platform::FileWrapper& folder)
{
    for (const auto& [name, child] : folder.fileWrappers()) {
        requireSafeName(name);
        if (child && child->isDirectory())
            requireSafeNames(*child);
    }
}

}

void DocumentData::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("nodes", nodes);
}

// Gives a complete default document, so fromLegacy only has to replace what the legacy file
// supplies. The resource store, custom components and SVG counter sit behind shared pointers: a
// copy of the document refers to the same ones.
Document::Document()
    : identifier(newIdentifier())
    , siteResources(std::make_shared<SiteResources>())
    , customComponents(std::make_shared<CustomComponents>())
    , theme(TNTailwind::ZelvoTheme::make(std::string(systemThemeIdentifier)))
    , rootPage(Page::folder("root"))
    , svgCounter(std::make_shared<UntitledSVGCounter>())
{
}

Document Document::fromLegacy(const TN8Project::File& legacy)
{
    Document document;
    document.projectSettings = ProjectSettings::fromLegacy(legacy);
    document.siteSettings = SiteSettings::fromLegacy(legacy);
    document.privacySettings = PrivacySettings::fromLegacy(legacy);
    document.socialSettings = SocialSettings::fromLegacy(legacy);
    document.localizationSettings = LocalizationSettings::fromLegacy(legacy);
    document.publishingSettings = PublishingSettings::fromLegacy(legacy);
    document.siteGlobals = SiteGlobals::fromLegacy(legacy);
    document.siteImages = SiteImages::fromLegacy(legacy);

    // The resource tree, from the legacy folders (a fresh root when the reader had none).
    auto legacyRoot = legacy.rootResource ? legacy.rootResource : std::make_shared<TNSiteFolder>();
    SiteResources& tree = *document.siteResources;
    // The records go into the store by themselves; the loop below adds the hierarchy, as lists of
    // identifiers.
    for (auto& record : legacyRoot->flattenedResources())
        tree.store(std::move(record));
    // Subfolders come before files in each list: a folder with subfolders A and B and item x gives
    // [A, B, x]. A folder whose children are absent simply contributes its items.
    for (const TNSiteFolder* folder : legacyRoot->allFolders()) {
        std::vector<std::string> list;
        for (const auto& child : folder->children.value_or(std::vector<std::shared_ptr<TNSiteFolder>> {}))
            list.push_back(child->identifier);
        for (const auto& item : folder->items)
            list.push_back(item->identifier);
        tree.children[folder->identifier] = std::move(list);
    }
    // Set before the next line, which adds the page-files folder beneath this root.
    tree.root = legacyRoot->identifier;
    document.pageResourcesFolder = tree.add(Resource::folder("page-files"), tree.root);

    // Pages come after the tree is built because their conversion is handed the tree and the
    // custom components.
    for (const auto& page : legacy.pages)
        Page::appendSplittingCode(document.rootPage.children, Page::fromLegacy(page, tree, document.customComponents));

    // Later steps take folders out of this data, so it starts as a copy of the folder structure.
    // With no legacy folder, or something that is not a directory, it starts empty.
    document.globalPluginData = legacy.sharedPluginDataWrapper && legacy.sharedPluginDataWrapper->isDirectory()
        ? filesAndFolders(*legacy.sharedPluginDataWrapper, {})
        : Platform::FileWrapper::directory();
    if (auto found = document.globalPluginData->fileWrappers().find(contentsName); found != document.globalPluginData->fileWrappers().end()) {
        // Holds its own reference, as the removal takes away the map entry that found points to.
        auto contents = found->second;
        document.globalPluginData->removeFileWrapper(*contents);
    }

    document.stacksPartials = legacy.partials();
    document.stacksPartialsUsedImages = legacy.usedImageFilenames;
    return document;
}

Document Document::importPageContents(bool importPageContent) const
{
    // A shallow copy: resources added through it also appear in this document. The counter reset
    // below goes through the shared pointer too, so numbering restarts for both.
    Document copy = *this;
    *copy.svgCounter = UntitledSVGCounter();
    for (Page& child : copy.rootPage.children)
        child = child.importingPageContent(*copy.siteResources, *copy.pageResourcesFolder, importPageContent, *copy.svgCounter);
    return copy;
}

// Moves the stacks files up into the shared plug-in folder, converts each partial to element nodes
// and writes them all to content.json. Although const, it changes the shared folder and resource
// tree in place. It does not reset the SVG counter, so numbering carries on from the pages when it
// runs after importPageContents.
Document Document::convertStacksPartials() const
{
    Document copy = *this;
    const auto& shared = globalPluginData;
    if (!shared || !shared->isDirectory())
        return copy;
    auto found = shared->fileWrappers().find(stacksFolderName);
    if (found == shared->fileWrappers().end() || !found->second)
        return copy;
    // Keeps the folder alive after it is removed from its parent further down.
    std::shared_ptr<Platform::FileWrapper> stacksFolder = found->second;

    // Takes in every regular file of the folder, whether or not a page uses it; makeElementNode
    // receives this list, not the filtered one.
    std::vector<std::shared_ptr<Resource>> images;
    for (const auto& [name, child] : stacksFolder->fileWrappers()) {
        if (child && child->isRegularFile())
            images.push_back(Resource::file(child));
    }
    // Gathered in a map of its own, which holds the children until they are added one level up.
    Platform::FileWrapper::Children kept;
    for (const auto& [name, child] : stacksFolder->fileWrappers()) {
        if (name == contentsName || !child)
            continue;
        // Files no page uses stay behind.
        if (stacksPartialsUsedImages && std::find(stacksPartialsUsedImages->begin(), stacksPartialsUsedImages->end(), name) == stacksPartialsUsedImages->end())
            continue;
        // With no list of used images, everything but Contents.plist is kept. A list that is
        // present but empty keeps nothing.
        kept.emplace(name, child);
    }
    shared->removeFileWrapper(*stacksFolder);

    SiteResources& tree = *siteResources;
    // Added even when no partial follows; toTNZ removes empty folders at the end.
    auto partialFiles = tree.add(Resource::folder("partial-files"), tree.root);
    for (auto& [name, child] : kept) {
        // addFileWrapper is given no name, so the wrapper has to carry one; the key it had in the
        // stacks folder fills the gap.
        if (!child->preferredFilename())
            child->setPreferredFilename(name);
        shared->addFileWrapper(child);
    }

    // The files have already been moved by now. Without partials that is all that happens, and no
    // content.json is written.
    if (!stacksPartials)
        return copy;
    // Runs as a separate pass, so the context of every partial is built before the first element
    // is made.
    for (const auto& partial : *stacksPartials) {
        if (partial && partial->topNode)
            partial->topNode->buildElementContext();
    }
    std::map<std::string, DocumentPartial> partials;
    for (const auto& partial : *stacksPartials) {
        if (!partial || !partial->topNode)
            continue;
        auto nodes = partial->topNode->allDescendants();
        // Added last, so the top node prevails if a descendant has the same uid.
        nodes.push_back(partial->topNode);
        std::shared_ptr<Resource> folder;
        if (partialFiles)
            folder = tree.add(Resource::folder(TNZelvoExtensions::safeFilename(partial->title)), partialFiles->identifier);
        // When the tree gave no folder, a detached one stands in, because makeElementNode takes a
        // folder by reference.
        if (!folder)
            folder = Resource::folder(TNZelvoExtensions::safeFilename(partial->title));
        std::map<std::string, TNElementNode> converted;
        for (const auto& node : nodes) {
            // The last node with a given uid decides: its element replaces an earlier one, and if
            // it yields none the earlier entry is erased.
            if (auto element = node->makeElementNode(&tree, *folder, images, *svgCounter))
                converted.insert_or_assign(node->uid, std::move(*element));
            else
                converted.erase(node->uid);
        }
        // Keyed by uid, so a later partial with the same uid replaces the earlier one.
        partials.insert_or_assign(partial->uid, DocumentPartial { partial->uid, partial->topNode->uid, std::move(converted), partial->title });
    }
    DocumentData data { identifier, {} };
    for (auto& [uid, partial] : partials) {
        // Merges the nodes of all partials under the elements' own identifiers, not the legacy
        // uids used as keys so far. Partials are visited in ascending uid order, so on a clash the
        // one with the greater uid wins.
        for (auto& [key, node] : partial.nodes)
            data.nodes.insert_or_assign(node.identifier, node);
    }
    // A failure here costs only content.json: it is reported and the document is still returned.
    try {
        auto content = Platform::FileWrapper::regularFile(prettyEncoder().encode(data));
        content->setPreferredFilename("content.json");
        shared->addFileWrapper(std::move(content));
    } catch (const std::exception& error) {
        Platform::printLine(std::string("Shared stacks data: \"content.json\" is left out: ") + error.what());
    }
    return copy;
}

// Writes what belongs in data.json. Plug-in data and page wrappers are not part of it;
// File::wrapper stores them as files beside it.
void Document::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("version", version);
    c.encode("identifier", identifier);
    c.encode("project", projectSettings);
    c.encode("site", siteSettings);
    c.encode("privacy", privacySettings);
    c.encode("social", socialSettings);
    c.encode("localization", localizationSettings);
    c.encode("publishing", publishingSettings);
    c.encode("globals", siteGlobals);
    c.encode("images", siteImages);
    c.encode("siteResources", *siteResources);
    if (customComponents)
        c.encode("customComponents", *customComponents);
    c.encode("theme", *theme);
    c.encode("rootPage", rootPage);
}

std::shared_ptr<Platform::FileWrapper> File::wrapper() const
{
    // Nothing is caught here, so an encoding error ends the whole conversion to a package, unlike
    // the one for content.json.
    Platform::Data json = prettyEncoder().encode(document);

    Platform::FileWrapper::Children pageFiles;
    // Starts at the children, so the root folder itself gets no page file.
    for (const Page& child : document.rootPage.children) {
        for (const Page* page : child.allPages()) {
            if (!page->wrapper)
                continue;
            // A page with identifier A1 is stored as "A1.json". The name is checked because
            // identifiers become file names here; a repeated identifier keeps the last page.
            std::string name = page->identifier + ".json";
            requireSafeName(name);
            pageFiles.insert_or_assign(name, page->wrapper);
        }
    }

    Platform::FileWrapper::Children resourceFiles;
    for (const auto& record : document.siteResources->resources()) {
        // Only internal resources with a wrapper have bytes to store; other records appear in
        // data.json alone.
        if (record->kind != SiteResourceKind::internalResource || !record->wrapper)
            continue;
        const Platform::Data* contents = record->wrapper->regularFileContents();
        if (!contents)
            continue;
        std::string name = record->packageFileName();
        requireSafeName(name);
        resourceFiles.insert_or_assign(name, Platform::FileWrapper::regularFile(*contents));
    }

    auto documentData = document.globalPluginData ? document.globalPluginData : Platform::FileWrapper::directory();
    // These names come from the legacy folder and are not rewritten, so one unsafe name at any
    // depth stops the package.
    requireSafeNames(*documentData);

    Platform::FileWrapper::Children package;
    package.emplace("data.json", Platform::FileWrapper::regularFile(std::move(json)));
    package.emplace("Page Data", Platform::FileWrapper::directory(std::move(pageFiles)));
    package.emplace("Site Resources", Platform::FileWrapper::directory(std::move(resourceFiles)));
    package.emplace("Document Data", documentData);
    return Platform::FileWrapper::directory(std::move(package));
}

}

namespace TNProjectConverter::TN8Project {

// The steps have to run in this order: pages need the resource tree from fromLegacy, and partials
// continue the SVG counter that the page step resets. Folders are pruned last because both later
// steps may leave new ones empty.
TNZProject::File toTNZ(const File& legacy, bool importPageContent)
{
    auto document = TNZProject::Document::fromLegacy(legacy).importPageContents(importPageContent).convertStacksPartials();
    document.siteResources->removeEmptyFolders();
    return TNZProject::File { std::move(document) };
}

}
