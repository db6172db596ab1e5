#pragma once

#include "TNElement/PackWrapper.h"

#include <TNZelvoExtensions/EncryptionKey.h>

#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>
#include <Platform/JSONCoding.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TNZelvoIL {
class Context;
}

namespace TNElement {

struct TemplateInfo;
struct AssetInfo;
struct LibraryInfo;
struct CollectionInfo;
class PropertyInfo;
struct MCPCuratedCatalog;

/// The folder of one element inside a pack's "components" folder: the names of its children, their
/// writers and the hooks reader. JSON children are pretty JSON, sealed with the element's key when asked;
/// readers take them sealed or plain. The icons, assets, library files and banner layers are never sealed.
///
/// Every writer replaces a child of the same name; when encoding or sealing fails, the error is thrown and
/// the folder is as it was. No lock: one writer at a time, before the element is shared.
class ElementFileWrapper {
public:
    class ElementFileWrapperError : public std::runtime_error {
    public:
        /// Only `unableToEncodeHooks` is thrown.
        enum class Kind { missingData, unableToEncodeHooks };
        explicit ElementFileWrapperError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    static constexpr std::string_view iconFilename = "icon.pdf";
    static constexpr std::string_view iconDarkFilename = "icon-dark.pdf";
    static constexpr std::string_view paletteIconFilename = "paletteIcon.pdf";
    static constexpr std::string_view paletteIconDarkFilename = "paletteIcon-dark.pdf";
    static constexpr std::string_view templateInfoFilename = "templateInfo";
    static constexpr std::string_view templatesFilename = "templates";
    static constexpr std::string_view assetsInfoFilename = "assetsInfo";
    static constexpr std::string_view assetsFilename = "assets";
    static constexpr std::string_view librariesInfoFilename = "libraryInfo";
    static constexpr std::string_view librariesFilename = "libraries";
    static constexpr std::string_view collectionsInfoFilename = "collectionsInfo";
    static constexpr std::string_view collectionsFilename = "collections";
    static constexpr std::string_view propertyInfoFilename = "propertyInfo";
    static constexpr std::string_view aiPropertyInfoFilename = "aiPropertyInfo";
    static constexpr std::string_view defaultValuesFilename = "defaultValues";
    static constexpr std::string_view hooksFilename = "hooks.js";

    /// The existing element folder as it is; nothing is added.
    ElementFileWrapper(std::shared_ptr<Platform::FileWrapper> wrapper, TNZelvoExtensions::EncryptionKey encryptionKey);
    /// A new folder named `filename` (the element identifier) holding the empty folders "templates",
    /// "assets", "libraries" and "collections". Throws PackFormatError when the name is no child name.
    ElementFileWrapper(const std::string& filename, TNZelvoExtensions::EncryptionKey encryptionKey);

    const std::shared_ptr<Platform::FileWrapper>& wrapper() const { return wrapper_; }
    const TNZelvoExtensions::EncryptionKey& encryptionKey() const { return encryptionKey_; }

    void setTemplateInfo(const TemplateInfo& info, Sealing sealing);
    void setAssetInfo(const AssetInfo& info, Sealing sealing);
    void setLibraryInfo(const LibraryInfo& info, Sealing sealing);
    void setCollectionInfo(const CollectionInfo& info, Sealing sealing);
    void setPropertyInfo(const PropertyInfo& info, Sealing sealing);
    void setAIPropertyInfo(const MCPCuratedCatalog& catalog, Sealing sealing);
    /// Throws Platform::EncodingError while the context's values are deferred.
    void setDefaultValues(const TNZelvoIL::Context& values, Sealing sealing);
    /// Throws ElementFileWrapperError (unableToEncodeHooks) when the script is not valid UTF-8.
    void setHooks(const std::string& script, Sealing sealing);

    /// The hooks script: the child opened with the key, or else taken as plain text; absent when the text
    /// is not UTF-8. Throws FileWrapperError (fileNotFound) when there is no such child or it is a folder.
    std::optional<std::string> hooks() const;

    /// Seals (when asked) and stores `data` as the child `name`, replacing one of that name.
    void setFile(std::string_view name, Platform::Data data, Sealing sealing);

private:
    template <typename T>
    void setJSON(std::string_view name, const T& value, Sealing sealing);

    std::shared_ptr<Platform::FileWrapper> wrapper_;
    TNZelvoExtensions::EncryptionKey encryptionKey_;
};

}
