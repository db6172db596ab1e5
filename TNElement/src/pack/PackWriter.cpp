/*
 * Turns a Pack into the file tree that is saved. makeFileWrapper() starts from the tree the pack
 * was loaded with, or from a new one with empty folders, and fills it section by section from the
 * pack's maps and the raw item folders. Components, shared assets, shared templates and the pack
 * info are left alone if the tree already has them, while themes, prefabs, resources and projects
 * are written anew over entries of the same name. An exception may leave a loaded tree partly
 * filled, since it is changed in place.
 */
#include "TNElement/Pack.h"

#include "TNElement/PackChildren.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/PrettyJSONEncoder.h>
#include <TNZelvoExtensions/TNResource.h>
#include <TNZelvoExtensions/TNResources.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoExtensions/VolatileFileURL.h>
#include <TNZelvoIL/TNTemplate.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace TNElement {

namespace {

using Platform::FileWrapper;
using TNZelvoExtensions::TNGenericItem;

// The result is used only in error messages, to show which section an entry belongs to.
std::string joined(std::string_view folder, const std::string& name)
{
    return std::string(folder) + "/" + name;
}

/// The root's folder of that name; null when it is missing (its section is then skipped).
std::shared_ptr<FileWrapper> rootFolder(const FileWrapper& root, std::string_view name)
{
    auto child = childNamed(root, name);
    return child && child->isDirectory() ? child : nullptr;
}

// The key plays no part unless sealing is asked for.
Platform::Data sealedIfAsked(Platform::Data bytes, Sealing sealing, const TNZelvoExtensions::EncryptionKey& key)
{
    return sealing == Sealing::sealed ? TNZelvoExtensions::encrypted(bytes, key) : bytes;
}

/// A copy of a dev file's bytes and attributes, sealed when asked.
std::shared_ptr<FileWrapper> copiedFile(const FileWrapper& source, Sealing sealing, const TNZelvoExtensions::EncryptionKey& key)
{
    // The source must be a regular file, because its contents are dereferenced unchecked. Callers
    // test isRegularFile() first.
    return FileWrapper::regularFile(sealedIfAsked(*source.regularFileContents(), sealing, key), source.fileAttributes());
}

// Unlike fileBytes() in the dev reader, a file that can't be opened throws here: the archive was
// just made, so its absence is an error and not a normal case.
Platform::Data readWhole(const Platform::URL& url)
{
    auto path = url.fileSystemPath();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::filesystem::filesystem_error("cannot read the project archive", path, std::make_error_code(std::errc::io_error));
    Platform::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        throw std::filesystem::filesystem_error("cannot read the project archive", path, std::make_error_code(std::errc::io_error));
    return bytes;
}

}

