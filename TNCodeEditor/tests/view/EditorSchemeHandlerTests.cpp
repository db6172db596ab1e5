/*
 * Builds a small folder tree with links that stay inside it and links that lead out, then checks
 * which request paths resolve to a file and which content type a file name gets. A refused path
 * shows up as an empty path, not as an error.
 */
#include "view/EditorSchemeHandler.h"

#include <gtest/gtest.h>

#include <fstream>

using TNCodeEditor::EditorSchemeHandler;

TEST(EditorSchemeHandler, ServesOnlyThePagesOwnFiles)
{
    auto base = std::filesystem::temp_directory_path() / "TNCodeEditorSchemeTests";
    // Leftovers of an interrupted run would make the symlink calls below throw, as the links would
    // already exist.
    std::filesystem::remove_all(base);
    auto dist = base / "dist";
    std::filesystem::create_directories(dist / "fonts");
    std::ofstream(dist / "index.html") << "<p>";
    std::ofstream(dist / "fonts" / "codicon.ttf") << "font";
    std::ofstream(dist / "notes.txt") << "text";
    std::ofstream(base / "secret.js") << "secret";
    std::filesystem::create_symlink(base / "secret.js", dist / "leak.js");
    // This link points at the parent of dist, so "/up/secret.js" names a real file without any
    // ".." in it. Only following the links shows that it lies outside.
    std::filesystem::create_directory_symlink(base, dist / "up");
    std::filesystem::create_symlink(dist / "index.html", dist / "alias.html");

    struct Row {
        const char* description;
        const char* path;
        std::filesystem::path served;
    } rows[] = {
        { "the page", "/index.html", dist / "index.html" },
        { "a nested file", "/fonts/codicon.ttf", dist / "fonts" / "codicon.ttf" },
        { "a link that stays inside", "/alias.html", dist / "index.html" },
        { "a climb", "/../secret.js", {} },
        { "a climb further in", "/fonts/../../secret.js", {} },
        { "a dot segment", "/./index.html", {} },
        { "a link leading out", "/leak.js", {} },
        { "a folder link leading out", "/up/secret.js", {} },
        { "a folder", "/fonts", {} },
        { "missing", "/nothing.js", {} },
        { "no leading slash", "index.html", {} },
        { "a backslash", "/fonts\\codicon.ttf", {} },
        { "empty", "", {} },
    };
    // Expected paths are made canonical because a link resolves to its target and the temporary
    // directory may itself be reached through a link. An empty path is left alone, since canonical
    // throws for it.
    for (auto& row : rows)
        EXPECT_EQ(EditorSchemeHandler::resolve(dist, row.path), row.served.empty() ? row.served : std::filesystem::canonical(row.served))
            << row.description;

    EXPECT_STREQ(EditorSchemeHandler::mimeType("a/index.html"), "text/html");
    EXPECT_STREQ(EditorSchemeHandler::mimeType("editor.js"), "text/javascript");
    EXPECT_STREQ(EditorSchemeHandler::mimeType("editor.css"), "text/css");
    EXPECT_STREQ(EditorSchemeHandler::mimeType("codicon.ttf"), "font/ttf");
    EXPECT_STREQ(EditorSchemeHandler::mimeType("notes.txt"), "") << "kinds the page does not have are not served";
    // The extension is matched with its case, and an unknown one gives an empty string, not a null
    // pointer.
    EXPECT_STREQ(EditorSchemeHandler::mimeType("INDEX.HTML"), "");
    std::filesystem::remove_all(base);
}
