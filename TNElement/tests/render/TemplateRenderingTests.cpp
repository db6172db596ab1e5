/*
 * Checks which templates the selection filters keep and what rendering a list of templates gives,
 * all on templates built in memory. The selection tests compare only the names that come back, so
 * their records carry no compiled file. The rendering tests use packagedTemplate, which runs the
 * transpiler on real source, and so cover the whole way from source text through context and
 * includes to the output. Leaving out the source gives a template whose compilation throws, and
 * the failure cases rest on that.
 */
#include "TNElement/TemplateRendering.h"

#include "render/RenderTestSupport.h"

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/TNTemplateFeedback.h>

#include <gtest/gtest.h>

#include <set>

using namespace TNElement;
using TNElementTests::packagedTemplate;
using Scope = Template::FileScope;
using Type = Template::FileType;

namespace {

// Keeps order and duplicates, so one vector comparison checks both, and a failed one prints names
// instead of pointers.
std::vector<std::string> names(const TemplateList& templates)
{
    std::vector<std::string> result;
    for (const auto& entry : templates)
        result.push_back(entry->name());
    return result;
}

// With no file attached the template can be selected by type and scope but not compiled.
std::shared_ptr<Template> record(std::string name, Type type, Scope scope)
{
    return std::make_shared<Template>(std::move(name), type, scope, std::vector<TNZelvoIL::ContainerMeta> {});
}

}

// One template of every scope (HTML) and of every file kind (scope each): each filter keeps exactly its own,
// in input order, and the scopes site, pagePrefix and backend pass no scope filter.
TEST(TemplateSelection, FiltersByScopeAndKind)
{
    // The order of insertion matters: the expected lists below repeat it, HTML scopes first and
    // the other kinds after them.
    TemplateList all;
    const std::pair<const char*, Scope> scopes[] { { "each", Scope::each }, { "page", Scope::page }, { "site", Scope::site },
        { "pagePrefix", Scope::pagePrefix }, { "pageStart", Scope::pageStart }, { "pageEnd", Scope::pageEnd }, { "headStart", Scope::headStart },
        { "headEnd", Scope::headEnd }, { "bodyStart", Scope::bodyStart }, { "bodyEnd", Scope::bodyEnd }, { "include", Scope::include },
        { "backend", Scope::backend } };
    for (const auto& [name, scope] : scopes)
        all.push_back(record(name, Type::html, scope));
    // These five all have the scope each, so eachTemplates must return them behind the HTML
    // template "each", six names in all.
    const std::pair<const char*, Type> types[] { { "php", Type::php }, { "css", Type::css }, { "scss", Type::scss }, { "js", Type::js },
        { "file", Type::file } };
    for (const auto& [name, type] : types)
        all.push_back(record(name, type, Scope::each));

    using V = std::vector<std::string>;
    const V htmlScopes { "each", "page", "site", "pagePrefix", "pageStart", "pageEnd", "headStart", "headEnd", "bodyStart", "bodyEnd", "include", "backend" };
    // The content filter ignores the scope but not the kind: the twelve HTML names, then "php",
    // which comes last because it was added after them.
    V content = htmlScopes;
    content.push_back("php");
    struct Row {
        const char* filter;
        TemplateList (*apply)(const TemplateList&);
        V expected;
    };
    const Row rows[] {
        { "includeTemplates", includeTemplates, { "include" } },
        { "pageTemplates", pageTemplates, { "page" } },
        { "eachTemplates", eachTemplates, { "each", "php", "css", "scss", "js", "file" } },
        { "pageStart", pageStart, { "pageStart" } },
        { "pageEnd", pageEnd, { "pageEnd" } },
        { "headStart", headStart, { "headStart" } },
        { "headEnd", headEnd, { "headEnd" } },
        { "bodyStart", bodyStart, { "bodyStart" } },
        { "bodyEnd", bodyEnd, { "bodyEnd" } },
        { "contentTemplates", contentTemplates, content },
        { "styleTemplates", styleTemplates, { "css" } },
        { "scssTemplates", scssTemplates, { "scss" } },
        { "jsTemplates", jsTemplates, { "js" } },
    };
    // The row's filter name is printed on failure, as the compared lists alone do not tell which
    // filter ran.
    for (const auto& row : rows)
        EXPECT_EQ(names(row.apply(all)), row.expected) << row.filter;

    // Filters neither sort nor drop duplicates.
    TemplateList twice { all[1], all[0], all[1] };
    // all[1] is "page" and all[0] is "each", so the input runs against the order of `all` and
    // holds the same pointer twice.
    EXPECT_EQ(names(contentTemplates(twice)), (V { "page", "each", "page" }));
}

