/*
 * Checks the typed decoding helpers, inline number reads, member keys, the Archivable wrapper, the
 * JSON form of TNStyle and the legacy source list node against fixture archives. The helpers need
 * a live decoder, so probe() unarchives "ka_helpers" with its root mapped to Probe, whose decode
 * passes the coder to the test's lambda; the expectations run inside that call. The remaining
 * tests work on JSON or on unarchivers of their own.
 */
#include "support/LegacyFixtures.h"

#include "TNProjectConverter/archives/Archivable.h"
#include "TNProjectConverter/archives/CoderHelpers.h"
#include "TNProjectConverter/archives/TNLegacySourceListNode.h"
#include "TNProjectConverter/archives/TNStyle.h"
#include "TNProjectConverter/stacks/StackConverter.h"

#include "Platform/Base64.h"
#include "Platform/JSONCoding.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TNProjectConverter;
using Platform::AnyValue;

namespace {

// Runs the typed helpers inside an archived object's decoding, where a coder exists.
class Probe : public Platform::KeyedCodable {
public:
    // Static because the unarchiver creates the Probe itself, which leaves no way to hand a lambda
    // to the instance. It stays set after probe() returns, though what it captured by reference
    // may be gone by then, so it has to be set anew before a Probe is decoded.
    static inline std::function<void(Platform::KeyedDecoder&)> body;
    void decode(Platform::KeyedDecoder& coder) override { body(coder); }
    std::vector<std::string> archivedClassNames() const override { return { "Probe", "NSObject" }; }
};

// Reads none of its members; the tests only need an object of a mapped class.
class Node : public Platform::KeyedCodable {
public:
    void decode(Platform::KeyedDecoder&) override { }
    std::vector<std::string> archivedClassNames() const override { return { "TestNode", "NSObject" }; }
};

// Sets the body and the class table first, because decodeTopLevelObject calls Probe::decode and
// with it the whole test body. The final ASSERT fails the test if no root was decoded.
void probe(const std::function<void(Platform::KeyedDecoder&)>& body)
{
    Probe::body = body;
    Platform::KeyedUnarchiver unarchiver(LegacyFixtures::archive("ka_helpers"));
    unarchiver.setClass<Probe>("Probe");
    unarchiver.setClass<Node>("TestNode");
    ASSERT_TRUE(unarchiver.decodeTopLevelObject("root", { "Probe" }, { "TestNode" }));
}

// Turns a result into text so that one table can hold the expectations for three types.
// std::to_string prints a double with six decimals, hence "5.000000" beside "5" for the integer,
// and bool has its own branch because std::to_string would print 1 or 0.
template <typename T>
std::string shown(const std::optional<T>& value)
{
    if (!value)
        return "absent";
    if constexpr (std::is_same_v<T, bool>)
        return *value ? "true" : "false";
    else if constexpr (std::is_same_v<T, std::string>)
        return *value;
    else
        return std::to_string(*value);
}

// Returns a copy, since the decoded value ends with this function. The result is dereferenced
// unchecked, so "ka_text" must decode to an attributed text.
Platform::AttributedText threeRuns()
{
    Platform::KeyedUnarchiver unarchiver(LegacyFixtures::archive("ka_text"));
    return *unarchiver.decodeTopLevelObject("root", Platform::KeyedUnarchiver::attributedTextClasses())->as<Platform::AttributedText>();
}

}

// A number converts only where nothing is lost: 2.5 has no integer form, 1e300 lies beyond
// std::int64_t, and only 0 and 1 are booleans, so "two" is absent as a flag. Booleans in turn read
// as 1 and 0, and a text doesn't become a number.
TEST(CoderHelpers, NumbersBridgeAsThePlatformDoes)
{
    // key: double, integer, boolean
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> table {
        { "integer", "5.000000", "5", "absent" },
        { "real", "2.000000", "2", "absent" },
        { "half", "2.500000", "absent", "absent" },
        { "one", "1.000000", "1", "true" },
        { "zero", "0.000000", "0", "false" },
        { "two", "2.000000", "2", "absent" },
        { "yes", "1.000000", "1", "true" },
        { "no", "0.000000", "0", "false" },
        { "huge", std::to_string(1e300), "absent", "absent" },
        { "text", "absent", "absent", "absent" },
        { "missing", "absent", "absent", "absent" },
    };
    probe([&](Platform::KeyedDecoder& coder) {
        for (const auto& [key, real, integer, flag] : table) {
            // Adds the key to a failure message, as the loop's expectations share the same lines.
            SCOPED_TRACE(key);
            EXPECT_EQ(shown(decodeIfPresent<double>(coder, key)), real);
            EXPECT_EQ(shown(decodeIfPresent<std::int64_t>(coder, key)), integer);
            EXPECT_EQ(shown(decodeIfPresent<bool>(coder, key)), flag);
        }
    });
}

