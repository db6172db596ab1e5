/*
 * Gives access to one element of a pack, reading its children from the folder wrapper on first use
 * and keeping the results. An element is built either over a folder, or from converted contents
 * that fill the caches at once and need no folder. Most readers go through guardedRead, which
 * guards the caches with one shared lock; the script has its own variant, since its absence must
 * not be remembered. Icons take another path: they are read from disk through the URL and composed
 * once for each kind.
 */
#include "TNElement/Element.h"

#include "ChildDecoding.h"

#include "TNElement/PackChildren.h"
#include "TNElement/PropertyGroup.h"

#include <TNZelvoExtensions/DataHelpers.h>
#include <TNZelvoExtensions/EncryptedDecoding.h>
#include <TNZelvoExtensions/FileWrapperHelpers.h>
#include <TNZelvoIL/Context.h>

#include <Platform/UUID.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace TNElement {

namespace {

std::string errorText(Element::ElementError::Kind kind)
{
    using Kind = Element::ElementError::Kind;
    switch (kind) {
    case Kind::invalidIdentifier: return "The element identifier is no file name";
    case Kind::missingTemplates: return "The element has no templates folder";
    case Kind::missingAssets: return "The element has no assets folder";
    case Kind::missingLibraries: return "The element has no libraries folder";
    case Kind::missingElementWrapper: return "The element has no folder";
    case Kind::missingCollectionInfo: return "The element has no collection information";
    case Kind::missingProperties: return "The element has no properties";
    case Kind::missingEditorContent: return "The element has no editor content";
    }
    // Reached only by a value outside the enumeration; the message is then empty.
    return {};
}

/// The named child folder; null when there is none or the child is no folder.
std::shared_ptr<Platform::FileWrapper> childFolder(const Platform::FileWrapper& folder, std::string_view name)
{
    auto child = childNamed(folder, name);
    return child && child->isDirectory() ? child : nullptr;
}

/// A PDF of one empty page: drawn over a background it leaves the background alone.
const TNZelvoExtensions::PDFDocument& blankPDF()
{
    // Built once on first use and shared afterwards; the language makes this initialisation
    // thread-safe.
    static const std::shared_ptr<TNZelvoExtensions::PDFDocument> document = [] {
        std::vector<std::string> objects {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
        };
        std::string pdf = "%PDF-1.4\n";
        // A PDF cross-reference table needs the byte position at which each object starts, so it
        // is noted just before the object is appended.
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        std::size_t xref = pdf.size();
        // The table counts one entry more than there are objects, because entry 0 is the head of
        // the free list: three objects give "0 4".
        pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (auto offset : offsets) {
            // A table entry must be exactly 20 bytes: 10 digits, a space, 5 digits, a space, the
            // letter n, a space and a newline. The 21st byte holds the terminator.
            char line[21];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            pdf += line;
        }
        pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return TNZelvoExtensions::PDFDocument::fromData(Platform::dataFromString(pdf));
    }();
    return *document;
}

}

Element::ElementError::ElementError(Kind kind)
    : std::runtime_error(errorText(kind))
    , kind_(kind)
{
}

std::string_view iconFilename(IconAppearance appearance, IconPlacement placement)
{
    if (placement == IconPlacement::palette)
        return appearance == IconAppearance::dark ? ElementFileWrapper::paletteIconDarkFilename : ElementFileWrapper::paletteIconFilename;
    return appearance == IconAppearance::dark ? ElementFileWrapper::iconDarkFilename : ElementFileWrapper::iconFilename;
}

// The uuid is drawn anew for each object, so it identifies this instance and not the element in
// the pack; two loads of the same folder differ.
Element::Element(std::shared_ptr<const ElementInfo> info, std::optional<Platform::URL> url, std::shared_ptr<ElementFileWrapper> wrapper, TNZelvoExtensions::EncryptionKey encryptionKey)
    : encryptionKey_(std::move(encryptionKey))
    , uuid_(Platform::UUID::random().uuidString())
    , url_(std::move(url))
    , wrapper_(std::move(wrapper))
    , info_(std::move(info))
{
}

// Builds an element with neither URL nor folder. The caches filled here answer the readers, and a
// reader whose cache stays empty takes its path for a missing folder. The icon images show a blank
// page over their background.
Element::Element(std::shared_ptr<const ElementInfo> info, Contents contents, TNZelvoExtensions::EncryptionKey encryptionKey)
    : encryptionKey_(std::move(encryptionKey))
    , uuid_(Platform::UUID::random().uuidString())
    , info_(std::move(info))
{
    templates_ = contents.templateInfo.templates;
    assetInfo_ = contents.assetInfo;
    libraryInfo_ = contents.libraryInfo;
    collectionInfo_ = contents.collectionInfo;
    // Left unset when absent, so that propertyGroups reports missing properties. The default
    // values below are treated the same way.
    if (contents.propertyInfo)
        propertyInfo_ = contents.propertyInfo;
    catalog_ = contents.aiPropertyInfo;
    if (contents.defaultValues)
        defaultValues_ = contents.defaultValues;
    hooks_ = contents.hooks;
    if (contents.bannerLayers)
        bannerLayers_ = contents.bannerLayers;
    // Has to come last, since the contents are moved from here and the lines above still copy out
    // of them.
    converted_ = std::move(contents);
}

