/*
 * Compiles SCSS text to CSS with LibSass. compileSCSS turns the colon-separated include path into
 * canonical folders, registers importFile with those folders as its cookie, runs the compiler, and
 * returns the output or throws SCSSError. During compilation LibSass calls importFile, which
 * leaves an import as plain CSS, supplies the contents of a file found under the folders, or
 * answers with a source that makes the compilation fail.
 */
#include "TNZelvoExtensions/SCSSCompiler.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sass.h>
#include <sstream>
#include <vector>

namespace TNZelvoExtensions {

namespace fs = std::filesystem;

namespace {

// Import resolution is ours, not the compiler's: every import goes through this importer, which only ever
// reads files inside the include folders.
struct ImportRoots {
    std::vector<fs::path> folders; // canonical

    bool contains(const fs::path& canonicalPath) const
    {
        for (const auto& folder : folders) {
            auto relative = canonicalPath.lexically_relative(folder);
            if (!relative.empty() && *relative.begin() != "..")
                return true;
        }
        return false;
    }
};

// The order is the preference, since importFile takes the first usable name. "a/b" gives
// a/_b.scss, a/b.scss, then the .sass and .css pairs, then the index files in a/b; a name already
// ending in .scss or .sass gives just its underscored and plain forms.
std::vector<fs::path> candidateNames(const fs::path& import)
{
    auto parent = import.parent_path();
    auto name = import.filename().string();
    auto extension = import.extension().string();
    std::vector<fs::path> names;
    if (extension == ".scss" || extension == ".sass") {
        names = { parent / ("_" + name), parent / name };
        return names;
    }
    // Appended to the whole file name rather than replacing an extension, so "grid.v2" is looked
    // up as "grid.v2.scss".
    for (const char* ext : { ".scss", ".sass", ".css" }) {
        names.push_back(parent / ("_" + name + ext));
        names.push_back(parent / (name + ext));
    }
    for (const char* index : { "_index.scss", "index.scss", "_index.sass", "index.sass" })
        names.push_back(import / index);
    return names;
}

Sass_Import_List importResult(Sass_Import_Entry entry)
{
    Sass_Import_List list = sass_make_import_list(1);
    sass_import_set_list_entry(list, 0, entry);
    return list;
}

// A refused import becomes a file whose only statement is an @error. An import entry carrying an error would
// do the same, but the compiler throws before it frees the import list then, and the list leaks.
Sass_Import_List refusal(const char* url, const std::string& message)
{
    std::string source = "@error \"";
    for (char c : message) {
        if (c == '"' || c == '\\')
            source += '\\';
        // Without the cast, bytes of UTF-8 text would be negative where char is signed, and would
        // turn into spaces.
        source += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    source += "\";\n";
    return importResult(sass_make_import_entry(url, sass_copy_c_string(source.c_str()), nullptr));
}

// Imports the compiler keeps as plain CSS "@import" rules without reading anything: web URLs ("scheme://",
// "//host") and paths ending in ".css". File URLs are not among them.
bool isPlainCSSImport(std::string_view url)
{
    if (url.starts_with("//") || (url.size() > 4 && url.ends_with(".css")))
        return true;
    auto scheme = url.find("://");
    if (scheme == std::string_view::npos || scheme == 0)
        return false;
    auto name = url.substr(0, scheme);
    bool identifier = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    // A file URL returns false here so that importFile goes on to refuse it.
    return identifier && name != "file";
}

Sass_Import_List importFile(const char* url, Sass_Importer_Entry importer, Sass_Compiler* compiler)
{
    if (isPlainCSSImport(url))
        return nullptr; // the compiler writes it out as it stands
    const auto& roots = *static_cast<const ImportRoots*>(sass_importer_get_cookie(importer));
    fs::path import(url);
    if (import.is_absolute() || std::string_view(url).starts_with("file:"))
        return refusal(url, "Import of \"" + std::string(url) + "\" refused: absolute paths are not allowed.");

    std::vector<fs::path> bases;
    // The importing file's own folder is searched before the include folders, so a sibling wins
    // over a file of the same name elsewhere. A source without an absolute path adds no base.
    if (auto last = sass_compiler_get_last_import(compiler)) {
        fs::path importer(sass_import_get_abs_path(last) ? sass_import_get_abs_path(last) : "");
        if (importer.is_absolute())
            bases.push_back(importer.parent_path());
    }
    bases.insert(bases.end(), roots.folders.begin(), roots.folders.end());

    bool foundOutside = false;
    for (const auto& base : bases) {
        for (const auto& name : candidateNames(import)) {
            std::error_code error;
            // canonical resolves symbolic links and ".." before the containment test, and reports
            // an error for a missing file, which just moves the search on.
            auto candidate = fs::canonical(base / name, error);
            if (error || !fs::is_regular_file(candidate, error))
                continue;
            if (!roots.contains(candidate)) {
                // The search continues, because a later name or base may still lead to a file
                // inside the folders; the flag merely selects the message at the end.
                foundOutside = true;
                continue;
            }
            std::ifstream file(candidate, std::ios::binary);
            std::ostringstream contents;
            contents << file.rdbuf();
            // An empty file sets the fail bit on contents, not on file, so it still imports as
            // empty text.
            if (!file)
                continue;
            auto source = sass_copy_c_string(contents.str().c_str());
            // The entry takes ownership of source. Its canonical path is what makes this file's
            // folder the first base for imports nested in it.
            return importResult(sass_make_import_entry(candidate.c_str(), source, nullptr));
        }
    }
    if (foundOutside)
        return refusal(url, "Import of \"" + std::string(url) + "\" refused: it resolves outside the include path.");
    return refusal(url, "File to import not found or unreadable: " + std::string(url) + ".");
}

// Splits at colons and drops, without an error, empty pieces and those that don't resolve to a
// directory: "/a::/b" yields /a and /b if both exist.
ImportRoots rootsOf(const std::optional<std::string>& includePath)
{
    ImportRoots roots;
    if (!includePath)
        return roots;
    std::string_view rest = *includePath;
    while (!rest.empty()) {
        auto colon = rest.find(':');
        auto folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::error_code error;
        auto canonical = fs::canonical(fs::path(folder), error);
        if (!folder.empty() && !error && fs::is_directory(canonical, error))
            roots.folders.push_back(canonical);
    }
    return roots;
}

// Turns the null that a LibSass getter may return into an empty string, and copies the text so
// that it outlives the context.
std::string text(const char* value) { return value ? value : ""; }

}

std::string compileSCSS(std::string_view scss, const std::optional<std::string>& scssIncludePath)
{
    // The compiler treats an empty source as an internal error; it simply has no CSS.
    if (scss.empty())
        return "";
    // The importer keeps the address of roots, so it must live until compilation has ended.
    ImportRoots roots = rootsOf(scssIncludePath);

    // A string_view need not end in a null byte, which sass_copy_c_string relies on.
    std::string source(scss);
    // The context takes over the copied source, and deleting it also frees the importer list once
    // the options hold that list.
    std::unique_ptr<Sass_Data_Context, decltype(&sass_delete_data_context)> data(
        sass_make_data_context(sass_copy_c_string(source.c_str())), &sass_delete_data_context);
    Sass_Options* options = sass_data_context_get_options(data.get());
    Sass_Importer_List importers = sass_make_importer_list(1);
    sass_importer_set_list_entry(importers, 0, sass_make_importer(importFile, 0, &roots));
    sass_option_set_c_importers(options, importers);

    sass_compile_data_context(data.get());
    Sass_Context* context = sass_data_context_get_context(data.get());
    if (sass_context_get_error_status(context) != 0) {
        throw SCSSError(text(sass_context_get_error_message(context)), text(sass_context_get_error_text(context)),
            text(sass_context_get_error_file(context)), sass_context_get_error_line(context),
            sass_context_get_error_column(context));
    }
    return text(sass_context_get_output_string(context));
}

}
