/*
 * Reads generated stacks archives and checks the objects that come out: defaults, fallbacks, class
 * choice, identifiers and the rules for shared nodes. Most tests go through decoded(), which sets
 * up the unarchiver by hand and returns the object under a key; one() and list() then cast it to
 * the expected class or throw. Tests near the end call readTopNode() as well, which is stricter:
 * it refuses a node listed twice, while decoded() lets such a tree through so that the walks over
 * it can be tested.
 */
#include "TNProjectConverter/stacks/StackConverter.h"
#include "TNProjectConverter/stacks/ZelvoYHNode.h"
#include "TNProjectConverter/stacks/ZelvoYHPartial.h"

#include "support/LegacyFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

using namespace TNProjectConverter;

namespace {

// The objects under `key` of a generated stacks archive, read as the converter reads them.
Platform::AnyValue decoded(const std::string& caseName, const std::string& key = "root",
    std::shared_ptr<StacksDecodingContext> context = std::make_shared<StacksDecodingContext>())
{
    // The class mapping and the context must be in place before the decode call, because objects
    // are created and look up their site images during it. The default context argument is built
    // anew on each call, so two decodings share a table only when the caller passes the same one
    // in.
    Platform::KeyedUnarchiver unarchiver(LegacyFixtures::archive(caseName));
    StackConverter::mapStackClasses(unarchiver);
    unarchiver.setRequiresSecureCoding(false);
    unarchiver.setContext(context);
    auto value = unarchiver.decodeTopLevelObject(key);
    // An empty result becomes an exception that names the key, so a wrong fixture name or key
    // fails here and not at a later dereference.
    if (!value)
        throw std::runtime_error("nothing under " + key);
    return *value;
}

template <typename T>
std::shared_ptr<T> one(const Platform::AnyValue& value)
{
    // A subclass passes too: the list of texts below holds Markdown and HTML nodes.
    auto object = Platform::instanceOf<T>(value);
    if (!object)
        throw std::runtime_error("another class");
    return object;
}

template <typename T>
std::vector<std::shared_ptr<T>> list(const Platform::AnyValue& value)
{
    std::vector<std::shared_ptr<T>> out;
    for (const auto& item : *value.as<Platform::AnyValue::Array>())
        out.push_back(one<T>(item));
    return out;
}

// An untitled node shows as "?", so it keeps its place in the compared list.
std::vector<std::string> titles(const std::vector<std::shared_ptr<ZelvoYHNode>>& nodes)
{
    std::vector<std::string> out;
    for (const auto& node : nodes)
        out.push_back(node->userTitle.value_or("?"));
    return out;
}

}

TEST(StacksNode, BareNodeHasTheDefaults)
{
    auto node = one<ZelvoYHNode>(decoded("sk_bare"));
    EXPECT_EQ(node->newNid, "");
    EXPECT_EQ(node->childNid, "");
    EXPECT_EQ(node->sliceUid, "");
    EXPECT_TRUE(node->children.empty());
    EXPECT_EQ(node->pixelWidth, 0);
    EXPECT_EQ(node->flexibleWidth, 0);
    // Joined with "or", so one assertion covers the lot: a single value that is set makes it fail.
    EXPECT_FALSE(node->userTitle || node->hidden || node->locked || node->fillMode || node->align || node->custom || node->attributedText);
    EXPECT_EQ(node->borderColor, (Platform::Color { 0, 0, 0, 0 }));
    EXPECT_EQ(node->maxChildren, 9999);
    EXPECT_EQ(node->nodeTypeDisplayName(), std::string("YHNode"));
}

TEST(StacksNode, SingleValuesFallBackToTheirFirstSide)
{
    auto node = one<ZelvoYHNode>(decoded("sk_fallbacks"));
    // The four numbers differ, so a field filled from a neighbour's key would be noticed.
    EXPECT_EQ(node->padding, 7);
    EXPECT_EQ(node->margin, 8);
    EXPECT_EQ(node->border, 9);
    EXPECT_EQ(node->borderRadius, 10);
    EXPECT_TRUE(node->children.empty()) << "children of another type give an empty list";
    EXPECT_EQ(node->borderColor, (Platform::Color { 1, 0, 0, 1 }));
    EXPECT_EQ(node->pixelWidth, 300);
    ASSERT_TRUE(node->custom);
    // These ask for the stored type, not the value: integer, real and boolean must stay apart
    // through the archive.
    EXPECT_TRUE(node->custom->at("a").as<std::int64_t>());
    EXPECT_TRUE(node->custom->at("b").as<double>());
    EXPECT_TRUE(node->custom->at("c").as<bool>());
}