// The number read where it lies agrees with the decoded member, for every member the probe has (numbers
// referenced and in place, nil, texts, objects) and one it lacks.
TEST(KeyedDecoder, InlineNumbersAgreeWithDecodedMembers)
{
    probe([](Platform::KeyedDecoder& coder) {
        auto keys = coder.allKeys();
        keys.push_back("missing");
        // Counted so that the test can't pass by finding no numbers at all.
        int numbers = 0;
        for (const auto& key : keys) {
            SCOPED_TRACE(key);
            auto inlined = coder.decodeInlineNumber(key);
            auto decoded = coder.decodeObject(key, { "Probe", "TestNode", "NSString", "NSNumber", "NSArray", "NSDictionary", "NSDate",
                                                       "NSURL", "NSData", "NSColor", "NSAttributedString", "NSMutableAttributedString",
                                                       "NSFont", "NSMutableParagraphStyle", "NSParagraphStyle" });
            // `held` tells whether the member has a value of whatever type; `number` is set only
            // if that value is numeric.
            EXPECT_EQ(inlined.held, decoded.has_value());
            // Where no number was read in place, the general decoding must not produce one either.
            if (!inlined.number) {
                EXPECT_FALSE(decoded && (decoded->as<bool>() || decoded->as<std::int64_t>() || decoded->as<double>()));
                continue;
            }
            ++numbers;
            ASSERT_TRUE(decoded);
            // The visitor builds the AnyValue from the alternative that was read, be it bool,
            // integer or double.
            std::visit([&](auto number) { EXPECT_EQ(*decoded, AnyValue(number)); }, *inlined.number);
        }
        EXPECT_EQ(numbers, 13); // integer, real, half, one, zero, two, yes, no, huge, big and the three in place
        EXPECT_FALSE(coder.decodeInlineNumber("nothing").held);
        // Variants compare equal only if they hold the same alternative, so -7 read as a double
        // would fail here. The explicit std::int64_t picks the integer alternative.
        EXPECT_EQ(coder.decodeInlineNumber("inlineInteger").number, (std::variant<bool, std::int64_t, double>(std::int64_t { -7 })));
        // The number 18446744073709551615 is 2^64 - 1, too large for std::int64_t, so it is read
        // as a double; the literal rounds to 2^64.
        EXPECT_EQ(coder.decodeInlineNumber("big").number, (std::variant<bool, std::int64_t, double>(18446744073709551615.0)));
        EXPECT_FALSE(coder.decodeInlineNumber("inlineText").number);
        EXPECT_TRUE(coder.decodeInlineNumber("inlineText").held);
    });
}

