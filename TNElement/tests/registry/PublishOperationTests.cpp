/*
 * Publishes elements and whole packs through publish operations and checks the nine page-level
 * texts that come out, along with the error flag and the printed lines. A test writes a small pack
 * into a scratch folder, opens it as source or exports it to its built form, and hands an element
 * or the pack together with a context to `makePublishOperation`. The helper `run` starts the
 * operation and copies its results into a `Texts` value, so source and built forms, repeated runs
 * and different contexts can be compared with a plain equality. Other tests damage templates on
 * purpose, or compare a context before and after publishing.
 */
#include "RegistryFixture.h"

#include "TNElement/DevPack.h"
#include "TNElement/Pack.h"
#include "TNElement/PackLoader.h"
#include "TNElement/PublishOperation.h"
#include "TNElement/TNDevConverter.h"
#include "TNElement/TNDevPack.h"
#include "TNElement/TNElementProtocol.h"

#include <TestSupport/Diagnostics.h>

#include <TNZelvoExtensions/StringHelpers.h>

#include <TNZelvoIL/Context.h>
#include <TNZelvoIL/PageContextData.h>

#include <Platform/AnyValue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

using namespace RegistryFixture;

namespace {

// The outcome of one operation, copied out so that it can be compared after the operation is gone.
// The tests address the texts by position: 0 page CSS, 1 page SCSS, 2 page JS, 3 page start, 4
// page end, 5 head start, 6 head end, 7 body start, 8 body end.
struct Texts {
    std::array<std::string, 9> texts;
    bool failed = false;
    // Covers `failed` as well as the texts, so an operation that failed with empty texts does not
    // equal one that succeeded with nothing to publish.
    bool operator==(const Texts&) const = default;
};

Texts run(const std::shared_ptr<TNElement::TNElementPublishOperationProtocol>& operation)
{
    // The results are read right after this call, so the tests rely on `start()` having finished
    // the rendering when it returns.
    operation->start();
    // The order here defines the indices used in every expectation below; moving an entry would
    // silently point them at another text.
    return { { operation->pageCSS(), operation->pageSCSS(), operation->pageJS(), operation->pageStart(), operation->pageEnd(), operation->headStart(),
                 operation->headEnd(), operation->bodyStart(), operation->bodyEnd() },
        operation->error() != nullptr };
}

/// A context as the editor holds it: edit mode, with a title.
std::shared_ptr<TNZelvoIL::Context> editingContext()
{
    auto context = TNZelvoIL::Context::make();
    context->mergeValues({ { "title", Platform::AnyValue(std::string("Hello")) } });
    TNZelvoIL::PageContextData page;
    page.project["mode"] = Platform::AnyValue(std::string("edit"));
    context->setPageContextData(page);
    return context;
}

// Compiles SCSS with the `sassc` command line tool, which has to be on the PATH, and returns what
// it prints. This gives the tests an expected value that does not come from the code under test.
std::string sassc(const std::string& scss, const TestSupport::ScratchFolder& scratch)
{
    auto input = scratch.write("input.scss", scss);
    // The quotes keep a scratch path with spaces in one shell argument.
    std::string command = "sassc '" + input.string() + "'";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    // Appends only the `count` bytes just read, since the last chunk is usually shorter than the
    // buffer; a count of zero ends the loop.
    for (std::size_t count; (count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), count);
    ::pclose(pipe);
    return output;
}

/// A source pack "pub" with the element "card" holding page-level templates of every kind, an element without
/// any, and shared templates.
std::filesystem::path publishingPack(const TestSupport::ScratchFolder& scratch)
{
    // `pack` writes the info, the components folder and the element "plain", which has only an
    // index template; "card" and the shared templates are added by hand below.
    auto folder = pack(scratch, "pub", { "plain" }, R"({"identifier": "com.example.pub"})");
    scratch.write("pub/components/card/info.json", R"({"identifier": "com.example.card", "title": "Card", "group": "G"})");
    scratch.write("pub/components/card/templates/index.html", "<p>card</p>");
    scratch.write("pub/components/card/templates/headEnd/meta.html", "<meta name=\"x\">");
    scratch.write("pub/components/card/templates/headStart/h.css", ".h { color: blue; }");
    scratch.write("pub/components/card/templates/page/page.css", ".a { color: red; }");
    // Two scripts in one scope, so the test can see that each one gets its own closure line.
    scratch.write("pub/components/card/templates/page/a.js", "var a = 1;");
    scratch.write("pub/components/card/templates/page/b.js", "var b = 2;");
    scratch.write("pub/components/card/templates/page/s.scss", "$c: red; .s { color: $c; }");
    scratch.write("pub/components/card/templates/bodyEnd/text.html", "<p>{{> text title default=\"Hi\" }}</p>");
    // Written before `a.html` although it is expected after it in the output, so the order cannot
    // come from the order in which the files were created.
    scratch.write("pub/components/shared/templates/headEnd/b.html", "<link rel=\"b\">");
    scratch.write("pub/components/shared/templates/headEnd/a.html", "<link rel=\"a\">");
    scratch.write("pub/components/shared/templates/bodyStart/s.html", "<div>s</div>");
    return folder;
}

}

