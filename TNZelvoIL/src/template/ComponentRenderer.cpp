/*
 * Writes template components and image resources as output text, and records in the feedback the
 * images, dropzones and anchors that text depends on. appendComponent() picks a helper by type;
 * the text kinds also depend on the context's mode, using prepared results for preview and publish
 * and placeholder elements otherwise. Resources go through one template that serves both
 * dictionary forms and yields either a stored path or the name of a resized variant. The helpers
 * append to the caller's string, and the render functions wrap them to return a fresh value.
 */
#include "template/ComponentRenderer.h"

#include "TNZelvoIL/ComponentRendering.h"
#include "TNZelvoIL/Context.h"
#include "TNZelvoIL/TNTemplateFeedback.h"

#include "context/ValueWalk.h"

#include <TNSlate/SlateHTML.h>
#include <TNZelvoExtensions/StringHelpers.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace TNZelvoIL {

namespace {

// File extensions of image types, in place of the platform's type registry.
constexpr std::array<std::string_view, 17> imageExtensions {
    "avif", "bmp", "gif", "heic", "heif", "icns", "ico", "jp2", "jpe", "jpeg", "jpg", "png", "psd", "svg", "tga", "tif", "tiff",
};

// Changes ASCII letters only, independent of locale: 'J' (74) becomes 'j' (106), and bytes of
// multi-byte UTF-8 characters stay as they are.
std::string lowercased(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

void appendDecimal(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars can't run out of
    // room and its error code needs no check.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// A path's extension and the path without it, as pathExtension and deletingPathExtension give them. A
// path without doubled or trailing slashes is read in place; others are normalised first.
struct PathParts {
    // The views point into this string or into the caller's path. An instance must therefore stay
    // where it was built, and the path must outlive it.
    std::string normalised;
    std::string_view stem;
    std::string_view extension;

    explicit PathParts(std::string_view path)
    {
        if (path.find("//") != std::string_view::npos || (path.size() > 1 && path.back() == '/')) {
            normalised = TNZelvoExtensions::deletingPathExtension(path);
            std::string extensionText = TNZelvoExtensions::pathExtension(path);
            stem = normalised;
            normalised += extensionText;
            // Appending may have moved the buffer, so both views are cut anew from the final
            // string. Only the old stem's size is used, which stays valid even if its characters
            // have moved.
            extension = std::string_view(normalised).substr(stem.size());
            stem = std::string_view(normalised).substr(0, stem.size());
            return;
        }
        stem = path;
        std::size_t slash = path.rfind('/');
        // The dot must lie in the last component: for "v1.2/logo" the dot is at 2 and the
        // component starts at 5, so there is no extension. "img/a.tar.gz" splits at its last dot
        // into "img/a.tar" and "gz".
        std::size_t componentStart = slash == std::string_view::npos ? 0 : slash + 1;
        std::size_t dot = path.rfind('.');
        // ".profile" is a name and "..x" no extension either.
        if (dot == std::string_view::npos || dot < componentStart || dot == componentStart || (dot == componentStart + 1 && path[componentStart] == '.'))
            return;
        stem = path.substr(0, dot);
        extension = path.substr(dot + 1);
    }
};

// Both dictionary forms a resource arrives in: stored context values (the render's fast path) and plain
// values (the public entry point).
const std::string* textEntry(const ContextValue::Dictionary& resource, const std::string& key)
{
    const ContextValue* found = findEntry(resource, key);
    return found ? found->payload<std::string>() : nullptr;
}

// Keeps "absent or not a boolean" (nullopt) apart from a stored false, a difference
// appendResourceImpl() relies on.
std::optional<bool> truthEntry(const ContextValue::Dictionary& resource, const std::string& key)
{
    const ContextValue* found = findEntry(resource, key);
    if (!found)
        return std::nullopt;
    auto flag = found->payload<bool>();
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

const std::string* textEntry(const Platform::AnyValue::Dictionary& resource, const std::string& key)
{
    auto found = resource.find(key);
    return found == resource.end() ? nullptr : found->second.as<std::string>();
}

std::optional<bool> truthEntry(const Platform::AnyValue::Dictionary& resource, const std::string& key)
{
    auto found = resource.find(key);
    if (found == resource.end())
        return std::nullopt;
    if (auto flag = found->second.as<bool>())
        return *flag;
    // Booleans can also arrive as number objects. An ordinary numeric 0 isn't one of them and
    // gives nullopt, not false.
    if (auto number = found->second.as<Platform::AnyValue::Number>(); number && number->kind() == Platform::AnyValue::Number::Kind::boolean)
        return number->exactInt64() == 1;
    return std::nullopt;
}

// Returns false when a required entry is missing, and does so before anything is appended, so the
// caller's text is then unchanged. On success it appends one path and, for a resized variant, also
// requests that image through the feedback.
template <typename Dictionary>
bool appendResourceImpl(std::string& out, const Dictionary& resource, std::optional<std::int64_t> maxSize, TNTemplateFeedback& feedback)
{
    // Made once: a key spelled as a literal would be made into a string at every look-up.
    static const std::string resourceIdKey = "resourceId", imageKey = "image", internalKey = "isInternalResource", pathKey = "path",
                             formatKey = "format";
    const std::string* resourceId = textEntry(resource, resourceIdKey);
    if (!resourceId)
        return false;
    const std::string* imagePath = textEntry(resource, imageKey);
    if (!imagePath)
        return false;
    // Only an explicit false takes this branch; an absent entry compares unequal to false and the
    // resource is treated as internal. External resources use their path unchanged, and maxSize
    // has no effect on them.
    if (truthEntry(resource, internalKey) == false) {
        const std::string* path = textEntry(resource, pathKey);
        if (path)
            out += *path;
        return path;
    }
    const std::string* formatEntry = textEntry(resource, formatKey);
    if (!formatEntry)
        return false;
    // "jpeg" and "jpg" must compare equal below, or a JPEG would count as needing conversion. The
    // view refers to the dictionary's own string.
    std::string_view format = *formatEntry == "jpeg" ? std::string_view("jpg") : std::string_view(*formatEntry);
    if (format == "svg") {
        out += *imagePath;
        return true;
    }
    PathParts parts(*imagePath);
    // The variant keeps the image's own type when it is in the list; an unlisted or missing
    // extension becomes png.
    std::string outputExtension = lowercased(parts.extension);
    if (outputExtension == "jpeg")
        outputExtension = "jpg";
    else if (std::find(imageExtensions.begin(), imageExtensions.end(), outputExtension) == imageExtensions.end())
        outputExtension = "png";
    if (format != outputExtension && !maxSize)
        maxSize = 1024;
    // The original path is used when no size is needed, and for gif even when a size was given. No
    // image is requested then.
    if (parts.extension == "gif" || !maxSize) {
        out += *imagePath;
        return true;
    }
    feedback.images.push_back({ *resourceId, *maxSize });
    out += parts.stem;
    out += '@';
    appendDecimal(out, *maxSize);
    out += '.';
    out += outputExtension;
    return true;
}

// name="value", the value escaped for a double-quoted attribute.
void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    TNSlate::SlateHTML::appendEscapedHTML(out, value);
    out += '"';
}

const ComponentArg* argument(const ComponentArgs& arguments, const char* name)
{
    auto found = arguments.find(name);
    return found == arguments.end() ? nullptr : &found->second;
}

// A missing argument and one with empty text look the same here; callers that must tell them apart
// use argument() instead.
std::string argumentText(const ComponentArgs& arguments, const char* name)
{
    auto found = argument(arguments, name);
    return found ? found->stringValue() : std::string();
}

// The text of the property that an argument names, when some context in the chain holds it.
std::optional<std::string> propertyNamedBy(const ComponentArgs& arguments, const char* name, Context& context)
{
    auto found = argument(arguments, name);
    if (!found)
        return std::nullopt;
    auto value = context.value<std::optional<ContextValue>>(found->stringValue());
    return value ? std::optional<std::string>(value->stringValue()) : std::nullopt;
}

void appendStyledText(std::string& out, const std::string& contentKey, const ComponentArgs& arguments, Context& context, const char* mode)
{
    out += "<TNStyledText";
    appendAttribute(out, "containerId", contentKey);
    appendAttribute(out, "elementId", context.elementId());
    appendAttribute(out, "defaultText", argumentText(arguments, "default"));
    // Null leaves the attribute out altogether, which is how html differs from text and richtext.
    if (mode)
        appendAttribute(out, "mode", mode);
    out += "></TNStyledText>";
}

void appendElementContainer(std::string& out, const std::string& identifier, const std::string& contentKey, const ComponentArgs& arguments,
    Context& context, TNTemplateFeedback& feedback)
{
    auto horizontalArgument = argument(arguments, "horizontal");
    bool horizontal = horizontalArgument && horizontalArgument->boolValue();
    std::string title = argumentText(arguments, "title");
    bool insideLoop = context.isInsideLoop();
    // Numbers the titles of repeated dropzones by the innermost loop, counting from 1: "Column" at
    // index path {2, 0} becomes "Column 1". An empty title stays empty. isInsideLoop() must imply
    // a non-empty index path, because back() is undefined on an empty one.
    if (insideLoop && !title.empty()) {
        title += ' ';
        appendDecimal(title, context.renderState.loopIndexPath.back() + 1);
    }
    out += "<TNElementContainer";
    appendAttribute(out, "containerId", contentKey);
    appendAttribute(out, "elementId", context.elementId());
    if (auto data = propertyNamedBy(arguments, "data", context))
        appendAttribute(out, "elementData", *data);
    out += "></TNElementContainer>";
    // contentKey already includes the loop suffix, so inside a loop the bare identifier and the
    // index path are passed along separately. Outside a loop both are nullopt.
    feedback.addDropzone(contentKey, std::move(title), horizontal, insideLoop ? std::optional<std::string>(identifier) : std::nullopt,
        insideLoop ? std::optional<std::vector<std::int64_t>>(context.renderState.loopIndexPath) : std::nullopt);
}

void appendAnchor(std::string& out, const ComponentArgs& arguments, Context& context, TNTemplateFeedback& feedback)
{
    std::optional<std::string> name;
    if (auto found = argument(arguments, "name"))
        name = found->stringValue();
    // A property found through "arg" wins over "name"; if no context holds it, the literal name
    // stays in force. With neither, nothing is written or recorded.
    if (auto named = propertyNamedBy(arguments, "arg", context))
        name = std::move(named);
    if (!name)
        return;
    out += *name;
    // Moving the name empties it, so this has to follow the append above.
    feedback.anchors.push_back(std::move(*name));
}

void appendPreparedText(std::string& out, const std::string& contentKey, const ComponentArgs& arguments, Context& context,
    TNTemplateFeedback& feedback)
{
    if (context.renderState.slateResults) {
        auto result = context.renderState.slateResults->find(contentKey);
        if (result != context.renderState.slateResults->end()) {
            if (result->second.anchors)
                feedback.anchors.insert(feedback.anchors.end(), result->second.anchors->begin(), result->second.anchors->end());
            if (result->second.html)
                out += *result->second.html;
            // An entry without html still counts as a result: it writes nothing and doesn't fall
            // back to the default, which is for keys that have no entry at all.
            return;
        }
    }
    if (auto fallback = argument(arguments, "default"))
        out += fallback->stringValue();
    else
        out += "NO DEFAULT VALUE";
}

// Behaves the same in every mode, and a missing result writes nothing, not a default text.
void appendMarkdown(std::string& out, const std::string& contentKey, Context& context)
{
    if (!context.renderState.markdownResults)
        return;
    auto result = context.renderState.markdownResults->find(contentKey);
    if (result != context.renderState.markdownResults->end())
        out += result->second;
}

}

// Appends to out without clearing it, so a render can collect many components in one string.
void appendComponent(std::string& out, const std::string& identifier, const ComponentArgs& arguments, Context& context, TNTemplateFeedback& feedback,
    Component type)
{
    std::string mode = context.tnMode();
    bool forOutput = mode == "preview" || mode == "publish";
    // The loop suffix gives each pass of a loop its own key; without it, repeated components would
    // share one prepared result.
    std::string contentKey = identifier + context.currentLoopIndexSuffix();
    switch (type) {
    case Component::text:
    case Component::richtext:
    case Component::html:
        if (forOutput)
            appendPreparedText(out, contentKey, arguments, context, feedback);
        else
            appendStyledText(out, contentKey, arguments, context,
                type == Component::text ? "PLAINTEXT" : type == Component::richtext ? "RICHTEXT" : nullptr);
        break;
    case Component::markdown: appendMarkdown(out, contentKey, context); break;
    case Component::image: break;
    case Component::dropzone: appendElementContainer(out, identifier, contentKey, arguments, context, feedback); break;
    case Component::anchor: appendAnchor(out, arguments, context, feedback); break;
    }
}

bool appendResource(std::string& out, const ContextValue::Dictionary& resource, std::optional<std::int64_t> maxSize, TNTemplateFeedback& feedback)
{
    return appendResourceImpl(out, resource, maxSize, feedback);
}

TNSegmentValue renderComponent(const std::string& identifier, const ComponentArgs& arguments, Context& context, TNTemplateFeedback& feedback,
    Component type)
{
    std::string out;
    appendComponent(out, identifier, arguments, context, feedback, type);
    return TNSegmentValue(std::move(out));
}

// nullopt means a required entry was missing. An external resource whose path is empty gives an
// empty string instead, so test the optional and not the text.
std::optional<std::string> renderResource(const Platform::AnyValue::Dictionary& resource, std::optional<std::int64_t> maxSize,
    TNTemplateFeedback& feedback)
{
    std::string out;
    if (!appendResourceImpl(out, resource, maxSize, feedback))
        return std::nullopt;
    return out;
}

}
