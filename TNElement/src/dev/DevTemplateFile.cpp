/*
 * Keeps one template file compiled while its source changes on disk. New bytes go to compile,
 * which checks them, starts a transpile and hands it to finish; finish waits, stores the result
 * and then sends the change event. mutex_ guards the compiled template, its containers, the error,
 * the monitor and the sequence numbers. makeAll takes the same path, but each first compilation is
 * parked in deferred_ until all files have been started.
 */
#include "TNElement/DevTemplateFile.h"

#include "DevFolderSupport.h"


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
    // A code that no case names still yields a valid pointer, because building a
    // std::runtime_error from a null pointer is undefined.
    return "";
}
}

TemplateFileError::TemplateFileError(Code code)
    : std::runtime_error(describe(code))
    , code_(code)
{
}

// The url parameter is moved from first, so context_ is completed from the member url_, and
// changes_ then takes its executor from context_. The members must therefore be declared in this
// order.
TemplateFile::TemplateFile(Platform::URL url, Template::FileScope scope, PackContext context)
    : url_(std::move(url))
    , scope_(scope)
    , context_(context.completed(url_.deletingLastPathComponent()))
    , changes_(std::make_unique<ChangeQueue>(*context_.executor))
{
}

TemplateFile::~TemplateFile() = default;

std::shared_ptr<TemplateFile> TemplateFile::make(Platform::URL url, Template::FileScope scope, PackContext context)
{
    auto file = std::shared_ptr<TemplateFile>(new TemplateFile(std::move(url), scope, std::move(context)));
    file->startMonitoring();
    return file;
}

std::vector<std::shared_ptr<TemplateFile>> TemplateFile::makeAll(const std::vector<std::pair<Platform::URL, Template::FileScope>>& files,
    const PackContext& context)
{
    // Every file's first compilation goes to the transpile queue before any is waited for.
    std::vector<std::shared_ptr<TemplateFile>> made;
    made.reserve(files.size());
    for (const auto& [url, scope] : files) {
        auto file = std::shared_ptr<TemplateFile>(new TemplateFile(url, scope, context));
        // Set before monitoring starts, so that a first compile run from there parks its operation
        // instead of waiting for it.
        file->deferFirstCompilation_ = true;
        file->startMonitoring();
        made.push_back(std::move(file));
    }
    for (const auto& file : made) {
        std::optional<Compilation> compilation;
        {
            std::lock_guard lock(file->mutex_);
            // Clearing the flag and taking the parked compilation under one lock leaves no gap: a
            // concurrent compile either parks earlier and is picked up here, or sees the flag
            // cleared and calls finish itself.
            file->deferFirstCompilation_ = false;
            compilation = std::exchange(file->deferred_, std::nullopt);
        }
        if (compilation)
            file->finish(*compilation);
    }
    return made;
}

void TemplateFile::startMonitoring()
{
    auto monitor = context_.admits(url_) ? TNZelvoExtensions::fileMonitor(url_) : nullptr;
    if (!monitor) {
        changes_->created();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Stored before the file is followed, so that a gone() arriving as soon as following
        // starts finds the monitor and its reset is not overwritten.
        fileMonitor_ = monitor;
    }
    followFile(
        monitor, *this, *changes_, [](TemplateFile& self, const Platform::Data& data) { self.compile(std::string(data.begin(), data.end())); },
        [](TemplateFile& self, const std::shared_ptr<TNZelvoExtensions::FileMonitor>&) { self.gone(); });
    changes_->created();
}

void TemplateFile::compile(const std::string& bytes)
{
    if (!isValidUTF8(bytes)) {
        // The last good template stays in use; nothing changed for its readers.
        std::lock_guard lock(mutex_);
        error_ = std::make_exception_ptr(TemplateFileError(TemplateFileError::Code::badEncoding));
        return;
    }
    // A file replaced by a link leading out of the pack is not read any further.
    if (!context_.admits(url_))
        return;
    Compilation compilation;
    compilation.operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(bytes);
    {
        std::lock_guard lock(mutex_);
        compilation.sequence = ++started_;
        if (deferFirstCompilation_) {
            // A newer compilation replaces a parked one, so only the latest is finished.
            deferred_ = std::move(compilation);
            return;
        }
    }
    finish(compilation);
}

void TemplateFile::finish(const Compilation& compilation)
{
    compilation.operation->waitUntilFinished();
    auto result = compilation.operation->result();
    std::shared_ptr<const TNZelvoIL::TNTemplate> compiled;
    std::optional<std::vector<TNZelvoIL::ContainerMeta>> containers;
    if (result.template_) {
        compiled = std::make_shared<const TNZelvoIL::TNTemplate>(std::move(*result.template_));
        containers = compiled->containers();
    }
    {
        std::lock_guard lock(mutex_);
        // Results can arrive out of order. If compilation 2 is stored first, applied_ is 2, and
        // compilation 1 is then dropped (1 < 2) without an event.
        if (compilation.sequence < applied_)
            return;
        applied_ = compilation.sequence;
        error_ = result.error;
        // A failed transpile stores null here, so compiledTemplate() throws badTemplate and
        // containers() is empty until a later compilation succeeds. This differs from bad
        // encoding, which leaves the previous template in place.
        template_ = std::move(compiled);
        containers_ = std::move(containers);
    }
    // Sent after the lock is released, because subscribers may call the getters, which take
    // mutex_.
    templateChanged_.send();
}

void TemplateFile::gone()
{
    // Declared outside the locked block so that this reference to the monitor is released only
    // after mutex_ is free.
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
