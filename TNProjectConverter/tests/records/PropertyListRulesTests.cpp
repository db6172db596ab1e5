// The property-list decoder's type rules, on files written by an independent writer (plistlib).

#include "support/LegacyFixtures.h"

#include "Platform/PropertyListCoding.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

using LegacyFixtures::Form;
using Platform::DecodingError;
using Kind = Platform::DecodingError::Kind;

namespace {

using Result = std::variant<std::int64_t, std::uint64_t, double, bool, std::string, Platform::Data, Platform::Date>;

// Outcome of one decode: a value, or an error kind with its path. The default initialisers on the
// last two members let a success be written as { value }, while a failure starts with {} to leave
// the value empty.
struct Expected {
    std::optional<Result> value;
    std::optional<Kind> error {};
    std::string path {};
};

struct Rule {
    std::string key;
    std::string target;
    Expected expected;
};

// Turns the target name of a rule into a decode call of that type. An int32 is widened because
// Result has no alternative for it, so its expected value is written as int64 too.
Result decodeAs(const Platform::plist::KeyedContainer& c, const std::string& key, const std::string& target)
{
    if (target == "int64") return c.decode<std::int64_t>(key);
    if (target == "uint64") return c.decode<std::uint64_t>(key);
    if (target == "int32") return static_cast<std::int64_t>(c.decode<std::int32_t>(key));
    if (target == "double") return c.decode<double>(key);
    if (target == "bool") return c.decode<bool>(key);
    if (target == "string") return c.decode<std::string>(key);
    if (target == "data") return c.decode<Platform::Data>(key);
    if (target == "date") return c.decode<Platform::Date>(key);
    // Not a DecodingError, so TypeRules cannot take a misspelt target for an expected failure.
    throw std::logic_error("unknown target");
}


}

TEST(PropertyListDecoder, AgreesWithPlistlibOnBothForms)
{
    for (Form form : LegacyFixtures::bothForms) {
        auto value = Platform::PropertyList::read(LegacyFixtures::bytes("rules", form));
        // Both forms are held against the same sidecar, so the XML and binary readings must also
        // agree with each other.
        EXPECT_EQ(LegacyFixtures::tagged(value), LegacyFixtures::sidecar("rules")) << LegacyFixtures::name(form);
    }
}

TEST(PropertyListDecoder, TypeRules)
{
    // Two failures are kept apart. A number that the target cannot hold is dataCorrupted, such as
    // -1 as uint64 or 5.5 as int64. A value of another kind is typeMismatch, such as a boolean as
    // int64 or the number one as bool. The casts pick the variant alternative, and variants
    // holding different alternatives are never equal, so a rule fixes the type as well as the
    // value. The largest uint64 as double is compared with its rounded value, 2^64.
    const std::vector<Rule> rules {
        { "minusOne", "int64", { std::int64_t(-1) } },
        { "minusOne", "uint64", { {}, Kind::dataCorrupted, "minusOne" } },
        { "largest", "uint64", { std::uint64_t(18446744073709551615ull) } },
        { "largest", "int64", { {}, Kind::dataCorrupted, "largest" } },
        { "one", "int32", { std::int64_t(1) } },
        { "fiveReal", "int64", { std::int64_t(5) } },
        { "fiveReal", "uint64", { std::uint64_t(5) } },
        { "fiveAndAHalf", "int64", { {}, Kind::dataCorrupted, "fiveAndAHalf" } },
        { "fiveAndAHalf", "double", { 5.5 } },
        { "one", "double", { 1.0 } },
        { "largest", "double", { 18446744073709551615.0 } },
        { "yes", "int64", { {}, Kind::typeMismatch, "yes" } },
        { "yes", "double", { {}, Kind::typeMismatch, "yes" } },
        { "one", "bool", { {}, Kind::typeMismatch, "one" } },
        { "yes", "bool", { true } },
        { "when", "double", { {}, Kind::typeMismatch, "when" } },
        { "when", "date", { Platform::Date { 611404200.0 } } },
        { "fiveAndAHalf", "date", { {}, Kind::typeMismatch, "fiveAndAHalf" } },
        { "text", "data", { {}, Kind::typeMismatch, "text" } },
        { "bytes", "string", { {}, Kind::typeMismatch, "bytes" } },
        { "bytes", "data", { Platform::Data { 0x00, 0x01, 0xff } } },
        { "text", "int64", { {}, Kind::typeMismatch, "text" } },
        { "absent", "string", { {}, Kind::keyNotFound, "absent" } },
    };
    for (Form form : LegacyFixtures::bothForms) {
        auto document = Platform::PropertyList::read(LegacyFixtures::bytes("rules", form));
        Platform::plist::Decoder decoder(document);
        auto c = decoder.container();
        for (const Rule& rule : rules) {
            SCOPED_TRACE(LegacyFixtures::name(form) + " " + rule.key + " as " + rule.target);
            try {
                Result result = decodeAs(c, rule.key, rule.target);
                // Fatal because the next line dereferences the optional. It returns from the whole
                // test, so the remaining rules are not run.
                ASSERT_TRUE(rule.expected.value) << "decoded where an error was expected";
                EXPECT_EQ(result, *rule.expected.value);
            } catch (const DecodingError& error) {
                ASSERT_TRUE(rule.expected.error) << error.what();
                EXPECT_EQ(error.kind(), *rule.expected.error) << error.what();
                EXPECT_EQ(Platform::describe(error.codingPath()), rule.expected.path);
            }
        }
    }
}

