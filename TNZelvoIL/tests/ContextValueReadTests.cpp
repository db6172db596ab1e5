/*
 * Checks how stored context values are read back: as typed values with fallbacks, as raw values,
 * by path, and by comparison. The typed reads do not fail; a kind that has no sensible answer
 * gives false, 0, an empty text or the present time. Raw reads are strict instead and give nothing
 * when the type differs. The last tests cover the direct wrapping of C++ values and the
 * configuration object shared by the whole process, which a test that replaces it has to put back.
 */
#include "TNZelvoIL/ContextValue.h"
#include "TNZelvoIL/ContextValueRepresentable.h"
#include "TNZelvoIL/TNZelvoIL.h"

#include <Platform/JSONCoding.h>
#include <TNZelvoExtensions/TNThemeSpacingValue.h>

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>

using namespace TNZelvoIL;
using Platform::AnyValue;

namespace {

// Builds a responsive value with the single entry "classNames", the one that a text read of a
// responsive value returns.
ContextValue responsiveWithClassNames(std::string classNames)
{
    return ContextValue::responsive(ResponsiveContextValue({ { { "classNames", ContextValue::string(std::move(classNames)) } } }));
}

}

TEST(ContextValueReads, TypedReadsOfEveryKind)
{
    struct Row {
        const char* description;
        ContextValue value;
        bool boolValue;
        std::int64_t intValue;
        float floatValue;
        const char* stringValue;
    };
    // Numbers are true when they are above 0, so -12 and NaN are false. Integer reads cut toward
    // zero and stop at the 64-bit limits, with NaN giving 0. Text must be a number as a whole: "
    // 12" and "1,5" give 0, and "1e3" is 1000 as a float but 0 as an integer. Digits beyond 64
    // bits give integer 0 and not the limit, unlike a float that is too large. The colour part 0.5
    // becomes 127.5 of 255, cut to 127, or 7f.
    const Row rows[] {
        { "bool true", ContextValue::bool_(true), true, 1, 1.0f, "true" },
        { "bool false", ContextValue::bool_(false), false, 0, 0.0f, "false" },
        { "integer -12", ContextValue::integer(-12), false, -12, -12.0f, "-12" },
        { "integer 2", ContextValue::integer(2), true, 2, 2.0f, "2" },
        { "float 0.5", ContextValue::float_(0.5f), true, 0, 0.5f, "0.5" },
        { "float 2.9 cuts toward zero", ContextValue::float_(2.9f), true, 2, 2.9f, "2.9" },
        { "float -2.9", ContextValue::float_(-2.9f), false, -2, -2.9f, "-2.9" },
        { "float 3 keeps its fraction", ContextValue::float_(3), true, 3, 3.0f, "3.0" },
        { "float NaN: false, 0", ContextValue::float_(NAN), false, 0, NAN, "nan" },
        { "float infinity saturates", ContextValue::float_(INFINITY), true, INT64_MAX, INFINITY, "inf" },
        { "float -1e30 saturates", ContextValue::float_(-1e30f), false, INT64_MIN, -1e30f, "-1e+30" },
        { "double 0.1", ContextValue::double_(0.1), true, 0, 0.1f, "0.1" },
        { "double 1e300 narrows to an infinite float", ContextValue::double_(1e300), true, INT64_MAX, INFINITY, "1e+300" },
        { "string true", ContextValue::string("true"), true, 0, 0.0f, "true" },
        { "string True", ContextValue::string("True"), false, 0, 0.0f, "True" },
        { "string +12", ContextValue::string("+12"), false, 12, 12.0f, "+12" },
        { "string with a blank", ContextValue::string(" 12"), false, 0, 0.0f, " 12" },
        { "string -", ContextValue::string("-"), false, 0, 0.0f, "-" },
        { "string beyond 64 bits", ContextValue::string("99999999999999999999"), false, 0, 1e20f, "99999999999999999999" },
        { "string 1e3", ContextValue::string("1e3"), false, 0, 1000.0f, "1e3" },
        { "string 1,5", ContextValue::string("1,5"), false, 0, 0.0f, "1,5" },
        { "date", ContextValue::date(Platform::Date { 5 }), false, 0, 0.0f, "" },
        { "colour", ContextValue::color({ 1, 0.5, 0, 1 }), false, 0, 0.0f, "#ff7f00ff" },
        { "list", ContextValue::array({ ContextValue::integer(1) }), false, 0, 0.0f, "" },
        { "responsive with class names", responsiveWithClassNames("p-4"), false, 0, 0.0f, "p-4" },
        { "responsive without class names", ContextValue::responsive({}), false, 0, 0.0f, "" },
        { "theme spacing", ContextValue::themeSpacing({}), false, 0, 0.0f, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.value.boolValue(), row.boolValue);
        EXPECT_EQ(row.value.intValue(), row.intValue);
        // NaN is unequal to itself, so a plain comparison would fail even when the read is right.
        if (std::isnan(row.floatValue))
            EXPECT_TRUE(std::isnan(row.value.floatValue()));
        else
            EXPECT_EQ(row.value.floatValue(), row.floatValue);
        EXPECT_EQ(row.value.stringValue(), row.stringValue);
    }
}

