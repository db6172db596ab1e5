/*
 * Covers a font description from four sides: its JSON form, the lookup tables behind style, weight
 * and width, its change notifications, and its creation from real font files. The objects are held
 * by shared pointer and their fields are observable, so values are read through value(). JSON text
 * also serves as the comparison form for the installed fonts, which makes the encoding checks the
 * base for that last test.
 */
#include "TNZelvoExtensions/TNFontInfo.h"

#include "JSONTesting.h"

#include <Platform/FontDescriptor.h>

#include <fstream>
#include <iterator>
#include <TestSupport/Files.h>

using TNZelvoExtensions::TNFontInfo;
using Style = TNFontInfo::Style;
using Weight = TNFontInfo::Weight;
using Width = TNFontInfo::Width;
using FontInfo = std::shared_ptr<TNFontInfo>;

TEST(TNFontInfo, JSONForm)
{
    // An empty object is valid input: variable falls back to false and the other three stay
    // absent. Writing is not symmetric, since variable appears even when false while absent fields
    // are left out.
    FontInfo empty = decodeJSON<FontInfo>("{}");
    EXPECT_FALSE(empty->variable.value());
    EXPECT_FALSE(empty->style.value());
    EXPECT_FALSE(empty->weight.value());
    EXPECT_FALSE(empty->width.value());
    EXPECT_EQ(encodeJSON(std::make_shared<TNFontInfo>()), R"({"variable":false})");

    FontInfo full = decodeJSON<FontInfo>(R"({"variable": true, "style": "monoSpace", "weight": 0.4, "width": -0.1, "other": 1})");
    EXPECT_TRUE(full->variable.value());
    EXPECT_EQ(full->style.value(), Style::monoSpace);
    EXPECT_EQ(full->weight.value(), Weight::bold);
    EXPECT_EQ(full->width.value(), Width::semiCompressed);
    // The single-precision weight must come out as 0.4; widened to double first, it would print as
    // 0.4000000059604645.
    EXPECT_EQ(encodeJSON(full), R"({"style":"monoSpace","variable":true,"weight":0.4,"width":-0.1})");
    EXPECT_EQ(encodeJSON(std::make_shared<TNFontInfo>(false, std::nullopt, Weight::extraLight, std::nullopt)), R"({"variable":false,"weight":-0.315})");

    // Null counts as absent for the flag too, so variable ends up false instead of failing.
    FontInfo nulls = decodeJSON<FontInfo>(R"({"variable": null, "style": null, "weight": null})");
    EXPECT_FALSE(nulls->variable.value());
    EXPECT_FALSE(nulls->style.value());

    using Kind = Platform::DecodingError::Kind;
    // The error kind tells two cases apart: a value of the right JSON type that matches no case,
    // such as 0.5 or the capitalised "Bold", is corrupt data, while a wrong type is a mismatch.
    // The number 1 is not accepted as true.
    const std::pair<const char*, Kind> failures[] = {
        { R"({"weight": 0.5})", Kind::dataCorrupted },
        { R"({"width": 0.25})", Kind::dataCorrupted },
        { R"({"style": "Bold"})", Kind::dataCorrupted },
        { R"({"style": 1})", Kind::typeMismatch },
        { R"({"variable": 1})", Kind::typeMismatch },
        { R"({"weight": "bold"})", Kind::typeMismatch },
        { R"([])", Kind::typeMismatch },
    };
    for (const auto& [json, kind] : failures) {
        auto error = decodingError<FontInfo>(json);
        ASSERT_TRUE(error) << json;
        EXPECT_EQ(error->kind(), kind) << json;
    }
}

