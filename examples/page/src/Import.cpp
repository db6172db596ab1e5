/*
 * Converts a legacy package to a new project package on disk, then publishes a static site from
 * what was written. importLegacyProject runs the two halves; the second sees none of the
 * converter's objects, only the files, which the record types decode. Publisher first gives the
 * pages their output names, then walks the page tree, renders each page's nodes recursively into a
 * PublishedPage and writes the HTML with the resource files it used. The name and resource tables
 * are filled before the first render, because links and pictures are resolved through them.
 */
#include "Import.h"

#include <TNProjectConverter/project/Document.h>
#include <TNProjectConverter/project/Identifiers.h>
#include <TNProjectConverter/reader/LegacyReader.h>
#include <TNProjectConverter/stacks/TNElementNode.h>

#include <TNElement/EditorContent.h>
#include <TNElement/Element.h>
#include <TNElement/Pack.h>
#include <TNElement/PackLoader.h>
#include <TNElement/PublishOperation.h>
#include <TNElement/RenderOperation.h>
#include <TNElement/TNDevError.h>

#include <TNTailwind/ThemeProcessor.h>
#include <TNTailwind/ZelvoTheme.h>

#include <TNSlate/TNSlate.h>

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/ResponsiveContextValue.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <TestSupport/TemplateRendering.h>

#include <Platform/CodingError.h>
#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <Platform/TaskHandle.h>
#include <Platform/URL.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using TNZelvoIL::ContextValue;

namespace {

// An empty file gives an empty string; only a file that cannot be opened throws.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path.string() + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // One check serves opening and writing, since a stream that failed to open ignores the write
    // and stays failed.
    if (!out)
        throw std::runtime_error(path.string() + ": cannot be written");
}

/// Decodes a JSON file of the package; an error names the file and the path inside it.
template <typename T>
T decodeFile(const fs::path& path)
{
    // The error of readFile passes through unchanged, as it already names the file.
    try {
        return Platform::JSONDecoder {}.decode<T>(Platform::parseJSON(readFile(path)));
    } catch (const Platform::DecodingError& error) {
        throw std::runtime_error(path.string() + ": " + error.what());
    } catch (const Platform::JSON::exception& error) {
        throw std::runtime_error(path.string() + ": " + error.what());
    }
}

// What the host reads of "data.json": the page tree, the site resources and the custom components. The
// package's JSON is the converter's; this side reads it from the layout alone, as a host would.

struct PageRecord {
    std::string identifier;
    std::string kind;
    std::string title;
    std::string filename;
    // Written out as it stands for a page of kind "code"; without it that file is empty.
    std::optional<std::string> code;
    std::vector<PageRecord> children;

    // Calls itself through the "children" list, so one call reads the whole tree below a page. An
    // absent file name becomes the empty string, for which nameTree has a fallback.
    static PageRecord decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        PageRecord page;
        page.identifier = c.decode<std::string>("identifier");
        page.kind = c.decode<std::string>("kind");
        page.title = c.decode<std::string>("title");
        page.filename = c.nestedContainer("attributes").decodeIfPresent<std::string>("filename").value_or("");
        page.code = c.decodeIfPresent<std::string>("code");
        page.children = c.decode<std::vector<PageRecord>>("children");
        return page;
    }
};

struct ResourceRecord {
    std::string identifier;
    std::int64_t kind = 0;
    std::string name;

    static ResourceRecord decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("identifier"), c.decode<std::int64_t>("kind"), c.decode<std::string>("name") };
    }
};

struct SiteResources {
    // Folder identifier to the identifiers of its entries, in the order a gallery shows them.
    std::map<std::string, std::vector<std::string>> children;
    std::map<std::string, ResourceRecord> resources;

    static SiteResources decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::map<std::string, std::vector<std::string>>>("children"), c.decode<std::map<std::string, ResourceRecord>>("resources") };
    }
};

struct Component {
    std::string identifier;
    std::string title;
    std::string templateText;

    // Keeps the content of the file named "Template" and passes over the others. If several have
    // that name the last one wins, and without one the template is empty.
    static Component decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        Component component { c.decode<std::string>("identifier"), c.decode<std::string>("title"), {} };
        auto files = c.nestedUnkeyedContainer("files");
        while (!files.isAtEnd()) {
            auto file = files.nestedContainer();
            if (file.decode<std::string>("filename") == "Template")
                component.templateText = file.decode<std::string>("content");
        }
        return component;
    }
};