namespace {

// An element with one required key. When it is read through Listing, a missing key has to be
// reported with the element's position.
struct Entry {
    std::int64_t key;
    static Entry decode(const Platform::plist::Decoder& decoder) { return { decoder.container().decode<std::int64_t>("key") }; }
};

struct Listing {
    std::vector<Entry> list;
    static Listing decode(const Platform::plist::Decoder& decoder) { return { decoder.container().decode<std::vector<Entry>>("list") }; }
};

// Goes down one container at a time instead of through nested structs, so the nestedContainer
// calls have to gather the path "outer.middle.inner.leaf" themselves.
struct Deep {
    std::int64_t leaf;
    static Deep decode(const Platform::plist::Decoder& decoder)
    {
        auto c = decoder.container();
        auto outer = c.nestedContainer("outer");
        auto middle = outer.nestedContainer("middle");
        auto inner = middle.nestedContainer("inner");
        return { inner.decode<std::int64_t>("leaf") };
    }
};

}

TEST(PropertyListDecoder, ErrorsNameTheirPathAndSource)
{
    for (Form form : LegacyFixtures::bothForms) {
        auto bytes = LegacyFixtures::bytes("rules", form);
        Platform::PropertyListDecoder decoder { "Pages/About/Contents.plist" };
        try {
            decoder.decode<Listing>(bytes);
            FAIL() << "decoded a list whose third element lacks its key";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::keyNotFound);
            // The third element sits at index 2, so the path is list, 2, key. An index step also
            // has a text form, "Index 2".
            Platform::CodingPath expected { Platform::CodingKey::key("list"), Platform::CodingKey::index(2), Platform::CodingKey::key("key") };
            EXPECT_EQ(error.codingPath(), expected);
            EXPECT_EQ(error.codingPath()[1].stringValue, "Index 2");
            EXPECT_EQ(error.source(), "Pages/About/Contents.plist");
        }
        try {
            decoder.decode<Deep>(bytes);
            FAIL() << "decoded a text as a number";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::typeMismatch);
            EXPECT_EQ(Platform::describe(error.codingPath()), "outer.middle.inner.leaf");
            // rfind from position 0 can match only at the start, so the wording after the colon
            // stays free.
            EXPECT_EQ(std::string(error.what()).rfind("typeMismatch in Pages/About/Contents.plist at outer.middle.inner.leaf: ", 0), 0u) << error.what();
        }
    }
}

TEST(PropertyListDecoder, BytesThatAreNoPropertyListAreCorruptAtTheTop)
{
    Platform::PropertyListDecoder decoder { "x/Contents.plist" };
    // The second text is the eight characters of the binary header plus two bytes, hence the
    // length 10: it starts like a binary property list but has no valid content after that.
    for (std::string text : { std::string("not a property list"), std::string("bplist00\x01\x02", 10), std::string() }) {
        try {
            decoder.decode<Entry>(Platform::dataFromString(text));
            FAIL();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), Kind::dataCorrupted);
            EXPECT_TRUE(error.codingPath().empty());
            EXPECT_EQ(error.source(), "x/Contents.plist");
        }
    }
}
