/*
 * Brings the package folder of an element up to date with the parts held in memory and returns
 * that folder. An existing folder is updated in place, otherwise a new one is made under the
 * element's identifier. Parts the element does not hold are passed over, so what the folder
 * already has for them stays. Templates, assets, libraries and collections are written only where
 * their subfolder exists, and the files of the first three are added only when the name is not
 * taken yet. The sealing choice is handed on to the information files and applied to compiled
 * templates.
 */
#include "TNElement/Element.h"

#include "TNElement/PackChildren.h"
#include "TNElement/PropertyGroup.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/PrettyJSONEncoder.h>
#include <TNZelvoExtensions/TNZelvoEncryption.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplate.h>

namespace TNElement {

namespace {

using Platform::FileWrapper;

/// The named child folder; null when missing or no folder.
std::shared_ptr<FileWrapper> folderNamed(const FileWrapper& parent, std::string_view name)
{
    auto child = childNamed(parent, name);
    // A regular file of this name counts as missing, so the caller skips that part instead of
    // failing.
    return child && child->isDirectory() ? child : nullptr;
}

/// Stores a file the element carries as it is (icons, banner layers, assets, library files).
void storeFile(FileWrapper& folder, const std::string& name, std::shared_ptr<FileWrapper> file, const std::string& path)
{
    // Both checks come before the file joins the folder, so a refused file leaves the folder as it
    // was.
    checkedChildName(name);
    refuseSymbolicLinks(*file, path);
    setChild(folder, name, std::move(file));
}

}

std::shared_ptr<FileWrapper> Element::makeFileWrapper(Sealing sealing)
{
    // The identifier names the folder, so it is checked before the lock is taken and before
    // anything is changed.
    const auto& identifier = info_->identifier;
    if (identifier.empty())
        throw ElementError(ElementError::Kind::invalidIdentifier);
    checkedChildName(identifier);

    // Held until the return, so the parts and wrapper_ stay consistent with each other while they
    // are written.
    std::unique_lock write(lock_);
    auto folder = wrapper_ ? wrapper_ : std::make_shared<ElementFileWrapper>(identifier, encryptionKey_);
    auto& root = *folder->wrapper();
    auto path = [&](std::string_view name) { return childPath(name); };

    if (converted_) {
        // The table points at the members instead of copying the shared pointers. An icon that is
        // null is skipped below, which keeps a file of that name already in the folder.
        const std::pair<const std::shared_ptr<FileWrapper>*, std::string_view> icons[] {
            { &converted_->iconWrapper, ElementFileWrapper::iconFilename },
            { &converted_->darkIconWrapper, ElementFileWrapper::iconDarkFilename },
            { &converted_->paletteIconWrapper, ElementFileWrapper::paletteIconFilename },
            { &converted_->darkPaletteIconWrapper, ElementFileWrapper::paletteIconDarkFilename },
        };
        for (const auto& [icon, name] : icons) {
            if (*icon)
                storeFile(root, std::string(name), *icon, path(name));
        }
    }

    // Two levels are tested here and in the next two steps: the part may not be held at all, or be
    // held without a value. Neither case writes anything. Hooks have one level only.
    if (defaultValues_ && *defaultValues_)
        folder->setDefaultValues(**defaultValues_, sealing);
    if (propertyInfo_ && *propertyInfo_)
        folder->setPropertyInfo(**propertyInfo_, sealing);
    if (catalog_ && *catalog_)
        folder->setAIPropertyInfo(**catalog_, sealing);
    if (hooks_)
        folder->setHooks(*hooks_, sealing);

    if (bannerLayers_) {
        for (const auto& layer : *bannerLayers_) {
            // A layer without a wrapper, or whose wrapper is not a regular file, has no bytes to
            // store and is passed over.
            const auto* contents = layer.wrapper ? layer.wrapper->regularFileContents() : nullptr;
            if (!contents)
                continue;
            // A new file is made from the bytes, so the folder does not share the layer's own
            // wrapper object.
            storeFile(root, layer.filename, FileWrapper::regularFile(*contents), path(layer.filename));
        }
    }

    if (templates_) {
        if (auto templatesFolder = folderNamed(root, ElementFileWrapper::templatesFilename)) {
            folder->setTemplateInfo(TemplateInfo { *templates_ }, sealing);
            for (const auto& record : *templates_) {
                auto name = record->ilFilename();
                checkedChildName(name);
                // This also covers two records with the same file name: the second finds the file
                // of the first and is not compiled.
                if (TNZelvoExtensions::contains(*templatesFolder, name))
                    continue;
                auto compiled = record->compiledTemplate();
                auto bytes = TNZelvoExtensions::pretty(Platform::JSONEncoder {}).encode(*compiled);
                // Encryption comes last, over the finished JSON text; the other way round there
                // would be no JSON left to format.
                if (sealing == Sealing::sealed)
                    bytes = TNZelvoExtensions::encrypted(bytes, encryptionKey_);
                setChild(*templatesFolder, name, FileWrapper::regularFile(std::move(bytes)));
            }
        }
    }

    if (assetInfo_) {
        if (auto assetsFolder = folderNamed(root, ElementFileWrapper::assetsFilename)) {
            folder->setAssetInfo(*assetInfo_, sealing);
            for (const auto& asset : assetInfo_->assets) {
                auto name = asset->filename();
                checkedChildName(name);
                // An asset without a wrapper has no file to copy, yet it stays listed in the asset
                // information written above.
                if (TNZelvoExtensions::contains(*assetsFolder, name) || !asset->wrapper())
                    continue;
                storeFile(*assetsFolder, name, asset->wrapper(), path(std::string(ElementFileWrapper::assetsFilename) + "/" + name));
            }
        }
    }

    if (libraryInfo_) {
        if (auto librariesFolder = folderNamed(root, ElementFileWrapper::librariesFilename)) {
            folder->setLibraryInfo(*libraryInfo_, sealing);
            for (const auto& library : libraryInfo_->custom) {
                auto name = library->storedFilename();
                checkedChildName(name);
                if (TNZelvoExtensions::contains(*librariesFolder, name) || !library->wrapper())
                    continue;
                storeFile(*librariesFolder, name, library->wrapper(), path(std::string(ElementFileWrapper::librariesFilename) + "/" + name));
            }
        }
    }

    if (collectionInfo_ && folderNamed(root, ElementFileWrapper::collectionsFilename))
        folder->setCollectionInfo(*collectionInfo_, sealing);

    // Set only after the steps above have succeeded, so a newly made folder is not kept when one
    // of them throws.
    wrapper_ = folder;
    return folder->wrapper();
}

}