TEST(StacksNode, EveryDecodeDrawsFreshIdentifiers)
{
    // The same bytes are decoded twice, so identifiers that differ must be drawn during decoding
    // and not read from the archive.
    auto first = one<ZelvoYHNode>(decoded("sk_bare"));
    auto second = one<ZelvoYHNode>(decoded("sk_bare"));
    EXPECT_NE(first->uid, second->uid);
    EXPECT_NE(first->id, second->id);
    for (const auto& uid : { first->uid, second->uid }) {
        EXPECT_TRUE(uid.starts_with("tn"));
        EXPECT_EQ(uid.find('-'), std::string::npos);
    }
}

TEST(StacksNode, AllDescendantsListChildrenBeforeGrandchildren)
{
    auto root = one<ZelvoYHTopNode>(decoded("sk_tree"));
    // The root itself isn't listed. B stands ahead of A1, where a plain depth-first walk would go
    // down from A before reaching B.
    EXPECT_EQ(titles(root->allDescendants()), (std::vector<std::string> { "A", "B", "A1", "A2", "X", "B1" }));
    // A node without children gives an empty list, not a list of itself.
    EXPECT_TRUE(root->children[1]->children[0]->allDescendants().empty());
}

TEST(StacksNodeKinds, TextNodes)
{
    auto texts = list<ZelvoYHNodeText>(decoded("sk_texts"));
    // Rows match the archive's texts by position, which is why the count is asserted before the
    // loop. In the second row a line height stored as a string is ignored and the default of 100
    // stays.
    struct Row {
        const char* what;
        std::int64_t lineHeight, fontSize, fontWeightIndex;
        bool encode, linkToolbar;
        const char* displayName;
    } rows[] = {
        { "no keys", 100, 100, 1, false, true, "YHNodeText" },
        { "toolbar off, line height a string", 100, 120, 1, true, false, "YHNodeText" },
        { "markdown", 100, 100, 1, false, true, "YHNodeMarkdown" },
        { "html", 100, 100, 3, false, true, "YHNodeHTML" },
    };
    ASSERT_EQ(texts.size(), std::size(rows));
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const auto& text = *texts[index];
        const Row& row = rows[index];
        EXPECT_EQ(text.lineHeight, row.lineHeight) << row.what;
        EXPECT_EQ(text.fontSize, row.fontSize) << row.what;
        EXPECT_EQ(text.fontWeightIndex, row.fontWeightIndex) << row.what;
        EXPECT_EQ(text.encode_, row.encode) << row.what;
        EXPECT_EQ(text.displayLinkToolbar, row.linkToolbar) << row.what;
        EXPECT_TRUE(text.displayCharacterToolbar && text.displayParagraphToolbar && text.displayMiscToolbar && text.displayColorToolbar) << row.what;
        EXPECT_EQ(text.letterSpacing, 0) << row.what;
        EXPECT_EQ(text.nodeTypeDisplayName(), std::string(row.displayName)) << row.what;
    }
    EXPECT_EQ(texts[2]->attributedText->utf8(), "# Title");
    // The list is typed by the base class, so these casts check that the archive's classes led to
    // the derived objects.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZelvoYHNodeMarkdown>(texts[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZelvoYHNodeHTML>(texts[3]));
}

