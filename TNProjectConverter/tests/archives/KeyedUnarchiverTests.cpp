// Platform's keyed unarchiver and archiver on archives written by an independent writer (plistlib).

#include "support/LegacyFixtures.h"

#include "Platform/AttributedText.h"
#include "Platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using Platform::AnyValue;
using Platform::DecodingError;
using Platform::KeyedUnarchiver;

namespace {

// Key order is no part of an archive's dictionaries.
nlohmann::json unordered(const Platform::JSON& value) { return nlohmann::json::parse(value.dump()); }

// A node with strong children and a weak parent, whose reads fail loudly.
class TestNode : public Platform::KeyedCodable {
public:
    std::string name;
    std::vector<std::shared_ptr<TestNode>> children;
    // Weak because the parent holds its children strongly; a strong link back would keep both
    // alive for good.
    std::weak_ptr<Platform::KeyedCodable> parent;
    // Tells a test which C++ class the unarchiver created, as OtherNode differs in nothing else.
    std::string tag = "TestNode";

    // Catches nothing, so an error raised further down reaches the test with its full coding path.
    void decode(Platform::KeyedDecoder& coder) override
    {
        if (auto value = coder.decodeObject("Name", { "NSString" }))
            name = *value->as<std::string>();
        if (auto list = coder.decodeObject("Children")) {
            for (const AnyValue& element : *list->as<AnyValue::Array>())
                children.push_back(Platform::instanceOf<TestNode>(element));
        }
        // The parent is usually still being decoded when its child gets here. A strong read would
        // treat that as a cycle, as "ka_cycle" shows; the weak read gives the link back to the
        // object in progress.
        if (auto back = coder.decodeWeakObject("Parent"))
            parent = *back->as<std::shared_ptr<Platform::KeyedCodable>>();
    }
    void encode(Platform::KeyedEncoder& coder) const override
    {
        coder.encodeObject("Name", name);
        AnyValue::Array list;
        for (const auto& child : children)
            list.push_back(AnyValue::object(std::shared_ptr<Platform::KeyedCodable>(child)));
        coder.encodeObject("Children", list);
        // A root, or a node whose parent is gone, writes no "Parent" at all. The weak form records
        // a link back to the parent.
        if (auto p = parent.lock())
            coder.encodeWeakObject("Parent", AnyValue::object(p));
    }
    std::vector<std::string> archivedClassNames() const override { return { "TestNode", "NSObject" }; }
};

// Inherits the decoding and the archived names, so the same archive can be mapped to either class
// and only `tag` shows which one was used.
class OtherNode : public TestNode {
public:
    OtherNode() { tag = "OtherNode"; }
};

// The names admitted for the node archives. Leaving out "TestNode" is enough to have "ka_tree"
// refused at its root.
const std::vector<std::string> nodeClasses { "TestNode", "NSArray", "NSDictionary", "NSString" };

// Gives the unarchiver the source name "test.archive", which failure() expects to find in errors.
// The class mapping and the secure flag have to be set before the decoding starts.
std::optional<AnyValue> unarchive(const Platform::Data& bytes, const std::vector<std::string>& admitted, bool secure = true)
{
    KeyedUnarchiver unarchiver(bytes, "test.archive");
    unarchiver.setClass<TestNode>("TestNode");
    unarchiver.setRequiresSecureCoding(secure);
    return unarchiver.decodeTopLevelObject("root", admitted);
}

// Reduces an error to its kind and path, for example "dataCorrupted at root.Name", so that a test
// can compare both at once. It returns "decoded" if nothing was thrown; exceptions other than
// DecodingError pass through.
std::string failure(const Platform::Data& bytes, const std::vector<std::string>& admitted, bool secure = true)
{
    try {
        unarchive(bytes, admitted, secure);
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.source(), "test.archive");
        return std::string(Platform::toString(error.kind())) + " at " + Platform::describe(error.codingPath());
    }
    return "decoded";
}

}

