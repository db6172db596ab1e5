// The bundled template compiler run through the transpiler host in JavaScriptCore, against the corpus in
// tests/corpus: one folder per template with its source (template.html), its expected IL (il.json), the
// property values it renders against (context.json) and the expected output when published (output.html) and,
// for some, when edited (output-edit.html).
#include "TranspilerTests.h"

#include <Platform/DateFormatter.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/ContextValue.h>
#include <TNZelvoIL/PageContextData.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateFeedback.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>
#include <TNZelvoILTranspiler/TNZelvoOperation.h>
#include <TNZelvoILTranspiler/TNZelvoResult.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>
#include <TestSupport/Files.h>
#include <TestSupport/TemplateRendering.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <variant>

using namespace TNZelvoILTranspiler;
using namespace TranspilerTests;
using TNZelvoIL::Segment;
using TNZelvoIL::TNTemplate;
using TestSupport::readFile;

namespace {

std::filesystem::path corpus()
{
    return std::filesystem::path(ZELVO_SOURCE_DIR) / "TNZelvoILTranspiler" / "tests" / "corpus";
}

// Directory iteration has no fixed order, so the names are sorted to visit the templates in the
// same order each time. Plain files beside the folders are skipped.
std::vector<std::string> corpusNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpus()))
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Blocks until the queued operation has finished; before that its result holds neither a template
// nor an error.
TNZelvoResult transpile(const std::string& source)
{
    std::shared_ptr<TNZelvoOperationResult> operation = TNZelvoTranspiler::process(source);
    operation->waitUntilFinished();
    return operation->result();
}

// Both sides of a comparison go through the same encoder, so the layout of il.json does not
// matter, and the indented text makes a mismatch readable.
std::string json(const TNTemplate& compiled)
{
    return Platform::JSONEncoder().encodeToJSON(compiled).dump(2);
}

// Every feature of the IL that a template can carry, named as the coverage test reports it.
class Features {
public:
    // The set absorbs repeats, so a feature counts once however many templates use it. The
    // spelling must match everyFeature exactly, since the two are compared as strings.
    void add(std::string feature) { seen_.insert(std::move(feature)); }
    const std::set<std::string>& seen() const { return seen_; }

    void walk(const std::vector<Segment>& segments)
    {
        for (const Segment& segment : segments)
            walk(segment);
    }

    // Records the kind, then lets the visit overload for that alternative record its options and
    // walk any segments nested in it. Those come back through here, so features at any depth are
    // found.
    void walk(const Segment& segment)
    {
        // Names are looked up by variant index, so they must stand in the order of the
        // alternatives in Segment::Case. For example, index 2 is reported as "argRef".
        static constexpr const char* kinds[] = { "text", "arg", "argRef", "mode", "calc", "each", "repeats", "format",
            "condition", "component", "resource", "include", "template", "portal" };
        // Stops the build when an alternative is added without a name; the order is still up to
        // whoever edits the list.
        static_assert(std::size(kinds) == std::variant_size_v<Segment::Case>);
        add(std::string("kind ") + kinds[segment.value.index()]);
        std::visit([this](const auto& value) { visit(value); }, segment.value);
    }

private:
    void attributes(const std::optional<std::vector<Segment::ArgAttribute>>& attrs)
    {
        // A missing list adds nothing, whereas a list that is present but empty still counts as
        // "attrs".
        if (!attrs)
            return;
        add("attrs");
        for (const Segment::ArgAttribute& attribute : *attrs) {
            add(attribute.value ? "attribute with value" : "attribute without value");
            if (attribute.append)
                add("attribute append");
        }
    }

    void arguments(const TNZelvoIL::ComponentArgs& args)
    {
        for (const auto& [name, arg] : args) {
            // An argument may come without a value, and then there is no type to record.
            if (!arg.value)
                continue;
            // The first type that matches wins, so an argument is counted under one type; a value
            // of another type adds nothing.
            if (arg.value->as<bool>())
                add("argument bool");
            else if (arg.value->as<std::string>())
                add("argument string");
            else if (arg.value->as<std::int64_t>())
                add("argument integer");
        }
    }