// Wraps the shared pointer in a value type with a static decode, so that ProjectData can read the
// theme the way it reads its other records.
struct ThemeHolder {
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    static ThemeHolder decode(const Platform::Decoder& decoder) { return { TNTailwind::ZelvoTheme::decode(decoder) }; }
};

struct ProjectData {
    PageRecord rootPage;
    SiteResources siteResources;
    std::map<std::string, Component> components;
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;

    // Custom components are optional: a project without them leaves the map empty, and renderNode
    // then finds elements in the pack alone.
    static ProjectData decode(const Platform::Decoder& decoder)
    {
        auto c = decoder.container();
        ProjectData data;
        data.rootPage = c.decode<PageRecord>("rootPage");
        data.siteResources = c.decode<SiteResources>("siteResources");
        if (c.contains("customComponents"))
            data.components = c.nestedContainer("customComponents").decode<std::map<std::string, Component>>("components");
        data.theme = c.decode<ThemeHolder>("theme").theme;
        return data;
    }
};

// The nodes are stored flat, by identifier. The tree exists only in the references of their
// containers, which renderNode follows from rootNodeIdentifier.
struct PageFile {
    std::string rootNodeIdentifier;
    std::map<std::string, TNProjectConverter::TNElementNode> nodes;

    static PageFile decode(const Platform::Decoder& decoder)
    {
        auto page = decoder.container().nestedContainer("page");
        return { page.decode<std::string>("rootNodeIdentifier"), page.decode<std::map<std::string, TNProjectConverter::TNElementNode>>("nodes") };
    }
};

// Refuses names with a leading dot, such as ".htaccess". The order of the two checks matters:
// front() is undefined on an empty string, so the first one has to have turned that away.
bool isPlainFileName(const std::string& name)
{
    return TNProjectConverter::isSafeFileNameComponent(name) && name.front() != '.';
}

