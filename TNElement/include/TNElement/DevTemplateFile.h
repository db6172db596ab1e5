#pragma once

#include "TNElement/DevPackContext.h"
#include "TNElement/TNElementTemplateProtocol.h"
#include "TNElement/Template.h"

#include <Platform/PassthroughSubject.h>
#include <Platform/URL.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {
class SerialExecutor;
}
namespace TNZelvoExtensions {
class FileMonitor;
}
namespace TNZelvoILTranspiler {
class TNZelvoOperationResult;
}

namespace TNElement::Dev {

class ChangeQueue;

/// Why a template file offers no compiled template, or why its last save was not taken.
class TemplateFileError : public std::runtime_error {
public:
    enum class Code { badTemplate, badEncoding };
    explicit TemplateFileError(Code code);
    Code code() const { return code_; }

private:
    Code code_;
};

/// A live template source file of a source pack (of an element or of the shared folder): compiled when
/// made and again after every change of the file. Readers may call from any thread.
class TemplateFile : public TNElementTemplateProtocol, public std::enable_shared_from_this<TemplateFile> {
public:
    /// Reads and compiles the file before returning; later changes are applied on the context's executor
    /// (a new one when none is given). Nothing is read when nothing exists at the path, or when it is a
    /// link leading out of the pack.
    static std::shared_ptr<TemplateFile> make(Platform::URL url, Template::FileScope scope, PackContext context = {});
    /// As `make` for each file, with the first compilations running side by side; in the given order.
    static std::vector<std::shared_ptr<TemplateFile>> makeAll(const std::vector<std::pair<Platform::URL, Template::FileScope>>& files,
        const PackContext& context = {});
    ~TemplateFile() override;

    const Platform::URL& url() const { return url_; }
    Template::FileScope scope() const { return scope_; }
    /// Sent after each compilation (not after a save that is no UTF-8 text).
    const Platform::PassthroughSubject<void>& templateChanged() const { return templateChanged_; }
    /// False once the file was reported gone; its last template stays.
    bool isMonitoring() const;

    std::exception_ptr error() const override;
    std::string name() const override;
    std::string filename() const override;
    std::vector<TNZelvoIL::ContainerMeta> containers() const override;
    /// Throws TemplateFileError(badTemplate) when the last compilation failed or none ran.
    std::shared_ptr<const TNZelvoIL::TNTemplate> compiledTemplate() const override;
    bool isHTML() const override;
    bool isPHP() const override;
    bool isCSS() const override;
    bool isSCSS() const override;
    bool isJS() const override;
    bool isPage() const override { return scope_ == Template::FileScope::page; }
    bool isEach() const override { return scope_ == Template::FileScope::each; }
    bool isPageStart() const override { return scope_ == Template::FileScope::pageStart; }
    bool isPageEnd() const override { return scope_ == Template::FileScope::pageEnd; }
    bool isHeadStart() const override { return scope_ == Template::FileScope::headStart; }
    bool isHeadEnd() const override { return scope_ == Template::FileScope::headEnd; }
    bool isBodyStart() const override { return scope_ == Template::FileScope::bodyStart; }
    bool isBodyEnd() const override { return scope_ == Template::FileScope::bodyEnd; }
    bool isInclude() const override { return scope_ == Template::FileScope::include; }

private:
    struct Compilation {
        std::uint64_t sequence = 0;
        std::shared_ptr<TNZelvoILTranspiler::TNZelvoOperationResult> operation;
    };

    TemplateFile(Platform::URL url, Template::FileScope scope, PackContext context);
    void startMonitoring();
    void compile(const std::string& bytes);
    void finish(const Compilation& compilation);
    void gone();

    const Platform::URL url_;
    const Template::FileScope scope_;
    const PackContext context_;
    const std::unique_ptr<ChangeQueue> changes_;
    mutable std::mutex mutex_;
    // While set, the first compilation is only started, and finished by makeAll.
    bool deferFirstCompilation_ = false;
    std::optional<Compilation> deferred_;
    std::uint64_t started_ = 0;
    // A compilation finished after a later one has no say.
    std::uint64_t applied_ = 0;
    std::shared_ptr<const TNZelvoIL::TNTemplate> template_;
    std::exception_ptr error_;
    std::optional<std::vector<TNZelvoIL::ContainerMeta>> containers_;
    std::shared_ptr<TNZelvoExtensions::FileMonitor> fileMonitor_;
    Platform::PassthroughSubject<void> templateChanged_;
};

}