// A member read by key finds what a read by its name finds. The key's place is kept per unarchiver: a page
// archive decoded in the middle, whose keys lie elsewhere, changes nothing in the probe's reads.
TEST(KeyedDecoder, MemberKeysReadAsTheirNames)
{
    using Platform::operator""_member;
    const std::vector<std::string> admitted { "Probe", "TestNode", "NSString", "NSNumber", "NSArray" };
    probe([&](Platform::KeyedDecoder& coder) {
        // Runs twice, before and after another archive is decoded, so that a place remembered from
        // the wrong archive would show up as a difference.
        auto agree = [&] {
            // The pairs hold the member keys by address, so the objects that the literals name
            // must outlive the loop.
            for (const auto& [key, name] : { std::pair { &"text"_member, "text" }, std::pair { &"inlineInteger"_member, "inlineInteger" },
                     std::pair { &"inlineText"_member, "inlineText" }, std::pair { &"integer"_member, "integer" },
                     std::pair { &"strings"_member, "strings" }, std::pair { &"nothing"_member, "nothing" },
                     std::pair { &"userTitle"_member, "userTitle" }, std::pair { &"$class"_member, "$class" } }) {
                SCOPED_TRACE(name);
                EXPECT_EQ(coder.contains(*key), coder.contains(name));
                EXPECT_EQ(coder.decodeInlineNumber(*key).held, coder.decodeInlineNumber(name).held);
                EXPECT_EQ(coder.decodeInlineNumber(*key).number, coder.decodeInlineNumber(name).number);
                EXPECT_EQ(coder.decodeObject(*key, admitted), coder.decodeObject(name, admitted));
            }
        };
        agree();
        EXPECT_EQ(coder.decodeObject("text"_member, admitted), AnyValue("t"));
        // "$class" is the archive format's own entry in an object's dictionary and doesn't count
        // as a member.
        EXPECT_FALSE(coder.contains("$class"_member));

        // "userTitle", missing here, is a member of every node there.
        auto page = StackConverter::readTopNode(LegacyFixtures::archive("sk_page"));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->userTitle, "R");
        // Must stop the body on failure, because the next line indexes the second child.
        ASSERT_EQ(page->children.size(), 2u);
        EXPECT_EQ(page->children[1]->userTitle, "B");
        agree();
        EXPECT_EQ(coder.decodeInlineNumber("inlineInteger"_member).number, (std::variant<bool, std::int64_t, double>(std::int64_t { -7 })));
    });
}

// Pairs successful reads with reads of the wrong type: a mismatch gives an empty optional, not an
// exception or a converted value.
TEST(CoderHelpers, EachWantedTypeOrAbsent)
{
    probe([](Platform::KeyedDecoder& coder) {
        EXPECT_EQ(decodeIfPresent<std::string>(coder, "text"), "t");
        // The conversion between number types doesn't extend to text: an integer isn't turned into
        // a string.
        EXPECT_FALSE(decodeIfPresent<std::string>(coder, "integer"));
        EXPECT_FALSE(decodeIfPresent<std::string>(coder, "missing"));
        EXPECT_EQ(decodeIfPresent<Platform::Color>(coder, "color"), (Platform::Color { 0, 0.5, 1, 1 }));
        EXPECT_FALSE(decodeIfPresent<Platform::Color>(coder, "text"));
        EXPECT_EQ(decodeIfPresent<Platform::Date>(coder, "date"), Platform::Date::fromUnixTime(1577934245));
        EXPECT_EQ(decodeIfPresent<Platform::URL>(coder, "url")->absoluteString(), "https://example.com/x");
        EXPECT_FALSE(decodeIfPresent<Platform::URL>(coder, "text"));
        EXPECT_EQ(decodeIfPresent<Platform::Data>(coder, "bytes"), Platform::Data { 9 });
        EXPECT_EQ(decodeIfPresent<std::vector<std::string>>(coder, "strings"), (std::vector<std::string> { "a", "b" }));
        // A list that doesn't fit the wanted element type is absent as a whole, not cut down to
        // the elements that fit. The same holds for "mixedDictionary" below.
        EXPECT_FALSE(decodeIfPresent<std::vector<std::string>>(coder, "mixed"));
        EXPECT_EQ(decodeIfPresent<std::vector<bool>>(coder, "flags"), (std::vector<bool> { true, false, true }));
        EXPECT_EQ(decodeIfPresent<std::vector<std::int64_t>>(coder, "integers"), (std::vector<std::int64_t> { 1, 2 }));
        EXPECT_EQ(decodeIfPresent<StringDictionary>(coder, "dictionary"), (StringDictionary { { "k", "v" } }));
        EXPECT_FALSE(decodeIfPresent<StringDictionary>(coder, "mixedDictionary"));
        EXPECT_EQ(decodeIfPresent<Platform::AttributedText>(coder, "text3"), threeRuns());
        EXPECT_FALSE(decodeIfPresent<Platform::AttributedText>(coder, "text"));
        // A value of a different archived class isn't taken for an image.
        EXPECT_FALSE(decodeIfPresent<ArchivedImage>(coder, "color"));
        // The generic form for table classes.
        EXPECT_TRUE(decodeIfPresent<std::shared_ptr<Node>>(coder, "node"));
        EXPECT_FALSE(decodeIfPresent<std::shared_ptr<Node>>(coder, "text"));
    });
}