TEST(StacksNodeKinds, ImageNodes)
{
    using Format = ZelvoYHNodeImage::ImageFormat;
    using Scale = ZelvoYHNodeImage::ImageScaleMode;
    auto images = list<ZelvoYHNodeImage>(decoded("sk_images"));
    // An unknown format falls back to original, and an unknown scale such as -1 to fit. Quality
    // isn't limited: 250 comes out as 250.
    struct Row {
        const char* what;
        double opacity;
        Format format;
        Scale scale;
        std::int64_t quality;
    } rows[] = {
        { "alpha wins over opacity", 0.5, Format::original, Scale::fit, 100 },
        { "opacity alone", 0.8, Format::original, Scale::fit, 100 },
        { "out-of-range format and scale, quality 250", 1.0, Format::original, Scale::fit, 250 },
        { "jpeg, scale -1", 1.0, Format::jpeg, Scale::fit, 100 },
        { "png, center", 1.0, Format::png, Scale::center, 100 },
    };
    ASSERT_EQ(images.size(), std::size(rows));
    for (std::size_t index = 0; index < images.size(); ++index) {
        EXPECT_DOUBLE_EQ(images[index]->imageShadowOpacity, rows[index].opacity) << rows[index].what;
        EXPECT_EQ(images[index]->imageFormat, rows[index].format) << rows[index].what;
        EXPECT_EQ(images[index]->imageScaleMode, rows[index].scale) << rows[index].what;
        EXPECT_EQ(images[index]->imageQuality, rows[index].quality) << rows[index].what;
    }
    EXPECT_FALSE(images[0]->imageMaxWidthEnable);
    EXPECT_EQ(images[3]->imageMaxWidth, 640);
    EXPECT_EQ(images[3]->remoteImageURL->absoluteString(), "https://example.com/a.png");
    EXPECT_TRUE(images[4]->imageMaxWidthEnable);
    EXPECT_EQ(images[4]->ext, "png");
    EXPECT_EQ(images[4]->imageShadowColor, (Platform::Color { 0.5, 0.5, 0.5, 1 }));
    EXPECT_STREQ(ZelvoYHNodeImage::title(Format::jpeg), "JPEG");
    EXPECT_STREQ(ZelvoYHNodeImage::title(Scale::stretch), "Stretch");
}

TEST(StacksNodeKinds, ContainersAndTopNodes)
{
    // One archive holds plain containers, top nodes and a partial's top node. The base-class list
    // takes them together, and the casts below pick out the top nodes.
    auto value = decoded("sk_containers");
    auto nodes = list<ZelvoYHNodeContainer>(value);
    EXPECT_EQ(nodes[0]->maxChildren, 9999);
    EXPECT_EQ(nodes[1]->maxChildren, 4);
    EXPECT_EQ(nodes[1]->addTypes, (std::vector<std::string> { "a", "b" }));
    EXPECT_FALSE(nodes[1]->allowedTypes);
    auto mixed = std::dynamic_pointer_cast<ZelvoYHTopNode>(nodes[2]);
    ASSERT_TRUE(mixed);
    EXPECT_FALSE(mixed->pageValues) << "values that are not all strings";
    EXPECT_EQ(mixed->sliceUid, "com.dizadivevazezor.tavrin.root") << "whatever the archive stored";
    EXPECT_EQ(std::dynamic_pointer_cast<ZelvoYHTopNode>(nodes[3])->pageValues, (std::map<std::string, std::string> { { "a", "b" } }));
    // A partial's top node has a fixed slice uid of its own, different from that of the top node
    // above.
    EXPECT_EQ(nodes[4]->sliceUid, "com.dizadivevazezor.tavrin.layout");
    EXPECT_EQ(nodes[4]->nodeTypeDisplayName(), std::string("YHPartialTopNode"));
}

TEST(StacksNodeKinds, PartialNodes)
{
    auto nodes = list<ZelvoYHPartialNode>(decoded("sk_partial_nodes"));
    EXPECT_FALSE(nodes[0]->nodeRef);
    EXPECT_TRUE(nodes[0]->uid.starts_with("tn"));
    EXPECT_TRUE(nodes[0]->children.empty()) << "archived children are dropped";
    // When the partial has a top node, the node takes over that top node's uid, as node 1 shows.
    // Node 2 has a reference but no top node to take one from.
    ASSERT_TRUE(nodes[1]->partial && nodes[1]->partial->topNode);
    EXPECT_EQ(nodes[1]->nodeRef, "p_1_x");
    EXPECT_EQ(nodes[1]->uid, nodes[1]->partial->topNode->uid);
    EXPECT_TRUE(nodes[1]->children.empty());
    EXPECT_EQ(nodes[2]->nodeRef, "p2");
    EXPECT_NE(nodes[2]->uid, "") << "no top node: the node keeps its own uid";
}

