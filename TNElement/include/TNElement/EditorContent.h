#pragma once

// What the editing canvas receives for one element instance: its rendered templates assembled into HTML,
// CSS and script, with the container metadata, the wrapper description, the render's feedback and a display
// text of the time taken.

#include "TNElement/TemplateRendering.h"

#include <Platform/AnyValue.h>
#include <Platform/Forward.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNElement {

struct EditorContentOptions {
    EditorContentOptions(bool sass, std::optional<std::string> sassIncludePath, bool tailwind,
        std::optional<Platform::AnyValue::Dictionary> containerMeta, std::optional<std::string> bundleName,
        std::optional<Platform::AnyValue::Dictionary> elementWrapper, std::shared_ptr<TNZelvoIL::TNTemplateFeedback> hookFeedback)
        : sass(sass)
        , sassIncludePath(std::move(sassIncludePath))
        , tailwind(tailwind)
        , containerMeta(std::move(containerMeta))
        , bundleName(std::move(bundleName))
        , elementWrapper(std::move(elementWrapper))
        , hookFeedback(std::move(hookFeedback))
    {
    }

    /// Compile the SCSS results and append the CSS they give.
    bool sass;
    std::optional<std::string> sassIncludePath;
    /// Carried for the callers; the assembly does not read it.
    bool tailwind;
    std::optional<Platform::AnyValue::Dictionary> containerMeta;
    std::optional<std::string> bundleName;
    std::optional<Platform::AnyValue::Dictionary> elementWrapper;
    /// Placed after the templates' feedback.
    std::shared_ptr<TNZelvoIL::TNTemplateFeedback> hookFeedback;
};

/// A server-side file of an element node.
struct BackendTemplateFile {
    std::optional<std::string> nodeIdentifier;
    std::string filename;
    std::string content;
};

/// The tag around an element's HTML.
struct ElementWrapper {
    std::optional<std::string> elementAs;
    std::optional<std::string> elementClass;
    std::optional<std::map<std::string, std::string>> elementArgs;

    /// `<as class="class" key="value" ...>\ncontent\n</as>`, the attributes in key order. The content stays
    /// unwrapped when a field is missing or the tag is not a plain tag name (a letter, then letters, digits
    /// or hyphens); the values come from hook scripts, so the class and attribute values are escaped and
    /// attributes whose name is no attribute name are left out.
    std::string wrap(const std::string& content) const;
};

struct EditorContent {
    bool isValid = false;
    /// Milliseconds with two decimals followed by "ms".
    std::string renderDuration;
    std::string html;
    std::string css;
    std::string js;
    Platform::AnyValue::Dictionary containerMeta;
    std::string elementBundleId;
    /// Wrapper description: "as" (text), "class" (text), "args" (dictionary of texts).
    Platform::AnyValue::Dictionary elementWrapper;
    /// The templates' feedback, then the hook feedback.
    std::vector<std::shared_ptr<TNZelvoIL::TNTemplateFeedback>> feedback;
    std::vector<BackendTemplateFile> backendTemplateFiles;

    /// Equal when isValid, html, css and js are.
    friend bool operator==(const EditorContent& a, const EditorContent& b)
    {
        return a.isValid == b.isValid && a.html == b.html && a.css == b.css && a.js == b.js;
    }

    /// "renderDuration", "html", "css", "containerMeta" and "elementWrapper"; nothing when not valid.
    std::optional<Platform::AnyValue::Dictionary> webKitData() const;
    /// The same and "elementId".
    std::optional<Platform::AnyValue::Dictionary> webKitData(const std::string& identifier) const;
    /// webKitData as compact JSON, keys sorted; nothing when not valid or a value has no JSON form.
    std::optional<std::string> webKitElementContentJSON() const;
    /// The HTML in the tag the wrapper description names.
    std::string wrappedHTML() const;
};

using TemplateResults = std::vector<TNRenderTemplateResult>;

/// HTML, or else PHP.
TemplateResults htmlResults(const TemplateResults&);
TemplateResults cssResults(const TemplateResults&);
TemplateResults scssResults(const TemplateResults&);
TemplateResults jsResults(const TemplateResults&);
/// Copies whose content runs in its own function stored under TNZelvo.<id>.
TemplateResults embededInClosure(const TemplateResults&, const std::string& id);

/// Assembles the results of one render, in render order. With `sass` the SCSS results are joined, each
/// after a header naming its template, and compiled once (also when there are none); without it they are
/// left out. Throws the SCSS compiler's error.
EditorContent editorContent(const TemplateResults& results, const EditorContentOptions& options);
/// The same written into `content`, every field replaced; its texts and lists keep their storage, so a
/// caller refilling the content of its last render allocates little. On a throw `content` is unspecified.
void assignEditorContent(EditorContent& content, const TemplateResults& results, const EditorContentOptions& options);

/// One regular-file wrapper per file, by file name; a later file replaces an earlier one of the same name.
std::map<std::string, std::shared_ptr<Platform::FileWrapper>> wrappers(const std::vector<BackendTemplateFile>& files);

}