// Returns the root of the tree. When wrapper_ is set, that is the pack's own tree and not a copy,
// so the caller shares it with the pack.
std::shared_ptr<FileWrapper> Pack::makeFileWrapper(Sealing sealing)
{
    // Stored trees open collapsed.
    if (info_.resources) {
        // Changes the live objects, and has to run before info_ and the prefab tree are encoded
        // further down.
        for (const auto& resource : info_.resources->resources())
            resource->setExpanded(false);
    }
    if (rootPrefabNode_) {
        for (const auto& node : rootPrefabNode_->allNodes())
            node->expanded = false;
    }

    // A newly made wrapper is not stored in wrapper_, so another call builds a fresh tree. The
    // local pointer keeps root valid until the end.
    auto packWrapper = wrapper_ ? wrapper_ : std::make_shared<PackWrapper>(encryptionKey_);
    auto& root = *packWrapper->wrapper();

    if (!TNZelvoExtensions::contains(root, PackWrapper::packInfoFilename))
        packWrapper->setPackInfo(info_, sealing);

    if (auto components = rootFolder(root, PackWrapper::componentsFilename)) {
        for (const auto& [identifier, element] : components_) {
            // The name is checked before the lookup, so a bad identifier throws even if the tree
            // has such an entry. Element::makeFileWrapper() runs only for elements not stored yet.
            checkedChildName(identifier);
            if (TNZelvoExtensions::contains(*components, identifier))
                continue;
            setChild(*components, identifier, element->makeFileWrapper(sealing));
        }
    }

    if (auto assets = rootFolder(root, PackWrapper::componentAssetsFilename)) {
        for (const auto& [filename, asset] : sharedAssets_) {
            checkedChildName(filename);
            auto path = joined(PackWrapper::componentAssetsFilename, filename);
            if (TNZelvoExtensions::contains(*assets, filename))
                continue;
            // Listed without its file, the package would not load again.
            if (!asset->wrapper())
                throw ElementPackError(ElementPackError::Kind::missingFileWrapper, path);
            // The asset's own wrapper goes into the tree, not a copy, so links must be refused
            // anywhere below it, and setChild() sets the preferred filename on that shared object.
            refuseSymbolicLinks(*asset->wrapper(), path);
            setChild(*assets, filename, asset->wrapper());
        }
    }

    if (auto templates = rootFolder(root, PackWrapper::componentTemplatesFilename)) {
        for (const auto& [filename, record] : sharedTemplates_) {
            // Entries are looked up and stored under the .tnil name, not under the map key:
            // "card.html" is found as "card.html.tnil".
            auto name = record->ilFilename();
            checkedChildName(name);
            if (TNZelvoExtensions::contains(*templates, name))
                continue;
            // The template is loaded, from its wrapper if need be, and encoded again. It is read
            // with the record's own key but sealed with the pack's key.
            auto bytes = TNZelvoExtensions::pretty(Platform::JSONEncoder {}).encode(*record->compiledTemplate());
            setChild(*templates, name, FileWrapper::regularFile(sealedIfAsked(std::move(bytes), sealing, encryptionKey_)));
        }
    }

    if (auto themes = rootFolder(root, PackWrapper::themesFilename)) {
        for (const auto& [identifier, theme] : themes_) {
            checkedChildName(identifier);
            // Both parts are checked before the folder is built, and the folder is complete before
            // it joins the tree, so a theme that fails leaves no half-filled entry.
            if (!theme->themeDataValue)
                throw TNDevError(TNDevError::Kind::missingThemeData);
            if (!theme->iconWrapper)
                throw TNDevError(TNDevError::Kind::missingThemeIcon);
            auto path = joined(PackWrapper::themesFilename, identifier);
            refuseSymbolicLinks(*theme->iconWrapper, path + "/icon.png");
            auto folder = FileWrapper::directory();
            setChild(*folder, "themeData", FileWrapper::regularFile(sealedIfAsked(*theme->themeDataValue, sealing, encryptionKey_)));
            setChild(*folder, "icon.png", theme->iconWrapper);
            setChild(*themes, identifier, folder);
        }
    }

    // Null covers three cases alike: the kind was never read, its entry is null, or it is not a
    // folder. The matching section is then skipped.
    auto sourceFolder = [&](TNGenericItem::Kind kind) -> std::shared_ptr<FileWrapper> {
        auto found = genericNodeWrappers_.find(kind);
        return found != genericNodeWrappers_.end() && found->second && found->second->isDirectory() ? found->second : nullptr;
    };

    if (auto items = sourceFolder(TNGenericItem::Kind::prefab); items) {
        if (auto templates = rootFolder(root, PackWrapper::templatesFilename)) {
            for (const auto& [identifier, item] : items->fileWrappers()) {
                auto path = joined(PackWrapper::templatesFilename, identifier);
                checkedChildName(identifier);
                // Checks the whole item, including subfolders that the copy below leaves out, so a
                // link at any depth fails the write.
                refuseSymbolicLinks(*item, path);
                auto folder = FileWrapper::directory();
                for (const auto& [name, file] : item->fileWrappers()) {
                    if (!file->isRegularFile())
                        continue;
                    // Only regular files directly in the item are copied, and "template.json"
                    // loses its extension. An item "hero" with template.json, preview.png and a
                    // folder drafts becomes hero/template and hero/preview.png.
                    setChild(*folder, name == "template.json" ? std::string("template") : name, copiedFile(*file, sealing, encryptionKey_));
                }
                setChild(*templates, identifier, folder);
            }
        }
    }

    if (auto files = sourceFolder(TNGenericItem::Kind::resources); files) {
        if (auto resources = rootFolder(root, PackWrapper::resourcesFilename)) {
            for (const auto& [name, file] : files->fileWrappers()) {
                auto path = joined(PackWrapper::resourcesFilename, name);
                // Comes before the regular-file test, so a link raises an error instead of being
                // passed over like a subfolder.
                refuseSymbolicLinks(*file, path);
                if (!file->isRegularFile())
                    continue;
                setChild(*resources, name, copiedFile(*file, sealing, encryptionKey_));
            }
        }
    }

    if (projectFiles_)
        packWrapper->setProjectsInfo(*projectFiles_, sealing);

    if (auto sources = sourceFolder(TNGenericItem::Kind::projects); sources && projectFiles_) {
        if (auto projects = rootFolder(root, PackWrapper::projectsFilename)) {
            // Goes by the entries of the project list, not by the folder, so a file no entry names
            // is not stored. An entry lacking its project or its thumbnail is skipped.
            for (const auto& entry : projectFiles_->projects) {
                auto project = childNamed(*sources, entry.filename);
                auto thumbnail = childNamed(*sources, entry.thumbnail);
                if (!project || !thumbnail)
                    continue;
                checkedChildName(entry.filename);
                checkedChildName(entry.thumbnail);
                refuseSymbolicLinks(*project, joined(PackWrapper::projectsFilename, entry.filename));
                refuseSymbolicLinks(*thumbnail, joined(PackWrapper::projectsFilename, entry.thumbnail));
                // The temporary folders go with their objects at the end of this pass.
                TNZelvoExtensions::VolatileFileURL location(entry.filename);
                project->write(location.url());
                auto archive = location.zipped();
                auto bytes = readWhole(archive->url());
                setChild(*projects, entry.filename, FileWrapper::regularFile(sealedIfAsked(std::move(bytes), sealing, encryptionKey_)));
                setChild(*projects, entry.thumbnail, thumbnail);
            }
        }
    }

    packWrapper->setGenericNode(rootPrefabNode_, TNGenericItem::Kind::prefab, Sealing::sealed);

    // Without descriptions nothing is written, and a loaded tree keeps the file it has.
    if (templateDescriptions_)
        packWrapper->setTemplateDescriptions(*templateDescriptions_, sealing);

    return packWrapper->wrapper();
}

}