// Checks each fixture three ways: its decoded form matches the JSON kept beside it, the archive
// written from it reads the same through the Python reader, and decoding that archive again gives
// an equal value. Values are compared, not bytes, so the writer may lay out the file differently.
TEST(KeyedUnarchiver, DecodesTheGeneratorsValues)
{
    // Works on a copy of the class list, to which it adds "NSSet" for the "ka_set" fixture.
    const std::vector<std::string> admitted = [] {
        auto classes = KeyedUnarchiver::attributedTextClasses();
        classes.push_back("NSSet");
        return classes;
    }();
    for (const char* name : { "ka_text", "ka_dictionary", "ka_set", "ka_date", "ka_url", "ka_plain_string" }) {
        SCOPED_TRACE(name);
        auto value = unarchive(LegacyFixtures::archive(name), admitted);
        ASSERT_TRUE(value);
        EXPECT_EQ(unordered(LegacyFixtures::plain(*value)), unordered(LegacyFixtures::archiveSidecar(name)));

        // Our archiver's output passes the generator's reader, and reads back equal.
        auto written = Platform::KeyedArchiver::archivedData(*value);
        EXPECT_EQ(unordered(LegacyFixtures::readArchiveWithPython(written)), unordered(LegacyFixtures::archiveSidecar(name)));
        auto again = unarchive(written, admitted);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, *value);
    }
}

TEST(KeyedUnarchiver, AttributedTextKeepsItsRuns)
{
    auto value = unarchive(LegacyFixtures::archive("ka_text"), KeyedUnarchiver::attributedTextClasses());
    const auto* text = value->as<Platform::AttributedText>();
    ASSERT_TRUE(text);
    std::vector<Platform::AttributedText::Attributes> runs;
    text->enumerateAttributes({ 0, text->length() }, [&](const auto& attributes, auto) { runs.push_back(attributes); });
    // Must stop the test on failure, since the lines below index three runs.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].font->symbolicTraits, Platform::AttributedText::boldTrait);
    EXPECT_EQ(runs[1].font->symbolicTraits, Platform::AttributedText::italicTrait);
    EXPECT_EQ(runs[0].alignment, Platform::AttributedText::Alignment::center);
    EXPECT_EQ(runs[2].foregroundColor->rgba(), (Platform::Color { 0.8, 0, 0, 1 }));
    EXPECT_EQ(runs[2].strikethroughStyle, 1);
}

