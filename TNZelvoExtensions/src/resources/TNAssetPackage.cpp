/*
 * Turns a package of asset files into the script tags of a page and into the file wrappers to
 * publish. requireAssets marks the files in use, and html and assetWrappers pick separate files by
 * the same flag and name check, so tags and files agree. A script package with concat and a
 * filename gives one joined file and a single tag instead. Placements are stored as text through
 * the table pagePlacementNames.
 */
#include "TNZelvoExtensions/TNAssetPackage.h"

#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/StringHelpers.h"
#include "text/Unicode.h"

#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

namespace TNZelvoExtensions {

namespace {

// One component that stays inside the asset folder.
bool isPublishableName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}


}

// A value that is not in the table gives an empty text, not an error.
std::string_view rawValue(TNPagePlacement placement)
{
    for (const auto& [value, name] : pagePlacementNames)
        if (value == placement)
            return name;
    return "";
}

std::optional<TNPagePlacement> pagePlacementFromRawValue(std::string_view text)
{
    for (const auto& [value, name] : pagePlacementNames)
        if (name == text)
            return value;
    return std::nullopt;
}

// Only sets the flag and never clears it, so the needs of several calls add up.
void TNAssetPackage::requireAssets(const std::set<std::string, std::less<>>& identifiers)
{
    for (const auto& file : files)
        if (identifiers.contains(file->id))
            file->required = true;
}

// Nullopt means that the package holds no scripts; a pair with empty text means that it does but
// has nothing to load.
std::optional<std::pair<TNPagePlacement, std::string>> TNAssetPackage::html(std::string_view assetpath) const
{
    const auto* js = std::get_if<JS>(&kind);
    if (!js)
        return std::nullopt;
    const std::string deferPart = js->deferLoad ? " defer" : "";
    // The path and the file names end up inside a quoted attribute, hence the escaping.
    const std::string path = safeXMLString(assetpath);
    if (concat && filename) {
        if (!isPublishableName(*filename))
            return std::pair { placement, std::string() };
        return std::pair { placement, "<script src=\"" + path + "/" + safeXMLString(*filename) + "\" " + deferPart + "></script>" };
    }
    // Only what assetWrappers publishes: a tag for a file that is not written would load nothing.
    std::string text;
    for (const auto& file : files) {
        if (!file->required || !isPublishableName(file->filename))
            continue;
        if (!text.empty())
            text += "\n";
        text += "<script src=\"" + path + "/" + safeXMLString(file->filename) + "\"" + deferPart + "></script>";
    }
    return std::pair { placement, text };
}

std::map<std::string, std::shared_ptr<Platform::FileWrapper>> TNAssetPackage::assetWrappers() const
{
    std::map<std::string, std::shared_ptr<Platform::FileWrapper>> wrappers;
    // Style sheets and fonts get no wrappers from here.
    if (std::holds_alternative<CSS>(kind) || std::holds_alternative<Font>(kind))
        return wrappers;
    // Packages of the AnyFile kind are never joined, even with concat set. Of two files with the
    // same name the later one wins.
    if (std::holds_alternative<AnyFile>(kind) || !concat) {
        for (const auto& file : files)
            if (file->required && isPublishableName(file->filename))
                wrappers[file->filename] = file->wrapper;
        return wrappers;
    }
    if (!filename || !isPublishableName(*filename))
        return wrappers;
    std::string joined;
    bool first = true;
    for (const auto& file : files) {
        if (!file->required || !file->wrapper)
            continue;
        const Platform::Data* bytes = file->wrapper->regularFileContents();
        // Bytes that are not UTF-8 text are left out, so that one bad file cannot spoil the
        // encoding of the joined one.
        if (!bytes || !Unicode::isValidUTF8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
            continue;
        // The line breaks keep a file that ends in a line comment from swallowing the start of the
        // next: "a" and "b" become "a", an empty line, "b".
        if (!first)
            joined += "\n\n";
        joined.append(bytes->begin(), bytes->end());
        first = false;
    }
    // Written even when no file contributed, because html emits its single tag without looking at
    // the files.
    wrappers[*filename] = regularFileWrapper(Platform::dataFromString(joined), *filename);
    return wrappers;
}

}

// An unknown placement is reported as corrupt data instead of being replaced by a default.
TNZelvoExtensions::TNPagePlacement Platform::Coding<TNZelvoExtensions::TNPagePlacement>::decode(const Decoder& decoder)
{
    auto text = decoder.decode<std::string>();
    auto placement = TNZelvoExtensions::pagePlacementFromRawValue(text);
    if (!placement)
        throw decoder.dataCorrupted("Cannot initialize TNPagePlacement from invalid String value " + text);
    return *placement;
}

void Platform::Coding<TNZelvoExtensions::TNPagePlacement>::encode(Encoder& encoder, TNZelvoExtensions::TNPagePlacement value)
{
    encoder.encode(std::string(TNZelvoExtensions::rawValue(value)));
}