TEST(TemplateSelection, RenderableTemplatesDropScriptsAndFiles)
{
    // The scopes vary between each, page and include while only "a" (js) and "c" (file) are
    // dropped, so the kind decides and not the scope.
    std::vector<std::shared_ptr<Template>> list { record("a", Type::js, Scope::each), record("b", Type::css, Scope::page), record("c", Type::file, Scope::each),
        record("d", Type::php, Scope::each), record("e", Type::scss, Scope::include), record("f", Type::html, Scope::each) };
    std::vector<std::string> kept;
    for (const auto& entry : renderableTemplates(list))
        kept.push_back(entry->name());
    EXPECT_EQ(kept, (std::vector<std::string> { "b", "d", "e", "f" }));
}

TEST(TemplateRendering, RendersEachTemplateWithItsOwnFeedback)
{
    auto context = TNZelvoIL::Context::make(TNZelvoIL::Context::Values { { "title", TNZelvoIL::ContextValue::string("Sale") } });
    // The context has no `label`, so the "New" in the expected output must come from the argument
    // of the include tag.
    IncludeTemplates includes { { "badge", packagedTemplate("badge", Type::html, Scope::include, "<b>{{label}}</b>") } };
    TemplateList templates { packagedTemplate("one", Type::html, Scope::each, "<h1>{{title}}</h1>{{> include badge label=\"New\" }}"),
        packagedTemplate("two", Type::css, Scope::each, ".a { color: red; }"),
        packagedTemplate("three", Type::html, Scope::each, "<p>{{title}}</p>") };

    auto results = render(templates, *context, includes);
    // Must stop the test on failure, as the fixed indices below would otherwise reach past the
    // end.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].content, "<h1>Sale</h1><b>New</b>");
    EXPECT_EQ(results[1].content, ".a { color: red; }");
    EXPECT_EQ(results[2].content, "<p>Sale</p>");
    // Equal pointers collapse in the set, so its size counts distinct objects. The results stay
    // alive meanwhile, so no address can be reused.
    std::set<TNZelvoIL::TNTemplateFeedback*> feedback;
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].template_, templates[i]);
        EXPECT_GE(results[i].renderDuration, 0.0);
        ASSERT_TRUE(results[i].feedback);
        feedback.insert(results[i].feedback.get());
    }
    EXPECT_EQ(feedback.size(), 3u) << "no two results share a feedback object";

    // Absent includes and an empty include map render alike.
    TemplateList plain { templates[2] };
    EXPECT_EQ(render(plain, *context, std::nullopt)[0].content, render(plain, *context, IncludeTemplates {})[0].content);
}

TEST(TemplateRendering, FailuresEndTheWholeCall)
{
    auto context = TNZelvoIL::Context::make();
    // Without a source, this include throws as soon as it is compiled.
    IncludeTemplates broken { { "x", packagedTemplate("x", Type::html, Scope::include, std::nullopt) } };

    // An empty list compiles nothing, not even a broken include.
    EXPECT_TRUE(render({}, *context, broken).empty());

    auto good = packagedTemplate("a", Type::html, Scope::each, "<p>a</p>");
    auto failing = packagedTemplate("b", Type::html, Scope::each, std::nullopt);
    auto third = packagedTemplate("c", Type::html, Scope::each, "<p>c</p>");
    // The failing template stands in the middle: "a" before it compiles, yet the caller gets the
    // exception and no partial list.
    EXPECT_THROW(render({ good, failing, third }, *context), Template::TemplateError);
    // A broken include fails the first step.
    EXPECT_THROW(render({ good }, *context, broken), Template::TemplateError);
}
