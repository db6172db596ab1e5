/*
 * Converts legacy pages into the new project's pages in two steps. fromLegacy builds the page tree
 * with its settings, code and resources, and keeps the legacy page and any gallery data on each
 * result. importingPageContent then returns a copy of that tree in which every page has an encoded
 * page file as its wrapper, made from what the first step kept. Both steps add to the same
 * SiteResources, children before their parent, so the order of calls shapes the resource list.
 * Content that cannot be read is mostly reported or left empty, and the conversion goes on.
 */
#include "TNProjectConverter/project/Page.h"

#include "TNProjectConverter/project/CustomComponents.h"
#include "TNProjectConverter/project/Identifiers.h"
#include "TNProjectConverter/project/SiteResources.h"
#include "TNProjectConverter/reader/Page.h"
#include "TNProjectConverter/records/DocumentRecords.h"
#include "TNProjectConverter/records/PageDataRecords.h"
#include "TNProjectConverter/records/PhotoAlbum.h"
#include "TNProjectConverter/stacks/StackConverter.h"
#include "TNProjectConverter/stacks/StyledText.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileWrapper.h"
#include "Platform/JSONCoding.h"

#include "TNZelvoExtensions/DataHelpers.h"
#include "TNZelvoExtensions/StringHelpers.h"

#include <array>

