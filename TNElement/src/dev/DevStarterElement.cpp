/*
 * Creates a small sample element in a pack's "components" folder. The template, properties and
 * info files are first written to a temporary folder, which is then renamed to the element's
 * identifier. Any failure is thrown to the caller, after the temporary folder has been cleared
 * away.
 */
#include "TNElement/DevStarterElement.h"

#include "DevWriting.h"

#include "TNElement/DevPack.h"
#include "TNElement/TNDevError.h"

#include <Platform/JSONCoding.h>
#include <Platform/UUID.h>

#include <fstream>

namespace TNElement::Dev {

namespace {

namespace fs = std::filesystem;

/// The element's "info.json": "helpURL" only when present, which it never is here.
struct Component {
    // The three strings are filled by position in write, so a change of their order here must be
    // matched there.
    std::string identifier;
    std::string title;
    std::string group;
    std::optional<std::string> helpURL;

    void encode(Platform::Encoder& encoder) const
    {
        auto c = encoder.container();
        c.encode("identifier", identifier);
        c.encode("title", title);
        c.encode("group", group);
        c.encodeIfPresent("helpURL", helpURL);
    }
};

// The parent folder must exist, as ofstream creates none. The stream is closed before it is
// tested, so one check covers a failed open, a failed write and a failed final flush.
void writeFile(const fs::path& path, const std::string& bytes)
{
    runWriteHook(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out)
        throw fs::filesystem_error("cannot write the starter element", path, std::make_error_code(std::errc::io_error));
}

}

// The id "age" is also the placeholder name in indexHTML, so the two should change together.
const std::string& StarterElement::propertiesJSON()
{
    static const std::string text = "    {\n"
                                    "        \"groups\": [{\n"
                                    "            \"title\": \"Personal Details\",\n"
                                    "            \"properties\": [{\n"
                                    "                \"title\": \"Age\",\n"
                                    "                \"id\": \"age\",\n"
                                    "                \"format\": \"{{value}} years old\",\n"
                                    "                \"slider\": {\n"
                                    "                    \"default\": 26,\n"
                                    "                    \"min\": 10,\n"
                                    "                    \"max\": 100,\n"
                                    "                    \"round\": true\n"
                                    "                }\n"
                                    "            }]\n"
                                    "        }]\n"
                                    "    }";
    return text;
}

const std::string& StarterElement::indexHTML()
{
    static const std::string text = "<div class=\"text-brand-500 p-4\">Hello you, I'm {{age}}</div>";
    return text;
}

void StarterElement::write(const std::optional<Platform::URL>& packFolder, const std::string& title, const std::string& identifier, const std::string& category)
{
    if (!packFolder)
        throw TNDevError(TNDevError::Kind::noURL);
    const auto components = packFolder->fileSystemPath() / "components";
    const auto target = confinedName(components, identifier);
    std::error_code error;
    // symlink_status does not follow links, so even a link that points nowhere counts as existing.
    if (fs::exists(fs::symlink_status(target, error)))
        throw DevPackError("TNDevPack", 2, "Element with identifier '" + identifier + "' already exists");

    // Encoded before anything is written, so a failure here leaves the disk untouched. The
    // category goes out under the key "group".
    const auto info = Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(Component { identifier, title, category, std::nullopt });
    // Built beside its place under a hidden name (which the components watcher never lists) and renamed
    // into place whole, so a failure leaves nothing and a later call is not turned away by a half element.
    const auto building = components / ("." + identifier + "." + Platform::UUID::random().uuidString());
    try {
        // Also creates "components" when it is missing; the cleanup below removes only the
        // building folder.
        fs::create_directories(building / "templates");
        writeFile(building / "templates" / "index.html", indexHTML());
        writeFile(building / "properties.json", propertiesJSON());
        writeFile(building / "info.json", info);
        // Checked again because the target may have appeared during the writing, and a POSIX
        // rename would silently replace an empty folder.
        if (fs::exists(fs::symlink_status(target, error)))
            throw DevPackError("TNDevPack", 2, "Element with identifier '" + identifier + "' already exists");
        fs::rename(building, target);
    } catch (...) {
        // The error_code form reports a failed cleanup without throwing, so the caller gets the
        // original exception.
        std::error_code ignored;
        fs::remove_all(building, ignored);
        throw;
    }
}

}
