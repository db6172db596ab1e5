// Loads a pack, renders a page of its elements as it is published (with the page-level texts of the
// elements' and the pack's publish operations) and writes the page with its CSS:
//   ZelvoPageExample <pack> <page JSON file> <output folder>
// or imports a legacy project and publishes its pages with the pack's elements (Import.h):
//   ZelvoPageExample --import <legacy package> <pack> <output folder> [--seeded-identifiers]
// The page file: {"title": text, "theme": site theme, "elements": [{"element": identifier, "values": {property:
// value}}]}; each element starts from its own default values. The site theme is a theme document as a project
// stores it; its "baseThemeIdentifier" names one of the pack's themes, whose items become the base layer (the
// host's part, done here). Without "theme" the page uses a new theme, which holds no colours, font sizes,
// radii or shadows, so classes of those get no CSS. The pack is opened with the pack key setting
// (ZELVO_PACK_KEY / ZELVO_PACK_NONCE). Writes <output folder>/index.html and prints its path; the
// libraries' own lines go to standard error. Exit status 0, or 1 with the reason on standard error.
#include "Import.h"

#include <TNElement/Element.h>
#include <TNElement/EditorContent.h>
#include <TNElement/Pack.h>
#include <TNElement/PackLoader.h>
#include <TNElement/PackTheme.h>
#include <TNElement/PublishOperation.h>
#include <TNElement/RenderOperation.h>
#include <TNElement/TNDevError.h>
#include <TNElement/TemplateRendering.h>
#include <TNElement/ThemeTailwindVersion.h>

#include <TNTailwind/ThemeProcessor.h>
#include <TNTailwind/ZelvoTheme.h>

#include <TNZelvoExtensions/SCSSCompiler.h>

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/PageContextData.h>

#include <Platform/AnyValue.h>
#include <Platform/Diagnostics.h>
#include <Platform/JSONCoding.h>
#include <Platform/TaskHandle.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path.string() + ": cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string escaped(const std::string& text)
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

struct RenderedPage {
    std::string headStart;
    std::string head;
    std::string bodyStart;
    std::string body;
    std::string bodyEnd;
    std::string css;
    std::string js;
};

void publish(const TNElement::TNElementPublishOperationProtocol& operation, RenderedPage& page);

/// One element instance in publish mode: its default values under the page's, the hook script, the
/// templates of scope each; its head templates rendered against the same values.
void renderElement(const TNElement::Element& element, const Platform::JSON& values, int index, RenderedPage& page)
{
    auto plain = Platform::AnyValue::fromJSON(values.is_object() ? values : Platform::JSON::object());
    const auto* dictionary = plain.as<Platform::AnyValue::Dictionary>();
    auto context = element.defaultValues()->mergedWith(dictionary ? *dictionary : Platform::AnyValue::Dictionary {});
    TNZelvoIL::PageContextData pageData;
    pageData.project["mode"] = Platform::AnyValue(std::string("publish"));
    context->setPageContextData(pageData);
    TNZelvoIL::NodeContextData node;
    node.node.id = "element-" + std::to_string(index);
    node.component.id = element.info()->identifier;
    context->setNodeContextData(node);

    TNElement::TNRenderOperation operation(element.shared_from_this(), context);
    auto result = operation.render();
    if (result.error)
        throw std::runtime_error(element.info()->identifier + ": " + TNElement::elementErrorDescription(result.error));
    if (result.editorContent) {
        page.body += result.editorContent->html + "\n";
        page.css += result.editorContent->css;
    }
    // The canvas never compiles SCSS; a published page does.
    for (const auto& rendered : TNElement::render(TNElement::scssTemplates(TNElement::eachTemplates(element.templates())), *context, element.includes()))
        page.css += TNZelvoExtensions::compileSCSS(rendered.content, std::nullopt);
    auto publishing = TNElement::makePublishOperation(element.shared_from_this(), context);
    publishing->start();
    publish(*publishing, page);
}

/// The page-level texts of an element or the pack, in their places.
void publish(const TNElement::TNElementPublishOperationProtocol& operation, RenderedPage& page)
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

