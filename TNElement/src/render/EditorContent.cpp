/*
 * Assembles the editor's content from template results and prepares it for a web view. Assembly
 * sorts the results by kind, joins each kind's text, appends compiled SCSS to the plain CSS and
 * adds up the times, writing into an object that may be reused from an earlier render. The web
 * view data is given out once assembly has marked the object valid. Wrapping the markup in its
 * outer element is a separate step that reads the wrapper entries stored during assembly.
 */
#include "TNElement/EditorContent.h"

#include <Platform/CodingError.h>
#include <Platform/FileWrapper.h>
#include <TNZelvoExtensions/SCSSCompiler.h>
#include <TNZelvoExtensions/StringHelpers.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>

namespace TNElement {

namespace {

// Results without a template belong to no kind and are dropped. The kept ones are copies, in their
// original order.
template <typename Test>
TemplateResults filtered(const TemplateResults& results, Test test)
{
    TemplateResults kept;
    for (const auto& result : results)
        if (result.template_ && test(*result.template_))
            kept.push_back(result);
    return kept;
}

/// Replaces `text` by the contents of the results whose kind is `kind`, in order, read in place (no result
/// is copied).
template <typename Kind>
void assignJoinedWhere(std::string& text, const TemplateResults& results, const Kind* kinds, Kind kind)
{
    // The kinds run parallel to the results, so both need the same length and order. Adding up the
    // sizes first lets the text grow in one step.
    std::size_t size = 0;
    for (std::size_t index = 0; index < results.size(); ++index)
        if (kinds[index] == kind)
            size += results[index].content.size();
    text.clear();
    text.reserve(size);
    for (std::size_t index = 0; index < results.size(); ++index)
        if (kinds[index] == kind)
            text += results[index].content;
}

/// "%.2f" and "ms", whatever the locale.
void assignDurationText(std::string& text, double milliseconds)
{
    char buffer[64];
    // Two bytes are held back for the "ms" added after the number, so 1.5 becomes "1.50ms". A
    // number too long for the remaining 62 bytes, such as 1e70, reports an error and ends as
    // "0.00ms".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer - 2, milliseconds, std::chars_format::fixed, 2);
    if (error != std::errc()) {
        text = "0.00ms";
        return;
    }
    *end++ = 'm';
    *end++ = 's';
    text.assign(buffer, end);
}

bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts "section" and "my-card", but not an empty name, "1a" or "a b". wrap() puts the name into
// the tag unescaped, so nothing else may pass.
bool isPlainTagName(std::string_view name)
{
    if (name.empty() || !isASCIILetter(name.front()))
        return false;
    for (char c : name)
        if (!isASCIILetter(c) && !isASCIIDigit(c) && c != '-')
            return false;
    return true;
}

/// The characters HTML allows in an attribute name: no blanks, controls, quotes, "<", ">", "/" or "=".
bool isAttributeName(std::string_view name)
{
    if (name.empty())
        return false;
    // Read as unsigned, since bytes above 0x7F would be negative where char is signed and fall
    // under the 0x20 limit. This way names with UTF-8 letters are accepted.
    for (unsigned char c : name) {
        if (c <= 0x20 || c == 0x7F)
            return false;
        switch (c) {
        case '"':
        case '\'':
        case '<':
        case '>':
        case '/':
        case '=':
            return false;
        default:
            break;
        }
    }
    return true;
}

// Works in a single pass, so the ampersands it writes are not escaped again: a "b" & c becomes a
// &quot;b&quot; &amp; c. An apostrophe can stay, because the values are put between double quotes.
void appendAttributeValue(std::string& out, std::string_view value)
{
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        default: out += c;
        }
    }
}

std::optional<std::string> textEntry(const Platform::AnyValue::Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end())
        return std::nullopt;
    if (auto text = found->second.as<std::string>())
        return *text;
    return std::nullopt;
}

