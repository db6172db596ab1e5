/*
 * Converts a development element, read from its source folder, into the element that gets
 * published. Element::make() gathers templates, properties, hooks, pictures, assets, libraries and
 * collections into one Contents value and constructs the element last, so a failure on the way
 * yields no partial element. PropertyGroup::make() and Collection::make() convert the nested
 * parts, and their exceptions travel up through Element::make(), which reports them to the
 * callback and throws them on.
 */
#include "TNElement/Element.h"

#include "TNElement/DevPackSource.h"
#include "TNElement/DevProperties.h"
#include "TNElement/MCPCuratedCatalogCompiler.h"
#include "TNElement/PropertyGroup.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/TNTemplate.h>

#include <Platform/AnyValue.h>
#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>

#include <filesystem>
#include <set>

namespace TNElement {

namespace {

/// The file of that name in the element folder; null when it cannot be read.
std::shared_ptr<Platform::FileWrapper> optionalFile(const Platform::URL& folder, std::string_view name)
{
    // An unreadable file is treated the same as a missing one, which suits pictures the element
    // can do without.
    try {
        return Platform::FileWrapper::read(folder.appendingPathComponent(name));
    } catch (const std::exception&) {
        return nullptr;
    }
}

/// The file of that name when something is there; its read error is thrown.
std::shared_ptr<Platform::FileWrapper> presentFile(const Platform::URL& folder, std::string_view name)
{
    auto url = folder.appendingPathComponent(name);
    std::error_code error;
    // The status is that of the link itself, not its target. A link pointing nowhere therefore
    // counts as present, and the read below reports the problem instead of the picture silently
    // disappearing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(url.fileSystemPath(), error)))
        return nullptr;
    return Platform::FileWrapper::read(url);
}

}

std::shared_ptr<const PropertyGroup> PropertyGroup::make(const Dev::PropertyGroup& devGroup)
{
    auto group = std::make_shared<PropertyGroup>();
    group->title = devGroup.title;
    group->icon = devGroup.icon;
    group->properties = Dev::Property::elementProperties(devGroup.properties);
    // Validation runs on the converted properties, before the group is handed out, so an exception
    // from it means no group is returned.
    for (const auto& property : group->properties)
        validate(*property);
    return group;
}

std::shared_ptr<Collection> Collection::make(const Dev::CollectionSource& devCollection)
{
    // A collection must declare its properties, even if it also brings default items.
    if (!devCollection.properties)
        throw TNDevError(TNDevError::Kind::missingCollectionProperties);
    std::vector<std::shared_ptr<const PropertyGroup>> groups;
    for (const auto& group : devCollection.properties->groups)
        groups.push_back(PropertyGroup::make(group));

    // Absent defaults and an empty list stay distinct: the optional is filled only when the source
    // has a defaults entry.
    std::optional<std::vector<DefaultItem>> defaultItems;
    if (devCollection.defaults) {
        defaultItems.emplace();
        for (const auto& item : *devCollection.defaults) {
            // Entries that are not JSON objects have no named fields and are skipped without an
            // error.
            if (!item.is_object())
                continue;
            DefaultItem fields;
            for (const auto& [name, value] : item.items()) {
                // A null is no value at all; a value that cannot be a context value is left out.
                if (value.is_null())
                    continue;
                try {
                    auto converted = TNZelvoIL::ContextValue::converted(Platform::AnyValue::fromJSON(value), TNZelvoIL::ContextValue::Conversion::plain, name);
                    // Each field is stored as its own encoded JSON, keyed by field name. A failure
                    // in converting or encoding drops that field alone; the rest of the item
                    // survives.
                    if (converted)
                        fields[name] = Platform::JSONEncoder().encode(*converted);
                } catch (const std::exception&) {
                }
            }
            // Items left with no fields are dropped. Defaults of [5, {"b": null}] thus give a
            // present but empty list: 5 is not an object, and the null leaves the second item
            // without fields.
            if (!fields.empty())
                defaultItems->push_back(std::move(fields));
        }
    }

    // The uuid stands in only when the collection has no info at all; with info present, its
    // identifier is used as it is.
    std::string identifier = devCollection.info ? devCollection.info->identifier : devCollection.uuid;
    std::string title = devCollection.info && devCollection.info->title ? *devCollection.info->title : "Untitled";
    return std::make_shared<Collection>(std::move(identifier), std::move(title), std::move(groups), std::move(defaultItems));
}

std::shared_ptr<Element> Element::make(const Dev::ElementSource& devElement, const std::string& sharedHooks, const TNZelvoExtensions::EncryptionKey& encryptionKey,
    const std::function<void(Dev::ConverterCallbackType, const Dev::ElementSource&, std::exception_ptr)>& callback)
{
    auto report = [&](Dev::ConverterCallbackType type, std::exception_ptr error) {
        // Calling an empty std::function throws, so callers may pass none and the conversion still
        // runs.
        if (callback)
            callback(type, devElement, std::move(error));
    };
    report(Dev::ConverterCallbackType::addComponent, nullptr);

    try {
        const auto* devInfo = devElement.info ? &*devElement.info : nullptr;
        bool hidden = devInfo && devInfo->hidden.value_or(false);
        // A hidden element stores no layer pictures, so its information lists none either.
        std::vector<TNZelvoExtensions::BannerLayer> bannerLayers = hidden ? std::vector<TNZelvoExtensions::BannerLayer> {} : devElement.bannerLayers;
        auto info = ElementInfo::make(devInfo, bannerLayers);

        // Without templates the element carries its information only; properties, hooks, pictures
        // and the other parts are not looked at.
        if (!devElement.templates)
            return std::make_shared<Element>(info, Contents {}, encryptionKey);

        Contents contents;
        // Each file keeps the scope of its folder, so page-level files publish as page templates.
        for (const auto& file : devElement.templates->templates)
            contents.templateInfo.templates.push_back(Template::make(file, file.scope, encryptionKey));
        for (const auto& file : devElement.templates->includes)
            contents.templateInfo.templates.push_back(Template::make(file, Template::FileScope::include, encryptionKey));
        for (const auto& file : devElement.templates->backendTemplates)
            contents.templateInfo.templates.push_back(Template::make(file, Template::FileScope::backend, encryptionKey));
        // Names must be unique across page templates, includes and backend templates together, not
        // just within each group. A template and an include both called "item.html" are refused,
        // since includes() finds its records by filename alone.
        std::set<std::string> names;
        for (const auto& record : contents.templateInfo.templates) {
            if (!names.insert(record->filename()).second)
                throw TNDevError(TNDevError::Kind::duplicateTemplateName, devElement.url);
        }

        // Only the files in the templates list count here, not includes or backend templates. A
        // file without a compiled template counts as having no dynamic dropzones.
        bool dynamicDropzones = false;
        for (const auto& file : devElement.templates->templates)
            dynamicDropzones = dynamicDropzones || (file.compiledTemplate && file.compiledTemplate->hasDynamicDropzones());
        // Set after info was created but before the element is constructed from it, so the flag is
        // part of the element from the start.
        info->hasDynamicDropzones = dynamicDropzones;

        if (devElement.properties) {
            auto propertyInfo = std::make_shared<PropertyInfo>();
            for (const auto& group : devElement.properties->groups)
                propertyInfo->groups.push_back(PropertyGroup::make(group));
            contents.propertyInfo = propertyInfo;
            auto compiled = MCPCuratedCatalogCompiler::compile(*devElement.properties);
            contents.aiPropertyInfo = compiled.catalog;
            // Issues from the catalog compiler are printed and do not stop the conversion; the
            // catalog is kept alongside them.
            for (const auto& issue : compiled.issues)
                Platform::printLine("[MCP AI] " + info->identifier + "." + issue.property + ": " + issue.message);
            contents.defaultValues = devElement.properties->defaultValues();
        } else {
            // An element without properties gets an empty context, not a null one.
            contents.defaultValues = TNZelvoIL::Context::make();
        }

        // Joined as the dev element previews them: a shared script ending in a line comment must not
        // swallow the element's first line.
        if (devElement.hooks)
            contents.hooks = sharedHooks.empty() ? *devElement.hooks : sharedHooks + "\n" + *devElement.hooks;

        contents.iconWrapper = optionalFile(devElement.url, ElementFileWrapper::iconFilename);
        contents.darkIconWrapper = optionalFile(devElement.url, ElementFileWrapper::iconDarkFilename);
        if (!hidden) {
            // Layers take precedence: the palette pictures are looked for only when there are
            // none. Unlike the icons above, a palette picture that exists but cannot be read fails
            // the whole conversion.
            if (!bannerLayers.empty()) {
                contents.bannerLayers = bannerLayers;
            } else {
                contents.paletteIconWrapper = presentFile(devElement.url, ElementFileWrapper::paletteIconFilename);
                contents.darkPaletteIconWrapper = presentFile(devElement.url, ElementFileWrapper::paletteIconDarkFilename);
            }
        }

        if (devElement.assets) {
            // Site and page assets end up in one list, site assets first; the second argument is
            // what tells them apart.
            for (const auto& url : devElement.assets->siteAssets)
                contents.assetInfo.assets.push_back(Asset::make(url, true, true));
            for (const auto& url : devElement.assets->pageAssets)
                contents.assetInfo.assets.push_back(Asset::make(url, false, true));
        }

        // The libraries the dev element answers while previewed travel with it (the icon font).
        if (devInfo && devInfo->libraries) {
            for (const auto& library : *devInfo->libraries) {
                // A library with no name, or with a name builtInLibrary() does not know, is passed
                // over without an error.
                if (auto builtIn = library.name ? builtInLibrary(*library.name) : std::nullopt)
                    contents.libraryInfo.standard.push_back(std::make_shared<StandardLibrary>(*builtIn));
            }
        }

        if (devElement.collections) {
            for (const auto& collection : *devElement.collections)
                contents.collectionInfo.collections.push_back(Collection::make(collection));
        }

        // Contents is moved from here, so anything still to be added must be set above this line.
        auto element = std::make_shared<Element>(info, std::move(contents), encryptionKey);
        report(Dev::ConverterCallbackType::componentCompleted, nullptr);
        return element;
    } catch (...) {
        // The callback receives the same exception that is then rethrown, so the caller still has
        // to handle the failure itself.
        report(Dev::ConverterCallbackType::componentFailed, std::current_exception());
        throw;
    }
}

}
