/*
 * Reads and writes the library lists of an element as JSON and connects their entries with files.
 * The name tables near the top serve the JSON coding, and the built-in one also serves the text
 * lookups, so both agree on the spelling. A custom library is decoded without its file and
 * receives it later through attach(), while a standard library stores only which built-in library
 * it means; wrappers() supplies the files for that.
 */
#include "TNElement/Library.h"

#include "TNElement/PackChildren.h"

#include <TNZelvoFontAwesome/Resources.h>

#include <Platform/JSONCoding.h>

#include <algorithm>
#include <utility>

namespace TNElement {

namespace {

// These texts are what stored data contains, so changing one stops existing data from matching. A
// new enum value needs its own row, or rawValue() answers with empty text.
constexpr std::pair<BuiltInLibrary, std::string_view> builtInLibraryNames[] { { BuiltInLibrary::fontAwesome, "fontawesome" } };
constexpr std::pair<CustomLibrary::FileType, std::string_view> libraryTypeNames[] {
    { CustomLibrary::FileType::scss, "scss" },
    { CustomLibrary::FileType::css, "css" },
    { CustomLibrary::FileType::js, "js" },
};
constexpr std::pair<CustomLibrary::Scope, std::string_view> libraryScopeNames[] {
    { CustomLibrary::Scope::page, "page" },
    { CustomLibrary::Scope::site, "site" },
};

}

}

// A specialisation has to stand in a namespace that encloses Platform, which is why TNElement is
// closed and reopened around these. They must also precede the first use of the enum in a decode
// or encode below.
template <>
struct Platform::Coding<TNElement::BuiltInLibrary> : Platform::StringEnumCoding<TNElement::BuiltInLibrary, TNElement::builtInLibraryNames> { };
template <>
struct Platform::Coding<TNElement::CustomLibrary::FileType> : Platform::StringEnumCoding<TNElement::CustomLibrary::FileType, TNElement::libraryTypeNames> { };
template <>
struct Platform::Coding<TNElement::CustomLibrary::Scope> : Platform::StringEnumCoding<TNElement::CustomLibrary::Scope, TNElement::libraryScopeNames> { };

namespace TNElement {

// The comparison is exact and case-sensitive: "fontawesome" is found, "FontAwesome" is not.
std::optional<BuiltInLibrary> builtInLibrary(std::string_view text)
{
    for (const auto& [value, name] : builtInLibraryNames)
        if (name == text)
            return value;
    return std::nullopt;
}

// The returned view points into the constant table and so stays valid for the whole run.
std::string_view rawValue(BuiltInLibrary library)
{
    for (const auto& [value, name] : builtInLibraryNames)
        if (value == library)
            return name;
    return {};
}

std::optional<Platform::FileWrapper::Children> wrappers(BuiltInLibrary library)
{
    switch (library) {
    case BuiltInLibrary::fontAwesome:
        // A resource that is absent or is no folder gives no answer at all, which differs from a
        // folder with no children.
        if (auto folder = TNZelvoFontAwesome::fontAwesomeFileWrapper_v4_7_0(); folder && folder->isDirectory())
            return folder->fileWrappers();
        return std::nullopt;
    }
    return std::nullopt;
}

CustomLibrary::CustomLibrary(std::string name, std::string filename, Scope scope, FileType type, bool closure)
    : name_(std::move(name))
    , filename_(std::move(filename))
    , scope_(scope)
    , type_(type)
    , closure_(closure)
{
}

std::shared_ptr<CustomLibrary> CustomLibrary::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto name = c.decode<std::string>("name");
    auto filename = c.decode<std::string>("filename");
    auto scope = c.decode<Scope>("scope");
    auto type = c.decode<FileType>("type");
    auto closure = c.decode<bool>("closure");
    return std::make_shared<CustomLibrary>(std::move(name), std::move(filename), scope, type, closure);
}

void CustomLibrary::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("name", name_);
    c.encode("filename", filename_);
    c.encode("scope", scope_);
    c.encode("type", type_);
    c.encode("closure", closure_);
}

std::string CustomLibrary::storedFilename() const
{
    // Only the last part counts inside the libraries folder: "vendor/app.js" is stored as
    // "app.js", while encode() still writes the full text.
    return lastPathComponent(filename_);
}

void CustomLibrary::attach(const Platform::FileWrapper& librariesFolder)
{
    // Replaces an earlier wrapper even when nothing is found, so the library then has no file.
    wrapper_ = childNamed(librariesFolder, storedFilename());
}

std::shared_ptr<StandardLibrary> StandardLibrary::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    return std::make_shared<StandardLibrary>(c.decode<BuiltInLibrary>("libraryName"));
}

void StandardLibrary::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("libraryName", libraryName_);
}

// Both lists have to be in the data, and encode() writes both even when they are empty.
LibraryInfo LibraryInfo::decode(const Platform::Decoder& decoder)
{
    auto c = decoder.container();
    auto custom = c.decode<std::vector<std::shared_ptr<CustomLibrary>>>("custom");
    auto standard = c.decode<std::vector<std::shared_ptr<StandardLibrary>>>("standard");
    return { std::move(custom), std::move(standard) };
}

void LibraryInfo::encode(Platform::Encoder& encoder) const
{
    auto c = encoder.container();
    c.encode("custom", custom);
    c.encode("standard", standard);
}

std::vector<BuiltInLibrary> libraryRequirements(const std::vector<std::shared_ptr<const TNElementStandardLibraryProtocol>>& libraries)
{
    std::vector<BuiltInLibrary> result;
    for (const auto& library : libraries) {
        auto name = library->libraryName();
        // Keeps the first occurrence of each name, so the result follows the order of the input.
        // Two entries that both ask for fontAwesome give one requirement.
        if (std::find(result.begin(), result.end(), name) == result.end())
            result.push_back(name);
    }
    return result;
}

}