TEST(PublishOperation, ElementsAndPacksFromSourceAndBuilt)
{
    TestSupport::ScratchFolder scratch;
    auto folder = publishingPack(scratch);
    auto source = TNElement::Dev::Pack::open(folderURL(folder));
    TNElement::TNDev::Converter converter;
    auto built = converter.exportPack(TNElement::TNDev::Pack::make(folderURL(folder)), 1, { std::string(64, 'a'), std::string(24, 'b') });
    // Fatal, because the rows below dereference the built pack.
    ASSERT_TRUE(built.pack);

    // The SCSS text is expected as compiled CSS, not as the source written in `s.scss`.
    const std::string scss = sassc("$c: red; .s { color: $c; }", scratch);
    struct Row {
        const char* what;
        std::shared_ptr<const TNElement::TNElementProtocol> card;
        std::shared_ptr<const TNElement::TNElementProtocol> plain;
        std::shared_ptr<const TNElement::TNElementPackProtocol> pack;
    };
    // The source pack keys its components by folder name, the built pack by identifier, hence
    // "card" against "com.example.card". Both rows then go through the same expectations.
    const std::vector<Row> rows = {
        { "source", source->components().at("card"), source->components().at("plain"), source },
        { "built", built.pack->elements().at("com.example.card"), built.pack->elements().at("com.example.plain"), built.pack },
    };
    // Filled with card then pack for each row: 0 and 1 come from the source, 2 and 3 from the
    // built pack.
    std::vector<Texts> seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TestSupport::CapturedLines lines;
        // One context serves all the runs of a row, so an operation that left something behind in
        // it could show up in a later one.
        auto context = editingContext();
        auto card = run(TNElement::makePublishOperation(row.card, context));
        EXPECT_FALSE(card.failed);
        EXPECT_EQ(card.texts[0], ".h { color: blue; }.a { color: red; }"); // CSS of scope headStart counts as page CSS
        EXPECT_EQ(card.texts[1], scss);
        // The dots of the identifier `com.example.card` become underscores, which makes it usable
        // as a property name in the script.
        const std::string closure = "\nTNZelvo.com_example_card = {};";
        // `rfind` with position 0 can only match at the very start, so this is a starts-with
        // check.
        EXPECT_EQ(card.texts[2].rfind(closure, 0), 0u) << card.texts[2];
        // Searching from position 1 skips the closure already found at 0 and so demands a second
        // one.
        EXPECT_NE(card.texts[2].find(closure, 1), std::string::npos); // two scripts, two closures
        EXPECT_NE(card.texts[2].find("var b = 2;"), std::string::npos);
        EXPECT_EQ(card.texts[3] + card.texts[4] + card.texts[5], ""); // no page start or end; headStart takes HTML only
        EXPECT_EQ(card.texts[6], "<meta name=\"x\">");
        EXPECT_EQ(card.texts[7], "");
        // Published from an editing context, a text component renders its content (here its default, as no
        // rich text was prepared), not its editing markup.
        EXPECT_EQ(card.texts[8], "<p>Hi</p>");
        // The content above was rendered as published, yet the caller's context must still say
        // "edit" afterwards.
        EXPECT_EQ(context->renderState.pageContextData->project["mode"], Platform::AnyValue(std::string("edit")));

        auto plain = run(TNElement::makePublishOperation(row.plain, context));
        // A default `Texts` has nine empty strings and `failed` false, so having no page-level
        // templates counts as success, not as an error.
        EXPECT_EQ(plain, Texts {});

        auto pack = run(TNElement::makePublishOperation(row.pack, context));
        EXPECT_FALSE(pack.failed);
        EXPECT_EQ(pack.texts[0] + pack.texts[1] + pack.texts[2], "");
        // The shared templates of one scope are joined in name order with nothing between them.
        EXPECT_EQ(pack.texts[6], "<link rel=\"a\"><link rel=\"b\">");
        EXPECT_EQ(pack.texts[7], "<div>s</div>");
        EXPECT_EQ(lines.lines(), std::vector<std::string> {});
        seen.push_back(card);
        seen.push_back(pack);
        // The same bytes on every run.
        EXPECT_EQ(run(TNElement::makePublishOperation(row.card, context)), card);
        EXPECT_EQ(run(TNElement::makePublishOperation(row.pack, context)), pack);
    }
    ASSERT_EQ(seen.size(), 4u);
    // Compares the source form with the built form, the card here and the pack on the next line.
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
}

