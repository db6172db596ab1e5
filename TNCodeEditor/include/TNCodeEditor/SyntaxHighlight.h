#pragma once

#include <filesystem>
#include <string>

namespace TNCodeEditor {

/// A language definition for the editor: the body of a function that returns a Monarch tokenizer definition.
/// The editor registers it under the id 'zelvoHTML' whatever its title, which is only shown to people.
struct SyntaxHighlight {
    std::string title;
    std::string configuration;

    SyntaxHighlight(std::string title, std::string configuration)
        : title(std::move(title))
        , configuration(std::move(configuration))
    {
    }

    /// Reads `file` whole as the configuration. Throws CodeEditorError naming the file when it cannot be read
    /// or is not valid UTF-8.
    static SyntaxHighlight fromFile(std::string title, const std::filesystem::path& file);

    /// The template language's own definition ("Zelvo HTML"), read once per process from the library's
    /// resource "Languages/zelvoSyntax.js". Safe from any thread. Throws CodeEditorError naming the file when the
    /// resource is missing, unreadable or not UTF-8 (a later call tries again).
    static const SyntaxHighlight& zelvoHTML();

    friend bool operator==(const SyntaxHighlight&, const SyntaxHighlight&) = default;
};

}