std::shared_ptr<const ElementFileWrapper> Element::wrapper() const
{
    std::shared_lock look(lock_);
    return wrapper_;
}

// The path of a child inside the pack, used in error messages: "hooks" of the element "text"
// becomes "components/text/hooks".
std::string Element::childPath(std::string_view name) const
{
    return "components/" + info_->identifier + "/" + std::string(name);
}

// Looks under the shared lock first, so readers of a filled cache do not block each other, and
// only then takes the exclusive lock. load runs while that lock is held, so it may touch the
// caches directly but must not call wrapper() or another reader that takes lock_, or the thread
// would lock itself out.
template <typename T, typename Load>
T Element::guardedRead(std::optional<T>& cache, Load&& load) const
{
    {
        std::shared_lock look(lock_);
        if (cache)
            return *cache;
    }
    std::unique_lock fill(lock_);
    // Another thread may have filled the cache between the two locks, so it is checked again
    // before loading.
    if (cache)
        return *cache;
    // Stored only when the whole read succeeded: a failure keeps nothing, so every call fails alike.
    T value = load();
    cache = value;
    return value;
}

// Decodes the list of templates and then ties each record to the templates folder. The folder is
// required even when the list is empty, unlike those for assets and libraries.
std::vector<std::shared_ptr<Template>> Element::templateRecords() const
{
    return guardedRead(templates_, [&] {
        if (!wrapper_)
            throw ElementError(ElementError::Kind::missingTemplates);
        // Counted before the read is tried, so failed reads count as well. The exclusive lock is
        // held at this point.
        ++childReads_;
        const auto& root = *wrapper_->wrapper();
        auto info = detail::decodeChild<TemplateInfo>(TNZelvoExtensions::childWrapperContent(root, ElementFileWrapper::templateInfoFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::templateInfoFilename));
        auto folder = childFolder(root, ElementFileWrapper::templatesFilename);
        if (!folder)
            throw ElementError(ElementError::Kind::missingTemplates);
        for (const auto& record : info.templates)
            record->attach(*folder, encryptionKey_);
        return info.templates;
    });
}

// Returns a reference into the cache instead of a copy, so it must not be used after the element
// is gone.
const std::vector<std::shared_ptr<Template>>& Element::templateList() const
{
    {
        std::shared_lock look(lock_);
        if (templates_)
            return *templates_;
    }
    // Called for its effect on the cache: it either fills templates_ or throws, so the dereference
    // below has a value.
    templateRecords();
    return *templates_;
}

AssetInfo Element::assetInfo() const
{
    return guardedRead(assetInfo_, [&] {
        if (!wrapper_)
            throw ElementError(ElementError::Kind::missingAssets);
        ++childReads_;
        const auto& root = *wrapper_->wrapper();
        auto info = detail::decodeChild<AssetInfo>(TNZelvoExtensions::childWrapperContent(root, ElementFileWrapper::assetsInfoFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::assetsInfoFilename));
        auto folder = childFolder(root, ElementFileWrapper::assetsFilename);
        // A missing folder is accepted as long as the record names no assets; otherwise the files
        // it promises could not be found.
        if (!folder) {
            if (!info.assets.empty())
                throw ElementError(ElementError::Kind::missingAssets);
            return info;
        }
        for (const auto& asset : info.assets)
            asset->attach(*folder);
        return info;
    });
}

LibraryInfo Element::libraryInfo() const
{
    return guardedRead(libraryInfo_, [&] {
        if (!wrapper_)
            throw ElementError(ElementError::Kind::missingLibraries);
        ++childReads_;
        const auto& root = *wrapper_->wrapper();
        auto info = detail::decodeChild<LibraryInfo>(TNZelvoExtensions::childWrapperContent(root, ElementFileWrapper::librariesInfoFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::librariesInfoFilename));
        auto folder = childFolder(root, ElementFileWrapper::librariesFilename);
        if (!folder) {
            // Only custom libraries are attached to files in the folder, so only they make it
            // necessary.
            if (!info.custom.empty())
                throw ElementError(ElementError::Kind::missingLibraries);
            return info;
        }
        for (const auto& library : info.custom)
            library->attach(*folder);
        return info;
    });
}