/// The page's site theme with its base theme taken from the pack, as a host resolves a project's theme.
std::shared_ptr<TNTailwind::ZelvoTheme> siteTheme(const TNElement::TNElementPackProtocol& pack, const Platform::JSON& document, const fs::path& pagePath)
{
    if (!document.contains("theme"))
        return TNTailwind::ZelvoTheme::make();
    std::shared_ptr<TNTailwind::ZelvoTheme> theme;
    try {
        theme = Platform::JSONDecoder().decode<std::shared_ptr<TNTailwind::ZelvoTheme>>(document["theme"]);
    } catch (const Platform::DecodingError& error) {
        throw std::runtime_error(pagePath.string() + ": the theme cannot be read: " + error.what());
    }
    if (!theme->baseThemeIdentifier)
        return theme;
    auto themes = pack.themes();
    auto found = themes.find(*theme->baseThemeIdentifier);
    if (found == themes.end())
        throw std::runtime_error(pagePath.string() + ": the pack has no theme \"" + *theme->baseThemeIdentifier + "\"");
    const auto& packTheme = *found->second;
    auto data = packTheme.themeData();
    if (!data)
        throw std::runtime_error("the pack's theme \"" + packTheme.identifier() + "\" has no theme document");
    std::shared_ptr<TNTailwind::ZelvoTheme> base;
    try {
        base = Platform::JSONDecoder().decode<std::shared_ptr<TNTailwind::ZelvoTheme>>(*data);
    } catch (const Platform::DecodingError& error) {
        throw std::runtime_error("the pack's theme \"" + packTheme.identifier() + "\" cannot be read: " + error.what());
    }
    theme->baseTailwindVersion = TNElement::tailwindVersion(packTheme);
    theme->updateFromBaseTheme(base, packTheme.googleFontNames());
    return theme;
}

int run(const fs::path& packPath, const fs::path& pagePath, const fs::path& outputFolder)
{
    auto packs = TNElement::PackLoader().loadPacksFrom({ { Platform::URL::fileURL(fs::absolute(packPath), Platform::URL::DirectoryHint::isDirectory), std::nullopt } });
    if (packs.empty())
        throw std::runtime_error(packPath.string() + ": the pack cannot be loaded");
    const auto& pack = packs.front();
    auto document = Platform::parseJSON(readFile(pagePath));
    if (!document.is_object() || !document.contains("elements") || !document["elements"].is_array())
        throw std::runtime_error(pagePath.string() + ": no \"elements\" list");
    auto theme = siteTheme(*pack, document, pagePath);

    RenderedPage page;
    int index = 0;
    for (const auto& entry : document["elements"]) {
        auto identifier = entry.value("element", std::string());
        auto found = pack->elements().find(identifier);
        if (found == pack->elements().end())
            throw std::runtime_error(pagePath.string() + ": the pack has no element \"" + identifier + "\"");
        renderElement(*found->second, entry.value("values", Platform::JSON::object()), ++index, page);
    }

    auto packPublishing = TNElement::makePublishOperation(std::static_pointer_cast<const TNElement::TNElementPackProtocol>(pack), TNZelvoIL::Context::make());
    packPublishing->start();
    publish(*packPublishing, page);

    auto tailwind = Platform::syncWait(theme->processor()->process(theme, page.bodyStart + page.body + page.bodyEnd));
    // A page without its Tailwind CSS is no published page: fail rather than write one.
    if (!tailwind || !tailwind->output)
        throw std::runtime_error("Tailwind gave no CSS" + (tailwind && tailwind->error ? ": " + *tailwind->error : std::string()));
    const std::string& tailwindCSS = *tailwind->output;

    std::string title = document.value("title", std::string("Page"));
    std::string html = "<!DOCTYPE html>\n<html>\n<head>\n" + page.headStart + "<meta charset=\"utf-8\">\n<title>" + escaped(title) + "</title>\n"
        + page.head + "\n<style>\n" + tailwindCSS + "\n" + page.css + "\n</style>\n</head>\n<body>\n" + page.bodyStart + page.body + page.bodyEnd
        + (page.js.empty() ? std::string() : "<script>\nvar TNZelvo = {};" + page.js + "\n</script>\n") + "</body>\n</html>\n";
    fs::create_directories(outputFolder);
    auto output = fs::absolute(outputFolder / "index.html");
    std::ofstream(output, std::ios::binary) << html;
    std::cout << output.string() << "\n";
    return 0;
}

}

int main(int argc, char** argv)
{
    Platform::setDiagnosticsSink(Platform::writeToStandardError);
    if (argc >= 5 && std::string_view(argv[1]) == "--import") {
        bool seeded = argc == 6 && std::string_view(argv[5]) == "--seeded-identifiers";
        if (argc != 5 && !seeded) {
            std::cerr << "usage: " << argv[0] << " --import <legacy package> <pack> <output folder> [--seeded-identifiers]\n";
            return 2;
        }
        try {
            std::cout << importLegacyProject(argv[2], argv[3], argv[4], seeded).string() << "\n";
            return 0;
        } catch (const std::exception& error) {
            std::cerr << error.what() << "\n";
            return 1;
        }
    }
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <pack> <page JSON file> <output folder>\n";
        return 2;
    }
    try {
        return run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
}
