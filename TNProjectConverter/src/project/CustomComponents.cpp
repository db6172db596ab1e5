/*
 * Builds custom components out of page HTML and writes components and document partials as JSON.
 * fromPage creates the component with its fixed set of files and puts the escaped HTML in the
 * template; the encode methods then nest, from CustomComponents through each component to its
 * files.
 */
#include "TNProjectConverter/project/CustomComponents.h"

#include "TNProjectConverter/project/Identifiers.h"

#include "Platform/JSONCoding.h"

namespace TNProjectConverter::TNZProject {

// Escapes each "{{" with a backslash so that it is kept as text: "a{{b" becomes "a\{{b". A single
// brace is copied as it is.
std::string templateLiteral(std::string_view html)
{
    std::string result;
    result.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '{' && i + 1 < html.size() && html[i + 1] == '{') {
            result += "\\{{";
            // Steps over the second brace so that pairs do not overlap: "{{{" becomes "\{{{", with
            // one backslash, and "{{{{" becomes "\{{\{{".
            ++i;
            continue;
        }
        result += html[i];
    }
    return result;
}

CustomComponent CustomComponent::fromPage(std::string title, std::string_view html)
{
    CustomComponent component;
    component.uuid = newIdentifier();
    component.identifier = newIdentifier();
    const std::pair<const char*, const char*> files[] {
        { "template", "Template" }, { "css", "Styles" }, { "js", "Javascript" }, { "hooks", "Hooks" }, { "properties", "Properties" },
    };
    for (const auto& [kind, filename] : files) {
        File file;
        file.identifier = newIdentifier();
        // The kind is a map with one key, the kind's name, and an empty map as its value.
        file.kind.emplace(kind, std::map<std::string, std::string> {});
        file.filename = filename;
        component.files.push_back(std::move(file));
    }
    // Relies on "template" being first in the table above; reordering it would put the HTML in
    // another file. The other four keep their default content.
    component.files.front().content = templateLiteral(html);
    component.title = std::move(title);
    return component;
}

void CustomComponent::File::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("kind", kind);
    c.encode("filename", filename);
    c.encode("content", content);
}

void CustomComponent::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("uuid", uuid);
    c.encode("identifier", identifier);
    c.encode("deprecated", deprecated);
    c.encode("hidden", hidden);
    c.encode("group", group);
    c.encode("author", author);
    c.encode("build", build);
    c.encode("version", version);
    c.encode("tags", tags);
    c.encode("title", title);
    c.encode("subTitle", subTitle);
    c.encode("files", files);
    c.encode("collections", collections);
}

void CustomComponents::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("components", components);
}

void DocumentPartial::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("rootNodeIdentifier", rootNodeIdentifier);
    c.encode("nodes", nodes);
    c.encode("title", title);
}

}
