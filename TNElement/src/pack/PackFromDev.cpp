/*
 * Builds a Pack in memory from a development pack on disk. Elements come first, then the info
 * record that lists them, then shared assets, shared templates, themes, project files and the raw
 * folders of generic items. Each part is entered twice: its record goes into info_, which is what
 * gets encoded, and the object goes into a map from which the writer later takes the contents. A
 * failing element, asset or item folder is tolerated, whereas a missing pack info, a repeated
 * template name or an incomplete theme stops the whole build with an exception.
 */
#include "TNElement/Pack.h"

#include "TNElement/DevPackSource.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/URLHelpers.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace TNElement {

namespace {

// A missing file, a folder or a file that can't be opened gives nullopt, while an empty file gives
// empty bytes. The caller can thus tell "no file" from "nothing in it".
std::optional<Platform::Data> fileBytes(const Platform::URL& url)
{
    std::error_code error;
    auto path = url.fileSystemPath();
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Platform::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return std::nullopt;
    return bytes;
}

}

std::shared_ptr<Pack> Pack::make(const Dev::PackSource& devPack, std::int64_t build, const TNZelvoExtensions::EncryptionKey& encryptionKey,
    const std::function<void(Dev::ConverterCallbackType, const Dev::ElementSource&, std::exception_ptr)>& callback)
{
    std::shared_ptr<Pack> pack(new Pack());
    pack->encryptionKey_ = encryptionKey;
    if (!devPack.info)
        throw TNDevError(TNDevError::Kind::invalidDevPack);

    std::string sharedHooks = devPack.sharedHooks.value_or(std::string());
    std::vector<std::shared_ptr<Element>> elements;
    if (devPack.elements) {
        for (const auto& devElement : *devPack.elements) {
            // deploy is optional, and an unset value does not equal false, so only an explicit
            // false leaves the element out.
            if (devElement.info && devElement.info->deploy == false)
                continue;
            try {
                elements.push_back(Element::make(devElement, sharedHooks, encryptionKey, callback));
            } catch (...) {
                // Reported through the callback; the pack goes on without it.
            }
        }
    }

    auto& info = pack->info_;
    info.identifier = devPack.info->identifier;
    info.author = devPack.info->author.value_or("Unknown author");
    info.version = devPack.info->version.value_or(0);
    info.build = build;

    for (const auto& element : elements) {
        // The record is shared with the element, not copied, so a later change to it shows in both
        // places.
        auto record = std::const_pointer_cast<ElementInfo>(element->info());
        info.components.push_back(record);
        // A hidden element stays in components but joins no group. Two visible elements of group
        // "Forms" give one PackGroup with two identifiers: try_emplace creates it for the first
        // and finds it for the second.
        if (!record->hidden) {
            auto [group, inserted] = info.groups.try_emplace(record->group, PackGroup { record->group, {} });
            group->second.elementIdentifiers.push_back(record->identifier);
        }
        pack->components_.insert_or_assign(record->identifier, element);
    }

    for (const auto& url : devPack.sharedAssets) {
        auto asset = std::make_shared<PackShared::Asset>(url.lastPathComponent(), "");
        try {
            asset->setWrapper(Platform::FileWrapper::read(url));
        } catch (const std::exception&) {
            // Listed without a file; the writer refuses to store the pack so.
        }
        info.assets.push_back(asset);
        pack->sharedAssets_.insert_or_assign(asset->filename(), asset);
    }

    // All names are checked before the first record is made. The basename is the key in
    // sharedTemplates_, so a second file with the same one would replace the first there.
    std::set<std::string> baseNames;
    for (const auto& file : devPack.sharedTemplates) {
        if (!baseNames.insert(TNZelvoExtensions::basename(file.url)).second)
            throw TNDevError(TNDevError::Kind::duplicateSharedTemplateName);
    }
    for (const auto& file : devPack.sharedTemplates) {
        auto record = PackShared::Template::make(file, encryptionKey);
        info.templates.push_back(record);
        pack->sharedTemplates_.insert_or_assign(record->filename(), record);
    }

    for (const auto& devTheme : devPack.themes) {
        // The skip comes before PackTheme::make(), so an undeployed theme may lack a title or data
        // without failing the build.
        if (devTheme.info && devTheme.info->deploy == false)
            continue;
        auto identifier = devTheme.url.lastPathComponent();
        auto theme = PackTheme::make(identifier, devTheme);
        info.themes.push_back(theme);
        pack->themes_.insert_or_assign(identifier, theme);
    }

    pack->projectFiles_ = TNZelvoExtensions::TNProjectFiles::from(devPack.projectFiles);
    info.resources = devPack.resources;
    pack->rootPrefabNode_ = devPack.rootPrefabNode;
    pack->templateDescriptions_ = fileBytes(devPack.url.appendingPathComponent(PackWrapper::templateDescriptionsFilename));

    using Kind = TNZelvoExtensions::TNGenericItem::Kind;
    for (auto kind : { Kind::prefab, Kind::resources, Kind::projects }) {
        auto folder = devPack.url.appendingPathComponent(PackWrapper::folderName(kind));
        try {
            // Creates the folder inside the development pack if it is not there, so that read()
            // finds at least an empty one.
            std::filesystem::create_directories(folder.fileSystemPath());
            pack->genericNodeWrappers_[kind] = Platform::FileWrapper::read(folder);
        } catch (const std::exception&) {
            // No folder of that kind: the writer stores none of its items.
        }
    }
    return pack;
}

}