// Publishing is all or nothing: the card's other templates are the ones that render in the test
// above, but a single one with an unclosed block must keep their output from being handed out too.
TEST(PublishOperation, AFailingTemplateLeavesEveryTextEmpty)
{
    TestSupport::ScratchFolder scratch;
    auto folder = publishingPack(scratch);
    scratch.write("pub/components/card/templates/bodyStart/broken.html", "{{#if title}}never closed");
    auto source = TNElement::Dev::Pack::open(folderURL(folder));
    TestSupport::CapturedLines lines;
    auto texts = run(TNElement::makePublishOperation(source->components().at("card"), editingContext()));
    EXPECT_TRUE(texts.failed);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside
    // `std::array<std::string, 9>`.
    EXPECT_EQ(texts.texts, (std::array<std::string, 9> {}));
    auto printed = lines.lines();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].rfind("TNDevElementPublishOperation: RENDER ERROR ", 0), 0u) << printed[0];
}

namespace {

/// Flips one byte in the middle of every file whose name ends with `suffix` below `folder`.
void tamper(const std::filesystem::path& folder, const std::string& suffix)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        auto name = entry.path().filename().string();
        // The size comparison comes before the subtraction, which would wrap around for a name
        // shorter than the suffix.
        if (!entry.is_regular_file() || name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        auto bytes = TestSupport::readFile(entry.path());
        // Flips the lowest bit and keeps the length: in a file of 100 bytes, the byte at index 50
        // changes.
        bytes[bytes.size() / 2] ^= 1;
        // The temporary stream truncates the file and closes at the end of the statement, so the
        // bytes are written before the next entry is visited. Binary mode keeps them exact.
        std::ofstream(entry.path(), std::ios::binary) << bytes;
    }
}

}

