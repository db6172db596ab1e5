/*
 * Checks the text shown to a user for each sort of error that rendering an element can raise. The
 * function under test takes an exception pointer and picks the wording by the type it finds
 * inside: dev errors, decoding errors, compiled template errors and transpiler errors have their
 * own forms, and others give their own message. Some errors are built by hand and some come from
 * really decoding or transpiling malformed input, so that the wording is also tried on what those
 * libraries throw.
 */
#include "TNElement/TNDevError.h"
#include "TNElement/Template.h"

#include "render/RenderTestSupport.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoIL/TNTemplateError.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>

#include <gtest/gtest.h>

using namespace TNElement;
using Kind = TNDevError::Kind;

namespace {

// The error is stored under its static type, so it must be passed as its concrete class. Passed as
// a reference to a base class, it would be cut down to that base and get another text.
template <typename Error>
std::string describe(Error error)
{
    return elementErrorDescription(std::make_exception_ptr(std::move(error)));
}

/// The error a throwing call throws.
template <typename F>
std::exception_ptr thrownBy(F call)
{
    try {
        call();
    } catch (...) {
        return std::current_exception();
    }
    // A call that throws nothing gives a null pointer. Its description is the empty string, so the
    // tests that expect a certain beginning still fail.
    return nullptr;
}

// Has to match the transpiler's wording exactly, since the message is split at this text. The test
// with a real transpiler message fails if the two drift apart.
const char* const transpilerMarker = "Instead, I was expecting to see one of the following:";

}

TEST(ElementErrorDescription, NoErrorGivesNothing)
{
    EXPECT_EQ(elementErrorDescription(nullptr), "");
}

TEST(ElementErrorDescription, EveryDevErrorCase)
{
    const auto url = Platform::URL::fileURL("/packs/My Pack/components/card");
    // The path appears as a file URL, so the blank in "My Pack" comes out as %20.
    const std::string urlText = "file:///packs/My%20Pack/components/card";
    struct Row {
        TNDevError error;
        std::string text;
    };
    // The kinds that carry a URL end with it, invalidEnableConfig names its property, and the rest
    // are fixed texts. The noURL kind gives its bare name instead of a sentence.
    const Row rows[] {
        { TNDevError::missingItem(url, TNDevError::ItemKind::resources), "Invalid resources " + urlText },
        { TNDevError::missingItem(url, TNDevError::ItemKind::prefab), "Invalid prefab " + urlText },
        { TNDevError::missingItem(url, TNDevError::ItemKind::projects), "Invalid projects " + urlText },
        { TNDevError(Kind::invalidTemplate, url), "Invalid template " + urlText },
        { TNDevError(Kind::duplicateTemplateName, url), "Duplicate template name " + urlText },
        { TNDevError(Kind::missingPaletteIcon, url), "Missing palette icon " + urlText },
        { TNDevError(Kind::invalidEnableConfig, std::string("columns")), "The columns property has an invalid enable or visible config" },
        { TNDevError(Kind::noURL), "noURL" },
        { TNDevError(Kind::invalidDevPack), "Invalid dev pack" },
        { TNDevError(Kind::missingComponentInfo), "Missing component info" },
        { TNDevError(Kind::missingComponentTitle), "Missing component title" },
        { TNDevError(Kind::missingComponentGroup), "Missing component Group" },
        { TNDevError(Kind::duplicateSharedTemplateName), "Duplicate shared template name" },
        { TNDevError(Kind::missingThemeData), "Missing theme data" },
        { TNDevError(Kind::missingThemeIcon), "Missing theme icon" },
        { TNDevError(Kind::missingThemeInfo), "Missing theme info" },
        { TNDevError(Kind::missingThemeAuthor), "Missing theme author" },
        { TNDevError(Kind::missingThemeTitle), "Missing theme title" },
        { TNDevError(Kind::missingThemeBuild), "Missing theme build" },
        { TNDevError(Kind::missingThemeVersion), "Missing theme version" },
        { TNDevError(Kind::missingCollectionProperties), "Missing collection properties" },
        { TNDevError(Kind::missingPropertyName), "Missing property name" },
        { TNDevError(Kind::invalidPropertyConfig), "Invalid property config" },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(describe(row.error), row.text);
        // The error's own message and the description must stay the same text, so a change of
        // wording has to reach both.
        EXPECT_STREQ(row.error.what(), row.text.c_str());
    }
}