// Attribute lists are read in place, not decoded as values: the runs, merges, errors and their paths are
// those of the general decoding.
TEST(KeyedUnarchiver, AttributeListsOfTexts)
{
    using Attributes = Platform::AttributedText::Attributes;
    // Returns each run with its range. It uses EXPECT_TRUE with an `if` because ASSERT macros only
    // work in functions that return void.
    auto runsOf = [](const AnyValue& value) {
        std::vector<std::pair<Platform::AttributedText::Range, Attributes>> runs;
        const auto* text = value.as<Platform::AttributedText>();
        EXPECT_TRUE(text);
        if (text)
            text->enumerateAttributes({ 0, text->length() }, [&](const Attributes& attributes, auto range) { runs.emplace_back(range, attributes); });
        return runs;
    };
    Attributes underlined;
    underlined.underlineStyle = 1;
    Attributes linked = underlined;
    linked.link = std::string("https://example.com/");
    const auto& classes = KeyedUnarchiver::attributedTextClasses();

    // One dictionary named twice and an equal one (a dropped key aside) merge into one run.
    for (bool secure : { true, false }) {
        auto text = unarchive(LegacyFixtures::archive("ka_text_list"), classes, secure);
        ASSERT_TRUE(text);
        // Ranges are a location and a length: { 0, 4 } covers the characters 0 to 3 and { 4, 2 }
        // the characters 4 and 5. The list entries with equal attributes show up as the one run of
        // four.
        EXPECT_EQ(runsOf(*text), (std::vector<std::pair<Platform::AttributedText::Range, Attributes>> { { { 0, 4 }, underlined }, { { 4, 2 }, linked } }));
        // Open decoding leaves out the link value of unknown class. What remains of that entry is
        // just the underline, equal to its neighbours, so the six characters form a single run.
        auto open = unarchive(LegacyFixtures::archive("ka_text_list_mystery"), classes, false);
        ASSERT_TRUE(open);
        EXPECT_EQ(runsOf(*open), (std::vector<std::pair<Platform::AttributedText::Range, Attributes>> { { { 0, 6 }, underlined } }));
    }
    // The path names the list index and the attribute key although the list is read in place, and
    // it is the same with secure coding on or off.
    EXPECT_EQ(failure(LegacyFixtures::archive("ka_text_list_cycle"), classes), "dataCorrupted at root.NSAttributes[2].NSLink");
    EXPECT_EQ(failure(LegacyFixtures::archive("ka_text_list_cycle"), classes, false), "dataCorrupted at root.NSAttributes[2].NSLink");
    EXPECT_EQ(failure(LegacyFixtures::archive("ka_text_list_mystery"), classes), "dataCorrupted at root.NSAttributes[2].NSLink");
    // Without dictionaries admitted the list is not read in place, and the general decoding refuses it.
    std::vector<std::string> noDictionaries;
    std::copy_if(classes.begin(), classes.end(), std::back_inserter(noDictionaries), [](const std::string& name) { return name != "NSDictionary"; });
    // The path ends at [0], the first dictionary itself, not at a key inside it.
    EXPECT_EQ(failure(LegacyFixtures::archive("ka_text_list"), noDictionaries), "dataCorrupted at root.NSAttributes[0]");
}

TEST(KeyedUnarchiver, ClassTablesAndReferences)
{
    auto tree = unarchive(LegacyFixtures::archive("ka_tree"), nodeClasses);
    auto root = Platform::instanceOf<TestNode>(*tree);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[1]->name, "b");
    // "Parent" is the parent object itself.
    EXPECT_EQ(root->children[0]->parent.lock().get(), root.get());
    // Goes one level deeper: the grandchild's parent has to be the child "b", not the root.
    EXPECT_EQ(root->children[1]->children[0]->parent.lock().get(), root->children[1].get());

    auto shared = unarchive(LegacyFixtures::archive("ka_shared"), nodeClasses);
    const auto& members = *shared->as<AnyValue::Dictionary>();
    // Equal addresses show that two references to one archived object give one instance, not two
    // equal ones.
    EXPECT_EQ(Platform::instanceOf<TestNode>(members.at("first")).get(), Platform::instanceOf<TestNode>(members.at("second")).get());

    // A list referred to from three places decodes whole at each; a collection referred to once is decoded
    // again when asked for again.
    KeyedUnarchiver lists(LegacyFixtures::archive("ka_shared_list"));
    const AnyValue list = AnyValue::Array { "a", "b" };
    const AnyValue expected = AnyValue::Dictionary { { "a", list }, { "b", list }, { "c", AnyValue::Dictionary { { "a", list } } } };
    EXPECT_EQ(lists.decodeTopLevelObject("root", { "NSDictionary", "NSArray", "NSString" }), expected);
    // The same call again on the same unarchiver: the first decoding must not use anything up or
    // leave lists marked as being in progress.
    EXPECT_EQ(lists.decodeTopLevelObject("root", { "NSDictionary", "NSArray", "NSString" }), expected);

    // A class known through its "$classes" fallback.
    auto fallback = unarchive(LegacyFixtures::archive("ka_fallback"), nodeClasses);
    ASSERT_TRUE(Platform::instanceOf<TestNode>(*fallback));
    EXPECT_EQ(Platform::instanceOf<TestNode>(*fallback)->name, "fallback");

    // Archive order of a set.
    auto set = unarchive(LegacyFixtures::archive("ka_set"), { "NSSet", "NSString" });
    // A set comes out as an array. "zeta" before "alpha" shows that the elements keep the
    // archive's order and aren't sorted.
    EXPECT_EQ(*set, AnyValue(AnyValue::Array { "zeta", "alpha", "mid" }));
}

