/*
 * Answers questions about the pack from the loaded folder objects and writes items, themes and
 * resources into its folder. Reading methods fetch shared pointers through the locking accessors
 * and then work without the lock, so an answer reflects the moment each pointer was taken. Writing
 * methods first settle a target that is checked to lie within the pack, then write or remove it.
 * Storing or removing files does not update the loaded objects by itself; for the folders being
 * followed, the monitors report the change.
 */
#include "TNElement/DevPack.h"

#include "DevWriting.h"

#include "TNElement/DevAssets.h"
#include "TNElement/DevComponents.h"
#include "TNElement/DevPackSource.h"
#include "TNElement/DevSharedFolder.h"
#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplateFile.h"
#include "TNElement/DevTemplatesFolder.h"
#include "TNElement/DevThemes.h"
#include "TNElement/TNDevError.h"

#include <TNTailwind/ZelvoTheme.h>
#include <TNZelvoExtensions/TNAssetPackage.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensions/TNResources.h>

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

#include <fstream>
#include <iterator>

namespace TNElement::Dev {

namespace {

namespace fs = std::filesystem;

// Prefab items live in "templates", beside the "templates.json" that holds their tree. The switch
// has no default, so compilers can point out a new kind; the last return serves only values
// outside the enumeration.
const char* folderName(TNDevPackProtocol::ItemKind kind)
{
    switch (kind) {
    case TNDevPackProtocol::ItemKind::resources:
        return "resources";
    case TNDevPackProtocol::ItemKind::prefab:
        return "templates";
    case TNDevPackProtocol::ItemKind::projects:
        return "projects";
    }
    return "resources";
}

// Looks at the entry itself and does not follow links, so a dangling link counts as existing. With
// a plain `exists` on the path it would seem free to `createTheme` and be passed over by
// `removeItem`.
bool entryExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}

// Reading answers.

std::string Pack::identifier() const
{
    // The folder's name stands in only when there is no info at all; an info always brings its own
    // identifier, unlike the name, which may be missing from it.
    auto read = info();
    return read ? read->identifier : url_.deletingPathExtension().lastPathComponent();
}

std::string Pack::name() const
{
    return packName();
}

std::string Pack::author() const
{
    auto read = info();
    return read && read->author ? *read->author : std::string("Unknown author");
}

// Keyed by the last part of the URL, so an element in "components/button" is found under "button".
// Without a components folder the map is empty.
std::map<std::string, std::shared_ptr<const TNElementProtocol>> Pack::components() const
{
    std::map<std::string, std::shared_ptr<const TNElementProtocol>> answer;
    if (auto folder = componentsFolder())
        for (const auto& [url, element] : folder->devComponents())
            answer[url.lastPathComponent()] = element;
    return answer;
}

std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> Pack::componentGroups() const
{
    std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> groups;
    if (auto folder = componentsFolder()) {
        for (const auto& [url, element] : folder->devComponents()) {
            auto info = element->info();
            // Elements without info or without a group share "Unknown", together with those that
            // name a group so themselves.
            groups[info && info->group ? *info->group : std::string("Unknown")].push_back(element);
        }
    }
    return groups;
}

std::string Pack::componentAssetsPath() const
{
    return (url_.fileSystemPath() / "components" / "shared" / "assets").string();
}

// Builds one package for each rule that has a file list. A rule without a list is skipped, but one
// whose entries all fail still gives a package, with no files in it.
std::vector<std::shared_ptr<const TNZelvoExtensions::TNAssetPackage>> Pack::assetPackages() const
{
    using Rule = Shared::DevSharedAssetPackagingInfo;
    std::vector<std::shared_ptr<const TNZelvoExtensions::TNAssetPackage>> packages;
    auto components = componentsFolder();
    auto shared = components ? components->shared() : nullptr;
    auto rules = shared ? shared->assetPackagingInfo() : std::nullopt;
    if (!rules)
        return packages;
    const fs::path assetsFolder = componentAssetsPath();
    for (const auto& rule : *rules) {
        if (!rule.files)
            continue;
        std::vector<std::shared_ptr<TNZelvoExtensions::TNAssetPackage::File>> files;
        for (const auto& entry : *rule.files) {
            if (!entry.id || !entry.path)
                continue;
            // The `try` covers a single entry, so one refused or unreadable path costs only that
            // file and not the package.
            try {
                // A path may name sub-folders of "assets", never leave it.
                auto path = confinedPath(assetsFolder, *entry.path);
                if (!context_.admits(Platform::URL::fileURL(path)))
                    continue;
                auto wrapper = Platform::FileWrapper::read(path);
                files.push_back(std::make_shared<TNZelvoExtensions::TNAssetPackage::File>(*entry.id, path.filename().string(), wrapper, entry.required.value_or(false)));
            } catch (const std::exception&) {
                // Unreadable or refused: left out.
            }
        }
        // The preset value serves rules of kind `file` and those that name no kind, which is why
        // that case below only breaks.
        TNZelvoExtensions::TNAssetPackage::AssetKind kind = TNZelvoExtensions::TNAssetPackage::AnyFile {};
        switch (rule.kind.value_or(Rule::Kind::file)) {
        case Rule::Kind::js:
            kind = TNZelvoExtensions::TNAssetPackage::JS { rule.args && rule.args->defer.value_or(false) };
            break;
        case Rule::Kind::css:
            kind = TNZelvoExtensions::TNAssetPackage::CSS {};
            break;
        case Rule::Kind::font:
            kind = TNZelvoExtensions::TNAssetPackage::Font {};
            break;
        case Rule::Kind::file:
            break;
        }
        // A rule giving nothing but files becomes an unconcatenated `AnyFile` package placed at
        // `headEnd`.
        packages.push_back(std::make_shared<TNZelvoExtensions::TNAssetPackage>(std::move(files), rule.concat.value_or(false), rule.filename,
            kind, rule.placement.value_or(TNZelvoExtensions::TNPagePlacement::headEnd)));
    }
    return packages;
}

std::vector<std::shared_ptr<const TNElementAssetProtocol>> Pack::sharedAssets() const
{
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> answer;
    auto components = componentsFolder();
    // Each step down may be null, and a gap at any level gives an empty list. `sharedTemplates`
    // walks the same way.
    auto shared = components ? components->shared() : nullptr;
    if (auto assets = shared ? shared->assets() : nullptr)
        for (const auto& asset : assets->assets())
            answer.push_back(asset);
    return answer;
}

std::vector<std::shared_ptr<const TNElementTemplateProtocol>> Pack::sharedTemplates() const
{
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> answer;
    auto components = componentsFolder();
    auto shared = components ? components->shared() : nullptr;
    if (auto templates = shared ? shared->templates() : nullptr)
        for (const auto& file : templates->templates())
            answer.push_back(file);
    return answer;
}

std::map<std::string, std::shared_ptr<const TNThemeProtocol>> Pack::themes() const
{
    std::map<std::string, std::shared_ptr<const TNThemeProtocol>> answer;
    if (auto folder = themesFolder())
        for (const auto& [url, theme] : folder->devThemes())
            answer[url.lastPathComponent()] = theme;
    return answer;
}

std::optional<TNZelvoExtensions::TNProjectFiles> Pack::projectFiles() const
{
    return TNZelvoExtensions::TNProjectFiles::from(devProjectFiles());
}

TNElementPackProtocol::Node::NodePtr Pack::rootPrefabNode() const
{
    std::lock_guard lock(mutex_);
    return rootPrefabNode_;
}

std::shared_ptr<TNZelvoExtensions::TNResources> Pack::resources() const
{
    std::lock_guard lock(mutex_);
    return resources_;
}

std::shared_ptr<TNZelvoExtensions::TNResource> Pack::resource(const std::string& identifier) const
{
    // Used without a null check because the constructor and `loadResources` both store a real
    // library, an empty one at worst.
    return resources()->resource(identifier);
}

// Only a prefab stored as a folder with a regular "template.json" has content to give; any other
// kind or shape ends in `missingItem`, even if the entry exists. The path is confined before the
// disk is looked at.
GenericItemContent Pack::genericItemContent(const std::string& identifier, TNZelvoExtensions::TNGenericItem::Kind kind) const
{
    const auto path = confinedPath(kindFolder(kind), identifier);
    const auto url = Platform::URL::fileURL(path);
    if (!entryExists(path))
        throw TNDevError::missingItem(url, kind);
    auto wrapper = Platform::FileWrapper::read(path);
    if (kind == TNZelvoExtensions::TNGenericItem::Kind::prefab && wrapper->isDirectory()) {
        for (const auto& [name, child] : wrapper->fileWrappers()) {
            if (name == "template.json" && child->regularFileContents())
                return { *child->regularFileContents(), wrapper, {} };
        }
    }
    throw TNDevError::missingItem(url, kind);
}

// Read from disk at each call, so the answer is current without a monitor. An empty file gives
// empty data, not nullopt.
std::optional<Platform::Data> Pack::templateDescriptions() const
{
    auto url = url_.appendingPathComponent("template-descriptions.json");
    if (!context_.admits(url))
        return std::nullopt;
    std::ifstream in(url.fileSystemPath(), std::ios::binary);
    if (!in)
        return std::nullopt;
    Platform::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::shared_ptr<Platform::FileWrapper> Pack::makeFileWrapper() const
{
    return Platform::FileWrapper::read(url_, Platform::FileWrapper::ReadingOptions::immediate);
}

// Gathers the pack for conversion from several places: elements are read from their folders again,
// themes give their own snapshots, and resources and the root node are the live objects, not
// copies. Each accessor locks on its own, so a change arriving in between may show in one part and
// not in another.
PackSource Pack::snapshot() const
{
    PackSource source { url_ };
    if (auto read = info())
        source.info = PackSource::Info { read->identifier, read->author, read->version };
    if (auto folder = componentsFolder()) {
        // Makes the list present though empty, which keeps a components folder without elements
        // distinct from no folder at all.
        source.elements.emplace();
        // The conversion reads the folders as they stand, in URL order, like the live objects list them.
        for (const auto& [url, element] : folder->devComponents())
            source.elements->push_back(ElementSource::read(url));
        if (auto shared = folder->shared()) {
            if (auto hooks = shared->hooks())
                source.sharedHooks = hooks->cachedJS();
            if (auto assets = shared->assets())
                for (const auto& asset : assets->assets())
                    source.sharedAssets.push_back(asset->url());
            if (auto templates = shared->templates()) {
                for (const auto& file : templates->templates()) {
                    SharedTemplateFile read { file->url(), file->scope(), std::nullopt };
                    try {
                        // A template that does not compile is still listed, just without its
                        // compiled form.
                        read.compiledTemplate = *file->compiledTemplate();
                    } catch (const std::exception&) {
                    }
                    source.sharedTemplates.push_back(std::move(read));
                }
            }
        }
    }
    if (auto folder = themesFolder())
        for (const auto& [url, theme] : folder->devThemes())
            source.themes.push_back(theme->snapshot());
    source.projectFiles = devProjectFiles();
    source.resources = resources();
    source.rootPrefabNode = rootPrefabNode();
    return source;
}

// Writing.

fs::path Pack::kindFolder(ItemKind kind) const
{
    // Only names the folder. Lookups and removals use it so that they do not create anything,
    // while writes go through `madeFolder`.
    return url_.fileSystemPath() / folderName(kind);
}

// The first check comes before `create_directories`, so a name leading outside is refused before
// anything is made there.
fs::path Pack::madeFolder(const char* name) const
{
    auto folder = url_.fileSystemPath() / name;
    checkWithin(folder, url_.fileSystemPath(), name);
    fs::create_directories(folder);
    // Checked again once made: an existing entry may be a link leading out of the pack.
    checkWithin(folder, url_.fileSystemPath(), name);
    return folder;
}

void Pack::writeTemplatesJSON()
{
    auto node = rootPrefabNode();
    // A missing root is encoded as an empty optional, which `open` reads back as no tree and
    // replaces with an empty folder node.
    auto bytes = Platform::JSONEncoder().encode(node ? std::optional<Node::NodePtr>(node) : std::nullopt);
    auto target = url_.fileSystemPath() / "templates.json";
    checkWithin(target, url_.fileSystemPath(), "templates.json");
    replaceFile(target, bytes);
}

void Pack::writeResourcesJSON()
{
    auto target = url_.fileSystemPath() / "resources.json";
    checkWithin(target, url_.fileSystemPath(), "resources.json");
    replaceFile(target, Platform::JSONEncoder().encode(resources()));
}

void Pack::storeItem(const Platform::FileWrapper& item, const std::string& name, ItemKind kind)
{
    auto folder = madeFolder(folderName(kind));
    auto target = confinedName(folder, name);
    runWriteHook(target);
    // Written beside the old item and renamed over it, so a failed write keeps what was stored.
    item.write(target);
}

void Pack::removeItem(const std::string& name, ItemKind kind)
{
    // A missing item is no error. `remove_all` takes a folder with its contents, but of a link it
    // removes only the link.
    auto target = confinedName(kindFolder(kind), name);
    if (entryExists(target))
        fs::remove_all(target);
}

// Throws if the identifier is taken, and otherwise leaves either a complete theme or none. The
// random part of the hidden name keeps two calls for the same identifier from building in one
// folder.
void Pack::createTheme(const std::string& identifier, const std::optional<std::string>& title,
    const std::optional<std::string>& subTitle, const std::optional<Platform::Data>& themeData,
    const std::optional<Platform::Data>& iconData)
{
    auto themes = madeFolder("themes");
    auto target = confinedName(themes, identifier);
    if (entryExists(target))
        throw DevPackError("TNDevPack", 1, "Theme with identifier '" + identifier + "' already exists");

    // Built beside its place under a hidden name (which the themes watcher never lists) and renamed into
    // place whole, so a failure leaves nothing.
    const auto building = themes / ("." + identifier + "." + Platform::UUID::random().uuidString());
    try {
        fs::create_directory(building);
        auto write = [&](const char* name, const Platform::Data& bytes) {
            runWriteHook(building / name);
            std::ofstream out(building / name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // Closed before the stream is tested: buffered bytes may reach the disk only now, so
            // an earlier test could miss a full disk.
            out.close();
            if (!out)
                throw fs::filesystem_error("cannot write the theme file", building / name, std::make_error_code(std::errc::io_error));
        };
        DevThemeInfo info;
        info.title = title;
        info.subTitle = subTitle;
        write("info.json", Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encode(info));
        // Without theme data the default theme's document is written, so the new theme does not
        // start out blank.
        std::optional<Platform::Data> document = themeData;
        if (!document)
            document = TNTailwind::ZelvoTheme::make()->data();
        if (document)
            write("theme.json", *document);
        if (iconData)
            write("icon.png", *iconData);
        // Asked again because another writer may have taken the name during the build, and on
        // POSIX a rename silently replaces an empty folder.
        if (entryExists(target))
            throw DevPackError("TNDevPack", 1, "Theme with identifier '" + identifier + "' already exists");
        fs::rename(building, target);
    } catch (...) {
        // The non-throwing overload keeps a failed cleanup from replacing the exception that is
        // passed on below.
        std::error_code ignored;
        fs::remove_all(building, ignored);
        throw;
    }
}

// Reads the resource files into the current library again. Unlike in `loadResources`, a failure
// reaches the caller and the library is not swapped for an empty one.
void Pack::restoreResourceWrappers()
{
    auto folder = madeFolder("resources");
    resources()->restoreWrappers(*Platform::FileWrapper::read(folder), std::nullopt);
}

namespace {

// Null entries stay in the result, so callers check again. Nothing is made unique: given A and its
// child B, the result is A, B, B, and B is simply handled twice.
std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>> withDescendants(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>& resources)
{
    std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>> all = resources;
    for (const auto& resource : resources) {
        if (!resource)
            continue;
        for (const auto& descendant : resource->allDescendants())
            all.push_back(descendant);
    }
    return all;
}

}

// Files of nested resources land side by side in one folder, so two with the same preferred
// filename share a file and the later one wins. Resources without regular contents are skipped. A
// failed write throws and leaves the rest unwritten.
void Pack::writeResourceFiles(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>& resources)
{
    auto folder = madeFolder("resources");
    for (const auto& resource : withDescendants(resources)) {
        if (!resource || !resource->wrapper() || !resource->wrapper()->regularFileContents())
            continue;
        replaceFile(confinedName(folder, resource->preferredFilename()), *resource->wrapper()->regularFileContents());
    }
}

void Pack::removeResourceFiles(const std::vector<std::shared_ptr<TNZelvoExtensions::TNResource>>& resources)
{
    auto folder = madeFolder("resources");
    for (const auto& resource : withDescendants(resources)) {
        if (!resource)
            continue;
        // Caught for each resource, so one refused name does not keep the others on disk. A file
        // already gone does not throw, which also covers repeated entries.
        try {
            fs::remove(confinedName(folder, resource->preferredFilename()));
        } catch (const std::exception&) {
            // Passed over: the next one is tried.
        }
    }
}

// Deletes the stored items of whole subtrees; folder nodes only group others and have no item to
// delete. "templates.json" is not rewritten here. Unlike in `removeResourceFiles`, an exception
// ends the loop, with the earlier items already removed.
void Pack::removePrefabFiles(const std::vector<Node::NodePtr>& nodes)
{
    const auto folder = kindFolder(ItemKind::prefab);
    for (const auto& node : nodes) {
        if (!node)
            continue;
        for (const auto& each : node->allNodes()) {
            if (each->isFolder() || !each->item)
                continue;
            auto target = confinedName(folder, each->item->itemIdentifier);
            if (entryExists(target))
                fs::remove_all(target);
        }
    }
}

}
