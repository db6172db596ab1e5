/*
 * Answers questions about a pack from the maps and the information record filled while loading.
 * Lists and maps are returned as new containers of shared pointers to const items, so a caller may
 * change its container without touching the pack's own. The content of a single item is instead
 * read from the package folder on request and opened with the pack's key.
 */
#include "TNElement/Pack.h"

#include "ChildDecoding.h"

#include "TNElement/PackChildren.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoExtensions/TNResources.h>
#include <TNZelvoExtensions/URLHelpers.h>

namespace TNElement {

std::optional<Platform::URL> TNElementPackProtocol::packHelpURL() const
{
    // The map is ordered by identifier, so when several elements have a help link, the one with
    // the smallest identifier supplies it.
    for (const auto& [identifier, element] : components()) {
        if (auto help = element->helpURL())
            return help;
    }
    return std::nullopt;
}

std::string Pack::name() const
{
    if (!url_)
        return info_.identifier;
    // Swaps the extension: a pack at "Demo.zip" is named "Demo.zelvopack".
    return url_->deletingPathExtension().appendingPathExtension("zelvopack").lastPathComponent();
}

std::map<std::string, std::shared_ptr<const TNElementProtocol>> Pack::components() const
{
    return { components_.begin(), components_.end() };
}

std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> Pack::componentGroups() const
{
    std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> groups;
    for (const auto& [key, group] : info_.groups) {
        // Creates the group before its members are looked up, so a group without any known element
        // still appears, with an empty list.
        auto& elements = groups[key];
        for (const auto& identifier : group.elementIdentifiers) {
            // Identifiers without a loaded element are skipped; the others keep the order given by
            // the group.
            if (auto found = components_.find(identifier); found != components_.end())
                elements.push_back(found->second);
        }
    }
    return groups;
}

std::string Pack::componentAssetsPath() const
{
    // Without a URL there is no place on disk, and the path is empty.
    return url_ ? TNZelvoExtensions::componentAssets(*url_).path() : std::string();
}

std::vector<std::shared_ptr<const TNElementAssetProtocol>> Pack::sharedAssets() const
{
    std::vector<std::shared_ptr<const TNElementAssetProtocol>> assets;
    for (const auto& [name, asset] : sharedAssets_)
        assets.push_back(asset);
    return assets;
}

std::vector<std::shared_ptr<const TNElementTemplateProtocol>> Pack::sharedTemplates() const
{
    std::vector<std::shared_ptr<const TNElementTemplateProtocol>> templates;
    for (const auto& [name, record] : sharedTemplates_)
        templates.push_back(record);
    return templates;
}

std::map<std::string, std::shared_ptr<const TNThemeProtocol>> Pack::themes() const
{
    return { themes_.begin(), themes_.end() };
}

GenericItemContent Pack::genericItemContent(const std::string& identifier, TNZelvoExtensions::TNGenericItem::Kind kind) const
{
    if (!wrapper_)
        throw PackError(PackError::Kind::missingWrapper);
    auto folder = wrapper_->genericItemWrapper(identifier, kind);
    // Only prefabs have content to read here; other kinds end with the same error as a missing
    // wrapper.
    if (kind != TNZelvoExtensions::TNGenericItem::Kind::prefab)
        throw PackError(PackError::Kind::missingWrapper);
    auto file = childNamed(*folder, "template");
    // A missing entry and one that is not a regular file are treated alike, and this test is what
    // allows the dereference below.
    if (!file || !file->regularFileContents())
        throw PackError(PackError::Kind::missingWrapper);
    std::string path = std::string(PackWrapper::templatesFilename) + "/" + identifier + "/template";
    return { detail::openChild(*file->regularFileContents(), encryptionKey_, path), folder, encryptionKey_ };
}

std::shared_ptr<TNZelvoExtensions::TNResources> Pack::resources() const
{
    // The result is not null. A pack without resources gives a fresh empty object on each call, so
    // changes to that one are not kept; otherwise the caller shares the pack's own object.
    return info_.resources ? info_.resources : std::make_shared<TNZelvoExtensions::TNResources>();
}

std::shared_ptr<TNZelvoExtensions::TNResource> Pack::resource(const std::string& identifier) const
{
    // Goes to the record directly, so a pack without resources answers null without making an
    // empty object first.
    return info_.resources ? info_.resources->resource(identifier) : nullptr;
}

}
