/*
 * Checks the JSON layer from text to C++ values and back. Small types with decode and encode
 * members, and an enum with a table of names, go through JSONDecoder and JSONEncoder, while
 * parseJSON and the serialize and append functions are also called directly. Many tests use
 * nlohmann's own parser or dump() as the reference, so the expected result is computed instead of
 * written out. Error tests compare the complete message, because the path to the failing value is
 * part of what callers rely on.
 */
#include "Platform/AnyValue.h"
#include "Platform/JSONCoding.h"
#include "Platform/SortedJSON.h"

#include <cmath>
#include <limits>
#include <functional>
#include <gtest/gtest.h>

using namespace Platform;

namespace {

// One required and one optional member, the smallest type that shows the difference between a
// missing key, a null and a value.
struct Swatch {
    std::string name;
    std::optional<double> alpha;

    static Swatch decode(const Decoder& decoder)
    {
        auto c = decoder.container();
        return { c.decode<std::string>("name"), c.decodeIfPresent<double>("alpha") };
    }
    void encode(Encoder& encoder) const
    {
        auto c = encoder.container();
        c.encode("name", name);
        // Writes no key at all when alpha is empty, so a Swatch without alpha reads back the same.
        c.encodeIfPresent("alpha", alpha);
    }
};

// Both members sit one level down, under "theme", so this type also exercises nested containers
// and an array of decodable values.
struct Theme {
    std::string title;
    std::vector<Swatch> colors;

    static Theme decode(const Decoder& decoder)
    {
        auto theme = decoder.container().nestedContainer("theme");
        return { theme.decode<std::string>("title"), theme.decode<std::vector<Swatch>>("colors") };
    }
    void encode(Encoder& encoder) const
    {
        auto root = encoder.container();
        auto theme = root.nestedContainer("theme");
        theme.encode("title", title);
        // The order of these calls is the order of the keys in unsorted output; the expected texts
        // below depend on title coming before colors.
        theme.encode("colors", colors);
    }
};

enum class Weight { light, bold };
// The table is passed as a template argument further down, which requires a constant with static
// storage such as this one.
inline constexpr std::pair<Weight, std::string_view> weightNames[] { { Weight::light, "light" }, { Weight::bold, "bold" } };

template <typename T>
std::string show(const T& value)
{
    // The branches are chosen at compile time, so a type needs to support only its own one. bool
    // has a branch because std::to_string would give "1", and the last branch prints
    // floating-point values with six decimals, so 5 becomes "5.000000".
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, Data>)
        return stringFromData(value);
    else if constexpr (std::is_same_v<T, Date>)
        return "date " + std::to_string(value.timeIntervalSinceReferenceDate);
    else if constexpr (std::is_same_v<T, URL>)
        return value.absoluteString();
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<int>(value));
    else
        return std::to_string(value);
}

// Decodes member "v" of {"v": <json>} as a T: its value shown as text, or the error's what().
template <typename T>
std::function<std::string(std::string_view)> field()
{
    // Returning std::function hides T, so rows that decode different types fit in one table.
    return [](std::string_view json) -> std::string {
        try {
            // The value is wrapped in an object because the container is asked for a member; this
            // is also why the expected errors say "at v".
            auto document = parseJSON("{\"v\":" + std::string(json) + "}");
            return show(Decoder(document).container().decode<T>("v"));
        } catch (const DecodingError& error) {
            return error.what();
        }
    };
}

// Runs the body and returns the message of a DecodingError, or "no error" if it finishes. An
// exception of another type is not caught here and fails the test that called it.
std::string decodeError(const std::function<void()>& body)
{
    try {
        body();
    } catch (const DecodingError& error) {
        return error.what();
    }
    return "no error";
}

}

// The specialization has to stand before the first use of Coding<Weight>, and outside the unnamed
// namespace, because it specializes a template of Platform.
template <>
struct Platform::Coding<Weight> : StringEnumCoding<Weight, weightNames> { };