// Gives the text after the last dot without the dot: "a.tar.gz" gives "gz", while "about" and
// "about." both give the empty string.
std::string extensionOf(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

/// The published HTML of one page, gathered while its nodes render.
struct PublishedPage {
    // Pieces are appended in the order the nodes render, with the pack's own at the end, and
    // publishPage puts them in their places.
    std::string headStart, head, bodyStart, body, bodyEnd, css, js;
    // Elements whose page-level texts are already on this page, so that an element used by several
    // nodes adds them once.
    std::set<std::string> publishedElements;
    // Identifiers of resources the page refers to; publishPage copies their files after writing
    // the page.
    std::set<std::string> usedResources;
};

// Construction reads the project and settles the tables; publishAll then writes. The tables do not
// change after the constructor, so each page sees the same names whatever the order of publishing.
class Publisher {
public:
    Publisher(const fs::path& project, const fs::path& site, std::shared_ptr<TNElement::Pack> pack)
        : project_(project)
        , site_(site)
        , pack_(std::move(pack))
        , data_(decodeFile<ProjectData>(project / "data.json"))
    {
        // The converter writes the system theme's identifier; its base is the default theme.
        data_.theme->baseZelvoTheme = TNTailwind::ZelvoTheme::make();
        // Files are found by the part of their name before the first dot, which is taken as the
        // resource identifier: "ab12.png" is stored under "ab12". A missing folder makes the
        // iterator throw.
        for (const auto& entry : fs::directory_iterator(project / "Site Resources")) {
            std::string name = entry.path().filename().string();
            resourceFiles_[name.substr(0, name.find('.'))] = name;
        }
        // The root is walked for its children but gets no output name itself.
        nameTree(data_.rootPage, true);
    }

    void publishAll()
    {
        // Also creates the site folder when needed. It has to exist before publishPage copies
        // files, as copy_file creates no folders.
        fs::create_directories(site_ / "resources");
        for (const auto& child : data_.rootPage.children)
            publishTree(child);
    }

private:
    // Output names first, so that links between pages know them: the page's file name when it is one plain
    // component and not yet taken, else its identifier.
    void nameTree(const PageRecord& page, bool isRoot)
    {
        // Folders and external links produce no file, yet their children are still named. Output
        // is flat: a page inside a folder lands beside the others, so names must be unique over
        // the whole site.
        if (!isRoot && page.kind != "folder" && page.kind != "externalLink") {
            std::string name = page.filename;
            // Only a name without an extension gets one: "about" becomes "about.html", "feed.xml"
            // stays.
            if (page.kind == "page" && !name.empty() && extensionOf(name).empty())
                name += ".html";
            // If two pages ask for "index.html", the first in tree order keeps it and the second,
            // with identifier "B", becomes "B.html". Other kinds fall back to the bare identifier.
            if (!isPlainFileName(name) || takenNames_.contains(name))
                name = page.identifier + (page.kind == "page" ? ".html" : "");
            takenNames_.insert(name);
            outputNames_[page.identifier] = name;
        }
        for (const auto& child : page.children)
            nameTree(child, false);
    }

    // Maps page identifiers to output names and resource identifiers to paths like
    // "resources/ab12.png". The paths are relative and hold because the pages are written at the
    // top of the site folder.
    TNZelvoExtensions::TNValueMappings mappings() const
    {
        TNZelvoExtensions::TNValueMappings::Map pages, resources;
        for (const auto& [identifier, name] : outputNames_)
            pages[identifier] = name;
        for (const auto& [identifier, file] : resourceFiles_)
            resources[identifier] = "resources/" + file;
        return TNZelvoExtensions::TNValueMappings({}, {}, {}, pages, resources);
    }

    // Writes the page first, then its subtree. A page without an output name writes nothing but is
    // still descended into.
    void publishTree(const PageRecord& page)
    {
        if (auto name = outputNames_.find(page.identifier); name != outputNames_.end()) {
            // Code is written as stored, with no file looked up under "Page Data"; the other named
            // kinds need one there.
            if (page.kind == "code")
                writeFile(site_ / name->second, page.code.value_or(""));
            else
                publishPage(page, name->second);
        }
        for (const auto& child : page.children)
            publishTree(child);
    }

    void publishPage(const PageRecord& record, const std::string& name)
    {
        fs::path file = project_ / "Page Data" / (record.identifier + ".json");
        PageFile page = decodeFile<PageFile>(file);
        PublishedPage published;
        // Holds the nodes on the way from the root to the one being drawn; renderNode adds and
        // removes them.
        std::set<std::string> rendering;
        // Rendering comes first because it also fills the CSS, page texts and used resources of
        // `published`, which the steps below read.
        published.body = renderNode(page, page.rootNodeIdentifier, record, published, rendering);

        // The pack's own texts are added once per page, after those of the elements, and start
        // from an empty context because they belong to no node.
        auto packPublishing = TNElement::makePublishOperation(std::static_pointer_cast<const TNElement::TNElementPackProtocol>(pack_), TNZelvoIL::Context::make());
        packPublishing->start();
        addPageTexts(*packPublishing, published);

        // Tailwind is given the body markup, so it must run after the pack's bodyStart and bodyEnd
        // have been added. Classes that appear just in the head or in scripts are not seen here.
        auto tailwind = Platform::syncWait(data_.theme->processor()->process(data_.theme, published.bodyStart + published.body + published.bodyEnd));
        std::string tailwindCSS = tailwind && tailwind->output ? *tailwind->output : std::string();
        // The element CSS follows Tailwind's, so at equal specificity the element's rules win. The
        // title is the one piece escaped: it is plain text, while the rest is already markup, CSS
        // or script.
        std::string html = "<!DOCTYPE html>\n<html>\n<head>\n" + published.headStart + "<meta charset=\"utf-8\">\n<title>" + escaped(record.title)
            + "</title>\n" + published.head + "\n<style>\n" + tailwindCSS + "\n" + published.css + "\n</style>\n</head>\n<body>\n" + published.bodyStart
            + published.body + "\n" + published.bodyEnd + (published.js.empty() ? std::string() : "<script>\n" + published.js + "\n</script>\n")
            + "</body>\n</html>\n";
        writeFile(site_ / name, html);
        for (const auto& identifier : published.usedResources) {
            auto found = resourceFiles_.find(identifier);
            // Pages can share a picture, and without overwrite_existing the second copy of the
            // same file would throw.
            if (found != resourceFiles_.end())
                fs::copy_file(project_ / "Site Resources" / found->second, site_ / "resources" / found->second, fs::copy_options::overwrite_existing);
        }
    }

    // Works character by character, so an "&" it has just written is not escaped again: "a<b&c"
    // becomes "a&lt;b&amp;c". UTF-8 text passes unchanged, since bytes of its longer sequences
    // never equal these ASCII characters.
    static std::string escaped(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
            }
        }
        return out;
    }

    // The operation must have been started before this call. An error throws before anything is
    // added, which ends the import.
    static void addPageTexts(const TNElement::TNElementPublishOperationProtocol& operation, PublishedPage& page)
    {
        if (operation.error())
            throw std::runtime_error("publishing failed: " + TNElement::elementErrorDescription(operation.error()));
        page.headStart += operation.headStart();
        page.head += operation.headEnd();
        page.bodyStart += operation.bodyStart();
        page.bodyEnd += operation.bodyEnd();
        page.css += operation.pageCSS() + operation.pageSCSS();
        page.js += operation.pageJS();
    }

    /// A resource value as the template's resource command reads it, the file copied when the page is written.
    std::optional<ContextValue> resourceValue(const std::string& identifier, PublishedPage& page) const
    {
        auto file = resourceFiles_.find(identifier);
        if (file == resourceFiles_.end())
            return std::nullopt;
        // Noted only once the file is known to exist, so the set holds nothing that cannot be
        // copied.
        page.usedResources.insert(identifier);
        return ContextValue::dict({ { "resourceId", ContextValue::string(identifier) }, { "image", ContextValue::string("resources/" + file->second) },
            { "isInternalResource", ContextValue::bool_(true) }, { "format", ContextValue::string(extensionOf(file->second)) },
            { "tn:isResource", ContextValue::bool_(true) } });
    }

    /// What a node's values mean to the host before a render: resource identifiers become resources, a
    /// gallery's folder the list of its pictures, rich text the renderer's results.
    void prepare(TNZelvoIL::Context& context, PublishedPage& page) const
    {
        // Gathered here and handed to the render state at the end, under the same keys as the
        // values they come from.
        std::map<std::string, TNSlate::TNSlateResult> slateResults;
        auto mapping = mappings();
        for (const auto& [key, value] : context.dangerouslyGetValues()) {
            if (value.kind() == ContextValue::Kind::slateText) {
                auto html = context.slateHTMLValueFor(key, mapping);
                slateResults[key] = TNSlate::TNSlateResult { html.html, html.anchors, std::nullopt };
                // Links to files of the site: the files go along.
                for (const auto& [identifier, path] : mapping.resourcePaths) {
                    // This is a plain text search in the finished HTML, so a path that appears as
                    // visible text also brings its file along.
                    if (html.html.find(path) != std::string::npos)
                        page.usedResources.insert(identifier);
                }
            }
        }
        // A published page is seen at its base width: a responsive value without computed class names
        // shows its base entry.
        for (const auto& [key, value] : context.dangerouslyGetValues()) {
            if (const auto* responsive = value.payload<TNZelvoIL::ResponsiveContextValue>(); responsive && !responsive->hasValueFor("classNames"))
                context.dangerouslyUpdateValue(responsive->valueForPrefixes({}), key);
        }
        // Runs after the responsive pass, so a responsive image whose base entry is a plain
        // identifier is resolved too.
        for (const char* key : { "image", "svg" }) {
            // A copy, so `found` does not point into the values that the update below changes.
            auto stored = context.dangerouslyGetValues();
            auto found = stored.find(key);
            // Values of another kind are left alone. That includes an image already turned into a
            // dictionary, as happens when a node is drawn a second time.
            if (found == stored.end() || found->second.kind() != ContextValue::Kind::string)
                continue;
            // An identifier without a file passes an empty optional here; the bare identifier is
            // not kept as if it were a picture.
            context.dangerouslyUpdateValue(resourceValue(found->second.stringValue(), page), key);
        }
        auto stored = context.dangerouslyGetValues();
        // The folder identifier stays under "resources" and the list goes to "pictures". An
        // unknown folder gives an empty list, so templates find the value either way.
        if (auto folder = stored.find("resources"); folder != stored.end() && folder->second.kind() == ContextValue::Kind::string) {
            ContextValue::Array pictures;
            auto children = data_.siteResources.children.find(folder->second.stringValue());
            if (children != data_.siteResources.children.end()) {
                for (const auto& identifier : children->second) {
                    auto value = resourceValue(identifier, page);
                    auto record = data_.siteResources.resources.find(identifier);
                    // A picture needs both its file and its record, which supplies the name; one
                    // lacking either is left out and the order of the rest is kept.
                    if (!value || record == data_.siteResources.resources.end())
                        continue;
                    pictures.push_back(ContextValue::dict({ { "image", *value }, { "name", ContextValue::string(record->second.name) } }));
                }
            }
            context.dangerouslyUpdateValue(ContextValue::array(std::move(pictures)), "pictures");
        }
        context.renderState.slateResults = std::move(slateResults);
    }

    // Returns the markup of a node with its whole subtree and adds CSS, page texts and used
    // resources to `page` on the way. A reference to an unknown node gives an empty string. A
    // parent's CSS comes before its children's, because the children are rendered after the
    // parent's own markup.
    std::string renderNode(const PageFile& file, const std::string& identifier, const PageRecord& record, PublishedPage& page,
        std::set<std::string>& rendering)
    {
        auto found = file.nodes.find(identifier);
        // A node listed under itself would never end: it is drawn once.
        if (found == file.nodes.end() || !rendering.insert(identifier).second)
            return {};
        const TNProjectConverter::TNElementNode& node = found->second;
        // This copies a pointer, so the settings below change the context the node itself holds.
        // They last no longer than the page, whose file is decoded afresh for each publishPage.
        auto context = node.context;

        TNZelvoIL::PageContextData pageData;
        pageData.project["mode"] = Platform::AnyValue(std::string("publish"));
        context->setPageContextData(pageData);
        TNZelvoIL::NodeContextData nodeData;
        nodeData.node.id = node.identifier;
        nodeData.component.id = node.elementId.value_or("");
        context->setNodeContextData(nodeData);
        // Must be set before the render, so that links and resource paths in the templates come
        // out as names in the site.
        context->valueMapping = mappings();
        prepare(*context, page);

        std::string html;
        std::string elementId = node.elementId.value_or("");
        // The pack is asked first, so its element wins over a project component with the same
        // identifier. A node without an element identifier has no markup of its own and gives just
        // its children.
        if (auto element = pack_->elements().find(elementId); element != pack_->elements().end()) {
            TNElement::TNRenderOperation operation(element->second, context);
            auto result = operation.render();
            if (result.error)
                throw std::runtime_error(record.title + ": " + elementId + ": " + TNElement::elementErrorDescription(result.error));
            if (result.editorContent) {
                html = result.editorContent->html;
                page.css += result.editorContent->css;
            }
            // The publish operation runs with the context of the first node that uses the element
            // on this page; later nodes add no page-level texts.
            if (page.publishedElements.insert(elementId).second) {
                auto publishing = TNElement::makePublishOperation(element->second, context);
                publishing->start();
                addPageTexts(*publishing, page);
            }
        } else if (auto component = data_.components.find(elementId); component != data_.components.end()) {
            // A component is a template alone: it gives markup, but no CSS or page-level texts.
            auto compiled = TestSupport::compileTemplate(component->second.templateText);
            TNZelvoIL::TNTemplate::Includes includes;
            auto feedback = TNZelvoIL::TNTemplateFeedback::create();
            html = compiled->process(*context, &includes, *feedback);
        } else if (!elementId.empty()) {
            // An unknown element stops the import, because skipping it would publish a page with a
            // hole in it.
            throw std::runtime_error(record.title + ": no element \"" + elementId + "\" in the pack or the project's components");
        }

        // Each container the render left in place gets its children, in reference order; a container the
        // templates do not place follows the node's own markup, so that nothing is lost.
        std::map<std::string, std::string> childHTML;
        // Containers are rendered even if the markup has no place for them, since their children
        // are then added at the end.
        for (const auto& [name, container] : node.containers) {
            std::string children;
            for (const auto& reference : container.references)
                children += renderNode(file, reference, record, page, rendering);
            childHTML[name] = std::move(children);
        }
        // Matches an empty container tag whose first attribute is containerId and captures that
        // name; more attributes may follow. Being static, it is compiled once for the whole
        // recursion.
        static const std::regex placeholder(R"re(<TNElementContainer containerId="([^"]*)"[^>]*></TNElementContainer>)re");
        std::string composed;
        std::set<std::string> placed;
        auto begin = std::sregex_iterator(html.begin(), html.end(), placeholder);
        std::size_t last = 0;
        // Copies the text between placeholders and puts children in their stead. With "<p>", a
        // placeholder of 57 characters and "</p>", the match is at 3: "<p>" is copied, the
        // children follow, `last` becomes 60 and the copy after the loop adds "</p>". Inserted
        // children are not searched again; their own call has already replaced their placeholders.
        for (auto match = begin; match != std::sregex_iterator(); ++match) {
            composed.append(html, last, match->position() - last);
            std::string name = (*match)[1];
            // The first placeholder of a name takes the children. A repeated or unknown one is
            // simply removed, so children never appear twice.
            if (auto children = childHTML.find(name); children != childHTML.end() && placed.insert(name).second)
                composed += children->second;
            last = match->position() + match->length();
        }
        // Without a placeholder `last` is still 0 and the whole markup is copied.
        composed.append(html, last);
        for (const auto& [name, children] : childHTML) {
            if (!placed.contains(name))
                composed += children;
        }
        // Taking the node out again makes the set a guard against cycles alone: a node referenced
        // from two places is drawn in both, while one inside itself gives nothing the second time.
        rendering.erase(identifier);
        return composed;
    }

    fs::path project_;
    fs::path site_;
    std::shared_ptr<TNElement::Pack> pack_;
    ProjectData data_;
    std::map<std::string, std::string> resourceFiles_;
    // Page identifier to file name in the site; having an entry here is what makes publishTree
    // write a page.
    std::map<std::string, std::string> outputNames_;
    std::set<std::string> takenNames_;
};

// Replaces the converter's identifier source for as long as the object lives. The source keeps a
// pointer to this object for its counter, so the object must stay where it is until the destructor
// has removed the source.
struct SeededIdentifiers {
    explicit SeededIdentifiers(bool on)
        : on(on)
    {
        if (!on)
            return;
        TNProjectConverter::setIdentifierSource([this] {
            char text[40];
            // The counter is raised first, so the first identifier ends in 000000000001. The text
            // is 36 characters long and fits the buffer with its end mark; an int has at most 10
            // digits, so the 12-digit field cannot grow.
            std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", ++next);
            return std::string(text);
        });
    }
    ~SeededIdentifiers()
    {
        if (on)
            TNProjectConverter::setIdentifierSource({});
    }
    bool on;
    int next = 0;
};

}