    // Text has no options, and walk has already recorded its kind. The overload is still needed,
    // because std::visit must accept every alternative.
    void visit(const Segment::Text&) { }
    void visit(const Segment::Arg& arg)
    {
        if (arg.index)
            add("arg index");
        if (arg.inverse)
            add("arg inverse");
        if (arg.syntax)
            add("arg position");
        attributes(arg.attrs);
    }
    void visit(const Segment::ArgRef& ref)
    {
        if (ref.index)
            add("argRef index");
        if (ref.inverse)
            add("argRef inverse");
        attributes(ref.attrs);
        // The reference wraps another segment, whose own features count as well.
        walk(*ref.segment);
    }
    void visit(const Segment::Mode& mode)
    {
        if (mode.inverse)
            add("mode inverse");
    }
    void visit(const Segment::Calc& calc)
    {
        add("operator " + std::string(rawValue(calc.op)));
        if (calc.inverse)
            add("calc inverse");
        if (calc.syntax)
            add("calc position");
        // An operand is a list of segments. More than one on either side means that the operand is
        // joined from parts.
        if (calc.left.size() > 1 || calc.right.size() > 1)
            add("calc joined operand");
        walk(calc.left);
        walk(calc.right);
    }
    // Each adds no option of its own, only what its block contains.
    void visit(const Segment::Each& each) { walk(each.block); }
    void visit(const Segment::Repeats& repeats)
    {
        if (repeats.count)
            add("repeats count");
        if (repeats.arg)
            add("repeats arg");
        walk(repeats.block);
    }
    void visit(const Segment::Format& format)
    {
        add("format " + std::string(name(format.format.kind)));
        walk(*format.value);
    }
    void visit(const Segment::Condition& condition)
    {
        // The first condition is the if itself, so two or more mean that at least one else if
        // follows.
        if (condition.conditions.size() > 1)
            add("else if");
        // The presence of the else part counts, even when its list of blocks is empty.
        if (condition.elseBlocks) {
            add("else");
            walk(*condition.elseBlocks);
        }
        if (condition.syntax)
            add("condition positions");
        for (const TNZelvoIL::Condition& branch : condition.conditions) {
            // The tested expression is made of segments too, so operators used only inside an if
            // are found here.
            walk(branch.statement);
            walk(branch.thenBlock);
        }
    }
    void visit(const Segment::Component& component)
    {
        add("component " + std::string(rawValue(component.type)));
        if (component.syntax)
            add("component position");
        arguments(component.args);
    }
    // Resources and includes contribute only the types of their arguments, as they have no block
    // to walk.
    void visit(const Segment::Resource& resource) { arguments(resource.args); }
    void visit(const Segment::Include& include) { arguments(include.args); }
    void visit(const Segment::Template& inlineTemplate) { walk(inlineTemplate.block); }
    void visit(const Segment::Portal& portal)
    {
        arguments(portal.args);
        walk(portal.block);
    }

    std::set<std::string> seen_;
};

// What the IL reader can read, from its own enumerations where it has them.
std::set<std::string> everyFeature()
{
    // These names are written by hand and must equal what Features adds. A new option needs an
    // entry here and an add there: with the entry alone the coverage test reports it missing, and
    // with the add alone nothing requires it.
    std::set<std::string> features { "kind text", "kind arg", "kind argRef", "kind mode", "kind calc", "kind each",
        "kind repeats", "kind format", "kind condition", "kind component", "kind resource", "kind include",
        "kind template", "kind portal", "arg index", "arg inverse", "arg position", "attrs", "attribute with value",
        "attribute without value", "attribute append", "argRef index", "argRef inverse", "mode inverse", "calc inverse",
        "calc position", "calc joined operand", "repeats count", "repeats arg", "else if", "else",
        "condition positions", "component position", "argument bool", "argument string", "argument integer" };
    // The three loops cast 0 up to the last enumerator, so they rely on values without gaps and on
    // the named enumerator staying last. One appended behind it would be left out until the bound
    // is moved.
    for (int op = 0; op <= static_cast<int>(TNZelvoIL::CalcOperator::greaterThanOrEqual); ++op)
        features.insert("operator " + std::string(rawValue(static_cast<TNZelvoIL::CalcOperator>(op))));
    for (int kind = 0; kind <= static_cast<int>(TNZelvoIL::FormatOperator::Kind::fullTime); ++kind)
        features.insert("format " + std::string(name(static_cast<TNZelvoIL::FormatOperator::Kind>(kind))));
    for (int kind = 0; kind <= static_cast<int>(TNZelvoIL::Component::anchor); ++kind)
        features.insert("component " + std::string(rawValue(static_cast<TNZelvoIL::Component>(kind))));
    return features;
}

}

TEST(TemplateLanguage, CorpusCompilesToItsExpectedIL)
{
    const std::vector<std::string> names = corpusNames();
    // Keeps the test from passing on an empty or misplaced corpus, where the loop below would
    // check nothing.
    ASSERT_GE(names.size(), 20u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TNZelvoResult result = transpile(readFile(corpus() / name / "template.html"));
        // Leaves the test here on a failed compile, because the next comparison dereferences the
        // template.
        ASSERT_TRUE(result.template_) << messageOf<TNZelvoError>(result.error);
        TNTemplate expected = TNZelvoTranspiler::decode(readFile(corpus() / name / "il.json"));
        EXPECT_EQ(json(*result.template_), json(expected));
    }
}

