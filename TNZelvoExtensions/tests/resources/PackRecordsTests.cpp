// Accept rules, project lists, asset packages and outline nodes: the small records packs carry.
#include "TNZelvoExtensions/FileWrapperHelpers.h"
#include "TNZelvoExtensions/PrettyJSONEncoder.h"
#include "TNZelvoExtensions/ResourceAcceptRule.h"
#include "TNZelvoExtensions/TNAssetPackage.h"
#include "TNZelvoExtensions/TNGenericNode.h"
#include "TNZelvoExtensions/TNProjectFiles.h"
#include "TNZelvoExtensions/TNResource.h"
#include "TNZelvoExtensions/TNResources.h"

#include <Platform/Diagnostics.h>
#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace TNZelvoExtensions;
using Strings = std::vector<std::string>;
using Rule = ResourceAcceptRule;

namespace {

// Uses an encoder with default settings, so the expected JSON strings below have no spaces and
// show the key order the types themselves write.
template<class T>
std::string encoded(const T& value)
{
    return Platform::JSONEncoder {}.encodeToString(value);
}

}

TEST(ResourceAcceptRule, ParsingAndMatching)
{
    // accept, exclude and legacy are the three inputs of a rule; include and excludeTokens are the
    // token lists it must hold after parsing.
    struct Row {
        const char* description;
        std::optional<std::string> accept, exclude;
        std::optional<Strings> legacy;
        Strings include, excludeTokens;
        // Files that pass and files that do not, as "ext mime".
        std::vector<std::pair<std::string, std::string>> pass, fail;
    };
    Row rows[] = {
        { "the worked example", "image/*, .PDF, svg, !gif", "tiff", std::nullopt, { "image/*", ".pdf", ".svg" }, { ".gif", ".tiff" },
            { { "png", "image/png" }, { "pdf", "application/pdf" } }, { { "gif", "image/gif" }, { "tiff", "image/tiff" }, { "txt", "text/plain" } } },
        { "nothing at all", std::nullopt, std::nullopt, std::nullopt, {}, {}, { { "exe", "application/octet-stream" }, { "", "" } }, {} },
        { "commas and blanks only", " , ,\n", std::nullopt, Strings { "" }, {}, {}, { { "png", "image/png" } }, {} },
        { "case-insensitive tokens", ".PNG, PNG, IMAGE/*", std::nullopt, std::nullopt, { ".png", ".png", "image/*" }, {}, { { "png", "x/y" }, { "jpg", "image/jpeg" } },
            { { "pdf", "application/pdf" } } },
        { "*/* matches nothing", "*/*", std::nullopt, std::nullopt, { "*/*" }, {}, {}, { { "png", "image/png" } } },
        { "exclusions only", std::nullopt, "gif", std::nullopt, {}, { ".gif" }, { { "png", "image/png" } }, { { "gif", "image/gif" } } },
        { "a lone dot admits files without extension", ".", std::nullopt, std::nullopt, { "." }, {}, { { "", "application/octet-stream" } }, { { "a", "x/y" } } },
        { "a lone ! excludes files without extension", "!", std::nullopt, std::nullopt, {}, { "." }, { { "a", "x/y" } }, { { "", "x/y" } } },
        { "legacy types join the accept string", "png", std::nullopt, Strings { "public.jpeg", "!gif" }, { ".png", ".public.jpeg" }, { ".gif" },
            { { "png", "image/png" } }, { { "jpeg", "image/jpeg" } } },
        { "a MIME token", "image/svg+xml", std::nullopt, std::nullopt, { "image/svg+xml" }, {}, { { "svgz", "image/svg+xml" } }, { { "svg", "image/png" } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        Rule rule(row.accept, row.exclude, row.legacy);
        EXPECT_EQ(rule.includeTokens, row.include);
        EXPECT_EQ(rule.excludeTokens, row.excludeTokens);
        EXPECT_EQ(rule.acceptsAll(), row.include.empty() && row.excludeTokens.empty());
        // Extension and MIME type are given separately, so a row can pair ones that disagree, such
        // as svgz with image/svg+xml, to show which of them matched.
        for (const auto& [ext, mime] : row.pass)
            EXPECT_TRUE(rule.allows(Rule::FileDescriptor(ext, mime))) << ext << " " << mime;
        for (const auto& [ext, mime] : row.fail)
            EXPECT_FALSE(rule.allows(Rule::FileDescriptor(ext, mime))) << ext << " " << mime;
        // acceptString writes the exclusions with a leading !, so one string carries both lists
        // and must parse back to an equal rule.
        Rule again(rule.acceptString(), std::nullopt);
        EXPECT_EQ(again, rule) << rule.acceptString();
    }
    // The exclusion from the accept string comes before the one from the exclude string. The
    // stored form has no spaces; the display form does, and moves the exclusions into brackets.
    Rule example("image/*, .PDF, svg, !gif", "tiff", std::nullopt);
    EXPECT_EQ(example.acceptString(), "image/*,.pdf,.svg,!.gif,!.tiff");
    EXPECT_EQ(example.displayDescription(), "image/*, .pdf, .svg (except .gif, .tiff)");
    EXPECT_EQ(Rule(std::nullopt, "gif", std::nullopt).displayDescription(), "any file type (except .gif)");
}

TEST(ResourceAcceptRule, FilesURLsResourcesAndContentTypes)
{
    // The video has no name, so .youtube has to match through its kind.
    Rule rule(".youtube, image/*", std::nullopt);
    auto video = TNResource::make();
    video->kind = SiteResourceKind::youtube;
    EXPECT_TRUE(rule.allows(*video));
    auto text = TNResource::make();
    text->kind = SiteResourceKind::internalResource;
    text->setName("notes.txt");
    EXPECT_FALSE(rule.allows(*text));
    text->setName("photo.JPG");
    EXPECT_TRUE(rule.allows(*text)) << "image/jpeg from the type table";
    // Neither token fits here. A resource whose format is empty is let through even when the rule
    // has include tokens.
    text->setName("no extension");
    EXPECT_TRUE(rule.allows(*text)) << "an empty format passes";
    EXPECT_TRUE(rule.allows(*Platform::URL::parse("file:///a/b.PNG")));
    EXPECT_FALSE(rule.allows(*Platform::URL::parse("file:///a/b.pdf")));

    // An extension missing from the type table is lowercased and gets the general binary MIME type
    // instead of failing.
    auto descriptor = Rule::FileDescriptor::fromExtension("XYZZY");
    EXPECT_EQ(descriptor.ext, "xyzzy");
    EXPECT_EQ(descriptor.mime, "application/octet-stream");
    EXPECT_EQ(Rule::FileDescriptor::fromExtension("png").jsDictionary(), (std::map<std::string, std::string> { { "ext", "png" }, { "mime", "image/png" } }));

    std::vector<std::string> types;
    for (const auto& type : Rule(".png, video/*, font/*, x-unknown/*, */*, application/pdf", std::nullopt).allowedContentTypes())
        types.push_back(type.identifier());
    EXPECT_EQ(types, (Strings { "public.png", "public.movie", "public.font", "com.adobe.pdf" }));
}

TEST(TNProjectFiles, JSONConversionAndWrappers)
{
    // The list must be present but may be empty.
    auto list = Platform::JSONDecoder {}.decode<TNProjectFiles>(std::string(R"({"projects":[]})"));
    EXPECT_TRUE(list.projects.empty());
    EXPECT_EQ(encoded(list), R"({"projects":[]})");
    // The first entry's keys come in reverse order and are written back in the fixed one. The
    // second has no infoURL, and the key is left out rather than written as null.
    list = Platform::JSONDecoder {}.decode<TNProjectFiles>(std::string(
        R"({"projects":[{"infoURL":"https://a.test","thumbnail":"t.png","description":"D","title":"T","filename":"p.zelvo"},{"filename":"q","title":"Q","description":"","thumbnail":"t.png"}]})"));
    EXPECT_EQ(encoded(list),
        R"({"projects":[{"filename":"p.zelvo","title":"T","description":"D","thumbnail":"t.png","infoURL":"https://a.test"},{"filename":"q","title":"Q","description":"","thumbnail":"t.png"}]})");
    // The thumbnail is required in this type, and so is the projects key on the next line.
    // TNDevProjectFiles below is looser on both.
    EXPECT_THROW(Platform::JSONDecoder {}.decode<TNProjectFiles>(std::string(R"({"projects":[{"filename":"p","title":"T","description":"D"}]})")), Platform::DecodingError);
    EXPECT_THROW(Platform::JSONDecoder {}.decode<TNProjectFiles>(std::string(R"({})")), Platform::DecodingError);

    EncryptionKey key { std::string(64, 'b'), "" };
    auto thumbnail = regularFileWrapper(Platform::dataFromString("png"), "t.png");
    auto folder = Platform::FileWrapper::directory({ { "t.png", thumbnail } });
    // Wrappers are looked up in the folder by file name, and the key is handed to the entries.
    list.restoreWrappers(*folder, key);
    EXPECT_EQ(list.projects[0].thumbnailWrapper, thumbnail);
    EXPECT_EQ(list.projects[1].thumbnailWrapper, thumbnail) << "two entries naming one file share it";
    // The folder holds no p.zelvo; a missing project file leaves the wrapper null and does not
    // throw.
    EXPECT_FALSE(list.projects[0].projectWrapper);
    EXPECT_EQ(list.projects[1].encryptionKey, key);
    // A regular file in place of a folder throws. The next check shows that the second entry's key
    // is still there, so a failed call does not reset it to the nullopt passed here.
    EXPECT_THROW(list.restoreWrappers(*thumbnail, std::nullopt), TNResourceError);
    EXPECT_EQ(list.projects[1].encryptionKey, key);

    // The development list may lack projects altogether. It then encodes without the key, and from
    // returns nothing rather than an empty list.
    auto dev = Platform::JSONDecoder {}.decode<TNDevProjectFiles>(std::string("{}"));
    EXPECT_FALSE(dev.projects);
    EXPECT_EQ(encoded(dev), "{}");
    EXPECT_FALSE(TNProjectFiles::from(dev));
    // Entry b has no thumbnail. Conversion below drops it, so three entries become two and c moves
    // to index 1, along with the wrapper it was given.
    dev = Platform::JSONDecoder {}.decode<TNDevProjectFiles>(std::string(
        R"({"projects":[{"filename":"a","title":"A","description":"","thumbnail":"t.png"},{"filename":"b","title":"B","description":""},{"filename":"c","title":"C","description":"","thumbnail":"t.png"}]})"));
    dev.restoreWrappers(folder.get());
    EXPECT_EQ((*dev.projects)[1].thumbnailWrapper, nullptr) << "no thumbnail: the empty name, not found";
    auto packaged = TNProjectFiles::from(dev);
    ASSERT_TRUE(packaged);
    ASSERT_EQ(packaged->projects.size(), 2u);
    EXPECT_EQ(packaged->projects[1].filename, "c");
    EXPECT_EQ(packaged->projects[1].thumbnailWrapper, thumbnail);
    // Restoring from a null folder clears the wrappers that an earlier call had found.
    dev.restoreWrappers(nullptr);
    EXPECT_EQ((*dev.projects)[0].thumbnailWrapper, nullptr);
}

TEST(TNAssetPackage, HTMLAndPublishedFiles)
{
    using File = TNAssetPackage::File;
    // The arguments are identifier, file name, contents and whether the file is required. The
    // packages below hold these same objects through shared pointers, so a changed required flag
    // shows in each package that lists the file.
    auto a = std::make_shared<File>("a", "a.js", regularFileWrapper(Platform::dataFromString("A"), "a.js"), true);
    auto b = std::make_shared<File>("b", "b.js", regularFileWrapper(Platform::dataFromString("B"), "b.js"), true);
    auto optional = std::make_shared<File>("o", "o.js", regularFileWrapper(Platform::dataFromString("O"), "o.js"), false);
    // These two bytes are not valid UTF-8, so the file cannot be joined into a text.
    auto binary = std::make_shared<File>("x", "x.js", regularFileWrapper(Platform::Data { 0xff, 0xfe }, "x.js"), true);
    auto escaping = std::make_shared<File>("e", "a\"b.js", regularFileWrapper(Platform::dataFromString("E"), "e"), true);
    auto leaving = std::make_shared<File>("l", "../evil.js", regularFileWrapper(Platform::dataFromString("L"), "l"), true);

    struct Row {
        const char* description;
        TNAssetPackage package;
        std::optional<std::string> html;
        std::map<std::string, std::string> published;
    };
    // Turns the wrappers a package would publish into a map from name to text, which can be
    // compared with the expected one.
    auto contents = [](const TNAssetPackage& package) {
        std::map<std::string, std::string> out;
        for (const auto& [name, wrapper] : package.assetWrappers())
            out[name] = std::string(wrapper->regularFileContents()->begin(), wrapper->regularFileContents()->end());
        return out;
    };
    // A concatenated package links its one target file and writes it even when no required file is
    // there, with empty contents. CSS and Font give neither markup nor files; AnyFile publishes
    // its required files without markup. In the last row the quote is escaped in the HTML but
    // stays raw in the published name, since one is markup and the other a file name. The markup
    // is compared exactly, down to the space before the closing bracket of the concatenated tag.
    Row rows[] = {
        { "two scripts, one per line; the optional one neither listed nor written",
            TNAssetPackage({ a, optional, b }, false, std::nullopt, TNAssetPackage::JS { false }, TNPagePlacement::bodyEnd),
            "<script src=\"assets/a.js\"></script>\n<script src=\"assets/b.js\"></script>", { { "a.js", "A" }, { "b.js", "B" } } },
        { "deferred", TNAssetPackage({ a }, false, std::nullopt, TNAssetPackage::JS { true }, TNPagePlacement::headEnd),
            "<script src=\"assets/a.js\" defer></script>", { { "a.js", "A" } } },
        { "concatenated, unreadable file skipped", TNAssetPackage({ a, binary, optional, b }, true, "all.js", TNAssetPackage::JS { false }, TNPagePlacement::bodyEnd),
            "<script src=\"assets/all.js\" ></script>", { { "all.js", "A\n\nB" } } },
        { "concatenated without required files", TNAssetPackage({ optional }, true, "all.js", TNAssetPackage::JS { false }, TNPagePlacement::bodyEnd),
            "<script src=\"assets/all.js\" ></script>", { { "all.js", "" } } },
        { "css", TNAssetPackage({ a }, false, std::nullopt, TNAssetPackage::CSS {}, TNPagePlacement::headEnd), std::nullopt, {} },
        { "font", TNAssetPackage({ a }, false, std::nullopt, TNAssetPackage::Font {}, TNPagePlacement::headEnd), std::nullopt, {} },
        { "other files", TNAssetPackage({ a, optional }, false, std::nullopt, TNAssetPackage::AnyFile {}, TNPagePlacement::headEnd), std::nullopt, { { "a.js", "A" } } },
        { "names are escaped; names leaving the folder are left out",
            TNAssetPackage({ escaping, leaving }, false, std::nullopt, TNAssetPackage::JS { false }, TNPagePlacement::headStart),
            "<script src=\"assets/a&#34;b.js\"></script>", { { "a\"b.js", "E" } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        auto html = row.package.html("assets");
        // html returns a pair of placement and markup, or nothing; the placement is compared only
        // when there is one.
        EXPECT_EQ(html ? std::optional(html->second) : std::nullopt, row.html);
        if (html)
            EXPECT_EQ(html->first, row.package.placement);
        EXPECT_EQ(contents(row.package), row.published);
    }

    TNAssetPackage package({ a, optional, b }, false, std::nullopt, TNAssetPackage::JS { false }, TNPagePlacement::bodyEnd);
    // The rows above relied on a and b being required, so the flags may change only now. Both
    // start false here, which makes the effect of requireAssets visible.
    a->required = false;
    b->required = false;
    package.requireAssets({ "a" });
    package.requireAssets({ "o" });
    // The call for "o" did not reset a: requireAssets adds to the required files by identifier and
    // leaves the others alone, as b shows.
    EXPECT_TRUE(a->required && optional->required);
    EXPECT_FALSE(b->required);
}

TEST(TNPagePlacement, RawValuesAndPrettyJSON)
{
    // Raw values must match in case, both here and when decoded from JSON, where a wrong spelling
    // throws.
    EXPECT_EQ(pagePlacementFromRawValue("bodyEnd"), TNPagePlacement::bodyEnd);
    EXPECT_FALSE(pagePlacementFromRawValue("BodyEnd"));
    EXPECT_THROW(Platform::JSONDecoder {}.decode<TNPagePlacement>(std::string(R"("HEADSTART")")), Platform::DecodingError);
    EXPECT_EQ(encoded(std::map<std::string, TNPagePlacement> { { "p", TNPagePlacement::headStart } }), R"({"p":"headStart"})");

    // Sorted keys are asked for, yet the expected text starts with filename and not description:
    // pretty replaces that setting with the type's own key order and a two-space indent.
    Platform::JSONEncoder encoder;
    encoder.outputFormatting = Platform::OutputFormatting::sortedKeys;
    // The empty infoURL and the null wrappers leave no trace in the JSON.
    TNProjectFile file { "f", "t", "d", "th", std::nullopt, nullptr, nullptr, std::nullopt };
    EXPECT_EQ(pretty(encoder).encodeToString(file), "{\n  \"filename\": \"f\",\n  \"title\": \"t\",\n  \"description\": \"d\",\n  \"thumbnail\": \"th\"\n}");
    EXPECT_EQ(safeFilenameCharacters.size(), 65u);
}

TEST(TNGenericNode, JSONForms)
{
    using Node = TNGenericNode<TNGenericItem>;
    auto folder = Node::folder("Dev Pack");
    auto text = encoded(folder);
    // The identifier is generated, so it is taken from the node. Unset expanded and item are
    // written as null, unlike the optional infoURL above, which is left out.
    EXPECT_EQ(text, R"({"identifier":")" + folder->identifier + R"(","kind":{"folder":{}},"title":"Dev Pack","expanded":null,"children":[],"item":null})");
    auto back = Platform::JSONDecoder {}.decode<std::shared_ptr<Node>>(text);
    // A null expanded reads back as true, so the value changes in the round trip.
    EXPECT_EQ(back->expanded, true);

    // A row sets either the item expected or the error. An empty error string accepts a
    // DecodingError of whatever kind; otherwise the message must contain the text.
    struct Row {
        const char* description;
        std::string json;
        std::optional<std::string> itemIdentifier;
        std::optional<std::string> error;
    };
    // The two items differ in itemIdentifier, X and Y, so the result tells which key it was read
    // from.
    const std::string item = R"({"id":"I","itemIdentifier":"X","kind":"prefab"})";
    const std::string other = R"({"id":"J","itemIdentifier":"Y","kind":"resources"})";
    // Older JSON keeps the item under prefab. It is used when item is absent or null, but a real
    // item wins. The kind object must have exactly one key: two keys and none give the same error.
    Row rows[] = {
        { "legacy prefab", R"({"identifier":"N","kind":{"prefab":{}},"title":"t","children":[],"prefab":)" + item + "}", "X", std::nullopt },
        { "item wins over prefab", R"({"identifier":"N","kind":{"item":{}},"title":"t","children":[],"item":)" + other + R"(,"prefab":)" + item + "}", "Y",
            std::nullopt },
        { "null item falls back to prefab", R"({"identifier":"N","kind":{"item":{}},"title":"t","children":[],"item":null,"prefab":)" + item + "}", "X",
            std::nullopt },
        { "two kind keys", R"({"identifier":"N","kind":{"item":{},"folder":{}},"title":"t","children":[]})", std::nullopt,
            "Invalid number of keys found, expected one." },
        { "no kind key", R"({"identifier":"N","kind":{},"title":"t","children":[]})", std::nullopt, "Invalid number of keys found, expected one." },
        { "unknown item kind", R"({"identifier":"N","kind":{"item":{}},"title":"t","children":[],"item":{"id":"I","itemIdentifier":"X","kind":"other"}})",
            std::nullopt, "" },
        { "missing children", R"({"identifier":"N","kind":{"folder":{}},"title":"t"})", std::nullopt, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        try {
            auto node = Platform::JSONDecoder {}.decode<std::shared_ptr<Node>>(row.json);
            // Reached only when decoding succeeded, so a row that expects an error fails here.
            ASSERT_FALSE(row.error);
            ASSERT_TRUE(node->item);
            EXPECT_EQ(node->item->itemIdentifier, row.itemIdentifier);
            // The legacy prefab kind is turned into item on reading, and an absent expanded counts
            // as true.
            EXPECT_EQ(node->kind, Node::Kind::item);
            EXPECT_EQ(node->expanded, true);
            auto again = encoded(node);
            // Writing uses the new form whatever was read. The search for prefab followed by a
            // brace finds both the old kind and the old item key, but not the item's own
            // "kind":"prefab".
            EXPECT_NE(again.find(R"("kind":{"item":{}})"), std::string::npos) << again;
            EXPECT_EQ(again.find("prefab\":{"), std::string::npos) << again;
        } catch (const Platform::DecodingError& error) {
            // Fails, with the decoder's message, for a row that should have decoded.
            ASSERT_TRUE(row.error) << error.what();
            if (!row.error->empty()) {
                EXPECT_EQ(error.kind(), Platform::DecodingError::Kind::typeMismatch);
                EXPECT_NE(std::string(error.what()).find(*row.error), std::string::npos) << error.what();
            }
        }
    }
}

TEST(TNGenericNode, TreeEdits)
{
    using Node = TNGenericNode<TNGenericItem>;
    auto root = Node::folder("root");
    // An int is enough as a document, because the test only compares pointers.
    auto document = std::make_shared<int>(1);
    root->setDocument(document);
    auto a = Node::makeItem(TNGenericItem("A", TNGenericItem::Kind::prefab), "a");
    auto b = Node::makeItem(TNGenericItem("B", TNGenericItem::Kind::projects), "b");
    auto sub = Node::folder("sub");
    root->append(a);
    root->append(sub);
    root->append(b);
    // append hands the root's document down to the child and makes the root its parent.
    EXPECT_EQ(a->document(), document);
    EXPECT_EQ(a->parentIdentifier(), root->identifier);

    // Counts the published changes, and among them those that carry no difference.
    int differences = 0, empty = 0;
    auto token = root->childrenChangedPublisher.sink([&](const auto& difference) {
        ++differences;
        empty += difference.isEmpty();
    });
    // Setting the same children still publishes once, with an empty difference, so a listener
    // cannot take a message as proof of a change.
    root->setChildren(root->children());
    EXPECT_EQ(empty, 1);
    auto fourth = Node::folder("fourth");
    // An index of -1 puts the node at the end: after a, sub and b it lands at index 3.
    root->insert(fourth, -1);
    EXPECT_EQ(root->children()[3], fourth);

    std::vector<std::string> lines;
    {
        // Collects the diagnostics of this block only. Both calls would close a loop, a parent
        // placed under its child and a node under itself. Each is refused with one line, and sub
        // stays empty.
        Platform::ScopedDiagnosticsSink sink([&](std::string_view line) { lines.emplace_back(line); });
        sub->append(root);
        sub->append(sub);
    }
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(sub->children().empty());

    // The edits above published too, so the count starts again. Removing a node that is no child
    // publishes nothing.
    differences = 0;
    root->remove(Node::folder("stranger"));
    EXPECT_EQ(differences, 0);
    // The children are now sub, b and fourth. The removed node still names its old parent, so
    // parentIdentifier does not prove that a node is in the tree.
    a->removeFromParent();
    EXPECT_EQ(differences, 1);
    EXPECT_EQ(a->parentIdentifier(), root->identifier);
    // The root has no parent to hold a sibling, so the call adds nothing and the count stays at 3.
    root->appendSibling(a);
    EXPECT_EQ(root->children().size(), 3u);
    // The sibling goes right after sub, not to the end: sub is at 0, so a lands at 1.
    sub->appendSibling(a);
    EXPECT_EQ(root->children()[1], a);

    // A node counts as its own descendant, and the hierarchy includes the node itself: 1 for the
    // root, 2 for its child.
    EXPECT_TRUE(root->isDescendedFrom(*root));
    EXPECT_EQ(root->nodeHierarchy().size(), 1u);
    EXPECT_EQ(a->nodeHierarchy().size(), 2u);

    // Items sharing an id: the later in depth-first order wins.
    sub->append(Node::makeItem(TNGenericItem("same", "first", TNGenericItem::Kind::resources), "x"));
    // The walk goes root, sub, x, a, b, fourth, y, which is the 7 nodes counted below. y comes
    // after x and so supplies the item for the shared id.
    root->append(Node::makeItem(TNGenericItem("same", "second", TNGenericItem::Kind::resources), "y"));
    EXPECT_EQ(root->itemFor("same")->itemIdentifier, "second");
    EXPECT_EQ(root->allNodes().size(), 7u);

    // The JSON has no key for the parent. restoreParent takes the root's own parent, here none,
    // and the nodes below it must then have theirs.
    auto decoded = Platform::JSONDecoder {}.decode<std::shared_ptr<Node>>(encoded(root));
    decoded->restoreParent(nullptr);
    for (const auto& node : decoded->allNodes())
        if (node != decoded)
            EXPECT_TRUE(node->parent());
    // Title and children differ, but equality looks at the identifier. The hash has to agree,
    // since unordered containers need equal nodes to hash alike.
    auto twin = Node::folder("other");
    twin->identifier = root->identifier;
    EXPECT_TRUE(*twin == *root);
    EXPECT_EQ(std::hash<Node> {}(*twin), std::hash<Node> {}(*root));
    EXPECT_EQ(path(TNGenericItem::Kind::prefab), "templates");
}