// All or nothing: a single value that doesn't read as text makes the whole entry absent, and
// wrap() then leaves the content unwrapped. An empty dictionary is different: it gives an empty
// map, and wrapping goes ahead.
std::optional<std::map<std::string, std::string>> textDictionaryEntry(const Platform::AnyValue::Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end())
        return std::nullopt;
    auto entries = found->second.as<Platform::AnyValue::Dictionary>();
    if (!entries)
        return std::nullopt;
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : *entries) {
        auto text = value.as<std::string>();
        if (!text)
            return std::nullopt;
        texts.emplace(name, *text);
    }
    return texts;
}

}

TemplateResults htmlResults(const TemplateResults& r) { return filtered(r, [](const auto& t) { return t.isHTML() || t.isPHP(); }); }
TemplateResults cssResults(const TemplateResults& r) { return filtered(r, [](const auto& t) { return t.isCSS(); }); }
TemplateResults scssResults(const TemplateResults& r) { return filtered(r, [](const auto& t) { return t.isSCSS(); }); }
TemplateResults jsResults(const TemplateResults& r) { return filtered(r, [](const auto& t) { return t.isJS(); }); }

TemplateResults embededInClosure(const TemplateResults& results, const std::string& id)
{
    TemplateResults wrapped = results;
    for (auto& result : wrapped)
        result.content = TNZelvoExtensions::embededInClosure(result.content, id);
    return wrapped;
}

EditorContent editorContent(const TemplateResults& results, const EditorContentOptions& options)
{
    EditorContent content;
    assignEditorContent(content, results, options);
    return content;
}

void assignEditorContent(EditorContent& content, const TemplateResults& results, const EditorContentOptions& options)
{
    // Entry i belongs to result i and the hooks' feedback comes last, so three results give four
    // entries.
    content.feedback.clear();
    content.feedback.reserve(results.size() + 1);
    for (const auto& result : results)
        content.feedback.push_back(result.feedback);
    content.feedback.push_back(options.hookFeedback);
    // Each result's kind asked once: markup, CSS, script, or none of these.
    enum class Kind : unsigned char { none, markup, css, js };
    // Up to 16 results keep their kinds on the stack and need no allocation; more go into the
    // vector. The pointer refers to whichever is in use, so the vector must not be resized once it
    // is set.
    constexpr std::size_t few = 16;
    Kind fewKinds[few];
    std::vector<Kind> manyKinds;
    Kind* kinds = fewKinds;
    if (results.size() > few) {
        manyKinds.resize(results.size());
        kinds = manyKinds.data();
    }
    for (std::size_t index = 0; index < results.size(); ++index) {
        const auto& entry = results[index].template_;
        // SCSS falls under none here because it has to be compiled before it can join the CSS; the
        // loop below picks it up from the template itself.
        kinds[index] = !entry ? Kind::none
            : entry->isHTML() || entry->isPHP() ? Kind::markup
            : entry->isCSS()                    ? Kind::css
            : entry->isJS()                     ? Kind::js
                                                : Kind::none;
    }
    assignJoinedWhere(content.html, results, kinds, Kind::markup);
    assignJoinedWhere(content.css, results, kinds, Kind::css);
    assignJoinedWhere(content.js, results, kinds, Kind::js);
    double scssMilliseconds = 0;
    // With this option off, SCSS results add nothing to the content, though their render times
    // still count.
    if (options.sass) {
        const auto start = std::chrono::steady_clock::now();
        std::string source;
        bool first = true;
        for (const auto& result : results) {
            if (!result.template_ || !result.template_->isSCSS())
                continue;
            if (!first)
                source += "\n\n\n";
            first = false;
            // The sources are compiled as one text, so variables and mixins of an earlier file are
            // visible in later ones. The heading comment marks where each file begins.
            source += "\n/* ***** Zelvo Template File: " + result.template_->name() + " ***** */\n" + result.content;
        }
        // One compile per render, also without SCSS: the compiler answers for an empty source too.
        content.css += TNZelvoExtensions::compileSCSS(source, options.sassIncludePath.value_or(std::string()));
        const auto end = std::chrono::steady_clock::now();
        scssMilliseconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()) / 1'000'000.0;
    }
    // Sums every result, whatever its kind, on top of the SCSS time: 2 ms of SCSS with renders of
    // 3.5 and 0.25 ms give "5.75ms".
    double total = scssMilliseconds;
    for (const auto& result : results)
        total += result.renderDuration;
    assignDurationText(content.renderDuration, total);
    // An option that isn't given clears its field, here and below; otherwise a reused object would
    // show values from the render before.
    if (options.containerMeta)
        content.containerMeta = *options.containerMeta;
    else
        content.containerMeta.clear();
    if (options.bundleName)
        content.elementBundleId = *options.bundleName;
    else
        content.elementBundleId.clear();
    if (options.elementWrapper)
        content.elementWrapper = *options.elementWrapper;
    else
        content.elementWrapper.clear();
    content.backendTemplateFiles.clear();
    content.isValid = true;
}