TEST(KeyedUnarchiver, RefusesHostileArchives)
{
    // Each case gives the fixture, the admitted classes, the secure flag and the expected error.
    // The path is part of the check: it has to lead to the spot that was refused, so the cycle is
    // reported two levels down, where it closes.
    const std::vector<std::tuple<std::string, std::vector<std::string>, bool, std::string>> cases {
        { "ka_cycle", nodeClasses, true, "dataCorrupted at root.Children[0].Children[0]" },
        { "ka_uid_past", nodeClasses, true, "dataCorrupted at root.Name" },
        { "ka_class_not_entry", nodeClasses, true, "dataCorrupted at root.$class" },
        { "ka_tree", { "NSArray", "NSString" }, true, "dataCorrupted at root" },
        { "ka_unknown", nodeClasses, true, "dataCorrupted at root.unknown" },
        { "ka_plain_string", { "NSAttributedString" }, true, "dataCorrupted at root" },
    };
    for (const auto& [name, admitted, secure, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failure(LegacyFixtures::archive(name), admitted, secure), expected);
    }
    std::string deep = failure(LegacyFixtures::archive("ka_deep"), nodeClasses);
    // rfind with position 0 tests for a prefix. Only the start is compared because the full path
    // grows with the nesting, and a failure prints just its first 200 characters.
    EXPECT_EQ(deep.rfind("dataCorrupted at root.Children[0].Children[0]", 0), 0u) << deep.substr(0, 200);

    // Open decoding: an unmapped class is absent where it appears.
    auto open = unarchive(LegacyFixtures::archive("ka_unknown"), {}, false);
    // The same archive is refused at root.unknown in the table above. With secure coding off, the
    // entry of unknown class is dropped and the rest is kept.
    EXPECT_EQ(*open, AnyValue(AnyValue::Dictionary { { "known", "x" } }));

    // The constructor itself has to throw, before any object is asked for, which is why the coding
    // path is empty. "bplist00" is only the header of a binary property list with nothing after
    // it.
    for (std::string bytes : { std::string("random bytes"), std::string("bplist00"), std::string() }) {
        try {
            KeyedUnarchiver unarchiver(Platform::dataFromString(bytes));
            ADD_FAILURE() << "read";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_TRUE(error.codingPath().empty());
        }
    }
}

// Archives are read in place, not parsed into values first: the XML form reads as the binary one, and damaged
// bytes are refused up front exactly when the property list reader refuses them.
TEST(KeyedUnarchiver, ReadsArchivesInPlace)
{
    using Platform::PropertyList;
    const auto admitted = KeyedUnarchiver::attributedTextClasses();
    for (const char* name : { "ka_text", "ka_dictionary", "ka_date", "ka_url" }) {
        SCOPED_TRACE(name);
        auto binary = LegacyFixtures::archive(name);
        // Goes through parsed values to get an XML version with the same contents, so a difference
        // below can only come from how the two forms are read.
        auto xml = PropertyList::writeXML(PropertyList::read(binary));
        auto fromXML = unarchive(xml, admitted);
        ASSERT_TRUE(fromXML);
        EXPECT_EQ(*fromXML, *unarchive(binary, admitted));
    }

    auto original = LegacyFixtures::archive("ka_text");
    // Tries six byte values at every position of the archive, one change at a time, each on a
    // fresh copy. Where the new byte equals the old one, the archive is unchanged and has to be
    // accepted.
    for (std::size_t at = 0; at < original.size(); ++at) {
        for (std::uint8_t byte : { 0x00, 0x0F, 0x5F, 0x7F, 0xD3, 0xFF }) {
            auto damaged = original;
            damaged[at] = byte;
            // The expected outcome: the property list reader accepts the bytes, "$top" is a
            // dictionary and "$objects" is an array. If the reader throws, this stays false.
            bool readable = false;
            try {
                auto root = PropertyList::read(damaged);
                const auto* top = root.member("$top");
                const auto* objects = root.member("$objects");
                readable = top && top->get<PropertyList::Dictionary>() && objects && objects->get<PropertyList::Array>();
            } catch (const Platform::PropertyListError&) {
            }
            // Only the constructor is tested here, not the decoding of objects. An error of
            // another kind, or one with a coding path, doesn't count as a refusal, so it fails the
            // comparison for unreadable bytes.
            bool refused = false;
            try {
                KeyedUnarchiver unarchiver(damaged);
            } catch (const DecodingError& error) {
                refused = error.kind() == DecodingError::Kind::dataCorrupted && error.codingPath().empty();
            }
            ASSERT_EQ(refused, !readable) << "byte " << at << " set to " << int(byte);
        }
    }
}