// Each of the four kinds of publish operation names itself in its one failure line and keeps the error.
TEST(PublishOperation, FailuresNameTheirKind)
{
    TestSupport::ScratchFolder scratch;
    auto folder = publishingPack(scratch);
    // The same key is used for the export and for loading, so the failure comes from the flipped
    // bytes and not from a mismatch of keys.
    const TNZelvoExtensions::EncryptionKey key { std::string(64, 'a'), std::string(24, 'b') };
    auto built = TNElement::TNDev::Converter().exportPack(TNElement::TNDev::Pack::make(folderURL(folder)), 1, key);
    ASSERT_TRUE(built.pack);
    auto path = scratch / "pub.zelvopack";
    built.pack->makeFileWrapper(TNElement::Sealing::sealed)->write(path);
    // The compiled templates of the written pack no longer open; the source gains templates that do not compile.
    tamper(path, ".tnil");
    auto damaged = TNElement::PackLoader().loadPacksFrom({ { folderURL(path), key } });
    // The damaged pack is still expected to load; the damage must surface only when its templates
    // are published.
    ASSERT_EQ(damaged.size(), 1u);
    // Added after the export, so the built pack was made from templates that compile and fails
    // only through the tampering.
    scratch.write("pub/components/card/templates/bodyStart/broken.html", "{{#if title}}never closed");
    scratch.write("pub/components/shared/templates/bodyStart/broken.html", "{{#if title}}never closed");
    auto source = TNElement::Dev::Pack::open(folderURL(folder));

    struct Row {
        const char* what;
        std::shared_ptr<TNElement::TNElementPublishOperationProtocol> operation;
        std::string line;
    };
    // The operations are only made here and are started in the loop, where the lines are captured.
    // Each expected line begins with the name of its own kind.
    const std::vector<Row> rows = {
        { "packaged element", TNElement::makePublishOperation(damaged[0]->elements().at("com.example.card"), editingContext()), "TNElementPublishOperation: RENDER ERROR " },
        { "source element", TNElement::makePublishOperation(source->components().at("card"), editingContext()), "TNDevElementPublishOperation: RENDER ERROR " },
        { "packaged pack", TNElement::makePublishOperation(std::shared_ptr<const TNElement::TNElementPackProtocol>(damaged[0]), editingContext()), "TNPackPublishOperation: RENDER ERROR " },
        { "source pack", TNElement::makePublishOperation(std::shared_ptr<const TNElement::TNElementPackProtocol>(source), editingContext()), "TNDevPackPublishOperation: RENDER ERROR " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Captures anew for each row, so the single line expected below belongs to this operation
        // alone.
        TestSupport::CapturedLines lines;
        auto texts = run(row.operation);
        EXPECT_TRUE(texts.failed);
        EXPECT_EQ(texts.texts, (std::array<std::string, 9> {}));
        auto printed = lines.lines();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].rfind(row.line, 0), 0u) << printed[0];
        EXPECT_GT(printed[0].size(), row.line.size()) << "the error's text follows";
    }
}

// A source element without info publishes its scripts under its uuid, made script-safe.
TEST(PublishOperation, ASourceElementWithoutInfoUsesItsUUID)
{
    TestSupport::ScratchFolder scratch;
    // Creates the pack without elements; "bare" then gets a script but no `info.json`.
    pack(scratch, "p", {});
    scratch.write("p/components/bare/templates/page/a.js", "var a = 1;");
    auto source = TNElement::Dev::Pack::open(folderURL(scratch / "p"));
    auto element = source->components().at("bare");
    auto texts = run(TNElement::makePublishOperation(element, editingContext()));
    EXPECT_FALSE(texts.failed);
    EXPECT_EQ(element->identifier(), element->uuid());
    auto underscored = element->uuid();
    // A hyphen would end the name after `TNZelvo.` in a script, so a uuid part such as `1b-2c` has
    // to appear as `1b_2c`.
    std::replace(underscored.begin(), underscored.end(), '-', '_');
    // Start and end of the closure line are checked separately, which leaves room for characters
    // between the dot and the uuid.
    EXPECT_EQ(texts.texts[2].rfind("\nTNZelvo.", 0), 0u) << texts.texts[2];
    EXPECT_NE(texts.texts[2].find(underscored + " = {};"), std::string::npos) << texts.texts[2];
}

