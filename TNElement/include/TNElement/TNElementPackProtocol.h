#pragma once

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoExtensions/TNGenericNode.h>

#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/URL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNZelvoExtensions {
class TNAssetPackage;
class TNResources;
struct TNProjectFiles;
}

namespace TNElement {

class TNElementProtocol;
class TNElementAssetProtocol;
class TNElementTemplateProtocol;
class TNThemeProtocol;
/// A global of a pack; packs of this system have none.
class TNGlobalProtocol;

/// The content of one generated item: its template bytes, its folder and the key of its files.
struct GenericItemContent {
    Platform::Data data;
    std::shared_ptr<Platform::FileWrapper> wrapper;
    TNZelvoExtensions::EncryptionKey encryptionKey;
};

/// How the host and the other subsystems see a pack, packaged or dev. Maps are walked in sorted key order.
class TNElementPackProtocol {
public:
    using Node = TNZelvoExtensions::TNGenericNode<TNZelvoExtensions::TNGenericItem>;

    virtual ~TNElementPackProtocol() = default;

    virtual std::string identifier() const = 0;
    virtual std::string name() const = 0;
    virtual std::optional<Platform::URL> url() const = 0;
    virtual std::string author() const = 0;
    virtual std::int64_t version() const = 0;
    virtual std::int64_t build() const = 0;
    /// The help link of the first element (in identifier order) that has one.
    std::optional<Platform::URL> packHelpURL() const;
    virtual std::map<std::string, std::shared_ptr<const TNElementProtocol>> components() const = 0;
    virtual std::map<std::string, std::vector<std::shared_ptr<const TNElementProtocol>>> componentGroups() const = 0;
    virtual std::map<std::string, std::shared_ptr<const TNGlobalProtocol>> globals() const = 0;
    virtual std::map<std::string, std::vector<std::shared_ptr<const TNGlobalProtocol>>> globalGroups() const = 0;
    virtual std::string componentAssetsPath() const = 0;
    virtual std::vector<std::shared_ptr<const TNZelvoExtensions::TNAssetPackage>> assetPackages() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementAssetProtocol>> sharedAssets() const = 0;
    virtual std::vector<std::shared_ptr<const TNElementTemplateProtocol>> sharedTemplates() const = 0;
    virtual std::map<std::string, std::shared_ptr<const TNThemeProtocol>> themes() const = 0;
    virtual std::optional<TNZelvoExtensions::TNProjectFiles> projectFiles() const = 0;
    virtual Node::NodePtr rootPrefabNode() const = 0;
    virtual std::shared_ptr<TNZelvoExtensions::TNResources> packResources() const = 0;
    virtual GenericItemContent genericItemContent(const std::string& identifier, TNZelvoExtensions::TNGenericItem::Kind kind) const = 0;
    virtual std::optional<Platform::Data> templateDescriptions() const = 0;
    /// The pack's template descriptions for assistants; absent when it has none.
    virtual std::optional<Platform::Data> templateLLMDescriptionsData() const { return templateDescriptions(); }
};

}