TEST(TNFontInfo, ScalesAndTheirTexts)
{
    // Raw value, CSS text and title are separate mappings, so one cannot be derived from another:
    // the compressed width is written as condensed in CSS, and the bold style has the CSS style
    // regular.
    EXPECT_EQ(cssStyle(Style::bold), "regular");
    EXPECT_EQ(cssStyle(Style::italic), "oblique");
    EXPECT_EQ(title(Style::monoSpace), "Mono Space");
    EXPECT_EQ(cssWeight(Weight::regular), "300");
    EXPECT_EQ(cssWeight(Weight::bold), "600");
    EXPECT_EQ(title(Weight::semiBold), "Semi Bold");
    EXPECT_EQ(cssWidth(Width::compressed), "condensed");
    EXPECT_EQ(title(Width::ultraExpanded), "Ultra Expanded");
    EXPECT_EQ(TNZelvoExtensions::fontWidthFromRawValue(0.25f), std::nullopt);
    EXPECT_EQ(TNZelvoExtensions::fontWidthFromRawValue(0.1f), Width::semiExpanded);
    EXPECT_EQ(TNZelvoExtensions::fontWeightFromRawValue(-0.23f), Weight::light);
    // Exact single-precision comparison: the double nearest 0.4 is not the float 0.4.
    EXPECT_EQ(TNZelvoExtensions::fontWeightFromRawValue(static_cast<float>(0.4000001)), std::nullopt);
    EXPECT_EQ(TNZelvoExtensions::fontStyleFromRawValue("regular"), Style::regular);
    EXPECT_EQ(TNZelvoExtensions::fontStyleFromRawValue("Regular"), std::nullopt);
    // Walks the full lists so that a case whose raw value does not lead back to it is caught.
    for (Weight weight : TNFontInfo::allWeights)
        EXPECT_EQ(TNZelvoExtensions::fontWeightFromRawValue(rawValue(weight)), weight);
    for (Width width : TNFontInfo::allWidths)
        EXPECT_EQ(TNZelvoExtensions::fontWidthFromRawValue(rawValue(width)), width);
}

TEST(TNFontInfo, DuplicatesAreIndependentAndWritesAreAnnounced)
{
    TNFontInfo source(true, Style::italic, Weight::light, Width::normal);
    // Declared before the subscriptions, whose callbacks hold it by reference, so it is destroyed
    // after them.
    std::vector<std::string> events;
    auto willChange = source.objectWillChange.sink([&] { events.push_back("will change"); });
    auto weights = source.weight.publisher().sink([&](std::optional<Weight> weight) {
        events.push_back(weight ? std::string(title(*weight)) : "none");
    });
    FontInfo copy = TNFontInfo::duplicate(source);
    // Changes the duplicate alone: no event for it may show up in the list checked below.
    copy->weight = Weight::black;
    EXPECT_EQ(source.weight.value(), Weight::light);
    EXPECT_TRUE(copy->variable.value());
    EXPECT_EQ(copy->style.value(), Style::italic);
    source.weight = std::nullopt;
    // Subscribing to the weight delivers the current value at once, hence "Light" first. The later
    // write announces the change on the object before the field publishes its new value, "none".
    EXPECT_EQ(events, (std::vector<std::string> { "Light", "will change", "none" }));
}

TEST(TNFontInfo, ReadsAnInstalledFont)
{
    struct Row {
        const char* file;
        const char* json;
    };
    // Style holds one value, so the extra-light face is a regular style with its lightness in the
    // weight alone. A normal width is written as 0.0 and not left out, because it was read from
    // the font and is present.
    const Row rows[] = {
        { "DejaVuSans-Bold.ttf", R"({"style":"bold","variable":false,"weight":0.4,"width":0.0})" },
        { "DejaVuSans-ExtraLight.ttf", R"({"style":"regular","variable":false,"weight":-0.315,"width":0.0})" },
        { "DejaVuSansMono.ttf", R"({"style":"monoSpace","variable":false,"weight":0.0,"width":0.0})" },
        { "DejaVuSerifCondensed-Italic.ttf", R"({"style":"italic","variable":false,"weight":0.0,"width":-0.1})" },
    };
    for (const Row& row : rows) {
        // Needs the DejaVu fonts installed in this system directory.
        Platform::Data bytes = Platform::dataFromString(TestSupport::readFile(std::string("/usr/share/fonts/truetype/dejavu/") + row.file));
        auto faces = Platform::FontDescriptor::fromData(bytes);
        // Guards front() below, which needs at least one face.
        ASSERT_EQ(faces.size(), 1u) << row.file;
        EXPECT_EQ(encodeJSON(TNFontInfo::fromDescriptor(faces.front())), row.json) << row.file;
    }
}