TEST(ContextValueReads, DateReadIsTheValueOrNow)
{
    EXPECT_EQ(ContextValue::date(Platform::Date { 5 }).dateValue(), Platform::Date { 5 });
    // A text is not parsed as a date, even one like "2001", and the read gives the present time.
    // That moment cannot be known beforehand, so it is enclosed between one clock reading before
    // the call and one after it.
    auto before = Platform::Date::now();
    auto read = ContextValue::string("2001").dateValue();
    EXPECT_GE(read, before);
    EXPECT_LE(read, Platform::Date::now());
}

TEST(ContextValueReads, Equality)
{
    auto nodes = nlohmann::json::parse(R"([{"type": "p"}])");
    struct Row {
        const char* description;
        ContextValue a;
        ContextValue b;
        bool equal;
    };
    // Values of different kinds are unequal even when their numbers agree. Texts compare by
    // canonical equivalence, also inside dictionaries: a single é equals an e followed by a
    // combining accent. The hash of a rich text takes no part in the comparison, so equal nodes
    // with hashes "a" and "b" are equal.
    const Row rows[] {
        { "integer 1 and bool true", ContextValue::integer(1), ContextValue::bool_(true), false },
        { "integer 1 and float 1", ContextValue::integer(1), ContextValue::float_(1), false },
        { "float and double of one number", ContextValue::float_(0.5f), ContextValue::double_(0.5), false },
        { "NaN is not equal to itself", ContextValue::float_(NAN), ContextValue::float_(NAN), false },
        { "0.0 equals -0.0", ContextValue::double_(0.0), ContextValue::double_(-0.0), true },
        { "strings under canonical equivalence", ContextValue::string("caf\u00e9"), ContextValue::string("cafe\u0301"), true },
        { "strings differ", ContextValue::string("a"), ContextValue::string("A"), false },
        { "dates", ContextValue::date(Platform::Date { 1 }), ContextValue::date(Platform::Date { 1 }), true },
        { "colours", ContextValue::color({ 1, 0, 0, 1 }), ContextValue::color({ 1, 0, 0, 0.5 }), false },
        { "slate texts with other hashes", ContextValue::slateText(nodes, "a"), ContextValue::slateText(nodes, "b"), true },
        { "slate texts with other nodes", ContextValue::slateText(nodes, "a"), ContextValue::slateText(nlohmann::json::array(), "a"), false },
        { "empty slate text and an empty list", ContextValue::slateText(nlohmann::json::array(), "a"), ContextValue::array({}), false },
        { "lists in order", ContextValue::array({ ContextValue::integer(1), ContextValue::integer(2) }),
            ContextValue::array({ ContextValue::integer(2), ContextValue::integer(1) }), false },
        { "dictionaries with equal values", ContextValue::dict({ { "a", ContextValue::string("e\u0301") } }),
            ContextValue::dict({ { "a", ContextValue::string("\u00e9") } }), true },
        { "dictionaries with other keys", ContextValue::dict({ { "a", ContextValue::integer(1) } }),
            ContextValue::dict({ { "b", ContextValue::integer(1) } }), false },
        { "responsive values", responsiveWithClassNames("x"), responsiveWithClassNames("x"), true },
        { "theme records", ContextValue::themeSpacing({}), ContextValue::themeSpacing({}), true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.a == row.b, row.equal);
    }
}

TEST(ContextValueReads, RawForms)
{
    auto dict = ContextValue::dict({ { "a", ContextValue::string("x") }, { "b", ContextValue::integer(1) },
        { "list", ContextValue::array({ ContextValue::dict({ { "c", ContextValue::bool_(true) } }) }) } });

    // Entries that are not texts are left out and not turned into text, so the integer under "b"
    // and the list both disappear. A value that is no dictionary gives an empty map.
    EXPECT_EQ(dict.asRawDictionary(), (std::map<std::string, std::string> { { "a", "x" } }));
    EXPECT_TRUE(ContextValue::string("x").asRawDictionary().empty());

    EXPECT_EQ(ContextValue::integer(1).rawValue<std::int64_t>(), 1);
    // Raw reads do not convert between kinds. The typed read of the same integer as a float would
    // give 1.
    EXPECT_EQ(ContextValue::integer(1).rawValue<float>(), std::nullopt);
    EXPECT_EQ(ContextValue::float_(1).rawValue<AnyValue>(), AnyValue(1.0f));
    // A JSON true inside rich text comes out as a generic number, whereas a context boolean inside
    // a dictionary comes out as a real boolean, as the next check shows.
    EXPECT_EQ(ContextValue::slateText(nlohmann::json::parse(R"([{"bold": true}])"), "h").rawValue<AnyValue>(),
        AnyValue(AnyValue::Array { AnyValue::Dictionary { { "bold", AnyValue::Number::boolean(true) } } }));

    // Lists and dictionaries inside become plain arrays and dictionaries.
    EXPECT_EQ(ContextValue::rawDictionary(*dict.payload<ContextValue::Dictionary>()),
        (AnyValue::Dictionary { { "a", "x" }, { "b", 1 }, { "list", AnyValue::Array { AnyValue::Dictionary { { "c", true } } } } }));
}