TEST(StacksNodeKinds, SiteImagesResolveThroughTheirDecodingsTable)
{
    // resolve() opens the archive afresh for each key but passes the same context, so a table
    // filled while reading "resolver" is there for "after" and "later". The calls must stay in
    // this order: "before" has to run while the table is still empty.
    auto context = std::make_shared<StacksDecodingContext>();
    auto resolve = [&](const std::string& key) { return decoded("sk_site_images", key, context); };
    EXPECT_EQ(one<ZelvoYHSiteImageNode>(resolve("before"))->resourceId, "") << "before any resolver";
    (void)resolve("resolver");
    auto after = list<ZelvoYHSiteImageNode>(resolve("after"));
    EXPECT_EQ(after[0]->resourceId, "R9");
    EXPECT_EQ(after[1]->resourceId, "R-EMPTY") << "no imageUid looks up the empty uid";
    EXPECT_EQ(after[2]->resourceId, "");
    (void)resolve("empty resolver");
    EXPECT_EQ(one<ZelvoYHSiteImageNode>(resolve("later"))->resourceId, "R9") << "a resolver without resources leaves the table";

    // Another decoding has its own table: nothing leaks from the one above.
    EXPECT_EQ(one<ZelvoYHSiteImageNode>(decoded("sk_site_images", "later"))->resourceId, "");
}