// Content that was never assembled gives nothing, which callers can tell apart from a valid render
// with empty markup.
std::optional<Platform::AnyValue::Dictionary> EditorContent::webKitData() const
{
    if (!isValid)
        return std::nullopt;
    return Platform::AnyValue::Dictionary {
        { "renderDuration", Platform::AnyValue(renderDuration) },
        { "html", Platform::AnyValue(html) },
        { "css", Platform::AnyValue(css) },
        { "containerMeta", Platform::AnyValue(containerMeta) },
        { "elementWrapper", Platform::AnyValue(elementWrapper) },
    };
}

std::optional<Platform::AnyValue::Dictionary> EditorContent::webKitData(const std::string& identifier) const
{
    auto data = webKitData();
    if (data)
        data->insert_or_assign("elementId", Platform::AnyValue(identifier));
    return data;
}

// Gives nothing both for content that isn't valid and for values that can't be written as JSON, so
// a caller can't tell the two apart.
std::optional<std::string> EditorContent::webKitElementContentJSON() const
{
    auto data = webKitData();
    if (!data)
        return std::nullopt;
    try {
        // Dictionaries are ordered by key, so the text is stable.
        return Platform::AnyValue(std::move(*data)).toJSON().dump();
    } catch (const Platform::EncodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        // One way to get here is template output that isn't valid UTF-8, for which dump() throws.
        return std::nullopt;
    }
}

// An entry of the wrong type counts as absent, and one absent entry is enough for wrap() to return
// the plain markup.
std::string EditorContent::wrappedHTML() const
{
    ElementWrapper wrapper;
    wrapper.elementAs = textEntry(elementWrapper, "as");
    wrapper.elementClass = textEntry(elementWrapper, "class");
    wrapper.elementArgs = textDictionaryEntry(elementWrapper, "args");
    return wrapper.wrap(html);
}

// With "section", the class "card" and an argument id of "a", the opening tag is a section with
// class="card" id="a"; content and closing tag follow on lines of their own. The content goes in
// unescaped, since it is markup already.
std::string ElementWrapper::wrap(const std::string& content) const
{
    if (!elementAs || !elementClass || !elementArgs || !isPlainTagName(*elementAs))
        return content;
    std::string attributes;
    bool first = true;
    for (const auto& [name, value] : *elementArgs) {
        // Drops just this attribute and keeps the others. The separator depends on whether one has
        // been written, so a skipped first name leaves no stray blank.
        if (!isAttributeName(name))
            continue;
        if (!first)
            attributes += ' ';
        first = false;
        attributes += name;
        attributes += "=\"";
        appendAttributeValue(attributes, value);
        attributes += '"';
    }
    std::string html = "<" + *elementAs + " class=\"";
    appendAttributeValue(html, *elementClass);
    html += "\" " + attributes + ">\n" + content + "\n</" + *elementAs + ">";
    return html;
}

std::map<std::string, std::shared_ptr<Platform::FileWrapper>> wrappers(const std::vector<BackendTemplateFile>& files)
{
    std::map<std::string, std::shared_ptr<Platform::FileWrapper>> result;
    for (const auto& file : files) {
        auto wrapper = Platform::FileWrapper::regularFile(Platform::Data(file.content.begin(), file.content.end()));
        wrapper->setPreferredFilename(file.filename);
        // Two files of the same name leave one wrapper, the later one.
        result.insert_or_assign(file.filename, std::move(wrapper));
    }
    return result;
}

}