// The output folder itself is kept, but its "project" and "site" folders are deleted and rebuilt,
// so nothing else should be stored in them. A failure while publishing leaves the pages written so
// far.
fs::path importLegacyProject(const fs::path& legacyPackage, const fs::path& packPath, const fs::path& outputFolder, bool seededIdentifiers)
{
    fs::path project = fs::absolute(outputFolder / "project");
    fs::path site = fs::absolute(outputFolder / "site");
    {
        // Lives for this block only, so counted identifiers are limited to conversion and writing.
        SeededIdentifiers seeded(seededIdentifiers);
        auto legacy = Platform::syncWait(TNProjectConverter::TN8Project::from(Platform::URL::fileURL(fs::absolute(legacyPackage))));
        auto file = TNProjectConverter::TN8Project::toTNZ(legacy, true);
        fs::create_directories(outputFolder);
        // Comes after the conversion, so a legacy package that cannot be converted leaves the
        // earlier project in place. Old files have to go because Publisher takes up whatever lies
        // in "Site Resources".
        fs::remove_all(project);
        file.wrapper()->write(project);
    }

    auto packs = TNElement::PackLoader().loadPacksFrom({ { Platform::URL::fileURL(fs::absolute(packPath), Platform::URL::DirectoryHint::isDirectory), std::nullopt } });
    if (packs.empty())
        throw std::runtime_error(packPath.string() + ": the pack cannot be loaded");
    // The old site is removed only when the pack has loaded; without the removal, pages that no
    // longer exist would stay in it.
    fs::remove_all(site);
    fs::create_directories(site);
    // The constructor reads back the package written above, so the write must be complete by now.
    Publisher(project, site, packs.front()).publishAll();
    return site;
}