TEST(StacksPartials, LibraryItemKeysAndFlags)
{
    auto partials = list<ZelvoYHPartial>(decoded("sk_partials"));
    ASSERT_EQ(partials.size(), 6u);
    EXPECT_EQ(partials[0]->uid, "a_b_c");
    EXPECT_EQ(partials[0]->version0, 1);
    EXPECT_EQ(partials[0]->version1, 1);
    EXPECT_EQ(partials[0]->version2, 3);
    EXPECT_EQ(partials[0]->build, 9);
    EXPECT_EQ(partials[1]->uid, "abc");
    EXPECT_TRUE(partials[1]->tags.empty()) << "a single string";
    EXPECT_EQ(partials[2]->tags, (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(partials[2]->version0, 4);
    EXPECT_EQ(partials[5]->uid, "");
    EXPECT_EQ(partials[5]->title, "");
    EXPECT_EQ(partials[5]->build, 0);
    EXPECT_FALSE(partials[5]->topNode);

    // The three rows cover neither flag, external alone, and both together.
    struct Row {
        std::size_t index;
        bool external, isTemplate;
    } rows[] = { { 0, false, false }, { 3, true, false }, { 4, true, true } };
    for (const Row& row : rows) {
        EXPECT_EQ(partials[row.index]->isExternal(), row.external) << partials[row.index]->title;
        EXPECT_EQ(partials[row.index]->isTemplate(), row.isTemplate) << partials[row.index]->title;
    }
}

TEST(StacksPartials, OrderByTitleCaseSensitiveAndUnorderedWhenEqual)
{
    auto partials = list<ZelvoYHPartial>(decoded("sk_partials"));
    std::vector<std::shared_ptr<ZelvoYHPartial>> three { partials[0], partials[1], partials[2] }; // b, A, a
    // The objects are compared, not the pointers, whose order would depend on addresses. By
    // character code A is 65, a is 97 and b is 98, which gives A, a, b.
    std::stable_sort(three.begin(), three.end(), [](const auto& a, const auto& b) { return *a < *b; });
    EXPECT_EQ(three[0]->title, "A");
    EXPECT_EQ(three[1]->title, "a");
    EXPECT_EQ(three[2]->title, "b");
    // A second decoding gives separate objects with the same titles. Neither is less than the
    // other, so sorting treats them as equal although they aren't the same object.
    auto twin = list<ZelvoYHPartial>(decoded("sk_partials"));
    EXPECT_FALSE(*twin[0] < *partials[0]);
    EXPECT_FALSE(*partials[0] < *twin[0]);
    EXPECT_NE(twin[0], partials[0]);
}

TEST(StacksArchive, TopNodeOfAPageArchive)
{
    // Three outcomes to keep apart: a node, a null pointer when the archive has no usable root,
    // and an exception when the bytes aren't an archive at all.
    auto top = StackConverter::readTopNode(LegacyFixtures::archive("sk_page"));
    ASSERT_TRUE(top);
    EXPECT_EQ(titles(top->allDescendants()).size(), 6u);
    EXPECT_FALSE(StackConverter::readTopNode(LegacyFixtures::archive("sk_page_no_root"))) << "no stacks3root: no node, no error";
    EXPECT_FALSE(StackConverter::readTopNode(LegacyFixtures::archive("sk_page_other_root")));
    EXPECT_THROW(StackConverter::readTopNode(Platform::Data { 'n', 'o', 'p', 'e' }), Platform::DecodingError);
}

TEST(StacksArchive, ANodeKeptAloneOutlivesItsTree)
{
    // The nodes share their storage: the last one kept, not the top node or the reader, decides when it goes.
    std::shared_ptr<ZelvoYHNode> kept;
    std::string uid;
    {
        auto top = StackConverter::readTopNode(LegacyFixtures::archive("sk_page"));
        ASSERT_TRUE(top);
        kept = top->allDescendants().back();
        uid = kept->uid;
    }
    // The block above has released the tree, so a count of 1 means that no parent, list or reader
    // still holds the node.
    ASSERT_EQ(kept.use_count(), 1);
    // 64 characters exceed what common string implementations store inside the object, so this
    // write allocates and really uses the node after its tree has gone.
    kept->userTitle = std::string(64, 'x');
    EXPECT_EQ(kept->uid, uid);
    EXPECT_EQ(kept->userTitle, std::string(64, 'x'));
}

TEST(StacksArchive, NodeListedTwiceRefusesTheArchiveWithItsPath)
{
    // FAIL() is reached only if nothing is thrown. The catch is needed to look at the path, which
    // EXPECT_THROW can't do. Indexes count from 0, so children[1] is the root's second child.
    try {
        StackConverter::readTopNode(LegacyFixtures::archive("sk_page_shared"));
        FAIL() << "read";
    } catch (const Platform::DecodingError& error) {
        EXPECT_EQ(Platform::describe(error.codingPath()), "stacks3root.children[1]");
    }
    // With two listings per level, following both would double the work at each of 64 levels, to
    // about 1.8e19 paths. The time limit tells an early refusal from a walk that tries them.
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(StackConverter::readTopNode(LegacyFixtures::archive("sk_ladder")), Platform::DecodingError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(StacksArchive, WalksVisitASharedNodeOnce)
{
    // A copied selection is walked, not refused: the ladder lists each level's node twice, 64 levels deep.
    auto root = one<ZelvoYHTopNode>(decoded("sk_ladder", "stacks3root"));
    auto start = std::chrono::steady_clock::now();
    auto all = root->allDescendants();
    // A node counts once however many paths lead to it: 65 in total, where counting paths would
    // double the number at each level.
    EXPECT_EQ(all.size(), 65u);
    // The element contexts are built from the root, the settings contexts node by node from the
    // list above; both fall under the time limit.
    root->buildElementContext();
    for (const auto& node : all)
        node->buildSettingsContext();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(StacksArchive, ConvertibleNodesDropPartialsContainersAndTexts)
{
    auto nodes = list<ZelvoYHNode>(decoded("sk_containers"));
    auto texts = list<ZelvoYHNode>(decoded("sk_texts"));
    auto partials = list<ZelvoYHNode>(decoded("sk_partial_nodes"));
    auto images = list<ZelvoYHNode>(decoded("sk_images"));
    auto bare = one<ZelvoYHNode>(decoded("sk_bare"));
    // Kinds to drop and kinds to keep are interleaved, and the dropped ones include subclasses:
    // nodes[2] is a top node and texts[3] an HTML text.
    std::vector<std::shared_ptr<ZelvoYHNode>> mixed { nodes[2], texts[0], images[0], nodes[0], bare, partials[0], texts[3], images[1] };
    auto kept = StackConverter::convertibleNodes(mixed);
    // Shared pointers compare by address, so this asks for the same objects in their input order,
    // not for equal copies.
    EXPECT_EQ(kept, (std::vector<std::shared_ptr<ZelvoYHNode>> { images[0], bare, images[1] }));
}
