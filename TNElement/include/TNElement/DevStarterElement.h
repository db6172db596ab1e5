#pragma once

#include <Platform/URL.h>

#include <optional>
#include <string>

namespace TNElement::Dev {

/// The texts of the element a developer starts from: one slider property and one template using it.
struct StarterElement {
    /// "properties.json", 416 bytes.
    static const std::string& propertiesJSON();
    /// "templates/index.html", 60 bytes.
    static const std::string& indexHTML();

    /// Writes the starter element into "components/<identifier>" of the pack folder: "info.json" with the
    /// identifier, title and category as group, "properties.json" and "templates/index.html". Built in a
    /// hidden folder beside its place and renamed into place, so a failure leaves nothing. Throws
    /// TNDevError (noURL) without a pack folder, DevPathError when the identifier is not one path
    /// component, DevPackError ("TNDevPack", 2) when the element folder exists, and the file errors.
    static void write(const std::optional<Platform::URL>& packFolder, const std::string& title, const std::string& identifier, const std::string& category);
};

}