// A colour's component text, stored plain or as a data object: plain decimals are read without regard to the
// locale, other number forms as strtod reads them, the text ends at a zero byte.
TEST(KeyedUnarchiver, ColourComponentTexts)
{
    using Platform::PropertyList;
    // Builds a minimal archive around one colour. UIDs are indexes into "$objects": 0 is "$null",
    // 1 the colour, 2 its class entry and, if `referenced`, 3 the data object with the component
    // text.
    auto archive = [](std::string text, bool referenced) {
        Platform::Data components(text.begin(), text.end());
        PropertyList::Dictionary colour { { "NSColorSpace", PropertyList(std::int64_t(1)) }, { "$class", PropertyList(PropertyList::UID { 2 }) } };
        // The empty dictionary holds place 1 until the colour is complete; it is filled in below,
        // once "NSRGB" has been added.
        PropertyList::Array objects { PropertyList(std::string("$null")), PropertyList(PropertyList::Dictionary {}),
            PropertyList(PropertyList::Dictionary { { "$classes", PropertyList(PropertyList::Array { PropertyList(std::string("NSColor")), PropertyList(std::string("NSObject")) }) },
                { "$classname", PropertyList(std::string("NSColor")) } }) };
        if (referenced) {
            colour.emplace("NSRGB", PropertyList(PropertyList::UID { 3 }));
            objects.push_back(PropertyList(components));
        } else {
            colour.emplace("NSRGB", PropertyList(components));
        }
        objects[1] = PropertyList(colour);
        return PropertyList::writeBinary(PropertyList(PropertyList::Dictionary {
            { "$archiver", PropertyList(std::string("NSKeyedArchiver")) },
            { "$version", PropertyList(std::int64_t(100000)) },
            { "$top", PropertyList(PropertyList::Dictionary { { "root", PropertyList(PropertyList::UID { 1 }) } }) },
            { "$objects", PropertyList(objects) } }));
    };
    const double inf = std::numeric_limits<double>::infinity();
    // An empty list means that the text is refused. The length 14 keeps the zero byte inside the
    // third text, so the 7 after it is there but must not be read. In the fourth, 0x1p-2 is 0.25
    // and 1e400 overflows to infinity. Four numbers are accepted and six are not.
    const std::vector<std::pair<std::string, std::vector<double>>> cases {
        { "0.5 0.25 1", { 0.5, 0.25, 1 } },
        { "  0.5\t0.25\n1\n", { 0.5, 0.25, 1 } },
        { std::string("0.5 0.25 1\0 7", 14), { 0.5, 0.25, 1 } },
        { "+0.5 0x1p-2 1e400 -.5", { 0.5, 0.25, inf, -0.5 } },
        { "0.1 0.2 0.30000000000000004", { 0.1, 0.2, 0.30000000000000004 } },
        { "0.5 none 1", {} },
        { "1 2 3 4 5 6", {} },
        { "", {} },
    };
    for (const auto& [text, expected] : cases) {
        for (bool referenced : { false, true }) {
            SCOPED_TRACE(text + (referenced ? " (referenced)" : " (inline)"));
            if (expected.empty()) {
                // An empty text is reported at the colour itself, while a malformed one is
                // reported at its "NSRGB" member.
                EXPECT_EQ(failure(archive(text, referenced), { "NSColor" }), "dataCorrupted at root" + std::string(text.empty() ? "" : ".NSRGB"));
                continue;
            }
            auto value = unarchive(archive(text, referenced), { "NSColor" });
            ASSERT_TRUE(value && value->as<Platform::ArchivedColor>());
            // The comparison is exact, so 0.30000000000000004 must keep its last digit and not
            // come back as 0.3.
            EXPECT_EQ(value->as<Platform::ArchivedColor>()->components, expected);
        }
    }
}