namespace {

/// A context holding a title and a list, in the given mode; with a parent when `linked`, which holds the title.
/// A context keeps only a weak link to its parent, so the parent is held beside it.
struct HostContext {
    std::shared_ptr<TNZelvoIL::Context> parent;
    std::shared_ptr<TNZelvoIL::Context> context;
};

HostContext hostContext(const std::string& mode, bool linked)
{
    HostContext host { nullptr, TNZelvoIL::Context::make() };
    auto& context = host.context;
    // The list sits on the context itself in both variants; only the title moves to the parent
    // when linked.
    context->mergeValues({ { "items", Platform::AnyValue(Platform::AnyValue::Array { Platform::AnyValue(std::string("a")), Platform::AnyValue(std::string("b")) }) } });
    if (linked) {
        host.parent = TNZelvoIL::Context::make();
        host.parent->mergeValues({ { "title", Platform::AnyValue(std::string("Parent")) } });
        context->setParentContext(host.parent);
    } else {
        context->mergeValues({ { "title", Platform::AnyValue(std::string("Hello")) } });
    }
    TNZelvoIL::PageContextData page;
    page.project["mode"] = Platform::AnyValue(mode);
    context->setPageContextData(page);
    return host;
}

}

// A host context already in publish mode publishes the same texts as its editing twin and is left as it was,
// also by a template whose loop (at the top or inside a condition) leaves its variables in the context it
// renders on.
TEST(PublishOperation, AContextInPublishModeGivesTheSameTextsAndStaysAsItWas)
{
    TestSupport::ScratchFolder scratch;
    pack(scratch, "p", {});
    // Three elements with the same head template: "still" has no loop, "loop" has one at the top
    // of a template, and "nested" has one inside a condition.
    scratch.write("p/components/still/templates/headEnd/meta.html", "<meta name=\"{{ title }}\">");
    scratch.write("p/components/still/templates/page/a.js", "var t = '{{ title }}';");
    scratch.write("p/components/loop/templates/headEnd/meta.html", "<meta name=\"{{ title }}\">");
    scratch.write("p/components/loop/templates/bodyEnd/list.html", "{{#each item in items}}<i>{{ item }}</i>{{/each}}");
    scratch.write("p/components/nested/templates/headEnd/meta.html", "<meta name=\"{{ title }}\">");
    scratch.write("p/components/nested/templates/bodyEnd/list.html", "{{#if title}}{{#each item in items}}<i>{{ item }}</i>{{/each}}{{/if}}");
    auto source = TNElement::Dev::Pack::open(folderURL(scratch / "p"));

    for (const char* name : { "still", "loop", "nested" }) {
        for (bool linked : { false, true }) {
            SCOPED_TRACE(std::string(name) + (linked ? ", linked" : ""));
            // Two separate hosts, so the editing run cannot influence the one in publish mode.
            auto editingHost = hostContext("edit", linked);
            auto publishingHost = hostContext("publish", linked);
            const auto& publishing = publishingHost.context;
            // `auto` without a reference takes a copy, so the comparison after publishing is not
            // made between the values and themselves.
            const auto before = publishing->dangerouslyGetValues();
            const auto parentBefore = linked ? publishingHost.parent->dangerouslyGetValues() : TNZelvoIL::Context::Values {};
            auto expected = run(TNElement::makePublishOperation(source->components().at(name), editingHost.context));
            auto texts = run(TNElement::makePublishOperation(source->components().at(name), publishing));
            EXPECT_FALSE(texts.failed);
            EXPECT_EQ(texts, expected);
            // Catches a loop variable such as `item` that stays behind in the host's context.
            EXPECT_EQ(publishing->dangerouslyGetValues(), before);
            if (linked)
                EXPECT_EQ(publishingHost.parent->dangerouslyGetValues(), parentBefore);
            EXPECT_TRUE(publishing->renderState.loopIndexPath.empty());
            // A linked context publishes the values it reads through its parent, as the editor shows them.
            EXPECT_EQ(texts.texts[6], linked ? "<meta name=\"Parent\">" : "<meta name=\"Hello\">");
            // `name` is a `const char*`; wrapping it in a string compares the characters instead
            // of the addresses. "still" has no template for the body end, so its text is empty.
            EXPECT_EQ(texts.texts[8], std::string(name) == "still" ? "" : "<i>a</i><i>b</i>");
        }
    }
}
