/*
 * Holds one template of a pack: its name, type, scope and containers, plus a compiled form that is
 * read on first use. A record comes either from a developer's file through `make`, which sets the
 * wrapper and key at once, or from JSON through `decode`, after which `attach` has to supply them.
 * `compiledTemplate` then reads the wrapper and keeps the result for later calls.
 */
#include "TNElement/Template.h"

#include "CompiledTemplateRead.h"
#include "TemplateCoding.h"

#include "TNElement/DevTemplateFiles.h"
#include "TNElement/PackChildren.h"
#include "TNElement/TNDevError.h"

#include <TNZelvoExtensions/URLHelpers.h>

namespace TNElement {

Template::TemplateError::TemplateError(Kind kind)
    : std::runtime_error(kind == Kind::missingTemplate ? "The template has no compiled template file" : "The template has no key")
    , kind_(kind)
{
}

Template::Template(std::string filename, FileType type, FileScope scope, std::vector<TNZelvoIL::ContainerMeta> containers)
    : filename_(std::move(filename))
    , type_(type)
    , scope_(scope)
    , containers_(std::move(containers))
{
}

// The checks run in order and the first match wins. An unrecognised URL counts as html;
// `FileType::file` is never chosen here and can only come from elsewhere, such as decoded JSON.
Template::FileType fileType(const Platform::URL& url)
{
    if (TNZelvoExtensions::isHTML(url))
        return Template::FileType::html;
    if (TNZelvoExtensions::isPHP(url))
        return Template::FileType::php;
    if (TNZelvoExtensions::isCSS(url))
        return Template::FileType::css;
    if (TNZelvoExtensions::isSCSS(url))
        return Template::FileType::scss;
    if (TNZelvoExtensions::isJS(url))
        return Template::FileType::js;
    return Template::FileType::html;
}

std::shared_ptr<Template> Template::make(const Dev::ElementTemplateFile& devTemplate, FileScope scope, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey)
{
    std::string filename = scope == FileScope::backend ? devTemplate.url.lastPathComponent() : TNZelvoExtensions::basename(devTemplate.url);
    auto record = std::make_shared<Template>(std::move(filename), fileType(devTemplate.url), scope, devTemplate.containers.value_or(std::vector<TNZelvoIL::ContainerMeta> {}));
    record->encryptionKey_ = std::move(encryptionKey);
    // A developer template without compiled output cannot become a record; the throw releases the
    // half-built one, and the error carries the URL for its message.
    if (!devTemplate.compiledTemplate)
        throw TNDevError::invalidTemplate(devTemplate.url);
    record->wrapper_ = detail::compiledTemplateWrapper(*devTemplate.compiledTemplate);
    return record;
}

std::shared_ptr<Template> Template::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto filename = c.decode<std::string>("filename");
    auto type = c.decode<FileType>("type");
    auto scope = c.decode<FileScope>("scope");
    auto containers = c.decode<std::vector<TNZelvoIL::ContainerMeta>>("containers");
    return std::make_shared<Template>(std::move(filename), type, scope, std::move(containers));
}

// The wrapper, the key and the compiled template are not written, so a record that is encoded and
// decoded again needs `attach`.
void Template::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("filename", filename_);
    c.encode("type", type_);
    c.encode("scope", scope_);
    c.encode("containers", containers_);
}

std::string Template::ilFilename() const
{
    return filename_ + ".tnil";
}

// Takes no lock, so it must finish before other threads can call `compiledTemplate`. A template
// that was already read stays cached and is not replaced by a new wrapper.
void Template::attach(std::shared_ptr<Platform::FileWrapper> wrapper, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey)
{
    wrapper_ = std::move(wrapper);
    encryptionKey_ = std::move(encryptionKey);
}

void Template::attach(const Platform::FileWrapper& templatesFolder, std::optional<TNZelvoExtensions::EncryptionKey> encryptionKey)
{
    attach(childNamed(templatesFolder, ilFilename()), std::move(encryptionKey));
}

std::shared_ptr<const TNZelvoIL::TNTemplate> Template::compiledTemplate() const
{
    // Fast path without the lock: the acquire load pairs with the release store below, so a thread
    // that sees true also sees the finished `template_`, which is not written again.
    if (templateRead_.load(std::memory_order_acquire))
        return template_;
    std::lock_guard guard(lock_);
    // Another thread may have finished the read while this one waited for the lock.
    if (template_)
        return template_;
    if (wrapper_)
        ++ilReads_;
    template_ = detail::readCompiledTemplate(wrapper_, encryptionKey_);
    // The flag is set only for a non-null result, so a failed read is tried again on the next
    // call.
    templateRead_.store(template_ != nullptr, std::memory_order_release);
    return template_;
}

std::string_view rawValue(Template::FileType type)
{
    for (const auto& [value, name] : detail::fileTypeNames)
        if (value == type)
            return name;
    return {};
}

std::string_view rawValue(Template::FileScope scope)
{
    for (const auto& [value, name] : detail::fileScopeNames)
        if (value == scope)
            return name;
    return {};
}

TemplateInfo TemplateInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return { c.decode<std::vector<std::shared_ptr<Template>>>("templates") };
}

void TemplateInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("templates", templates);
}

}