// Compiles each source afresh instead of loading its il.json, so the path from template text to
// HTML is covered end to end.
TEST(TemplateLanguage, CorpusRendersToItsExpectedHTML)
{
    // Date styles follow the locale and time zone.
    Platform::DateFormatter::setCurrentLocale("en_US");
    Platform::DateFormatter::setCurrentTimeZone("Europe/Zurich");
    for (const std::string& name : corpusNames()) {
        SCOPED_TRACE(name);
        TNZelvoResult result = transpile(readFile(corpus() / name / "template.html"));
        ASSERT_TRUE(result.template_) << messageOf<TNZelvoError>(result.error);
        auto context = TestSupport::contextFromJSON(readFile(corpus() / name / "context.json"), "publish");
        EXPECT_EQ(TestSupport::renderWithPortals(*result.template_, *context), readFile(corpus() / name / "output.html"));
        // Some templates also show what the editing canvas receives.
        if (std::filesystem::exists(corpus() / name / "output-edit.html")) {
            // Same template and same property values; only the mode passed to the context differs.
            auto editing = TestSupport::contextFromJSON(readFile(corpus() / name / "context.json"), "edit");
            EXPECT_EQ(TestSupport::renderWithPortals(*result.template_, *editing), readFile(corpus() / name / "output-edit.html"));
        }
    }
}

// Reads the stored IL rather than compiling. That stands for the compiler's output because the
// first corpus test holds the two equal. To repair a failure here, add a template to the corpus
// that uses the missing feature.
TEST(TemplateLanguage, CorpusReachesEveryKindAndOptionOfTheIL)
{
    Features features;
    // The decoded template is a temporary that lives until the end of this full expression, so its
    // segments stay valid for the whole walk.
    for (const std::string& name : corpusNames())
        features.walk(TNZelvoTranspiler::decode(readFile(corpus() / name / "il.json")).segments());
    std::vector<std::string> missing;
    for (const std::string& feature : everyFeature())
        if (!features.seen().contains(feature))
            missing.push_back(feature);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // names that are missing.
    EXPECT_EQ(missing, std::vector<std::string>());
}

TEST(TemplateLanguage, SyntaxErrorsNameLineColumnAndWhatWasExpected)
{
    struct Row {
        const char* description;
        const char* source;
        const char* position;
        const char* expected;
    };
    const Row rows[] {
        { "a block closed by the wrong name", "<ul>\n{{#each item in items}}\n  <li>{{item}}</li>\n{{/if}}\n</ul>",
            "line 4 col 4", "\"each\"" },
        { "an operator without its right operand", "<p>\n  {{ price * }}\n</p>", "line 2 col 14", "a name" },
        { "a block that is never closed", "{{#if featured}}\n  <b>new</b>\n", "line 3 col 1", "\"{{/\"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        TNZelvoResult result = transpile(row.source);
        ASSERT_FALSE(result.template_);
        std::string message = messageOf<TNZelvoError>(result.error);
        EXPECT_NE(message.find(row.position), std::string::npos) << message;
        // The expected name is searched for only behind this marker, so the same word earlier in
        // the message cannot satisfy the check.
        std::size_t marker = message.find("Instead, I was expecting to see one of the following:");
        ASSERT_NE(marker, std::string::npos) << message;
        EXPECT_NE(message.find(row.expected, marker), std::string::npos) << message;
    }
}

// A literal number is that number in every operator, on either side (it used to reach integer views as a
// text, whose integer view is 1: 1 << 4 gave 2).
TEST(TemplateLanguage, LiteralNumbersAreNumbersInEveryOperator)
{
    struct Row {
        const char* source;
        const char* expected;
    };
    // The name a is 1 in the context, which puts a literal and a property on either side of an
    // operator: a << 4 gives 16 and 4 << a gives 8. 2 * 3 + 1 must give 7; adding first would give
    // 8. The conditions print y or n, so a comparison is judged by the branch taken.
    const Row rows[] {
        { "{{ 1 << 4 }}", "16" },
        { "{{ 256 >> 2 }}", "64" },
        { "{{ a << 4 }}", "16" },
        { "{{ 4 << a }}", "8" },
        { "{{ 7 - 2 }}", "5" },
        { "{{ 2 * 3 + 1 }}", "7" },
        { "{{ 6 / a }}", "6" },
        { "{{#if 3 > 2}}y{{else}}n{{/if}}", "y" },
        { "{{#if 2 <= 1}}y{{else}}n{{/if}}", "n" },
        { "{{#if 1 == a}}y{{else}}n{{/if}}", "y" },
        { "{{#if a != 1}}y{{else}}n{{/if}}", "n" },
        { "{{#if 0 || 0}}y{{else}}n{{/if}}", "n" },
        { "{{#if 1 && 0}}y{{else}}n{{/if}}", "n" },
        { "{{#if a && 2}}y{{else}}n{{/if}}", "y" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        auto compiled = TestSupport::compileTemplate(row.source);
        auto context = TestSupport::contextFromJSON(R"({"a": 1})", "publish");
        EXPECT_EQ(TestSupport::renderWithPortals(*compiled, *context), row.expected);
    }
}
