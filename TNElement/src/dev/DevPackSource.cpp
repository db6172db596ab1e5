/*
 * Loads a pack folder from disk into in-memory source records. PackSource::read walks the pack and
 * hands each component folder to ElementSource::read; both rest on the small file readers at the
 * top. Those readers answer with an empty value when a file is missing, is a link or does not
 * parse, so one broken file costs its own field and the rest of the pack still loads. Templates
 * that do not compile are kept without their compiled form. Optional lists distinguish a folder
 * that is absent from one that is there but empty.
 */
#include "TNElement/DevPackSource.h"

#include "TNElement/DevProperties.h"
#include "TNElement/DevSharedHooks.h"
#include "TNElement/DevTemplateFile.h"
#include "TNElement/DevTemplatesFolder.h"

#include <TNZelvoExtensions/DataHelpers.h>
#include <TNZelvoExtensions/TNGenericNode.h>
#include <TNZelvoExtensions/TNResources.h>
#include <TNZelvoExtensions/URLHelpers.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace TNElement::Dev {

namespace {

namespace fs = std::filesystem;

enum class EntryKind { folders, files };

/// The entries directly inside a folder, hidden ones skipped, sorted by URL. Folders are real folders (a
/// link is never entered); files are anything else, links included, so that storing one is refused later.
std::vector<Platform::URL> entries(const Platform::URL& folder, EntryKind kind)
{
    std::vector<Platform::URL> found;
    std::error_code error;
    // The error_code overloads report a missing or unreadable folder without throwing: the loop is
    // not entered and the result is empty. That lets callers pass a subfolder without testing for
    // it first. An error while advancing ends the walk with the entries found so far.
    for (fs::directory_iterator it(folder.fileSystemPath(), error), end; !error && it != end; it.increment(error)) {
        auto name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code statusError;
        bool isFolder = fs::is_directory(fs::symlink_status(it->path(), statusError));
        // Both sides are booleans, so one test serves both kinds: a plain file gives false, and
        // asking for files also gives false, so it is kept.
        if (isFolder == (kind == EntryKind::folders))
            found.push_back(Platform::URL::fileURL(it->path()));
    }
    // Directory iteration has no specified order; sorting gives the same sequence on each read of
    // an unchanged folder.
    std::sort(found.begin(), found.end());
    return found;
}

// A link to a folder answers false, as does a path that does not exist, because the status is
// taken of the link itself.
bool isFolder(const Platform::URL& url)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(url.fileSystemPath(), error));
}

// Returns the bytes unchanged, without an encoding check. An empty file gives an empty string,
// while a missing file, a folder or a link gives no value.
std::optional<std::string> fileText(const Platform::URL& url)
{
    std::error_code error;
    auto path = url.fileSystemPath();
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return text;
}

