/*
 * Compiles SCSS text and checks the resulting CSS, the reported errors and which files an import
 * may read. The fixture builds a small folder tree on disk for each test, with importable files
 * inside include/ and a file beside it that must stay out of reach. Tests pass either that include
 * folder or no path at all. compileSCSS returns the CSS or throws an SCSSError, and checks mostly
 * look for fragments of the text.
 */
#include "TNZelvoExtensions/SCSSCompiler.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace TNZelvoExtensions;
namespace fs = std::filesystem;

namespace {

// include/ holds the files imports may read; secret.scss lies beside it, outside.
class SCSSFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together give each test its own folder, even when several test
        // processes run at once.
        root = fs::temp_directory_path() / ("scss-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "include" / "parts");
        // The leading underscore marks a Sass partial, which is imported as "colors" without
        // underscore or extension.
        write("include/_colors.scss", "$brand: #ff0000;\n");
        write("include/parts/_button.scss", "@import \"../colors\";\n.button { color: $brand; }\n");
        write("include/parts/escape.scss", "@import \"../../secret\";\n");
        write("secret.scss", ".secret { content: \"leaked\"; }\n");
        // The link's own path is inside include/ but its target is not, so the rule has to be
        // applied to the resolved path.
        fs::create_symlink(root / "secret.scss", root / "include" / "linked.scss");
    }
    void TearDown() override { fs::remove_all(root); }

    // Folders in the path must already exist, since a file stream does not create them and would
    // fail silently.
    void write(const std::string& relative, const std::string& contents) { std::ofstream(root / relative) << contents; }
    std::string include() const { return (root / "include").string(); }

    // Returns the error message. If the text compiles, the failure is recorded and an empty string
    // comes back; FAIL cannot be used here because it returns without a value.
    std::string compileError(const std::string& scss, const std::optional<std::string>& includePath)
    {
        try {
            auto css = compileSCSS(scss, includePath);
            ADD_FAILURE() << "compiled: " << css;
        } catch (const SCSSError& error) {
            return error.what();
        }
        return "";
    }

    fs::path root;
};

}

TEST_F(SCSSFolder, CompilesNestingVariablesAndImports)
{
    auto css = compileSCSS("$pad: 4px;\n.card { padding: $pad * 2; .title { margin: 0; } }\n", std::nullopt);
    // $pad * 2 is computed to 8px, and the inner rule is lifted out as ".card .title". The closing
    // brace sits on the last declaration's line in this output style.
    EXPECT_NE(css.find(".card {\n  padding: 8px; }"), std::string::npos) << css;
    EXPECT_NE(css.find(".card .title {"), std::string::npos) << css;

    // A nested import resolves relative to the importing file, inside the include folder.
    css = compileSCSS("@import \"parts/button\";\n", include());
    EXPECT_NE(css.find(".button {\n  color: #ff0000; }"), std::string::npos) << css;

    EXPECT_EQ(compileSCSS("", std::nullopt), "");
}

TEST_F(SCSSFolder, ReportsCompileErrors)
{
    try {
        compileSCSS(".a {\n  color: $missing;\n}\n", std::nullopt);
        FAIL() << "compiled";
    } catch (const SCSSError& error) {
        EXPECT_EQ(error.text, "Undefined variable: \"$missing\".");
        // Lines count from 1, and the variable is used on the second.
        EXPECT_EQ(error.line, 2u);
        EXPECT_NE(std::string(error.what()).find("Undefined variable"), std::string::npos);
    }
    EXPECT_NE(compileError(".a { color: red;", std::nullopt).find("expected"), std::string::npos);
}

TEST_F(SCSSFolder, RefusesImportsOutsideTheIncludePath)
{
    struct Row {
        const char* name;
        std::string scss;
        std::optional<std::string> includePath;
        const char* message;
    };
    // An absolute path is refused for its form, even when it points into the include folder.
    // "parts/escape" is itself allowed, but its own import climbs two levels from include/parts
    // and ends outside. Without an include path, "colors" is simply not found.
    const Row rows[] = {
        { "absolute", "@import \"" + (root / "secret").string() + "\";", include(), "absolute paths are not allowed" },
        { "file URL", "@import \"file://" + (root / "secret.scss").string() + "\";", include(), "absolute paths are not allowed" },
        { "absolute into the folder", "@import \"" + (root / "include" / "colors").string() + "\";", include(),
            "absolute paths are not allowed" },
        { "climbing out", "@import \"../secret\";", include(), "resolves outside the include path" },
        { "climbing out from a nested file", "@import \"parts/escape\";", include(), "resolves outside the include path" },
        { "a link leading out", "@import \"linked\";", include(), "resolves outside the include path" },
        { "no include path", "@import \"colors\";", std::nullopt, "File to import not found or unreadable: colors." },
        { "missing file", "@import \"nothing\";", include(), "File to import not found or unreadable: nothing." },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto message = compileError(row.scss, row.includePath);
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        // The refused file's contents must not show up in the message either.
        EXPECT_EQ(message.find("leaked"), std::string::npos);
    }
}

TEST_F(SCSSFolder, LeavesPlainCSSImportsAlone)
{
    // None of these targets exists on disk, so compiling at all shows that they were not looked
    // up. "/site/c.css" starts like an absolute path, but the .css ending makes it a plain CSS
    // import, which is written back in url() form.
    auto css = compileSCSS("@import url(theme.css);\n@import \"https://fonts.example/a.css\";\n"
                           "@import \"//cdn.example/b\";\n@import \"/site/c.css\";\n",
        include());
    EXPECT_NE(css.find("@import \"//cdn.example/b\";"), std::string::npos) << css;
    EXPECT_NE(css.find("@import url(/site/c.css);"), std::string::npos) << css;
    EXPECT_NE(css.find("@import url(theme.css);"), std::string::npos) << css;
    EXPECT_NE(css.find("@import \"https://fonts.example/a.css\";"), std::string::npos) << css;
}