TEST(Archivable, RoundTripsAndFailsWithThePartsTexts)
{
    // No text gives no wrapper, rather than a wrapper around an empty text.
    EXPECT_FALSE(Archivable<Platform::AttributedText>::make(std::nullopt));

    auto wrapper = Archivable<Platform::AttributedText>::make(threeRuns());
    ASSERT_TRUE(wrapper);
    std::string json = Platform::JSONEncoder {}.encodeToString(*wrapper);
    ASSERT_EQ(json.front(), '"'); // a single Base64 value
    auto back = Platform::JSONDecoder {}.decode<Archivable<Platform::AttributedText>>(json);
    EXPECT_EQ(back.value(), threeRuns());

    // Wraps the bytes as a JSON string holding Base64, whose alphabet needs no escaping, and
    // returns the error's text. If nothing is thrown it returns "decoded", which makes the
    // comparison fail with a readable message.
    auto failure = [](const Platform::Data& bytes) {
        std::string text = "\"" + Platform::base64Encoded(bytes) + "\"";
        try {
            Platform::JSONDecoder {}.decode<Archivable<Platform::AttributedText>>(text);
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), Platform::DecodingError::Kind::dataCorrupted);
            return error.debugDescription();
        }
        return std::string("decoded");
    };
    // Three different causes give the same message: a valid archive of another type, bytes that
    // aren't an archive, and no bytes at all.
    EXPECT_EQ(failure(LegacyFixtures::archive("ka_plain_string")), "Couldn't unarchive object");
    EXPECT_EQ(failure(Platform::dataFromString("random bytes, not an archive")), "Couldn't unarchive object");
    EXPECT_EQ(failure({}), "Couldn't unarchive object");
}

TEST(TNStyle, EncodesSortedAndAlwaysEveryKey)
{
    // Empty collections are written out as well, so the three keys are present even for a default
    // style.
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(TNStyle {}), R"({"variations":[],"colors":{},"variables":{}})");
    TNStyle style { { "b", "a" }, { { "z", "1" }, { "a", "2" } }, { { "v", "x" } } };
    // The inputs are given out of order on purpose: "b", "a" comes out as ["a","b"], and the
    // colours z, a as a, z.
    EXPECT_EQ(Platform::JSONEncoder {}.encodeToString(style), R"({"variations":["a","b"],"colors":{"a":"2","z":"1"},"variables":{"v":"x"}})");
}

TEST(TNLegacySourceListNode, ReadsItsTreeAndRefusesMixedChildren)
{
    // Secure coding is off and no class list is passed, so a class without a mapping is left
    // absent instead of failing the read. Node is mapped as well, which gives a list of mixed
    // children a second known class.
    auto decode = [](const std::string& name) {
        Platform::KeyedUnarchiver unarchiver(LegacyFixtures::archive(name));
        unarchiver.setClass<TNLegacySourceListNode>(TNLegacySourceListNode::archivedName);
        unarchiver.setClass<Node>("TestNode");
        unarchiver.setRequiresSecureCoding(false);
        return Platform::instanceOf<TNLegacySourceListNode>(*unarchiver.decodeTopLevelObject("root"));
    };
    auto root = decode("ka_source_list");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children().size(), 1u);
    // Compares addresses: the parent has to be the root object itself, not an equal copy.
    EXPECT_EQ(root->children()[0]->parent().get(), root.get());
    // "TNSiteFolder" is in no table here: open decoding leaves it absent.
    EXPECT_FALSE(root->representedObject());

    // One child of the wrong kind empties the whole list, while the node that holds it is still
    // decoded.
    auto mixed = decode("ka_source_list_mixed");
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->children().empty());

    // A cycle in "Children" gives an empty list, never endless recursion.
    Platform::KeyedUnarchiver cyclic(LegacyFixtures::archive("ka_cycle"));
    // The objects in this archive carry the class name "TestNode"; mapping that name to the source
    // list class makes its decode meet the cycle.
    cyclic.setClass<TNLegacySourceListNode>("TestNode");
    auto node = Platform::instanceOf<TNLegacySourceListNode>(*cyclic.decodeTopLevelObject("root", { "TestNode", "NSArray" }));
    ASSERT_TRUE(node);
    ASSERT_EQ(node->children().size(), 1u);
    // The cycle is noticed one level down: the root keeps its child, and the child's own list
    // comes out empty.
    EXPECT_TRUE(node->children()[0]->children().empty());
}
