#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace TNZelvoExtensions {

/// A failed SCSS compile: the compiler's formatted message (`what()`), its bare text and where it happened.
class SCSSError : public std::runtime_error {
public:
    SCSSError(std::string message, std::string text, std::string file, std::size_t line, std::size_t column)
        : std::runtime_error(std::move(message))
        , text(std::move(text))
        , file(std::move(file))
        , line(line)
        , column(column)
    {
    }

    std::string text;
    std::string file; ///< "stdin" for the source text itself
    std::size_t line;
    std::size_t column;
};

/// Compiles SCSS source to CSS. `@import`s are read only from inside the folders of the include path
/// (folders separated by ":"): relative to the importing file, then to each folder. An absolute import path,
/// or one that resolves (links included) outside those folders, is refused as a compile error; without an
/// include path every file import is refused. Plain CSS imports (url(...), "*.css", "http://...") stay in
/// the output untouched.
/// Throws SCSSError when the source does not compile.
std::string compileSCSS(std::string_view scss, const std::optional<std::string>& scssIncludePath);

}