namespace TNProjectConverter::TNZProject {

namespace {

// The order has to match the enumerators of PageKind, since rawValue indexes with the enum's value
// and pageKind casts the index back. encode writes these texts, so changing one changes the saved
// format.
constexpr std::array<std::string_view, 4> kindTexts { "folder", "page", "code", "externalLink" };

void report(const std::string& title, std::string_view cause)
{
    Platform::printLine("Page \"" + title + "\": " + std::string(cause));
}

// Keeps the reasons for a failed read apart, so that callers can word their report or stay silent
// about a file that is simply absent.
enum class SourceState { missing, notAFile, notText, read };

// A plug-in file of the legacy page, as text.
std::pair<SourceState, std::optional<std::string>> sourceText(const TN8Project::Page* legacy, std::string_view name)
{
    if (!legacy || !legacy->filesWrapper)
        return { SourceState::missing, std::nullopt };
    const auto& children = legacy->filesWrapper->fileWrappers();
    auto found = children.find(name);
    if (found == children.end() || !found->second)
        return { SourceState::missing, std::nullopt };
    const auto* contents = found->second->regularFileContents();
    // The name exists but has no regular contents, for example because it is a directory.
    if (!contents)
        return { SourceState::notAFile, std::nullopt };
    auto text = TNZelvoExtensions::asUtf8String(*contents);
    // The state is read exactly when the text has a value, so callers may test either one.
    return { text ? SourceState::read : SourceState::notText, std::move(text) };
}

// Gives the end of a sentence that starts with the file's name, as in: its "Contents.html" is
// missing. The switch has no default, so a compiler can warn when a state is added without a text.
std::string_view causeOf(SourceState state)
{
    switch (state) {
    case SourceState::missing:
        return "is missing";
    case SourceState::notAFile:
        return "is no regular file";
    case SourceState::notText:
        return "is no UTF-8 text";
    case SourceState::read:
        break;
    }
    return "was read";
}

}

std::string_view rawValue(PageKind kind) { return kindTexts[static_cast<std::size_t>(kind)]; }

// Inverse of rawValue. The match is exact and case-sensitive, and unknown text gives nullopt.
std::optional<PageKind> pageKind(std::string_view text)
{
    for (std::size_t i = 0; i < kindTexts.size(); ++i) {
        if (kindTexts[i] == text)
            return static_cast<PageKind>(i);
    }
    return std::nullopt;
}

// Gives only the first choice of kind: fromLegacy later turns a themed HTML page from code into
// page. Plug-ins without a case of their own, third-party ones included, become ordinary pages.
PageKind pageKind(PluginIdentifier identifier)
{
    switch (identifier) {
    case PluginIdentifier::folder:
        return PageKind::folder;
    case PluginIdentifier::HTML:
    case PluginIdentifier::markdown:
        return PageKind::code;
    case PluginIdentifier::offsite:
        return PageKind::externalLink;
    default:
        return PageKind::page;
    }
}

// Makes a folder that has no legacy page behind it, so uniqueID repeats the new identifier. It has
// no filename and stays out of the sitemap.
Page Page::folder(std::string title)
{
    Page page;
    page.identifier = newIdentifier();
    page.uniqueID = page.identifier;
    page.kind = PageKind::folder;
    page.tn8PluginIdentifier = PluginIdentifier::folder;
    page.title = std::move(title);
    page.attributes.filename.clear();
    page.attributes.excludeFromSitemap = true;
    page.createdDate = Platform::Date::now();
    return page;
}

// Keeps code pages free of children. A code page "Snippets" with two children becomes two
// neighbours in the list: the code page itself, then a folder "Snippets" that holds both children.
// Other pages, and code pages without children, are appended unchanged.
void Page::appendSplittingCode(std::vector<Page>& list, Page page)
{
    if (page.kind != PageKind::code || page.children.empty()) {
        list.push_back(std::move(page));
        return;
    }
    Page folderPage = folder(page.title);
    folderPage.children = std::move(page.children);
    // A moved-from vector is only promised to be valid, so clearing it makes sure that the code
    // page really has no children.
    page.children.clear();
    list.push_back(std::move(page));
    list.push_back(std::move(folderPage));
}

// Builds the page and, recursively, its subtree. Only the children pass through
// appendSplittingCode; the returned page may itself be a code page with children, which the caller
// has to split if its list needs that.
Page Page::fromLegacy(std::shared_ptr<TN8Project::Page> legacyPage, SiteResources& siteResources, std::shared_ptr<CustomComponents> customComponents)
{
    Page page;
    page.identifier = newIdentifier();
    page.tn8Page = legacyPage;
    page.customComponents = std::move(customComponents);
    page.tn8PluginIdentifier = legacyPage ? pluginIdentifier(legacyPage->pluginType()) : PluginIdentifier::thirdParty;
    page.kind = pageKind(page.tn8PluginIdentifier);
    page.title = "Untitled Page";
    page.createdDate = Platform::Date::now();
    // Without a page record the result is a bare page with identifier, kind, default title and the
    // current date. The legacy page's children and files are not looked at in this case.
    if (!legacyPage || !legacyPage->sandwich || !legacyPage->sandwich->pageDict)
        return page;
    const TN8Project::Page& legacy = *legacyPage;
    const auto& record = *legacy.sandwich->pageDict;

    page.uniqueID = record.id.value_or("");
    page.isIndex = legacy.isIndex;
    if (record.createdDate)
        page.createdDate = *record.createdDate;
    page.title = record.pageTitle.value_or("Untitled Page");
    page.browserTitle = record.browserTitle;
    page.themeName = record.themeName;
    // Set before the switch below, because the HTML and Markdown cases overwrite the filename it
    // brings.
    page.attributes = PageAttributes(legacy);

    // Children first, so their additions to the resources come before this page's own.
    if (legacy.children) {
        for (const auto& child : *legacy.children)
            appendSplittingCode(page.children, fromLegacy(child, siteResources, page.customComponents));
    }

    if (legacy.filesWrapper) {
        for (const auto& [name, child] : legacy.filesWrapper->fileWrappers()) {
            // Only regular files directly in the page's wrapper are taken; directories are
            // skipped.
            if (child && child->isRegularFile())
                page.resources.push_back(Resource::file(child));
        }
    }

    switch (page.tn8PluginIdentifier) {
    case PluginIdentifier::HTML: {
        auto [state, html] = sourceText(&legacy, "Contents.html");
        // Leaves before the theme check, so an HTML page whose file cannot be read stays a code
        // page without code.
        if (!html) {
            report(page.title, "its \"Contents.html\" " + std::string(causeOf(state)) + "; the page keeps no code");
            break;
        }
        page.code = std::move(html);
        const auto& data = legacy.dataSandwich;
        // A themed HTML page becomes an ordinary page and keeps the filename from its attributes.
        // The new kind matters twice later: appendSplittingCode leaves its children in place, and
        // importingPageContent puts its HTML into a custom component.
        if (data && data->htmlDict && data->htmlDict->applyTheme == 1) {
            page.kind = PageKind::page;
            break;
        }
        // A title that has an extension serves as the filename as it stands; otherwise "About"
        // becomes "About.html".
        page.attributes.filename = TNZelvoExtensions::hasPathExtension(page.title) ? page.title : page.title + ".html";
        break;
    }
    case PluginIdentifier::markdown: {
        auto [state, text] = sourceText(&legacy, "Contents.txt");
        // An absent file is not reported here, unlike in the HTML case; the page just has no code.
        if (state == SourceState::notText || state == SourceState::notAFile)
            report(page.title, "its \"Contents.txt\" " + std::string(causeOf(state)) + "; the page keeps no code");
        page.code = std::move(text);
        page.attributes.filename = page.title + ".md";
        break;
    }
    case PluginIdentifier::offsite: {
        const auto& data = legacy.dataSandwich;
        // Without a stored address the page keeps its recorded title and has no externalPageURL.
        if (data && data->offsiteDict && data->offsiteDict->url) {
            page.title = *data->offsiteDict->url;
            page.externalPageURL = *data->offsiteDict->url;
        }
        break;
    }
    case PluginIdentifier::photoAlbum: {
        // The gallery needs a parent folder. Without a root no gallery data is made, and the page
        // file later comes out empty.
        if (!siteResources.root)
            break;
        auto galleryFolder = Resource::folder("Gallery - " + page.title, siteResources.root);
        // The folder is added before its pictures, which name it as their parent. It is created
        // even if the album turns out to have no usable pictures.
        siteResources.add(galleryFolder, siteResources.root);
        importPhotoAlbumImages(legacy, *galleryFolder, siteResources);
        page.pageData = PageData::gallery(galleryFolder->identifier);
        break;
    }
    default:
        break;
    }
    return page;
}

// Copies the album's pictures into the given folder, in album order. An incomplete album record or
// a missing "Data" directory ends the import without a message, while a single skipped picture is
// reported and the rest go on.
void Page::importPhotoAlbumImages(const TN8Project::Page& legacyPage, const Resource& folder, SiteResources& siteResources)
{
    const auto& data = legacyPage.dataSandwich;
    if (!data || !data->photoAlbumDict || !data->photoAlbumDict->photoData || !data->photoAlbumDict->photoData->customAlbum
        || !data->photoAlbumDict->photoData->customAlbum->images)
        return;
    if (!legacyPage.wrapper())
        return;
    const auto& pageChildren = legacyPage.wrapper()->fileWrappers();
    auto dataFolder = pageChildren.find("Data");
    if (dataFolder == pageChildren.end() || !dataFolder->second || !dataFolder->second->isDirectory())
        return;
    const auto& files = dataFolder->second->fileWrappers();
    const auto& record = legacyPage.sandwich ? legacyPage.sandwich->pageDict : nullptr;
    std::string title = record && record->pageTitle ? *record->pageTitle : "Untitled Page";
    for (const auto& picture : *data->photoAlbumDict->photoData->customAlbum->images) {
        if (picture.enabled == false) {
            report(title, "album picture \"" + picture.uuid + "\" is disabled and left out");
            continue;
        }
        // Found by exact name only: the name is never made into a path.
        auto found = files.find(picture.uuid);
        const Platform::Data* contents = found != files.end() && found->second ? found->second->regularFileContents() : nullptr;
        if (!contents || contents->empty()) {
            report(title, "album picture \"" + picture.uuid + "\" has no file and is left out");
            continue;
        }
        // A new wrapper is made from the contents, so the name is set on it and not on the legacy
        // page's own file. A picture "A1" without a filename is named "A1.jpg".
        auto file = Platform::FileWrapper::regularFile(*contents);
        file->setPreferredFilename(picture.filename.value_or(picture.uuid + ".jpg"));
        auto resource = Resource::file(std::move(file));
        Resource::Metadata metadata;
        metadata.caption = picture.comment;
        resource->metadata = std::move(metadata);
        siteResources.add(std::move(resource), folder.identifier);
    }
}

// Converts the page's node tree. The data takes the page's own identifier, and a page without a
// legacy node gives empty page data.
PageData Page::stacksPageData(SiteResources& siteResources, const Resource& folder, UntitledSVGCounter& svgCounter) const
{
    if (!tn8Page || !tn8Page->node)
        return PageData::empty();
    auto tree = StackConverter::convertNodeTree(*tn8Page->node, &siteResources, folder, resources, svgCounter);
    PageData data;
    data.identifier = identifier;
    data.rootNodeIdentifier = std::move(tree.rootNodeIdentifier);
    data.nodes = std::move(tree.nodes);
    return data;
}

// Leaves this page unchanged and returns a converted copy with its whole subtree. The SVG counter
// is passed by reference through all pages, so its count runs on from one page to the next.
Page Page::importingPageContent(SiteResources& siteResources, const Resource& pageResourcesFolder, bool importPageContent,
    UntitledSVGCounter& svgCounter) const
{
    Page copy = *this;
    for (Page& child : copy.children)
        child = child.importingPageContent(siteResources, pageResourcesFolder, importPageContent, svgCounter);

    // Wraps the page's "Contents.html" in a custom component. It applies only to pages of kind
    // page, so an HTML page that stayed code gets empty page data and keeps its text in the code
    // field.
    auto customComponentPage = [&]() -> std::optional<PageData> {
        if (copy.kind != PageKind::page || !customComponents)
            return std::nullopt;
        auto html = sourceText(tn8Page.get(), "Contents.html").second;
        if (!html)
            return std::nullopt;
        return PageData::customComponentPage(*html, title, *customComponents);
    };

    std::optional<PageData> data;
    switch (tn8PluginIdentifier) {
    case PluginIdentifier::HTML:
        data = customComponentPage();
        break;
    case PluginIdentifier::styledText: {
        if (copy.kind != PageKind::page || !customComponents)
            break;
        // A page with its own "Contents.html" uses that; the archived styled text is read only
        // when there is none.
        data = customComponentPage();
        if (data || !tn8Page || !tn8Page->archivedPluginData)
            break;
        try {
            auto plugin = ZelvoTNStyledPlugin::unarchive(*tn8Page->archivedPluginData);
            data = PageData::styledText(plugin->attributedText, siteResources, pageResourcesFolder);
        } catch (const std::exception& error) {
            // One damaged archive must not stop the import of the other pages, so the error is
            // reported and data stays unset.
            report(title, std::string("its styled text does not read (") + error.what() + "); the page is left empty");
        }
        break;
    }
    case PluginIdentifier::photoAlbum:
        // fromLegacy already made this data along with the gallery folder; here it only goes into
        // the page file.
        data = pageData;
        break;
    case PluginIdentifier::stacks: {
        auto folder = siteResources.add(Resource::folder(TNZelvoExtensions::safeFilename(title)), pageResourcesFolder.identifier);
        if (folder) {
            // Runs even when importPageContent is false. The conversion works on siteResources and
            // the counter, and its effects on them stay; the flag only decides whether the nodes
            // reach the page file.
            PageData stacks = stacksPageData(siteResources, *folder, svgCounter);
            if (importPageContent)
                data = std::move(stacks);
        }
        break;
    }
    default:
        break;
    }

    // Every page gets a wrapper, folders and code pages included; where no case supplied data it
    // holds an empty page.
    PageContent content { data ? std::move(*data) : PageData::empty() };
    copy.wrapper = Platform::FileWrapper::regularFile(encodedPageFile(content, Platform::OutputFormatting::prettyPrinted));
    return copy;
}

// Lists a page before its descendants and siblings in their order, using a stack of its own
// instead of recursion. The pointers lead into the children vectors and become invalid when those
// change or the page is destroyed.
std::vector<const Page*> Page::allPages() const
{
    std::vector<const Page*> result;
    std::vector<const Page*> stack { this };
    while (!stack.empty()) {
        const Page* page = stack.back();
        stack.pop_back();
        result.push_back(page);
        // Pushed in reverse so that the first child is popped first: A with children B and C,
        // where B has child D, gives A, B, D, C.
        for (auto child = page->children.rbegin(); child != page->children.rend(); ++child)
            stack.push_back(&*child);
    }
    return result;
}

void Page::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("identifier", identifier);
    c.encode("kind", std::string(rawValue(kind)));
    c.encode("children", children);
    c.encode("uniqueID", uniqueID);
    c.encode("attributes", attributes);
    c.encode("isIndex", isIndex);
    c.encode("createdDate", createdDate);
    c.encode("title", title);
    c.encodeIfPresent("browserTitle", browserTitle);
    c.encodeIfPresent("themeName", themeName);
    c.encodeIfPresent("code", code);
    c.encodeIfPresent("externalPageURL", externalPageURL);
}

}
