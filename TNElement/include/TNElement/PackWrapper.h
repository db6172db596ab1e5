#pragma once

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoExtensions/PrettyJSONEncoder.h>
#include <TNZelvoExtensions/TNGenericNode.h>

#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {
struct TNProjectFiles;
}

namespace TNElement {

/// Whether a writer seals what it writes in the envelope with the pack's key.
enum class Sealing { plain, sealed };

/// The root folder of a pack package ("zelvopack"): the fixed names of its children, and the writers of
/// its single-file children. A reader wraps an opened package as it is; a writer starts from a new root
/// with the eight empty folders. No lock: one writer at a time.
///
/// Every writer replaces a child of the same name. When encoding or sealing fails, the error is thrown
/// and the root is as it was.
class PackWrapper {
public:
    class PackWrapperError : public std::runtime_error {
    public:
        enum class Kind { missingGenericItem, missingData };

        PackWrapperError(Kind kind, std::string identifier, TNZelvoExtensions::TNGenericItem::Kind itemKind);
        Kind kind() const { return kind_; }
        const std::string& identifier() const { return identifier_; }
        TNZelvoExtensions::TNGenericItem::Kind itemKind() const { return itemKind_; }

    private:
        Kind kind_;
        std::string identifier_;
        TNZelvoExtensions::TNGenericItem::Kind itemKind_;
    };

    static constexpr std::string_view packInfoFilename = "packInfo";
    static constexpr std::string_view componentsFilename = "components";
    static constexpr std::string_view librariesFilename = "libraries";
    static constexpr std::string_view themesFilename = "themes";
    static constexpr std::string_view templatesFilename = "templates";
    static constexpr std::string_view templateInfoFilename = "templateInfo";
    static constexpr std::string_view resourcesFilename = "resources";
    static constexpr std::string_view resourceInfoFilename = "resourceInfo";
    static constexpr std::string_view projectsFilename = "projects";
    static constexpr std::string_view projectsInfoFilename = "projectsInfo";
    static constexpr std::string_view componentTemplatesFilename = "componentTemplates";
    static constexpr std::string_view componentAssetsFilename = "componentAssets";
    static constexpr std::string_view templateDescriptionsFilename = "template-descriptions.json";

    /// A new root holding the empty folders "components", "componentTemplates", "componentAssets",
    /// "libraries", "themes", "templates", "resources" and "projects", and no file.
    explicit PackWrapper(TNZelvoExtensions::EncryptionKey encryptionKey);
    /// The given root as it is; nothing is checked or added.
    PackWrapper(std::shared_ptr<Platform::FileWrapper> wrapper, TNZelvoExtensions::EncryptionKey encryptionKey);

    const std::shared_ptr<Platform::FileWrapper>& wrapper() const { return wrapper_; }
    void setWrapper(std::shared_ptr<Platform::FileWrapper> wrapper) { wrapper_ = std::move(wrapper); }
    const TNZelvoExtensions::EncryptionKey& encryptionKey() const { return encryptionKey_; }

    /// Writes "template-descriptions.json" with the bytes as they are (sealed when asked).
    void setTemplateDescriptions(const Platform::Data& data, Sealing sealing);
    /// Writes "packInfo": the pack information as pretty JSON (sealed when asked).
    template <typename PackInfo>
    void setPackInfo(const PackInfo& info, Sealing sealing)
    {
        setFile(packInfoFilename, TNZelvoExtensions::pretty(Platform::JSONEncoder {}).encode(info), sealing);
    }
    /// Writes "projectsInfo": the project list as pretty JSON (sealed when asked).
    void setProjectsInfo(const TNZelvoExtensions::TNProjectFiles& projects, Sealing sealing);
    /// Writes the info file of the kind ("resourceInfo", "templateInfo", "projectsInfo"): the node as
    /// pretty JSON, or null without one (sealed when asked).
    void setGenericNode(const std::shared_ptr<TNZelvoExtensions::TNGenericNode<TNZelvoExtensions::TNGenericItem>>& node, TNZelvoExtensions::TNGenericItem::Kind kind, Sealing sealing);

    /// The item `identifier` in the folder of the kind ("resources", "templates", "projects"). Throws
    /// PackWrapperError (missingGenericItem, with the identifier and kind) when the folder or the item is
    /// missing, PackFormatError when the identifier is no child name.
    std::shared_ptr<Platform::FileWrapper> genericItemWrapper(const std::string& identifier, TNZelvoExtensions::TNGenericItem::Kind kind) const;

    static std::string_view infoFilename(TNZelvoExtensions::TNGenericItem::Kind kind);
    static std::string_view folderName(TNZelvoExtensions::TNGenericItem::Kind kind);

private:
    void setFile(std::string_view name, Platform::Data data, Sealing sealing);

    std::shared_ptr<Platform::FileWrapper> wrapper_;
    TNZelvoExtensions::EncryptionKey encryptionKey_;
};

}