// Folds a missing file and one that fails to decode into the same empty result, so callers cannot
// tell the two apart.
template <typename T>
std::optional<T> decoded(const Platform::URL& url)
{
    auto text = fileText(url);
    if (!text)
        return std::nullopt;
    try {
        return Platform::JSONDecoder().decode<T>(std::string_view(*text));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Untyped counterpart of decoded, for files whose fields are picked out one at a time: a field of
// the wrong type can then be skipped without losing the others.
std::optional<Platform::JSON> parsed(const Platform::URL& url)
{
    auto text = fileText(url);
    if (!text)
        return std::nullopt;
    try {
        return Platform::parseJSON(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::shared_ptr<const Properties> propertiesAt(const Platform::URL& url)
{
    auto text = fileText(url);
    if (!text)
        return nullptr;
    try {
        return std::make_shared<const Properties>(Properties::read(std::string_view(*text)));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The uuid is drawn anew on each call, so two reads of the same folder give different ones. The
// info is set only when "identifier" is a string; a title without it is ignored.
CollectionSource collection(const Platform::URL& folder)
{
    CollectionSource source;
    source.uuid = Platform::UUID::random().uuidString();
    if (auto info = parsed(folder.appendingPathComponent("info.json")); info && info->is_object() && info->contains("identifier") && (*info)["identifier"].is_string()) {
        CollectionSource::Info read { (*info)["identifier"].get<std::string>(), std::nullopt };
        if (info->contains("title") && (*info)["title"].is_string())
            read.title = (*info)["title"].get<std::string>();
        source.info = std::move(read);
    }
    source.properties = propertiesAt(folder.appendingPathComponent("properties.json"));
    // The items are copied as raw JSON without looking at their types. An empty array still sets
    // the defaults, unlike a missing file.
    if (auto defaults = parsed(folder.appendingPathComponent("defaults.json")); defaults && defaults->is_object() && defaults->contains("items") && (*defaults)["items"].is_array())
        source.defaults = std::vector<Platform::JSON>((*defaults)["items"].begin(), (*defaults)["items"].end());
    return source;
}

/// Every banner-layer picture below the folder, at any depth, by file name; files that are no picture are
/// left out.
std::vector<TNZelvoExtensions::BannerLayer> bannerLayersBelow(const Platform::URL& folder)
{
    auto all = TNZelvoExtensions::allURLs(folder);
    std::vector<Platform::URL> layers;
    for (const auto& url : all) {
        if (url != folder && TNZelvoExtensions::isBannerLayer(url) && !isFolder(url))
            layers.push_back(url);
    }
    // Layers in different subfolders may share a file name; the stable sort leaves those in the
    // order allURLs delivered them.
    std::stable_sort(layers.begin(), layers.end(), [](const auto& a, const auto& b) { return a.lastPathComponent() < b.lastPathComponent(); });
    std::vector<TNZelvoExtensions::BannerLayer> read;
    for (const auto& url : layers) {
        try {
            read.push_back(TNZelvoExtensions::BannerLayer::fromURL(url));
        } catch (const std::exception&) {
        }
    }
    return read;
}

}

ElementTemplateFile ElementSource::templateFile(const TemplateFile& file)
{
    ElementTemplateFile read { file.url(), std::nullopt, std::nullopt, file.scope() };
    try {
        // The compiled form is stored before the containers are asked for, so an exception from
        // the second call would leave the first result in place.
        read.compiledTemplate = *file.compiledTemplate();
        read.containers = file.containers();
    } catch (const std::exception&) {
        // Did not compile: the conversion reports the file.
    }
    return read;
}

ElementSource ElementSource::read(const Platform::URL& folder)
{
    ElementSource source { folder };
    source.info = decoded<DevElementInfo>(folder.appendingPathComponent("info.json"));

    // Without this folder the templates stay unset; with an empty one they are set to three empty
    // lists.
    auto templatesURL = folder.appendingPathComponent("templates");
    if (isFolder(templatesURL)) {
        auto templates = TemplatesFolder::make(templatesURL);
        Templates read;
        for (const auto& file : templates->templates())
            read.templates.push_back(templateFile(*file));
        for (const auto& file : templates->includes())
            read.includes.push_back(templateFile(*file));
        for (const auto& file : templates->backendTemplates())
            read.backendTemplates.push_back(templateFile(*file));
        source.templates = std::move(read);
    }

    source.properties = propertiesAt(folder.appendingPathComponent("properties.json"));
    source.hooks = fileText(folder.appendingPathComponent("hooks.js"));
    // Hooks that are not valid UTF-8 are treated as if there were no hooks file. The converted
    // text serves only as the test; the original string is what stays.
    if (source.hooks && !TNZelvoExtensions::asUtf8String(Platform::Data(source.hooks->begin(), source.hooks->end())))
        source.hooks.reset();
    // The search starts at the element folder itself, so a banner layer counts wherever it lies
    // beneath it.
    source.bannerLayers = bannerLayersBelow(folder);

    auto assetsURL = folder.appendingPathComponent("assets");
    if (isFolder(assetsURL)) {
        Assets assets;
        // Only files directly inside "site" and "page" are listed; subfolders are left out, and a
        // missing one gives an empty list.
        assets.siteAssets = entries(assetsURL.appendingPathComponent("site"), EntryKind::files);
        assets.pageAssets = entries(assetsURL.appendingPathComponent("page"), EntryKind::files);
        source.assets = std::move(assets);
    }

    auto collectionsURL = folder.appendingPathComponent("collections");
    if (isFolder(collectionsURL)) {
        // Set before the loop so that an empty folder yields an empty list, not an unset one.
        source.collections.emplace();
        for (const auto& url : entries(collectionsURL, EntryKind::folders))
            source.collections->push_back(collection(url));
    }
    return source;
}

PackSource PackSource::read(const Platform::URL& folder)
{
    PackSource source { folder };
    // Author and version are looked at only once a string "identifier" is found. A version must be
    // a JSON integer: 3 is taken, while 3.5 and "3" are ignored.
    if (auto info = parsed(folder.appendingPathComponent("info.json")); info && info->is_object() && info->contains("identifier") && (*info)["identifier"].is_string()) {
        Info read { (*info)["identifier"].get<std::string>(), std::nullopt, std::nullopt };
        if (info->contains("author") && (*info)["author"].is_string())
            read.author = (*info)["author"].get<std::string>();
        if (info->contains("version") && (*info)["version"].is_number_integer())
            read.version = (*info)["version"].get<std::int64_t>();
        source.info = std::move(read);
    }

    auto components = folder.appendingPathComponent("components");
    if (isFolder(components)) {
        source.elements.emplace();
        for (const auto& url : entries(components, EntryKind::folders)) {
            // The "shared" folder sits among the components but is no element; its content is read
            // separately below.
            if (url.lastPathComponent() != "shared")
                source.elements->push_back(ElementSource::read(url));
        }
        auto shared = components.appendingPathComponent("shared");
        if (isFolder(shared.appendingPathComponent("hooks")))
            source.sharedHooks = Shared::Hooks::make(shared.appendingPathComponent("hooks"))->cachedJS();
        source.sharedAssets = entries(shared.appendingPathComponent("assets"), EntryKind::files);
        auto sharedTemplates = shared.appendingPathComponent("templates");
        if (isFolder(sharedTemplates)) {
            for (const auto& file : TemplatesFolder::make(sharedTemplates, TemplatesFolder::Layout::shared)->templates()) {
                SharedTemplateFile read { file->url(), file->scope(), std::nullopt };
                try {
                    read.compiledTemplate = *file->compiledTemplate();
                } catch (const std::exception&) {
                }
                source.sharedTemplates.push_back(std::move(read));
            }
        }
    }

    for (const auto& url : entries(folder.appendingPathComponent("themes"), EntryKind::folders)) {
        Theme theme { url };
        theme.info = decoded<DevThemeInfo>(url.appendingPathComponent("info.json"));
        // The theme data is kept as undecoded bytes, independent of info.json: either can be
        // present without the other.
        if (auto text = fileText(url.appendingPathComponent("theme.json")))
            theme.themeData = Platform::Data(text->begin(), text->end());
        source.themes.push_back(std::move(theme));
    }

    source.projectFiles = decoded<TNZelvoExtensions::TNDevProjectFiles>(folder.appendingPathComponent("projects.json"));
    auto resources = decoded<std::shared_ptr<TNZelvoExtensions::TNResources>>(folder.appendingPathComponent("resources.json"));
    // The second test catches a file that decodes to a null pointer, so the resources are never
    // null after this.
    source.resources = resources && *resources ? *resources : std::make_shared<TNZelvoExtensions::TNResources>();
    auto prefabs = decoded<std::optional<TNElementPackProtocol::Node::NodePtr>>(folder.appendingPathComponent("templates.json"));
    // Three layers are checked: the file decoded, the optional inside holds a value, and that node
    // pointer is not null. Otherwise an empty root folder takes its place.
    if (prefabs && *prefabs && **prefabs) {
        source.rootPrefabNode = **prefabs;
        source.rootPrefabNode->restoreParent(nullptr);
    } else {
        source.rootPrefabNode = TNElementPackProtocol::Node::folder("Dev Pack");
    }
    return source;
}

}