TEST(ContextValueReads, ValueForPath)
{
    // The "tn:isResource" entry changes the lookup: asking for "image" then gives the whole
    // dictionary and not the text "img.png". Without the marker the same key gives its entry.
    auto resource = ContextValue::dict({ { "tn:isResource", ContextValue::bool_(true) }, { "image", ContextValue::string("img.png") } });
    auto plainImage = ContextValue::dict({ { "image", ContextValue::string("img.png") } });
    auto nested = ContextValue::dict({ { "a", ContextValue::dict({ { "b", ContextValue::integer(3) } }) }, { "r", resource } });

    struct Row {
        const char* description;
        // The row refers to a value without copying it, so the values are kept in locals that live
        // as long as the table.
        const ContextValue& value;
        std::vector<std::string> path;
        std::optional<AnyValue> expected;
    };
    const ContextValue text = ContextValue::string("x");
    // The path stops counting once a value that is no dictionary is reached: { "a", "b", "c" }
    // finds 3 at "b" and ignores "c". Where a whole dictionary is the answer, it is wrapped as an
    // object that still holds context values and is not unpacked into a plain dictionary.
    const Row rows[] {
        { "no dictionary answers every path with its payload", text, { "a", "b" }, AnyValue("x") },
        { "nested lookup", nested, { "a", "b" }, AnyValue(3) },
        { "missing first key", nested, { "z" }, std::nullopt },
        { "a path beyond a leaf gives the leaf", nested, { "a", "b", "c" }, AnyValue(3) },
        { "empty path gives the dictionary itself", nested, {}, AnyValue::object(*nested.payload<ContextValue::Dictionary>()) },
        { "image of a resource is the resource", resource, { "image" }, AnyValue::object(*resource.payload<ContextValue::Dictionary>()) },
        { "image of a nested resource", nested, { "r", "image" }, AnyValue::object(*resource.payload<ContextValue::Dictionary>()) },
        { "image of a plain dictionary is its entry", plainImage, { "image" }, AnyValue("img.png") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(row.value.valueForPath(row.path), row.expected);
    }
}

TEST(ContextValueRepresentable, WrapsWithoutConversion)
{
    EXPECT_EQ(contextValue(std::string()), ContextValue::string(""));
    // A double stays a double here, while the conversion of loosely typed values would narrow it
    // to a float.
    EXPECT_EQ(contextValue(1.5), ContextValue::double_(1.5));
    EXPECT_EQ(contextValue(1.5f), ContextValue::float_(1.5f));
    EXPECT_EQ(contextValue(std::int64_t(7)), ContextValue::integer(7));
    EXPECT_EQ(contextValue(true), ContextValue::bool_(true));
    EXPECT_EQ(contextValue(Platform::Date { 3 }), ContextValue::date(Platform::Date { 3 }));
    EXPECT_EQ(contextValue(Platform::Color { 0, 0, 1, 1 }), ContextValue::color({ 0, 0, 1, 1 }));
    // A plain int is not accepted, so integers must be given as std::int64_t. This is checked when
    // the test is compiled.
    static_assert(!TNTemplateContextValueRepresentable<int>);
}

TEST(TNZelvoILConfiguration, SharedIsMadeOnceForConcurrentReaders)
{
    // The vector gets its full size before the threads start, so the slots do not move while in
    // use. Each thread writes to its own slot, and all are joined before the slots are compared.
    std::vector<std::shared_ptr<TNZelvoIL::TNZelvoIL>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = TNZelvoIL::TNZelvoIL::shared(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& configuration : seen)
        EXPECT_EQ(configuration, seen.front());
}

TEST(TNZelvoILConfiguration, SharedStartsEmptyAndCanBeReplaced)
{
    EXPECT_FALSE(TNZelvoIL::TNZelvoIL().parseMarkdown);
    EXPECT_FALSE(TNZelvoIL::TNZelvoIL().processLink);
    // Kept so that the shared object can be put back at the end. It belongs to the whole process,
    // and later tests would otherwise see the replacement.
    auto original = TNZelvoIL::TNZelvoIL::shared();
    EXPECT_EQ(TNZelvoIL::TNZelvoIL::shared(), original);
    EXPECT_FALSE(original->parseMarkdown);

    auto replacement = std::make_shared<TNZelvoIL::TNZelvoIL>();
    replacement->processLink = [] { return std::string("link"); };
    TNZelvoIL::TNZelvoIL::setShared(replacement);
    // Goes through the shared accessor and not the local pointer, which shows that the replacement
    // is what other callers now get.
    EXPECT_EQ(TNZelvoIL::TNZelvoIL::shared()->processLink(), "link");
    TNZelvoIL::TNZelvoIL::setShared(original);
}
