#include "TNElement/DevTemplateFile.h"

#include "DevFolderSupport.h"

#include "TNElement/DevSharedHooks.h"

#include <TNZelvoExtensions/FileMonitor.h>
#include <TNZelvoExtensions/StringHelpers.h>
#include <TNZelvoExtensions/URLHelpers.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>

#include <Platform/SerialExecutor.h>

namespace TNElement::Dev {

namespace {
const char* describe(TemplateFileError::Code code)
{
    switch (code) {
    case TemplateFileError::Code::badTemplate:
        return "badTemplate";
    case TemplateFileError::Code::badEncoding:
        return "badEncoding";
    }
    return "";
}
}

TemplateFileError::TemplateFileError(Code code)
    : std::runtime_error(describe(code))
    , code_(code)
{
}

TemplateFile::TemplateFile(Platform::URL url, Template::FileScope scope, std::shared_ptr<Platform::SerialExecutor> executor)
    : url_(std::move(url))
    , scope_(scope)
    , executor_(executor ? std::move(executor) : makePackExecutor())
{
}

TemplateFile::~TemplateFile() = default;

std::shared_ptr<TemplateFile> TemplateFile::make(Platform::URL url, Template::FileScope scope, std::shared_ptr<Platform::SerialExecutor> executor)
{
    auto file = std::shared_ptr<TemplateFile>(new TemplateFile(std::move(url), scope, std::move(executor)));
    file->startMonitoring();
    return file;
}

void TemplateFile::startMonitoring()
{
    auto monitor = TNZelvoExtensions::fileMonitor(url_);
    if (!monitor)
        return;
    {
        std::lock_guard lock(mutex_);
        fileMonitor_ = monitor;
    }
    std::weak_ptr<TemplateFile> weak = weak_from_this();
    startingThread_ = std::this_thread::get_id();
    monitor->onChange(
        [weak](const Platform::Data& data) {
            if (auto self = weak.lock())
                applyChange(*self->executor_, self->startingThread_,
                    [weak, bytes = std::string(data.begin(), data.end())] {
                        if (auto self = weak.lock())
                            self->compile(bytes);
                    });
        },
        [weak] {
            if (auto self = weak.lock())
                applyChange(*self->executor_, self->startingThread_, [weak] {
                    if (auto self = weak.lock())
                        self->gone();
                });
        });
    startingThread_ = std::thread::id();
}

void TemplateFile::compile(const std::string& bytes)
{
    if (!isValidUTF8(bytes)) {
        // The last good template stays in use; nothing changed for its readers.
        std::lock_guard lock(mutex_);
        error_ = std::make_exception_ptr(TemplateFileError(TemplateFileError::Code::badEncoding));
        return;
    }
    auto operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(bytes);
    operation->waitUntilFinished();
    auto result = operation->result();
    std::shared_ptr<const TNZelvoIL::TNTemplate> compiled;
    std::optional<std::vector<TNZelvoIL::ContainerMeta>> containers;
    if (result.template_) {
        compiled = std::make_shared<const TNZelvoIL::TNTemplate>(std::move(*result.template_));
        containers = compiled->containers();
    }
    {
        std::lock_guard lock(mutex_);
        error_ = result.error;
        template_ = std::move(compiled);
        containers_ = std::move(containers);
    }
    templateChanged_.send();
}

void TemplateFile::gone()
{
    std::shared_ptr<TNZelvoExtensions::FileMonitor> monitor;
    {
        std::lock_guard lock(mutex_);
        monitor = std::move(fileMonitor_);
    }
}

bool TemplateFile::isMonitoring() const
{
    std::lock_guard lock(mutex_);
    return fileMonitor_ != nullptr;
}

std::exception_ptr TemplateFile::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

std::string TemplateFile::name() const { return TNZelvoExtensions::basename(url_.path()); }
std::string TemplateFile::filename() const { return url_.lastPathComponent(); }

std::vector<TNZelvoIL::ContainerMeta> TemplateFile::containers() const
{
    std::lock_guard lock(mutex_);
    return containers_.value_or(std::vector<TNZelvoIL::ContainerMeta> {});
}

std::shared_ptr<const TNZelvoIL::TNTemplate> TemplateFile::compiledTemplate() const
{
    std::lock_guard lock(mutex_);
    if (!template_)
        throw TemplateFileError(TemplateFileError::Code::badTemplate);
    return template_;
}

bool TemplateFile::isHTML() const { return TNZelvoExtensions::isHTML(url_); }
bool TemplateFile::isPHP() const { return TNZelvoExtensions::isPHP(url_); }
bool TemplateFile::isCSS() const { return TNZelvoExtensions::isCSS(url_); }
bool TemplateFile::isSCSS() const { return TNZelvoExtensions::isSCSS(url_); }
bool TemplateFile::isJS() const { return TNZelvoExtensions::isJS(url_); }

}
