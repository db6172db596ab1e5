#pragma once

#include "TNElement/TNElementTemplateProtocol.h"

#include <TNZelvoExtensions/EncryptionKey.h>
#include <TNZelvoIL/ContainerMeta.h>

#include <Platform/FileWrapper.h>
#include <Platform/Forward.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace TNElement {

namespace Dev {
struct ElementTemplateFile;
}

/// One template of a packaged element: its name, file type, scope and containers (the record stored in
/// the element's "templateInfo"), and the file that holds its compiled template, named after the record
/// with the extension "tnil", sealed or plain.
///
/// Set up (attach) before it is shared; afterwards read from any thread. The compiled template is read
/// once under the record's own lock and kept; a failed read keeps nothing and is done again next time.
///
/// JSON: {"filename", "type", "scope", "containers"}, all required; other keys ignored.
class Template final : public TNElementTemplateProtocol {
public:
    enum class FileType { html, scss, css, js, php, file };
    enum class FileScope { each, page, site, pagePrefix, pageStart, pageEnd, headStart, headEnd, bodyStart, bodyEnd, include, backend };

    class TemplateError : public std::runtime_error {
    public:
        /// `missingKey` is handled inside the read and never reaches a caller.
        enum class Kind { missingTemplate, missingKey };
        explicit TemplateError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    Template(std::string filename, FileType type, FileScope scope, std::vector<TNZelvoIL::ContainerMeta> containers);

    /// A record for a dev element's template file kept under `scope`: named after the file (the whole
    /// file name for backend templates), typed by its extension (html when none fits), holding the
    /// compiled template as plain compact JSON. Throws TNDevError (invalidTemplate, with the file's URL)
    /// when the file has no compiled template.
    static std::shared_ptr<Template> make(const Dev::ElementTemplateFile& devTemplate, FileScope scope, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey);

    /// Throws Platform::DecodingError.
    static std::shared_ptr<Template> decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;

    FileType type() const { return type_; }
    FileScope scope() const { return scope_; }
    /// The name of the compiled template's file: the record's name with the extension "tnil".
    std::string ilFilename() const;

    /// Attaches the compiled template's file and the key that may have sealed it. Before sharing only.
    void attach(std::shared_ptr<Platform::FileWrapper> wrapper, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey);
    /// Attaches the child of `templatesFolder` named ilFilename() (none when there is no such child or the
    /// name is no child name) and the key. Before sharing only.
    void attach(const Platform::FileWrapper& templatesFolder, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey);
    const std::shared_ptr<Platform::FileWrapper>& wrapper() const { return wrapper_; }
    const std::optional<TNZelvoExtensions::EncryptionKey>& encryptionKey() const { return encryptionKey_; }

    /// How many times the compiled template's file was decoded (successfully or not).
    unsigned ilReadCount() const { return ilReads_.load(); }

    // TNElementTemplateProtocol
    std::exception_ptr error() const override { return nullptr; }
    std::string name() const override { return filename_; }
    std::string filename() const override { return filename_; }
    std::vector<TNZelvoIL::ContainerMeta> containers() const override { return containers_; }
    /// Throws TemplateError (missingTemplate) without a file; otherwise reads the file: opened with the
    /// key and decoded, or else decoded as plain JSON, whose decoding error is thrown when both fail.
    std::shared_ptr<const TNZelvoIL::TNTemplate> compiledTemplate() const override;
    bool isHTML() const override { return type_ == FileType::html || type_ == FileType::php; }
    bool isPHP() const override { return type_ == FileType::php; }
    bool isCSS() const override { return type_ == FileType::css; }
    bool isSCSS() const override { return type_ == FileType::scss; }
    bool isJS() const override { return type_ == FileType::js; }
    bool isPage() const override { return scope_ == FileScope::page; }
    bool isEach() const override { return scope_ == FileScope::each; }
    bool isPageStart() const override { return scope_ == FileScope::pageStart; }
    bool isPageEnd() const override { return scope_ == FileScope::pageEnd; }
    bool isHeadStart() const override { return scope_ == FileScope::headStart; }
    bool isHeadEnd() const override { return scope_ == FileScope::headEnd; }
    bool isBodyStart() const override { return scope_ == FileScope::bodyStart; }
    bool isBodyEnd() const override { return scope_ == FileScope::bodyEnd; }
    bool isInclude() const override { return scope_ == FileScope::include; }

private:
    std::string filename_;
    FileType type_;
    FileScope scope_;
    std::vector<TNZelvoIL::ContainerMeta> containers_;
    std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey_;
    std::shared_ptr<Platform::FileWrapper> wrapper_;
    mutable std::mutex lock_;
    mutable std::shared_ptr<const TNZelvoIL::TNTemplate> template_;
    // Set once template_ is read: it is never replaced after, so later calls copy it without the lock.
    mutable std::atomic<bool> templateRead_ { false };
    mutable std::atomic<unsigned> ilReads_ { 0 };
};

std::string_view rawValue(Template::FileType type);
std::string_view rawValue(Template::FileScope scope);
/// The type of a source file by its extension, compared with case: htm/html, php, css, scss, js; html
/// for anything else.
Template::FileType fileType(const Platform::URL& url);

/// The templates of a packaged element in the order the element hands them out.
/// JSON: {"templates": [template records]}, required.
struct TemplateInfo {
    std::vector<std::shared_ptr<Template>> templates;

    static TemplateInfo decode(const Platform::Decoder& decoder);
    void encode(Platform::Encoder& encoder) const;
};

}