CollectionInfo Element::collectionInfo() const
{
    return guardedRead(collectionInfo_, [&] {
        if (!wrapper_)
            throw ElementError(ElementError::Kind::missingElementWrapper);
        ++childReads_;
        return detail::decodeChild<CollectionInfo>(TNZelvoExtensions::childWrapperContent(*wrapper_->wrapper(), ElementFileWrapper::collectionsInfoFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::collectionsInfoFilename));
    });
}

// Fills two caches: the decoded schema, and the adapters made from it. A converted element starts
// with the first alone, so the adapters are still built here on the first call.
std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> Element::propertyGroups() const
{
    return guardedRead(propertyGroups_, [&] {
        std::shared_ptr<const PropertyInfo> info;
        if (propertyInfo_) {
            // A converted element holds its schema without a folder.
            info = *propertyInfo_;
        } else {
            if (!wrapper_)
                throw ElementError(ElementError::Kind::missingProperties);
            ++childReads_;
            info = detail::decodeChild<std::shared_ptr<const PropertyInfo>>(TNZelvoExtensions::childWrapperContent(*wrapper_->wrapper(), ElementFileWrapper::propertyInfoFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::propertyInfoFilename));
            // Written directly, which is allowed because guardedRead holds the exclusive lock
            // around this function.
            propertyInfo_ = info;
        }
        std::vector<std::shared_ptr<const TNElementPropertyGroupProtocol>> groups;
        groups.reserve(info->groups.size());
        for (const auto& group : info->groups)
            groups.push_back(std::make_shared<const PropertyGroup::Proxy>(group));
        return groups;
    });
}

std::shared_ptr<const TNZelvoIL::Context> Element::defaultValues() const
{
    return guardedRead(defaultValues_, [&]() -> std::shared_ptr<const TNZelvoIL::Context> {
        if (!wrapper_)
            throw ElementError(ElementError::Kind::missingProperties);
        ++childReads_;
        return detail::decodeChild<std::shared_ptr<TNZelvoIL::Context>>(TNZelvoExtensions::childWrapperContent(*wrapper_->wrapper(), ElementFileWrapper::defaultValuesFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::defaultValuesFilename));
    });
}

// Here nullopt is a result that is kept: the cache is an optional around an optional, so an
// element without a catalogue is not read again on each call. With no folder it is likewise none,
// not an error.
std::optional<MCPCuratedCatalog> Element::mcpCuratedCatalog() const
{
    return guardedRead(catalog_, [&]() -> std::optional<MCPCuratedCatalog> {
        if (!wrapper_)
            return std::nullopt;
        ++childReads_;
        try {
            return detail::decodeChild<MCPCuratedCatalog>(TNZelvoExtensions::childWrapperContent(*wrapper_->wrapper(), ElementFileWrapper::aiPropertyInfoFilename), wrapper_->encryptionKey(), childPath(ElementFileWrapper::aiPropertyInfoFilename));
        } catch (const std::exception&) {
            // A missing or unreadable catalogue means the element offers none.
            return std::nullopt;
        }
    });
}

// Follows the double check of guardedRead but not its storing, because only a script that was
// found may be kept.
std::optional<std::string> Element::hooks() const
{
    {
        std::shared_lock look(lock_);
        if (hooks_)
            return hooks_;
    }
    std::unique_lock fill(lock_);
    if (hooks_)
        return hooks_;
    if (!wrapper_)
        return std::nullopt;
    ++childReads_;
    std::optional<std::string> script;
    try {
        if (hooksSealing_ == Sealing::sealed) {
            // A sealed pack seals its scripts: one that does not open was altered, not written plain.
            auto bytes = TNZelvoExtensions::childWrapperContent(*wrapper_->wrapper(), ElementFileWrapper::hooksFilename);
            // Only the opening is wrapped here. A missing file is reported by the read above,
            // which passes this handler and reaches the outer one, where it means that there is no
            // script.
            try {
                bytes = TNZelvoExtensions::decrypted(bytes, wrapper_->encryptionKey());
            } catch (const std::exception&) {
                throw PackFormatError(PackFormatError::Kind::notSealed, childPath(ElementFileWrapper::hooksFilename));
            }
            script = TNZelvoExtensions::asUtf8String(bytes);
        } else {
            script = wrapper_->hooks();
        }
    } catch (const TNZelvoExtensions::FileWrapperError& error) {
        // No script yet; it may be added later, so nothing is kept.
        if (error.kind() == TNZelvoExtensions::FileWrapperError::Kind::fileNotFound)
            return std::nullopt;
        throw;
    }
    // The file exists but gave no text, which is an error and not the same as having no script.
    if (!script)
        throw PackFormatError(PackFormatError::Kind::notText, childPath(ElementFileWrapper::hooksFilename));
    hooks_ = script;
    return script;
}