TEST(KeyedUnarchiver, TablesBelongToTheirUnarchiver)
{
    // Two threads map one archived name to two classes; neither sees the other's.
    auto bytes = LegacyFixtures::archive("ka_tree");
    // Each round uses a new unarchiver over the same bytes, which both threads only read. The
    // fifty rounds give the threads a chance to overlap.
    auto run = [&](bool other, std::string& seen) {
        for (int i = 0; i < 50; ++i) {
            KeyedUnarchiver unarchiver(bytes);
            if (other)
                unarchiver.setClass<OtherNode>("TestNode");
            else
                unarchiver.setClass<TestNode>("TestNode");
            auto root = Platform::instanceOf<TestNode>(*unarchiver.decodeTopLevelObject("root", nodeClasses));
            // `seen` is empty only in the first round. After a differing tag it becomes "mixed"
            // and stays so, since no tag equals that, and a single wrong round can't be hidden by
            // later ones.
            if (seen.empty() || seen == root->tag)
                seen = root->tag;
            else
                seen = "mixed";
        }
    };
    std::string first, second;
    // std::ref is needed because std::thread copies its arguments. Each thread writes to its own
    // string, and the strings are read only after both joins.
    std::thread a(run, false, std::ref(first));
    std::thread b(run, true, std::ref(second));
    a.join();
    b.join();
    EXPECT_EQ(first, "TestNode");
    EXPECT_EQ(second, "OtherNode");
}

TEST(KeyedArchiver, WritesInstancesOnceAndBackLinks)
{
    auto tree = unarchive(LegacyFixtures::archive("ka_tree"), nodeClasses);
    auto written = Platform::KeyedArchiver::archivedData(*tree);
    auto again = Platform::instanceOf<TestNode>(*unarchive(written, nodeClasses));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->children.size(), 2u);
    EXPECT_EQ(again->children[1]->children[0]->name, "c");
    // The weak parent can be locked because `again` keeps the root alive; it has to be the newly
    // decoded root.
    EXPECT_EQ(again->children[0]->parent.lock().get(), again.get());

    // Reads the written archive with the Python reader as well, so that a mistake shared by our
    // writer and reader doesn't go unnoticed.
    auto plain = LegacyFixtures::readArchiveWithPython(written);
    EXPECT_EQ(plain["$object"]["class"], "TestNode");
    EXPECT_EQ(plain["$object"]["Children"][1]["$object"]["Name"], "b");

    // A generic record, here with the class name "NSImage", can't be written: the archiver has to
    // throw an EncodingError, and getting past the call is reported as a failure.
    try {
        Platform::KeyedArchiver::archivedData(AnyValue::object(Platform::ArchivedRecord { { "NSImage" }, {} }));
        ADD_FAILURE() << "wrote a generic record";
    } catch (const Platform::EncodingError&) {
    }
}