// Decoding errors of real reads of malformed records.
TEST(ElementErrorDescription, DecodingErrorsNameThePath)
{
    // The exception pointer keeps the error alive after the decoder is gone, so it can be
    // described later.
    auto decode = [](const char* json) { return thrownBy([json] { Platform::JSONDecoder().decode<TemplateInfo>(std::string_view(json)); }); };

    // A number stands where a list belongs. The path joins the keys with dots and writes a list
    // position as "Index 0".
    auto nested = decode(R"({"templates":[{"filename":"a","type":"html","scope":"each","containers":5}]})");
    std::string text = elementErrorDescription(nested);
    EXPECT_EQ(text.rfind("The info.plist file contains an invalid value for templates.Index 0.containers. ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("The info.plist file contains an invalid value for templates.Index 0.containers. ").size()) << "the detail follows";

    // A key missing at the top level: the path is that of the document, so empty.
    text = elementErrorDescription(decode("{}"));
    // With an empty path the text runs "for . ", the blank and full stop meeting directly. Texts
    // for a missing value also start with a sign that those for invalid and corrupted values don't
    // have.
    EXPECT_EQ(text.rfind("\xE2\x9D\x97\xEF\xB8\x8F The info.plist file contains a missing value for . ", 0), 0u) << text;
    // Missing one level down: the object's path without the key.
    text = elementErrorDescription(decode(R"({"templates":[{"type":"html","scope":"each","containers":[]}]})"));
    EXPECT_EQ(text.rfind("\xE2\x9D\x97\xEF\xB8\x8F The info.plist file contains a missing value for templates.Index 0. ", 0), 0u) << text;

    // The scope has the right type, a string, but is no known scope. That counts as corrupted, not
    // invalid.
    text = elementErrorDescription(decode(R"({"templates":[{"filename":"a","type":"html","scope":"nowhere","containers":[]}]})"));
    EXPECT_EQ(text.rfind("The info.plist file contains a corrupted value for templates.Index 0.scope. ", 0), 0u) << text;

    // A null where a value is required has no text of its own.
    Platform::DecodingError missingValue(Platform::DecodingError::Kind::valueNotFound, { Platform::CodingKey::key("a") }, "null");
    // The path is not worked into a sentence here; the error's own message is passed on as it is.
    EXPECT_EQ(describe(missingValue), missingValue.what());
}

TEST(ElementErrorDescription, CompiledTemplateDecodingError)
{
    const std::string il = R"({"converter":{"version":"1"},"segments":[{"text":5}]})";
    auto error = thrownBy([&] { TNZelvoILTranspiler::TNZelvoTranspiler::decode(il); });
    ASSERT_TRUE(error);
    std::string text = elementErrorDescription(error);
    EXPECT_EQ(text.rfind("Template Decoding Error ", 0), 0u) << text;
    // Only the path part is looked for, as the words before it depend on the kind of decoding
    // error.
    EXPECT_NE(text.find("value for segments.Index 0"), std::string::npos) << text;
    // The description ends with a blank line and the complete source that could not be decoded.
    // The subtraction needs a text at least two characters longer than the source; with a shorter
    // one it would wrap around and substr would throw.
    EXPECT_EQ(text.substr(text.size() - il.size() - 2), "\n\n" + il);

    Platform::DecodingError missingValue(Platform::DecodingError::Kind::valueNotFound, {}, "null");
    EXPECT_EQ(describe(TNZelvoIL::TNTemplateError::decodeError(missingValue, "{}")),
        std::string("Template Decoding Error ") + missingValue.what() + "\n\n{}");
}

TEST(ElementErrorDescription, TranspilerErrorsFoldTheExpectedTokens)
{
    // A real message of the transpiler, with the marker.
    auto operation = TNZelvoILTranspiler::TNZelvoTranspiler::process("<p>{{#if a}}x{{/each}}</p>");
    // The result is read only after the operation has finished.
    operation->waitUntilFinished();
    auto error = operation->result().error;
    ASSERT_TRUE(error);
    std::string message;
    // The pointer gives no access to the error, so it is thrown again to reach its description. An
    // error of another type would leave this block and fail the test.
    try {
        std::rethrow_exception(error);
    } catch (const TNZelvoILTranspiler::TNZelvoError& transpilerError) {
        message = transpilerError.description();
    }
    const auto marker = message.find(transpilerMarker);
    ASSERT_NE(marker, std::string::npos) << message;
    std::string text = elementErrorDescription(error);
    EXPECT_EQ(text.rfind("\n", 0), 0u) << "without URL the text begins with a line feed";
    const auto details = text.find("\n<details>\n<summary>Show more detail</summary>\nOne of the following was expected:\n");
    ASSERT_NE(details, std::string::npos) << text;
    EXPECT_EQ(text.find(transpilerMarker), std::string::npos) << "the marker itself is not shown";
    // The closing tag and the line feed before it are 11 characters.
    EXPECT_EQ(text.substr(text.size() - 11), "\n</details>");
    // The first line holds the message up to the marker; quotes in it are escaped.
    EXPECT_NE(text.find("line 1"), std::string::npos) << text;
    // Position 1 skips the leading line feed, and the length details - 1 stops just before the
    // fold, so only the message part is searched.
    EXPECT_EQ(text.substr(1, details - 1).find('"'), std::string::npos) << text;

    struct Row {
        const char* description;
        TNZelvoILTranspiler::TNZelvoError error;
        std::string text;
    };
    const std::string fold = "<details>\n<summary>Show more detail</summary>\nOne of the following was expected:\n";
    // The message is split at the marker, and both parts are trimmed and escaped. If nothing
    // follows the marker, or there is none, the first part is shown again inside the fold: "Bad
    // <b>" before a final marker appears twice as "Bad &lt;b&gt;". An empty message gets no fold,
    // just the two line feeds. A URL fills the otherwise empty first line.
    const Row rows[] {
        { "no marker: the message twice", TNZelvoILTranspiler::TNZelvoError::parsingError("  Unexpected x\n"),
            "\nUnexpected x\n" + fold + "Unexpected x\n</details>" },
        { "marker at the end: the part before it twice", TNZelvoILTranspiler::TNZelvoError::parsingError(std::string("Bad <b>\n") + transpilerMarker),
            "\nBad &lt;b&gt;\n" + fold + "Bad &lt;b&gt;\n</details>" },
        { "with a URL", TNZelvoILTranspiler::TNZelvoError::parsingError(std::string("A") + transpilerMarker + " \"x\"", "file:///t/a.html"),
            "in file:///t/a.html\nA\n" + fold + "&quot;x&quot;\n</details>" },
        { "empty message", TNZelvoILTranspiler::TNZelvoError::parsingError(""), "\n\n" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(describe(row.error), row.text) << row.description;
}

TEST(ElementErrorDescription, OtherErrorsGiveTheirMessage)
{
    // An error type without a form of its own gives what its what() returns, with nothing added.
    EXPECT_EQ(describe(std::runtime_error("disk full")), "disk full");
    EXPECT_EQ(describe(Template::TemplateError(Template::TemplateError::Kind::missingTemplate)),
        Template::TemplateError(Template::TemplateError::Kind::missingTemplate).what());
}