// Pairs each layer described in the element's info with its image file, in the order of the
// descriptions. Both the folder and the descriptions are needed, and the lack of either throws.
std::vector<TNZelvoExtensions::BannerLayer> Element::readBannerLayers() const
{
    return guardedRead(bannerLayers_, [&] {
        if (!wrapper_ || !info_->bannerLayers)
            throw ElementError(ElementError::Kind::missingElementWrapper);
        ++childReads_;
        std::vector<TNZelvoExtensions::BannerLayer> layers;
        for (const auto& description : *info_->bannerLayers) {
            auto file = childNamed(*wrapper_->wrapper(), description.filename);
            // A layer whose file is missing is dropped, so the result can be shorter than the list
            // of descriptions.
            if (!file)
                continue;
            layers.emplace_back(description.filename, description.colorName, description.shade, file);
        }
        return layers;
    });
}

// The form of readBannerLayers that does not throw. A failure is not cached, so the next call
// tries again.
std::optional<std::vector<TNZelvoExtensions::BannerLayer>> Element::bannerLayers() const
{
    try {
        return readBannerLayers();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Reads the file from disk on each call; composedIcon does the caching. A null result lets it move
// on to the next variant.
std::shared_ptr<const TNZelvoExtensions::PDFDocument> Element::iconPDF(IconAppearance appearance, IconPlacement placement) const
{
    if (!url_)
        return nullptr;
    return TNZelvoExtensions::PDFDocument::fromFile(url_->appendingPathComponent(iconFilename(appearance, placement)).fileSystemPath());
}

// Tries the variants in order, draws the first one found over the background, and keeps the image
// for later calls. Each caller must pass the flag and the image that belong together, since the
// flag alone decides whether the work is done.
std::optional<Platform::Image> Element::composedIcon(std::once_flag& once, std::optional<Platform::Image>& image, TNZelvoExtensions::PDFIcon::Background background, std::initializer_list<std::pair<IconAppearance, IconPlacement>> variants) const
{
    std::call_once(once, [&] {
        std::shared_ptr<const TNZelvoExtensions::PDFDocument> document;
        for (const auto& [appearance, placement] : variants) {
            if ((document = iconPDF(appearance, placement)))
                break;
        }
        try {
            image = TNZelvoExtensions::PDFIcon::generateImage(background, document ? document.get() : &blankPDF());
        } catch (const std::exception&) {
            // The failure is kept as well: the function ends normally, so the flag counts as used
            // and later calls return nullopt without another try.
            image.reset();
        }
    });
    return image;
}

std::optional<Platform::Image> Element::iconImage() const
{
    using enum IconAppearance;
    using enum IconPlacement;
    return composedIcon(iconOnce_, iconImage_, TNZelvoExtensions::PDFIcon::Background::icon, { { light, element } });
}

std::optional<Platform::Image> Element::iconDarkImage() const
{
    using enum IconAppearance;
    using enum IconPlacement;
    // Without a dark file the light icon is drawn, but still over the dark background.
    return composedIcon(iconDarkOnce_, iconDarkImage_, TNZelvoExtensions::PDFIcon::Background::iconDark, { { dark, element }, { light, element } });
}

std::optional<Platform::Image> Element::paletteIconImage() const
{
    using enum IconAppearance;
    using enum IconPlacement;
    return composedIcon(paletteIconOnce_, paletteIconImage_, TNZelvoExtensions::PDFIcon::Background::palette, { { light, palette }, { light, element } });
}

std::optional<Platform::Image> Element::paletteIconDarkImage() const
{
    using enum IconAppearance;
    using enum IconPlacement;
    // The placement weighs more than the appearance: a light palette icon is preferred to a dark
    // element icon.
    return composedIcon(paletteIconDarkOnce_, paletteIconDarkImage_, TNZelvoExtensions::PDFIcon::Background::paletteDark,
        { { dark, palette }, { light, palette }, { dark, element }, { light, element } });
}

// Returns the raw bytes of exactly the variant asked for, with no fallback to another and no
// caching.
std::optional<Platform::Data> Element::iconData(IconAppearance appearance, IconPlacement placement) const
{
    if (!url_)
        return std::nullopt;
    auto path = url_->appendingPathComponent(iconFilename(appearance, placement)).fileSystemPath();
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // having no icon, and so does a folder of that name.
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    Platform::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set the bad state, so this catches only a real read
    // error, after which the bytes may be incomplete.
    if (file.bad())
        return std::nullopt;
    return bytes;
}

}