TEST(JSONCoding, ScalarDecodingRules)
{
    struct Row {
        const char* description;
        std::function<std::string(std::string_view)> decode;
        const char* json;
        const char* expected;
    };
    // Integers are judged by how the number is written: 5.0 and 5e0 are refused although their
    // value is whole. A number of the right form but the wrong range is corrupted data, not a type
    // mismatch; 9223372036854775808 is 2^63, one more than Int64 holds. "aGk=" is Base64 for "hi",
    // and without its padding it is refused.
    const Row rows[] = {
        { "integer", field<int>(), "5", "5" },
        { "negative integer", field<std::int64_t>(), "-42", "-42" },
        { "5.0 is no integer", field<int>(), "5.0", "typeMismatch at v: Expected Int32 but found floating-point number" },
        { "a fraction is no integer", field<long>(), "5.5", "typeMismatch at v: Expected Int64 but found floating-point number" },
        { "an exponent is no integer", field<int>(), "5e0", "typeMismatch at v: Expected Int32 but found floating-point number" },
        { "out of range", field<std::int8_t>(), "300", "dataCorrupted at v: Number 300 does not fit in Int8" },
        { "negative unsigned", field<std::uint8_t>(), "-1", "dataCorrupted at v: Number -1 does not fit in UInt8" },
        { "largest unsigned", field<std::uint64_t>(), "18446744073709551615", "18446744073709551615" },
        { "beyond Int64", field<std::int64_t>(), "9223372036854775808", "dataCorrupted at v: Number 9223372036854775808 does not fit in Int64" },
        { "boolean from number", field<bool>(), "1", "typeMismatch at v: Expected Bool but found number" },
        { "boolean", field<bool>(), "true", "true" },
        { "integer from boolean", field<int>(), "true", "typeMismatch at v: Expected Int32 but found boolean" },
        { "string from number", field<std::string>(), "5", "typeMismatch at v: Expected String but found number" },
        { "null for a required value", field<std::string>(), "null", "valueNotFound at v: Expected String value but found null" },
        { "double from integer", field<double>(), "5", "5.000000" },
        { "float out of range", field<float>(), "1e300", "dataCorrupted at v: Number 1e+300 does not fit in Float" },
        { "data", field<Data>(), "\"aGk=\"", "hi" },
        { "data not Base64", field<Data>(), "\"aGk\"", "dataCorrupted at v: Encountered Data is not valid Base64" },
        { "date in seconds since 2001", field<Date>(), "10.5", "date 10.500000" },
        { "date from string", field<Date>(), "\"2001-01-01\"", "typeMismatch at v: Expected Double but found string" },
        { "url", field<URL>(), "\"https://example.com/a\"", "https://example.com/a" },
        { "not a url", field<URL>(), "\"no url\"", "dataCorrupted at v: Invalid URL string \"no url\"" },
        { "string enum", field<Weight>(), "\"bold\"", "1" },
        { "unknown enum name", field<Weight>(), "\"heavy\"", "dataCorrupted at v: Cannot initialize from invalid String value \"heavy\"" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.decode(row.json), row.expected) << row.description;
}

TEST(JSONCoding, ErrorsNameThePathInsideTheDocument)
{
    // Only the fourth color is wrong: its name is a number. The three good ones before it make the
    // index in the path something other than 0.
    const char* colors = R"({"theme":{"title":"T","colors":[{"name":"a"},{"name":"b"},{"name":"c"},{"name":7}]}})";
    try {
        JSONDecoder().decode<Theme>(colors);
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_STREQ(error.what(), "typeMismatch at theme.colors[3].name: Expected String but found number");
        // The description alone, without the kind and the path that what() puts in front.
        EXPECT_EQ(error.debugDescription(), "Expected String but found number");
        CodingPath expected { CodingKey::key("theme"), CodingKey::key("colors"), CodingKey::index(3), CodingKey::key("name") };
        EXPECT_EQ(error.codingPath(), expected);
        // As text an index key reads "Index 3", while the path inside what() shows it as [3].
        EXPECT_EQ(error.codingPath()[2].stringValue, "Index 3");
    }

    struct Row {
        const char* json;
        const char* expected;
    };
    // An error at the root has no path, so its message lacks the "at" part, as for "[]". In the
    // last row the text is 34 characters long and the object is never closed, so the parser
    // reports the end of input at column 35.
    const Row rows[] = {
        { R"({"theme":{"title":"T","colors":[{"name":"a"},{}]}})", "keyNotFound at theme.colors[1].name: No value associated with key \"name\"" },
        { R"({"theme":{"title":"T","colors":[{"name":"a","alpha":"x"}]}})", "typeMismatch at theme.colors[0].alpha: Expected Double but found string" },
        { R"({"theme":{"title":"T","colors":{}}})", "typeMismatch at theme.colors: Expected array but found object" },
        { R"({"theme":null})", "valueNotFound at theme: Expected object value but found null" },
        { R"([])", "typeMismatch: Expected object but found array" },
        { R"({"theme":{"title":"T","colors":[1])", "dataCorrupted: The given data was not valid JSON: parse error at line 1, column 35: syntax error while parsing object - unexpected end of input; expected '}'" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(decodeError([&] { JSONDecoder().decode<Theme>(row.json); }), row.expected) << row.json;
}

TEST(JSONCoding, OptionalMembers)
{
    auto missing = JSONDecoder().decode<Swatch>(R"({"name":"a"})");
    // An explicit null counts as absent for decodeIfPresent; the same null for a required member
    // is an error.
    auto null = JSONDecoder().decode<Swatch>(R"({"name":"a","alpha":null})");
    auto present = JSONDecoder().decode<Swatch>(R"({"name":"a","alpha":0.5})");
    EXPECT_FALSE(missing.alpha);
    EXPECT_FALSE(null.alpha);
    // A present value is still checked for its type: the string "x" as alpha is an error in the
    // test above, not an empty optional.
    EXPECT_EQ(present.alpha, 0.5);

    // encodeIfPresent leaves the key out; an optional encoded as such is written as null.
    EXPECT_EQ(JSONEncoder().encodeToString(missing), R"({"name":"a"})");
    EXPECT_EQ(JSONEncoder().encodeToString(std::optional<int>()), "null");
    // In an array a missing value must hold its place, so null is written and the later elements
    // keep their indexes.
    EXPECT_EQ(JSONEncoder().encodeToString(std::vector<std::optional<int>> { 1, std::nullopt }), "[1,null]");
}

TEST(JSONCoding, WritesKeysInEncodeOrderOrSorted)
{
    Theme theme { "Site", { { "zinc", 0.25 }, { "amber", std::nullopt } } };
    // The second color has no alpha, so its object has only a name and no null.
    EXPECT_EQ(JSONEncoder().encodeToString(theme), R"({"theme":{"title":"Site","colors":[{"name":"zinc","alpha":0.25},{"name":"amber"}]}})");
    // Sorting applies at each level: colors moves before title, and inside the first color alpha
    // moves before name.
    EXPECT_EQ(JSONEncoder { OutputFormatting::sortedKeys }.encodeToString(theme),
        R"({"theme":{"colors":[{"alpha":0.25,"name":"zinc"},{"name":"amber"}],"title":"Site"}})");
    // alpha is a double, so the 1 given here is written as 1.0 and keeps its floating-point form
    // when read again.
    EXPECT_EQ(JSONEncoder { OutputFormatting::prettyPrinted | OutputFormatting::sortedKeys }.encodeToString(Swatch { "a", 1 }),
        "{\n  \"alpha\": 1.0,\n  \"name\": \"a\"\n}");

    // Round trip through text.
    auto back = JSONDecoder().decode<Theme>(JSONEncoder().encode(theme));
    // Stops here if the count is wrong, because the next lines index into the vector.
    ASSERT_EQ(back.colors.size(), 2u);
    EXPECT_EQ(back.colors[0].name, "zinc");
    EXPECT_EQ(back.colors[0].alpha, 0.25);
}

TEST(JSONCoding, EscapedSlashesInStringsAndKeysOnly)
{
    // A backslash before a slash stays its own escape; the text reads back to the same value.
    JSON value = JSON::parse(R"({"c":"/","a/b":["https://e.com/p","x\\/y",1.5]})");
    // With slashes escaped, that value becomes x\\\/y: two characters for the backslash and two
    // for the slash. The key "a/b" is escaped as well, and the number 1.5 is left alone.
    const std::vector<std::pair<OutputFormatting, std::string>> cases {
        { OutputFormatting::escapedSlashes, R"({"c":"\/","a\/b":["https:\/\/e.com\/p","x\\\/y",1.5]})" },
        { OutputFormatting::escapedSlashes | OutputFormatting::sortedKeys, R"({"a\/b":["https:\/\/e.com\/p","x\\\/y",1.5],"c":"\/"})" },
        { OutputFormatting::escapedSlashes | OutputFormatting::prettyPrinted, "{\n  \"c\": \"\\/\",\n  \"a\\/b\": [\n    \"https:\\/\\/e.com\\/p\",\n    \"x\\\\\\/y\",\n    1.5\n  ]\n}" },
        { OutputFormatting::compact, R"({"c":"/","a/b":["https://e.com/p","x\\/y",1.5]})" },
    };
    for (const auto& [formatting, expected] : cases) {
        // Each layout is compared as text and then parsed again, because escaping may change only
        // the spelling and not the value.
        std::string text = serializeJSON(value, formatting);
        EXPECT_EQ(text, expected);
        // Compared in one key order: the sorted case reorders the keys.
        EXPECT_EQ(serializeJSON(parseJSON(text), OutputFormatting::sortedKeys),
                  serializeJSON(value, OutputFormatting::sortedKeys)) << text;
    }
}

TEST(JSONCoding, InterleavedNestedContainersKeepTheirValues)
{
    // The parent grows (and moves its members) while earlier nested containers are still being filled.
    struct Record {
        void encode(Encoder& encoder) const
        {
            auto root = encoder.container();
            // Both nested containers are opened before root gets its other members and are written
            // to only afterwards.
            auto first = root.nestedContainer("first");
            auto list = root.nestedUnkeyedContainer("list");
            // Forty more members make the parent's storage grow and move. A nested container that
            // had kept a plain pointer to its value would then write to the old place.
            for (int i = 0; i < 40; ++i)
                root.encode("k" + std::to_string(i), i);
            first.encode("deep", std::string(100, 'x'));
            auto inner = list.nestedContainer();
            inner.encode("n", 1);
            list.encode(2);
            // Encoding under a key that exists replaces the value and adds no second member.
            root.encode("k0", "replaced");
        }
    };
    auto json = JSONEncoder().encodeToJSON(Record {});
    EXPECT_EQ(json["first"]["deep"], std::string(100, 'x'));
    // The object opened inside the list took the first place, so the 2 encoded after it is second.
    EXPECT_EQ(json["list"].dump(), R"([{"n":1},2])");
    EXPECT_EQ(json.begin().key(), "first");
    EXPECT_EQ(json["k0"], "replaced");
    // "first", "list" and k0 to k39 make 42; the second k0 does not count again.
    EXPECT_EQ(json.size(), 42u);
}

TEST(JSONCoding, ObjectsKeepEveryMemberWholeAsTheyGrow)
{
    // Objects grow past their room while earlier members already hold whole subtrees: written one by one,
    // as a map, and read back; each is compared with the same tree built by the JSON library alone.
    struct Record {
        // The names are too long to be kept inside the string object, so each owns heap memory,
        // and a member that was moved wrongly would show as damaged text.
        void encode(Encoder& encoder) const
        {
            auto root = encoder.container();
            for (int i = 0; i < 40; ++i)
                root.encode("member " + std::to_string(i) + " with a name past the short-string size", std::map<std::string, int> { { "n", i } });
            // Adding 10000 gives each number five digits, so the sorted order of the map equals
            // the counting order in which the expected tree is filled below.
            std::map<std::string, std::vector<std::string>> many;
            for (int i = 0; i < 1000; ++i)
                many["entry " + std::to_string(i + 10000)] = { std::string(20, 'a' + i % 26), "x" };
            root.encode("many", many);
        }
    };
    JSON expected = JSON::object();
    // nlohmann reads a braced list of pairs that start with a string as an object, so this is
    // {"n": i}.
    for (int i = 0; i < 40; ++i)
        expected["member " + std::to_string(i) + " with a name past the short-string size"] = { { "n", i } };
    // The reference stays valid because "many" is the last member added; another insertion into
    // expected could move its members.
    JSON& many = expected["many"];
    // This list holds two plain strings and no pairs, so it becomes an array.
    for (int i = 0; i < 1000; ++i)
        many["entry " + std::to_string(i + 10000)] = { std::string(20, 'a' + i % 26), "x" };

    auto text = JSONEncoder().encodeToString(Record {});
    EXPECT_EQ(text, expected.dump());
    EXPECT_EQ(parseJSON(text), expected);
    // Writing the parsed tree again must give the same text, which also checks the order of the
    // members; the parser grows its objects too.
    EXPECT_EQ(parseJSON(text).dump(), text);
}

TEST(JSONCoding, BytesAndTextAreOneWritingInEveryLayout)
{
    // Strings shorter and longer than the writer's buffer, so that its edges are crossed every way.
    JSON value = JSON::object();
    // 16383, 16384 and 16385 lie directly around a power of two, and 40000 spans more than two
    // blocks of that size.
    for (std::size_t length : { 0u, 1u, 100u, 16383u, 16384u, 16385u, 40000u })
        value["s" + std::to_string(length)] = std::string(length, 'q');
    value["paths"] = { "a/b", "\u00e9t\u00e9 \"quoted\"\n", 1.5, nullptr, true, -3 };
    JSON rows = JSON::array();
    // "z" comes before "a" in each row, so the sorted layouts have to reorder 2000 small objects
    // and cannot pass by copying the input order.
    for (int i = 0; i < 2000; ++i)
        rows.push_back({ { "z", i }, { "a", std::to_string(i) } });
    value["rows"] = rows;

    for (auto formatting : { OutputFormatting::compact, OutputFormatting::prettyPrinted, OutputFormatting::sortedKeys, OutputFormatting::escapedSlashes,
             OutputFormatting::prettyPrinted | OutputFormatting::sortedKeys | OutputFormatting::escapedSlashes }) {
        // The text, the bytes and the encoder's bytes must be identical, so a change to one way of
        // writing has to hold for the others.
        std::string text = serializeJSON(value, formatting);
        EXPECT_EQ(serializeJSONData(value, formatting), dataFromString(text)) << unsigned(formatting);
        EXPECT_EQ(JSONEncoder { formatting }.encode(value), dataFromString(text)) << unsigned(formatting);
    }
    // In the default layout the text is that of nlohmann's dump(), and pretty printing matches
    // dump with an indent of 2.
    EXPECT_EQ(serializeJSON(value), value.dump());
    EXPECT_EQ(serializeJSON(value, OutputFormatting::prettyPrinted), value.dump(2));

    try {
        // The bad byte follows 20000 good ones. The error must give its index in the whole string,
        // 20000, not its position in some later block.
        serializeJSONData(JSON { { "k", std::string(20000, 'x') + "\xff" } });
        ADD_FAILURE() << "wrote text that is not UTF-8";
    } catch (const EncodingError& error) {
        EXPECT_STREQ(error.what(), "invalidValue: invalid UTF-8 byte at index 20000: 0xFF");
    }
}

TEST(JSONCoding, ParsingKeepsOrderFoldsRepeatedKeysAndLimitsDepth)
{
    EXPECT_EQ(parseJSON(R"({"b":1,"a":2,"c":3})").dump(), R"({"b":1,"a":2,"c":3})");
    // A repeated key keeps the place of its first appearance and takes the value of its last.
    EXPECT_EQ(parseJSON(R"({"a":1,"b":2,"a":3})").dump(), R"({"a":3,"b":2})");

    std::string many = "{";
    // Forty members share thirty keys, so k0 to k9 come twice: k5 is written as 5 and again as 35,
    // and 35 wins.
    for (int i = 0; i < 40; ++i)
        many += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
    // Turns the comma after the last member into the closing brace.
    many.back() = '}';
    auto folded = parseJSON(many);
    EXPECT_EQ(folded.size(), 30u);
    EXPECT_EQ(folded["k5"], 35);
    EXPECT_EQ(folded.begin().key(), "k0");

    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // 512 open levels are the most that is accepted; one more is refused with a message of its
    // own, not a syntax error.
    EXPECT_NO_THROW(parseJSON(nested(512)));
    EXPECT_EQ(decodeError([&] { parseJSON(nested(513)); }),
        "dataCorrupted: The given data was not valid JSON: nested deeper than 512 arrays and objects");
    // Only the first 62 characters are compared, up to and including "parse error ". What follows
    // is the position and the parser's wording.
    EXPECT_EQ(decodeError([&] { parseJSON("{\"a\":1} x"); }).substr(0, 62), "dataCorrupted: The given data was not valid JSON: parse error ");
    EXPECT_EQ(decodeError([&] { parseJSON(""); }).substr(0, 62), "dataCorrupted: The given data was not valid JSON: parse error ");
}

TEST(JSONCoding, CollectionsAndBuiltInForms)
{
    std::map<std::string, int> sorted { { "b", 2 }, { "a", 1 } };
    EXPECT_EQ(JSONEncoder().encodeToString(sorted), R"({"a":1,"b":2})");
    std::unordered_map<std::string, int> hashed { { "c", 3 }, { "a", 1 }, { "b", 2 } };
    // A hash map has no stable order, so its keys are written sorted and equal maps give equal
    // text.
    EXPECT_EQ(JSONEncoder().encodeToString(hashed), R"({"a":1,"b":2,"c":3})");
    EXPECT_EQ((JSONDecoder().decode<std::map<std::string, int>>(R"({"x":1,"y":2})")), (std::map<std::string, int> { { "x", 1 }, { "y", 2 } }));
    // The key of a map entry becomes a step in the path, just like the name of a member or an
    // index.
    EXPECT_EQ(decodeError([] { JSONDecoder().decode<std::map<std::string, int>>(R"({"x":1,"y":"2"})"); }),
        "typeMismatch at y: Expected Int32 but found string");
    EXPECT_EQ(decodeError([] { JSONDecoder().decode<std::vector<int>>(R"([1,"x"])"); }), "typeMismatch at [1]: Expected Int32 but found string");

    EXPECT_EQ(JSONEncoder().encodeToString(Data { 'h', 'i' }), "\"aGk=\"");
    EXPECT_EQ(JSONEncoder().encodeToString(Date { 10.5 }), "10.5");
    // The float is written in the shortest form that reads back as the same float. Widened to
    // double first, it would come out as 0.10000000149011612.
    EXPECT_EQ(JSONEncoder().encodeToString(0.1f), "0.1");
    EXPECT_EQ(JSONEncoder().encodeToString(Weight::light), "\"light\"");
    // vector<bool> hands out proxy objects instead of bool references, so it needs to work as its
    // own case.
    EXPECT_EQ(JSONEncoder().encodeToString(std::vector<bool> { true, false }), "[true,false]");
    EXPECT_EQ(JSONEncoder().encodeToString("a/b é"), "\"a/b é\"");

    JSON parsed = parseJSON(R"({"name":"from a tree"})");
    // Decoding starts from a tree that was parsed earlier, without going through text again.
    EXPECT_EQ(JSONDecoder().decode<Swatch>(parsed).name, "from a tree");

    // JSON itself can be the target type, which keeps a part of a document as it is, including the
    // order of its keys.
    auto any = JSONDecoder().decode<JSON>(R"({"z":[1,{"y":null}],"a":true})");
    EXPECT_EQ(JSONEncoder().encodeToString(any), R"({"z":[1,{"y":null}],"a":true})");
}

TEST(JSONCoding, UnkeyedContainerReadsInOrder)
{
    struct Pair {
        int number;
        std::optional<std::string> text;
        static Pair decode(const Decoder& decoder)
        {
            auto c = decoder.unkeyedContainer();
            // Each decode call moves on to the next element, so order matters. Braces guarantee
            // evaluation from left to right; the same calls as arguments in parentheses would have
            // no fixed order.
            Pair pair { c.decode<int>(), c.decodeIfPresent<std::string>() };
            // Extra elements are not an error by themselves, so a type of fixed length has to
            // check the end itself.
            if (!c.isAtEnd())
                throw c.dataCorrupted("Unexpected extra element");
            return pair;
        }
    };
    auto pair = JSONDecoder().decode<Pair>("[1,null]");
    EXPECT_EQ(pair.number, 1);
    EXPECT_FALSE(pair.text);
    // decodeIfPresent accepts a null element but not a missing one: "[1]" ends before the second
    // read, which is reported at index 1.
    EXPECT_EQ(decodeError([] { JSONDecoder().decode<Pair>("[1]"); }), "valueNotFound at [1]: Unkeyed container is at end");
    // The error made by the container points at the element it would read next: in the second pair
    // that is index 2, giving [1][2].
    EXPECT_EQ(decodeError([] { JSONDecoder().decode<std::vector<Pair>>(R"([[1,"a"],[2,"b",3]])"); }),
        "dataCorrupted at [1][2]: Unexpected extra element");
}

TEST(JSONCoding, UnwritableValuesAreEncodingErrors)
{
    struct Row {
        const char* description;
        std::function<void()> encode;
        const char* expected;
    };
    // JSON has no spelling for NaN or infinity, so the encoder refuses them and names the place.
    // The string row has no path, as the string is the whole document.
    const Row rows[] = {
        { "NaN", [] { JSONEncoder().encode(std::map<std::string, double> { { "w", NAN } }); }, "invalidValue at w: Unable to encode Double nan directly in JSON" },
        { "infinite float", [] { JSONEncoder().encode(std::vector<float> { 1, INFINITY }); }, "invalidValue at [1]: Unable to encode Float inf directly in JSON" },
        { "text that is not UTF-8", [] { JSONEncoder().encode(std::string("\xff")); }, "invalidValue: invalid UTF-8 byte at index 0: 0xFF" },
    };
    for (const auto& row : rows) {
        try {
            row.encode();
            ADD_FAILURE() << row.description << ": encoded";
        } catch (const EncodingError& error) {
            // An EncodingError is what the row expects; an exception of another type would leave
            // the loop and fail the test.
            EXPECT_STREQ(error.what(), row.expected) << row.description;
        }
    }
}

namespace {

// Records the user info that a nested reader sees.
struct Probe {
    // Holds the value found under "flag", or null when the decoder carries no such entry.
    JSON seen;
    static Probe decode(const Decoder& decoder)
    {
        auto it = decoder.userInfo().find("flag");
        // The string "fail" as input makes the reader throw, so the path of an error raised at
        // this depth can be checked.
        if (decoder.json() == "fail")
            throw decoder.dataCorrupted("asked to fail");
        return { it == decoder.userInfo().end() ? JSON() : it->second };
    }
};

}

TEST(JSONCoding, UserInfoReachesNestedReadersAndStaysOutOfPaths)
{
    const char* text = R"({"items": [{"probe": 1}, {"probe": 2}]})";
    auto probes = [](const JSONDecoder& decoder, std::string_view text) {
        // Three levels of maps and arrays lie between the decoder and Probe, and the user info has
        // to be passed through each of them.
        return decoder.decode<std::map<std::string, std::vector<std::map<std::string, Probe>>>>(text);
    };

    auto without = probes(JSONDecoder(), text);
    EXPECT_TRUE(without.at("items").at(1).at("probe").seen.is_null());

    JSONDecoder decoder;
    decoder.userInfo["flag"] = true;
    auto with = probes(decoder, text);
    EXPECT_EQ(with.at("items").at(0).at("probe").seen, JSON(true));
    EXPECT_EQ(with.at("items").at(1).at("probe").seen, JSON(true));

    try {
        probes(decoder, R"({"items": [{"probe": "fail"}]})");
        FAIL() << "expected a decoding error";
    } catch (const DecodingError& error) {
        // The path lists only steps in the document; the user info leaves no trace in it.
        EXPECT_EQ(error.codingPath(), (CodingPath { CodingKey::key("items"), CodingKey::index(0), CodingKey::key("probe") }));
    }
}

// Hostile documents: every reader refuses nesting past 512 arrays and objects with a decoding error, before a
// recursive conversion (or the value's destructor) could exhaust the stack.
TEST(JSONCoding, RefusesDocumentsNestedDeeperThan512Levels)
{
    // Repeats open, puts inner in the middle and repeats close. inner counts as a level only if it
    // is an array or object itself.
    auto nested = [](std::size_t depth, std::string_view open, std::string_view close, std::string_view inner = "1") {
        std::string text;
        for (std::size_t level = 0; level < depth; ++level)
            text += open;
        text += inner;
        for (std::size_t level = 0; level < depth; ++level)
            text += close;
        return text;
    };
    struct Row {
        const char* description;
        std::string document;
        bool accepted;
    };
    // The object rows use {} as the innermost value, so 511 wrappers around it make 512 levels.
    // The alternating row opens two levels per round, 600 in all. In the row that never closes,
    // the brackets are missing as well, but the refusal must still be a DecodingError.
    const Row rows[] {
        { "512 arrays", nested(512, "[", "]"), true },
        { "513 arrays", nested(513, "[", "]"), false },
        { "512 objects", nested(511, "{\"a\":", "}", "{}"), true },
        { "513 objects", nested(512, "{\"a\":", "}", "{}"), false },
        { "alternating past the limit", nested(300, "[{\"k\":", "}]"), false },
        { "20 000 arrays", nested(20'000, "[", "]"), false },
        { "20 000 openings never closed", std::string(20'000, '['), false },
        { "deep after a long flat run", [&] {
             // 50,000 elements come first and only then the deep part, so a check that looked only
             // at the start of the text would miss it.
             std::string flat = "[";
             for (int i = 0; i < 50'000; ++i)
                 flat += "0,";
             return flat + nested(600, "[", "]") + "]";
         }(), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        if (row.accepted) {
            Platform::JSON json = Platform::parseJSON(row.document);
            // The conversion must accept what the parser accepts; with a lower limit of its own, a
            // valid document would fail here.
            EXPECT_NO_THROW(Platform::AnyValue::fromJSON(json));
            continue;
        }
        try {
            Platform::parseJSON(row.document);
            ADD_FAILURE() << "accepted";
        } catch (const Platform::DecodingError& error) {
            EXPECT_EQ(error.kind(), Platform::DecodingError::Kind::dataCorrupted);
        }
    }

    // A value built in memory rather than read is refused by the conversion itself.
    Platform::JSON deep = Platform::JSON::array();
    // Each round wraps the tree in one more array, 601 levels in the end, without the parser
    // seeing it.
    for (int level = 0; level < 600; ++level)
        deep = Platform::JSON::array({ std::move(deep) });
    EXPECT_THROW(Platform::AnyValue::fromJSON(deep), Platform::DecodingError);
}

namespace {

// Same types all the way down (nlohmann's == takes 1 and 1u and 1.0 as equal).
bool sameTree(const JSON& a, const JSON& b)
{
    // Catches a whole number that was stored as signed in one tree and unsigned in the other.
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        // The loop below tests only x for its end, so equal sizes are what keep y in range.
        if (a.size() != b.size())
            return false;
        // Walks both objects in step, so the same members in a different order count as a
        // difference.
        for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
            if (x.key() != y.key() || !sameTree(*x, *y))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float())
        return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
    return a == b;
}

}

TEST(JSONCoding, ParsingGivesNlohmannsTreeAndVerdict)
{
    struct Row {
        const char* description;
        std::string text;
    };
    const Row rows[] {
        { "members in order, nesting", R"( {"b":[1,{"c":null}],"a":{"d":[true,false,[]]},"e":{}} )" },
        { "repeated key: first place, last value", R"({"a":1,"b":2,"a":[3]})" },
        { "integers: unsigned, signed, -0", "[0,7,-0,-7,18446744073709551615,-9223372036854775808]" },
        { "integers past 64 bits become floats", "[18446744073709551616,-9223372036854775809]" },
        { "floats", "[0.5,-1.25e3,1E2,1e-2,2.2250738585072014e-308,1.7976931348623157e308,-0.0]" },
        { "float out of range", "[1e400]" },
        { "float underflow", "[1e-400]" },
        { "escapes", R"(["\"\\\/\b\f\n\r\t","\u0041\u00e9\u20AC\ud83d\ude00","\u0000"])" },
        { "UTF-8 of every length", "[\"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"]" },
        { "byte-order mark", "\xEF\xBB\xBF[1]" },
        { "whitespace everywhere", " \t\r\n[ 1 , { \"a\" : 2 } ] \n" },
        { "lone high surrogate", R"(["\ud83d"])" },
        { "lone low surrogate", R"(["\ude00"])" },
        { "high surrogate then no low", R"(["\ud83d\u0041"])" },
        { "bad escape", R"(["\x"])" },
        { "short unicode escape", R"(["\u12"])" },
        { "control character", "[\"a\x01\"]" },
        { "overlong UTF-8", "[\"\xC0\x80\"]" },
        { "encoded surrogate", "[\"\xED\xA0\x80\"]" },
        { "past U+10FFFF", "[\"\xF4\x90\x80\x80\"]" },
        { "cut UTF-8", "[\"\xE2\x82\"]" },
        { "leading zero", "[01]" },
        { "bare minus", "[-]" },
        { "no fraction digits", "[1.]" },
        { "no exponent digits", "[1e+]" },
        { "trailing comma", "[1,]" },
        { "missing colon", R"({"a" 1})" },
        { "cut literal", "[tru]" },
        { "literal run on", "truex" },
        { "trailing text", "{} x" },
        { "unclosed string", "[\"abc" },
        { "empty", "" },
        { "only spaces", "   " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        // The arguments mean no callback and no exceptions, so invalid text gives a discarded
        // value that can be tested.
        auto expected = JSON::parse(row.text, nullptr, false);
        if (expected.is_discarded()) {
            EXPECT_THROW(parseJSON(row.text), DecodingError);
            continue;
        }
        // Declared outside the macro, because the statement inside ASSERT_NO_THROW has a scope of
        // its own.
        JSON actual;
        ASSERT_NO_THROW(actual = parseJSON(row.text));
        EXPECT_TRUE(sameTree(actual, expected)) << actual.dump() << " against " << expected.dump();
    }
}

TEST(JSONCoding, MembersAreFoundInAnyOrderAndPiecesAreWrittenAsAWhole)
{
    JSON document = parseJSON(R"({"a":1,"b":2,"c":3})");
    auto container = Decoder(document).container();
    // The members are asked for out of document order, with a missing one in between and c a
    // second time, so a search that goes on from the last hit must also wrap around.
    EXPECT_EQ(container.decode<int>("c"), 3);
    EXPECT_EQ(container.decode<int>("a"), 1);
    EXPECT_FALSE(container.decodeIfPresent<int>("missing"));
    EXPECT_EQ(container.decode<int>("b"), 2);
    EXPECT_EQ(container.decode<int>("c"), 3);

    for (std::string value : { "plain/path", "q\"uote", "back\\slash", "tab\tand\nline", "\x01", "caf\xC3\xA9", "\x7F", "" }) {
        std::string text = "[";
        // The text already holds "[", which must still be there afterwards: the function appends
        // and does not overwrite.
        appendJSONString(text, value);
        EXPECT_EQ(text, "[" + serializeJSON(JSON(value))) << value;
    }
    std::string text = "kept";
    EXPECT_THROW(appendJSONString(text, "bad \xFF byte"), EncodingError);
    // In the array the 1 is valid and comes before the bad string, yet nothing of it may stay in
    // the text.
    EXPECT_THROW(appendJSON(text, JSON::array({ 1, "bad \xFF byte" })), EncodingError);
    EXPECT_EQ(text, "kept");
}

// A number appended by hand reads as the encoder writes it: floats in their shortest form, doubles as the
// writer lays them out; what Coding refuses appends nothing.
TEST(JSONCoding, ANumberIsAppendedAsTheEncoderWritesIt)
{
    // Takes the encoder's way: Coding puts the value into a tree, and the tree is then serialized.
    // Being generic, it picks the Coding of float or of double from the argument.
    auto encoded = [](auto value) {
        JSON tree;
        Encoder encoder(tree);
        Coding<decltype(value)>::encode(encoder, value);
        return serializeJSON(tree);
    };
    // The values include the largest float and the smallest one above zero. 16777217 is 2^24 + 1,
    // which a float cannot hold, so it is stored as 16777216.
    for (float value : { 0.1f, 1.0f, -0.0f, 2.5f, 3.4028235e38f, 1e-45f, 16777217.0f, 0.3f }) {
        std::string text = "[";
        EXPECT_TRUE(appendJSONNumber(text, value));
        EXPECT_EQ(text, "[" + encoded(value)) << value;
    }
    // 0.30000000000000004 needs 17 digits to read back exactly, and 4.9e-324 is the smallest
    // double above zero.
    for (double value : { 0.1, 1e300, -0.0, 5.0, 0.30000000000000004, 4.9e-324, 123456789012345678.0 }) {
        std::string text = "[";
        EXPECT_TRUE(appendJSONNumber(text, value));
        EXPECT_EQ(text, "[" + encoded(value)) << value;
    }
    std::string text = "kept";
    // Not finite means false and untouched text here, whereas the encoder throws for the same
    // value.
    EXPECT_FALSE(appendJSONNumber(text, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(appendJSONNumber(text, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(text, "kept");
}

TEST(JSONCoding, AStringIsWrittenAsTheEncoderWritesItWhereverItsSpecialByteLies)
{
    // Plain text is told from text to escape (or to refuse) eight bytes at a time: every byte at every place of
    // the words and of the tail after them.
    for (std::size_t length : { 1, 7, 8, 9, 16, 17 }) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string value(length, 'a');
                value[place] = static_cast<char>(byte);
                std::string text = "[";
                // A single byte from 0x80 up between plain letters is never valid UTF-8, whether
                // it would start a sequence or continue one, so each of them must be refused.
                if (byte >= 0x80) {
                    EXPECT_THROW(appendJSONString(text, value), EncodingError) << length << " " << place << " " << byte;
                    continue;
                }
                appendJSONString(text, value);
                EXPECT_EQ(text, "[" + serializeJSON(JSON(value))) << length << " " << place << " " << byte;
            }
        }
    }
}

TEST(JSONCoding, CompactTextIsNlohmannsToTheByte)
{
    JSON value = JSON::object();
    value["escapes"] = "\"\\/\b\f\n\r\t\x01\x1F\x7F end";
    value["unicode"] = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    value["floats"] = JSON::array({ 0.1, 1e300, -0.0, 700000000.25, 1e-7, 123456789012345678.0, 5.0, -63114076800.0 });
    value["integers"] = JSON::array({ std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(), 0, -1 });
    value["literals"] = JSON::array({ true, false, nullptr, JSON::object(), JSON::array() });
    // A NaN that is already in a tree is written as null, as dump() does. Only encoding a C++
    // value refuses it.
    value["not finite"] = std::nan("");
    value["nested"] = { { "a", { { "b", JSON::array({ JSON::array({ 1 }) }) } } } };
    EXPECT_EQ(serializeJSON(value), value.dump());
    std::string escaped;
    // A slash can occur in JSON text only inside a string, so replacing each one in the finished
    // text gives the expected escaped form.
    for (char c : value.dump())
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    EXPECT_EQ(serializeJSON(value, OutputFormatting::escapedSlashes), escaped);
    const Data bytes = serializeJSONData(value);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), value.dump());
    std::string appended = "x";
    appendJSON(appended, value);
    EXPECT_EQ(appended, "x" + value.dump());
    // The last string stops after two bytes of a three-byte character, so the end of a string has
    // to be checked too.
    EXPECT_THROW(serializeJSON(JSON::array({ "fine", "cut \xE2\x82" })), EncodingError);
}

TEST(JSONCoding, SortedDocumentsAreWrittenAsTheirConvertedCopies)
{
    // Built in an order other than the sorted one: the converted copy, and so the text, holds the sorted order.
    nlohmann::json value = nlohmann::json::object();
    value["zeta"] = "\"\\/\b\f\n\r\t\x01\x1F\x7F end";
    value["unicode"] = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    value["floats"] = nlohmann::json::array({ 0.1, 1e300, -0.0, 700000000.25, 1e-7, 5.0 });
    value["integers"] = nlohmann::json::array({ std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max(), 0, -1 });
    value["literals"] = nlohmann::json::array({ true, false, nullptr, nlohmann::json::object(), nlohmann::json::array() });
    value["not finite"] = std::nan("");
    value["a nested"] = { { "y", 1 }, { "b", nlohmann::json::array({ { { "text", "x" }, { "bold", true } } }) } };
    // Besides the full object, a bare string, an empty array and a bare number are written as
    // whole documents.
    for (const nlohmann::json& document : { value, nlohmann::json("plain"), nlohmann::json::array(), nlohmann::json(3.5) })
        EXPECT_EQ(serializeSortedJSON(document), serializeJSON(JSON(document))) << document.dump();
    EXPECT_THROW(serializeSortedJSON(nlohmann::json::array({ "fine", "cut \xE2\x82" })), EncodingError);
}
