#pragma once

#include "TNElement/Asset.h"
#include "TNElement/Template.h"

#include <TNZelvoExtensions/EncryptionKey.h>

#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>

#include <atomic>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace TNElement {

namespace Dev {
struct SharedTemplateFile;
}

/// The content a pack shares between its elements: templates, asset files and the rules for packaging
/// asset files into a page. JSON: {"assets", "templates", "assetPackagingInfo"}, all required.
struct PackShared {
    /// A template shared by a pack's elements: always markup, never page, each or include, without
    /// containers. Its compiled template lives in the pack's "componentTemplates" folder, named after the
    /// record with the extension "tnil", sealed or plain.
    ///
    /// Read from any thread once set up: cache hits share the lock; a load holds it alone and looks at
    /// the cache again first, so threads that missed together decode the file once.
    ///
    /// JSON: {"filename", "type", "scope"}, all required; other keys ("containers" too) ignored.
    class Template final : public TNElementTemplateProtocol {
    public:
        using FileType = ::TNElement::Template::FileType;
        using FileScope = ::TNElement::Template::FileScope;
        using TemplateError = ::TNElement::Template::TemplateError;

        Template(std::string filename, FileType type, FileScope scope);

        /// A record for a dev pack's shared template file: named after the file without its extension,
        /// type html whatever the extension, holding the compiled template as plain compact JSON. Throws
        /// TNDevError (invalidTemplate, with the file's URL) when the file has no compiled template.
        static std::shared_ptr<Template> make(const Dev::SharedTemplateFile& devTemplate, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey);

        static std::shared_ptr<Template> decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;

        FileType type() const { return type_; }
        FileScope scope() const { return scope_; }
        std::string ilFilename() const;

        void attach(std::shared_ptr<Platform::FileWrapper> wrapper, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey);
        /// Attaches the child of `componentTemplatesFolder` named ilFilename() (none when missing or no
        /// child name) and the key. Before sharing only.
        void attach(const Platform::FileWrapper& componentTemplatesFolder, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey);
        const std::shared_ptr<Platform::FileWrapper>& wrapper() const { return wrapper_; }
        const std::optional<TNZelvoExtensions::EncryptionKey>& encryptionKey() const { return encryptionKey_; }
        unsigned ilReadCount() const { return ilReads_.load(); }

        std::exception_ptr error() const override { return nullptr; }
        std::string name() const override { return filename_; }
        std::string filename() const override { return filename_; }
        std::vector<TNZelvoIL::ContainerMeta> containers() const override { return {}; }
        /// As Template::compiledTemplate.
        std::shared_ptr<const TNZelvoIL::TNTemplate> compiledTemplate() const override;
        bool isHTML() const override { return type_ == FileType::html || type_ == FileType::php; }
        bool isPHP() const override { return type_ == FileType::php; }
        bool isCSS() const override { return type_ == FileType::css; }
        bool isSCSS() const override { return type_ == FileType::scss; }
        bool isJS() const override { return type_ == FileType::js; }
        bool isPage() const override { return false; }
        bool isEach() const override { return false; }
        bool isPageStart() const override { return scope_ == FileScope::pageStart; }
        bool isPageEnd() const override { return scope_ == FileScope::pageEnd; }
        bool isHeadStart() const override { return scope_ == FileScope::headStart; }
        bool isHeadEnd() const override { return scope_ == FileScope::headEnd; }
        bool isBodyStart() const override { return scope_ == FileScope::bodyStart; }
        bool isBodyEnd() const override { return scope_ == FileScope::bodyEnd; }
        bool isInclude() const override { return false; }

    private:
        std::string filename_;
        FileType type_;
        FileScope scope_;
        std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey_;
        std::shared_ptr<Platform::FileWrapper> wrapper_;
        mutable std::shared_mutex lock_;
        mutable std::shared_ptr<const TNZelvoIL::TNTemplate> template_;
        mutable std::atomic<unsigned> ilReads_ { 0 };
    };

    /// An asset file shared by a pack's elements, in the pack's "componentAssets" folder under its name.
    /// Always a site asset that requires publishing. JSON: {"filename", "mimeType"}, both required.
    class Asset final : public TNElementAssetProtocol {
    public:
        Asset(std::string filename, std::string mimeType);

        static std::shared_ptr<Asset> decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;

        void setWrapper(std::shared_ptr<Platform::FileWrapper> wrapper) { wrapper_ = std::move(wrapper); }
        /// Attaches the child of `componentAssetsFolder` named filename(); none when missing or no child name.
        void attach(const Platform::FileWrapper& componentAssetsFolder);

        std::string filename() const override { return filename_; }
        std::optional<std::string> mimeType() const override { return mimeType_; }
        std::optional<bool> siteAsset() const override { return true; }
        std::shared_ptr<Platform::FileWrapper> wrapper() const override { return wrapper_; }
        bool requiresPublishing() const override { return true; }

    private:
        std::string filename_;
        std::string mimeType_;
        std::shared_ptr<Platform::FileWrapper> wrapper_;
    };

    /// One rule for packaging shared asset files into a page.
    /// JSON: {"files", "concat", "kind", "placement", "args"}, all required.
    struct AssetPackagingInfo {
        enum class Kind { js, css, font };
        enum class Placement { headStart, headEnd, bodyStart, bodyEnd };

        /// JSON: {"id", "path"}, both required.
        struct File {
            std::string id;
            std::string path;

            bool operator==(const File&) const = default;
            static File decode(const Platform::Decoder& decoder);
            void encode(Platform::Encoder& encoder) const;
        };

        /// JSON: {"defer"}, required.
        struct Args {
            bool defer = false;

            bool operator==(const Args&) const = default;
            static Args decode(const Platform::Decoder& decoder);
            void encode(Platform::Encoder& encoder) const;
        };

        std::vector<File> files;
        /// The files are joined into one.
        bool concat = false;
        Kind kind = Kind::js;
        Placement placement = Placement::headEnd;
        Args args;

        bool operator==(const AssetPackagingInfo&) const = default;
        static AssetPackagingInfo decode(const Platform::Decoder& decoder);
        void encode(Platform::Encoder& encoder) const;
    };

    std::vector<std::shared_ptr<Asset>> assets;
    std::vector<std::shared_ptr<Template>> templates;
    std::vector<AssetPackagingInfo> assetPackagingInfo;

    static PackShared decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

std::string_view rawValue(PackShared::AssetPackagingInfo::Kind kind);
std::string_view rawValue(PackShared::AssetPackagingInfo::Placement placement);

}
